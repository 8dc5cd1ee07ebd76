/*
 * Loads a vector font and its companion index file into memory, decodes one glyph at a time from
 * the font's 16-bit words into contours of points, scales those contours into a box and draws them
 * through GDI. LoadFontTables has to succeed first, since a decode with no widths loaded gives an
 * empty glyph. From a character code, the path runs through the index table to a word offset and a
 * size, then through the opcode loop of DecodeGlyph to PlaceInLine or PlaceBig, and ends in Paint.
 * The placement and paint steps are static and use just their arguments; the lookups share the
 * tables filled by the load.
 */
#include "fonts/vlm_preview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "geometry/scalcul.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"

namespace fs = std::filesystem;

namespace fonts {

namespace {

constexpr int kKerningEntries = 58 * 58;
constexpr std::uint64_t kMaxFileBytes = 64ull << 20;

// Reads a whole file into out; a file above 64 MiB is refused before it is opened, so a wrong path
// cannot fill memory. Reaching the end of the file is not a failure, so the final test looks at
// the bad bit alone.
bool ReadFile(const fs::path& file, std::vector<std::uint8_t>& out) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec || size > kMaxFileBytes) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The index file beside the font: its name without the extension, then
// "IND.VLM", in any letter case.
fs::path IndexFileOf(const fs::path& font) {
  std::string name = font.filename().string();
  // The last four characters are taken as the extension, so "ABC.VLM" gives "ABCIND.VLM"; a
  // shorter name would make the subtraction wrap around.
  if (name.size() < 4) return {};
  CString wanted = CString::FromUtf8(name.substr(0, name.size() - 4) + "IND.VLM");
  wanted.MakeUpper();
  std::error_code ec;
  const fs::path folder = font.has_parent_path() ? font.parent_path() : fs::path(".");
  // The error_code forms keep an unreadable folder from throwing; it ends the search as if there
  // were no index file.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    CString n = CString::FromUtf8(it->path().filename().string());
    n.MakeUpper();
    if (n == wanted) return it->path();
  }
  return {};
}

// Reads a signed little-endian word at a byte position: bytes 0x30 0x75 give 0x7530, or 30000. A
// position past the end gives 0, which is how a truncated file yields zero widths and kernings.
std::int16_t Word(const std::vector<std::uint8_t>& d, std::size_t at) {
  if (at + 2 > d.size()) return 0;
  return static_cast<std::int16_t>(d[at] | (d[at + 1] << 8));
}

enum class Op { kNone, kMove, kLine, kCubic, kQuad };

// Sorts the opcode words by the operands they take; any other word becomes kNone, which the
// decoder steps over one word at a time.
Op OpOf(int w) {
  switch (w) {
    case 29998: case 29999: case 30000: case 30002: return Op::kMove;
    case 30003: case 31000: case 31001: case 31003: return Op::kLine;
    case 32000: case 32001: return Op::kCubic;
    case 28000: return Op::kQuad;
    default: return Op::kNone;
  }
}

}  // namespace

bool VlmGlyph::Closed() const {
  // Compares exact integer points. A contour of one point counts as closed, and a glyph without
  // contours answers true.
  for (const auto& c : contours)
    if (c.empty() || c.front().x != c.back().x || c.front().y != c.back().y) return false;
  return true;
}

int VlmGlyphPreview::LoadFontTables(const fs::path& font) {
  // The old tables go first, so a load that fails leaves Loaded() false rather than the previous
  // font in place.
  FreeFontTables();
  std::vector<std::uint8_t> data;
  if (!ReadFile(font, data) || data.size() < 4) return 2;
  // The first two words are the code range with their signs dropped: -32 and 255 give 32..255, a
  // count of 224.
  const int first = std::abs(static_cast<int>(Word(data, 0)));
  const int last = std::abs(static_cast<int>(Word(data, 2)));
  const int count = static_cast<std::int16_t>(last - first + 1);
  if (count < 2 || count > kMaxCount) return 1;
  first_ = first;
  last_ = last;
  widths_.resize(static_cast<std::size_t>(count));
  // Widths start at byte 4 and the kerning block follows them directly, at byte 4 + 2 * count.
  for (int i = 0; i < count; ++i) widths_[i] = Word(data, 4 + 2 * static_cast<std::size_t>(i));
  kerning_.resize(kKerningEntries);
  for (int i = 0; i < kKerningEntries; ++i) kerning_[i] = Word(data, 4 + 2 * static_cast<std::size_t>(count + i));
  // -1 marks a code without an index entry. With no index file all entries stay -1, so the font
  // loads and has widths, but each glyph comes out with no words.
  index_.assign(static_cast<std::size_t>(count), -1);
  std::vector<std::uint8_t> index;
  const fs::path indexFile = IndexFileOf(font);
  if (!indexFile.empty() && ReadFile(indexFile, index))
    for (int i = 0; i < count && 4 * static_cast<std::size_t>(i) + 4 <= index.size(); ++i)
      std::memcpy(&index_[i], index.data() + 4 * static_cast<std::size_t>(i), 4);
  // The bytes are kept whole because index entries count words from the start of the file, header
  // and tables included.
  data_ = std::move(data);
  return 0;
}

void VlmGlyphPreview::FreeFontTables() {
  data_.clear();
  widths_.clear();
  kerning_.clear();
  index_.clear();
  first_ = last_ = 0;
}

int VlmGlyphPreview::MapCharCode(int code, int first, int last) {
  static const int table[][2] = {
      {162, 155}, {196, 142}, {197, 143}, {198, 146}, {199, 128}, {201, 144}, {207, 139}, {209, 143},
      {210, 149}, {212, 147}, {214, 153}, {220, 154}, {224, 133}, {225, 160}, {226, 131}, {228, 132},
      {229, 134}, {230, 145}, {231, 135}, {232, 138}, {233, 130}, {234, 136}, {235, 137}, {236, 141},
      {238, 140}, {239, 139}, {241, 142}, {242, 149}, {243, 162}, {244, 147}, {246, 148}, {249, 151},
      {250, 163}, {251, 150}, {252, 129}, {255, 152}};
  // Codes absent from the table pass through unchanged. In a font of 32..154, 233 becomes 130,
  // while 243 becomes 162, lies outside the font and ends as 32. That 32 may itself lie below
  // first, so callers test the range again.
  int mapped = code;
  for (const auto& row : table)
    if (row[0] == code) {
      mapped = row[1];
      break;
    }
  if (mapped > last || mapped < first) return 32;
  return mapped;
}

int VlmGlyphPreview::GetCharAdvance(int character) const {
  if (widths_.empty()) return 0;
  // Mapped as the glyph is drawn: a font of all the codes draws é as its own
  // glyph and advances by that glyph's width.
  const int code = last_ < 155 ? MapCharCode(character) : character;
  if (code < first_ || code > last_) return 0;
  const int w = widths_[static_cast<std::size_t>(code - first_)];
  return w < 0 ? 0 : w;
}

int VlmGlyphPreview::GetCharOffset(const CString& sample, int index) const {
  long long x = 0;
  for (int i = 0; i < index && i < sample.GetLength(); ++i) {
    // The unsigned cast keeps accented letters positive: byte 0xE9 is 233 and not -23.
    const int c = static_cast<unsigned char>(sample.GetAt(i));
    x += GetCharAdvance(c == ' ' ? 'M' : c);
  }
  // Each earlier character adds a gap of 1800 units (15000 * 0.12) on top of its advance, so index
  // 2 adds 3600.
  x += static_cast<int>(index * 15000 * 0.12);
  return static_cast<int>(std::clamp<long long>(x, -2000000000LL, 2000000000LL));
}

int VlmGlyphPreview::GetGlyphOffset(int code) const {
  if (index_.empty() || code < first_ || code > last_) return 0;
  const int entry = index_[static_cast<std::size_t>(code - first_)];
  // A missing entry falls back to the first glyph's offset; that is negative too when the index is
  // empty of data, and ReadGlyphWords then gives nothing.
  return entry < 0 ? index_.front() : entry;
}

int VlmGlyphPreview::GetGlyphSize(int code) const {
  if (code == 32 || index_.empty() || code < first_ || code > last_) return 0;
  const int entry = index_[static_cast<std::size_t>(code - first_)];
  // The last code has no following entry to subtract from, so its glyph runs to the end of the
  // file, counted in words.
  if (code == last_ || code == 1) return entry > 0 ? static_cast<int>(data_.size() / 2) - entry : 0;
  // A glyph ends where the next one starts: entries 5000 and 5120 give 120 words. Entries out of
  // order give a negative size, which callers take as no glyph.
  const long long size = static_cast<long long>(index_[static_cast<std::size_t>(code - first_ + 1)]) - entry;
  return static_cast<int>(std::clamp<long long>(size, -1, 2000000000LL));
}

std::vector<std::int16_t> VlmGlyphPreview::ReadGlyphWords(int code) const {
  std::vector<std::int16_t> words;
  const int size = GetGlyphSize(code);
  const long long offset = GetGlyphOffset(code);
  if (size <= 0 || offset < 0) return words;
  // Offsets count 16-bit words while data_ holds bytes, hence the doubling.
  const std::size_t start = static_cast<std::size_t>(offset) * 2;
  if (start >= data_.size()) return words;
  const std::size_t available = (data_.size() - start) / 2;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), available);
  words.resize(n);
  for (std::size_t i = 0; i < n; ++i) words[i] = Word(data_, start + 2 * i);
  return words;
}

VlmGlyph VlmGlyphPreview::DecodeGlyph(int code) const {
  VlmGlyph g;
  if (!Loaded()) return g;
  if (last_ < 155) code = MapCharCode(code);
  if (code < first_ || code > last_) return g;
  const int size = GetGlyphSize(code);
  if (size < 1 || size > kMaxGlyphWords) return g;
  const std::vector<std::int16_t> w = ReadGlyphWords(code);
  const std::size_t n = w.size();
  POINT current{0, 0};
  bool full = false;
  auto add = [&](long x, long y) {
    // Once the contour limit is met, points are dropped here; without this, the lines of a
    // left-out contour would be joined to the last one kept.
    if (full) return;
    g.contours.back().push_back(POINT{static_cast<LONG>(x), static_cast<LONG>(y)});
    g.minX = std::min(g.minX, x);
    g.maxX = std::max(g.maxX, x);
    g.minY = std::min(g.minY, y);
    g.maxY = std::max(g.maxY, y);
  };
  // A line or curve before any move starts its contour at the current point.
  auto ensureContour = [&] {
    if (!g.contours.empty() || full) return;
    g.contours.emplace_back();
    add(current.x, current.y);
  };
  for (std::size_t p = 0; p < n; ++p) {
    const Op op = OpOf(w[p]);
    const std::size_t operands = op == Op::kMove || op == Op::kLine ? 2 : op == Op::kCubic ? 6 : op == Op::kQuad ? 4 : 0;
    if (op == Op::kNone) continue;
    if (p + operands >= n) break;  // the operands would lie past the glyph
    if (op == Op::kMove) {
      if (static_cast<int>(g.contours.size()) >= kMaxContours) {
        full = true;  // further contours are left out
      } else {
        g.contours.emplace_back();
        add(w[p + 1], w[p + 2]);
      }
    } else if (op == Op::kLine) {
      ensureContour();
      add(w[p + 1], w[p + 2]);
    } else {
      ensureContour();
      CPoint ctrl[4] = {CPoint(current.x, current.y)};
      const int k = op == Op::kCubic ? 4 : 3;
      // Operands are x, y pairs after the opcode: for a cubic, control points 1 to 3 are words p+1
      // to p+6, and the current point is control point 0.
      for (int i = 1; i < k; ++i) ctrl[i] = CPoint(w[p + 2 * i - 1], w[p + 2 * i]);
      CPoint out[20];
      SCalcul::EvalBezierPoints(ctrl, k, out, 20);
      // Starts at 1 because the contour already ends at the curve's first point.
      for (int i = 1; i < 20; ++i) add(out[i].x, out[i].y);
    }
    current = POINT{w[p + operands - 1], w[p + operands]};
    // Skips the operands, as a coordinate may have the same value as an opcode.
    p += operands;
  }
  if (g.contours.empty()) g = VlmGlyph{};
  return g;
}

std::vector<std::vector<POINT>> VlmGlyphPreview::PlaceInLine(const VlmGlyph& glyph, const CRect& box, int x0) {
  CRect b = box;
  b.NormalizeRect();
  std::vector<std::vector<POINT>> out;
  // A box of no height would make the scale below zero and the divisions by it meaningless.
  if (b.bottom == b.top) return out;
  // Font units per pixel, used for x and y alike: in a box 100 high s is 200, so y = 4000 lies 20
  // pixels above the bottom. The box width plays no part, and text may run past its right edge.
  const double s = 20000.0 / (b.bottom - b.top);
  for (const auto& c : glyph.contours) {
    auto& o = out.emplace_back();
    for (const POINT& p : c)
      o.push_back(POINT{static_cast<LONG>(static_cast<long>(std::floor((p.x + static_cast<double>(x0)) / s)) + b.left),
                        static_cast<LONG>(b.bottom - static_cast<long>(std::floor(p.y / s)))});
  }
  return out;
}

std::vector<std::vector<POINT>> VlmGlyphPreview::PlaceBig(const VlmGlyph& glyph, const CRect& box) {
  CRect b = box;
  b.NormalizeRect();
  std::vector<std::vector<POINT>> out;
  // The bounds of an empty glyph are still inverted (minimum above maximum) and cannot be scaled.
  if (glyph.Empty()) return out;
  const double W = static_cast<double>(glyph.maxX) - glyph.minX;
  const double H = static_cast<double>(glyph.maxY) - glyph.minY;
  const double M = std::max(W, H);
  if (M <= 0) {
    // A single point: at the centre of the box.
    for (const auto& c : glyph.contours)
      out.emplace_back(c.size(), POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2});
    return out;
  }
  // The outline fills the box in both directions; an outline of no height
  // (a flat line) keeps one scale for both.
  double kx = 1, ky = 1;
  if (H > 0) {
    const double r = W / H;
    if (r > 1)
      ky = r;
    else
      kx = r;
  }
  // The factor 1.2 leaves a margin: in a box 120 wide, a glyph wider than it is tall spans 100
  // pixels.
  const double d = 1.2 * M;
  const double sx = (b.right - b.left) / d * kx;
  const double sy = (b.bottom - b.top) / d * ky;
  const long cx = (b.left + b.right) / 2 - static_cast<long>(std::floor(W / 2 * sx));
  const long cy = (b.top + b.bottom) / 2 - static_cast<long>(std::floor(H / 2 * sy));
  for (const auto& c : glyph.contours) {
    auto& o = out.emplace_back();
    for (const POINT& p : c)
      o.push_back(POINT{static_cast<LONG>(std::floor((p.x - glyph.minX) * sx + cx)),
                        static_cast<LONG>(std::floor((glyph.maxY - p.y) * sy + cy))});
  }
  return out;
}

void VlmGlyphPreview::Paint(CDC* dc, const std::vector<std::vector<POINT>>& contours, bool closed) {
  if (!dc || contours.empty()) return;
  CPen pen(PS_SOLID, 0, RGB(1, 1, 1));
  CBrush brush(RGB(1, 1, 1));
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  std::vector<POINT> all;
  std::vector<INT> counts;
  // The same counts twice, since PolyPolygon takes INT and PolyPolyline takes DWORD.
  std::vector<DWORD> lineCounts;
  for (const auto& c : contours) {
    all.insert(all.end(), c.begin(), c.end());
    counts.push_back(static_cast<INT>(c.size()));
    lineCounts.push_back(static_cast<DWORD>(c.size()));
  }
  if (contours.size() == 1) {
    if (closed)
      dc->Polygon(all.data(), static_cast<int>(all.size()));
    else
      dc->Polyline(all.data(), static_cast<int>(all.size()));
  } else if (closed) {
    // All contours go in one call so that the fill mode can leave inner contours as holes;
    // separate polygons would fill them in.
    dc->PolyPolygon(all.data(), counts.data(), static_cast<int>(counts.size()));
  } else {
    dc->PolyPolyline(all.data(), lineCounts.data(), static_cast<int>(lineCounts.size()));
  }
  // The old objects go back before pen and brush are destroyed at the end of the scope, as GDI
  // objects must not be deleted while selected.
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

bool VlmGlyphPreview::DrawVlmGlyph(CDC* dc, int code, bool inLine, const CString& sample, int index,
                                   const CRect& box) const {
  const VlmGlyph g = DecodeGlyph(code);
  if (g.Empty()) return false;
  const auto placed = inLine ? PlaceInLine(g, box, GetCharOffset(sample, index)) : PlaceBig(g, box);
  Paint(dc, placed, g.Closed());
  return !placed.empty();
}

}  // namespace fonts
