// The font window (Ctrl+F) used from the main window with nothing selected:
// the size chosen there is the size the text tool types its next text at,
// and a text written in the window is added as a new text of that size at
// the document origin, one undo step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>
#include <string>

#include "app/text/font_chooser.h"
#include "app/shell/profile_port.h"
#include "app/shell/units.h"
#include "document/fonts.h"
#include "fonts/shipped_fonts.h"
#include "platform/message.h"
#include "app/testing/road_window.h"
#include "text/text_settings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace font_window_road_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

struct FontRoadWindow : RoadWindow {
  explicit FontRoadWindow(const char* name) : RoadWindow(name) {
    ResetTextSettings();
    // The program's standard vector font in the user's font folder, as an
    // installation leaves it.
    const fs::path fontFolder = CDocFonts::VectorFontFolder();
    fs::create_directories(fontFolder);
    for (const char* f : {"Helve.vlm", "Helveind.vlm", "WinFile.NAM"})
      fs::copy_file(fonts::ShippedFontFolder() / f, fontFolder / f, fs::copy_options::overwrite_existing);
    ProgramProfile().WriteInt("Preference", "UnitFont", kUnitMm);
  }
};

struct Font {
  bool trueType;
  const char* face;
};
constexpr Font kFonts[] = {{true, "DejaVu Sans"}, {false, "Helve"}};

}  // namespace

TEST(FontWindowRoad, TheSizeChosenWithNothingSelectedIsTheSizeTheTextToolTypesAt) {
  struct Case {
    Font font;
    const char* mm;
  };
  const Case cases[] = {{kFonts[0], "15"}, {kFonts[1], "15"}, {kFonts[0], "50"}};
  for (const Case& c : cases) {
    const std::string name = std::string(c.font.face) + " at " + c.mm + " mm";
    FontRoadWindow w("font_window_road_size");
    ScopedMessageRecorder messages;
    const int steps = w.doc->m_undoStep;
    w.ChooseFont(c.font.trueType, c.font.face, c.mm, "");
    EXPECT_TRUE(w.Live().empty()) << name << ": nothing written in the window, no text made";
    EXPECT_EQ(w.doc->m_undoStep, steps) << name;

    const auto before = w.Bytes();
    ETextLine* typed = w.TypeText(w.Dev(CPoint(4000, 4000)), "HE");
    ASSERT_NE(typed, nullptr) << name;
    EXPECT_EQ(typed->IsTrueTypeChar(0) != 0, c.font.trueType) << name;
    const double inches = std::stod(c.mm) / 25.4;
    EXPECT_NEAR(ETextLine::GetCharScale(typed->Char(0)), inches, 1e-6) << name;
    // The capitals stand as high as the size asked (an inch at the unit size).
    EXPECT_NEAR(w.Box(typed).Height(), inches * 10000, inches * 10000 * 0.06) << name;
    w.OneStep(before, steps, name.c_str());
    EXPECT_EQ(messages.Count(), 0u) << name << ": " << (messages.Count() ? messages.Last().text.GetString() : "");
  }
}

TEST(FontWindowRoad, TextWrittenInTheWindowWithNothingSelectedIsANewTextAtTheDocumentOriginAtTheSizeAsked) {
  for (const Font& font : kFonts) {
    FontRoadWindow w("font_window_road_new_text");
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;
    w.ChooseFont(font.trueType, font.face, "20", "OUVERT");
    ASSERT_EQ(w.Live().size(), 1u) << font.face;
    ETextLine* text = w.Live().front()->GetTextLine();
    ASSERT_NE(text, nullptr) << font.face;
    EXPECT_EQ(text->GetString(), "OUVERT") << font.face;
    EXPECT_EQ(text->IsTrueTypeChar(0) != 0, font.trueType) << font.face;
    // The first letter starts on the origin: the base line is the page's
    // lower edge and the word stands on it from its left edge.
    EXPECT_EQ(text->Char(0).transform.m02, 0.0) << font.face;
    EXPECT_EQ(text->Char(0).transform.m12, 0.0) << font.face;
    const CRect box = w.Box(text);
    EXPECT_NEAR(std::min(box.top, box.bottom), 0, 300) << font.face;
    EXPECT_NEAR(box.left, 0, 1500) << font.face;
    EXPECT_GT(w.Ink(w.DeviceBox(text)), 100) << font.face << ": the word shows";
    // Its capitals stand as high as the size asked, as the text tool's do,
    // and the window opened on it again shows that size.
    const double inches = 20 / 25.4;
    EXPECT_NEAR(box.Height(), inches * 10000, inches * 10000 * 0.06) << font.face;
    w.OneStep(before, steps, font.face);
    text = w.Live().front()->GetTextLine();  // found again after the redo
    CRect u(text->Char(1).box);  // on the U
    u.NormalizeRect();
    w.Click(w.Dev(u.CenterPoint()));
    ASSERT_EQ(w.Selected().size(), 1u) << font.face;
    double shown = 0;
    WhenModal<CDlgPolice>([&](CDlgPolice* d) {
      shown = QString(d->SizeEdit()->text()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
      d->reject();
    });
    w.Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_NEAR(shown, 20, 0.05) << font.face;
  }
}

}  // namespace font_window_road_test
