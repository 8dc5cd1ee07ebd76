// The visual transformation tool: rotation about a pivot, the slant of the
// frame's handle stopped at 45 degrees, and the orthogonal rotation that
// squares a clicked segment, each through the view's mouse messages.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/scalcul.h"
#include "platform/gfx/recording_dc.h"
#include "tools/tool_visual.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace visual_trans_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Rad(double degrees) { return degrees * kPi / 180.0; }

class VisualTrans : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureToolsRegistered();
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 10.0, 0, 0, 1000, 500);
    SetCurrentTool(view.get(), nullptr, kToolSel, FALSE);
    GetViewSettings().precision = 3;
  }
  void TearDown() override {
    SetCurrentTool(view.get(), nullptr, kToolSel, TRUE);
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
    SToolVisualTrans::SetPointPrompt(nullptr);
  }
  EPath* AddSelected(EPath* p) {
    doc.AddElement(p, false);
    p->Select(TRUE);
    doc.AddSelectionKind(p);
    return p;
  }
  EPath* AddPlain(EPath* p) {
    doc.AddElement(p, false);
    return p;
  }
  void Start(int mode) {
    SetCurrentTool(view.get(), nullptr, kToolVisualTrans, TRUE);
    VisualTransTool().Begin(view.get(), nullptr, mode);
  }
  CPoint Dev(int x, int y) { return view->DocToDev(x, y); }
  static void ExpectNear(CPoint got, CPoint want) {
    EXPECT_NEAR(got.x, want.x, 1) << got.x << "," << got.y;
    EXPECT_NEAR(got.y, want.y, 1) << got.x << "," << got.y;
  }
  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
};

TEST(VisualTransTable, OrthogonalTurnSnapsToTheNearestRightAngle) {
  struct Case {
    double segment, turn;  // degrees
  } cases[] = {{45, -45}, {135, -45}, {300, -30}, {350, 10}, {30, -30}, {100, -10},
               {200, -20}, {250, 20}, {90, 0}, {0, 0}, {360, 0}};
  for (const Case& c : cases)
    EXPECT_NEAR(SToolVisualTrans::OrthogonalTurn(Rad(c.segment)), Rad(c.turn), 1e-9) << c.segment;
  EXPECT_EQ(SToolVisualTrans::OrthogonalTurn(-1.0), 0.0);  // a segment of zero length
}

TEST(VisualTransTable, ArcStepsAreBetweenNineAndAThousand) {
  // A small arc at resolution 1 takes one step per 900 units.
  EXPECT_EQ(SToolVisualTrans::ArcStepCount(4500, 3000, 1), 9);       // 5 steps
  EXPECT_EQ(SToolVisualTrans::ArcStepCount(7200, 3000, 1), 8);       // 8 stays
  EXPECT_EQ(SToolVisualTrans::ArcStepCount(4500000, 3000, 1), 1000);  // 5000 steps
  EXPECT_EQ(SToolVisualTrans::ArcStepCount(40000, 20000, 2), 40);    // large radius: 2000 units a step
  EXPECT_EQ(SToolVisualTrans::ArcStepCount(50000, 3000, 0), 100);    // resolution 0: 500 units a step
}

TEST_F(VisualTrans, EmptySelectionBoxGivesTheSelectionToolBack) {
  AddPlain(MakeSquare(1000, 1000, 1000));  // nothing selected
  Start(SToolVisualTrans::kRotation);
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_EQ(VisualTransTool().BoundView(), nullptr);
}

TEST_F(VisualTrans, PivotIsTheCentreWithTruncatedHalves) {
  AddSelected(MakeSquare(-3, -3, 3));
  Start(SToolVisualTrans::kRotation);
  EXPECT_EQ(VisualTransTool().Pivot(), CPoint(-1, -1));
  EXPECT_EQ(VisualTransTool().RotationFrame()[2], CPoint(0, 0));
}

TEST_F(VisualTrans, RotationDragTurnsTheSelectionAboutThePivotInOneStep) {
  EPath* l = AddSelected(MakePolyline({CPoint(1000, 1000), CPoint(3000, 1000), CPoint(3000, 2000)}));
  EPath* other = AddPlain(MakeSquare(5000, 1000, 500));
  Start(SToolVisualTrans::kRotation);
  ASSERT_EQ(VisualTransTool().Pivot(), CPoint(2000, 1500));
  const int steps = doc.m_undoStep;
  const CPoint from = Dev(2500, 1500), to = Dev(2000, 2000);
  view->OnLButtonDown(MK_LBUTTON, from.x, from.y);
  EXPECT_EQ(host.sizeText.ToUtf8(), "Angle : 0");
  view->OnMouseMove(MK_LBUTTON, from.x, from.y);
  EXPECT_EQ(host.sizeText.ToUtf8(), "Angle : 360.000 ");  // no turn yet
  view->OnMouseMove(MK_LBUTTON, to.x, to.y);
  EXPECT_EQ(host.sizeText.ToUtf8(), "Angle : 90.000 ");  // a quarter turn counter-clockwise
  view->OnLButtonUp(0, to.x, to.y);
  ASSERT_EQ(l->m_points.size(), 3u);
  ExpectNear(l->m_points[0], CPoint(2500, 500));
  ExpectNear(l->m_points[1], CPoint(2500, 2500));
  ExpectNear(l->m_points[2], CPoint(1500, 2500));
  EXPECT_EQ(other->m_points[0], CPoint(5000, 1000));  // not selected
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.GetUndoMenuText().ToUtf8(), "&Undo   Rotate\tCtrl+Z");
  EXPECT_TRUE(doc.IsModified());
  // The frame now holds the turned selection's box; the tool stays.
  EXPECT_EQ(GetCurrentToolId(), kToolVisualTrans);
  ExpectNear(VisualTransTool().RotationFrame()[0], CPoint(1500, 500));
  ExpectNear(VisualTransTool().RotationFrame()[2], CPoint(2500, 2500));
  doc.Undo(view.get());
  EXPECT_EQ(l->m_points[0], CPoint(1000, 1000));
  EXPECT_EQ(l->m_points[2], CPoint(3000, 2000));
}

TEST_F(VisualTrans, PivotIsDraggedOrTypedAndThenTurnsAboutTheNewPoint) {
  EPath* sq = AddSelected(MakeSquare(1000, 1000, 1000));
  Start(SToolVisualTrans::kRotation);
  const int steps = doc.m_undoStep;
  const CPoint pivot = Dev(1500, 1500), moved = Dev(1000, 1000);
  view->OnLButtonDown(MK_LBUTTON, pivot.x + 3, pivot.y - 2);  // inside the marker
  view->OnMouseMove(MK_LBUTTON, moved.x, moved.y);
  view->OnLButtonUp(0, moved.x, moved.y);
  EXPECT_EQ(VisualTransTool().Pivot(), CPoint(1000, 1000));
  EXPECT_EQ(doc.m_undoStep, steps);  // moving the pivot changes nothing
  EXPECT_EQ(sq->m_points[0], CPoint(1000, 1000));

  // A double-click types the pivot in the display unit.
  double shownX = 0, shownY = 0;
  SToolVisualTrans::SetPointPrompt([&](double& x, double& y) {
    shownX = x;
    shownY = y;
    x = view->ToDisplayUnit(3000);
    y = view->ToDisplayUnit(2500);
    return true;
  });
  VisualTransTool().OnLButtonDblClk(view.get(), nullptr, 0, 500, 250);
  EXPECT_DOUBLE_EQ(shownX, view->ToDisplayUnit(1000));
  EXPECT_DOUBLE_EQ(shownY, view->ToDisplayUnit(1000));
  EXPECT_EQ(VisualTransTool().Pivot(), CPoint(3000, 2500));
  EXPECT_EQ(sq->m_points[0], CPoint(1000, 1000));

  // Half a turn about (3000, 2500): the square lands on the far side.
  const CPoint p = Dev(3000, 2500);
  view->OnLButtonDown(MK_LBUTTON, p.x + 100, p.y);
  view->OnMouseMove(MK_LBUTTON, p.x - 100, p.y);
  view->OnLButtonUp(0, p.x - 100, p.y);
  CRect b;
  sq->GetBounds(&b, FALSE);
  b.NormalizeRect();
  ExpectNear(CPoint(b.left, b.top), CPoint(4000, 3000));
  ExpectNear(CPoint(b.right, b.bottom), CPoint(5000, 4000));
}

TEST_F(VisualTrans, SkewStopsAtFortyFiveDegreesAndKeepsTheLowerEdge) {
  EPath* r = AddSelected(MakePolyline({CPoint(1000, 1000), CPoint(3000, 1000), CPoint(3000, 2000),
                                       CPoint(1000, 2000), CPoint(1000, 1000)},
                                      true));
  Start(SToolVisualTrans::kSkew);
  const int steps = doc.m_undoStep;
  const CPoint handle = Dev(3000, 2000);
  view->OnLButtonDown(MK_LBUTTON, handle.x, handle.y);
  view->OnMouseMove(MK_LBUTTON, handle.x + 5, handle.y);
  EXPECT_GT(VisualTransTool().SkewAngle(), 0.0);
  EXPECT_LT(VisualTransTool().SkewAngle(), Rad(45));
  view->OnMouseMove(MK_LBUTTON, handle.x + 500, handle.y);  // far to the right
  EXPECT_DOUBLE_EQ(VisualTransTool().SkewAngle(), Rad(45));
  const CPoint* frame = VisualTransTool().SkewFrame();
  EXPECT_EQ(frame[0], CPoint(1000, 1000));
  EXPECT_EQ(frame[1], CPoint(3000, 1000));
  EXPECT_EQ(frame[2], CPoint(4000, 2000));  // the height along at 45 degrees
  EXPECT_EQ(frame[3], CPoint(2000, 2000));
  view->OnLButtonUp(0, handle.x + 500, handle.y);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.GetUndoMenuText().ToUtf8(), "&Undo   Italic\tCtrl+Z");
  CRect b;
  r->GetBounds(&b, FALSE);
  b.NormalizeRect();
  EXPECT_NEAR(b.top, 1000, 1);     // the lower edge stays
  EXPECT_NEAR(b.left, 1000, 1);
  EXPECT_NEAR(b.right, 4000, 2);   // the upper edge moved by the height
  EXPECT_NEAR(b.bottom, 2000, 1);
  EXPECT_NEAR(VisualTransTool().SkewFrame()[2].x, 4000, 2);
  doc.Undo(view.get());
  r->GetBounds(&b, FALSE);
  b.NormalizeRect();
  EXPECT_EQ(b, CRect(1000, 1000, 3000, 2000));
}

TEST_F(VisualTrans, SkewPressOffTheHandleDoesNothing) {
  EPath* r = AddSelected(MakeSquare(1000, 1000, 1000));
  Start(SToolVisualTrans::kSkew);
  const int steps = doc.m_undoStep;
  const CPoint off = Dev(1500, 1500);
  view->OnLButtonDown(MK_LBUTTON, off.x, off.y);
  view->OnMouseMove(MK_LBUTTON, off.x + 200, off.y);
  view->OnLButtonUp(0, off.x + 200, off.y);
  EXPECT_EQ(doc.m_undoStep, steps);
  EXPECT_EQ(r->m_points[2], CPoint(2000, 2000));
}

TEST_F(VisualTrans, OrthogonalClickSquaresTheClickedSegment) {
  // A segment at about 30 degrees; the selection is a square elsewhere.
  const int rise = static_cast<int>(std::lround(2000 * std::tan(Rad(30))));
  EPath* slanted = AddPlain(MakePolyline({CPoint(1000, 1000), CPoint(3000, 1000 + rise)}));
  EPath* sq = AddSelected(MakeSquare(6000, 1000, 1000));
  Start(SToolVisualTrans::kOrthogonal);
  const CPoint click = Dev(2000, 1000 + rise / 2);
  const int steps = doc.m_undoStep;

  // With Shift only the clicked path turns, about the click.
  view->OnLButtonDown(MK_LBUTTON | MK_SHIFT, click.x, click.y);
  view->OnLButtonUp(MK_SHIFT, click.x, click.y);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_NEAR(slanted->m_points[0].y, slanted->m_points[1].y, 1);
  EXPECT_NEAR(slanted->m_points[1].x - slanted->m_points[0].x, 2309, 2);  // its length
  EXPECT_EQ(sq->m_points[0], CPoint(6000, 1000));
  doc.Undo(view.get());
  EXPECT_EQ(slanted->m_points[1], CPoint(3000, 1000 + rise));
  doc.ClearSelection();  // the undo selected what it brought back
  sq->Select(TRUE);
  doc.AddSelectionKind(sq);

  // Without Shift the selection turns about the click; the segment stays.
  view->OnLButtonDown(MK_LBUTTON, click.x, click.y);
  view->OnLButtonUp(0, click.x, click.y);
  EXPECT_EQ(slanted->m_points[1], CPoint(3000, 1000 + rise));
  const CPoint c = view->DevToDoc(click.x, click.y);
  CPoint want;
  SCalcul::RotatePoint(&want, c.x, c.y, 6000, 1000, -Rad(30));
  ExpectNear(sq->m_points[0], want);
  EXPECT_EQ(doc.GetUndoMenuText().ToUtf8(), "&Undo   Rotate\tCtrl+Z");

  // A click on nothing turns nothing.
  const int after = doc.m_undoStep;
  const CPoint empty = Dev(4500, 4000);
  view->OnLButtonDown(MK_LBUTTON, empty.x, empty.y);
  view->OnLButtonUp(0, empty.x, empty.y);
  EXPECT_EQ(doc.m_undoStep, after);
}

TEST_F(VisualTrans, RotationHandleOfTheTrackerStartsADragAndGivesTheSelectionToolBack) {
  EPath* l = AddSelected(MakePolyline({CPoint(1000, 1000), CPoint(3000, 1000), CPoint(3000, 2000)}));
  view->RebuildTracker();
  const CRect handle = view->GetTracker()->GetRotationHandleRect();
  ASSERT_FALSE(handle.IsRectEmpty());
  const CPoint press = handle.CenterPoint();
  view->OnLButtonDown(MK_LBUTTON, press.x, press.y);
  EXPECT_EQ(GetCurrentToolId(), kToolVisualTrans);
  const CPoint pivot = Dev(2000, 1500);
  // Round to the opposite side of the pivot: half a turn.
  view->OnMouseMove(MK_LBUTTON, 2 * pivot.x - press.x, 2 * pivot.y - press.y);
  view->OnLButtonUp(0, 2 * pivot.x - press.x, 2 * pivot.y - press.y);
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  ExpectNear(l->m_points[0], CPoint(3000, 2000));
  ExpectNear(l->m_points[2], CPoint(1000, 1000));
}

// A host whose drawing contexts hand the outlines drawn on them to it.
class FeedbackHost : public RecordingHost {
 public:
  std::vector<DCCall> outlines;  // every PolyPolyline, in order
  std::unique_ptr<CDC> CreateClientDC() override {
    ++dcCount;
    return std::make_unique<Dc>(this);
  }

 private:
  class Dc : public CRecordingDC {
   public:
    explicit Dc(FeedbackHost* host) : m_host(host) {}
    ~Dc() override {
      for (const DCCall& c : CallsNamed("PolyPolyline")) m_host->outlines.push_back(c);
    }

   private:
    FeedbackHost* m_host;
  };
};

// The rotation's feedback is the selected paths' flattened outlines, a
// point per device pixel reached, turned about the pivot: checked after a
// half turn (each point taken to the far side of the pivot, within the
// pixel the truncation may take), then again after the view scrolled
// during the drag, where the outlines follow the new mapping: the points
// the press chose, shown where the view now shows them (also after a zoom
// out, where many of them share a pixel).
TEST(VisualTransFeedback, OutlinesAreTheFlattenedPathsTurnedAndFollowTheViewsMapping) {
  EnsureToolsRegistered();
  SDoc doc;
  FeedbackHost host;
  SView view(&doc, &host);
  SetMapping(view, 10.0, 0, 0, 1000, 500);
  SetCurrentTool(&view, nullptr, kToolSel, FALSE);
  auto* curved = new EPath();
  curved->SetGeometry({kNodeMove, kNodeLine, kNodeBezier, kNodeLine},
                      {CPoint(1000, 1000), CPoint(3000, 1000), CPoint(4300, 1200), CPoint(4100, 2900),
                       CPoint(3000, 3000), CPoint(1000, 3000)});
  curved->SetPenColor(RGB(0, 0, 0), 0);
  curved->RecalcBounds(1);
  std::vector<EPath*> selected = {curved, MakeSquare(5000, 1200, 700)};
  for (EPath* p : selected) {
    doc.AddElement(p, false);
    p->Select(TRUE);
    doc.AddSelectionKind(p);
  }
  doc.AddElement(MakeSquare(8000, 1000, 500), false);  // not selected: no outline
  SetCurrentTool(&view, nullptr, kToolVisualTrans, TRUE);
  VisualTransTool().Begin(&view, nullptr, SToolVisualTrans::kRotation);
  const CPoint pivot = VisualTransTool().Pivot();

  // What the feedback must show under the view's current mapping, of the
  // points chosen under `chosenUnder`.
  const DevMapping pressMapping = view.DocToDevMapping();
  auto expectedOf = [&](const DevMapping& chosenUnder, std::vector<long long>& counts, std::vector<CPoint>& points) {
    counts.clear();
    points.clear();
    const CPoint c = view.DocToDev(pivot.x, pivot.y);
    for (EPath* p : selected) {
      std::unique_ptr<EPath> flat(p->CloneTransformed(0, 100));
      const auto& pts = flat->m_points;
      ASSERT_GT(pts.size(), 2u);
      std::vector<CPoint> chosen(pts.size());
      DocToDevPoints(chosenUnder, pts.data(), pts.size(), chosen.data());
      long long n = 0;
      CPoint last;
      for (std::size_t i = 0; i < pts.size(); ++i) {
        if (n > 0 && chosen[i] == last && i + 1 < pts.size()) continue;
        const CPoint d = view.DocToDev(pts[i].x, pts[i].y);
        points.emplace_back(2 * c.x - d.x, 2 * c.y - d.y);
        last = chosen[i];
        ++n;
      }
      counts.push_back(n);
    }
  };
  auto expected = [&](std::vector<long long>& counts, std::vector<CPoint>& points) {
    expectedOf(pressMapping, counts, points);
  };
  auto checkLastOutlines = [&](const char* when) {
    ASSERT_FALSE(host.outlines.empty()) << when;
    const std::vector<long long>& args = host.outlines.back().args;
    std::vector<long long> counts;
    std::vector<CPoint> points;
    expected(counts, points);
    ASSERT_EQ(args.size(), counts.size() + 2 * points.size()) << when;
    EXPECT_EQ(std::vector<long long>(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(counts.size())), counts)
        << when;
    EXPECT_GT(counts[0], 12) << when << ": the curve is flattened";
    int off = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const long long x = args[counts.size() + 2 * i], y = args[counts.size() + 2 * i + 1];
      if (std::llabs(x - points[i].x) > 1 || std::llabs(y - points[i].y) > 1) ++off;
    }
    EXPECT_EQ(off, 0) << when << ": points away from the half-turned outline";
  };

  const CPoint c = view.DocToDev(pivot.x, pivot.y);
  view.OnLButtonDown(MK_LBUTTON, c.x + 100, c.y);
  view.OnMouseMove(MK_LBUTTON, c.x - 100, c.y);
  checkLastOutlines("a half turn");
  // The view scrolls during the drag: the pivot and the outlines move on
  // the device, and the next step shows them where the view now does.
  SetMapping(view, 10.0, 600, 350, 1000, 500);
  const CPoint moved = view.DocToDev(pivot.x, pivot.y);
  ASSERT_NE(moved, c);
  view.OnMouseMove(MK_LBUTTON, moved.x - 100, moved.y);
  checkLastOutlines("after a scroll");
  // Zoomed out with the pivot in the middle: the points chosen under this
  // mapping would differ.
  SetMapping(view, 300.0, pivot.x - 500 * 300 + 150, pivot.y - 250 * 300 + 150, 1000, 500);
  {
    std::vector<long long> countsNow, countsPress;
    std::vector<CPoint> pointsNow, pointsPress;
    expectedOf(view.DocToDevMapping(), countsNow, pointsNow);
    expectedOf(pressMapping, countsPress, pointsPress);
    ASSERT_LT(pointsNow.size(), pointsPress.size()) << "the zoom leaves the same points";
  }
  const CPoint shifted = view.DocToDev(pivot.x, pivot.y);
  view.OnMouseMove(MK_LBUTTON, shifted.x - 100, shifted.y);
  checkLastOutlines("after a zoom out");
  view.OnLButtonUp(0, shifted.x - 100, shifted.y);
  SetCurrentTool(&view, nullptr, kToolSel, TRUE);
  SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
}

}  // namespace

}  // namespace visual_trans_test
