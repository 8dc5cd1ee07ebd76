// Colour trapping: the walk of one outline against another's contour, the
// three cuts of a pair, the hidden pieces and knockouts, and the command on a
// document without windows, areas checked against the Clipper library.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <random>

#include "offset/booleans.h"
#include "offset/tests/trap_support.h"
#include "offset/trap_doc.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace trap_doc_test {

using namespace peer;
using namespace trapping_test;

namespace {

struct Installed {
  Installed() { InstallOffsetEngine(); }
} installed;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

Poly LetterE(int x, int y, int s) {
  const Poly unit = {{0, 0}, {60, 0}, {60, 15}, {15, 15}, {15, 32}, {50, 32},
                     {50, 47}, {15, 47}, {15, 65}, {60, 65}, {60, 80}, {0, 80}};
  Poly out;
  for (const CPoint& p : unit) out.push_back(CPoint(x + p.x * s, y + p.y * s));
  return out;
}

EPath* Shape(const Poly& poly, COLORREF pen, bool selected = true) {
  auto p = PolygonPath(poly);
  p->SetPenColor(pen, 0);
  p->SetBrushColor(pen, 0);
  p->Select(selected ? 1 : 0);
  return p.release();
}

class ScriptedTrap : public TrapPrompts {
 public:
  bool OrderColours(std::vector<COLORREF>& colours) override {
    offered = colours;
    if (!acceptOrder) {
      colours.clear();
      return false;
    }
    if (!order.empty()) colours = order;
    return true;
  }
  bool AskWidth(double& w) override {
    ++widthAsked;
    w = width;
    return acceptWidth;
  }
  std::vector<COLORREF> order, offered;
  double width = 1000;
  bool acceptOrder = true, acceptWidth = true;
  int widthAsked = 0;
};

std::vector<EPath*> LiveOfColour(SDoc& doc, COLORREF c) {
  std::vector<EPath*> out;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && e->IsPath() && e->GetPenColor() == c) out.push_back(static_cast<EPath*>(e));
  return out;
}

ClipperLib::Paths RegionOfPaths(const std::vector<EPath*>& v) {
  EPathList l(v.begin(), v.end());
  return RegionOf(l);
}

// The drawing as text, to compare before and after.
std::string Snapshot(SDoc& doc) {
  std::string s;
  for (SElem* e : doc.m_elements) {
    if (e->m_erased) continue;
    s += "[" + std::to_string(e->GetPenColor()) + (e->IsSelected() ? "s" : "") + ":";
    if (e->IsPath())
      for (const CPoint& p : static_cast<EPath*>(e)->m_points) s += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
    s += "]";
  }
  return s;
}

}  // namespace

// The walk keeps the runs outside or inside a contour by the tables of each
// variant, and a run starting inside begins at its first crossing.
TEST(SplitByContour, RunsOutsideAndInsideOfASquare) {
  auto square = PolygonPath(Rect(0, 0, 1000, 1000));
  struct Case {
    Poly walked;
    bool inside;
    std::vector<Poly> runs;
  };
  const Case cases[] = {
      // Starts inside, leaves through the right side, comes back at the top.
      {{{500, 500}, {1000, 500}, {1500, 500}, {1500, 1500}, {500, 1500}, {500, 1000}, {500, 800}},
       false,
       {{{1000, 500}, {1500, 500}, {1500, 1500}, {500, 1500}, {500, 1000}}}},
      {{{500, 500}, {1000, 500}, {1500, 500}, {1500, 1500}, {500, 1500}, {500, 1000}, {500, 800}},
       true,
       {{{500, 500}, {1000, 500}}, {{500, 1000}, {500, 800}}}},
      // Along the contour: skipped outside, a two-point run inside.
      {{{0, 0}, {1000, 0}}, false, {}},
      {{{0, 0}, {1000, 0}}, true, {{{0, 0}, {1000, 0}}}},
      // In and out across the square between two crossings.
      {{{-500, 500}, {0, 500}, {1000, 500}, {1500, 500}}, false, {{{-500, 500}, {0, 500}}, {{1000, 500}, {1500, 500}}}},
      {{{-500, 500}, {0, 500}, {1000, 500}, {1500, 500}}, true, {{{0, 500}, {1000, 500}}}},
  };
  for (const Case& c : cases) {
    auto walked = PolygonPath(c.walked);
    walked->m_points.pop_back();
    walked->m_kinds.pop_back();
    EPathList runs;
    SplitOutlineByContour(*walked, *square, c.inside, nullptr, runs);
    ASSERT_EQ(runs.size(), c.runs.size()) << c.inside;
    auto it = runs.begin();
    for (const Poly& want : c.runs) {
      EXPECT_EQ((*it)->m_points, want);
      EXPECT_EQ((*it)->m_kinds.front(), kNodeMove);
      ++it;
    }
    DeleteAll(runs);
  }
}

// Both outlines of a pair get the same crossing points.
TEST(CrossOutlines, SameCrossingsOnBothSides) {
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    auto a = PolygonPath(RandomPolygon(rng, 0, 0, 2000, 9000, 40));
    auto b = PolygonPath(RandomPolygon(rng, 3000, 1000, 2000, 9000, 40));
    EPath ab, ba;
    const int n1 = CrossOutline(*a, *b, ab), n2 = CrossOutline(*b, *a, ba);
    EXPECT_EQ(n1 % 2, 0);
    EXPECT_EQ(n2 % 2, 0);
    // Every point one side gained is a point of the other side's crossed
    // outline (a crossing rounded onto a vertex is gained by one side only).
    auto contains = [](const EPath& p, CPoint q) {
      return std::find(p.m_points.begin(), p.m_points.end(), q) != p.m_points.end();
    };
    int gained = 0;
    for (const CPoint& p : ab.m_points)
      if (!contains(*a, p)) {
        ++gained;
        EXPECT_TRUE(contains(ba, p)) << p.x << "," << p.y;
      }
    for (const CPoint& p : ba.m_points)
      if (!contains(*b, p)) {
        ++gained;
        EXPECT_TRUE(contains(ab, p)) << p.x << "," << p.y;
      }
    EXPECT_GE(gained, n1 > 0 ? 1 : 0);
  }
}

// The pair cuts of two overlapping squares, against the Clipper library.
TEST(TrapPair, SquaresCutExtendAndOpen) {
  auto lower = PolygonPath(Rect(0, 0, 10000, 10000));
  auto upper = PolygonPath(Rect(5000, 5000, 10000, 10000));
  const ClipperLib::Paths L = ToClipper(*lower), U = ToClipper(*upper);
  {
    EPathList runs;
    ASSERT_TRUE(CutLowerByUpper(*lower, *upper, runs));
    ChainPolylines(runs, 1000, false);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs.front()->m_closed);
    EXPECT_NEAR(SumOfAreas(runs), 75e6, 1e3);
    DeleteAll(runs);
  }
  {
    EPathList runs;
    ASSERT_TRUE(ExtendLowerUnderUpper(*lower, *upper, 1000, runs));
    ASSERT_EQ(runs.size(), 1u);
    const ClipperLib::Paths got = RegionOf(runs);
    // The part outside the upper square stays, and it reaches 1000 under it.
    EXPECT_NEAR(Area(Clip(got, U, ClipperLib::ctDifference)), 75e6, 0.005 * 75e6);
    EXPECT_NEAR(Area(Clip(got, U, ClipperLib::ctIntersection)), 36e6, 0.005 * 36e6);
    DeleteAll(runs);
  }
  {
    EPathList opened;
    OpenUpperByLower(*upper, *lower, opened);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NEAR(SumOfAreas(opened), 75e6, 1e3);
    EXPECT_NEAR(Area(Clip(RegionOf(opened), L, ClipperLib::ctIntersection)), 0, 1e3);
    DeleteAll(opened);
  }
  // Apart: the piece is kept, nothing is opened.
  auto far = PolygonPath(Rect(30000, 0, 1000, 1000));
  EPathList runs, opened;
  EXPECT_FALSE(CutLowerByUpper(*lower, *far, runs));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs.front()->m_points, lower->m_points);
  OpenUpperByLower(*far, *lower, opened);
  EXPECT_TRUE(opened.empty());
  DeleteAll(runs);
}

namespace {

struct TwoSquares {
  SDoc doc;
  NullView view;
  EPath* red;
  EPath* blue;
  // redFirst: the red square is drawn first (lies lower in the drawing).
  explicit TwoSquares(bool redFirst) {
    red = Shape(Rect(0, 0, 10000, 10000), kRed);
    blue = Shape(Rect(5000, 5000, 10000, 10000), kBlue);
    if (redFirst) {
      doc.AddElement(red, false);
      doc.AddElement(blue, false);
    } else {
      doc.AddElement(blue, false);
      doc.AddElement(red, false);
    }
    doc.RecomputeSelectionKinds(doc.m_elements);
  }
};

}  // namespace

// Red under blue: red is cut back and runs under blue by the width; blue
// stays; width 0 cuts red along blue. Drawn the other way round, blue is
// opened where red lies and red reaches under it by the width.
TEST(TrapColorsCommand, TwoSquaresAreasAsTheLayersNeed) {
  SetStringLanguage("fr");
  const ClipperLib::Paths blueSquare{ToClipper(Rect(5000, 5000, 10000, 10000))};
  struct Case {
    bool redFirst;
    double width;
    double redArea, overlap, blueArea;
  };
  const Case cases[] = {
      {true, 1000, 84e6, 9e6, 100e6},
      {true, 0, 75e6, 0, 100e6},
      {true, 2500, 93.75e6, 18.75e6, 100e6},
      {false, 1000, 111e6, 36e6, 75e6},
      {false, 0, 100e6, 25e6, 75e6},
  };
  for (const Case& c : cases) {
    TwoSquares t(c.redFirst);
    ScriptedTrap prompts;
    prompts.order = {kRed, kBlue};
    prompts.width = c.width;
    const int steps = t.doc.m_undoStep;
    ASSERT_EQ(TrapColors(t.doc, &t.view, nullptr, prompts, nullptr), 1);
    EXPECT_EQ(prompts.offered.size(), 2u);
    const auto reds = LiveOfColour(t.doc, kRed), blues = LiveOfColour(t.doc, kBlue);
    ASSERT_EQ(reds.size(), 1u) << c.redFirst << " " << c.width;
    ASSERT_EQ(blues.size(), 1u);
    EXPECT_TRUE(reds[0]->m_closed && blues[0]->m_closed);
    EXPECT_TRUE(reds[0]->IsSelected());
    const ClipperLib::Paths r = RegionOfPaths(reds), b = RegionOfPaths(blues);
    EXPECT_NEAR(Area(r), c.redArea, 0.005 * c.redArea) << c.redFirst << " " << c.width;
    EXPECT_NEAR(Area(Clip(r, blueSquare, ClipperLib::ctIntersection)), c.overlap, 0.005 * 100e6)
        << c.redFirst << " " << c.width;
    EXPECT_NEAR(Area(b), c.blueArea, 0.005 * c.blueArea);
    // The sources are erased, not lost: one Undo brings them back alone.
    EXPECT_TRUE(t.red->m_erased && t.blue->m_erased);
    EXPECT_EQ(t.doc.m_undoStep, steps + 1);
    EXPECT_EQ(t.doc.GetUndoMenuText(), CString("&Annule   Superposition\tCtrl+Z"));
    t.doc.Undo(&t.view);
    std::vector<SElem*> live;
    for (SElem* e : t.doc.m_elements)
      if (!e->m_erased) live.push_back(e);
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(static_cast<EPath*>(live[c.redFirst ? 0 : 1])->m_points, PolygonPath(Rect(0, 0, 10000, 10000))->m_points);
  }
  SetStringLanguage(CString());
}

// Cancel of the colour order, of the width, of the progress, and a single
// outline: the drawing is as it was and no undo step is left.
TEST(TrapColorsCommand, AnyCancelChangesNothing) {
  for (int which = 0; which < 4; ++which) {
    TwoSquares t(true);
    if (which == 3) t.blue->Select(0);
    t.doc.RecomputeSelectionKinds(t.doc.m_elements);
    const std::string before = Snapshot(t.doc);
    const int steps = t.doc.m_undoStep;
    ScriptedTrap prompts;
    prompts.acceptOrder = which != 0;
    prompts.acceptWidth = which != 1;
    ScriptedProgress cancelling(which == 2 ? 1 : 0);
    EXPECT_EQ(TrapColors(t.doc, &t.view, nullptr, prompts, &cancelling), 0) << which;
    EXPECT_EQ(Snapshot(t.doc), before) << which;
    EXPECT_EQ(t.doc.m_undoStep, steps) << which;
    if (which == 1) { EXPECT_EQ(prompts.widthAsked, 1); }
  }
}

// An E and a star under a disk: each is cut back to itself minus the disk
// shrunk by the width, as the Clipper library computes it.
TEST(TrapColorsCommand, LetterAndStarUnderADiskMatchClipper) {
  struct Case {
    Poly lower;
    const char* name;
  };
  const Case cases[] = {{LetterE(0, 0, 120), "E"}, {Star(4000, 5000, 5000, 5, 36.0), "star"}};
  for (const Case& c : cases) {
    for (double width : {600.0, 0.0}) {
      SDoc doc;
      NullView view;
      const Poly disk = Circle(6500, 5500, 3500, 200);
      doc.AddElement(Shape(c.lower, kRed), false);
      doc.AddElement(Shape(disk, kBlue), false);
      doc.RecomputeSelectionKinds(doc.m_elements);
      ScriptedTrap prompts;
      prompts.order = {kRed, kBlue};
      prompts.width = width;
      ASSERT_EQ(TrapColors(doc, &view, nullptr, prompts, nullptr), 1);
      const ClipperLib::Paths shrunk =
          width > 0 ? PeerOffset(disk, -width, ClipperLib::jtMiter, 2.0, 0.25) : ClipperLib::Paths{ToClipper(disk)};
      const ClipperLib::Paths want = Clip(ClipperLib::Paths{ToClipper(c.lower)}, shrunk, ClipperLib::ctDifference);
      const ClipperLib::Paths got = RegionOfPaths(LiveOfColour(doc, kRed));
      EXPECT_LE(XorArea(got, want), 0.01 * Area(want)) << c.name << " " << width;
      EXPECT_NEAR(Area(RegionOfPaths(LiveOfColour(doc, kBlue))), std::abs(Area(ClipperLib::Paths{ToClipper(disk)})),
                  0.005 * std::abs(Area(ClipperLib::Paths{ToClipper(disk)})));
    }
  }
}

// Containment: a piece covered by a piece drawn above it goes; one drawn
// above its container gets a knockout in the container's fill colour, grown
// by a positive width.
TEST(TrapHiddenPieces, CoveredGoesAndContainedGetsKnockout) {
  SDoc doc;
  doc.m_pageColor = RGB(255, 255, 255);
  struct Case {
    unsigned bigPos, smallPos;
    double width;
    std::size_t count;
    double knockoutArea;
  };
  const Case cases[] = {
      {1, 2, 0, 3, 4e6},        // small drawn above: knockout of its size
      {1, 2, 500, 3, 9e6},      // grown by the width on every side
      {2, 1, 0, 1, 0},          // small drawn below the big one: hidden
  };
  for (const Case& c : cases) {
    SElemList pieces;
    pieces.push_back(Shape(Rect(0, 0, 10000, 10000), kRed));
    pieces.push_back(Shape(Rect(3000, 3000, 2000, 2000), kBlue));
    std::vector<unsigned> pos{c.bigPos, c.smallPos};
    GroupTrapPieces(doc, pos, pieces, c.width);
    ASSERT_EQ(pieces.size(), c.count);
    ASSERT_EQ(pos.size(), c.count);
    auto it = pieces.begin();
    EXPECT_EQ((*it)->GetPenColor(), kRed);
    if (c.count == 3) {
      auto* knock = static_cast<EPath*>(*std::next(it));
      EXPECT_EQ(knock->GetBrushColor(), RGB(255, 255, 255));
      EXPECT_EQ(knock->GetPenColor(), kRed);
      EXPECT_NEAR(std::abs(Area(ToClipper(*knock))), c.knockoutArea, 0.005 * c.knockoutArea);
      EXPECT_EQ((*std::next(it, 2))->GetPenColor(), kBlue);
    }
    SDoc::DeleteListObjects(pieces);
  }
  // Drawn above its container but earlier in the layer order: a positive
  // width sets the piece back inside itself; the container's knockout is
  // grown from the piece as it was.
  for (double width : {0.0, 500.0}) {
    SCOPED_TRACE(width);
    SElemList pieces;
    pieces.push_back(Shape(Rect(3000, 3000, 2000, 2000), kBlue));
    pieces.push_back(Shape(Rect(0, 0, 10000, 10000), kRed));
    std::vector<unsigned> pos{2, 1};
    GroupTrapPieces(doc, pos, pieces, width);
    ASSERT_EQ(pieces.size(), 3u);
    auto it = pieces.begin();
    auto* small = static_cast<EPath*>(*it);
    EXPECT_EQ(small->GetPenColor(), kBlue);
    const double side = 2000 - 2 * width;
    EXPECT_NEAR(std::abs(Area(ToClipper(*small))), side * side, 0.005 * side * side);
    EXPECT_EQ((*std::next(it))->GetPenColor(), kRed);
    auto* knock = static_cast<EPath*>(*std::next(it, 2));
    EXPECT_EQ(knock->GetPenColor(), kRed);
    const double grown = 2000 + 2 * width;
    EXPECT_NEAR(std::abs(Area(ToClipper(*knock))), grown * grown, 0.005 * grown * grown);
    SDoc::DeleteListObjects(pieces);
  }
  // Equal pieces: neither lies strictly inside the other.
  auto a = PolygonPath(Rect(0, 0, 1000, 1000));
  auto b = PolygonPath(Rect(0, 0, 1000, 1000));
  EXPECT_FALSE(LiesStrictlyInside(*a, *b));
  // Decided in document units: a gap of 30 units is not containment.
  auto inner = PolygonPath(Rect(30, 30, 940, 940));
  auto outer = PolygonPath(Rect(0, 0, 1000, 1000));
  EXPECT_TRUE(LiesStrictlyInside(*inner, *outer));
  auto across = PolygonPath(Rect(500, 500, 1000, 1000));
  EXPECT_FALSE(LiesStrictlyInside(*across, *outer));
}

// Forty outlines of 300 points in two colours are trapped in well under two
// seconds of computing. The time counted is this thread's processor time: on
// a machine busy with builds and other test programs the wall clock runs
// several times faster than the work.
TEST(TrapColorsCommand, FortyOutlinesInTwoColoursAreQuick) {
  SDoc doc;
  NullView view;
  for (int i = 0; i < 40; ++i) {
    const int x = (i % 8) * 9000, y = (i / 8) * 9000;
    doc.AddElement(Shape(Lobes(x, y, 5500, 700, 7, 300), i % 2 ? kBlue : kRed), false);
  }
  doc.RecomputeSelectionKinds(doc.m_elements);
  ScriptedTrap prompts;
  prompts.order = {kRed, kBlue};
  prompts.width = 300;
  auto cpuSeconds = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  const double t0 = cpuSeconds();
  ASSERT_EQ(TrapColors(doc, &view, nullptr, prompts, nullptr), 1);
  const double seconds = cpuSeconds() - t0;
  EXPECT_LT(seconds, 2.0);
  EXPECT_FALSE(LiveOfColour(doc, kRed).empty());
  EXPECT_FALSE(LiveOfColour(doc, kBlue).empty());
}

}  // namespace trap_doc_test
