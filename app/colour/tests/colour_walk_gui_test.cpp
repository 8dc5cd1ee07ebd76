// A new sign maker's first day with the colours, in the main window, in
// French and in English: three rectangles and a lettering coloured from the
// palette (the fill by a click, the pen by a right click, the outline's "no
// colour" box), saved and opened again, then cut colour by colour from the
// cutting panel; palette files that hold nothing usable; the built-in
// colours' names of a drawing made in the other language.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/colour/color_commands.h"
#include "app/colour/palette_window.h"
#include "app/testing/cut_panel_window.h"
#include "app/testing/drawing_window.h"
#include "app/testing/editing_window.h"
#include "app/testing/file_dialog_answer.h"
#include "app/testing/gui_support.h"
#include "app/testing/lettering.h"
#include "app/testing/typing.h"
#include "color/palette_file.h"
#include "color/widgets/color_library_dialog.h"
#include "color/widgets/color_services.h"
#include "cutting/panel/color_cut.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "text/text_line.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace colour_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kRectangle = 33058, kTextTool = 33077, kSelection = 33089;

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A click in the palette window, then the wait for its apply delay.
void PaletteClick(CDlgColorSetting* palette, QPoint p, Qt::MouseButton b) {
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent ev(type, QPointF(p), QPointF(palette->mapToGlobal(p)), b,
                   type == QEvent::MouseButtonPress ? Qt::MouseButtons(b) : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(palette, &ev);
  }
  EXPECT_TRUE(QTest::qWaitFor([palette] { return !palette->ApplyTimerRunning(); }));
  QApplication::processEvents();
}

// The centre of the shown swatch of a colour.
QPoint SwatchOf(CDlgColorSetting* palette, COLORREF c) {
  for (int k = 0; k < 12; ++k)
    if (palette->SlotShown(k) && palette->Entries()[static_cast<std::size_t>(12 * palette->ShownGroup() + k)].color == c)
      return palette->SwatchSlot(k).center();
  ADD_FAILURE() << std::hex << c << " has no swatch shown";
  return {};
}

// The outline off: the outline's "no colour" box clicked when
// the outline is on.
void OutlineOff(CDlgColorSetting* palette) {
  if (!palette->OutlineOff()) PaletteClick(palette, palette->ControlRect(kCtlOutlineOff).center(), Qt::LeftButton);
  EXPECT_TRUE(palette->OutlineOff());
}

struct Walk : EditingWindow {
  using EditingWindow::EditingWindow;
  // What the view shows a quarter of the way into a rectangle.
  QRgb Shown(SElem* e) {
    CRect b;
    e->GetBounds(&b, FALSE);
    const CPoint c = view->View().DocToDev(b.left + (b.right - b.left) / 4, b.top + (b.bottom - b.top) / 4);
    view->repaint();
    QApplication::processEvents();
    return view->BackBuffer().pixel(c.x, c.y) & 0xFFFFFF;
  }
  ETextLine* Text() {
    for (SElem* e : Live())
      if (e->GetTextLine()) return e->GetTextLine();
    return nullptr;
  }
};

QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF; }

// The pen-down runs of an HP-GL stream.
long PenDownRuns(const std::string& sent) {
  static const std::regex penDown(R"(PU-?\d+,-?\d+;PD)");
  return std::distance(std::sregex_iterator(sent.cbegin(), sent.cend(), penDown), std::sregex_iterator());
}

}  // namespace

// Three rectangles filled red, navy and yellow without an outline (so cut
// along their fills), a green pen given by a right click and taken off
// again, then "LI" lettered in magenta: after Save and opening the file
// again each shows its colour on screen as before; the cutting panel lists
// the four colours once each in the drawing's order, and each one chosen
// and cut to a file sends its own outlines alone.
TEST(ColourWalk, ColoursFromThePaletteComeBackOnReopeningAndAreCutOneByOne) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    FrenchAfter restore;
    pavrino::app::testing::App();  // the application first: it starts in French
    SetStringLanguage(language);
    Walk d((std::string("colour_walk_") + language).c_str());
    UseDejaVuSansLettering(1.0);
    InstallHpglCutter();
    CDlgColorSetting* palette = ShowPaletteWindow(d.frame);
    ASSERT_NE(palette, nullptr);
    const COLORREF fills[] = {RGB(255, 0, 0), RGB(0, 0, 128), RGB(255, 255, 0)};
    const COLORREF letters = RGB(255, 0, 255);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      d.Choose(kRectangle);
      d.Drag(QPoint(60 + 120 * i, 60), QPoint(140 + 120 * i, 120));
      ASSERT_EQ(d.Live().size(), static_cast<std::size_t>(i + 1));
      SElem* e = d.Live().back();
      ASSERT_TRUE(e->IsSelected());
      PaletteClick(palette, SwatchOf(palette, fills[i]), Qt::LeftButton);
      OutlineOff(palette);
      EXPECT_EQ(e->GetBrushColor(), fills[i]);
      EXPECT_EQ(e->GetBrushStyle(), BS_SOLID);
      EXPECT_TRUE(e->HasNoPen());
      EXPECT_EQ(d.Shown(e), Rgb(fills[i]));
    }
    // The pen: the outline switched on, green by a right click, off again.
    SElem* first = d.Live()[0];
    d.doc->DeselectAll(&d.view->View());
    first->Select(TRUE);
    PaletteClick(palette, palette->ControlRect(kCtlOutlineOff).center(), Qt::LeftButton);
    PaletteClick(palette, SwatchOf(palette, RGB(0, 128, 0)), Qt::RightButton);
    EXPECT_FALSE(first->HasNoPen());
    EXPECT_EQ(first->GetPenColor(), RGB(0, 128, 0));
    EXPECT_EQ(first->GetBrushColor(), fills[0]) << "a right click leaves the fill";
    OutlineOff(palette);
    EXPECT_TRUE(first->HasNoPen());
    // The lettering, then its colour from the palette.
    d.Choose(kTextTool);
    QTest::mouseClick(d.view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 170));
    QTest::keyClicks(d.view, "LI");
    d.Choose(kSelection);
    ETextLine* text = d.Text();
    ASSERT_NE(text, nullptr);
    d.doc->DeselectAll(&d.view->View());
    text->Select(TRUE);
    PaletteClick(palette, SwatchOf(palette, letters), Qt::LeftButton);
    OutlineOff(palette);
    for (int k = 0; k < text->GetCount(); ++k) {
      EXPECT_EQ(text->Char(k).fillColor, letters) << k;
      EXPECT_EQ(text->Char(k).penStyle, static_cast<UINT>(PS_NULL)) << k;
    }

    std::vector<QRgb> before;
    for (int i = 0; i < 3; ++i) before.push_back(d.Shown(d.Live()[static_cast<std::size_t>(i)]));
    d.SaveAndReopen("colours.ovn");
    QApplication::processEvents();
    ASSERT_EQ(d.Live().size(), 4u);
    for (int i = 0; i < 3; ++i) {
      SElem* e = d.Live()[static_cast<std::size_t>(i)];
      EXPECT_EQ(e->GetBrushColor(), fills[i]) << i;
      EXPECT_TRUE(e->HasNoPen()) << i;
      EXPECT_EQ(d.Shown(e), before[static_cast<std::size_t>(i)]) << i;
    }
    text = d.Text();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Char(0).fillColor, letters);

    CommandEntry(d.frame, cmd::kCutPanel)->trigger();
    Flush();
    auto* panel = dynamic_cast<cutting::CColorCutDialog*>(d.frame->Panel(kMsgCuttingPanel));
    ASSERT_NE(panel, nullptr);
    const std::vector<COLORREF> layers{fills[0], fills[1], fills[2], letters};
    ASSERT_EQ(panel->Panel().LayerColors(), layers);
    QTest::mouseClick(panel->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, panel->toFile->height() / 2));
    ASSERT_TRUE(panel->toFile->isChecked());
    for (std::size_t i = 0; i < layers.size(); ++i) {
      SCOPED_TRACE(i);
      const RECT r = panel->Panel().SwatchRect(static_cast<int>(i) - panel->Panel().SwatchFirst());
      QTest::mouseClick(panel->swatches, Qt::LeftButton, Qt::NoModifier,
                        QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
      std::size_t shown = 0;
      for (SElem* e : d.Live()) {
        ++shown;
        EXPECT_EQ(e->GetPenColor(), layers[i]) << "only the chosen colour is on the material";
      }
      EXPECT_GE(shown, 1u);
      const auto path = d.box.dir / ("layer" + std::to_string(i) + ".cut");
      pavrino::app::testing::WhenModal<QFileDialog>([path](QFileDialog* dlg) { AnswerFileDialog(dlg, path); });
      QTest::mouseClick(panel->cutButton, Qt::LeftButton);
      EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent);
      // A rectangle is one outline; "LI" two, one a letter.
      EXPECT_EQ(PenDownRuns(ReadAll(path)), i < 3 ? 1 : 2) << ReadAll(path);
    }
    QTest::mouseClick(panel->backButton, Qt::LeftButton);
    Flush();
    EXPECT_EQ(d.Live().size(), 4u) << "the drawing is back";
  }
}

// Load in the palette window on a file of no byte, on a file whose count
// is 0 and on a damaged one: each is told in the program's language, naming
// the file, the colour library does not open and the swatches stay.
TEST(ColourWalk, PaletteFilesWithoutAColourAreToldAndTheSwatchesStay) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    FrenchAfter restore;
    pavrino::app::testing::App();
    SetStringLanguage(language);
    Walk d((std::string("colour_walk_pal_") + language).c_str());
    CDlgColorSetting* palette = ShowPaletteWindow(d.frame);
    ASSERT_NE(palette, nullptr);
    const std::vector<PalInfo> entries = palette->Entries();
    const auto empty = d.box.dir / "vide.pal";
    { std::ofstream(empty, std::ios::binary); }
    const auto data = std::filesystem::path(PAVRINO_SOURCE_DIR) / "color/tests/data";
    struct Case {
      std::filesystem::path file;
      UINT message;
    };
    const Case cases[] = {
        {empty, IDS_PALETTE_EMPTY},
        {data / "count0.pal", IDS_PALETTE_EMPTY},
        {data / "int_min.pal", IDS_PALETTE_DAMAGED},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.file.filename().string());
      ColorServices().choosePaletteFile = [&](QWidget*, bool) -> std::optional<std::filesystem::path> { return c.file; };
      ScopedMessageRecorder rec;
      bool opened = false;
      pavrino::app::testing::ModalWatch library = pavrino::app::testing::WhenModal<CToolLibrairy>(
          [&](CToolLibrairy* dlg) {
            opened = true;
            dlg->OnAddAll();
            dlg->ReplaceButton()->click();
            dlg->accept();
          });
      static_cast<QToolButton*>(palette->Control(kCtlLoad))->click();
      QTest::qWait(100);
      library.Stop();
      ASSERT_EQ(rec.Count(), 1u);
      std::string expected = LoadStringId(c.message).ToUtf8();
      expected.replace(expected.find("%s"), 2, c.file.string());
      EXPECT_EQ(rec.Last().text.ToUtf8(), expected);
      EXPECT_FALSE(opened);
      EXPECT_EQ(palette->Entries(), entries);
    }
  }
}

// "Remplacer" in the colour library is a check box that looks like a
// button: after a click on it, Enter presses OK, in both languages, and the
// loaded colours replace the palette's; it is not switched off again.
TEST(ColourWalk, EnterAfterAClickOnReplacePressesOk) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    FrenchAfter restore;
    pavrino::app::testing::App();
    SetStringLanguage(language);
    Walk d((std::string("colour_walk_replace_") + language).c_str());
    CDlgColorSetting* palette = ShowPaletteWindow(d.frame);
    ASSERT_NE(palette, nullptr);
    const auto file = std::filesystem::path(PAVRINO_SOURCE_DIR) / "color/tests/data/new_form.pal";
    ColorServices().choosePaletteFile = [&](QWidget*, bool) -> std::optional<std::filesystem::path> { return file; };
    bool opened = false, replace = false, stillOpen = true;
    int offered = 0;
    pavrino::app::testing::WhenModal<CToolLibrairy>(
        [&](CToolLibrairy* dlg) {
          opened = true;
          dlg->OnAddAll();
          offered = dlg->WorkingList()->count();
          QTest::mouseClick(dlg->ReplaceButton(), Qt::LeftButton);
          replace = dlg->ReplaceButton()->isChecked();
          pavrino::app::testing::ReturnAfterClickOn(dlg->ReplaceButton());
          stillOpen = dlg->isVisible();
          if (stillOpen) dlg->reject();
        });
    static_cast<QToolButton*>(palette->Control(kCtlLoad))->click();
    QTest::qWait(100);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(replace);
    EXPECT_FALSE(stillOpen);
    EXPECT_GT(offered, 0);
    EXPECT_EQ(palette->Entries().size(), static_cast<std::size_t>(offered));
  }
}

// Save and Load in the palette window open their file windows under the
// program's own titles, in the program's language, never the toolkit's.
TEST(ColourWalk, PaletteFileWindowsHaveTheProgramsTitles) {
  struct Row {
    const char* language;
    const char* save;
    const char* load;
  };
  const Row rows[] = {
      {"fr", "Sauve la palette de couleur.", "Charge les palettes de couleur."},
      {"en", "Save color palette", "Load color palette"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    FrenchAfter restore;
    pavrino::app::testing::App();
    SetStringLanguage(row.language);
    Walk d((std::string("colour_walk_titles_") + row.language).c_str());
    CDlgColorSetting* palette = ShowPaletteWindow(d.frame);
    ASSERT_NE(palette, nullptr);
    ASSERT_FALSE(palette->Entries().empty());
    const std::pair<int, const char*> buttons[] = {{kCtlSave, row.save}, {kCtlLoad, row.load}};
    for (const auto& [control, title] : buttons) {
      SCOPED_TRACE(control);
      QString seen = "(no file window)";
      pavrino::app::testing::WhenModal<QFileDialog>([&seen](QFileDialog* dlg) {
        seen = dlg->windowTitle();
        dlg->reject();
      });
      static_cast<QToolButton*>(palette->Control(control))->click();
      QApplication::processEvents();
      EXPECT_EQ(seen.toStdString(), title);
    }
  }
}

// A drawing keeps its palette with the names of the session that made it:
// opened in the other language, its built-in colours are named in this
// one; a name the user gave stays as it is.
TEST(ColourWalk, BuiltInColoursOfADrawingFromTheOtherLanguageAreNamedInThisOne) {
  struct Row {
    const char* made;
    const char* opened;
    std::vector<const char*> tips;  // of the first four swatches
  };
  const Row rows[] = {
      {"fr", "en", {"White", "Red", "Cyan", "Sable"}},
      {"en", "fr", {"Blanc", "Rouge", "Cyan", "Sable"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.made);
    FrenchAfter restore;
    pavrino::app::testing::App();
    std::filesystem::path file;
    {
      SetStringLanguage(row.made);
      Walk d((std::string("colour_walk_made_") + row.made).c_str());
      CDlgColorSetting* palette = ShowPaletteWindow(d.frame);
      ASSERT_NE(palette, nullptr);
      std::vector<PalInfo> entries = palette->Entries();
      entries[3].name = "Sable";  // the user's own name for magenta
      palette->SetPalette(entries);
      palette->PushPaletteToDocument();
      d.Choose(kRectangle);
      d.Drag(QPoint(60, 60), QPoint(140, 120));
      file = d.box.dir.parent_path() / (std::string("made_") + row.made + ".ovn");
      d.SaveAndReopen(("made_" + std::string(row.made) + ".ovn").c_str());
      std::filesystem::copy_file(d.box.dir / ("made_" + std::string(row.made) + ".ovn"), file,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    SetStringLanguage(row.opened);
    Walk d((std::string("colour_walk_opened_") + row.opened).c_str());
    d.child->Document().SetModified(false);
    CChildFrame* opened = d.app.OpenDocumentFile(file);
    ASSERT_NE(opened, nullptr);
    QApplication::processEvents();
    CDlgColorSetting* palette = OpenPaletteWindow();
    ASSERT_NE(palette, nullptr);
    for (std::size_t k = 0; k < row.tips.size(); ++k)
      EXPECT_EQ(palette->ToolTipAt(palette->SwatchSlot(static_cast<int>(k)).center()).toStdString(), row.tips[k]) << k;
    EXPECT_EQ(palette->Entries()[1].name, CString(LoadStringIdIn(2381, row.made))) << "the drawing's palette is kept as stored";
    opened->Document().SetModified(false);
  }
}

}  // namespace colour_walk_gui_test
