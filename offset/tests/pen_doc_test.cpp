// Wide pens turned into the outlines of their strokes: the outline against
// the Clipper library's stroke of the same line, and the document command
// (which paths it takes, the filled results, the holes kept, one undo step).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "elements/display_settings.h"
#include "offset/booleans.h"
#include "offset/pen_doc.h"
#include "offset/tests/trap_support.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace pen_doc_test {

using namespace peer;
using namespace trapping_test;

namespace {

std::unique_ptr<EPath> Polyline(const Poly& pts, bool closed) {
  auto p = std::make_unique<EPath>();
  p->m_kinds.assign(1, kNodeMove);
  p->m_kinds.resize(pts.size(), kNodeLine);
  p->m_points = pts;
  p->m_closed = closed ? 1 : 0;
  p->RecalcBounds(1);
  return p;
}

// The peer's stroke of an open or closed polyline at half width h.
ClipperLib::Paths PeerStroke(const Poly& pts, bool closed, double h, ClipperLib::JoinType join,
                             ClipperLib::EndType ends, double miterLimit) {
  ClipperLib::ClipperOffset o(miterLimit, 0.5);
  ClipperLib::Path path = ToClipper(pts);
  if (closed && !path.empty() && path.front() == path.back()) path.pop_back();
  o.AddPath(path, join, closed ? ClipperLib::etClosedLine : ends);
  ClipperLib::Paths out;
  o.Execute(out, h);
  return out;
}

std::vector<SElem*> Live(SDoc& doc) {
  std::vector<SElem*> out;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased) out.push_back(e);
  return out;
}

int Contours(const EPath& p) { return static_cast<int>(std::count(p.m_kinds.begin(), p.m_kinds.end(), kNodeMove)); }

CRect Box(SElem* e) {
  CRect b;
  e->GetBounds(&b, FALSE);
  b.NormalizeRect();
  return b;
}

}  // namespace

TEST(PenJoinCode, MapsTheLineJoins) {
  const int cases[][2] = {{0, 2}, {4096, 1}, {8192, 0}, {3, 3}};
  for (const auto& c : cases) EXPECT_EQ(PenJoinCode(c[0]), c[1]) << c[0];
}

// The outline covers what the peer's stroke covers, for every kind of join
// and cap: straight, bent, zigzag and closed, to a fraction of a percent.
TEST(PenStroke, CoversWhatThePeersStrokeCovers) {
  using CL = ClipperLib::JoinType;
  using CE = ClipperLib::EndType;
  struct Case {
    const char* name;
    Poly pts;
    bool closed;
    double h;
    int join, cap;  // the element's codes
    CL peerJoin;
    CE peerEnds;
    int outer, holes;
  };
  const Case cases[] = {
      {"2 mm line, round caps", {CPoint(0, 0), CPoint(20000, 0)}, false, 393.5, 0, 0, ClipperLib::jtRound,
       ClipperLib::etOpenRound, 1, 0},
      {"L, miter join, flat caps", {CPoint(0, 0), CPoint(10000, 0), CPoint(10000, 8000)}, false, 500, 8192, 512,
       ClipperLib::jtMiter, ClipperLib::etOpenButt, 1, 0},
      {"zigzag, round join, square caps",
       {CPoint(0, 0), CPoint(3000, 4000), CPoint(6000, 0), CPoint(9000, 4000), CPoint(12000, 0)}, false, 300, 0,
       256, ClipperLib::jtRound, ClipperLib::etOpenSquare, 1, 0},
      {"hairpin tighter than the pen", {CPoint(0, 0), CPoint(8000, 0), CPoint(8000, 400), CPoint(0, 400)}, false,
       400, 0, 0, ClipperLib::jtRound, ClipperLib::etOpenRound, 1, 0},
      {"rectangle, miter join", Rect(0, 0, 20000, 10000), true, 600, 8192, 0, ClipperLib::jtMiter,
       ClipperLib::etClosedLine, 1, 1},
      {"open loop round a hole",
       {CPoint(0, 0), CPoint(10000, 0), CPoint(10000, 10000), CPoint(0, 10000), CPoint(0, -3000)}, false, 500, 8192,
       512, ClipperLib::jtMiter, ClipperLib::etOpenButt, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = Polyline(c.pts, c.closed);
    EPathArray results;
    BuildPenStroke(*path, c.h, PenJoinCode(c.join), 4 * c.h, c.cap, results);
    ASSERT_FALSE(results.empty());
    int outer = 0, holes = 0;
    for (const auto& r : results) {
      EXPECT_TRUE(r->m_closed);
      EXPECT_EQ(r->m_classIndices[1], 1);
      (r->m_orientation == 1 ? outer : holes) += 1;
    }
    // The engine's outlines, each by itself, outer ones adding and holes
    // taking away.
    ClipperLib::Paths ours;
    for (const auto& r : results) {
      ClipperLib::Paths one = ToClipper(*r);
      for (auto& k : one)
        if (ClipperLib::Orientation(k) != (r->m_orientation == 1)) ClipperLib::ReversePath(k);
      ours.insert(ours.end(), one.begin(), one.end());
    }
    const ClipperLib::Paths peer = PeerStroke(c.pts, c.closed, c.h, c.peerJoin, c.peerEnds, 4.0);
    const double peerArea = Area(peer);
    ASSERT_GT(peerArea, 0);
    // Nonzero over the outlines turned so that holes subtract.
    ClipperLib::Paths region;
    ClipperLib::SimplifyPolygons(ours, region, ClipperLib::pftNonZero);
    EXPECT_LT(XorArea(region, peer) / peerArea, 0.01);
    EXPECT_EQ(outer, c.outer);
    EXPECT_EQ(holes, c.holes);
  }
}

// The command on a drawing: the 2 mm line and the wide-pen rectangle become
// filled outlines of the pen's width, thin pens stay, one undo step.
TEST(PensToDoubleLines, ReplaceWidePensByFilledOutlines) {
  SetStringLanguage("en");
  SDoc doc;
  NullView view;
  const COLORREF red = RGB(200, 0, 0), blue = RGB(0, 0, 180);
  auto make = [&](const Poly& pts, bool closed, int width, COLORREF colour, int join) {
    EPath* p = Polyline(pts, closed).release();
    p->SetPenWidth(width, 0);
    p->SetPenColor(colour, 0);
    p->SetBrushStyle(1, 0);
    p->SetLineJoin(join);
    p->SetLineCap(512);
    p->Select(1);
    p->RecalcBounds(1);
    doc.AddElement(p, false);
    return p;
  };
  // 2 mm = 787 units; the flat caps keep the line's length.
  EPath* line = make({CPoint(0, 0), CPoint(30000, 0)}, false, 787, red, 0);
  EPath* rect = make(Rect(0, 10000, 20000, 10000), true, 1000, blue, 8192);
  EPath* thin = make({CPoint(0, 30000), CPoint(30000, 30000)}, false, 40, red, 0);
  EPath* justWide = make({CPoint(0, 40000), CPoint(30000, 40000)}, false, 42, red, 0);
  EPath* notSelected = make({CPoint(0, 50000), CPoint(30000, 50000)}, false, 900, red, 0);
  notSelected->Select(0);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const auto before = doc.StoreToBytes();
  const int steps = doc.m_undoStep;

  EXPECT_EQ(ConvertPensToDoubleLines(doc, &view, nullptr), 3);
  EXPECT_TRUE(line->m_erased && rect->m_erased && justWide->m_erased);
  EXPECT_FALSE(thin->m_erased || notSelected->m_erased);
  EXPECT_EQ(thin->GetPenWidth(), 40);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.GetUndoMenuText(), CString("&Undo   Pens to double lines\tCtrl+Z"));

  std::vector<EPath*> made;
  for (SElem* e : Live(doc))
    if (e != thin && e != notSelected) made.push_back(static_cast<EPath*>(e));
  ASSERT_EQ(made.size(), 3u);
  for (EPath* m : made) {
    EXPECT_TRUE(m->IsSelected());
    EXPECT_TRUE(m->m_closed);
    EXPECT_FALSE(m->HasNoFill());
    EXPECT_EQ(m->GetBrushColor(), m->GetPenColor());
    EXPECT_LE(m->GetPenWidth(), 1);
  }
  auto find = [&](int y) {
    for (EPath* m : made) {
      const CRect b = Box(m);
      if (b.top <= y && y <= b.bottom) return m;
    }
    return static_cast<EPath*>(nullptr);
  };
  // The line: a band as wide as the pen, as long as the line.
  EPath* band = find(0);
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->GetBrushColor(), red);
  EXPECT_EQ(Contours(*band), 1);
  EXPECT_NEAR(Box(band).Height(), 787, 2);
  EXPECT_NEAR(Box(band).Width(), 30000, 2);
  // The rectangle: a frame 1000 wide, its hole one of its contours.
  EPath* frame = find(10000);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetBrushColor(), blue);
  EXPECT_EQ(Contours(*frame), 2);
  EXPECT_NEAR(Box(frame).Width(), 21000, 2);
  EXPECT_NEAR(Box(frame).Height(), 11000, 2);
  const double frameArea = std::abs(Area(ToClipper(*frame)));
  EXPECT_NEAR(frameArea, 21000.0 * 11000 - 19000.0 * 9000, 0.002 * frameArea);
  // Inside the hole is outside the frame; on the line of the old stroke is inside.
  EXPECT_FALSE(frame->IsNearPoint(10000, 15000));
  EXPECT_TRUE(frame->IsNearPoint(10000, 10000));
  // The pen just over the limit: a band 42 wide.
  EPath* narrow = find(40000);
  ASSERT_NE(narrow, nullptr);
  EXPECT_NEAR(Box(narrow).Height(), 42, 2);

  // One step back: the drawing as it was.
  doc.Undo(&view);
  EXPECT_EQ(doc.StoreToBytes(), before);
  EXPECT_FALSE(line->m_erased || rect->m_erased || justWide->m_erased);

  // Nothing wide in the selection: nothing happens, no step.
  doc.DeselectAll(&view);
  thin->Select(1);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const int stepsNow = doc.m_undoStep;
  EXPECT_EQ(ConvertPensToDoubleLines(doc, &view, nullptr), 0);
  EXPECT_EQ(doc.m_undoStep, stepsNow);
  EXPECT_EQ(doc.StoreToBytes(), before);
}

// Two wide strokes that cross weld into one outline.
TEST(PensToDoubleLines, CrossingStrokesWeldIntoOne) {
  SDoc doc;
  NullView view;
  for (const Poly& pts : {Poly{CPoint(0, 5000), CPoint(10000, 5000)}, Poly{CPoint(5000, 0), CPoint(5000, 10000)}}) {
    EPath* p = Polyline(pts, false).release();
    p->SetPenWidth(600, 0);
    p->SetLineCap(512);
    p->Select(1);
    doc.AddElement(p, false);
  }
  doc.RecomputeSelectionKinds(doc.m_elements);
  EXPECT_EQ(ConvertPensToDoubleLines(doc, &view, nullptr), 2);
  const auto live = Live(doc);
  ASSERT_EQ(live.size(), 1u);
  auto* cross = static_cast<EPath*>(live[0]);
  EXPECT_EQ(Contours(*cross), 1);
  EXPECT_NEAR(std::abs(Area(ToClipper(*cross))), 2 * 10000.0 * 600 - 600.0 * 600, 2000);
}

// Random wandering lines, crossing themselves and turning back at every
// angle, with round joins and caps: still the peer's stroke.
TEST(PenStroke, RandomLinesMatchThePeer) {
  std::mt19937 rng(33419);
  std::uniform_int_distribution<int> coord(0, 20000), count(3, 12), half(100, 1500);
  for (int trial = 0; trial < 200; ++trial) {
    Poly pts;
    const int n = count(rng);
    for (int k = 0; k < n; ++k) pts.push_back(CPoint(coord(rng), coord(rng)));
    const double h = half(rng);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " points " << n << " half width " << h);
    auto path = Polyline(pts, false);
    EPathArray results;
    BuildPenStroke(*path, h, 2, 0, 0, results);
    ASSERT_FALSE(results.empty());
    ClipperLib::Paths ours;
    for (const auto& r : results) {
      ClipperLib::Paths one = ToClipper(*r);
      for (auto& k : one)
        if (ClipperLib::Orientation(k) != (r->m_orientation == 1)) ClipperLib::ReversePath(k);
      ours.insert(ours.end(), one.begin(), one.end());
    }
    ClipperLib::Paths region;
    ClipperLib::SimplifyPolygons(ours, region, ClipperLib::pftNonZero);
    ClipperLib::Paths peer = PeerStroke(pts, false, h, ClipperLib::jtRound, ClipperLib::etOpenRound, 2.0);
    // Holes less than half a millimetre across left out: the conversion
    // keeps no such crumbs.
    std::erase_if(peer, [](const ClipperLib::Path& k) {
      if (ClipperLib::Orientation(k)) return false;
      ClipperLib::cInt l = k[0].X, r = l, b = k[0].Y, t = b;
      for (const auto& q : k) {
        l = std::min(l, q.X);
        r = std::max(r, q.X);
        b = std::min(b, q.Y);
        t = std::max(t, q.Y);
      }
      return r - l <= 200 || t - b <= 200;
    });
    // Thin pens lose a little more of their area to the unit grid.
    EXPECT_LT(XorArea(region, peer) / Area(peer), 0.02);
    // Round joins of strokes that cross themselves come back from the weld
    // refitted, a little inside the true arc.
    EXPECT_LE(BoundaryGap(region, peer), 60.0);
  }
}

}  // namespace pen_doc_test
