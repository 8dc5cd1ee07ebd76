// The fast preview of vector fonts: tables, code mapping, advances, glyph
// decoding with its guards, placement in the boxes and painting.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>

#include "fonts/vlm_preview.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/qt_surface.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace vlm_preview_test {

using namespace fonts;
namespace fs = std::filesystem;

namespace {

using Words = std::vector<std::int16_t>;

// Writes a font of codes first..last with the given glyphs (code -> words)
// and widths (code -> advance), and its index file. Codes without a glyph
// get an empty glyph (their entry equals the next one).
fs::path WriteFont(const std::string& name, int first, int last, const std::map<int, Words>& glyphs,
                   const std::map<int, int>& widths = {}, const char* indexName = nullptr) {
  const fs::path dir = fs::path(PAVRINO_TEST_OUTPUT) / "vlm";
  fs::create_directories(dir);
  const int count = last - first + 1;
  Words words = {static_cast<std::int16_t>(first), static_cast<std::int16_t>(last)};
  for (int c = first; c <= last; ++c) words.push_back(static_cast<std::int16_t>(widths.count(c) ? widths.at(c) : 100 + c));
  words.resize(words.size() + 58 * 58, 0);
  std::vector<std::int32_t> index;
  for (int c = first; c <= last; ++c) {
    index.push_back(static_cast<std::int32_t>(words.size()));
    if (glyphs.count(c)) words.insert(words.end(), glyphs.at(c).begin(), glyphs.at(c).end());
  }
  (void)count;
  const fs::path font = dir / (name + ".vlm");
  std::ofstream(font, std::ios::binary).write(reinterpret_cast<const char*>(words.data()), 2 * words.size());
  const std::string idx = indexName ? indexName : name + "ind.vlm";
  std::ofstream(dir / idx, std::ios::binary).write(reinterpret_cast<const char*>(index.data()), 4 * index.size());
  return font;
}

const Words kSquare = {30000, 0, 0, 31000, 1000, 0, 31000, 1000, 2000, 31000, 0, 2000, 31000, 0, 0};
const Words kTriangle = {30000, 0, 0, 31000, 600, 0, 31000, 300, 900, 31000, 0, 0};
const Words kOpen = {30000, 0, 0, 31000, 500, 500};
const Words kCup = {30000, 0, 1000, 31000, 0, 0, 31000, 1000, 0, 31000, 1000, 1000};

Words ManyContours(int n) {
  Words w;
  for (int i = 0; i < n; ++i) w.insert(w.end(), {30000, static_cast<std::int16_t>(i), 0, 31000, 1, 1});
  return w;
}

std::vector<std::pair<long, long>> Points(const VlmGlyph& g) {
  std::vector<std::pair<long, long>> out;
  for (const auto& c : g.contours)
    for (const POINT& p : c) out.emplace_back(p.x, p.y);
  return out;
}

}  // namespace

TEST(VlmPreview, LoadsOnlyFontsOfTwoTo299Characters) {
  struct Case {
    int first, last, result;
  } cases[] = {{33, 154, 0}, {33, 34, 0}, {33, 33, 1}, {1, 299, 0}, {1, 300, 1}, {33, 400, 1}};
  for (const Case& c : cases) {
    VlmGlyphPreview p;
    const fs::path font = WriteFont("count" + std::to_string(c.last), c.first, c.last, {});
    EXPECT_EQ(p.LoadFontTables(font), c.result) << c.first << ".." << c.last;
    EXPECT_EQ(p.Loaded(), c.result == 0);
  }
  VlmGlyphPreview p;
  EXPECT_EQ(p.LoadFontTables(fs::path(PAVRINO_TEST_OUTPUT) / "vlm" / "missing.vlm"), 2);
}

TEST(VlmPreview, SmallFontsDrawAccentedLettersWithTheirStandIns) {
  const fs::path font = WriteFont("small", 33, 154, {{65, kSquare}, {130, kTriangle}, {142, kOpen}},
                                  {{65, 1200}, {77, 1500}, {130, 700}}, "SMALLIND.VLM");
  VlmGlyphPreview p;
  ASSERT_EQ(p.LoadFontTables(font), 0);  // the index file found in another letter case
  struct Case {
    int code, mapped;
  } cases[] = {{233, 130}, {241, 142}, {65, 65}, {243, 32}, {162, 32}, {20, 32}};
  for (const Case& c : cases) EXPECT_EQ(p.MapCharCode(c.code), c.mapped) << c.code;
  EXPECT_EQ(Points(p.DecodeGlyph(233)), Points(p.DecodeGlyph(130)));
  EXPECT_EQ(p.DecodeGlyph(233).contours.front().size(), 4u);
  EXPECT_TRUE(p.DecodeGlyph(243).Empty());
  EXPECT_EQ(p.GetCharAdvance(233), 700);
  // A space advances as an M; each character adds 1800.
  EXPECT_EQ(p.GetCharOffset("A B", 2), 1200 + 1500 + 2 * 1800);
  EXPECT_TRUE(p.DecodeGlyph(65).Closed());
  EXPECT_FALSE(p.DecodeGlyph(241).Closed());
}

TEST(VlmPreview, FullFontsDrawAndAdvanceAccentedLettersAsThemselves) {
  const fs::path font = WriteFont("full", 32, 255, {{233, kSquare}, {130, kTriangle}}, {{233, 1111}, {130, 700}});
  VlmGlyphPreview p;
  ASSERT_EQ(p.LoadFontTables(font), 0);
  EXPECT_EQ(p.DecodeGlyph(233).contours.front().size(), 5u);  // the square, not the triangle
  EXPECT_EQ(p.GetCharAdvance(233), 1111);
  // The last code's glyph runs to the end of the file.
  const fs::path last = WriteFont("last", 32, 255, {{255, kTriangle}});
  ASSERT_EQ(p.LoadFontTables(last), 0);
  EXPECT_EQ(p.GetGlyphSize(255), static_cast<int>(kTriangle.size()));
  EXPECT_EQ(p.DecodeGlyph(255).contours.front().size(), 4u);
}

TEST(VlmPreview, DamagedGlyphsGiveShorterOutlinesNeverReadsOutside) {
  const Words lineFirst = {31000, 100, 100, 31000, 200, 100};
  const Words cut = {30000, 0, 0, 31000, 500};  // the last operand is missing
  const Words curve = {30000, 0, 0, 32000, 0, 1000, 1000, 1000, 1000, 0, 28000, 500, -500, 0, 0};
  const fs::path font = WriteFont("damaged", 33, 154,
                                  {{66, lineFirst}, {67, ManyContours(250)}, {68, cut}, {69, curve}});
  VlmGlyphPreview p;
  ASSERT_EQ(p.LoadFontTables(font), 0);
  // A line before any move starts its contour at the origin.
  const VlmGlyph b = p.DecodeGlyph('B');
  ASSERT_EQ(b.contours.size(), 1u);
  EXPECT_EQ(b.contours[0].size(), 3u);
  EXPECT_EQ(b.contours[0][0].x, 0);
  EXPECT_EQ(b.contours[0][2].x, 200);
  // At most 200 contours.
  EXPECT_EQ(p.DecodeGlyph('C').contours.size(), 200u);
  // An operand past the glyph ends it.
  const VlmGlyph d = p.DecodeGlyph('D');
  ASSERT_EQ(d.contours.size(), 1u);
  EXPECT_EQ(d.contours[0].size(), 1u);
  // Curves: 19 points each after the current point.
  const VlmGlyph e = p.DecodeGlyph('E');
  ASSERT_EQ(e.contours.size(), 1u);
  EXPECT_EQ(e.contours[0].size(), 1u + 19u + 19u);
  EXPECT_EQ(e.contours[0].back().x, 0);
  EXPECT_NEAR(e.maxY, 750, 5);
  EXPECT_NEAR(e.minY, -250, 5);

  // An index pointing past the end of the file.
  const fs::path dir = fs::path(PAVRINO_TEST_OUTPUT) / "vlm";
  std::vector<std::int32_t> index(122, 0);
  index[65 - 33] = 1 << 28;
  index[66 - 33] = (1 << 28) + 50;
  std::ofstream(dir / "damagedind.vlm", std::ios::binary).write(reinterpret_cast<const char*>(index.data()), 4 * 122);
  ASSERT_EQ(p.LoadFontTables(font), 0);
  EXPECT_TRUE(p.DecodeGlyph('A').Empty());
  EXPECT_TRUE(p.DecodeGlyph('B').Empty());  // its size is negative
}

TEST(VlmPreview, PlacesGlyphsInTheirBoxes) {
  VlmGlyph square;
  square.contours = {{{0, 0}, {1000, 0}, {1000, 2000}, {0, 2000}, {0, 0}}};
  square.minX = square.minY = 0;
  square.maxX = 1000;
  square.maxY = 2000;
  // 20000 font units span the box's height, y = 0 on its bottom edge.
  const auto line = VlmGlyphPreview::PlaceInLine(square, CRect(10, 0, 110, 100), 1000);
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(line[0][0].x, 15);
  EXPECT_EQ(line[0][0].y, 100);
  EXPECT_EQ(line[0][2].x, 20);
  EXPECT_EQ(line[0][2].y, 90);
  // The big character fills its box, centred.
  const auto big = VlmGlyphPreview::PlaceBig(square, CRect(0, 0, 120, 120));
  EXPECT_EQ(big[0][0].x, 48);
  EXPECT_EQ(big[0][0].y, 110);
  EXPECT_EQ(big[0][2].x, 73);
  EXPECT_EQ(big[0][2].y, 10);
  // A flat or single-point outline stays inside the box.
  VlmGlyph flat;
  flat.contours = {{{0, 5}, {800, 5}}};
  flat.minX = 0, flat.maxX = 800, flat.minY = flat.maxY = 5;
  VlmGlyph dot;
  dot.contours = {{{7, 7}}};
  dot.minX = dot.maxX = dot.minY = dot.maxY = 7;
  for (const VlmGlyph* g : {&flat, &dot}) {
    const auto placed = VlmGlyphPreview::PlaceBig(*g, CRect(0, 0, 120, 120));
    ASSERT_EQ(placed.size(), 1u);
    for (const POINT& pt : placed[0]) {
      EXPECT_GE(pt.x, 0);
      EXPECT_LE(pt.x, 120);
      EXPECT_GE(pt.y, 0);
      EXPECT_LE(pt.y, 120);
    }
  }
}

TEST(VlmPreview, ClosedGlyphsAreFilledOpenOnesDrawnAsLines) {
  const fs::path font = WriteFont("paint", 33, 154, {{65, kSquare}, {66, kCup}});
  VlmGlyphPreview p;
  ASSERT_EQ(p.LoadFontTables(font), 0);
  for (int code : {65, 66}) {
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      auto dc = CreateImageDC(&image);
      ASSERT_TRUE(p.DrawVlmGlyph(dc.get(), code, false, "", 0, CRect(0, 0, 120, 120)));
    }
    // The middle of the big character: inked for the filled square only.
    const bool inked = qGray(image.pixel(60, 60)) < 50;
    EXPECT_EQ(inked, code == 65) << code;
    int dark = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 120; ++x) dark += qGray(image.pixel(x, y)) < 50;
    EXPECT_GT(dark, 20) << code;
  }
  // The sample line: the glyph at its offset.
  QImage line(200, 50, QImage::Format_RGB32);
  line.fill(Qt::white);
  {
    auto dc = CreateImageDC(&line);
    EXPECT_TRUE(p.DrawVlmGlyph(dc.get(), 'A', true, "AA", 1, CRect(0, 0, 200, 50)));
    EXPECT_FALSE(p.DrawVlmGlyph(dc.get(), ' ', true, "A ", 1, CRect(0, 0, 200, 50)));
  }
  int left = 0, all = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool dark = qGray(line.pixel(x, y)) < 50;
      all += dark;
      left += dark && x < 4;
    }
  EXPECT_GT(all, 0);
  EXPECT_EQ(left, 0);  // the second character stands after the first
}

}  // namespace vlm_preview_test
