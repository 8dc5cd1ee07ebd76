// The shadow tool and its page reached from the main window: the bar button
// and menu entry, the live shadow on the view, the dial, the arrow keys, the
// colour, the type, "Appliquer" with undo, and the drawing file.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QtTest/QTest>
#include <string>

#include "app/effects/property_sheet.h"
#include "app/effects/shadow_page.h"
#include "app/effects/perspective_page.h"
#include "app/effects/rotation3d_panel.h"
#include "app/shell/shell_dialogs.h"
#include "app/shell/texts.h"
#include "app/testing/effect_window.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "tools/effects/tool_perspective.h"
#include "tools/effects/tool_rotation3d.h"
#include "tools/effects/tool_shadow.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace shadow_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kShadow = 33099;

struct ShadowWindow : EffectWindow {
  explicit ShadowWindow(const char* name) : EffectWindow(name), prompt(CMyPropertyOmbrage::Prompt()) {}
  // The colour window again for the next test, whatever this one answered
  // in its place.
  ~ShadowWindow() { CMyPropertyOmbrage::Prompt() = prompt; }
  CMyPropertyOmbrage::ColourPrompt prompt;
  // The shadow tool reads the square's orientation flag: it is set.
  EPath* AddSquare(int x, int y, int side) { return EffectWindow::AddSquare(x, y, side, 1); }
  CMyPropertyOmbrage* Page() {
    CMyPropertySheet* sheet = PropertySheet(frame);
    return sheet && sheet->ActivePage() == CMyPropertySheet::kShadowPage ? sheet->Shadow() : nullptr;
  }
  // The shadow tab up with no shadow shown: a shadow started from the
  // menu, then dropped with Escape, or the tab chosen from the contour tab.
  void ShadowTabWithNoShadow(bool droppedWithEscape) {
    if (droppedWithEscape) {
      Run(kShadow);
      ASSERT_FALSE(ShadowTool().m_shadow.empty());
      view->setFocus();
      QTest::keyClick(view, Qt::Key_Escape);
    } else {
      Run(33098);
      ASSERT_NE(PropertySheet(frame), nullptr);
      PropertySheet(frame)->Tabs()->setCurrentIndex(CMyPropertySheet::kShadowPage);
    }
  }
  std::vector<EPath*> Paths() {
    std::vector<EPath*> out;
    for (SElem* e : Live())
      if (e->IsPath()) out.push_back(static_cast<EPath*>(e));
    return out;
  }
};

}  // namespace

TEST(ShadowWindow, ButtonPictureTooltipsAndMenuEntry) {
  ShadowWindow w("shadow_button");
  QAction* action = w.frame->Commands().Action(kShadow);
  ASSERT_NE(action, nullptr);
  EXPECT_FALSE(action->icon().isNull());
  bool onBar = false;
  for (QToolBar* bar : w.frame->findChildren<QToolBar*>()) onBar = onBar || bar->actions().contains(action);
  EXPECT_TRUE(onBar);
  EXPECT_NE(FindMenuAction(w.frame->menuBar(), kShadow), nullptr);
  SetStringLanguage("en");
  EXPECT_EQ(AppText(kShadow), "Make a shadow\nShadow");
  EXPECT_EQ(AppText(2980), "Start the shadow on the selected objects");
  SetStringLanguage("fr");
  EXPECT_EQ(AppText(kShadow), "Ombrage\nOmbrage");
  EXPECT_EQ(AppText(2980), "Active l'ombrage sur l'object en s\xC3\xA9lection");
}

TEST(ShadowWindow, ShadowShownMovedColouredAppliedUndoneAndSaved) {
  ShadowWindow w("shadow_apply");
  w.SwitchFillOn();  // a filled square casts a filled shadow
  EPath* square = w.AddSquare(20000, 20000, 10000);
  const auto before = w.doc->StoreToBytes();

  w.Run(kShadow);
  ASSERT_EQ(GetCurrentToolId(), kToolShadow);
  CMyPropertyOmbrage* page = w.Page();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isVisible());
  SToolShadow& tool = ShadowTool();
  ASSERT_EQ(tool.m_shadow.size(), 1u);
  EXPECT_EQ(tool.m_area, CRect(20000 + tool.m_dx, 20000 + tool.m_dy, 30000 + tool.m_dx, 30000 + tool.m_dy));
  // The page shows the tool's offset in inches.
  EXPECT_EQ(page->OffsetXEdit()->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), tool.m_dx / 10000.0);
  EXPECT_EQ(page->OffsetYEdit()->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), tool.m_dy / 10000.0);

  // A green shadow through the swatch's colour prompt shows on the view,
  // partly hidden by the square in front of it.
  CMyPropertyOmbrage::Prompt() = [](COLORREF& c) {
    c = RGB(0, 200, 0);
    return true;
  };
  const QPoint s = page->Swatch()->rect().center();
  w.MouseOn(page->Swatch(), QEvent::MouseButtonPress, s, Qt::LeftButton, Qt::LeftButton);
  w.MouseOn(page->Swatch(), QEvent::MouseButtonRelease, s, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(tool.m_color, RGB(0, 200, 0));
  const int squarePixels = w.PixelsOf(qRgb(0, 0, 200));
  const int green = w.PixelsOf(qRgb(0, 200, 0));
  EXPECT_GT(green, squarePixels / 2);
  EXPECT_LT(green, squarePixels);  // three quarters show behind the square

  // A press in the dial straight above its centre: 90 degrees, the shadow
  // straight above the square at the same distance.
  const double r = std::hypot(tool.m_dx, tool.m_dy);
  const QPoint c = page->DialCentre();
  w.MouseOn(page->Dial(), QEvent::MouseButtonPress, c - QPoint(0, 20), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(page->AngleEdit()->text(), "90");
  w.MouseOn(page->Dial(), QEvent::MouseButtonRelease, c - QPoint(0, 20), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(tool.m_dx, 0);
  EXPECT_EQ(tool.m_dy, static_cast<int>(std::trunc(r)));
  EXPECT_EQ(page->DialTip().x(), c.x());
  EXPECT_LT(page->DialTip().y(), c.y());

  // Shift+Right: half an inch to the right; the page follows.
  w.view->setFocus();
  QTest::keyClick(w.view, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(tool.m_dx, 5000);
  EXPECT_EQ(page->OffsetXEdit()->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), 0.5);
  QTest::keyClick(w.view, Qt::Key_Right);
  EXPECT_EQ(tool.m_dx, 6000);

  // Typed offsets reach the tool after the two-second pause.
  page->OffsetXEdit()->selectAll();
  QTest::keyClicks(page->OffsetXEdit(), "0.8");
  page->OffsetYEdit()->selectAll();
  QTest::keyClicks(page->OffsetYEdit(), "0");
  EXPECT_TRUE(page->EditTimer()->isActive());
  EXPECT_EQ(tool.m_dx, 6000);
  (void)QTest::qWaitFor([&] { return tool.m_dx == 8000; }, 10000);
  EXPECT_EQ(tool.m_dx, 8000);
  EXPECT_EQ(tool.m_dy, 0);
  EXPECT_EQ(page->AngleEdit()->text(), "0");
  EXPECT_EQ(page->DistanceEdit()->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), 0.8);

  // "DROP + FOND": the square and its shadow become one outline.
  page->KindList()->setCurrentIndex(2);
  EXPECT_EQ(tool.m_kind, SToolShadow::kDropAndBack);
  QTest::mouseClick(page->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  auto paths = w.Paths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[1], square);  // the shadow is behind the square
  EXPECT_EQ(Bounds(paths[0]), CRect(20000, 20000, 38000, 30000));
  EXPECT_EQ(paths[0]->GetBrushColor(), RGB(0, 200, 0));
  EXPECT_TRUE(paths[0]->IsSelected());
  EXPECT_STREQ(w.doc->GetUndoMenuText().GetString(), AppText(2628).c_str());
  const auto applied = w.doc->StoreToBytes();
  w.Run(cmd::kEditUndo);
  EXPECT_EQ(w.doc->StoreToBytes(), before);
  w.Run(cmd::kEditRedo);
  EXPECT_EQ(w.doc->StoreToBytes(), applied);

  w.SaveAndReopen("shadow.ovn");
  ASSERT_FALSE(HasFatalFailure());
  paths = w.Paths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(Bounds(paths[0]), CRect(20000, 20000, 38000, 30000));
  EXPECT_EQ(paths[0]->GetBrushColor(), RGB(0, 200, 0));
}

// The share of the widget's pixels that show the colour, grabbed as the
// screen shows it (the frame's border left out).
double ShareOf(QWidget* w, QRgb rgb) {
  const QImage image = w->grab().toImage();
  int n = 0, all = 0;
  for (int y = 2; y < image.height() - 2; ++y)
    for (int x = 2; x < image.width() - 2; ++x, ++all)
      if ((image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF)) ++n;
  return all ? static_cast<double>(n) / all : 0.0;
}

// The colour button of the shadow tab shows the shadow's colour: the tool's
// as the shadow is built, then the one answered in the colour window (and
// not one cancelled there).
TEST(ShadowWindow, ColourButtonShowsTheShadowsColour) {
  ShadowWindow w("shadow_swatch");
  w.AddSquare(20000, 20000, 10000);
  w.Run(kShadow);
  CMyPropertyOmbrage* page = w.Page();
  ASSERT_NE(page, nullptr);
  QWidget* swatch = page->Swatch();
  ASSERT_TRUE(swatch->isVisible());
  EXPECT_GE(swatch->width(), 20);
  EXPECT_GE(swatch->height(), 10);
  ASSERT_FALSE(ShadowTool().m_shadow.empty());
  const COLORREF first = ShadowTool().m_color;
  EXPECT_EQ(page->colour, first);
  EXPECT_GT(ShareOf(swatch, qRgb(GetRValue(first), GetGValue(first), GetBValue(first))), 0.9);

  struct Case {
    QColor chosen;
    bool accepted;
    QRgb shown;
  };
  const Case cases[] = {
      {QColor(0, 128, 0), true, qRgb(0, 128, 0)},
      {QColor(10, 20, 200), false, qRgb(0, 128, 0)},  // cancelled: the colour stays
      {QColor(10, 20, 200), true, qRgb(10, 20, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen.name().toStdString());
    bool asked = false;
    WhenModal<QColorDialog>([&asked, c](QColorDialog* d) {
      asked = true;
      d->setCurrentColor(c.chosen);
      if (c.accepted)
        d->accept();
      else
        d->reject();
    });
    const QPoint s = swatch->rect().center();
    w.MouseOn(swatch, QEvent::MouseButtonPress, s, Qt::LeftButton, Qt::LeftButton);
    w.MouseOn(swatch, QEvent::MouseButtonRelease, s, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_TRUE(asked);
    EXPECT_EQ(ShadowTool().m_color, RGB(qRed(c.shown), qGreen(c.shown), qBlue(c.shown)));
    EXPECT_GT(ShareOf(swatch, c.shown), 0.9);
  }
}

// The shadow types of the page in each language, from the string tables.
TEST(ShadowWindow, ShadowTypesSpeakTheProgramsLanguage) {
  FrenchAfter restore;
  struct Case {
    const char* language;
    QStringList kinds;
  };
  const Case cases[] = {
      {"fr", {"AUCUN", "DROP", "DROP + FOND"}},
      {"en", {"NONE", "DROP", "DROP + BACKGROUND"}},
  };
  for (const Case& c : cases) {
    SetStringLanguage(c.language);
    ShadowWindow w((std::string("shadow_kinds_") + c.language).c_str());
    w.AddSquare(20000, 20000, 10000);
    w.Run(kShadow);
    CMyPropertyOmbrage* page = w.Page();
    ASSERT_NE(page, nullptr) << c.language;
    QStringList kinds;
    for (int i = 0; i < page->KindList()->count(); ++i) kinds << page->KindList()->itemText(i);
    EXPECT_EQ(kinds.join(" | ").toStdString(), c.kinds.join(" | ").toStdString()) << c.language;
  }
}

// The offset moved from the keyboard shows with the decimal mark of the
// program's language: half an inch is "0,5" in French, "0.5" in English.
TEST(ShadowWindow, OffsetsShowTheDecimalMarkOfTheProgramsLanguage) {
  struct Case {
    const char* language;
    const char* x;
    char mark;  // of the distance, half the diagonal of an inch
  };
  const Case cases[] = {{"fr", "0,5", ','}, {"en", "0.5", '.'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    LanguageForScope lang(c.language);
    ShadowWindow w((std::string("shadow_decimals_") + c.language).c_str());
    w.AddSquare(20000, 20000, 10000);
    w.Run(kShadow);
    CMyPropertyOmbrage* page = w.Page();
    ASSERT_NE(page, nullptr);
    SToolShadow& tool = ShadowTool();
    w.view->setFocus();
    // From wherever the shadow starts, to half an inch right and up.
    for (int i = 0; i < 100 && tool.m_dx != 5000; ++i)
      QTest::keyClick(w.view, tool.m_dx > 5000 ? Qt::Key_Left : Qt::Key_Right);
    const Qt::Key up = [&] {
      const int dy = tool.m_dy;
      QTest::keyClick(w.view, Qt::Key_Up);
      return tool.m_dy > dy ? Qt::Key_Up : Qt::Key_Down;
    }();
    const Qt::Key down = up == Qt::Key_Up ? Qt::Key_Down : Qt::Key_Up;
    for (int i = 0; i < 100 && tool.m_dy != 5000; ++i) QTest::keyClick(w.view, tool.m_dy > 5000 ? down : up);
    ASSERT_EQ(tool.m_dx, 5000);
    ASSERT_EQ(tool.m_dy, 5000);
    EXPECT_EQ(page->OffsetXEdit()->text().toStdString(), c.x);
    EXPECT_EQ(page->OffsetYEdit()->text().toStdString(), c.x);
    const QString distance = page->DistanceEdit()->text();
    EXPECT_TRUE(distance.startsWith(QString("0") + QLatin1Char(c.mark) + "707")) << distance.toStdString();
  }
}

TEST(ShadowWindow, ClosingThePageDropsTheShadow) {
  ShadowWindow w("shadow_close");
  w.AddSquare(20000, 20000, 10000);
  const auto before = w.doc->StoreToBytes();
  w.Run(kShadow);
  CMyPropertyOmbrage* page = w.Page();
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(ShadowTool().m_shadow.empty());
  QTest::keyClick(page, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(PropertySheet(w.frame), nullptr);
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_TRUE(ShadowTool().m_shadow.empty());
  EXPECT_EQ(w.doc->StoreToBytes(), before);
}

// The sheet closed while another drawing is the active one drops the shadow
// shown on the first drawing all the same: nothing of it is left to be
// inserted there later by the tab's "Appliquer", once the sheet is opened
// again on that drawing.
TEST(ShadowWindow, ClosingTheSheetFromAnotherDrawingDropsTheShadow) {
  ShadowWindow w("shadow_close_elsewhere");
  w.AddSquare(20000, 20000, 10000);
  const int steps = w.doc->m_undoStep;
  w.Run(kShadow);
  ASSERT_FALSE(ShadowTool().m_shadow.empty());
  // A second drawing, made with File New, becomes the active one.
  WhenModal<CNouvelleJob>([](CNouvelleJob* d) {
    d->UnitButton(PageUnit::kMm)->click();
    d->accept();
  });
  w.app.OnNewDrawing();
  QApplication::processEvents();
  ASSERT_NE(w.frame->ActiveChild(), w.child);
  // The sheet's frame closed, as with its title bar's close button.
  CMyPropertySheet* sheet = PropertySheet(w.frame);
  ASSERT_NE(sheet, nullptr);
  sheet->window()->close();
  QApplication::processEvents();
  EXPECT_EQ(PropertySheet(w.frame), nullptr);
  EXPECT_NE(GetCurrentToolId(), kToolShadow);
  EXPECT_TRUE(ShadowTool().m_shadow.empty()) << "the shadow went with the sheet";
  EXPECT_EQ(ShadowTool().m_page, nullptr) << "nor does the tool keep the closed page";

  // Back on the first drawing, the sheet opened again from another command
  // and its shadow tab chosen: "Appliquer" makes the one shadow the tab
  // shows, nothing of the dropped one comes with it.
  w.frame->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w.child->parentWidget()));
  QApplication::processEvents();
  ASSERT_EQ(w.frame->ActiveChild(), w.child);
  w.Run(33098);  // the contour tab
  sheet = PropertySheet(w.frame);
  ASSERT_NE(sheet, nullptr);
  sheet->Tabs()->setCurrentIndex(CMyPropertySheet::kShadowPage);
  CMyPropertyOmbrage* page = sheet->Shadow();
  page->KindList()->setCurrentIndex(SToolShadow::kPlain);
  page->OffsetXEdit()->selectAll();
  QTest::keyClicks(page->OffsetXEdit(), "5");
  page->OffsetYEdit()->selectAll();
  QTest::keyClicks(page->OffsetYEdit(), "-2");
  QTest::mouseClick(page->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(w.doc->m_undoStep, steps + 1);
  ASSERT_EQ(w.Live().size(), 2u);
  // In the display unit the new drawing left.
  const CRect b = Bounds(w.Paths()[0]);
  EXPECT_NEAR(b.left, 20000 + SCalcul::UnitToDevice(5, 10000.0, g_displayUnit), 1);
  EXPECT_NEAR(b.top, 20000 + SCalcul::UnitToDevice(-2, 10000.0, g_displayUnit), 1);
  EXPECT_EQ(b.Width(), 10000);
}

// The four effect pages share one sheet: each command shows its own tab, and
// leaving a tab ends what its tool was showing.
TEST(ShadowWindow, EffectCommandsShareOneSheetAndLeavingATabEndsItsTool) {
  ShadowWindow w("effect_sheet");
  w.AddSquare(20000, 20000, 10000);
  const auto before = w.doc->StoreToBytes();
  struct Case {
    CommandId command;
    int page;
    int tool;
  };
  const Case cases[] = {{kShadow, CMyPropertySheet::kShadowPage, kToolShadow},
                        {33211, CMyPropertySheet::kPerspectivePage, 53},
                        {33343, CMyPropertySheet::kRotationPage, kToolRotation3d},
                        {33098, CMyPropertySheet::kContourPage, kToolSel},
                        {kShadow, CMyPropertySheet::kShadowPage, kToolShadow}};
  CMyPropertySheet* first = nullptr;
  for (const Case& c : cases) {
    w.Run(c.command);
    CMyPropertySheet* sheet = PropertySheet(w.frame);
    ASSERT_NE(sheet, nullptr) << c.command;
    if (!first) first = sheet;
    EXPECT_EQ(sheet, first) << c.command;  // one sheet
    EXPECT_TRUE(sheet->isVisible()) << c.command;
    EXPECT_EQ(sheet->ActivePage(), c.page) << c.command;
    EXPECT_EQ(GetCurrentToolId(), c.tool) << c.command;
    // What the previous tab showed has gone.
    EXPECT_EQ(!ShadowTool().m_shadow.empty(), c.tool == kToolShadow) << c.command;
    EXPECT_EQ(PerspectiveTool().Engaged(), c.tool == 53) << c.command;
    EXPECT_EQ(Rotation3dTool().Previewing(), c.tool == kToolRotation3d) << c.command;
  }
  EXPECT_EQ(first->windowTitle(), QString::fromStdString(AppText(2036)));
  EXPECT_EQ(first->Tabs()->count(), 4);
  // A tab chosen by hand ends the shadow too.
  first->Tabs()->setCurrentIndex(CMyPropertySheet::kContourPage);
  EXPECT_TRUE(ShadowTool().m_shadow.empty());
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_EQ(w.doc->StoreToBytes(), before);
}

}  // namespace shadow_gui_test

namespace shadow_gui_test {

// What is typed in the tab's fields counts the moment the shadow is made:
// "Appliquer" pressed, Return in a field or Return in the drawing, less
// than the two-second pause after the last key, makes the shadow the fields
// show, not the one before.
TEST(ShadowWindow, ValuesTypedJustBeforeApplyingMakeTheShadow) {
  struct Case {
    const char* name;
    const char* x;
    const char* y;
    const char* distance;  // typed after the offset, or null
    const char* angle;     // typed after the offset, or null
    enum { kButton, kReturnInField, kReturnInDrawing } how;
    int dx, dy;            // the shadow's offset, document units
  };
  const Case cases[] = {
      {"offset", "0.8", "0", nullptr, nullptr, Case::kButton, 8000, 0},
      {"offset, Return", "0", "-0.6", nullptr, nullptr, Case::kReturnInField, 0, -6000},
      {"offset, Return in the drawing", "-0.4", "0.3", nullptr, nullptr, Case::kReturnInDrawing, -4000, 3000},
      {"angle typed last", "0.8", "0.6", nullptr, "90", Case::kButton, 0, 10000},
      {"distance typed last", "0.3", "0.4", "1", nullptr, Case::kReturnInField, 6000, 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShadowWindow w("shadow_typed_apply");
    w.AddSquare(20000, 20000, 10000);
    w.Run(kShadow);
    CMyPropertyOmbrage* page = w.Page();
    ASSERT_NE(page, nullptr);
    SToolShadow& tool = ShadowTool();
    ASSERT_EQ(tool.m_shadow.size(), 1u);
    page->KindList()->setCurrentIndex(SToolShadow::kPlain);  // the shadow inserted as it is shown
    QLineEdit* last = nullptr;
    auto type = [&](QLineEdit* field, const char* text) {
      field->setFocus();
      field->selectAll();
      QTest::keyClicks(field, text);
      last = field;
    };
    type(page->OffsetXEdit(), c.x);
    type(page->OffsetYEdit(), c.y);
    if (c.distance) type(page->DistanceEdit(), c.distance);
    if (c.angle) type(page->AngleEdit(), c.angle);
    ASSERT_TRUE(page->EditTimer()->isActive());  // well within the pause
    if (c.how == Case::kReturnInField) {
      QTest::keyClick(last, Qt::Key_Return);
    } else if (c.how == Case::kReturnInDrawing) {
      w.view->setFocus();
      QTest::keyClick(w.view, Qt::Key_Return);
    } else {
      QTest::mouseClick(page->ApplyButton(), Qt::LeftButton);
    }
    QApplication::processEvents();
    EXPECT_EQ(GetCurrentToolId(), kToolSel);
    EXPECT_FALSE(page->EditTimer()->isActive());
    auto paths = w.Paths();
    ASSERT_EQ(paths.size(), 2u);
    const CRect b = Bounds(paths[0]);
    EXPECT_NEAR(b.left, 20000 + c.dx, 1);
    EXPECT_NEAR(b.top, 20000 + c.dy, 1);
    EXPECT_EQ(b.Width(), 10000);
    EXPECT_EQ(b.Height(), 10000);
    EXPECT_STREQ(w.doc->GetUndoMenuText().GetString(), AppText(2628).c_str());
    EXPECT_TRUE(tool.m_shadow.empty());
  }
}

// "Appliquer" with a field that holds no number says so in the program's
// words and inserts nothing: the shadow stays on the view, the text typed
// stays in its field, and once mended the shadow goes where the fields say.
TEST(ShadowWindow, ApplyingWithAFieldThatIsNoNumberLosesNothing) {
  ShadowWindow w("shadow_typed_refused");
  w.AddSquare(20000, 20000, 10000);
  const auto before = w.doc->StoreToBytes();
  w.Run(kShadow);
  CMyPropertyOmbrage* page = w.Page();
  ASSERT_NE(page, nullptr);
  SToolShadow& tool = ShadowTool();
  ASSERT_EQ(tool.m_shadow.size(), 1u);
  page->KindList()->setCurrentIndex(SToolShadow::kPlain);
  page->OffsetXEdit()->selectAll();
  QTest::keyClicks(page->OffsetXEdit(), "0.8");
  page->OffsetYEdit()->selectAll();
  QTest::keyClicks(page->OffsetYEdit(), "o");
  {
    ScopedMessageRecorder messages;
    QTest::mouseClick(page->ApplyButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), AppText(kStrEnterNumber));
  }
  EXPECT_EQ(w.doc->StoreToBytes(), before);
  EXPECT_EQ(GetCurrentToolId(), kToolShadow);
  EXPECT_EQ(tool.m_shadow.size(), 1u);
  EXPECT_EQ(page->OffsetYEdit()->text(), "o");
  EXPECT_EQ(page->OffsetXEdit()->text(), "0.8");

  page->OffsetYEdit()->selectAll();
  QTest::keyClicks(page->OffsetYEdit(), "0");
  QTest::mouseClick(page->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  auto paths = w.Paths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(Bounds(paths[0]), CRect(28000, 20000, 38000, 30000));
}

}  // namespace shadow_gui_test

namespace shadow_gui_test {

// A distance of 0 puts the shadow under its sources. "Appliquer" with the
// "DROP" type then has nothing left to insert: the drawing and its history
// stay as they were, no empty Undo step. A distance typed afterwards goes
// the way the tab's angle shows, the shadow having no direction of its own.
TEST(ShadowWindow, DistanceZeroAddsNoEmptyStepAndTheNextDistanceFollowsTheAngle) {
  ShadowWindow w("shadow_distance_zero");
  w.AddSquare(20000, 20000, 10000);
  const auto before = w.doc->StoreToBytes();
  const int steps = w.doc->m_undoStep;
  w.Run(kShadow);
  CMyPropertyOmbrage* page = w.Page();
  ASSERT_NE(page, nullptr);
  SToolShadow& tool = ShadowTool();
  page->KindList()->setCurrentIndex(SToolShadow::kDrop);
  auto type = [](QLineEdit* field, const char* text) {
    field->selectAll();
    QTest::keyClicks(field, text);
  };
  type(page->AngleEdit(), "90");
  type(page->DistanceEdit(), "0");
  QTest::mouseClick(page->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_EQ(w.doc->m_undoStep, steps);
  EXPECT_STREQ(w.doc->GetUndoMenuText().GetString(), "");
  EXPECT_EQ(w.doc->StoreToBytes(), before);

  // Again, the shadow left on the square, then half an inch typed: straight
  // up, as the tab shows, not to the right.
  w.Run(kShadow);
  ASSERT_EQ(w.Page(), page);
  page->KindList()->setCurrentIndex(SToolShadow::kPlain);
  type(page->AngleEdit(), "90");
  type(page->DistanceEdit(), "0");
  (void)QTest::qWaitFor([&] { return !page->EditTimer()->isActive(); }, 10000);
  ASSERT_EQ(tool.m_dx, 0);
  ASSERT_EQ(tool.m_dy, 0);
  type(page->DistanceEdit(), "0.5");
  (void)QTest::qWaitFor([&] { return !page->EditTimer()->isActive(); }, 10000);
  EXPECT_EQ(page->AngleEdit()->text(), "90");
  EXPECT_EQ(page->OffsetXEdit()->text(), "0");
  EXPECT_EQ(page->OffsetYEdit()->text(), "0,5");
  EXPECT_EQ(tool.m_dx, 0);
  EXPECT_EQ(tool.m_dy, 5000);
  QTest::mouseClick(page->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  auto paths = w.Paths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(Bounds(paths[0]), CRect(20000, 25000, 30000, 35000));
  EXPECT_EQ(w.doc->m_undoStep, steps + 1);
}

// Undo and Redo from the keyboard right after an effect was applied from its
// tab, the tab still open (the 3-D rotation's tool still current): the
// drawing goes back and forth by the one step, the view shows it as it is,
// nothing of the effect stays shown, and the tab then starts and applies
// the effect again on what Redo gave back, in one more step.
TEST(ShadowWindow, UndoAndRedoAfterApplyingLeaveTheDrawingAndTheTabsAgreeing) {
  struct Case {
    const char* name;
    CommandId command;
    int page;
  };
  for (const Case& c : {Case{"shadow", kShadow, CMyPropertySheet::kShadowPage},
                        Case{"perspective", 33211, CMyPropertySheet::kPerspectivePage},
                        Case{"rotation", 33343, CMyPropertySheet::kRotationPage}}) {
    SCOPED_TRACE(c.name);
    ShadowWindow w(c.name);
    w.AddSquare(20000, 20000, 10000);
    const auto before = w.doc->StoreToBytes();
    const int steps = w.doc->m_undoStep;
    w.Run(c.command);
    CMyPropertySheet* sheet = PropertySheet(w.frame);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->ActivePage(), c.page);
    QPushButton* apply = c.page == CMyPropertySheet::kShadowPage        ? sheet->Shadow()->ApplyButton()
                         : c.page == CMyPropertySheet::kPerspectivePage ? sheet->Perspective()->OkButton()
                                                                        : sheet->Rotation()->OkButton();
    QPushButton* activate = c.page == CMyPropertySheet::kShadowPage        ? sheet->Shadow()->ActivateButton()
                            : c.page == CMyPropertySheet::kPerspectivePage ? sheet->Perspective()->ActivateButton()
                                                                           : sheet->Rotation()->ActivateButton();
    // The rotation turns by a slider of its tab.
    auto turn = [&] {
      if (c.page != CMyPropertySheet::kRotationPage) return;
      QSlider* y = sheet->Rotation()->Slider(1);
      y->setFocus();
      for (int i = 0; i < 30; ++i) QTest::keyClick(y, Qt::Key_Right);
    };
    turn();
    QTest::mouseClick(apply, Qt::LeftButton);
    QApplication::processEvents();
    const auto applied = w.doc->StoreToBytes();
    ASSERT_NE(applied, before);
    ASSERT_EQ(w.doc->m_undoStep, steps + 1);
    auto nothingShown = [&](const char* when) {
      SCOPED_TRACE(when);
      EXPECT_TRUE(ShadowTool().m_shadow.empty());
      EXPECT_FALSE(PerspectiveTool().Engaged());
      EXPECT_FALSE(Rotation3dTool().Previewing());
      const QImage shown = w.Picture();
      w.view->RedrawAll();
      EXPECT_EQ(shown, w.Picture()) << "the view shows the drawing as it is";
      // The rotation's tab shows what a new rotation starts from: no turn.
      if (c.page == CMyPropertySheet::kRotationPage) {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(sheet->Rotation()->Slider(i)->value(), 0) << i;
      }
    };
    w.view->setFocus();
    QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(w.doc->StoreToBytes(), before);
    EXPECT_EQ(w.doc->m_undoStep, steps);
    nothingShown("undone");
    QTest::keyClick(w.view, Qt::Key_Y, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(w.doc->StoreToBytes(), applied);
    EXPECT_EQ(w.doc->m_undoStep, steps + 1);
    nothingShown("redone");
    EXPECT_EQ(PropertySheet(w.frame), sheet);
    EXPECT_EQ(sheet->ActivePage(), c.page);

    // Again from the tab, on what Redo gave back (still selected).
    QTest::mouseClick(activate, Qt::LeftButton);
    QApplication::processEvents();
    turn();
    QTest::mouseClick(apply, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(w.doc->m_undoStep, steps + 2);
    EXPECT_NE(w.doc->StoreToBytes(), applied);
    w.Run(cmd::kEditUndo);
    EXPECT_EQ(w.doc->StoreToBytes(), applied);
  }
}

}  // namespace shadow_gui_test

namespace shadow_gui_test {

// The shadow tab's "Appliquer" with no shadow shown (the tab reached from
// another effect, or the shadow dropped with Escape) makes the shadow of the
// selection with what the tab shows: the offset, typed a moment ago or
// earlier, the colour and the type, in one Undo step.
TEST(ShadowWindow, ApplyingWithNoShadowShownMakesTheShadowTheTabShows) {
  struct Case {
    const char* name;
    bool droppedWithEscape;  // else the tab chosen from the contour tab
    const char* x;           // typed, or null
    const char* y;
    const char* distance;  // typed after the offset, or null
    bool afterThePause;
    bool returnInField;  // else the button
    int dx, dy;          // the shadow's offset, document units
  };
  const Case cases[] = {
      {"distance typed, from the contour tab", false, nullptr, nullptr, "1", false, false, 10000, 0},
      {"offset typed, Return", false, "0.5", "-0.3", nullptr, false, true, 5000, -3000},
      {"distance typed after the pause", false, nullptr, nullptr, "0.6", true, false, 6000, 0},
      {"dropped with Escape, offset typed", true, "-0.4", "0.2", nullptr, false, false, -4000, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShadowWindow w("shadow_apply_unshown");
    w.AddSquare(20000, 20000, 10000);
    const int steps = w.doc->m_undoStep;
    const auto before = w.doc->StoreToBytes();
    w.ShadowTabWithNoShadow(c.droppedWithEscape);
    if (::testing::Test::HasFatalFailure()) return;
    CMyPropertyOmbrage* page = w.Page();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(ShadowTool().m_shadow.empty());
    ASSERT_EQ(ShadowTool().m_view, nullptr);
    // The tab's type and colour, not what the tool had last.
    page->KindList()->setCurrentIndex(SToolShadow::kPlain);
    CMyPropertyOmbrage::Prompt() = [](COLORREF& colour) {
      colour = RGB(0, 150, 0);
      return true;
    };
    const QPoint s = page->Swatch()->rect().center();
    w.MouseOn(page->Swatch(), QEvent::MouseButtonPress, s, Qt::LeftButton, Qt::LeftButton);
    w.MouseOn(page->Swatch(), QEvent::MouseButtonRelease, s, Qt::LeftButton, Qt::NoButton);
    QLineEdit* last = nullptr;
    auto type = [&](QLineEdit* field, const char* text) {
      field->setFocus();
      field->selectAll();
      QTest::keyClicks(field, text);
      last = field;
    };
    if (c.x) type(page->OffsetXEdit(), c.x);
    if (c.y) type(page->OffsetYEdit(), c.y);
    if (c.distance) {
      ASSERT_EQ(page->AngleEdit()->text(), "0");
      type(page->DistanceEdit(), c.distance);
    }
    if (c.afterThePause) {
      (void)QTest::qWaitFor([&] { return !page->EditTimer()->isActive(); }, 4000);
      ASSERT_FALSE(page->EditTimer()->isActive());
    }
    if (c.returnInField) QTest::keyClick(last, Qt::Key_Return);
    else QTest::mouseClick(page->ApplyButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(GetCurrentToolId(), kToolSel);
    EXPECT_TRUE(ShadowTool().m_shadow.empty());
    auto paths = w.Paths();
    ASSERT_EQ(paths.size(), 2u);
    const CRect b = Bounds(paths[0]);
    EXPECT_NEAR(b.left, 20000 + c.dx, 1);
    EXPECT_NEAR(b.top, 20000 + c.dy, 1);
    EXPECT_EQ(b.Width(), 10000);
    EXPECT_EQ(b.Height(), 10000);
    EXPECT_EQ(paths[0]->GetBrushColor(), RGB(0, 150, 0));
    EXPECT_EQ(w.doc->m_undoStep, steps + 1);
    EXPECT_STREQ(w.doc->GetUndoMenuText().GetString(), AppText(2628).c_str());
    w.Run(cmd::kEditUndo);
    EXPECT_EQ(w.doc->StoreToBytes(), before);
  }
}

// "Appliquer" with no shadow shown and nothing to make it of says so in the
// program's language, and the drawing, its history and the tool stay as
// they were.
TEST(ShadowWindow, ApplyingWithNothingToShadowSaysSoAndAddsNothing) {
  struct Case {
    const char* language;
    bool openPath;  // selected, else nothing selected
    const char* said;
  };
  const Case cases[] = {
      {"fr", false, "Aucune s\xC3\xA9lection!"},
      {"en", false, "Nothing selected !"},
      {"fr", true, "Rien dans la s\xC3\xA9lection ne porte d'ombre"},
      {"en", true, "Nothing in the selection casts a shadow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + (c.openPath ? ", open path" : ", nothing selected"));
    LanguageForScope lang(c.language);
    ShadowWindow w("shadow_apply_nothing");
    EPath* square = w.AddSquare(20000, 20000, 10000);
    if (c.openPath) {
      square->m_closed = 0;
    } else {
      w.doc->ClearSelection();
      w.doc->RecomputeSelectionKinds(w.doc->m_elements);
    }
    w.view->RedrawAll();
    const int steps = w.doc->m_undoStep;
    const auto before = w.doc->StoreToBytes();
    w.Run(33098);
    ASSERT_NE(PropertySheet(w.frame), nullptr);
    PropertySheet(w.frame)->Tabs()->setCurrentIndex(CMyPropertySheet::kShadowPage);
    CMyPropertyOmbrage* page = w.Page();
    ASSERT_NE(page, nullptr);
    const int tool = GetCurrentToolId();
    page->DistanceEdit()->selectAll();
    QTest::keyClicks(page->DistanceEdit(), "1");
    {
      ScopedMessageRecorder messages;
      QTest::mouseClick(page->ApplyButton(), Qt::LeftButton);
      QApplication::processEvents();
      ASSERT_EQ(messages.Count(), 1u);
      EXPECT_EQ(messages.Last().text.ToUtf8().rfind(c.said, 0), 0u) << messages.Last().text.ToUtf8();
    }
    EXPECT_EQ(w.doc->StoreToBytes(), before);
    EXPECT_EQ(w.doc->m_undoStep, steps);
    EXPECT_STREQ(w.doc->GetUndoMenuText().GetString(), "");
    EXPECT_EQ(GetCurrentToolId(), tool);
    EXPECT_EQ(ShadowTool().m_view, nullptr);
    EXPECT_EQ(page->DistanceEdit()->text(), "1");
  }
}

}  // namespace shadow_gui_test

namespace shadow_gui_test {

// With no shadow shown, a distance typed and then an angle: once the pause
// is over the shadow starts at the distance typed, in the direction typed,
// not at the distance the tool had last; the tab keeps both as typed and
// "Appliquer" inserts that shadow. In French and in English, the decimal
// mark of each.
TEST(ShadowWindow, DistanceAndAngleTypedWithNoShadowShownStartTheShadowThere) {
  struct Case {
    const char* language;
    bool droppedWithEscape;  // else the tab chosen from the contour tab
    const char* distance;
    const char* angle;
    int dx, dy;  // the shadow's offset, document units
  };
  const Case cases[] = {
      {"fr", false, "1,5", "90", 0, 15000},
      {"en", false, "0.5", "180", -5000, 0},
      {"fr", true, "0,8", "270", 0, -8000},
      {"en", true, "1.2", "0", 12000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + (c.droppedWithEscape ? ", dropped with Escape" : ", from the contour tab") +
                 ", " + c.distance + " at " + c.angle);
    LanguageForScope lang(c.language);
    ShadowWindow w("shadow_distance_then_angle");
    w.AddSquare(20000, 20000, 10000);
    w.ShadowTabWithNoShadow(c.droppedWithEscape);
    if (::testing::Test::HasFatalFailure()) return;
    CMyPropertyOmbrage* page = w.Page();
    ASSERT_NE(page, nullptr);
    SToolShadow& tool = ShadowTool();
    ASSERT_TRUE(tool.m_shadow.empty());
    // The tool's own distance is none of those typed.
    ASSERT_GT(std::abs(std::hypot(tool.m_dx, tool.m_dy) - std::hypot(c.dx, c.dy)), 100.0);
    page->KindList()->setCurrentIndex(SToolShadow::kPlain);
    auto type = [](QLineEdit* field, const char* text) {
      field->setFocus();
      field->selectAll();
      QTest::keyClicks(field, text);
    };
    type(page->DistanceEdit(), c.distance);
    type(page->AngleEdit(), c.angle);
    ASSERT_TRUE(page->EditTimer()->isActive());
    (void)QTest::qWaitFor([&] { return !page->EditTimer()->isActive(); }, 10000);
    ASSERT_FALSE(page->EditTimer()->isActive());
    ASSERT_FALSE(tool.m_shadow.empty()) << "the angle starts the shadow";
    EXPECT_EQ(tool.m_dx, c.dx);
    EXPECT_EQ(tool.m_dy, c.dy);
    EXPECT_EQ(page->DistanceEdit()->text().toStdString(), c.distance);
    EXPECT_EQ(page->AngleEdit()->text().toStdString(), c.angle);

    QTest::mouseClick(page->ApplyButton(), Qt::LeftButton);
    QApplication::processEvents();
    auto paths = w.Paths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(Bounds(paths[0]), CRect(20000 + c.dx, 20000 + c.dy, 30000 + c.dx, 30000 + c.dy));
  }
}


// Offsets and a distance typed with two decimals, as a sign maker types
// them: the shadow lies where they say, to the ten-thousandth of an inch
// (0,57 is 5700, not the 5699 its scaled double falls to), and the tab's
// distance and angle are worked out from what was typed: 0,08 by 0,57 is
// 0,576 away, 0,59 by 1,39 lies at 67 degrees.
TEST(ShadowWindow, OffsetsTypedWithDecimalsAreKeptAsTyped) {
  struct Case {
    const char* x;
    const char* y;
    const char* distance;  // typed after the offset, or null
    int dx, dy;            // the shadow's offset, document units
    const char* shownDistance;
    const char* shownAngle;
  };
  const Case cases[] = {
      {"0,57", "0", nullptr, 5700, 0, "0,57", "0"},
      {"0,08", "0,57", nullptr, 800, 5700, "0,576", "82"},
      {"0,59", "1,39", nullptr, 5900, 13900, "1,51", "67"},
      {"1", "0", "0,57", 5700, 0, "0,57", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.x) + " by " + c.y + (c.distance ? std::string(", distance ") + c.distance : ""));
    ShadowWindow w("shadow_typed_decimals");
    w.AddSquare(20000, 20000, 10000);
    w.Run(kShadow);
    CMyPropertyOmbrage* page = w.Page();
    ASSERT_NE(page, nullptr);
    SToolShadow& tool = ShadowTool();
    ASSERT_EQ(tool.m_shadow.size(), 1u);
    page->KindList()->setCurrentIndex(SToolShadow::kPlain);
    auto type = [&](QLineEdit* field, const char* text) {
      field->setFocus();
      field->selectAll();
      QTest::keyClicks(field, text);
      ASSERT_TRUE(page->EditTimer()->isActive());
      (void)QTest::qWaitFor([&] { return !page->EditTimer()->isActive(); }, 10000);
      ASSERT_FALSE(page->EditTimer()->isActive());
    };
    page->OffsetXEdit()->setFocus();
    page->OffsetXEdit()->selectAll();
    QTest::keyClicks(page->OffsetXEdit(), c.x);
    ASSERT_NO_FATAL_FAILURE(type(page->OffsetYEdit(), c.y));
    if (c.distance) {
      ASSERT_NO_FATAL_FAILURE(type(page->DistanceEdit(), c.distance));
    }
    EXPECT_EQ(tool.m_dx, c.dx);
    EXPECT_EQ(tool.m_dy, c.dy);
    EXPECT_EQ(page->DistanceEdit()->text().toStdString(), c.shownDistance);
    EXPECT_EQ(page->AngleEdit()->text().toStdString(), c.shownAngle);

    QTest::mouseClick(page->ApplyButton(), Qt::LeftButton);
    QApplication::processEvents();
    auto paths = w.Paths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(Bounds(paths[0]), CRect(20000 + c.dx, 20000 + c.dy, 30000 + c.dx, 30000 + c.dy));
  }
}

}  // namespace shadow_gui_test
