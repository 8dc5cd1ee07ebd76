// The turning-function distance: invariance under move, scale, rotation and
// start shift; different shapes apart; greedy pairing of contours; the
// values callers test; normalising and preparing the shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "fonts/font_maker.h"
#include "fonts/outline_matching.h"
#include "path/path.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace outline_matching_test {

using namespace fonts;

namespace {

using Points = std::vector<CPoint>;

// An irregular outline with no symmetry, counterclockwise.
const Points kFlag = {{0, 0}, {4000, 0}, {4000, 1000}, {1500, 1500}, {1200, 4000}, {0, 3000}};
const Points kSquare = {{0, 0}, {3000, 0}, {3000, 3000}, {0, 3000}};
const Points kTriangle = {{0, 0}, {3000, 0}, {1500, 2600}};

Points Transformed(const Points& in, double scale, double angle, int dx, int dy, int shift) {
  Points out;
  const double c = std::cos(angle), s = std::sin(angle);
  for (std::size_t k = 0; k < in.size(); ++k) {
    const CPoint& p = in[(k + static_cast<std::size_t>(shift)) % in.size()];
    const double x = p.x * scale, y = p.y * scale;
    out.emplace_back(static_cast<int>(std::lround(x * c - y * s)) + dx, static_cast<int>(std::lround(x * s + y * c)) + dy);
  }
  return out;
}

// A matcher whose shapes are the given outlines.
std::unique_ptr<MatchingPolygone> WithShapes(const std::vector<Points>& shapes) {
  auto m = std::make_unique<MatchingPolygone>();
  for (const Points& s : shapes) {
    MatchingPolygone::turnrep rep;
    EXPECT_TRUE(MatchingPolygone::PolygonToTurnRep(s, 0, static_cast<int>(s.size()), rep));
    m->m_shapeReps.push_back(rep);
    m->m_outer.push_back(1);
  }
  return m;
}

double Distance(const Points& shape, const Points& candidate) {
  auto m = WithShapes({shape});
  return m->CompareContour(0, candidate, 0, static_cast<int>(candidate.size()), false);
}

EPath* Rectangle(int w, int h) { return new EPath(CRect(0, 0, w, h)); }

}  // namespace

TEST(OutlineMatching, DistanceIsZeroUnderMoveScaleRotationAndStartShift) {
  struct Case {
    double scale, angle;
    int dx, dy, shift;
    double tolerance;  // exact integer images, or rounded to whole units
  };
  const Case cases[] = {{1, 0, 0, 0, 0, 1e-6},         {1, 0, 12345, -6789, 0, 1e-6}, {3, 0, 0, 0, 0, 1e-6},
                        {1, M_PI / 2, 0, 0, 0, 1e-6},  {1, 0, 0, 0, 3, 1e-6},         {3, M_PI / 2, 500, 700, 4, 1e-6},
                        {1, M_PI, 0, 0, 2, 1e-6},      {1, 2.0, 0, 0, 0, 0.03},       {0.5, 2.0, -3000, 10, 1, 0.03},
                        {10, 2.0, 0, 0, 1, 0.01}};
  for (const Case& c : cases)
    EXPECT_NEAR(Distance(kFlag, Transformed(kFlag, c.scale, c.angle, c.dx, c.dy, c.shift)), 0, c.tolerance)
        << c.scale << " " << c.angle << " " << c.shift;
}

TEST(OutlineMatching, DifferentShapesAndAMirrorAreApart) {
  EXPECT_GT(Distance(kSquare, kTriangle), 0.1);
  // The mirror image, run counterclockwise like the original.
  Points mirrored;
  for (auto it = kFlag.rbegin(); it != kFlag.rend(); ++it) mirrored.emplace_back(-it->x, it->y);
  EXPECT_GT(Distance(kFlag, mirrored), 0.1);
  // The same outline run clockwise (a hole's direction) is the same shape.
  EXPECT_NEAR(Distance(kFlag, Points(kFlag.rbegin(), kFlag.rend())), 0, 1e-6);
  // Symmetric: the same in both directions.
  EXPECT_NEAR(Distance(kSquare, kTriangle), Distance(kTriangle, kSquare), 1e-6);
}

TEST(OutlineMatching, ShapesTakeTheirContoursGreedilyInOrder) {
  // Both shapes are closest to the first contour (a square); the first shape
  // takes it and the second must take the triangle.
  auto m = WithShapes({kSquare, Transformed(kSquare, 2, 0, 0, 0, 0)});
  Points points = Transformed(kSquare, 1, 0.3, 100, 100, 1);
  points.insert(points.end(), kTriangle.begin(), kTriangle.end());
  const std::vector<int> counts = {4, 3};
  const double expected = (0 + Distance(kSquare, kTriangle)) / 2;
  EXPECT_NEAR(m->ScoreContours(points, counts, 2), expected, 1e-6);
  EXPECT_EQ(m->m_used, (std::vector<std::uint8_t>{1, 1}));
  // By kind: a hole is never paired with an outer contour.
  m->m_outer = {1, 0};
  EXPECT_EQ(m->ScoreContoursByKind(points, counts, 2, {1, 1}), MatchingPolygone::kNoPair);
  EXPECT_NEAR(m->ScoreContoursByKind(points, counts, 2, {0, 1}),
              (Distance(kSquare, kTriangle) + Distance(Transformed(kSquare, 2, 0, 0, 0, 0), kSquare)) / 2, 1e-6);
}

TEST(OutlineMatching, TheValuesCallersTestAndNoOverflow) {
  auto m = WithShapes({kSquare});
  EXPECT_EQ(m->ScorePolygon(1, {}, {}), MatchingPolygone::kNoCandidate);
  Points many(8000, CPoint(0, 0));
  for (int k = 0; k < 8000; ++k) many[static_cast<std::size_t>(k)] = CPoint(k % 2 ? 0 : 50, k);
  EXPECT_EQ(m->CompareContour(0, many, 0, 8000, false), MatchingPolygone::kTooManyPoints);
  // More legs than a representation holds: refused, never written past it.
  EXPECT_EQ(m->CompareContour(0, many, 0, 2001, false), MatchingPolygone::kTooManyPoints);
  const Points tiny = {{0, 0}, {33, 0}, {0, 16}};  // 99 units around
  EXPECT_EQ(m->CompareContour(0, tiny, 0, 3, false), MatchingPolygone::kTooShort);
  // A run past the end of the points is no contour.
  EXPECT_EQ(m->ScoreContours(kSquare, {4, 4}, 2), 0);
  EXPECT_EQ(m->ScoreContours(kSquare, {9}, 1), MatchingPolygone::kNoPair);
}

TEST(OutlineMatching, NormalisingDropsSmallShapesAndScalesTheRestToOneInch) {
  MatchingPolygone m;
  std::unique_ptr<EPath> small(Rectangle(100, 100)), wide(Rectangle(101, 20));
  m.m_shapes = {small.get(), wide.get()};
  EXPECT_EQ(m.NormalisePaths(), 1.0);
  ASSERT_EQ(m.m_shapes.size(), 1u);
  EXPECT_EQ(m.m_shapes[0], wide.get());
  CRect b;
  wide->GetBounds(&b, FALSE);
  EXPECT_NEAR(b.right - b.left, 10000, 2);
}

TEST(OutlineMatching, PreparedShapesMatchTheirOwnOutlines) {
  MatchingPolygone m;
  std::unique_ptr<EPath> outer(Rectangle(6000, 4000));
  std::unique_ptr<EPath> hole(new EPath(CRect(1000, 1000, 2000, 2000)));
  m.m_shapes = {outer.get(), hole.get()};
  m.PrepareShapes();
  EXPECT_EQ(m.m_outer, (std::vector<std::uint8_t>{1, 0}));
  EXPECT_GT(m.m_areaTotal, 0);
  EXPECT_NEAR(m.m_areaTolerance, m.m_areaTotal * 0.18, 1e-9);
  const Points candidate = {{0, 0}, {1500, 0}, {1500, 1000}, {0, 1000}, {0, 0}};
  EXPECT_NEAR(m.CompareContour(0, candidate, 0, 4, false), 0, 0.01);
  // Small shapes only: no area total.
  MatchingPolygone small;
  std::unique_ptr<EPath> dot(Rectangle(20, 20));
  small.m_shapes = {dot.get()};
  small.PrepareShapes();
  EXPECT_EQ(small.m_areaTotal, -1);
  EXPECT_NEAR(small.m_areaTolerance, -0.18, 1e-12);
}

TEST(OutlineMatching, CountsTheReversalsOfTheTurningDirection) {
  // A zigzag edge: left, right, left turns.
  auto m = WithShapes({{{0, 0}, {1000, 0}, {1000, 1000}, {1500, 1200}, {2000, 1000}, {2000, 2000}, {0, 2000}}});
  EXPECT_GE(m->CountTurnReversals(), 1);
  auto square = WithShapes({kSquare});
  EXPECT_EQ(square->CountTurnReversals(), 0);
}

// ---------------------------------------------------------------- glyph reading

namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::int16_t>;

CString WriteFont(const std::string& name, int first, int last, const std::map<int, Words>& glyphs) {
  const fs::path dir = fs::path(PAVRINO_TEST_OUTPUT) / "matching";
  fs::create_directories(dir);
  Words words = {static_cast<std::int16_t>(first), static_cast<std::int16_t>(last)};
  for (int c = first; c <= last; ++c) words.push_back(500);
  words.resize(words.size() + 58 * 58, 0);
  std::vector<std::int32_t> index;
  for (int c = first; c <= last; ++c) {
    index.push_back(static_cast<std::int32_t>(words.size()));
    if (glyphs.count(c)) words.insert(words.end(), glyphs.at(c).begin(), glyphs.at(c).end());
  }
  std::ofstream(dir / (name + ".vlm"), std::ios::binary).write(reinterpret_cast<const char*>(words.data()), 2 * words.size());
  std::ofstream(dir / (name + "ind.vlm"), std::ios::binary)
      .write(reinterpret_cast<const char*>(index.data()), 4 * index.size());
  return CString::FromUtf8((dir / (name + ".vlm")).string());
}

struct Glyph {
  std::vector<CPoint> points;
  std::vector<int> counts;
};

Glyph Read(MatchingPolygone& m, const CString& font, unsigned char c) {
  Glyph g;
  m.ReadVlmGlyph(g.points, g.counts, font, c);
  return g;
}

}  // namespace

TEST(GlyphOutlines, VectorGlyphsBecomeContoursOfPlainPoints) {
  const CString font = WriteFont("Plain", 33, 154,
                                 {{'A', {30000, 0, 0, 31000, 1000, 0, 31000, 1000, 1000, 31000, 0, 1000}},
                                  {'B', {30000, 0, 0, 31000, 10, 0, 31000, 10, 10, 30000, 50, 50, 31000, 60, 50, 31000, 60, 60}},
                                  {'C', {30000, 0, 0, 32000, 5, 5, 10, 5, 15, 0, 31000, 100, 0}},
                                  {'D', {5, 6, 7}},
                                  {130, {30000, 7, 7, 31000, 70, 7}}});
  MatchingPolygone m;
  struct Case {
    unsigned char c;
    std::vector<int> counts;
    std::size_t points;
  };
  const Case cases[] = {
      {'A', {4}, 4},
      {'B', {3, 3}, 6},
      {'C', {2}, 2},     // a curve within 20 units adds nothing; the line starts at its end
      {'D', {0, 5}, 5},  // no point marker: an empty contour, then the square
      {233, {2}, 2},     // é is code 130 in a font of the old code page
      {'Z', {5}, 5},     // a glyph of no words: the square
      {' ', {}, 0},      // not in the font: nothing
  };
  for (const Case& c : cases) {
    const Glyph g = Read(m, font, c.c);
    EXPECT_EQ(g.counts, c.counts) << c.c;
    EXPECT_EQ(g.points.size(), c.points) << c.c;
  }
  EXPECT_EQ(Read(m, font, 'C').points[1], CPoint(100, 0));
  // A font of all the codes reads é as itself.
  const CString wide = WriteFont("Wide", 33, 200, {{200, {30000, 0, 0, 31000, 9, 9}}});
  EXPECT_EQ(Read(m, wide, 200).counts, (std::vector<int>{2}));
  EXPECT_EQ(m.MapCharCode(233), 233);
  // Unreadable fonts and fonts wider than the index give the square.
  EXPECT_EQ(Read(m, "/nowhere/None.vlm", 'A').counts, (std::vector<int>{5}));
  const CString huge = WriteFont("Huge", 1, 300, {});
  EXPECT_EQ(Read(m, huge, 'A').counts, (std::vector<int>{5}));
  EXPECT_EQ(MatchingPolygone::GetIndexFileName("/f/Sign.vlm"), CString("/f/Signind.vlm"));
  // An index shorter than the font's codes, and entries pointing past the
  // font's words: nothing is read from outside, the square stands in.
  const CString shortIndex = WriteFont("Short", 33, 154, {{'A', {30000, 0, 0, 31000, 1000, 0, 31000, 1000, 1000}}});
  fs::resize_file(fs::path(MatchingPolygone::GetIndexFileName(shortIndex).ToUtf8()), 4 * 10);
  EXPECT_EQ(Read(m, shortIndex, 'A').counts, (std::vector<int>{5}));
  const CString farIndex = WriteFont("Far", 33, 154, {{'A', {30000, 0, 0, 31000, 1000, 0, 31000, 1000, 1000}}});
  {
    std::fstream index(fs::path(MatchingPolygone::GetIndexFileName(farIndex).ToUtf8()),
                       std::ios::binary | std::ios::in | std::ios::out);
    const std::int32_t far[2] = {0x7ffffff0, -5};
    index.seekp(4 * ('A' - 33));
    index.write(reinterpret_cast<const char*>(&far[0]), 4);
    index.seekp(4 * ('B' - 33));
    index.write(reinterpret_cast<const char*>(&far[1]), 4);
  }
  EXPECT_EQ(Read(m, farIndex, 'A').counts, (std::vector<int>{5}));
  EXPECT_EQ(Read(m, farIndex, 'B').counts, (std::vector<int>{5}));
}

TEST(GlyphOutlines, ALetterOfARealFontMatchesItselfBestAndAnotherLetterWorse) {
  // The template drawn from DejaVu Sans, read as a font of its own.
  const fs::path copies = fs::path(PAVRINO_TEST_OUTPUT) / "matching_template";
  fs::create_directories(copies);
  fs::copy_file(TemplateFolders().front() / kTemplateFont, copies / "T.Vlm", fs::copy_options::overwrite_existing);
  fs::copy_file(TemplateFolders().front() / kTemplateIndex, copies / "Tind.Vlm", fs::copy_options::overwrite_existing);
  const CString font = CString::FromUtf8((copies / "T.Vlm").string());
  MatchingPolygone m;
  const Glyph o = Read(m, font, 'O');
  ASSERT_EQ(o.counts.size(), 2u);  // the outer ring and the counter
  // The shapes: the letter O, moved and scaled as a drawing would have it.
  int first = 0;
  for (int count : o.counts) {
    std::vector<CPoint> contour(o.points.begin() + first, o.points.begin() + first + count);
    MatchingPolygone::turnrep rep;
    ASSERT_TRUE(MatchingPolygone::PolygonToTurnRep(Transformed(contour, 3, M_PI / 2, 7000, -2000, 5), 0, count, rep));
    m.m_shapeReps.push_back(rep);
    first += count;
  }
  const double self = m.ScoreContours(o.points, o.counts, static_cast<int>(o.counts.size()));
  EXPECT_NEAR(self, 0, 1e-6);
  // Other letters of two contours are further away (o is an O of another
  // size: the distance does not tell them apart).
  for (unsigned char other : {'D', 'Q', '0', 'e'}) {
    const Glyph g = Read(m, font, other);
    ASSERT_GE(g.counts.size(), 2u) << other;
    EXPECT_GT(m.ScoreContours(g.points, g.counts, 2), self + 0.05) << other;
  }
}

}  // namespace outline_matching_test
