// Makes a vector font (font file and index file) of the codes 33 to 155 from
// the outlines of a TrueType face, for the font maker's template and the
// program's standard font. Quadratic curves become the equal cubic curves.
// A last code above 155 gives a font of the Windows code page up to it, whose
// codes the texts use unchanged: the standard font thus has the accented
// letters, the ligatures, the euro and the guillemets of French signs (a font
// that ends at 155 is read as one laid out in the DOS code page).
//
//   make_vlm_font <face.ttf> <font.vlm> <index.vlm> [last code]
//
// The letter H is 12192 font words high, one inch in a text of unit size as
// the capitals of a TrueType text are; the glyph origin is (4064, 5473).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kFirst = 33;
constexpr int kLastDefault = 155;
constexpr int kKerningEntries = 58 * 58;
constexpr int kOriginX = 4064;
constexpr int kOriginY = 5473;

// Windows-1252 codes 128 to 159 (0: unassigned).
constexpr unsigned kHigh[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
                                0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

unsigned Unicode(int code) {
  if (code >= 128 && code < 160) return kHigh[code - 128];
  if (code == 127) return 0;
  return static_cast<unsigned>(code);
}

struct Writer {
  std::vector<std::int16_t> words;
  double scale = 1.0;
  FT_Vector last{};
  bool failed = false;

  void Point(const FT_Vector& p) { Point(static_cast<double>(p.x), static_cast<double>(p.y)); }
  void Point(double x, double y) {
    const long fx = std::lround(x * scale) + kOriginX;
    const long fy = std::lround(y * scale) + kOriginY;
    // Words from 30000 up mark the outline's moves, lines and curves.
    if (fx < -32768 || fx >= 30000 || fy < -32768 || fy >= 30000) failed = true;
    words.push_back(static_cast<std::int16_t>(fx));
    words.push_back(static_cast<std::int16_t>(fy));
  }
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* w = static_cast<Writer*>(user);
  w->words.push_back(30000);
  w->Point(*to);
  w->last = *to;
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto* w = static_cast<Writer*>(user);
  w->words.push_back(31000);
  w->Point(*to);
  w->last = *to;
  return 0;
}

int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto* w = static_cast<Writer*>(user);
  const double x0 = static_cast<double>(w->last.x), y0 = static_cast<double>(w->last.y);
  const double cx = static_cast<double>(c->x), cy = static_cast<double>(c->y);
  const double x3 = static_cast<double>(to->x), y3 = static_cast<double>(to->y);
  w->words.push_back(32000);
  w->Point(x0 + 2.0 / 3.0 * (cx - x0), y0 + 2.0 / 3.0 * (cy - y0));
  w->Point(x3 + 2.0 / 3.0 * (cx - x3), y3 + 2.0 / 3.0 * (cy - y3));
  w->Point(*to);
  w->last = *to;
  return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* w = static_cast<Writer*>(user);
  w->words.push_back(32000);
  w->Point(*c1);
  w->Point(*c2);
  w->Point(*to);
  w->last = *to;
  return 0;
}

template <typename T>
bool WriteFile(const std::string& path, const std::vector<T>& data) {
  const std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (T v : data)
      for (std::size_t i = 0; i < sizeof(T); ++i)
        out.put(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
    if (!out.flush()) return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: %s face.ttf font.vlm index.vlm [last code]\n", argv[0]);
    return 2;
  }
  const int lastCode = argc == 5 ? std::atoi(argv[4]) : kLastDefault;
  if (lastCode < kLastDefault || lastCode > 255) {
    std::fprintf(stderr, "the last code lies from %d to 255\n", kLastDefault);
    return 2;
  }
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &face)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  if (!FT_IS_SCALABLE(face) || FT_Load_Char(face, 'H', FT_LOAD_NO_SCALE)) {
    std::fprintf(stderr, "%s has no scalable letter H\n", argv[1]);
    return 1;
  }
  FT_BBox box;
  FT_Outline_Get_CBox(&face->glyph->outline, &box);
  const double capHeight = static_cast<double>(box.yMax);
  if (capHeight <= 0) return 1;
  const double scale = 12192.0 / capHeight;

  const int count = lastCode - kFirst + 1;
  std::vector<std::int16_t> font;
  font.push_back(kFirst);
  font.push_back(lastCode);
  font.resize(2 + static_cast<std::size_t>(count) + kKerningEntries, 0);
  std::vector<std::int32_t> index;
  FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  for (int code = kFirst; code <= lastCode; ++code) {
    index.push_back(static_cast<std::int32_t>(font.size()));
    const unsigned u = Unicode(code);
    const FT_UInt g = u ? FT_Get_Char_Index(face, u) : 0;
    if (!g || FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE)) continue;
    Writer w;
    w.scale = scale;
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Decompose(&face->glyph->outline, &funcs, &w);
    if (w.failed) {
      std::fprintf(stderr, "code %d lies outside the font's grid\n", code);
      return 1;
    }
    font[2 + static_cast<std::size_t>(code - kFirst)] =
        static_cast<std::int16_t>(std::lround(static_cast<double>(face->glyph->metrics.horiAdvance) * scale));
    font.insert(font.end(), w.words.begin(), w.words.end());
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  if (!WriteFile(argv[2], font) || !WriteFile(argv[3], index)) {
    std::fprintf(stderr, "cannot write the font\n");
    return 1;
  }
  return 0;
}
