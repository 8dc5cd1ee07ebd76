// The perspective tool and its page reached from the main window: the bar
// button and context-menu entry, the faces on the view, the handles dragged
// with the mouse, the page's fields and spins, OK with undo, and the file.
#include <gtest/gtest.h>

#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QtTest/QTest>

#include "app/effects/perspective_page.h"
#include "app/effects/property_sheet.h"
#include "app/shell/texts.h"
#include "app/shell/units.h"
#include "app/testing/effect_window.h"
#include "app/testing/gui_support.h"
#include "app/testing/new_drawing.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "tools/effects/tool_perspective.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace perspective_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kPerspective = 33211;

struct PerspectiveWindow : EffectWindow {
  explicit PerspectiveWindow(const char* name, bool withClipArtBar = false)
      : EffectWindow(name, withClipArtBar), prompt(CMyPropertyPerspective3d::Prompt()) {}
  ~PerspectiveWindow() {
    SetCurrentTool(&view->View(), nullptr, kToolSel, TRUE);
    PerspectiveTool().Disengage(nullptr);
    CMyPropertyPerspective3d::Prompt() = prompt;  // the colour window again for the tests after
  }
  CMyPropertyPerspective3d::ColourPrompt prompt;
  void Drag(QPoint from, QPoint to) {
    MouseOn(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int k = 1; k <= 3; ++k) MouseOn(view, QEvent::MouseMove, from + (to - from) * k / 3, Qt::NoButton, Qt::LeftButton);
    MouseOn(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
  }
  QPoint Pixel(CPoint p) {
    const CPoint d = view->View().DocToDev(p.x, p.y);
    return QPoint(d.x, d.y);
  }
  CMyPropertyPerspective3d* Page() {
    CMyPropertySheet* sheet = PropertySheet(frame);
    return sheet && sheet->ActivePage() == CMyPropertySheet::kPerspectivePage ? sheet->Perspective() : nullptr;
  }
  std::vector<SElem*> Added(SElem* except) {
    std::vector<SElem*> out;
    for (SElem* e : Live())
      if (e != except) out.push_back(e);
    return out;
  }
};

}  // namespace

TEST(PerspectiveWindow, ButtonPictureTooltipsAndContextMenuEntry) {
  PerspectiveWindow w("perspective_button");
  QAction* action = w.frame->Commands().Action(kPerspective);
  ASSERT_NE(action, nullptr);
  EXPECT_FALSE(action->icon().isNull());
  bool onBar = false;
  for (QToolBar* bar : w.frame->findChildren<QToolBar*>()) onBar = onBar || bar->actions().contains(action);
  EXPECT_TRUE(onBar);
  SetStringLanguage("en");
  EXPECT_EQ(AppText(kPerspective), "Extrudes the selection in perspective\nPerspective");
  EXPECT_EQ(AppText(2986), "Start the perspective on the selected objects");
  SetStringLanguage("fr");
  EXPECT_EQ(AppText(kPerspective), "Extrusion en perspective de la s\xC3\xA9lection\nPerspective");
  EXPECT_EQ(AppText(2985), "Cr\xC3\xA9" "ation final de la perspective 3d");
}

// In mm and cm the page shows the vanishing point's offset in thousandths
// of that unit, 1.5 inches as 38.1 mm (the product's rounding error, cut to
// thousandths, used to show 38.099), with the decimal mark of the program's
// language: 38,1 in a French window.
TEST(PerspectiveWindow, OffsetInMillimetresAndCentimetresShowsItsThousandths) {
  struct Case {
    const char* language;
    int unit;
    const char* x;
    const char* y;
  };
  const Case cases[] = {{"fr", kUnitMm, "38,1", "12,7"},
                        {"fr", kUnitCm, "3,81", "1,27"},
                        {"en", kUnitMm, "38.1", "12.7"},
                        {"en", kUnitCm, "3.81", "1.27"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.unit));
    LanguageForScope lang(c.language);
    PerspectiveWindow w("perspective_mm");
    g_displayUnit = c.unit;
    w.AddSquare(20000, 20000, 10000);
    w.Run(kPerspective);
    CMyPropertyPerspective3d* page = w.Page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->OffsetXEdit()->text().toStdString(), c.x);
    EXPECT_EQ(page->OffsetYEdit()->text().toStdString(), c.y);
  }
}

TEST(PerspectiveWindow, FacesShownHandlesDraggedPageStepsOkUndoneAndSaved) {
  PerspectiveWindow w("perspective_apply");
  EPath* square = w.AddSquare(20000, 20000, 10000);  // C = (25000, 25000)
  const auto before = w.doc->StoreToBytes();
  CMyPropertyPerspective3d::Prompt() = [](COLORREF& c) {
    c = RGB(0, 200, 0);
    return true;
  };

  w.Run(kPerspective);
  ASSERT_EQ(GetCurrentToolId(), kToolPerspective);
  CMyPropertyPerspective3d* page = w.Page();
  ASSERT_NE(page, nullptr);
  SToolPerspective& tool = PerspectiveTool();
  ASSERT_TRUE(tool.Engaged());
  EXPECT_EQ(tool.m_vanish, CPoint(40000, 30000));
  // The page shows the offset (1.5, 0.5) in inches and the depth 0.5.
  EXPECT_EQ(page->OffsetXEdit()->text(), "1,5");
  EXPECT_EQ(page->OffsetYEdit()->text(), "0,5");
  EXPECT_EQ(page->DepthEdit()->text(), "0,5");

  // A green fill through the swatch: the faces show on the view.
  const QPoint s = page->Swatch()->rect().center();
  w.MouseOn(page->Swatch(), QEvent::MouseButtonRelease, s, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(tool.m_color, RGB(0, 200, 0));
  const int green = w.PixelsOf(qRgb(0, 200, 0));
  EXPECT_GT(green, 200);

  // The vanishing handle dragged straight right of the centre.
  w.Drag(w.Pixel(tool.m_vanish), w.Pixel(CPoint(45000, 25000)));
  EXPECT_EQ(tool.m_vanish, w.view->View().DevToDoc(w.Pixel(CPoint(45000, 25000)).x(), w.Pixel(CPoint(45000, 25000)).y()));
  const CPoint v = tool.m_vanish;
  EXPECT_EQ(page->OffsetYEdit()->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), std::trunc((v.y - 25000) / 10.0) / 1000);  // thousandths
  // The depth handle dragged past the vanishing point stops on it.
  w.Drag(w.Pixel(tool.m_depthPoint), w.Pixel(CPoint(60000, v.y)));
  EXPECT_EQ(tool.m_depthPoint, v);
  EXPECT_DOUBLE_EQ(tool.m_depth, 1.0);
  EXPECT_EQ(page->DepthEdit()->text(), "1");

  // Spin steps: down twice from 1 gives 0.98 at once in the page, and the
  // tool after the one-second pause.
  page->Spin(0)->stepDown();
  page->Spin(0)->stepDown();
  EXPECT_EQ(page->DepthEdit()->text(), "0,98");
  (void)QTest::qWaitFor([&] { return std::abs(tool.m_depth - 0.98) < 1e-12; }, 10000);
  EXPECT_NEAR(tool.m_depth, 0.98, 1e-12);
  // The depth typed: 0.3.
  page->DepthEdit()->selectAll();
  QTest::keyClicks(page->DepthEdit(), "0.3");
  (void)QTest::qWaitFor([&] { return std::abs(tool.m_depth - 0.3) < 1e-12; }, 10000);
  EXPECT_NEAR(tool.m_depth, 0.3, 1e-12);

  QTest::mouseClick(page->OkButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_FALSE(tool.Engaged());
  auto added = w.Added(square);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(w.Live().back(), square);  // behind the square
  EXPECT_EQ(added[0]->GetBrushColor(), RGB(0, 200, 0));
  const CRect b = Bounds(added[0]);
  // The square and its back 0.3 of the way to the vanishing point.
  const int backRight = static_cast<int>(std::lround(30000 + (v.x - 30000) * 0.3));
  EXPECT_NEAR(b.right, backRight, 2);
  EXPECT_EQ(b.left, 20000);
  const auto applied = w.doc->StoreToBytes();
  w.Run(cmd::kEditUndo);
  EXPECT_EQ(w.doc->StoreToBytes(), before);
  w.Run(cmd::kEditRedo);
  EXPECT_EQ(w.doc->StoreToBytes(), applied);

  w.SaveAndReopen("perspective.ovn");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(w.Live().size(), 2u);
  EXPECT_NEAR(Bounds(w.Live().front()).right, backRight, 2);
}

// With the clip-art bar the drawing area, and so the scale, is another: the
// depth handle dragged past the vanishing point still stops on it exactly,
// and dragged behind the centre stops on the centre, whatever the slope.
TEST(PerspectiveWindow, TheDepthHandleStopsExactlyOnItsEndsAtAnyScale) {
  PerspectiveWindow w("perspective_depth_ends", true);
  w.AddSquare(20000, 20000, 10000);  // C = (25000, 25000)
  w.Run(kPerspective);
  SToolPerspective& tool = PerspectiveTool();
  ASSERT_TRUE(tool.Engaged());
  const CPoint c = tool.Centre();
  const CPoint targets[] = {{45000, 25000}, {45000, 27000}, {43000, 33000}, {38000, 41000}, {31000, 44000}};
  for (const CPoint& target : targets) {
    w.Drag(w.Pixel(tool.m_vanish), w.Pixel(target));
    const CPoint v = tool.m_vanish;
    ASSERT_NE(v, c);
    // Past the vanishing point, twice as far from the centre.
    w.Drag(w.Pixel(tool.m_depthPoint), w.Pixel(CPoint(c.x + 2 * (v.x - c.x), c.y + 2 * (v.y - c.y))));
    EXPECT_EQ(tool.m_depthPoint, v) << target.x << "," << target.y;
    EXPECT_DOUBLE_EQ(tool.m_depth, 1.0) << target.x << "," << target.y;
    // Behind the centre.
    w.Drag(w.Pixel(tool.m_depthPoint), w.Pixel(CPoint(c.x - (v.x - c.x) / 2, c.y - (v.y - c.y) / 2)));
    EXPECT_EQ(tool.m_depthPoint, c) << target.x << "," << target.y;
    EXPECT_DOUBLE_EQ(tool.m_depth, 0.0) << target.x << "," << target.y;
    // Back to the middle for the next vanishing point.
    tool.SetDepth(0.5);
  }
}

TEST(PerspectiveWindow, SavedSettingsComeBackAndEscapeChangesNothing) {
  PerspectiveWindow w("perspective_settings");
  w.AddSquare(20000, 20000, 10000);
  const auto before = w.doc->StoreToBytes();
  w.Run(kPerspective);
  CMyPropertyPerspective3d* page = w.Page();
  ASSERT_NE(page, nullptr);
  // Nothing saved yet: depth 0.5 and offsets 0.001.
  QTest::mouseClick(page->RestoreButton(), Qt::LeftButton);
  EXPECT_EQ(page->depth, 0.5);
  EXPECT_EQ(page->offsetX, 0.001);
  EXPECT_EQ(PerspectiveTool().m_vanish, CPoint(25010, 25010));
  page->offsetX = -0.25;
  page->depth = 0.7;
  QTest::mouseClick(page->SaveButton(), Qt::LeftButton);
  page->offsetX = 2;
  QTest::mouseClick(page->RestoreButton(), Qt::LeftButton);
  EXPECT_EQ(page->offsetX, -0.25);
  EXPECT_EQ(page->depth, 0.7);
  EXPECT_EQ(PerspectiveTool().m_vanish.x, 25000 - 2500);

  w.view->setFocus();
  QTest::keyClick(w.view, Qt::Key_Escape);
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_FALSE(PerspectiveTool().Engaged());
  EXPECT_EQ(w.doc->StoreToBytes(), before);
}

}  // namespace perspective_gui_test

namespace perspective_gui_test {

namespace {

constexpr CommandId kSelectionTool = 33089;

// Types into a field of the tab as the keyboard does.
void TypeIn(QLineEdit* field, const char* text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
}

// The page's text as a number, whatever the decimal mark.
double Shown(QLineEdit* field) { return field->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); }

}  // namespace

// OK makes the extrusion the tab shows: with the vanishing point one inch
// left of the square's centre and a depth of 0.3, the back of the square
// lies 0.3 of the way there. Whether the values were typed a moment before
// OK (within the one-second pause), or whether another tool was taken
// meanwhile (the tool let go, the tab still showing them), or Return ends
// the typing.
TEST(PerspectiveWindow, OkMakesTheExtrusionTheTabShows) {
  struct Case {
    const char* name;
    bool waitForTool;     // the tool follows the fields before OK
    bool otherToolFirst;  // the selection tool taken before OK
    bool returnKey;       // Return in the depth field instead of OK
  };
  const Case cases[] = {
      {"typed just before OK", false, false, false},
      {"typed, Return", false, false, true},
      {"another tool current", true, true, false},
      {"typed, another tool, OK", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PerspectiveWindow w("perspective_ok_shown");
    EPath* square = w.AddSquare(20000, 20000, 10000);  // C = (25000, 25000)
    w.Run(kPerspective);
    CMyPropertyPerspective3d* page = w.Page();
    ASSERT_NE(page, nullptr);
    SToolPerspective& tool = PerspectiveTool();
    ASSERT_TRUE(tool.Engaged());
    TypeIn(page->OffsetXEdit(), "-1");
    TypeIn(page->OffsetYEdit(), "0");
    TypeIn(page->DepthEdit(), "0.3");
    if (c.waitForTool) {
      (void)QTest::qWaitFor([&] { return tool.m_vanish == CPoint(15000, 25000); }, 10000);
      ASSERT_EQ(tool.m_vanish, CPoint(15000, 25000));
      ASSERT_NEAR(tool.m_depth, 0.3, 1e-12);
    }
    if (c.otherToolFirst) {
      w.Run(kSelectionTool);
      w.frame->Commands().UpdateAll();
      ASSERT_EQ(GetCurrentToolId(), kToolSel);
      ASSERT_FALSE(tool.Engaged());
      // The tab still shows the settings.
      ASSERT_EQ(w.Page(), page);
      EXPECT_EQ(Shown(page->OffsetXEdit()), -1);
      EXPECT_EQ(Shown(page->OffsetYEdit()), 0);
      EXPECT_EQ(Shown(page->DepthEdit()), 0.3);
    }
    ScopedMessageRecorder messages;
    if (c.returnKey)
      QTest::keyClick(page->DepthEdit(), Qt::Key_Return);
    else
      QTest::mouseClick(page->OkButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(GetCurrentToolId(), kToolSel);
    EXPECT_FALSE(tool.Engaged());
    auto added = w.Added(square);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(w.Live().back(), square);
    const CRect b = Bounds(added[0]);
    EXPECT_NEAR(b.left, 18500, 2);
    EXPECT_NEAR(b.right, 30000, 2);
    EXPECT_NEAR(b.top, 20000, 2);
    EXPECT_NEAR(b.bottom, 30000, 2);
    // The tab shows what was made.
    EXPECT_EQ(Shown(page->OffsetXEdit()), -1);
    EXPECT_EQ(Shown(page->OffsetYEdit()), 0);
    EXPECT_EQ(Shown(page->DepthEdit()), 0.3);
    EXPECT_FALSE(page->EditTimer()->isActive());
  }
}

// OK refuses what it cannot make, in the program's words, and changes
// nothing: a depth typed outside 0 to 1 (the field keeps it for mending),
// and, with the tool let go, a drawing with nothing selected.
TEST(PerspectiveWindow, OkRefusesABadDepthAndAnEmptySelection) {
  PerspectiveWindow w("perspective_ok_refused");
  w.AddSquare(20000, 20000, 10000);
  const auto before = w.doc->StoreToBytes();
  w.Run(kPerspective);
  CMyPropertyPerspective3d* page = w.Page();
  ASSERT_NE(page, nullptr);
  struct Case {
    const char* name;
    bool otherToolFirst;
  };
  for (const Case& c : {Case{"tool engaged", false}, Case{"tool let go", true}}) {
    SCOPED_TRACE(c.name);
    TypeIn(page->DepthEdit(), "1.5");
    if (c.otherToolFirst) {
      w.Run(kSelectionTool);
      w.frame->Commands().UpdateAll();
      ASSERT_FALSE(PerspectiveTool().Engaged());
    }
    ScopedMessageRecorder messages;
    QTest::mouseClick(page->OkButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), EnterNumberBetween("0", "1"));
    EXPECT_EQ(page->DepthEdit()->text(), "1.5");
    EXPECT_EQ(w.doc->StoreToBytes(), before);
    EXPECT_EQ(PerspectiveTool().Engaged(), !c.otherToolFirst);
  }
  // Nothing selected: the program says so.
  TypeIn(page->DepthEdit(), "0.4");
  w.Run(cmd::kDeselectAll);
  const auto unselected = w.doc->StoreToBytes();
  ScopedMessageRecorder messages;
  QTest::mouseClick(page->OkButton(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text.ToUtf8(), AppText(2448));
  EXPECT_EQ(w.doc->StoreToBytes(), unselected);
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
}

}  // namespace perspective_gui_test

namespace perspective_gui_test {

// A perspective shown on one drawing ends with the tool, whichever drawing
// the tool was left from: the tab's OK, pressed on a second drawing become
// the active one, makes the perspective of that drawing's selection with
// what the tab shows, and the first drawing stays as it was.
TEST(PerspectiveWindow, OkOnAnotherDrawingWorksThereAndLeavesTheFirstAlone) {
  struct Case {
    const char* name;
    bool spaceTwice;  // the point tool taken and left with Space in the second drawing
    bool selectionToolFirst;  // the selection tool taken from the bar
  };
  const Case cases[] = {
      {"no other tool", false, false},
      {"Space twice", true, false},
      {"selection tool from the bar, then Space twice", true, true},
      {"selection tool from the bar", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PerspectiveWindow w("perspective_other_drawing");
    w.AddSquare(20000, 20000, 10000);
    const int firstSteps = w.doc->m_undoStep;
    w.Run(kPerspective);
    CMyPropertyPerspective3d* page = w.Page();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(PerspectiveTool().Engaged());

    CChildFrame* second = NewDrawingWithASquare(w.frame);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, w.child);
    ASSERT_EQ(w.frame->ActiveChild(), second);
    SDoc& doc = DocOf(second);
    doc.SelectAll();
    doc.RecomputeSelectionKinds(doc.m_elements);
    SViewWidget* view = second->DrawingView();
    ASSERT_NE(view, nullptr);
    view->RedrawAll();
    const int steps = doc.m_undoStep;
    // (The new drawing's unit is the program's now: the first one is taken
    // as it is stored from here.)
    const auto firstBefore = w.doc->StoreToBytes();
    if (c.selectionToolFirst) {
      w.Run(kSelectionTool);
      ASSERT_EQ(GetCurrentToolId(), kToolSel);
    }
    if (c.spaceTwice) {
      view->setFocus();
      QTest::keyClick(view, Qt::Key_Space);
      QTest::keyClick(view, Qt::Key_Space);
      QApplication::processEvents();
    }
    if (c.spaceTwice || c.selectionToolFirst) {
      EXPECT_FALSE(PerspectiveTool().Engaged()) << "the perspective shown on the first drawing ended with its tool";
    }
    ASSERT_EQ(w.Page(), page);
    TypeIn(page->OffsetXEdit(), "-1");
    TypeIn(page->OffsetYEdit(), "0");
    TypeIn(page->DepthEdit(), "0.3");
    ScopedMessageRecorder messages;
    QTest::mouseClick(page->OkButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(w.doc->StoreToBytes(), firstBefore) << "the first drawing is left as it was";
    EXPECT_EQ(w.doc->m_undoStep, firstSteps);
    EXPECT_EQ(doc.m_undoStep, steps + 1) << "the perspective is made on the active drawing";
    int live = 0;
    for (SElem* e : doc.m_elements) live += e->m_erased ? 0 : 1;
    EXPECT_EQ(live, 2);
    EXPECT_FALSE(PerspectiveTool().Engaged());
    second->Document().SetModified(false);
  }
}


// A depth and offsets typed with two decimals, as a sign maker types them,
// are kept as typed (0,57 is 57 hundredths, not the 56 its scaled double
// falls to): by the tool after the pause, by OK once another tool was
// taken, by "Save" for a later "Restore", and in the depth's arrows, which
// step by whole hundredths (0,03 down twice is 0,01).
TEST(PerspectiveWindow, ADepthAndOffsetsTypedWithDecimalsAreKeptAsTyped) {
  auto waitForTool = [](CMyPropertyPerspective3d* page) {
    (void)QTest::qWaitFor([&] { return !page->EditTimer()->isActive(); }, 10000);
    ASSERT_FALSE(page->EditTimer()->isActive());
  };
  {
    SCOPED_TRACE("the pause");
    PerspectiveWindow w("perspective_typed_pause");
    w.AddSquare(20000, 20000, 10000);  // C = (25000, 25000)
    w.Run(kPerspective);
    CMyPropertyPerspective3d* page = w.Page();
    ASSERT_NE(page, nullptr);
    SToolPerspective& tool = PerspectiveTool();
    TypeIn(page->OffsetXEdit(), "0,57");
    TypeIn(page->OffsetYEdit(), "-0,57");
    TypeIn(page->DepthEdit(), "0,57");
    ASSERT_NO_FATAL_FAILURE(waitForTool(page));
    EXPECT_EQ(tool.m_vanish, CPoint(25000 + 5700, 25000 - 5700));
    EXPECT_DOUBLE_EQ(tool.m_depth, 0.57);
    EXPECT_EQ(page->OffsetXEdit()->text(), "0,57");
    EXPECT_EQ(page->OffsetYEdit()->text(), "-0,57");
    EXPECT_EQ(page->DepthEdit()->text(), "0,57");
    EXPECT_EQ(page->Spin(0)->value(), 57);
  }
  {
    SCOPED_TRACE("another tool, then OK");
    PerspectiveWindow w("perspective_typed_ok");
    EPath* square = w.AddSquare(20000, 20000, 10000);
    w.Run(kPerspective);
    CMyPropertyPerspective3d* page = w.Page();
    ASSERT_NE(page, nullptr);
    TypeIn(page->OffsetXEdit(), "-1");
    TypeIn(page->OffsetYEdit(), "0");
    TypeIn(page->DepthEdit(), "0,57");
    w.Run(kSelectionTool);
    ASSERT_FALSE(PerspectiveTool().Engaged());
    QTest::mouseClick(page->OkButton(), Qt::LeftButton);
    QApplication::processEvents();
    auto added = w.Added(square);
    ASSERT_EQ(added.size(), 1u);
    // The back of the square 0,57 of the way to the vanishing point one
    // inch left of its centre.
    EXPECT_NEAR(Bounds(added[0]).left, 20000 - 5000 * 0.57, 2);
    EXPECT_EQ(page->DepthEdit()->text(), "0,57");
    EXPECT_EQ(page->Spin(0)->value(), 57);
  }
  {
    SCOPED_TRACE("Save, then Restore");
    PerspectiveWindow w("perspective_typed_saved");
    w.AddSquare(20000, 20000, 10000);
    w.Run(kPerspective);
    CMyPropertyPerspective3d* page = w.Page();
    ASSERT_NE(page, nullptr);
    TypeIn(page->OffsetXEdit(), "1,001");
    TypeIn(page->OffsetYEdit(), "0,29");
    TypeIn(page->DepthEdit(), "0,58");
    ASSERT_NO_FATAL_FAILURE(waitForTool(page));
    QTest::mouseClick(page->SaveButton(), Qt::LeftButton);
    TypeIn(page->OffsetXEdit(), "2");
    TypeIn(page->OffsetYEdit(), "1");
    TypeIn(page->DepthEdit(), "0,3");
    ASSERT_NO_FATAL_FAILURE(waitForTool(page));
    QTest::mouseClick(page->RestoreButton(), Qt::LeftButton);
    EXPECT_EQ(page->OffsetXEdit()->text(), "1,001");
    EXPECT_EQ(page->OffsetYEdit()->text(), "0,29");
    EXPECT_EQ(page->DepthEdit()->text(), "0,58");
    EXPECT_EQ(page->Spin(0)->value(), 58);
    EXPECT_DOUBLE_EQ(PerspectiveTool().m_depth, 0.58);
    EXPECT_EQ(PerspectiveTool().m_vanish, CPoint(25000 + 10010, 25000 + 2900));
  }
  {
    SCOPED_TRACE("the depth's arrows");
    PerspectiveWindow w("perspective_typed_arrows");
    w.AddSquare(20000, 20000, 10000);
    w.Run(kPerspective);
    CMyPropertyPerspective3d* page = w.Page();
    ASSERT_NE(page, nullptr);
    TypeIn(page->DepthEdit(), "0,03");
    ASSERT_NO_FATAL_FAILURE(waitForTool(page));
    EXPECT_EQ(page->Spin(0)->value(), 3);
    page->Spin(0)->setFocus();
    QTest::keyClick(page->Spin(0), Qt::Key_Down);
    EXPECT_EQ(page->DepthEdit()->text(), "0,02");
    EXPECT_EQ(page->Spin(0)->value(), 2);
    QTest::keyClick(page->Spin(0), Qt::Key_Down);
    EXPECT_EQ(page->DepthEdit()->text(), "0,01");
    EXPECT_EQ(page->Spin(0)->value(), 1);
    ASSERT_NO_FATAL_FAILURE(waitForTool(page));
    EXPECT_DOUBLE_EQ(PerspectiveTool().m_depth, 0.01);
  }
}

}  // namespace perspective_gui_test
