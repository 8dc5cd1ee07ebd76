// Conversion of text to paths, contour direction and colours, and the cut
// output of text.
#include <cmath>
#include <sstream>

#include "cutting/tests/test_support.h"
#include "path/path.h"
#include "path/path_settings.h"
#include "text/tests/test_support.h"

using namespace texttest;

namespace {

// Holds the raw pointers that the conversions append and deletes each one at scope end, so a
// failing ASSERT that leaves the test early still frees them. It must not be copied, because both
// copies would delete the same paths.
struct Owned {
  std::vector<EPath*> paths;
  ~Owned() {
    for (EPath* p : paths) delete p;
  }
};

// Shoelace sum over the flattened path, positive for a counter-clockwise contour with y up. No
// segment is added from the last point back to the first, so the path has to end on its start. The
// square (0,0), (10,0), (10,10), (0,10), (0,0) gives the terms 0, 100, 100 and 0, hence an area of
// 100.
double SignedArea(const EPath& p) {
  std::vector<CPoint> flat;
  p.FlattenAll(flat, nullptr, 1.0);
  double a = 0;
  for (std::size_t i = 0; i + 1 < flat.size(); ++i)
    a += static_cast<double>(flat[i].x) * flat[i + 1].y - static_cast<double>(flat[i + 1].x) * flat[i].y;
  return a / 2;
}

// The polylines of a "PU x,y;PD x,y;" stream.
std::vector<std::vector<CPoint>> Polylines(const std::string& stream) {
  std::vector<std::vector<CPoint>> out;
  std::stringstream in(stream);
  std::string item;
  while (std::getline(in, item, ';')) {
    // Empty items and a bare operation without coordinates hold no point.
    if (item.size() < 3) continue;
    const std::string op = item.substr(0, 2);
    std::stringstream coords(item.substr(2));
    std::string a, b;
    // Coordinates are taken in pairs, so one item may carry several points, and an odd number left
    // at the end is dropped.
    while (std::getline(coords, a, ',') && std::getline(coords, b, ',')) {
      const CPoint p(std::stoi(a), std::stoi(b));
      // A PU starts a new polyline, and so does a first item of another kind, because out.back()
      // needs an element. "PU0,0;PD10,0;PD10,10;PU50,50;" gives one line of three points and one
      // lone point.
      if (op == "PU" || out.empty()) out.push_back({p});
      else out.back().push_back(p);
    }
  }
  // Moves that draw nothing leave lone points. Without them the count of polylines is the count of
  // strokes, and Hausdorff finds at least one segment in each.
  std::erase_if(out, [](const std::vector<CPoint>& l) { return l.size() < 2; });
  return out;
}

double PointToSegment(const CPoint& p, const CPoint& a, const CPoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
  // A segment of zero length takes t = 0, which avoids the division and measures to its start
  // point.
  double t = l > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l : 0;
  // Clamping keeps the foot of the perpendicular on the segment. For p = (15,5) and the segment
  // (0,0)-(10,0), t is 1.5, becomes 1, and the distance is hypot(5,5), about 7.07.
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Largest distance of a point of one polyline from the other, both ways.
double Hausdorff(const std::vector<CPoint>& a, const std::vector<CPoint>& b) {
  // Measures from points to segments, not to points, so two flattenings of one curve with
  // different vertices still come out close.
  auto oneWay = [](const std::vector<CPoint>& p, const std::vector<CPoint>& q) {
    double worst = 0;
    for (const CPoint& x : p) {
      double best = 1e300;
      for (std::size_t i = 0; i + 1 < q.size(); ++i) best = std::min(best, PointToSegment(x, q[i], q[i + 1]));
      worst = std::max(worst, best);
    }
    return worst;
  };
  // One way is not enough: (0,0)-(10,0) lies wholly on (0,0)-(100,0) and scores 0, while the other
  // way gives 90.
  return std::max(oneWay(a, b), oneWay(b, a));
}

}  // namespace

class TextPaths : public TextTest {
 protected:
  CDC* dc = ScreenMeasureDC();
  ETextLine text;
};

TEST_F(TextPaths, QuadraticPiecesBecomeCubicsWithControlsAtTwoThirds) {
  Owned out;
  CCaractere c;
  // The kinds 0, 4 and 1 consume one, two and one points: a move, a quadratic with its control and
  // end, and a line.
  text.BuildOutlinePaths({CPoint(0, 0), CPoint(30, 0), CPoint(30, 30), CPoint(0, 30)}, {0, 4, 1}, out.paths, c, FALSE);
  ASSERT_EQ(out.paths.size(), 1u);
  EXPECT_EQ(out.paths[0]->m_kinds, (std::vector<int>{0, 2, 1}));
  // The first control is start + 2/3 (control - start), so 0 + 2/3 * 30 = 20. The second is end +
  // 2/3 (control - end), so its y is 30 - 20 = 10.
  EXPECT_EQ(out.paths[0]->m_points[1], CPoint(20, 0));
  EXPECT_EQ(out.paths[0]->m_points[2], CPoint(30, 10));
  EXPECT_EQ(out.paths[0]->m_points[3], CPoint(30, 30));
}

TEST_F(TextPaths, ContoursCloseWithin20UnitsAndTheLastWithin60) {
  struct Case {
    int gap;       // distance of the last point from the first
    bool last;     // the glyph's last contour
    bool closed;
  };
  // Both limits are exclusive: 19 and 59 close, 20 and 60 stay open.
  for (const Case k : {Case{19, false, true}, Case{20, false, false}, Case{59, true, true}, Case{60, true, false}}) {
    // The last point lies straight above the start at (0,0), so its distance is exactly the gap.
    std::vector<CPoint> pts = {CPoint(0, 0), CPoint(1000, 0), CPoint(1000, 1000), CPoint(0, k.gap)};
    std::vector<int> kinds = {0, 1, 1, 1};
    // A second contour after the first makes the first one no longer the last, so the tighter
    // limit applies to it.
    if (!k.last) {
      pts.insert(pts.end(), {CPoint(5000, 0), CPoint(6000, 0), CPoint(6000, 1000), CPoint(5000, 0)});
      kinds.insert(kinds.end(), {0, 1, 1, 1});
    }
    Owned out;
    CCaractere c;
    text.BuildOutlinePaths(pts, kinds, out.paths, c, FALSE);
    ASSERT_GE(out.paths.size(), 1u);
    EXPECT_EQ(out.paths[0]->m_closed != 0, k.closed) << k.gap;
    if (k.closed) {
      // Closing also removes the gap: the path ends exactly on its first point.
      EXPECT_EQ(out.paths[0]->m_points.front(), out.paths[0]->m_points.back());
    }
  }
}

TEST_F(TextPaths, NestedContoursAlternateBetweenOutlinesAndHoles) {
  // The corners run counter-clockwise with y up for every size, so the negative areas expected of
  // the outlines can only come from BuildOutlinePaths turning them round.
  auto square = [](int half) {
    return std::vector<CPoint>{CPoint(-half, -half), CPoint(half, -half), CPoint(half, half), CPoint(-half, half),
                               CPoint(-half, -half)};
  };
  CCaractere c;
  c.penColor = RGB(0, 0, 200);
  c.fillColor = RGB(200, 0, 0);
  std::vector<CPoint> pts;
  std::vector<int> kinds;
  for (int half : {3000, 2000, 1000}) {
    const auto s = square(half);
    pts.insert(pts.end(), s.begin(), s.end());
    kinds.insert(kinds.end(), {0, 1, 1, 1, 1});
  }
  Owned out;
  text.BuildOutlinePaths(pts, kinds, out.paths, c, TRUE);
  ASSERT_EQ(out.paths.size(), 3u);
  // The square of 3000 lies in no other, that of 2000 in one and that of 1000 in two. An even
  // depth makes an outline, an odd depth a hole.
  const bool outer[] = {true, false, true};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out.paths[i]->GetPenColor(), RGB(0, 0, 200));
    EXPECT_EQ(out.paths[i]->GetBrushColor(), outer[i] ? RGB(200, 0, 0) : RGB(255, 255, 255)) << i;
    // Outlines run clockwise (negative area with y up), holes the other way.
    EXPECT_EQ(SignedArea(*out.paths[i]) < 0, outer[i]) << i;
  }
}

TEST_F(TextPaths, TextsWithoutGlyphsConvertToNothing) {
  auto t = TrueTypeText(" \t\r ");
  Owned out;
  t->ConvertToPaths(nullptr, dc, out.paths, TRUE, FALSE, -1);
  EXPECT_TRUE(out.paths.empty());
  auto u = TrueTypeText("AB");
  // With the fifth argument TRUE the letters' own contours stay out of the result, and these
  // letters have neither outline paths nor underlines.
  u->ConvertToPaths(nullptr, dc, out.paths, TRUE, TRUE, -1);
  EXPECT_TRUE(out.paths.empty());
}

TEST_F(TextPaths, OutlinePathsComePlacedAndAreEmptiedWhenAsked) {
  auto t = VectorText("AI", 2.0, 1000, 0);
  auto* p = new EPath;
  // The move and the line take one point each and the arc three, which accounts for the five
  // points below.
  p->m_kinds = {kNodeMove, kNodeLine, kNodeArc};
  // Font words: the origin, one inch right, and an arc back.
  p->m_points = {CPoint(4064, 5473), CPoint(16256, 5473), CPoint(10160, 5473), CPoint(1, 0), CPoint(4064, 5473)};
  t->Char(0).outlinePaths.AddOwned(p);
  Owned out;
  t->ConvertToPaths(nullptr, dc, out.paths, TRUE, TRUE, 7);
  ASSERT_EQ(out.paths.size(), 1u);
  const EPath& placed = *out.paths[0];
  EXPECT_EQ(placed.m_points[0], CPoint(1000, 0));
  // The line is 16256 - 4064 = 12192 font words long, one inch. At height 2.0 that becomes 20000
  // units, added to the text's x of 1000.
  EXPECT_EQ(placed.m_points[1], CPoint(21000, 0));
  EXPECT_EQ(placed.m_points[3], CPoint(1, 0));  // the arc's direction slot is not a point
  EXPECT_EQ(placed.m_classIndices[1], 7);
  EXPECT_EQ(t->Char(0).outlinePaths.GetSize(), 0);
  EXPECT_TRUE(placed.m_closed);
}

TEST_F(TextPaths, CharToPathsTakesOutlinePathsOrTheGlyphByMode) {
  auto t = VectorText("II");
  auto* p = new EPath;
  p->m_kinds = {kNodeMove, kNodeLine};
  p->m_points = {CPoint(4064, 5473), CPoint(5000, 5473)};
  t->Char(1).outlinePaths.AddOwned(p);
  // A reference, so the distance set for each case changes the character inside the text and not a
  // copy.
  CCaractere& c = t->Char(1);
  struct Case {
    bool firstHasOutlines;
    int mode;
    double distance;
    std::size_t paths;  // outline path (1) and glyph contour (1)
    int result;
  };
  // Mode 0 gives both the outline path and the glyph contour. In modes 4 and 5 the result depends
  // on the distance: mode 5 gives 1 for 1.0 and 0 for zero, mode 4 gives 1 for -1.0 and 0 for 1.0.
  const Case cases[] = {
      {false, 0, 0, 2, 1},  {false, 1, 0, 1, 0},  {false, 5, 1.0, 1, 1}, {false, 5, 0, 1, 0},
      {false, 4, -1.0, 1, 1}, {false, 4, 1.0, 1, 0},
      // When the first character has outline paths the glyph is not read in
      // modes 4 and 5.
      {true, 5, 0, 0, 1},   {true, 4, 1.0, 0, 1},  {true, 1, 0, 1, 0},
  };
  for (const Case& k : cases) {
    // The text is shared by all cases, so the first character is emptied before each one. The
    // second keeps its path throughout, since the next line reads it.
    t->Char(0).outlinePaths.RemoveAll();
    if (k.firstHasOutlines) t->Char(0).outlinePaths.Add(c.outlinePaths[0]);
    c.contourDist1 = k.distance;
    Owned out;
    EXPECT_EQ(t->CharToPaths(dc, out.paths, TRUE, c, k.mode, TRUE), k.result) << k.mode << " " << k.distance;
    EXPECT_EQ(out.paths.size(), k.paths) << k.mode << " " << k.distance;
  }
}

TEST_F(TextPaths, UnderlinesBecomeBarsBelowTheBaseline) {
  auto t = TrueTypeText("AB");
  t->Char(0).lf.lfUnderline = 1;
  t->Char(1).lf.lfUnderline = 1;
  t->RecalcBounds(1);
  Owned out;
  t->ConvertToPaths(nullptr, dc, out.paths, TRUE, TRUE, -1);
  // Two underlined neighbours share a single bar.
  ASSERT_EQ(out.paths.size(), 1u);
  CRect b;
  out.paths[0]->GetBounds(&b, FALSE);
  // From 0.1 to 0.2 of the first character's height below the baseline.
  EXPECT_NEAR(ElemTop(b), -1000, 1);
  EXPECT_NEAR(ElemBottom(b), -2000, 1);
  EXPECT_EQ(ElemLeft(b), 0);
}

class TextCut : public TextTest {
 protected:
  void SetUp() override {
    // This override replaces the base set-up, so it has to call it; without the call VectorText
    // would find no font folder.
    TextTest::SetUp();
    job = std::make_unique<NDecoupe>(nullptr, 10000, 1, 1, 0, 0);
    out = cutting::test::AttachMemoryOutput(*job);
    // These prefixes and suffixes produce the stream that Polylines parses. Absolute moves let
    // each coordinate pair be read by itself.
    job->m_movePrefix = "PU";
    job->m_moveSuffix = ";";
    job->m_drawPrefix = "PD";
    job->m_drawSuffix = ";";
    job->m_scaleX = job->m_scaleY = 1;
    job->m_relativeMoves = 0;
  }
  void TearDown() override {
    cutting::g_port.reset();
    TextTest::TearDown();
  }
  // Empties the buffer as it reads, so each call returns only what was cut since the one before.
  std::string Take() {
    std::string s = out->bytes;
    out->bytes.clear();
    return s;
  }
  std::unique_ptr<NDecoupe> job;
  cutting::MemoryDevice* out = nullptr;
  CDC* dc = ScreenMeasureDC();
};

TEST_F(TextCut, ATextCutDirectlyTracesTheContoursOfItsPaths) {
  // Curves flattened finely on both sides: the glyph's quadratic pieces cut
  // directly and the cubic pieces of the paths are the same curves.
  const int resolution = CutResolution;
  CutResolution = 100;
  for (int trueType : {1, 0}) {
    SCOPED_TRACE(trueType);
    auto t = trueType ? TrueTypeText("OBA8&", 1.0, 2000, 3000) : VectorText("AOCQI", 1.0, 2000, 3000);
    CCutInfo all;
    all.m_allColours = 1;
    t->SendToCutterOn(dc, job.get(), &all);
    const auto direct = Polylines(Take());
    Owned paths;
    t->ConvertToPaths(nullptr, dc, paths.paths, TRUE, FALSE, -1);
    // The converted paths go through the same job as the direct cut, so both streams share scale
    // and format.
    for (EPath* p : paths.paths) job->CutPath(p);
    const auto converted = Polylines(Take());
    ASSERT_EQ(direct.size(), converted.size());
    // Keeps the comparison below from passing on an empty or nearly empty stream.
    ASSERT_GT(direct.size(), 4u);
    // Each contour cut directly has a converted twin, whatever its direction.
    for (const auto& d : direct) {
      double best = 1e300;
      for (const auto& c : converted) best = std::min(best, Hausdorff(d, c));
      EXPECT_LE(best, 2.0);
    }
  }
  CutResolution = resolution;
}

TEST_F(TextCut, TheColourFilterChoosesGlyphsAndOutlinePathsByTheirPen) {
  auto t = VectorText("I");
  t->Char(0).penColor = RGB(255, 0, 0);
  auto* p = new EPath;
  p->m_kinds = {kNodeMove, kNodeLine};
  p->m_points = {CPoint(4064, 5473), CPoint(16256, 5473)};
  p->SetPenColor(RGB(0, 255, 0), 0);
  t->Char(0).outlinePaths.AddOwned(p);
  CCutInfo green;
  // With m_allColours at 0 the colour decides: the red glyph is left out and the green path is
  // cut.
  green.m_allColours = 0;
  green.m_colour = static_cast<int>(RGB(0, 255, 0));
  t->SendToCutterOn(dc, job.get(), &green);
  const auto lines = Polylines(Take());
  ASSERT_EQ(lines.size(), 1u);  // the outline path only
  EXPECT_EQ(lines[0].size(), 2u);
}

TEST_F(TextCut, AnEngraverCutsEachContourOncePerPassAtGrowingDepths) {
  struct Case {
    int passes;
    std::size_t cuts;
  };
  // The letter has a single contour, so the cuts equal the passes. Zero passes cut nothing; there
  // is no minimum of one.
  for (const Case k : {Case{3, 3}, Case{0, 0}, Case{1, 1}}) {
    auto t = VectorText("I");
    CCutInfo engraver;
    engraver.m_allColours = 1;
    engraver.m_engraving = 1;
    engraver.m_noDepthObject = 1;
    engraver.m_passes = k.passes;
    engraver.m_depth = 1.5;
    t->SendToCutterOn(dc, job.get(), &engraver);
    EXPECT_EQ(Polylines(Take()).size(), k.cuts) << k.passes;
    if (k.passes == 3) {
      // The depth left in the text after the last pass is the full m_depth.
      EXPECT_DOUBLE_EQ(t->m_engraveDepth, 1.5);
    }
  }
}
