// Font calls on a device context, answered by FreeType and fontconfig.
#include "platform/gfx/ttfont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

#include "platform/cstring.h"

namespace {

// ---------------------------------------------------------------- faces

struct GlyphData {
  // Set on the first load attempt, even a failed one, so a glyph that cannot be loaded is not
  // tried again.
  bool loaded = false;
  bool cubic = false;             // the outline holds cubic arcs
  int advance = 0;                // font units
  std::vector<FT_Vector> points;  // font units
  std::vector<char> tags;
  // Index of the last point of each contour, inclusive; the next contour starts one after it.
  std::vector<short> contourEnds;
  FT_Pos xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  // Stays true for a glyph without contours, such as a space, and after a failed load; the box
  // fields then mean nothing.
  bool empty = true;
};

// One kerning pair, keyed by Windows-1252 codes rather than glyph indices.
struct KernEntry {
  WORD first, second;
  int value;  // font units
};

// An open font file with its metrics in font units, its glyphs and its kerning pairs, the last two
// filled on first use. It owns the FreeType handle.
struct Face {
  FT_Face face = nullptr;
  bool symbol = false;
  bool scalable = false;
  double upem = 2048;
  // Signs differ: typoDescent is kept as the font gives it, normally negative, while winDescent
  // and hheaDescent count downwards as positive.
  double typoAscent = 0, typoDescent = 0, lineGap = 0;
  double winAscent = 0, winDescent = 0;
  double hheaAscent = 0, hheaDescent = 0, hheaGap = 0;
  double avgWidth = 0, maxWidth = 0;
  // Indexed by the low byte of the character code.
  GlyphData glyphs[256];
  bool kernRead = false;
  std::vector<KernEntry> kerning;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

// Started on first use. It stays null when FreeType cannot start, which OpenFace tests before
// opening anything.
FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// Outcome of a font lookup. With ok false there is no usable file; such failures are cached like
// successes.
struct Match {
  std::string family;  // Windows-1252
  std::string file;
  int index = 0;
  bool ok = false;
};

std::string Lower(std::string s) {
  // The cast keeps bytes above 127 from reaching tolower as negative values, which would be
  // undefined.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string FaceNameOf(const LOGFONTA& lf) {
  // The name field may fill all 32 bytes without a terminator; the zeroed 33rd byte supplies one.
  char face[33] = {};
  for (int i = 0; i < 32 && lf.lfFaceName[i]; ++i) face[i] = lf.lfFaceName[i];
  return face;
}

// Asks fontconfig for the closest scalable font. The family found can differ from the one
// requested, so the result carries the name of the font really chosen.
Match FontconfigMatch(const std::string& faceCp1252, int weight, bool italic) {
  Match m;
  FcInit();
  FcPattern* pattern = FcPatternCreate();
  const std::string family = faceCp1252.empty() ? std::string("sans-serif") : CString(faceCp1252).ToUtf8();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Fontconfig has its own weight scale, so the 100 to 900 style value is converted; a weight of
  // zero or less counts as 400.
  FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(weight > 0 ? weight : 400));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions have to run before FcFontMatch, which expects a pattern with the configured
  // aliases and defaults filled in.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match) {
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      // The strings belong to the matched pattern, so they are copied before it is destroyed.
      m.file = reinterpret_cast<const char*>(file);
      if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) m.index = index;
      if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch)
        m.family = CString::FromUtf8(reinterpret_cast<const char*>(fam)).str();
      m.ok = true;
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return m;
}

const Match& ResolveCachedByName(const LOGFONTA& lf);

// Callers ask for the same font many times in a row; the last answer is
// kept beside the table.
const Match& ResolveCached(const LOGFONTA& lf) {
  static thread_local LOGFONTA lastFont{};
  static thread_local const Match* last = nullptr;
  // Only name, weight and italic choose the file, so a change of height still hits this shortcut.
  // The name is compared with a limit of 32 because it may lack a terminator.
  if (last && lastFont.lfWeight == lf.lfWeight && (lastFont.lfItalic != 0) == (lf.lfItalic != 0) &&
      std::strncmp(lastFont.lfFaceName, lf.lfFaceName, 32) == 0)
    return *last;
  const Match& m = ResolveCachedByName(lf);
  lastFont = lf;
  last = &m;
  return m;
}

const Match& ResolveCachedByName(const LOGFONTA& lf) {
  // Entries are not erased, and an unordered_map keeps references to its elements valid when it
  // grows; the pointer held by ResolveCached depends on both.
  static std::unordered_map<std::string, Match> cache;
  const int weight = lf.lfWeight > 0 ? lf.lfWeight : 400;
  // Name case and an unset weight are levelled out: "Arial" with weight 0 and no italic becomes
  // "arial|400|0".
  const std::string key = Lower(FaceNameOf(lf)) + '|' + std::to_string(weight) + '|' + (lf.lfItalic ? '1' : '0');
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  Match m = FontconfigMatch(FaceNameOf(lf), weight, lf.lfItalic != 0);
  return cache.emplace(key, std::move(m)).first->second;
}

void ReadFaceMetrics(Face& f) {
  FT_Face face = f.face;
  f.scalable = FT_IS_SCALABLE(face);
  f.upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  f.hheaAscent = face->ascender;
  // FreeType gives the descender as negative below the baseline; it is turned positive here.
  f.hheaDescent = -face->descender;
  // The gap is what the line height leaves after ascent and descent: 2400 - 1900 + (-483) = 17. A
  // negative remainder becomes 0.
  f.hheaGap = std::max<FT_Short>(0, static_cast<FT_Short>(face->height - face->ascender + face->descender));
  f.maxWidth = face->max_advance_width;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType marks a font that has no OS/2 table with version 0xFFFF.
  if (os2 && os2->version != 0xFFFF) {
    f.typoAscent = os2->sTypoAscender;
    f.typoDescent = os2->sTypoDescender;
    f.lineGap = os2->sTypoLineGap;
    f.winAscent = os2->usWinAscent;
    f.winDescent = os2->usWinDescent;
    f.avgWidth = os2->xAvgCharWidth;
  }
  // When the OS/2 values are absent or both zero, the general ascender and descender stand in, so
  // the cell height used by ScaleFor is not needlessly zero.
  if (f.typoAscent == 0 && f.typoDescent == 0) {
    f.typoAscent = face->ascender;
    f.typoDescent = face->descender;
  }
  if (f.winAscent == 0 && f.winDescent == 0) {
    f.winAscent = f.hheaAscent;
    f.winDescent = f.hheaDescent;
  }
  if (f.avgWidth == 0) f.avgWidth = f.upem / 2;
}

// Opens each file and face index once and keeps it. A failed open is stored too, as a Face with no
// handle and scalable false. The first call then returns null but later calls return that record,
// so callers must test scalable as SelectedFace does.
Face* OpenFace(const std::string& file, int index) {
  static std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces;
  const auto key = std::make_pair(file, index);
  auto it = faces.find(key);
  if (it != faces.end()) return it->second.get();
  auto f = std::make_unique<Face>();
  Face* result = nullptr;
  if (Library() && FT_New_Face(Library(), file.c_str(), index, &f->face) == 0) {
    bool unicode = false, symbol = false;
    // A Unicode map wins when the font has both; the symbol flag is set only when the symbol map
    // is the one in use, because GlyphIndex chooses its codes by it.
    for (int i = 0; i < f->face->num_charmaps; ++i) {
      if (f->face->charmaps[i]->encoding == FT_ENCODING_UNICODE) unicode = true;
      if (f->face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) symbol = true;
    }
    if (unicode) {
      FT_Select_Charmap(f->face, FT_ENCODING_UNICODE);
    } else if (symbol) {
      FT_Select_Charmap(f->face, FT_ENCODING_MS_SYMBOL);
      f->symbol = true;
    }
    ReadFaceMetrics(*f);
    result = f.get();
  } else {
    // The destructor closes any non-null handle, so it must be null after a failed open.
    f->face = nullptr;
  }
  // Moving the unique_ptr does not move the Face, so result stays valid.
  faces.emplace(key, std::move(f));
  return result;
}

// The face of the font selected in the context.
Face* SelectedFace(CDC* dc, LOGFONTA* lfOut) {
  // Null covers every way to fail: no context, no font, no match, or a face that is not scalable.
  // lfOut is written only on success.
  if (!dc) return nullptr;
  CFont* font = dc->GetCurrentFont();
  LOGFONTA lf{};
  if (!font || font->GetLogFont(&lf) == 0) return nullptr;
  const Match& m = ResolveCached(lf);
  if (!m.ok) return nullptr;
  Face* f = OpenFace(m.file, m.index);
  if (!f || !f->scalable) return nullptr;
  if (lfOut) *lfOut = lf;
  return f;
}

// Logical units per font unit for the font's height.
double ScaleFor(const Face& f, const LOGFONTA& lf) {
  // A negative height gives the em size, a positive one the whole cell. With 2048 units per em and
  // a cell of 1854 + 434 = 2288, height -100 means an em of 100, but height 100 means 100 * 2048 /
  // 2288, about 89.5.
  double em;
  if (lf.lfHeight < 0) {
    em = -static_cast<double>(lf.lfHeight);
  } else if (lf.lfHeight > 0) {
    const double cell = f.winAscent + f.winDescent;
    em = cell > 0 ? lf.lfHeight * f.upem / cell : lf.lfHeight;
  } else {
    em = 13.0;
  }
  return em / f.upem;
}

FT_UInt GlyphIndex(Face& f, UINT ch) {
  const unsigned char byte = static_cast<unsigned char>(ch & 0xFF);
  if (f.symbol) {
    // Symbol fonts usually keep their characters at 0xF000 plus the byte, so 0x41 is looked up as
    // 0xF041 first and as plain 0x41 only if that finds nothing.
    FT_UInt gi = FT_Get_Char_Index(f.face, 0xF000u + byte);
    if (gi == 0) gi = FT_Get_Char_Index(f.face, byte);
    return gi;
  }
  return FT_Get_Char_Index(f.face, cp1252::ToUnicode(byte));
}

const GlyphData& Glyph(Face& f, UINT ch) {
  // Codes above 255 are reduced to their low byte, so 0x141 and 0x41 share one entry.
  GlyphData& g = f.glyphs[ch & 0xFF];
  if (g.loaded) return g;
  g.loaded = true;
  const FT_UInt gi = GlyphIndex(f, ch);
  // Without scaling or hinting the coordinates stay in font units, so one cached outline serves
  // all heights and matrices. Index 0 is loaded as well, giving a missing character the font's
  // replacement glyph.
  if (FT_Load_Glyph(f.face, gi, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return g;
  FT_GlyphSlot slot = f.face->glyph;
  g.advance = static_cast<int>(slot->metrics.horiAdvance);
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return g;
  const FT_Outline& o = slot->outline;
  if (o.n_points <= 0 || o.n_contours <= 0) return g;
  g.points.assign(o.points, o.points + o.n_points);
  g.tags.assign(o.tags, o.tags + o.n_points);
  g.contourEnds.assign(o.contours, o.contours + o.n_contours);
  for (char t : g.tags)
    if (FT_CURVE_TAG(t) == FT_CURVE_TAG_CUBIC) g.cubic = true;
  // The box spans control points as well as points on the curve, so it can be larger than the ink.
  g.xMin = g.xMax = g.points[0].x;
  g.yMin = g.yMax = g.points[0].y;
  for (const FT_Vector& p : g.points) {
    g.xMin = std::min(g.xMin, p.x);
    g.xMax = std::max(g.xMax, p.x);
    g.yMin = std::min(g.yMin, p.y);
    g.yMax = std::max(g.yMax, p.y);
  }
  g.empty = false;
  return g;
}

// The fraction is unsigned and adds upwards: -1.25 is stored as value -2 and fract 49152.
double FixedToDouble(const FIXED& f) { return f.value + f.fract / 65536.0; }

// Linear map from font units to logical units, with s applied after the matrix. With c = 0.25 and
// the rest at default, (0,100) goes to (25,100), a slant.
struct Xform {
  double a = 1, b = 0, c = 0, d = 1;  // x' = a x + c y, y' = b x + d y (MAT2 order)
  double s = 1;
  void Map(double x, double y, double* ox, double* oy) const {
    *ox = s * (a * x + c * y);
    *oy = s * (b * x + d * y);
  }
};

bool ToFixed(double v, FIXED* out) {
  // Rounds to the nearest 1/65536 and splits the 32-bit result: -1.25 becomes -81920, whose high
  // half is -2 and low half 49152.
  const double scaled = std::floor(v * 65536.0 + 0.5);
  // Written as a negated range test so that NaN is rejected too.
  if (!(scaled >= -2147483648.0 && scaled <= 2147483647.0)) return false;
  const auto n = static_cast<std::int32_t>(scaled);
  out->fract = static_cast<WORD>(static_cast<std::uint32_t>(n) & 0xFFFFu);
  out->value = static_cast<short>(n >> 16);
  return true;
}

// Builds the byte layout of a native outline: per contour a header, then records holding a type, a
// point count and the points. Callers begin a contour, add segments and end it. A coordinate out
// of range lowers ok() for good but does not stop the writing, so ok() has to be checked before
// the bytes are used.
class OutlineWriter {
 public:
  explicit OutlineWriter(const Xform& x) : m_x(x) {}
  bool ok() const { return m_ok; }
  std::vector<unsigned char>& bytes() { return m_bytes; }

  void BeginContour(double x, double y) {
    EndContour();
    // Positions are kept as offsets, not pointers, because the vector may move its storage when it
    // grows.
    m_contourStart = m_bytes.size();
    m_bytes.resize(m_bytes.size() + sizeof(TTPOLYGONHEADER));
    TTPOLYGONHEADER h{};
    h.dwType = TT_POLYGON_TYPE;
    Point(x, y, &h.pfxStart);
    std::memcpy(&m_bytes[m_contourStart], &h, sizeof h);
    m_open = true;
  }
  void Line(double x, double y) { Add(TT_PRIM_LINE, x, y); }
  // An off-curve control point of a quadratic spline.
  void Control(double x, double y) { Add(TT_PRIM_QSPLINE, x, y, true); }
  // The on-curve end of a quadratic spline.
  void SplineEnd(double x, double y) {
    Add(TT_PRIM_QSPLINE, x, y);
    m_record = std::string::npos;  // the next control starts a new record
  }
  void EndContour() {
    if (!m_open) return;
    m_record = std::string::npos;
    // The size is known only now and goes into the header's first field. It counts the header and
    // all records: with a 16-byte header and 8-byte points, a triangle's two lines give 16 + 4 + 2
    // * 8 = 36.
    const auto cb = static_cast<DWORD>(m_bytes.size() - m_contourStart);
    std::memcpy(&m_bytes[m_contourStart], &cb, sizeof cb);
    m_open = false;
  }

 private:
  void Point(double x, double y, POINTFX* out) {
    double X, Y;
    m_x.Map(x, y, &X, &Y);
    if (!ToFixed(X, &out->x) || !ToFixed(Y, &out->y)) m_ok = false;
    // The integer part must fit the 16-bit value field.
    if (X < -32768.0 || X >= 32768.0 || Y < -32768.0 || Y >= 32768.0) m_ok = false;
  }
  void Add(WORD type, double x, double y, bool control = false) {
    (void)control;
    // Consecutive points of the same type extend one record, so three lines make a single record
    // with count 3. A change of type, or a finished spline or contour, starts a new one.
    if (m_record == std::string::npos || m_recordType != type) {
      m_record = m_bytes.size();
      m_recordType = type;
      m_bytes.resize(m_bytes.size() + 4);
      const WORD zero = 0;
      std::memcpy(&m_bytes[m_record], &type, 2);
      std::memcpy(&m_bytes[m_record + 2], &zero, 2);
    }
    POINTFX p{};
    Point(x, y, &p);
    const std::size_t at = m_bytes.size();
    m_bytes.resize(at + sizeof(POINTFX));
    std::memcpy(&m_bytes[at], &p, sizeof p);
    // The count sits at an arbitrary byte offset, so it is read and written back through memcpy.
    WORD count = 0;
    std::memcpy(&count, &m_bytes[m_record + 2], 2);
    ++count;
    std::memcpy(&m_bytes[m_record + 2], &count, 2);
  }

  Xform m_x;
  std::vector<unsigned char> m_bytes;
  std::size_t m_contourStart = 0;
  // Offset of the record being extended; npos means that none is open.
  std::size_t m_record = std::string::npos;
  WORD m_recordType = 0;
  bool m_open = false;
  bool m_ok = true;
};

struct DPoint {
  double x, y;
};

// Writes the glyph as Windows writes a native outline: every contour starts
// at an on-curve point; runs of lines and quadratic splines (consecutive
// off-curve points keep their implied midpoints); the closing line back to
// the start is left implicit, a closing curve ends on the start point.
void WriteGlyph(const GlyphData& g, OutlineWriter& w) {
  int first = 0;
  for (short endIndex : g.contourEnds) {
    const int last = endIndex;
    // Contour ends must rise and stay within the points; at the first one that does not, the
    // remaining contours are dropped.
    if (last < first || last >= static_cast<int>(g.points.size())) break;
    const int n = last - first + 1;
    // Indices wrap around the contour, since the walk may start in the middle: with n = 4 and the
    // start at 2, the walk visits 3, 4 and 5, which are points 3, 0 and 1.
    auto pt = [&](int k) {
      const FT_Vector& v = g.points[static_cast<std::size_t>(first + ((k % n) + n) % n)];
      return DPoint{static_cast<double>(v.x), static_cast<double>(v.y)};
    };
    auto tag = [&](int k) { return FT_CURVE_TAG(g.tags[static_cast<std::size_t>(first + ((k % n) + n) % n)]); };
    // Starting point.
    int startK = -1;
    for (int k = 0; k < n; ++k)
      if (tag(k) == FT_CURVE_TAG_ON) {
        startK = k;
        break;
      }
    DPoint start;
    int from;  // first index walked after the start
    int count;  // points walked
    if (startK >= 0) {
      start = pt(startK);
      from = startK + 1;
      count = n - 1;
    } else {
      // Only off-curve points: start at the midpoint of the last and the first.
      const DPoint a = pt(n - 1), b = pt(0);
      start = {(a.x + b.x) / 2, (a.y + b.y) / 2};
      from = 0;
      count = n;
    }
    w.BeginContour(start.x, start.y);
    DPoint current = start;
    // Holds cubic controls until the point that ends their curve is reached.
    std::vector<DPoint> cubic;
    bool pendingQuad = false;
    for (int i = 0; i < count; ++i) {
      const int k = from + i;
      const DPoint p = pt(k);
      const int t = tag(k);
      if (t == FT_CURVE_TAG_CUBIC) {
        cubic.push_back(p);
        continue;
      }
      if (!cubic.empty()) {
        // Cubic from current through the two controls to p, as quadratics.
        if (cubic.size() >= 2) {
          const DPoint c1 = cubic[0], c2 = cubic[1];
          const DPoint p0 = current;
          auto lerp = [](DPoint a, DPoint b, double t2) { return DPoint{a.x + (b.x - a.x) * t2, a.y + (b.y - a.y) * t2}; };
          // Halving the sides repeatedly splits the cubic at its middle into two cubics that meet
          // at mid; each is then replaced by one quadratic, which follows the curve more closely
          // than a single one would.
          const DPoint ab = lerp(p0, c1, 0.5), bc = lerp(c1, c2, 0.5), cd = lerp(c2, p, 0.5);
          const DPoint abc = lerp(ab, bc, 0.5), bcd = lerp(bc, cd, 0.5), mid = lerp(abc, bcd, 0.5);
          auto quad = [&](DPoint q0, DPoint q1, DPoint q2, DPoint q3) {
            // The quadratic control that best stands for a cubic piece: for coordinates 0, 2, 4, 6
            // it is (3 * 6 - 0 - 6) / 4 = 3, the middle of the straight run.
            const DPoint c{(3 * (q1.x + q2.x) - q0.x - q3.x) / 4, (3 * (q1.y + q2.y) - q0.y - q3.y) / 4};
            w.Control(c.x, c.y);
            w.SplineEnd(q3.x, q3.y);
          };
          if (t == FT_CURVE_TAG_ON) {
            quad(p0, ab, abc, mid);
            quad(mid, bcd, cd, p);
          }
        }
        cubic.clear();
        current = p;
        continue;
      }
      // Control points in a row go into the same record, and the next point on the curve ends it.
      if (t == FT_CURVE_TAG_CONIC) {
        w.Control(p.x, p.y);
        pendingQuad = true;
      } else if (pendingQuad) {
        w.SplineEnd(p.x, p.y);
        pendingQuad = false;
      } else {
        w.Line(p.x, p.y);
      }
      current = p;
    }
    // Closing segment back to the start.
    if (!cubic.empty()) {
      if (cubic.size() >= 2) {
        // Controls left over at the end belong to a curve back to the start; it is written as one
        // quadratic, without the split used above.
        const DPoint c{(3 * (cubic[0].x + cubic[1].x) - current.x - start.x) / 4,
                       (3 * (cubic[0].y + cubic[1].y) - current.y - start.y) / 4};
        w.Control(c.x, c.y);
        w.SplineEnd(start.x, start.y);
      }
    } else if (pendingQuad) {
      w.SplineEnd(start.x, start.y);
    }
    w.EndContour();
    first = last + 1;
  }
}

// Black box of the transformed outline.
void FillMetrics(const GlyphData& g, const Xform& x, GLYPHMETRICS* gm) {
  GLYPHMETRICS m;
  double ax, ay;
  // The advance is mapped as a vector, so a rotating matrix also yields a vertical step. Both
  // parts are clamped to fit the short fields.
  x.Map(g.advance, 0, &ax, &ay);
  m.gmCellIncX = static_cast<short>(std::clamp<long>(std::lround(ax), -32768, 32767));
  m.gmCellIncY = static_cast<short>(std::clamp<long>(std::lround(ay), -32768, 32767));
  if (g.empty) {
    // A glyph without an outline reports a 1 by 1 box at the origin instead of a zero size.
    m.gmBlackBoxX = m.gmBlackBoxY = 1;
    m.gmptGlyphOrigin = POINT{0, 0};
  } else {
    // The points are transformed before the extremes are taken, because a rotation or slant
    // changes which point is outermost.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const FT_Vector& p : g.points) {
      double X, Y;
      x.Map(static_cast<double>(p.x), static_cast<double>(p.y), &X, &Y);
      minX = std::min(minX, X);
      maxX = std::max(maxX, X);
      minY = std::min(minY, Y);
      maxY = std::max(maxY, Y);
    }
    // The box is widened to whole units: extremes of 1.2 and 7.5 become 1 and 8, a width of 7. The
    // origin is its left and top edge, with y pointing up.
    const long l = static_cast<long>(std::floor(minX)), r = static_cast<long>(std::ceil(maxX));
    const long b = static_cast<long>(std::floor(minY)), t = static_cast<long>(std::ceil(maxY));
    m.gmBlackBoxX = static_cast<UINT>(std::max(1L, r - l));
    m.gmBlackBoxY = static_cast<UINT>(std::max(1L, t - b));
    m.gmptGlyphOrigin = POINT{static_cast<LONG>(l), static_cast<LONG>(t)};
  }
  if (gm) *gm = m;
}

// Font tables store numbers with the high byte first: the bytes 1 and 2 give 258.
std::uint16_t Be16(const unsigned char* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// Format-0 horizontal pairs of the 'kern' table, in font units, mapped to
// Windows-1252 codes.
void ReadKerning(Face& f) {
  // Set before any early return, so a font without a usable table is not read again.
  f.kernRead = true;
  FT_ULong length = 0;
  // A call without a buffer only reports the table's length; fewer than 4 bytes cannot hold the
  // version and the table count.
  if (FT_Load_Sfnt_Table(f.face, TTAG_kern, 0, nullptr, &length) != 0 || length < 4) return;
  std::vector<unsigned char> t(length);
  if (FT_Load_Sfnt_Table(f.face, TTAG_kern, 0, t.data(), &length) != 0) return;
  // Glyph index -> codes.
  std::multimap<FT_UInt, WORD> codes;
  // Several codes can share a glyph, hence the multimap. Glyph 0 is skipped, as it stands for a
  // missing character.
  for (UINT c = 1; c < 256; ++c) {
    const FT_UInt gi = GlyphIndex(f, c);
    if (gi != 0) codes.emplace(gi, static_cast<WORD>(c));
  }
  std::size_t pos = 0;
  std::size_t tables = 0;
  const std::uint16_t version = Be16(&t[0]);
  if (version != 0) return;  // the Apple layout carries no Windows pairs
  tables = Be16(&t[2]);
  pos = 4;
  for (std::size_t n = 0; n < tables && pos + 6 <= t.size(); ++n) {
    const std::size_t subLength = Be16(&t[pos + 2]);
    const std::uint16_t coverage = Be16(&t[pos + 4]);
    const std::size_t body = pos + 6;
    // The 16-bit length can wrap: 11000 pairs need 14 + 66000 = 66014 bytes, which is stored as
    // 478. Trusting that in a lone subtable would lose most pairs.
    std::size_t next = pos + subLength;
    // Lengths above 64 KiB wrap; a lone subtable runs to the table's end.
    if (subLength < 6 || next > t.size() || tables == 1) next = t.size();
    const bool horizontal = (coverage & 1) != 0, cross = (coverage & 4) != 0, minimum = (coverage & 2) != 0;
    // Accepts only format 0 with plain horizontal values; cross-stream and minimum subtables mean
    // something else. The 8 bytes at body hold the pair count and three search fields, which are
    // skipped.
    if ((coverage >> 8) == 0 && horizontal && !cross && !minimum && body + 8 <= next) {
      const std::size_t pairs = Be16(&t[body]);
      std::size_t p = body + 8;
      // The stated count is also limited by the space left, at 6 bytes a pair: left glyph, right
      // glyph and a signed value.
      for (std::size_t i = 0; i < pairs && p + 6 <= next; ++i, p += 6) {
        const FT_UInt left = Be16(&t[p]), right = Be16(&t[p + 2]);
        const int value = static_cast<std::int16_t>(Be16(&t[p + 4]));
        auto lr = codes.equal_range(left);
        // Each code of the left glyph is paired with each code of the right one, so 2 codes and 3
        // codes give 6 entries.
        for (auto a = lr.first; a != lr.second; ++a) {
          auto rr = codes.equal_range(right);
          for (auto b = rr.first; b != rr.second; ++b) f.kerning.push_back({a->second, b->second, value});
        }
      }
    }
    pos = next;
  }
  std::sort(f.kerning.begin(), f.kerning.end(), [](const KernEntry& a, const KernEntry& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
}

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int RoundInt(double v) { return static_cast<int>(std::floor(v + 0.5)); }

}  // namespace

// ---------------------------------------------------------------- the calls

DWORD GetGlyphOutlineA(CDC* dc, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize,
                       void* buffer, const MAT2* matrix) {
  LOGFONTA lf{};
  Face* f = SelectedFace(dc, &lf);
  if (!f) return GDI_ERROR;
  Xform x;
  x.s = ScaleFor(*f, lf);
  if (matrix) {
    x.a = FixedToDouble(matrix->eM11);
    x.b = FixedToDouble(matrix->eM12);
    x.c = FixedToDouble(matrix->eM21);
    x.d = FixedToDouble(matrix->eM22);
  }
  const GlyphData& g = Glyph(*f, ch);
  // The metrics are filled before the format is examined, so they are set even when the format is
  // then refused.
  FillMetrics(g, x, metrics);
  // Outlines are loaded without hinting in any case, so this flag changes nothing and is masked
  // off.
  const UINT kind = format & ~GGO_UNHINTED;
  if (kind == GGO_METRICS) return 0;
  if (kind != GGO_NATIVE) return GDI_ERROR;
  // Callers ask for the size, then for the outline: the last outline
  // written is kept for the second call.
  struct LastOutline {
    // The key is the face, the code, the matrix and the scale, which carries the font height.
    // Faces stay in OpenFace's table, so the pointer is enough to identify one.
    const Face* face = nullptr;
    UINT code = 0;
    double a = 0, b = 0, c = 0, d = 0, s = 0;
    bool ok = false;
    std::vector<unsigned char> bytes;
  };
  static thread_local LastOutline last;
  const UINT code = ch & 0xFF;
  if (!(last.face == f && last.code == code && last.a == x.a && last.b == x.b && last.c == x.c && last.d == x.d &&
        last.s == x.s)) {
    OutlineWriter w(x);
    WriteGlyph(g, w);
    last.face = f;
    last.code = code;
    last.a = x.a;
    last.b = x.b;
    last.c = x.c;
    last.d = x.d;
    last.s = x.s;
    // A failure is remembered with the key as well, so the repeated call fails without writing the
    // outline again.
    last.ok = w.ok();
    last.bytes = std::move(w.bytes());
  }
  if (!last.ok) return GDI_ERROR;
  const auto size = static_cast<DWORD>(last.bytes.size());
  // A size query. A glyph without contours gives 0 here, which is not an error.
  if (bufferSize == 0 || !buffer) return size;
  if (bufferSize < size) return GDI_ERROR;
  if (size) std::memcpy(buffer, last.bytes.data(), size);
  return size;
}

UINT GetOutlineTextMetricsA(CDC* dc, UINT size, OUTLINETEXTMETRICA* metrics) {
  LOGFONTA lf{};
  Face* f = SelectedFace(dc, &lf);
  if (!f) return 0;
  const UINT need = sizeof(OUTLINETEXTMETRICA);
  // A call without a buffer asks for the size; a buffer that is too small gets 0 and is left
  // untouched.
  if (size == 0 || !metrics) return need;
  if (size < need) return 0;
  const double s = ScaleFor(*f, lf);
  OUTLINETEXTMETRICA m;
  m.otmSize = need;
  GetTextMetricsA(dc, &m.otmTextMetrics);
  m.otmEMSquare = static_cast<UINT>(f->upem);
  m.otmAscent = RoundInt(f->typoAscent * s);
  m.otmDescent = RoundInt(f->typoDescent * s);
  // A negative gap is raised to 0 before the cast, which would otherwise turn it into a huge
  // unsigned number.
  m.otmLineGap = static_cast<UINT>(std::max(0, RoundInt(f->lineGap * s)));
  m.otmMacAscent = RoundInt(f->hheaAscent * s);
  // hheaDescent was stored as positive, so the sign is turned back; otmDescent needs no such step
  // because typoDescent kept its sign.
  m.otmMacDescent = -RoundInt(f->hheaDescent * s);
  *metrics = m;
  return need;
}

BOOL GetTextMetricsA(CDC* dc, TEXTMETRIC* metrics) {
  LOGFONTA lf{};
  Face* f = SelectedFace(dc, &lf);
  if (!f || !metrics) return FALSE;
  const double s = ScaleFor(*f, lf);
  TEXTMETRIC m;
  m.tmAscent = RoundInt(f->winAscent * s);
  m.tmDescent = RoundInt(f->winDescent * s);
  // Summed from the rounded parts, so ascent and descent always add up to the height.
  m.tmHeight = m.tmAscent + m.tmDescent;
  // What the cell has beyond the em. For the cell of 2288 units at height 100, ascent 81 and
  // descent 19 give 100, the em rounds to 90, and 10 is left.
  m.tmInternalLeading = std::max<LONG>(0, m.tmHeight - RoundInt(f->upem * s));
  m.tmExternalLeading = std::max(0, RoundInt(f->hheaGap * s));
  m.tmAveCharWidth = RoundInt(f->avgWidth * s);
  m.tmMaxCharWidth = RoundInt(f->maxWidth * s);
  m.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
  m.tmItalic = lf.lfItalic;
  *metrics = m;
  return TRUE;
}

BOOL GetCharABCWidthsA(CDC* dc, UINT first, UINT last, ABC* widths) {
  LOGFONTA lf{};
  Face* f = SelectedFace(dc, &lf);
  if (!f || !widths || last < first) return FALSE;
  const double s = ScaleFor(*f, lf);
  for (UINT c = first; c <= last; ++c) {
    // widths must have room for last - first + 1 entries, with the entry for first at index 0.
    const GlyphData& g = Glyph(*f, c);
    ABC abc;
    const int advance = RoundInt(g.advance * s);
    // With no ink to measure, the whole advance goes into C, so the three parts still add up to
    // it.
    if (g.empty) {
      abc.abcA = 0;
      abc.abcB = 0;
      abc.abcC = advance;
    } else {
      // Ink edges are rounded outwards and C takes the rest, which may be negative. Edges at 1.2
      // and 7.5 with advance 9 give A = 1, B = 7 and C = 1.
      abc.abcA = static_cast<int>(std::floor(g.xMin * s));
      const int right = static_cast<int>(std::ceil(g.xMax * s));
      abc.abcB = static_cast<UINT>(std::max(1, right - abc.abcA));
      abc.abcC = advance - abc.abcA - static_cast<int>(abc.abcB);
    }
    widths[c - first] = abc;
  }
  return TRUE;
}

BOOL GetCharWidthA(CDC* dc, UINT first, UINT last, int* widths) {
  LOGFONTA lf{};
  Face* f = SelectedFace(dc, &lf);
  if (!f || !widths || last < first) return FALSE;
  const double s = ScaleFor(*f, lf);
  // Rounded exactly as in GetCharABCWidthsA, so each width equals the sum of A, B and C there.
  for (UINT c = first; c <= last; ++c) widths[c - first] = RoundInt(Glyph(*f, c).advance * s);
  return TRUE;
}

DWORD GetKerningPairsA(CDC* dc, DWORD count, KERNINGPAIR* pairs) {
  LOGFONTA lf{};
  Face* f = SelectedFace(dc, &lf);
  if (!f) return 0;
  if (!f->kernRead) ReadKerning(*f);
  // Without an array the call reports how many pairs exist; with one, it fills at most count of
  // them, in order of first and then second code.
  if (!pairs) return static_cast<DWORD>(f->kerning.size());
  const double s = ScaleFor(*f, lf);
  const DWORD n = std::min<DWORD>(count, static_cast<DWORD>(f->kerning.size()));
  for (DWORD i = 0; i < n; ++i) {
    pairs[i].wFirst = f->kerning[i].first;
    pairs[i].wSecond = f->kerning[i].second;
    pairs[i].iKernAmount = RoundInt(f->kerning[i].value * s);
  }
  return n;
}

// ---------------------------------------------------------------- the font list

const std::vector<InstalledFontStyle>& InstalledFontStyles(bool refresh) {
  static std::vector<InstalledFontStyle> list;
  static bool read = false;
  // The list is read once and returned by reference. A refresh rebuilds it in place, so pointers
  // to its entries do not survive one.
  if (read && !refresh) return list;
  read = true;
  list.clear();
  FcInit();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects =
      FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_WEIGHT, FC_SLANT, FC_FILE, FC_INDEX, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    FcChar8* family = nullptr;
    FcChar8* style = nullptr;
    FcChar8* full = nullptr;
    FcChar8* file = nullptr;
    // A font with several family names lists the typographic family first
    // and its own (legacy) family last: the last one is the face a font
    // menu shows, so "DejaVu Sans Condensed" stays a face of its own.
    int familyIndex = 0;
    while (FcPatternGetString(p, FC_FAMILY, familyIndex + 1, &family) == FcResultMatch) ++familyIndex;
    if (FcPatternGetString(p, FC_FAMILY, familyIndex, &family) != FcResultMatch) continue;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
    InstalledFontStyle s;
    const CString fam = CString::FromUtf8(reinterpret_cast<const char*>(family));
    // At most 31 bytes are copied, so a longer family name is cut short.
    std::strncpy(s.logFont.lfFaceName, fam.GetString(), 31);
    // The defaults for weight and slant stand when a font does not state them, since the getters
    // write only on a match.
    double weight = FC_WEIGHT_REGULAR;
    FcPatternGetDouble(p, FC_WEIGHT, 0, &weight);
    s.logFont.lfWeight = static_cast<LONG>(std::lround(FcWeightToOpenTypeDouble(weight)));
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(p, FC_SLANT, 0, &slant);
    // Oblique fonts count as italic too.
    s.logFont.lfItalic = slant != FC_SLANT_ROMAN ? 1 : 0;
    s.logFont.lfCharSet = ANSI_CHARSET;
    s.logFont.lfOutPrecision = 3;
    s.logFont.lfClipPrecision = 2;
    s.logFont.lfQuality = 1;
    // The last style name is taken, in step with the last family name chosen above.
    int styleIndex = 0;
    while (FcPatternGetString(p, FC_STYLE, styleIndex + 1, &style) == FcResultMatch) ++styleIndex;
    if (FcPatternGetString(p, FC_STYLE, styleIndex, &style) == FcResultMatch)
      s.style = CString::FromUtf8(reinterpret_cast<const char*>(style)).str();
    // A font without a full name gets family and style joined by a space, or the family alone when
    // the style is empty.
    if (FcPatternGetString(p, FC_FULLNAME, 0, &full) == FcResultMatch)
      s.fullName = CString::FromUtf8(reinterpret_cast<const char*>(full)).str();
    else
      s.fullName = fam.str() + (s.style.empty() ? "" : " " + s.style);
    // The string belongs to the font set, so it is copied before the set is destroyed.
    s.file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(p, FC_INDEX, 0, &s.faceIndex);
    list.push_back(std::move(s));
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  // Sorted by family regardless of case, then lighter before heavier, upright before italic, and
  // last by full name.
  std::sort(list.begin(), list.end(), [](const InstalledFontStyle& a, const InstalledFontStyle& b) {
    const int c = CString(a.logFont.lfFaceName).CompareNoCase(b.logFont.lfFaceName);
    if (c != 0) return c < 0;
    if (a.logFont.lfWeight != b.logFont.lfWeight) return a.logFont.lfWeight < b.logFont.lfWeight;
    if (a.logFont.lfItalic != b.logFont.lfItalic) return a.logFont.lfItalic < b.logFont.lfItalic;
    return a.fullName < b.fullName;
  });
  return list;
}

bool ResolveFontFace(const LOGFONTA& font, std::string* family, std::string* file, int* faceIndex) {
  // Uses the same cached lookup as SelectedFace, so it names the file that the metric and outline
  // calls open. Each output may be null, and none is written when the lookup fails.
  const Match& m = ResolveCached(font);
  if (!m.ok) return false;
  if (family) *family = m.family;
  if (file) *file = m.file;
  if (faceIndex) *faceIndex = m.index;
  return true;
}
