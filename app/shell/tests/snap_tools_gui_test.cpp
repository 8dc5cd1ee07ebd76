// Path ends joined by "Snap mode" from the main window: a segment added to
// the selected path, or a node dropped with the point editing tool, within
// "Snap Tol" pixels of another path's end joins the two paths.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QToolBar>
#include <QtTest/QTest>
#include <algorithm>

#include "app/shell/bars.h"
#include "app/shell/main_frame.h"
#include "app/settings/preference_commands.h"
#include "app/settings/preference_sheet.h"
#include "document/doc.h"
#include "app/testing/drawing_window.h"
#include "app/testing/gui_support.h"
#include "path/path.h"
#include "tools/tool.h"
#include "view/view.h"
#include "view/view_widget.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace snap_tools_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kRectangle = 33058, kSegmentFromPath = 33064;
constexpr UINT kAddSegment = 2642, kMovePoint = 2433, kJoinPoint = 2646;

struct SnapDrawing : DrawingWindow {
  explicit SnapDrawing(const char* name, int snapMode = 1) : DrawingWindow(name) {
    saved = GetViewSettings();
    GetViewSettings().snapGrid = 0;
    GetViewSettings().snapMode = snapMode;
    GetViewSettings().snapTol = 5;
  }
  ~SnapDrawing() { GetViewSettings() = saved; }
  void Press(CommandId id) {
    frame->Commands().UpdateAll();
    QToolBar* bar = frame->ToolBar(Bar::kToolsPalette);
    ASSERT_NE(bar, nullptr);
    for (QAction* a : bar->actions())
      if (a->data().toUInt() == id) {
        a->trigger();
        return;
      }
    ADD_FAILURE() << id << " has no button in the tool box";
  }
  void Mouse(QEvent::Type type, QPoint p, Qt::MouseButtons held) {
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent ev(type, QPointF(p), QPointF(view->mapToGlobal(p)), b, held, Qt::NoModifier);
    QApplication::sendEvent(view, &ev);
  }
  void Drag(QPoint a, QPoint b) {
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) Mouse(QEvent::MouseMove, a + (b - a) * i / 4, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, b, Qt::NoButton);
    QApplication::processEvents();
  }
  void Key(int key, Qt::KeyboardModifiers mods) {
    QTest::keyClick(view, static_cast<Qt::Key>(key), mods);
    QApplication::processEvents();
  }
  // A new selected path of one segment: the segment-from tool with nothing
  // selected (Esc clears the selection).
  EPath* Segment(QPoint a, QPoint b) {
    Press(kSegmentFromPath);
    Key(Qt::Key_Escape, Qt::NoModifier);
    const size_t before = Live().size();
    Drag(a, b);
    if (Live().size() != before + 1) return nullptr;
    return dynamic_cast<EPath*>(Live().back());
  }
  QPoint Dev(CPoint p) {
    const CPoint d = view->View().DocToDev(p.x, p.y);
    return QPoint(d.x, d.y);
  }
  CPoint Doc(QPoint p) { return view->View().DevToDoc(p.x(), p.y()); }
  size_t LivePathCount() {
    const auto live = Live();
    return std::count_if(live.begin(), live.end(), [](SElem* e) { return dynamic_cast<EPath*>(e) != nullptr; });
  }
  bool Has(const EPath* p, CPoint q) { return std::find(p->m_points.begin(), p->m_points.end(), q) != p->m_points.end(); }
  ViewSettings saved;
};

// The segment-from tool: the new end released near the start of another path.
TEST(SnapTools, SegmentReleasedNearAnotherPathsEndJoinsItAsAStepOfItsOwn) {
  struct Case {
    const char* what;
    int snapMode;
    QPoint offset;  // release point from the other path's start, pixels
    bool joins;
  };
  const Case cases[] = {
      {"within the tolerance", 1, QPoint(3, 2), true},
      {"on the end itself", 1, QPoint(0, 0), true},
      {"beyond the tolerance", 1, QPoint(9, 0), false},
      {"snap mode off", 0, QPoint(3, 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SnapDrawing d("snap_segment_from", c.snapMode);
    EPath* other = d.Segment(QPoint(60, 200), QPoint(140, 200));
    EPath* path = d.Segment(QPoint(60, 100), QPoint(140, 100));
    ASSERT_TRUE(other && path && other != path);
    ASSERT_TRUE(path->IsSelected());
    const CPoint otherStart = other->m_points.front(), otherEnd = other->m_points.back();
    const QPoint release = d.Dev(otherStart) + c.offset;
    const auto before = d.doc->StoreToBytes();

    d.Press(kSegmentFromPath);
    ASSERT_EQ(GetCurrentToolId(), kToolSegFrom);
    d.Drag(QPoint(200, 150), release);
    const auto after = d.doc->StoreToBytes();
    ASSERT_NE(after, before);
    if (!c.joins) {
      EXPECT_EQ(d.LivePathCount(), 2u);
      ASSERT_EQ(path->m_kinds.size(), 3u);
      EXPECT_EQ(path->m_points.back(), d.Doc(release));
      EXPECT_FALSE(other->m_erased);
      EXPECT_EQ(d.doc->m_undoLabels.back(), kAddSegment);
      continue;
    }
    // One path: the selected path keeps its place and takes the joined
    // outline, which runs through the other path's own end point.
    ASSERT_EQ(d.LivePathCount(), 1u);
    EXPECT_FALSE(path->m_erased);
    EXPECT_TRUE(other->m_erased);
    EXPECT_EQ(path->m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeLine, kNodeLine}));
    EXPECT_TRUE(d.Has(path, otherStart));
    EXPECT_TRUE(d.Has(path, otherEnd));
    EXPECT_TRUE(d.Has(path, d.Doc(QPoint(60, 100))));
    if (c.offset != QPoint(0, 0)) {
      EXPECT_FALSE(d.Has(path, d.Doc(release))) << "the end moved onto the other";
    }
    EXPECT_EQ(path->m_closed, 0);
    EXPECT_EQ(d.doc->m_undoLabels.back(), kJoinPoint);

    // Undo takes the join back (the segment stays), a second Undo the segment.
    d.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(d.LivePathCount(), 2u);
    ASSERT_GE(d.doc->m_undoStep, 1);
    EXPECT_EQ(d.doc->m_undoLabels.at(d.doc->m_undoStep - 1), kAddSegment);
    EXPECT_EQ(path->m_points.back(), d.Doc(release));
    d.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(d.doc->StoreToBytes(), before);
    d.Key(Qt::Key_Y, Qt::ControlModifier);
    d.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(d.doc->StoreToBytes(), after);

    // Saved and reopened, the joined path is there.
    const auto file = d.box.dir / "joined.ovn";
    ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
    SDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
    EXPECT_EQ(reopened.StoreToBytes(), after);
  }
}

// The point editing tool: the end node of one path dropped on the start of
// another.
TEST(SnapTools, NodeDroppedNearAnotherPathsEndJoinsUnlessSnapModeIsOff) {
  for (int snapMode : {1, 0}) {
    SCOPED_TRACE(snapMode);
    SnapDrawing d("snap_point_tool", snapMode);
    EPath* other = d.Segment(QPoint(60, 100), QPoint(140, 100));
    EPath* path = d.Segment(QPoint(60, 200), QPoint(140, 200));
    ASSERT_TRUE(other && path);
    const CPoint otherStart = other->m_points.front();
    const auto before = d.doc->StoreToBytes();
    d.Key(Qt::Key_F9, Qt::NoModifier);
    ASSERT_EQ(GetCurrentToolId(), kToolMan);
    const QPoint drop = d.Dev(otherStart) + QPoint(-2, 3);
    d.Drag(d.Dev(path->m_points.back()), drop);
    if (snapMode == 0) {
      EXPECT_EQ(d.LivePathCount(), 2u);
      EXPECT_EQ(path->m_points.back(), d.Doc(drop));
      EXPECT_EQ(d.doc->m_undoLabels.back(), kMovePoint);
      continue;
    }
    ASSERT_EQ(d.LivePathCount(), 1u);
    EXPECT_TRUE(other->m_erased);
    EXPECT_EQ(path->m_points.size(), 3u);
    EXPECT_TRUE(d.Has(path, otherStart));
    EXPECT_FALSE(d.Has(path, d.Doc(drop)));
    EXPECT_EQ(d.doc->m_undoLabels.back(), kJoinPoint);
    const size_t n = d.doc->m_undoLabels.size();
    ASSERT_GE(n, 2u);
    EXPECT_EQ(d.doc->m_undoLabels[n - 2], kMovePoint);
    d.Key(Qt::Key_Z, Qt::ControlModifier);
    d.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(d.doc->StoreToBytes(), before);
  }
}

// The snap page of the preference sheet (Configuration menu) sets what the
// next drop does: a wider tolerance reaches a farther end, "Snap mode" off
// joins nothing.
TEST(SnapTools, TheSnapPageOfThePreferencesDecidesTheNextDrop) {
  struct Case {
    const char* what;
    bool snapMode;
    const char* tolerance;
    bool joins;
  };
  const Case cases[] = {{"tolerance 12 reaches 9 pixels", true, "12", true},
                        {"tolerance 5 does not", true, "5", false},
                        {"snap mode off", false, "12", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SnapDrawing d("snap_preferences");
    EPath* other = d.Segment(QPoint(60, 100), QPoint(140, 100));
    EPath* path = d.Segment(QPoint(60, 200), QPoint(140, 200));
    ASSERT_TRUE(other && path);
    WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
      auto* mode = sheet->Page(kPrefSnap)->findChild<QCheckBox*>("check3409");
      auto* tol = sheet->Page(kPrefSnap)->findChild<QLineEdit*>("edit3411");
      ASSERT_TRUE(mode && tol);
      if (mode->isChecked() != c.snapMode) mode->click();
      tol->setFocus();
      tol->selectAll();
      QTest::keyClicks(tol, c.tolerance);
      sheet->OkButton()->click();
    });
    d.Choose(cmd::kConfigSnap);
    EXPECT_EQ(GetViewSettings().snapMode != 0, c.snapMode);
    d.Key(Qt::Key_F9, Qt::NoModifier);
    const QPoint drop = d.Dev(other->m_points.front()) + QPoint(-9, 0);
    d.Drag(d.Dev(path->m_points.back()), drop);
    EXPECT_EQ(d.LivePathCount(), c.joins ? 1u : 2u);
    EXPECT_EQ(other->m_erased != 0, c.joins);
    if (!c.joins) {
      EXPECT_EQ(path->m_points.back(), d.Doc(drop));
    }
  }
}

// Nothing joins a closed path: neither its own dragged corner nor an open
// end dropped on its corner.
TEST(SnapTools, ClosedPathsNeverJoin) {
  SnapDrawing d("snap_closed");
  d.Choose(kRectangle);
  d.Drag(QPoint(60, 60), QPoint(160, 120));
  auto* rect = dynamic_cast<EPath*>(d.Live().back());
  ASSERT_NE(rect, nullptr);
  ASSERT_EQ(rect->m_closed, 1);
  EPath* open = d.Segment(QPoint(250, 200), QPoint(300, 220));
  ASSERT_NE(open, nullptr);
  const CPoint corner = rect->m_points.front();
  d.Key(Qt::Key_F9, Qt::NoModifier);
  ASSERT_EQ(GetCurrentToolId(), kToolMan);

  // The rectangle's first corner dragged: a node move, no join step.
  const QPoint to = d.Dev(corner) + QPoint(-20, -10);
  d.Drag(d.Dev(corner), to);
  EXPECT_EQ(rect->m_points.front(), d.Doc(to));
  EXPECT_EQ(rect->m_points.back(), d.Doc(to));
  EXPECT_EQ(d.doc->m_undoLabels.back(), kMovePoint);

  // The open path's end dropped on that corner.
  const QPoint drop = to + QPoint(1, 1);
  d.Drag(d.Dev(open->m_points.back()), drop);
  EXPECT_EQ(open->m_points.back(), d.Doc(drop));
  EXPECT_EQ(rect->m_points.size(), 5u);
  EXPECT_EQ(rect->m_points.front(), d.Doc(to));
  EXPECT_EQ(d.doc->m_undoLabels.back(), kMovePoint);
  EXPECT_EQ(d.LivePathCount(), 2u);
}

}  // namespace

}  // namespace snap_tools_gui_test
