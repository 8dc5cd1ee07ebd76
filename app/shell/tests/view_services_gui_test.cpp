// The small commands of a drawing window through the main window: the
// palette window shown and hidden (33176), the calculator (33178), the
// editor over a template frame closed (33005), the performance mode
// (33012), the visual spacing without its panel (33183), the greyed logo
// classification (33400) and the Drovast page (33467), which the Help
// menu does not show.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDockWidget>
#include <QPlainTextEdit>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>

#include "app/help/help_commands.h"
#include "app/text/spacing_panel.h"
#include "app/shell/view_service_commands.h"
#include "color/widgets/color_services.h"
#include "app/testing/editing_window.h"
#include "elements/display_settings.h"
#include "elements/shapes/template.h"
#include "app/testing/lettering.h"
#include "platform/message.h"
#include "text/text_line.h"
#include "tools/effects/tool_espacement.h"
#include "tools/tool.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace view_services_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kTextToolCommand = 33077;
constexpr CommandId kSelectionToolCommand = 33089;
constexpr CommandId kPaletteOnOff = 33047;
constexpr CommandId kVisualSpacingWithPanel = 2899;
constexpr CommandId kVisualSpacingAlone = 33183;

struct ServicesWindow : EditingWindow {
  explicit ServicesWindow(const char* name) : EditingWindow(name) { UseDejaVuSansLettering(0.5); }
  ~ServicesWindow() { SetCurrentTool(&view->View(), nullptr, kToolSel, TRUE); }
  void Run(CommandId id) {
    frame->Commands().UpdateAll();
    ASSERT_TRUE(Router().Execute(id)) << id;
    QApplication::processEvents();
  }
  bool Checked(CommandId id) { return Router().Update(id).checked; }
};

// Catches the pages the desktop would open; with a method it does not
// have, the desktop answers that no page could be opened.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  explicit UrlCatcher(const char* method = "Open") {
    for (const char* scheme : {"http", "https"}) QDesktopServices::setUrlHandler(scheme, this, method);
  }
  ~UrlCatcher() override {
    for (const char* scheme : {"http", "https"}) QDesktopServices::unsetUrlHandler(scheme);
  }
  Q_INVOKABLE void Open(const QUrl& url) { urls.push_back(url); }
  std::vector<QUrl> urls;
};

}  // namespace

// The Drovast page (33467) is not in the Help menu nor elsewhere in the
// menu bar; run by its id it opens the Drovast cutters' home page through
// the desktop, and when no browser can be started the user is told, with
// the address.
TEST(ViewServices, TheDrovastPageOpensByItsIdOrSaysItCannot) {
  ServicesWindow w("services_drovast");
  w.frame->Commands().UpdateAll();
  EXPECT_EQ(FindMenuAction(w.frame->menuBar(), cmd::kWebDrovast), nullptr);
  {
    UrlCatcher catcher;
    w.Run(cmd::kWebDrovast);
    ASSERT_EQ(catcher.urls.size(), 1u);
    EXPECT_EQ(catcher.urls[0].toString().toStdString(), "https://www.drovast.example/");
  }
  UrlCatcher refusing("NoSuchMethod");
  ScopedMessageRecorder messages;
  w.Run(cmd::kWebDrovast);
  ASSERT_EQ(messages.Count(), 1u);
  const std::string text = messages.Last().text.ToUtf8();
  EXPECT_NE(text.find("https://www.drovast.example/"), std::string::npos) << text;
  EXPECT_NE(text.find("navigateur"), std::string::npos) << text;
}

// "Palette de couleurs" three times after the palette was ended: made,
// hidden, shown again; the setting reads 1 after the first press and 0
// after the others; the command is checked while the window exists.
TEST(ViewServices, ThePaletteCommandMakesHidesAndShowsThePaletteWindow) {
  ServicesWindow w("services_palette");
  if (w.frame->Panel(kMsgColorPalette)) {
    w.Choose(kPaletteOnOff);  // ends it
    QApplication::processEvents();
  }
  ASSERT_EQ(w.frame->Panel(kMsgColorPalette), nullptr);
  EXPECT_FALSE(w.Checked(cmd::kPaletteShowHide));
  struct Step {
    bool visible;
    int setting;
  };
  const Step steps[] = {{true, 1}, {false, 0}, {true, 0}};
  QWidget* made = nullptr;
  for (const Step& s : steps) {
    w.Run(cmd::kPaletteShowHide);
    QWidget* palette = w.frame->Panel(kMsgColorPalette);
    ASSERT_NE(palette, nullptr);
    if (!made) made = palette;
    EXPECT_EQ(palette, made) << "the same window all along";
    EXPECT_EQ(palette->isVisible(), s.visible);
    EXPECT_EQ(ProgramProfile().GetInt("Preference", "ShowColorPalette", -1), s.setting);
    EXPECT_TRUE(w.Checked(cmd::kPaletteShowHide));
  }
}

// The calculator of the settings starts without the program waiting for
// it; one that cannot be started is reported.
TEST(ViewServices, TheCalculatorStartsOrTheUserIsToldItCannot) {
  ServicesWindow w("services_calculator");
  const fs::path mark = w.box.dir / "calculator_ran";
  const fs::path script = w.box.dir / "calculator.sh";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\ntouch '" << mark.string() << "'\n";
  }
  fs::permissions(script, fs::perms::owner_all);
  ProgramProfile().WriteString("Settings", "Calculator", script.string());
  ScopedMessageRecorder messages;
  w.Run(cmd::kCalculator);
  EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(mark); }, 5000));
  EXPECT_EQ(messages.Count(), 0u);

  ProgramProfile().WriteString("Settings", "Calculator", (w.box.dir / "no_such_calculator").string());
  w.Run(cmd::kCalculator);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text.ToUtf8(), LoadStringId(33178001).ToUtf8());
}

// The editor open over a text frame of a template closes on 33005, what
// was typed going into the frame; without an editor nothing happens.
TEST(ViewServices, CloseTheEditorOverAFrameKeepsWhatWasTyped) {
  ServicesWindow w("services_in_place");
  SView& view = w.view->View();
  const CPoint lo = view.DevToDoc(100, 300), hi = view.DevToDoc(300, 200);
  auto* frame = new CTemplate(lo.x / 10000.0, lo.y / 10000.0, hi.x / 10000.0, hi.y / 10000.0);
  frame->m_kind = CTemplate::kText;
  frame->m_text = "OLD";
  w.doc->AddElement(frame, false);
  w.doc->SetModified(FALSE);
  const auto unchanged = w.doc->StoreToBytes();
  w.Run(cmd::kCloseInPlaceEditor);
  EXPECT_EQ(w.doc->StoreToBytes(), unchanged);
  w.Choose(kTextToolCommand);
  w.Click(QPoint(200, 250));
  auto* editor = w.view->findChild<QPlainTextEdit*>("templateEditor");
  ASSERT_NE(editor, nullptr);
  editor->setPlainText("OPEN\nLATE");
  w.Run(cmd::kCloseInPlaceEditor);
  EXPECT_EQ(w.view->findChild<QPlainTextEdit*>("templateEditor"), nullptr);
  EXPECT_EQ(std::string(frame->m_text.GetString()), "OPEN\nLATE");
  EXPECT_FALSE(frame->IsEditing());
  EXPECT_TRUE(w.doc->IsModified());
  EXPECT_EQ(GetCurrentToolId(), kTextToolId) << "the tool stays";
}

// Each press of the performance mode turns it over, and the command shows
// it checked while it is on.
TEST(ViewServices, ThePerformanceModeTurnsOverAndShowsItsState) {
  ServicesWindow w("services_performance");
  PerformanceMode = false;
  EXPECT_FALSE(w.Checked(cmd::kPerformanceMode));
  w.Run(cmd::kPerformanceMode);
  EXPECT_TRUE(PerformanceMode);
  EXPECT_TRUE(w.Checked(cmd::kPerformanceMode));
  w.Run(cmd::kPerformanceMode);
  EXPECT_FALSE(PerformanceMode);
  EXPECT_FALSE(w.Checked(cmd::kPerformanceMode));
}

// 33183 puts the spacing tool on the selected text without opening the
// spacing panel (2899 opens it); with nothing to space it does nothing.
TEST(ViewServices, VisualSpacingAloneTakesTheSelectedTextWithoutThePanel) {
  ServicesWindow w("services_spacing");
  w.Run(kVisualSpacingAlone);
  EXPECT_EQ(GetCurrentToolId(), kToolSel) << "nothing selected: nothing done";
  w.Choose(kTextToolCommand);
  w.Click(QPoint(150, 200));
  QTest::keyClicks(w.view, "WIDE");
  w.Choose(kSelectionToolCommand);
  ETextLine* text = nullptr;
  for (SElem* e : w.Live())
    if (e->GetTextLine()) text = e->GetTextLine();
  ASSERT_NE(text, nullptr);
  w.doc->DeselectAll(&w.view->View());
  text->Select(TRUE);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  CloseSpacingPanel();
  w.Run(kVisualSpacingAlone);
  EXPECT_EQ(GetCurrentToolId(), kToolEspacement);
  EXPECT_EQ(SpacingTool().Text(), text);
  EXPECT_EQ(SpacingPanel(), nullptr);
  // The panel comes with 2899 alone.
  w.Choose(kSelectionToolCommand);
  text->Select(TRUE);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  w.Run(kVisualSpacingWithPanel);
  EXPECT_EQ(SpacingTool().Text(), text);
  EXPECT_NE(SpacingPanel(), nullptr);
  CloseSpacingPanel();
}

// "Fichier > Classification de plusieurs logos en PIC" is in the menu,
// always greyed.
TEST(ViewServices, TheLogoClassificationEntryIsShownGreyed) {
  ServicesWindow w("services_classify");
  w.frame->Commands().UpdateAll();
  QAction* entry = FindMenuAction(w.frame->menuBar(), cmd::kClassifyLogos);
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(entry->isEnabled());
  EXPECT_EQ(entry->text().toStdString(), "Classification de plusieurs logos en PIC");
}

}  // namespace view_services_gui_test

#include "view_services_gui_test.moc"
