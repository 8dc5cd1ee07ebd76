// Cuts along a line, the edge sweep, preview extrusion and rotation, the
// outline pair helpers and the welds of contour lists.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "offset/booleans.h"
#include "offset/double_chemin.h"
#include "offset/tests/peer_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace pair_test {

using namespace peer;

namespace {

struct Installed {
  Installed() { InstallOffsetEngine(); }
} installed;

DoubleChemin Outline(const std::vector<std::pair<double, double>>& pts) {
  DoubleChemin d;
  int id = 0;
  for (const auto& [x, y] : pts) {
    CSuperAray v;
    v.x = x;
    v.y = y;
    v.id = id++;
    d.vertices.push_back(v);
  }
  d.nextId = id;
  d.ComputeBounds();
  return d;
}

DoubleChemin Square(double x, double y, double s) {
  return Outline({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}, {x, y}});
}

}  // namespace

TEST(CutLine, RectangleCutAcrossItsMiddle) {
  auto rect = PolygonPath(Rect(0, 0, 2000, 1000));
  DoubleChemin cut;
  EXPECT_EQ(cut.IntersectWith(rect.get(), -500, 500, 2500, 500), 2);
  ASSERT_EQ(cut.crossings.size(), 2u);
  EXPECT_LT(cut.crossings[0].x, cut.crossings[1].x);  // nearest the line's start first
  EPathArray pieces;
  std::vector<CPoint> cutPoints;
  cut.BuildCutPieces(pieces, rect.get(), cutPoints);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(cutPoints.size(), 2u);
  double total = 0;
  for (const auto& p : pieces) {
    EXPECT_TRUE(p->m_closed);
    const double a = std::fabs(Area(ToClipper(*p)));
    EXPECT_NEAR(a, 1e6, 1e4);
    total += a;
  }
  EXPECT_NEAR(total, 2e6, 2e4);
  // A line ending inside the shape crosses once.
  DoubleChemin half;
  EXPECT_EQ(half.IntersectWith(rect.get(), -500, 500, 1000, 500), 1);
}

TEST(CutLine, ConcaveShapeAndArcs) {
  // A U shape crossed four times: records 0-1 and 2-3 pair up along the line.
  auto u = PolygonPath({{0, 0}, {3000, 0}, {3000, 3000}, {2000, 3000}, {2000, 1000}, {1000, 1000}, {1000, 3000}, {0, 3000}});
  DoubleChemin cut;
  EXPECT_EQ(cut.IntersectWith(u.get(), -100, 2000, 3100, 2000), 4);
  EXPECT_EQ(cut.FindCutPartner(cut.crossings[0].x, cut.crossings[0].y), 1);
  EXPECT_EQ(cut.FindCutPartner(cut.crossings[3].x, cut.crossings[3].y), 2);
  EXPECT_EQ(cut.FindCutPartner(-1, -1), -1);
  EPathArray pieces;
  std::vector<CPoint> cutPoints;
  cut.BuildCutPieces(pieces, u.get(), cutPoints);
  EXPECT_EQ(pieces.size(), 3u);  // two arm tops and the base

  // A circle of two arcs crossed by a horizontal line: each crossed arc node
  // becomes two arc nodes about the same centre.
  EPath circle;
  circle.m_kinds = {kNodeMove, kNodeArc, kNodeArc};
  circle.m_points = {{1000, 0}, {0, 0}, {0, 0}, {-1000, 0}, {0, 0}, {0, 0}, {1000, 0}};
  circle.RecalcBounds(1);
  DoubleChemin c;
  EXPECT_EQ(c.IntersectWith(&circle, -2000, 500, 2000, 500), 2);
  EXPECT_EQ(std::count(c.sourceKinds.begin(), c.sourceKinds.end(), 3), 4);
}

TEST(CutLine, EqualDistancesKeepTheirOrder) {
  DoubleChemin::BigPos a{0, 0, 3, 4}, b{1, 1, -3, 4}, c{2, 2, 6, 8};
  const CPoint o(0, 0);
  EXPECT_EQ(DoubleChemin::CompareCrossingDistance(a, b, o), 0);
  EXPECT_EQ(DoubleChemin::CompareCrossingDistance(a, c, o), -1);
  EXPECT_EQ(DoubleChemin::CompareCrossingDistance(c, a, o), 1);
}

TEST(EdgeSweep, IndexesAndSmallCrossings) {
  DoubleChemin sq = Square(0, 0, 1000);
  sq.orientation = 0;
  int next = -1;
  sq.SweepEdge(4, 10000, 10000, next);  // a = n - 1: nothing
  EXPECT_EQ(next, 4);
  EXPECT_EQ(sq.Count(), 5);
  // Sweeping every edge grows the square into the outline of the square swept along the vector.
  int a = 0;
  for (int guard = 0; guard < 100 && a < sq.Count() - 2; ++guard) sq.SweepEdge(a, 2000, 2000, a);
  sq.ComputeBounds();
  EXPECT_GE(sq.bounds.right, 2999);
  EXPECT_GE(sq.bounds.bottom, 2999);
}

TEST(Previews, ExtrusionAndRotation) {
  // The outline (0,0)..(1000,1000) toward (5000, 500) at depth 0.5.
  DoubleChemin sq = Outline({{0, 1000}, {0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
  sq.loadEndId = 10;
  std::vector<DoubleChemin> target;
  sq.ExtrudeSilhouette(target, 5000, 500, 0.5);
  ASSERT_EQ(target.size(), 1u);
  EXPECT_EQ(target[0].extrusionFlag, 1);
  std::set<std::pair<int, int>> pts;
  for (const CSuperAray& v : target[0].vertices) pts.insert({static_cast<int>(v.x), static_cast<int>(v.y)});
  for (auto p : {std::pair<int, int>{0, 0}, {1000, 0}, {3000, 250}, {3000, 750}, {1000, 1000}, {0, 1000}})
    EXPECT_TRUE(pts.count(p)) << p.first << "," << p.second;
  EXPECT_EQ(pts.size(), 6u);

  // Depth beyond [0, 1] is clamped: at depth 1.5 every moved vertex lands on the vanishing point.
  DoubleChemin hole = Outline({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}});
  std::vector<DoubleChemin> t2;
  EXPECT_EQ(hole.ExtrudeHole(t2, 500, 500, -0.2), 1);  // depth 0: the hole itself
  ASSERT_EQ(t2.size(), 1u);
  EXPECT_EQ(t2[0].extrusionFlag, 0);

  std::vector<DoubleChemin> t3;
  sq.Rotate3d(t3, 500, 500, 0, 0, 0, 20000);
  ASSERT_EQ(t3.size(), 1u);
  for (int i = 0; i < sq.Count(); ++i) {
    EXPECT_NEAR(t3[0].vertices[i].x, sq.vertices[i].x, 1e-9);
    EXPECT_NEAR(t3[0].vertices[i].y, sq.vertices[i].y, 1e-9);
  }
  const CRect r = DoubleChemin::GetRotatedRectBounds(0, 0, 1000, 1000, 500, 500, 0.4, 0.3, 0.2, 3000);
  EXPECT_LE(r.left, 0);
  EXPECT_LE(r.top, 0);
  EXPECT_GE(r.right, 1000);
  EXPECT_GE(r.bottom, 1000);
  const std::vector<DoubleChemin::Point3d> flat = {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {0, 0, 0}};
  EXPECT_EQ(DoubleChemin::IsSideFaceVisible(flat, 5, 5, 5), 1);  // height 0 counts as visible
}

TEST(Pairs, SegmentCrossingsAndJoin) {
  DoubleChemin sq = Square(0, 0, 1000);
  EXPECT_EQ(sq.InsertSegmentCrossings(-100, 500, 1100, 500), 2);
  int crossings = 0;
  for (const CSuperAray& v : sq.vertices) crossings += v.isCrossing;
  EXPECT_EQ(crossings, 2);
  EXPECT_EQ(Square(0, 0, 1000).InsertSegmentCrossings(2000, 0, 3000, 0), 0);

  DoubleChemin other = Square(2000, 0, 1000);
  other.InsertSegmentCrossings(1900, 500, 3100, 500);
  DoubleChemin joined;
  sq.JoinAtFirstCrossings(joined, other);
  EXPECT_TRUE(joined.vertices.front().isCrossing);
  EXPECT_EQ(joined.vertices.front().x, joined.vertices.back().x);
  EXPECT_EQ(joined.Count(), sq.Count() + other.Count() + 1);
}

TEST(Pairs, UnionOfOutlines) {
  DoubleChemin a = Square(0, 0, 1000), b = Square(500, 500, 1000);
  std::vector<DoubleChemin> out;
  EXPECT_EQ(a.UniteWith(b, out, 0), 1);
  ASSERT_EQ(out.size(), 1u);
  std::set<std::pair<int, int>> corners;
  for (const CSuperAray& v : out[0].vertices) corners.insert({static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y))});
  for (auto p : {std::pair<int, int>{0, 0}, {1000, 0}, {1000, 500}, {1500, 500}, {1500, 1500}, {500, 1500}, {500, 1000}, {0, 1000}})
    EXPECT_TRUE(corners.count(p)) << p.first << "," << p.second;

  // Nested: the larger one, and with keep inner both, whichever comes first.
  for (int order : {0, 1}) {
    DoubleChemin big = Square(0, 0, 3000), small = Square(1000, 1000, 500);
    std::vector<DoubleChemin> o;
    if (order == 0)
      big.UniteWith(small, o, 1);
    else
      small.UniteWith(big, o, 1);
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0].vertices[1].x, 3000);
  }
  DoubleChemin p = Square(0, 0, 100), q = Square(500, 0, 100);
  std::vector<DoubleChemin> apart;
  p.UniteWith(q, apart, 1);
  EXPECT_TRUE(apart.empty());
}

TEST(Pairs, OpenPiecesJoinWithinThreeUnits) {
  struct Case {
    double gap;
    bool joined;
  };
  for (const Case& c : {Case{2.5, true}, Case{3.0, false}}) {
    DoubleChemin first = Outline({{0, 0}, {100, 0}}), second = Outline({{100 + c.gap, 0}, {200, 0}});
    EXPECT_EQ(DoubleChemin::JoinOpenPieces(first, second), c.joined);
    if (c.joined) {
      EXPECT_EQ(first.Count(), 3);  // the second's first vertex goes
      EXPECT_EQ(first.vertices.back().x, 200);
    }
  }
}

TEST(Pairs, ClipToRectangleAndRayTest) {
  std::vector<DoubleChemin> out;
  DoubleChemin inside = Square(100, 100, 100);
  inside.ClipToRect(0, 0, 1000, 1000, out, 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].IsClosedLoop());
  DoubleChemin outside = Square(5000, 5000, 100);
  out.clear();
  outside.ClipToRect(0, 0, 1000, 1000, out, 1);
  EXPECT_TRUE(out.empty());
  DoubleChemin across = Square(-500, 200, 1000);
  out.clear();
  across.ClipToRect(0, 0, 1000, 1000, out, 0);
  EXPECT_EQ(out.size(), 1u);

  DoubleChemin sq = Square(0, 0, 1000);
  EXPECT_EQ(sq.ContainsPointByRay(500, 500), 1);
  EXPECT_EQ(sq.ContainsPointByRay(1500, 500), 0);
}

TEST(WeldList, OverlappingSquaresAndCountersOfOneOutline) {
  EPath scratch;
  EPathList outer{PolygonPath(Rect(0, 0, 1000, 1000)).release(), PolygonPath(Rect(500, 500, 1000, 1000)).release()};
  for (EPath* p : outer) p->SetDirection(1);
  EPathList inner, welded, holes;
  EXPECT_EQ(scratch.WeldElementList(nullptr, outer, inner, welded, holes), 1);
  EXPECT_TRUE(outer.empty());
  ASSERT_EQ(welded.size(), 1u);
  EXPECT_TRUE(holes.empty());
  EXPECT_EQ(welded.front()->m_orientation, 1);
  EXPECT_NEAR(std::fabs(Area(ToClipper(*welded.front()))), 1.75e6, 1e3);
  for (EPath* p : welded) delete p;

  // One outer contour with three counters: passed through unchanged.
  EPathList one{PolygonPath(Rect(0, 0, 9000, 3000)).release()};
  EPathList counters{PolygonPath(Rect(1000, 1000, 500, 500)).release(), PolygonPath(Rect(4000, 1000, 500, 500)).release(),
                     PolygonPath(Rect(7000, 1000, 500, 500)).release()};
  EPath* first = one.front();
  welded.clear();
  holes.clear();
  EXPECT_EQ(scratch.WeldElementList(nullptr, one, counters, welded, holes), 1);
  EXPECT_EQ(welded.front(), first);
  EXPECT_EQ(holes.size(), 3u);
  for (EPath* p : welded) delete p;
  for (EPath* p : holes) delete p;

  EPathList none1, none2;
  EXPECT_EQ(scratch.WeldElementList(nullptr, none1, none2, welded, holes), 0);
}

TEST(WeldList, EnclosedHolesCountersAndTheDotInACounter) {
  EPath scratch;
  // Two C shapes facing each other close a hole between them.
  EPathList outer{PolygonPath({{0, 0}, {3000, 0}, {3000, 500}, {500, 500}, {500, 2500}, {3000, 2500}, {3000, 3000}, {0, 3000}}).release(),
                  PolygonPath({{2500, 0}, {5000, 0}, {5000, 3000}, {2500, 3000}, {2500, 2500}, {4500, 2500}, {4500, 500}, {2500, 500}}).release()};
  EPathList inner, welded, holes;
  EXPECT_EQ(scratch.WeldElementList(nullptr, outer, inner, welded, holes), 1);
  EXPECT_EQ(welded.size(), 1u);
  EXPECT_EQ(holes.size(), 1u);
  for (EPath* p : welded) delete p;
  for (EPath* p : holes) delete p;
  welded.clear();
  holes.clear();

  // An O with its counter, an I across the counter, and a dot inside the
  // counter that nothing crosses: the counter is cut back by the I, and the
  // dot stays an outline of its own.
  EPathList letters{PolygonPath(Rect(0, 0, 4000, 4000)).release(), PolygonPath(Rect(1800, -500, 400, 5000)).release(),
                    PolygonPath(Rect(500, 1800, 400, 400)).release()};
  EPathList counter{PolygonPath(Rect(300, 300, 3400, 3400)).release()};
  EXPECT_EQ(scratch.WeldElementList(nullptr, letters, counter, welded, holes), 1);
  ClipperLib::Paths all = ToClipper(std::vector<std::unique_ptr<EPath>>());
  for (EPath* p : welded) {
    ClipperLib::Paths q = ToClipper(*p);
    all.insert(all.end(), q.begin(), q.end());
  }
  for (EPath* p : holes) {
    ClipperLib::Paths q = ToClipper(*p);
    all.insert(all.end(), q.begin(), q.end());
  }
  // Area: the O's ring, the I's stem outside the ring, the I across the
  // counter, and the dot.
  const double ring = 4000.0 * 4000 - 3400.0 * 3400;
  const double expected = ring + 400.0 * 5000 - 400.0 * 300 * 2 + 400.0 * 400;
  EXPECT_NEAR(std::fabs(Area(all)), expected, 5e3);
  EXPECT_EQ(welded.size(), 2u);  // the merged O and I, and the dot
  EXPECT_EQ(holes.size(), 2u);   // the counter in two halves
  for (EPath* p : welded) delete p;
  for (EPath* p : holes) delete p;
}

TEST(WeldList, ManyRandomCirclesMatchThePeer) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> c(0, 3000000);
  EPathList outer;
  ClipperLib::Clipper peer;
  for (int i = 0; i < 300; ++i) {
    Poly circle = Circle(c(rng), c(rng), 150000, 48);
    std::reverse(circle.begin(), circle.end());
    peer.AddPath(ToClipper(circle), ClipperLib::ptSubject, true);
    outer.push_back(PolygonPath(circle).release());
  }
  EPath scratch;
  EPathList inner, welded, holes;
  EXPECT_EQ(scratch.WeldElementList(nullptr, outer, inner, welded, holes), 1);
  ClipperLib::Paths peerOut;
  peer.Execute(ClipperLib::ctUnion, peerOut, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  ClipperLib::Paths mine;
  for (EPath* p : welded) {
    auto q = ToClipper(*p);
    mine.insert(mine.end(), q.begin(), q.end());
  }
  for (EPath* p : holes) {
    auto q = ToClipper(*p);
    mine.insert(mine.end(), q.begin(), q.end());
  }
  int o1, h1, o2, h2;
  CountContours(mine, &o1, &h1, 100);
  CountContours(peerOut, &o2, &h2, 100);
  EXPECT_EQ(o1, o2);
  EXPECT_EQ(h1, h2);
  EXPECT_LT(XorArea(mine, peerOut), 0.005 * std::fabs(Area(peerOut)));
  for (EPath* p : welded) delete p;
  for (EPath* p : holes) delete p;
}

TEST(ShadowPieces, MovedCopyCutAgainstTheOutline) {
  auto sq = PolygonPath(Rect(0, 0, 1000, 1000));
  EPathList out;
  EXPECT_EQ(sq->ShadowPieces(nullptr, 200, -200, out, 0), 1);
  EXPECT_GE(out.size(), 2u);
  for (EPath* p : out) {
    EXPECT_FALSE(p->m_closed);
    delete p;
  }
  out.clear();
  // Moved farther than its size: no crossing, one clone of the moved copy.
  EXPECT_EQ(sq->ShadowPieces(nullptr, 5000, 0, out, 0), 1);
  ASSERT_EQ(out.size(), 1u);
  CRect r;
  out.front()->GetBounds(&r, 0);
  EXPECT_EQ(r.left, 5000);
  delete out.front();
  out.clear();
  sq->m_closed = 0;
  EXPECT_EQ(sq->ShadowPieces(nullptr, 200, -200, out, 0), 0);
  EXPECT_TRUE(out.empty());
}

TEST(ShadowPieces, DifferencePiecesAreJoinedOnTheirOwn) {
  auto a = PolygonPath(Rect(0, 0, 1000, 1000));
  auto b = PolygonPath(Rect(500, 500, 1000, 1000));
  EPathList out;
  EXPECT_EQ(a->AddDifferencePieces(nullptr, b.get(), out, 1), 1);
  ASSERT_EQ(out.size(), 1u);  // the pieces of A minus B joined end to end
  EXPECT_TRUE(out.front()->m_closed);
  EXPECT_EQ(out.front()->GetPenColor(), RGB(128, 0, 0));
  EXPECT_NEAR(std::fabs(Area(ToClipper(*out.front()))), 750000, 2e3);
  delete out.front();
}

TEST(WeldList, CurvedOutlinesMeetStraightOnes) {
  // A ring of four cubic quarters (radius 5000 about the origin, a counter
  // of radius 3000) and a rectangle over its left half: the rectangle's
  // right edge cuts the curves, the union runs round both, and what is left
  // of the counter stays a hole.
  auto ring = [](int r) {
    const int k = static_cast<int>(std::lround(r * 0.5523));
    auto p = std::make_unique<EPath>();
    p->m_points = {{r, 0},  {r, k},   {k, r},   {0, r},   {-k, r}, {-r, k}, {-r, 0},
                   {-r, -k}, {-k, -r}, {0, -r}, {k, -r},  {r, -k}, {r, 0}};
    p->m_kinds = {kNodeMove, kNodeBezier, kNodeBezier, kNodeBezier, kNodeBezier};
    p->m_closed = 1;
    p->RecalcBounds(1);
    return p;
  };
  // A letter O as a font gives it: both contours start at the top, the
  // outer one clockwise, the counter counter-clockwise.
  auto letter = [](bool outerContour) {
    auto p = std::make_unique<EPath>();
    if (outerContour)
      p->m_points = {{7880, 14842}, {9924, 14842},  {11558, 14157}, {12782, 12786}, {14006, 11417},
                     {14618, 9579}, {14618, 7274},  {14618, 4977},  {14006, 3143},  {12782, 1772},
                     {11558, 401},  {9924, -284},   {7880, -284},   {5829, -284},   {4190, 399},
                     {2962, 1766},  {1735, 3134},   {1122, 4970},   {1122, 7274},   {1122, 9579},
                     {1735, 11417}, {2962, 12786},  {4190, 14157},  {5829, 14842},  {7880, 14842}};
    else
      p->m_points = {{7880, 13242},  {6448, 13242},  {5310, 12708}, {4466, 11640}, {3623, 10572},
                     {3202, 9117},   {3202, 7274},   {3202, 5438},  {3623, 3986},  {4466, 2918},
                     {5310, 1851},   {6448, 1318},   {7880, 1318},  {9312, 1318},  {10446, 1851},
                     {11282, 2918},  {12119, 3986},  {12538, 5438}, {12538, 7274}, {12538, 9117},
                     {12119, 10572}, {11282, 11640}, {10446, 12708}, {9312, 13242}, {7880, 13242}};
    p->m_kinds = {kNodeMove, kNodeBezier, kNodeBezier, kNodeBezier, kNodeBezier,
                  kNodeBezier, kNodeBezier, kNodeBezier, kNodeBezier};
    p->m_closed = 1;
    p->m_orientation = outerContour ? 1 : 0;
    p->RecalcBounds(1);
    return p;
  };
  struct Case {
    const char* what;
    bool letterO;
    Poly rectangle;
    CRect union_, hole;  // left, top (lowest y), right, bottom
  };
  const Case cases[] = {
      {"rectangle over the left half", false, Rect(-8000, -8000, 8000, 16000), {-8000, -8000, 5000, 8000},
       {0, -3000, 3000, 3000}},
      {"rectangle left of the centre", false, Rect(-8000, -8000, 7000, 16000), {-8000, -8000, 5000, 8000},
       {-1000, -3000, 3000, 3000}},
      {"rectangle past the centre", false, Rect(-8000, -8000, 9000, 16000), {-8000, -8000, 5000, 8000},
       {1000, -2828, 3000, 2828}},
      {"letter cut just left of where its contours start", true, Rect(-878, -2284, 8748, 19126),
       {-878, -2284, 14618, 16842}, {7870, 1318, 12538, 13242}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto outerRing = c.letterO ? letter(true) : ring(5000), counter = c.letterO ? letter(false) : ring(3000);
    if (!c.letterO) {
      outerRing->SetDirection(1);
      counter->SetDirection(0);
    }
    auto rect = PolygonPath(c.rectangle);
    rect->SetDirection(1);
    EPathList outer{outerRing.release(), rect.release()}, inner{counter.release()}, welded, holes;
    EPath scratch;
    ASSERT_EQ(scratch.WeldElementList(nullptr, outer, inner, welded, holes), 1);
    ASSERT_EQ(welded.size(), 1u);
    ASSERT_EQ(holes.size(), 1u);
    CRect w, h;
    welded.front()->GetBounds(&w, 0);
    holes.front()->GetBounds(&h, 0);
    w.NormalizeRect();
    h.NormalizeRect();
    // Straight sides exact, curved ones within the flattening.
    EXPECT_EQ(w.left, c.union_.left);
    EXPECT_NEAR(w.right, c.union_.right, 10);
    EXPECT_EQ(w.top, c.union_.top);
    EXPECT_EQ(w.bottom, c.union_.bottom);
    EXPECT_EQ(h.left, c.hole.left);
    EXPECT_NEAR(h.right, c.hole.right, 10);
    EXPECT_NEAR(h.top, c.hole.top, 10);
    EXPECT_NEAR(h.bottom, c.hole.bottom, 10);
    for (EPath* p : welded) delete p;
    for (EPath* p : holes) delete p;
    for (EPath* p : outer) delete p;
    for (EPath* p : inner) delete p;
  }
}

}  // namespace pair_test
