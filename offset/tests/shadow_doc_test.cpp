// Shadows of the selection and the shadow tool's passes, checked against the
// Clipper library's booleans.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>
#include <set>

#include "elements/shapes/circle.h"
#include "offset/booleans.h"
#include "offset/shadow_doc.h"
#include "offset/tests/trap_support.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace shadow_doc_test {

using namespace peer;
using namespace trapping_test;

namespace {

struct Installed {
  Installed() { InstallOffsetEngine(); }
} installed;

Poly LetterE() {
  return {{0, 0},       {6000, 0},    {6000, 1500}, {1500, 1500}, {1500, 3250}, {5000, 3250},
          {5000, 4750}, {1500, 4750}, {1500, 6500}, {6000, 6500}, {6000, 8000}, {0, 8000}};
}

class ScriptedShadow : public ShadowPrompt {
 public:
  bool Ask(CPoint& offset, COLORREF& colour, int& inside) override {
    ++asked;
    offset = answerOffset;
    colour = answerColour;
    inside = answerInside;
    return accept;
  }
  int asked = 0;
  bool accept = true;
  CPoint answerOffset{400, -300};
  COLORREF answerColour = RGB(0, 0, 255);
  int answerInside = 0;
};

std::vector<SElem*> Live(SDoc& doc) {
  std::vector<SElem*> out;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased) out.push_back(e);
  return out;
}

}  // namespace

// The pieces of an outline's shadow fill exactly what its moved copy adds to
// it (outside form) or what the outline keeps beyond its moved copy (inside
// form), for every direction.
TEST(ShadowPieces, FillTheOutlineUnionItsMovedCopy) {
  const Poly shapes[] = {LetterE(), Star(5000, 5000, 5000, 5, 40.0), Rect(0, 0, 7000, 3000)};
  const CPoint offsets[] = {{400, -300}, {-700, 0}, {0, 900}, {-250, -400}, {1200, 800}};
  for (const Poly& shape : shapes) {
    auto path = PolygonPath(shape);
    const ClipperLib::Paths src = ToClipper(*path);
    for (const CPoint& d : offsets) {
      for (int inside : {0, 1}) {
        EPathList pieces;
        ASSERT_EQ(BuildShadowPieces(*path, d.x, d.y, pieces, inside), 1);
        JoinOpenEnds(pieces, 50);
        for (EPath* p : pieces) EXPECT_TRUE(p->m_closed) << d.x << "," << d.y;
        const ClipperLib::Paths moved = Shifted(src, d.x, d.y);
        const ClipperLib::Paths want = inside ? Clip(src, moved, ClipperLib::ctDifference)
                                              : Clip(moved, src, ClipperLib::ctDifference);
        const double wantArea = Area(want);
        ASSERT_GT(wantArea, 0);
        EXPECT_NEAR(SumOfAreas(pieces), wantArea, 0.005 * wantArea) << d.x << "," << d.y << " inside " << inside;
        // Outline plus outside pieces is the outline united with its copy.
        if (!inside) {
          const double united = Area(Clip(src, moved, ClipperLib::ctUnion));
          EXPECT_NEAR(Area(src) + SumOfAreas(pieces), united, 0.005 * united);
        }
        DeleteAll(pieces);
      }
    }
  }
  // An open outline casts no shadow.
  auto open = PolygonPath(Rect(0, 0, 1000, 1000));
  open->m_closed = 0;
  EPathList none;
  EXPECT_EQ(BuildShadowPieces(*open, 100, 100, none, 0), 0);
  EXPECT_TRUE(none.empty());
}

// Where a run of the pieces turns back along itself: a hairline of no
// width. The first such point, or none.
std::optional<CPoint> TurnBack(const EPath& p) {
  std::vector<CPoint> q;
  for (const CPoint& c : p.m_points)
    if (q.empty() || q.back() != c) q.push_back(c);
  if (q.size() > 2 && q.front() == q.back()) q.pop_back();
  const std::size_t n = q.size();
  for (std::size_t k = 0; n >= 3 && k < n; ++k) {
    if (!p.m_closed && (k == 0 || k + 1 == n)) continue;
    const CPoint a = q[(k + n - 1) % n], b = q[k], c = q[(k + 1) % n];
    const long long ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
    if (ux * vy - uy * vx == 0 && ux * vx + uy * vy < 0) return b;
  }
  return std::nullopt;
}

// Pieces joined end to end against the expected region: closed pieces, as
// many as given, no hairline, the same bounds to the unit and the same area
// within a unit along the outline.
void ExpectPiecesFill(EPathList& pieces, const ClipperLib::Paths& want, std::size_t count) {
  JoinOpenEnds(pieces, 50);
  EXPECT_EQ(pieces.size(), count);
  for (EPath* p : pieces) {
    EXPECT_TRUE(p->m_closed);
    const std::optional<CPoint> back = TurnBack(*p);
    EXPECT_FALSE(back) << "hairline at " << back->x << "," << back->y;
  }
  const ClipperLib::Paths got = RegionOf(pieces);
  CRect a = BoundsOfPaths(got), b = BoundsOfPaths(want);
  EXPECT_EQ(a, b);
  EXPECT_LT(XorArea(got, want), 2.0 * (b.Width() + b.Height()));
}

// Blocks against their moved copies where edges of the two lie on one line:
// the copy moved along an edge by less than the block's size or exactly by
// it (the shadow butting against the block), each way, below and above the
// origin, in both forms. The pieces fill what the copy adds to the block
// (what the block keeps beyond its copy) with nothing of no width along
// the block's edges, and points below zero stay on their units.
TEST(ShadowPieces, BlocksWhoseCopyRunsAlongTheirEdges) {
  struct Case {
    Poly shape;
    CPoint offset;
    std::size_t pieces[2];  // outside form, inside form
  };
  // A staircase of two steps of 1000 moved by a step along an axis: where
  // the blocks its copy adds (or the block keeps) touch each other only at a
  // corner, they stay apart, whichever way the copy moves.
  auto stairs = [](int x, int y) {
    return Poly{{x, y}, {x + 1000, y}, {x + 1000, y + 1000}, {x + 2000, y + 1000}, {x + 2000, y + 2000}, {x, y + 2000}};
  };
  const Case cases[] = {
      {Rect(0, 0, 1000, 1000), {200, 0}, {1, 1}},          {Rect(0, 0, 1000, 1000), {-200, 0}, {1, 1}},
      {Rect(0, 0, 1000, 1000), {0, 200}, {1, 1}},          {Rect(0, 0, 1000, 1000), {0, -200}, {1, 1}},
      {Rect(0, 0, 1000, 1000), {1000, 0}, {1, 1}},         {Rect(0, 0, 1000, 1000), {-1000, 0}, {1, 1}},
      {Rect(0, 0, 1000, 1000), {0, 1000}, {1, 1}},         {Rect(0, 0, 1000, 1000), {0, -1000}, {1, 1}},
      {Rect(-6000, -5000, 3000, 2000), {700, 0}, {1, 1}},  {Rect(-6000, -5000, 3000, 2000), {-3000, 0}, {1, 1}},
      {Rect(-6000, -5000, 3000, 2000), {0, -900}, {1, 1}}, {Rect(-6000, -5000, 3000, 2000), {1000, -2000}, {1, 1}},
      {stairs(0, 0), {1000, 0}, {2, 1}},                   {stairs(-3000, -3000), {1000, 0}, {2, 1}},
      {stairs(0, 0), {0, -1000}, {2, 1}},                  {stairs(-3000, -3000), {0, -1000}, {2, 1}},
      {stairs(0, 0), {-1000, 0}, {1, 2}},                  {stairs(-3000, -3000), {-1000, 0}, {1, 2}},
      {stairs(0, 0), {0, 1000}, {1, 2}},                   {stairs(-3000, -3000), {0, 1000}, {1, 2}},
      {stairs(4000, 6000), {0, -1000}, {2, 1}},            {stairs(-1000, -2000), {-1000, 0}, {1, 2}},
  };
  for (const Case& c : cases) {
    auto path = PolygonPath(c.shape);
    const ClipperLib::Paths src = ToClipper(*path);
    const ClipperLib::Paths moved = Shifted(src, c.offset.x, c.offset.y);
    for (int inside : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "from " << c.shape[0].x << "," << c.shape[0].y << " by " << c.offset.x
                                      << "," << c.offset.y << (inside ? " inside" : ""));
      const ClipperLib::Paths want = inside ? Clip(src, moved, ClipperLib::ctDifference)
                                            : Clip(moved, src, ClipperLib::ctDifference);
      // A copy that only butts against the block casts itself whole, in
      // either form.
      const bool apart = Area(Clip(src, moved, ClipperLib::ctIntersection)) == 0;
      EPathList pieces;
      ASSERT_EQ(BuildShadowPieces(*path, c.offset.x, c.offset.y, pieces, inside), 1);
      if (apart && inside) {
        // Which of the two a touching copy leaves in the inside form is
        // not asked here: one whole block, no hairline.
        JoinOpenEnds(pieces, 50);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_FALSE(TurnBack(*pieces.front()));
        EXPECT_NEAR(SumOfAreas(pieces), Area(src), 1.0);
      } else {
        ExpectPiecesFill(pieces, want, c.pieces[inside]);
      }
      DeleteAll(pieces);
    }
  }
  // A copy that does not move leaves nothing of either.
  for (const Case& c : cases) {
    auto path = PolygonPath(c.shape);
    for (int inside : {0, 1}) {
      EPathList pieces;
      ASSERT_EQ(BuildShadowPieces(*path, 0, 0, pieces, inside), 1);
      EXPECT_TRUE(pieces.empty()) << c.shape[0].x << "," << c.shape[0].y << (inside ? " inside" : "");
      DeleteAll(pieces);
    }
  }
}

// The difference pieces of two blocks sharing an edge, or half of one, or
// overlapping with edges on one line, each drawn first, in both modes:
// joined, they fill the difference with no hairline; blocks that only butt
// against each other take nothing away.
TEST(DifferencePieces, BlocksSharingEdgesGiveTheDifference) {
  struct Case {
    Poly a, b;
  };
  const Case cases[] = {
      {Rect(0, 0, 1000, 1000), Rect(1000, 0, 1000, 1000)},   {Rect(0, 0, 1000, 1000), Rect(0, 1000, 1000, 1000)},
      {Rect(0, 0, 1000, 1000), Rect(1000, 500, 1000, 1000)}, {Rect(0, 0, 1000, 1000), Rect(600, 0, 1000, 1000)},
      {Rect(0, 0, 1000, 1000), Rect(0, 400, 1000, 1000)},    {Rect(0, 0, 2000, 1000), Rect(500, 0, 1000, 600)},
      {Rect(-3000, -3000, 1000, 1000), Rect(-2400, -3000, 1000, 1000)},
  };
  for (const Case& c : cases) {
    for (bool swapped : {false, true}) {
      auto a = PolygonPath(swapped ? c.b : c.a);
      auto b = PolygonPath(swapped ? c.a : c.b);
      const ClipperLib::Paths pa = ToClipper(*a), pb = ToClipper(*b);
      for (int mode : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "A from " << (swapped ? c.b : c.a)[0].x << "," << (swapped ? c.b : c.a)[0].y
                                        << " B from " << (swapped ? c.a : c.b)[0].x << ","
                                        << (swapped ? c.a : c.b)[0].y << " mode " << mode);
        const ClipperLib::Paths want =
            mode ? Clip(pa, pb, ClipperLib::ctDifference) : Clip(pb, pa, ClipperLib::ctDifference);
        const bool butting = Area(Clip(pa, pb, ClipperLib::ctIntersection)) == 0;
        EPathList pieces;
        const int made = a->AddDifferencePieces(nullptr, b.get(), pieces, mode);
        if (butting) {
          // Nothing is cut: no pieces, or the kept block whole.
          EXPECT_TRUE(made == 0 ? pieces.empty() : pieces.size() == 1u);
          if (made) {
            EXPECT_FALSE(TurnBack(*pieces.front()));
            EXPECT_NEAR(SumOfAreas(pieces), Area(want), 1.0);
          }
        } else if (Area(want) == 0) {
          // Inside the other: nothing left.
          EXPECT_EQ(made, 0);
          EXPECT_TRUE(pieces.empty());
        } else {
          EXPECT_EQ(made, 1);
          ExpectPiecesFill(pieces, want, 1);
        }
        DeleteAll(pieces);
      }
    }
  }
}

// The shadow of the selection: asked once, added on top in the prompt's
// colour as one undo step; cancel and an empty selection change nothing.
// Two cuts a few units apart: a long run whose own ends lie 20 units apart
// and the short run between the cuts, meeting it exactly at both ends. The
// short run closes the long one; nothing is left open, in any list order.
TEST(ShadowJoin, AShortRunBetweenCloseCutsClosesTheLongOne) {
  auto open = [](std::vector<CPoint> pts) {
    auto* p = new EPath();
    for (std::size_t i = 0; i < pts.size(); ++i) {
      p->m_kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
      p->m_points.push_back(pts[i]);
    }
    p->m_closed = 0;
    p->RecalcBounds(1);
    return p;
  };
  for (bool shortFirst : {false, true}) {
    EPath* longRun = open({{1020, 1000}, {1020, 5000}, {5000, 5000}, {5000, 1000}, {1000, 1000}});
    EPath* shortRun = open({{1000, 1000}, {1020, 1000}});
    EPathList runs;
    if (shortFirst) runs = {shortRun, longRun};
    else runs = {longRun, shortRun};
    JoinOpenEnds(runs, 50);
    ASSERT_EQ(runs.size(), 1u) << "short run first: " << shortFirst;
    EXPECT_TRUE(runs.front()->m_closed);
    EXPECT_EQ(runs.front()->m_points.front(), runs.front()->m_points.back());
    DeleteAll(runs);
  }
}

// Runs joined into pieces that touch each other at a corner come apart
// there, wherever the chain starts; a hole whose corner touches the outline
// (a loop turning the other way) stays with it.
TEST(ShadowJoin, PiecesTouchingAtACornerComeApart) {
  struct Case {
    const char* name;
    std::vector<std::vector<CPoint>> runs;
    std::vector<double> areas;  // of the joined pieces, in order
  };
  const Case cases[] = {
      {"two runs through the corner",
       {{{2000, 1000}, {1000, 1000}, {1000, 0}, {0, 0}},
        {{0, 0}, {0, -1000}, {1000, -1000}, {1000, 0}, {2000, 0}, {2000, 1000}}},
       {1e6, 1e6}},
      {"a run from the corner",
       {{{1000, 0}, {2000, 0}, {2000, 1000}, {1000, 1000}, {1000, 0}, {0, 0}, {0, -1000}, {1000, -1000}, {1000, 0}}},
       {1e6, 1e6}},
      {"below zero", {{{-7000, -6000}, {-8000, -6000}, {-8000, -7000}, {-9000, -7000}},
                      {{-9000, -7000}, {-9000, -8000}, {-8000, -8000}, {-8000, -7000}, {-7000, -7000}, {-7000, -6000}}},
       {1e6, 1e6}},
      {"a hole touching the outline",
       {{{0, 0}, {4000, 0}, {4000, 4000}, {2000, 4000}, {3000, 2000}, {1000, 2000}, {2000, 4000}, {0, 4000}, {0, 0}}},
       {16e6 - 2e6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EPathList runs;
    for (const std::vector<CPoint>& r : c.runs) {
      auto* p = new EPath();
      for (std::size_t i = 0; i < r.size(); ++i) {
        p->m_kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
        p->m_points.push_back(r[i]);
      }
      p->RecalcBounds(1);
      runs.push_back(p);
    }
    JoinOpenEnds(runs, 50);
    ASSERT_EQ(runs.size(), c.areas.size());
    std::size_t k = 0;
    for (EPath* p : runs) {
      EXPECT_TRUE(p->m_closed);
      EXPECT_EQ(p->m_points.front(), p->m_points.back());
      EXPECT_NEAR(std::fabs(SumOfAreas(EPathList{p})), c.areas[k++], 1.0);
      // No point passed twice on the way round.
      std::set<std::pair<int, int>> seen;
      for (std::size_t i = 0; i + 1 < p->m_points.size(); ++i)
        EXPECT_TRUE(seen.insert({p->m_points[i].x, p->m_points[i].y}).second || c.areas.size() == 1)
            << p->m_points[i].x << "," << p->m_points[i].y;
    }
    DeleteAll(runs);
  }
}

TEST(ShadowSelectionCommand, AddsPiecesAsOneStepAndCancelChangesNothing) {
  SetStringLanguage("fr");
  SDoc doc;
  NullView view;
  auto e = PolygonPath(LetterE());
  e->Select(1);
  EPath* letter = e.release();
  auto other = PolygonPath(Rect(20000, 0, 3000, 3000));
  EPath* unselected = other.release();
  doc.AddElement(letter, false);
  doc.AddElement(unselected, false);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const int steps = doc.m_undoStep;

  ScriptedShadow prompt;
  prompt.accept = false;
  EXPECT_EQ(ShadowSelection(doc, &view, nullptr, prompt, nullptr), 0);
  EXPECT_EQ(prompt.asked, 1);
  EXPECT_EQ(Live(doc).size(), 2u);
  EXPECT_EQ(doc.m_undoStep, steps);

  prompt.accept = true;
  ScriptedProgress cancelling(1);
  EXPECT_EQ(ShadowSelection(doc, &view, nullptr, prompt, &cancelling), 0);
  EXPECT_EQ(Live(doc).size(), 2u);
  EXPECT_EQ(doc.m_undoStep, steps);

  const int added = ShadowSelection(doc, &view, nullptr, prompt, nullptr);
  ASSERT_GE(added, 1);
  const auto live = Live(doc);
  ASSERT_EQ(live.size(), 2u + added);
  EXPECT_EQ(live[0], letter);
  EXPECT_EQ(live[1], unselected);
  EXPECT_FALSE(letter->IsSelected());
  EPathList pieces;
  for (std::size_t i = 2; i < live.size(); ++i) {
    auto* p = static_cast<EPath*>(live[i]);
    EXPECT_TRUE(p->IsSelected());
    EXPECT_EQ(p->GetPenColor(), RGB(0, 0, 255));
    EXPECT_TRUE(p->m_closed);
    pieces.push_back(p);
  }
  const ClipperLib::Paths src = ToClipper(*letter);
  const double united = Area(Clip(src, Shifted(src, 400, -300), ClipperLib::ctUnion));
  EXPECT_NEAR(Area(src) + SumOfAreas(pieces), united, 0.005 * united);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.GetUndoMenuText(), CString("&Annule   Ombrage\tCtrl+Z"));
  doc.Undo(&view);
  EXPECT_EQ(Live(doc).size(), 2u);

  // Nothing selected: no question, no change.
  doc.DeselectAll(&view);
  doc.RecomputeSelectionKinds(doc.m_elements);
  ScriptedShadow unused;
  EXPECT_EQ(ShadowSelection(doc, &view, nullptr, unused, nullptr), 0);
  EXPECT_EQ(unused.asked, 0);
  SetStringLanguage(CString());
}

namespace {

// A ring (outline and hole) and its shadow moved by (dx, dy), as the shadow
// tool hands them over.
struct RingLists {
  EPathList a, b, c, d;
  ClipperLib::Paths outer, hole;
  RingLists(int dx, int dy) {
    auto o = PolygonPath(Circle(0, 0, 5000, 180));
    auto h = PolygonPath(Circle(0, 0, 3000, 120));
    outer = ToClipper(*o);
    hole = ToClipper(*h);
    auto oc = static_cast<EPath*>(o->Clone());
    auto hc = static_cast<EPath*>(h->Clone());
    oc->Move(0, 0, dx, dy);
    hc->Move(0, 0, dx, dy);
    oc->RecalcBounds(1);
    hc->RecalcBounds(1);
    a.push_back(o.release());
    b.push_back(h.release());
    c.push_back(oc);
    d.push_back(hc);
  }
  ~RingLists() {
    for (EPathList* l : {&a, &b, &c, &d}) DeleteAll(*l);
  }
};

}  // namespace

// "DROP": the crescent beside the ring and what shows through its hole; the
// ring with both has the area of the ring united with its moved copy.
TEST(ClipShadowPiecesPass, RingGivesCrescentAndHoleView) {
  for (CPoint d : {CPoint(800, -600), CPoint(-1000, 0), CPoint(300, 1200)}) {
    RingLists r(d.x, d.y);
    ASSERT_EQ(ClipShadowPieces(nullptr, r.a, r.b, r.c, r.d, nullptr), 1);
    EXPECT_TRUE(r.b.empty());
    const ClipperLib::Paths ring = Clip(r.outer, r.hole, ClipperLib::ctDifference);
    const ClipperLib::Paths moved = Shifted(ring, d.x, d.y);
    const ClipperLib::Paths wantC =
        Clip(Clip(Shifted(r.outer, d.x, d.y), r.outer, ClipperLib::ctDifference), Shifted(r.hole, d.x, d.y),
             ClipperLib::ctDifference);
    const ClipperLib::Paths wantD = Clip(Clip(moved, r.hole, ClipperLib::ctIntersection), ring, ClipperLib::ctDifference);
    EXPECT_NEAR(Area(RegionOf(r.c)), Area(wantC), 0.005 * Area(wantC));
    EXPECT_NEAR(Area(RegionOf(r.d)), Area(wantD), 0.005 * Area(wantD));
    const double united = Area(Clip(ring, moved, ClipperLib::ctUnion));
    EXPECT_NEAR(Area(ring) + SumOfAreas(r.c) + SumOfAreas(r.d), united, 0.005 * united);
  }
  // Without source outlines the shadow stays unclipped.
  {
    RingLists r(500, 500);
    DeleteAll(r.a);
    const double before = SumOfAreas(r.c);
    ASSERT_EQ(ClipShadowPieces(nullptr, r.a, r.b, r.c, r.d, nullptr), 1);
    EXPECT_NEAR(SumOfAreas(r.c), before, 1.0);
  }
  // Without shadow holes the source holes stay and no hole piece comes out.
  {
    RingLists r(500, 500);
    DeleteAll(r.d);
    ASSERT_EQ(ClipShadowPieces(nullptr, r.a, r.b, r.c, r.d, nullptr), 1);
    EXPECT_EQ(r.b.size(), 1u);
    EXPECT_TRUE(r.d.empty());
    const ClipperLib::Paths want = Clip(Shifted(r.outer, 500, 500), r.outer, ClipperLib::ctDifference);
    EXPECT_NEAR(Area(RegionOf(r.c)), Area(want), 0.005 * Area(want));
  }
  // A shadow hole lying outside every source outline stays.
  {
    RingLists r(20000, 0);
    ASSERT_EQ(ClipShadowPieces(nullptr, r.a, r.b, r.c, r.d, nullptr), 1);
    ASSERT_EQ(r.d.size(), 1u);
    EXPECT_NEAR(SumOfAreas(r.d), std::abs(Area(r.hole)), 1.0);
  }
  // Cancel reports 0.
  {
    RingLists r(500, 500);
    ScriptedProgress cancelling(1);
    EXPECT_EQ(ClipShadowPieces(nullptr, r.a, r.b, r.c, r.d, &cancelling), 0);
  }
}

// "DROP + FOND": the shadow welded with the ring into one shape.
TEST(WeldShadowPiecesPass, WeldsShadowWithTheRing) {
  RingLists r(800, -600);
  ASSERT_EQ(WeldShadowPieces(nullptr, r.a, r.b, r.c, r.d, nullptr), 1);
  EXPECT_EQ(r.a.size(), 1u);
  EXPECT_EQ(r.b.size(), 1u);
  ASSERT_EQ(r.c.size(), 1u);
  const ClipperLib::Paths ring = Clip(r.outer, r.hole, ClipperLib::ctDifference);
  const ClipperLib::Paths united = Clip(ring, Shifted(ring, 800, -600), ClipperLib::ctUnion);
  const double want = Area(united);
  EXPECT_NEAR(SumOfAreas(r.c) - SumOfAreas(r.d), want, 0.005 * want);
  // Nothing to weld: failure, and the lists stay empty.
  EPathList a, b, c, d;
  EXPECT_EQ(WeldShadowPieces(nullptr, a, b, c, d, nullptr), 0);
  EXPECT_TRUE(c.empty() && d.empty());
}

namespace {

// An image element as the block shadow sees it: bounds and nothing else.
class ImageStub : public SElem {
 public:
  explicit ImageStub(CRect bounds) { m_bounds = bounds; }
  BOOL IsBitmap() override { return 1; }
};

}  // namespace

// An image's bounds as a rectangle with a point at every pixel step; a step
// under one unit (more pixels than units) is one unit, not an endless side.
TEST(BlockShadow, ImageOutlineStepsAtLeastOneUnit) {
  struct Case {
    CSize pixels;
    std::size_t points;
    double longestStep;
  };
  // Bounds 1000 x 500 units.
  const Case cases[] = {
      {CSize(10, 5), 31, 100},        // steps of 100
      {CSize(3, 3), 17, 334},         // 333 and 166, the corners kept
      {CSize(5000, 5000), 3001, 1},   // under a unit: one unit
      {CSize(0, 0), 5, 1000},         // unknown: the corners alone
  };
  for (const Case& c : cases) {
    std::unique_ptr<EPath> p(ImageBoundsOutline(CRect(2000, 7000, 3000, 7500), c.pixels));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->m_closed);
    EXPECT_EQ(p->m_points.size(), c.points) << c.pixels.cx;
    EXPECT_EQ(p->m_points.front(), CPoint(2000, 7000));
    EXPECT_EQ(p->m_points.back(), CPoint(2000, 7000));
    EXPECT_NEAR(std::fabs(Area(ToClipper(*p))), 500000.0, 0.5) << c.pixels.cx;
    for (std::size_t i = 1; i < p->m_points.size(); ++i) {
      const CPoint a = p->m_points[i - 1], b = p->m_points[i];
      EXPECT_LE(std::hypot(double(b.x - a.x), double(b.y - a.y)), c.longestStep) << c.pixels.cx << " at " << i;
      EXPECT_TRUE(b.x == 2000 || b.x == 3000 || b.y == 7000 || b.y == 7500);
    }
  }
}

// The block shadow welds every source into the shadows: paths alone join as
// their weld; a circle and an image among them are welded one by one into
// the united shadows (areas as Clipper's union); cancel gives the shadows
// back; the sources never change.
TEST(BlockShadow, SourcesWeldedIntoTheShadows) {
  auto square = PolygonPath(Rect(0, 0, 10000, 10000));
  const auto squarePoints = square->m_points;
  {
    SElemList sources{square.get()};
    EPathList shadows;
    ASSERT_EQ(BuildBlockShadow(nullptr, nullptr, sources, shadows, nullptr), 1);
    ASSERT_EQ(shadows.size(), 1u);
    EXPECT_EQ(shadows.front()->m_points, squarePoints);
    EXPECT_EQ(sources.size(), 1u);
    DeleteAll(shadows);
  }
  ECircle circle(8000, 1000, 16000, 9000);  // centre (12000, 5000), radius 4000
  ImageStub image(CRect(-3000, -4000, 3000, 1000));
  std::unique_ptr<EPath> circleOutline(circle.CloneOutline(100));
  ASSERT_NE(circleOutline, nullptr);
  const ClipperLib::Paths shadowSource = Shifted(ToClipper(*square), 2000, -2000);
  auto makeShadows = [&] {
    EPathList shadows;
    shadows.push_back(PolygonPath(Rect(2000, -2000, 10000, 10000)).release());
    // A second shadow piece overlapping the first: united before the sources.
    shadows.push_back(PolygonPath(Rect(9000, -3000, 2000, 2000)).release());
    return shadows;
  };
  SElemList sources{square.get(), &circle, &image};
  const auto pixels = [](SElem&) { return CSize(60, 50); };
  ClipperLib::Paths want = Clip(shadowSource, ToClipper(*square), ClipperLib::ctUnion);
  want = Clip(want, ToClipper(*PolygonPath(Rect(9000, -3000, 2000, 2000))), ClipperLib::ctUnion);
  want = Clip(want, ToClipper(*circleOutline), ClipperLib::ctUnion);
  want = Clip(want, ToClipper(*PolygonPath(Rect(-3000, -4000, 6000, 5000))), ClipperLib::ctUnion);
  const double wantArea = Area(want);
  {
    EPathList shadows = makeShadows();
    ASSERT_EQ(BuildBlockShadow(nullptr, nullptr, sources, shadows, nullptr, pixels), 1);
    ASSERT_FALSE(shadows.empty());
    EXPECT_NEAR(Area(RegionOf(shadows)), wantArea, 0.005 * wantArea);
    EXPECT_EQ(square->m_points, squarePoints);
    DeleteAll(shadows);
  }
  {
    EPathList shadows = makeShadows();
    std::vector<std::vector<CPoint>> before;
    for (EPath* p : shadows) before.push_back(p->m_points);
    ScriptedProgress cancelling(2);
    EXPECT_EQ(BuildBlockShadow(nullptr, nullptr, sources, shadows, &cancelling, pixels), 0);
    std::vector<std::vector<CPoint>> after;
    for (EPath* p : shadows) after.push_back(p->m_points);
    EXPECT_EQ(after, before);
    DeleteAll(shadows);
  }
  EPathList none;
  EXPECT_EQ(BuildBlockShadow(nullptr, nullptr, sources, none, nullptr, pixels), 0);
  EXPECT_TRUE(none.empty());
}

}  // namespace shadow_doc_test
