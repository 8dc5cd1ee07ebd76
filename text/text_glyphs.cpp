// Glyph outlines of the text element: the vector-font (VLM) glyph words and
// the TrueType native outlines, as point lists, preview paths and drawn
// polygons.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "elements/display_settings.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/ttfont.h"
#include "platform/profile.h"
#include "text/text_line.h"
#include "text/text_view.h"
#include "text/vlm_font.h"

namespace {

// ---------------------------------------------------------------- VLM words

enum class VlmCommand { None, Move, Line, Cubic, Quad };

// The command of a glyph word; quadratic 28001 counts only where the caller
// says so.
VlmCommand CommandOf(std::int16_t w, bool quad28001) {
  // GetGlyphPoints and DrawVlmChar pass false for quad28001, BuildVlmGlyphPaths passes true. Where
  // 28001 is not taken as a command, WalkVlm steps over that one word and then looks at the four
  // words behind it one by one, as possible commands of their own.
  switch (w) {
    case 29999: case 30000: case 30002: return VlmCommand::Move;
    case 30003: case 31000: case 31001: case 31003: return VlmCommand::Line;
    case 32000: case 32001: return VlmCommand::Cubic;
    case 28000: return VlmCommand::Quad;
    case 28001: return quad28001 ? VlmCommand::Quad : VlmCommand::None;
    default: return VlmCommand::None;
  }
}

// The command word itself is not counted. A point takes two words, x then y, so a cubic with two
// control points and an end needs 6 and a quadratic with one control point and an end needs 4.
int OperandWords(VlmCommand c) {
  switch (c) {
    case VlmCommand::Move: case VlmCommand::Line: return 2;
    case VlmCommand::Cubic: return 6;
    case VlmCommand::Quad: return 4;
    default: return 0;
  }
}

// One command handed to the callback of WalkVlm. The operands point into the word vector being
// walked, so they hold only as long as that vector is neither resized nor destroyed.
struct VlmStep {
  VlmCommand command;
  const std::int16_t* operands;
};

// Walks the words: every command with all its operands inside the glyph and
// after a first move; words that are no command are skipped one at a time.
template <class F>
void WalkVlm(const std::vector<std::int16_t>& words, bool quad28001, F&& f) {
  const int size = static_cast<int>(words.size());
  // Commands before the first move are dropped because they have no start point. DrawVlmChar
  // relies on this: its contour index is -1 until a move arrives and is used as a subscript by the
  // other commands.
  bool started = false;
  int p = 0;
  while (p < size) {
    const VlmCommand c = CommandOf(words[static_cast<std::size_t>(p)], quad28001);
    if (c == VlmCommand::None) {
      ++p;
      continue;
    }
    const int n = OperandWords(c);
    // The last operand sits at p + n and must be a valid index. A move at word 0 needs size 3 (0 +
    // 2 < 3); with size 2 the walk ends and the commands already delivered stand.
    if (p + n >= size) break;  // operands past the end of the glyph
    if (c == VlmCommand::Move) started = true;
    if (started) f(VlmStep{c, &words[static_cast<std::size_t>(p) + 1]});
    // A command dropped before the first move still consumes its operands, so that its coordinates
    // are not looked at as commands.
    p += 1 + n;
  }
}

// ---------------------------------------------------------------- TrueType records

struct TtSegment {
  // The start of a segment is not stored: it is the end of the segment before it, or the start of
  // the contour. For a line the control point is just (0, 0) and must not be used.
  bool quad;
  CPoint control;
  CPoint end;
};
// The closing edge is not recorded here. Each user of the contour compares the last end with the
// start, or appends the start, to close it in its own way.
struct TtContour {
  CPoint start;
  std::vector<TtSegment> segments;
};

// Keeps the integer part and drops the fraction, except for the largest fraction 0xFFFF, which
// counts as the next whole number. So 12 with fraction 0x8000 gives 12, and 12 with fraction
// 0xFFFF gives 13.
int FixedValue(const FIXED& f) { return f.value + (f.fract == 0xFFFF ? 1 : 0); }
CPoint FixedPoint(const POINTFX& p) { return CPoint(FixedValue(p.x), FixedValue(p.y)); }

// The contours of a native outline buffer; every record is read inside the
// bytes the buffer holds.
std::vector<TtContour> ParseNativeOutline(const std::vector<unsigned char>& buf, DWORD size) {
  std::vector<TtContour> contours;
  std::size_t pos = 0;
  // FetchOutline makes the buffer twice as long as the outline needs and fills it with zeros, so
  // the reported size, not the buffer length, marks where the contours end.
  const std::size_t total = std::min<std::size_t>(size, buf.size());
  while (pos + sizeof(TTPOLYGONHEADER) <= total) {
    TTPOLYGONHEADER h;
    // The headers and points are copied out with memcpy because a byte buffer promises no
    // alignment for these structures at an arbitrary offset.
    std::memcpy(&h, &buf[pos], sizeof h);
    // A length of 0 would leave pos where it is and the loop would not end, so it stops the parse,
    // as does a polygon of another type. The contours found so far are still returned.
    if (h.cb < 1 || h.dwType != TT_POLYGON_TYPE) break;
    const std::size_t end = std::min<std::size_t>(pos + h.cb, total);
    TtContour c;
    c.start = FixedPoint(h.pfxStart);
    CPoint current = c.start;
    std::size_t r = pos + sizeof(TTPOLYGONHEADER);
    // Each curve record begins with two 16-bit words, its type and its point count, followed by
    // the points. A record of unknown type, without points or running past the polygon ends this
    // contour but keeps the segments already read.
    while (r + 4 <= end) {
      WORD type, count;
      std::memcpy(&type, &buf[r], 2);
      std::memcpy(&count, &buf[r + 2], 2);
      if (count == 0 || (type != TT_PRIM_LINE && type != TT_PRIM_QSPLINE)) break;
      if (r + 4 + static_cast<std::size_t>(count) * sizeof(POINTFX) > end) break;
      std::vector<CPoint> pts(count);
      for (WORD i = 0; i < count; ++i) {
        POINTFX p;
        std::memcpy(&p, &buf[r + 4 + i * sizeof(POINTFX)], sizeof p);
        pts[i] = FixedPoint(p);
      }
      if (type == TT_PRIM_LINE) {
        for (const CPoint& p : pts) c.segments.push_back({false, CPoint(), p});
      } else {
        // A spline record lists control points, with the last one as the end of the curve. The
        // on-curve points between two controls are implied halfway. Points A, B, C give two
        // quadratics: control A ending at the middle of A and B, then control B ending at C.
        for (int k = 2; k <= count; ++k) {
          const CPoint a = pts[static_cast<std::size_t>(k - 2)];
          const CPoint b = pts[static_cast<std::size_t>(k - 1)];
          const CPoint e = k == count ? b : CPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
          c.segments.push_back({true, a, e});
        }
      }
      current = pts.back();
      r += 4 + static_cast<std::size_t>(count) * sizeof(POINTFX);
    }
    (void)current;
    contours.push_back(std::move(c));
    // Checked before the addition, so that pos cannot move beyond the bytes that hold data when
    // the header claims a longer polygon than there is.
    if (h.cb > total - pos) break;
    pos += h.cb;
  }
  return contours;
}

MAT2 Diagonal(int v) {
  MAT2 m;
  m.eM11 = FixedFromInt(v);
  m.eM22 = FixedFromInt(v);
  return m;
}

// Fetches the native outline of the code from the font selected in the
// context: at ten times the font (coarse factor 1), or at the font's own
// size multiplied by ten when the outline is larger than the limit. Large
// outlines are kept: only an empty or refused outline gives nothing.
bool FetchOutline(CDC* dc, UINT code, std::vector<unsigned char>& buf, DWORD& size, GLYPHMETRICS& gm,
                  int& coarse) {
  // FixedValue drops fractions, so the outline is asked for at ten times the size to keep one more
  // decimal digit: a coordinate of 12.34 arrives as 123 instead of 12.
  MAT2 m = Diagonal(10);
  coarse = 1;
  // With no buffer the call returns the number of bytes the outline needs. The same matrix must
  // then be used for the call that fetches the data, or the size would not fit it.
  size = GetGlyphOutlineA(dc, code, GGO_NATIVE, &gm, 0, nullptr, &m);
  // GDI_ERROR is the largest DWORD and would pass for an oversized outline, so it is ruled out
  // before the comparison with the limit.
  if (size != GDI_ERROR && size > static_cast<DWORD>(GlyphOutlineByteLimit)) {
    m = Diagonal(1);
    coarse = 10;
    size = GetGlyphOutlineA(dc, code, GGO_NATIVE, &gm, 0, nullptr, &m);
  }
  // A size of 0 is the normal answer for a glyph without contours, such as a space. Callers treat
  // it like a refusal and draw or list nothing.
  if (size == 0 || size == GDI_ERROR) return false;
  buf.assign(static_cast<std::size_t>(size) * 2, 0);
  const DWORD got = GetGlyphOutlineA(dc, code, GGO_NATIVE, &gm, static_cast<DWORD>(buf.size()), buf.data(), &m);
  return got != 0 && got != GDI_ERROR;
}

// Brings a coarse outline to the units of the fine one: with coarse 10, a coordinate of 12 becomes
// 120, on the same scale as the 123 the fine outline would give. Every user of FetchOutline has to
// apply it before GlyphToDoc or before storing the points.
CPoint Times(const CPoint& p, int k) { return CPoint(p.x * k, p.y * k); }

}  // namespace

// ---------------------------------------------------------------- VLM font files

int ETextLine::OpenVlmFont(CString& path, BOOL withKerning) {
  // The name is copied before the call because path is a reference that vlm::Open can change,
  // often the fontName of a character itself. Without the copy a replacement could not be noticed
  // afterwards.
  const CString asked = path;
  const int opened = vlm::Open(path, withKerning != 0, &m_openGlyphCount);
  // A character's font replaced here: the character follows the
  // replacement, but remembers its own font so that the drawing saved here
  // still names it (the letters not read yet follow later).
  if (path != asked)
    for (CCaractere& c : m_chars)
      if (!c.trueType && (&c.fontName == &path || c.fontName == asked) && c.replacedFontName.IsEmpty()) {
        // The address test finds the character whose own fontName was passed in, since that string
        // already holds the new name and no longer equals the requested one. A character that has
        // already noted a replaced name keeps the earlier note.
        c.replacedFontName = asked;
        c.replacementName = path;
      }
  return opened;
}
CString ETextLine::GetVlmIndexPath(const CString& fontPath) { return vlm::IndexPath(fontPath); }
// This and the neighbouring glyph queries take no font argument: they answer for the font opened
// last. OpenVlmFont therefore comes first, and opening another font in between would mix up the
// glyphs.
int ETextLine::GetVlmGlyphSize(int code) { return vlm::GlyphSize(code); }
int ETextLine::GetVlmGlyphOffset(int code) { return vlm::GlyphOffset(code); }
// Count and position are in bytes, while glyph sizes and offsets are in 16-bit words, so callers
// double both.
void ETextLine::ReadVlmData(void* buffer, int byteCount, int bytePosition) {
  vlm::ReadData(buffer, byteCount, bytePosition);
}
unsigned ETextLine::MapToVlmCode(unsigned code) { return vlm::MapCode(code); }
int ETextLine::FoldAccentedCode(int code) { return vlm::FoldAccented(code); }
BOOL ETextLine::CopyVlmFontFromCd(const CString& fileName) { return vlm::CopyFromSource(fileName) ? 1 : 0; }

namespace {

// The glyph words of the character's code in its font, or false.
bool ReadVlmGlyph(ETextLine& text, CCaractere& ch, std::vector<std::int16_t>& words) {
  // The order matters: the font has to be open before its code range, sizes and offsets can be
  // asked for. Because fontName is passed by reference, the character may come back naming a
  // replacement font.
  if (!text.OpenVlmFont(ch.fontName, TRUE)) return false;
  const unsigned mapped = ETextLine::MapToVlmCode(static_cast<unsigned>(ch.code));
  const vlm::OpenFont& f = vlm::Font();
  // The range is tested on the mapped code, not on the character's own code, and before the size
  // and offset are looked up with it.
  if (mapped < static_cast<unsigned>(f.firstCode) || mapped > static_cast<unsigned>(f.lastCode)) return false;
  const int size = ETextLine::GetVlmGlyphSize(static_cast<int>(mapped));
  if (size <= 0) return false;
  words.assign(static_cast<std::size_t>(size), 0);
  // Sizes and offsets count 16-bit words, so a glyph of 40 words at word 1000 is read as 80 bytes
  // from byte 2000.
  ETextLine::ReadVlmData(words.data(), size * 2, ETextLine::GetVlmGlyphOffset(static_cast<int>(mapped)) * 2);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- point lists

void ETextLine::GetGlyphPoints(std::vector<CPoint>& points, std::vector<int>& kinds, CCaractere* ch, CDC* dc,
                               BOOL placed) {
  if (!ch) return;
  // Both lists are appended to, so a caller can gather several characters. Only the points from
  // here on belong to this one and get transformed below; transforming from the start would place
  // earlier characters twice.
  const std::size_t first = points.size();
  if (!ch->trueType) {
    std::vector<std::int16_t> words;
    if (!ReadVlmGlyph(*this, *ch, words)) return;
    // Each kind stands for a fixed number of points: one for a move or a line, two for a
    // quadratic, three for a cubic. A reader of the two lists has to step through the points by
    // that count, since the lists differ in length.
    WalkVlm(words, false, [&](const VlmStep& s) {
      const std::int16_t* o = s.operands;
      switch (s.command) {
        case VlmCommand::Move:
          kinds.push_back(kNodeMove);
          points.emplace_back(o[0], o[1]);
          break;
        case VlmCommand::Line:
          kinds.push_back(kNodeLine);
          points.emplace_back(o[0], o[1]);
          break;
        case VlmCommand::Cubic:
          kinds.push_back(kNodeBezier);
          for (int k = 0; k < 3; ++k) points.emplace_back(o[2 * k], o[2 * k + 1]);
          break;
        case VlmCommand::Quad:
          kinds.push_back(kNodeQuadratic);
          for (int k = 0; k < 2; ++k) points.emplace_back(o[2 * k], o[2 * k + 1]);
          break;
        default:
          break;
      }
    });
    if (placed)
      for (std::size_t i = first; i < points.size(); ++i) points[i] = GlyphToDoc(points[i].x, points[i].y, *ch);
    return;
  }
  // Vector glyphs come from the font file and need no context, so this test stands behind their
  // branch and not at the top.
  if (!dc) return;
  // After the selection the context holds the measuring font, created now
  // or already selected (by this text or by another one).
  SelectMetricsFont(dc, *ch, FALSE);
  {
    std::vector<unsigned char> buf;
    DWORD size = 0;
    GLYPHMETRICS gm{};
    int coarse = 1;
    if (FetchOutline(dc, static_cast<UINT>(ch->code) & 0xFF, buf, size, gm, coarse)) {
      for (const TtContour& c : ParseNativeOutline(buf, size)) {
        kinds.push_back(kNodeMove);
        points.push_back(c.start);
        CPoint current = c.start;
        for (const TtSegment& s : c.segments) {
          if (s.quad) {
            kinds.push_back(kNodeQuadratic);
            points.push_back(s.control);
          } else {
            kinds.push_back(kNodeLine);
          }
          points.push_back(s.end);
          current = s.end;
        }
        // The gap is the sum of both distances in the units the outline was fetched in, before the
        // coarse factor. A gap of (2, 1) makes 3 and is left alone; (2, 2) makes 4 and gets a
        // closing line back to the start.
        if (std::abs(current.x - c.start.x) + std::abs(current.y - c.start.y) > 3) {
          kinds.push_back(kNodeLine);
          points.push_back(c.start);
        }
      }
      // The coarse factor comes first, because GlyphToDoc is given coordinates at ten times the
      // font size whichever outline was fetched.
      for (std::size_t i = first; i < points.size(); ++i) {
        const CPoint p = Times(points[i], coarse);
        points[i] = placed ? GlyphToDoc(p.x, p.y, *ch) : p;
      }
    }
  }
  // Reached with or without an outline, so the font selected above is let go in both cases.
  ReleaseFont(dc);
}

// ---------------------------------------------------------------- preview paths

void ETextLine::BuildVlmGlyphPaths(CCaractere* ch) {
  if (!ch || ch->trueType) return;
  // Emptied before the glyph is read, so a font or code that cannot be read leaves no previews
  // rather than those of an earlier glyph.
  ch->previewPaths.RemoveAll();
  std::vector<std::int16_t> words;
  if (!ReadVlmGlyph(*this, *ch, words)) return;
  const double d = m_vlmDivisor;
  // tx and ty cut toward zero, fx and fy round down. They differ only for negative fractions: -2.5
  // becomes -2 with the first pair and -3 with the second. The second pair serves the last two
  // points of a cubic.
  auto tx = [&](int v) { return static_cast<int>((v - kVlmOriginX) / d); };
  auto ty = [&](int v) { return static_cast<int>((v - kVlmOriginY) / d); };
  auto fx = [&](int v) { return static_cast<int>(std::floor((v - kVlmOriginX) / d)); };
  auto fy = [&](int v) { return static_cast<int>(std::floor((v - kVlmOriginY) / d)); };
  // One path object gathers the contours in turn. It is emptied after each finished contour, and
  // the object itself goes to the preview list with the last one, so it is not deleted here.
  auto* work = new EPath;
  work->m_kinds.clear();
  work->m_points.clear();
  int contour = -1;
  auto finish = [&] {
    work->SnapStartToEnd();
    ch->previewPaths.Add(*work);
    work->m_kinds.clear();
    work->m_points.clear();
  };
  WalkVlm(words, true, [&](const VlmStep& s) {
    const std::int16_t* o = s.operands;
    switch (s.command) {
      case VlmCommand::Move:
        // A move ends the contour before it. The first move has none before it, which is what the
        // start value -1 of the counter tells.
        if (contour >= 0) finish();
        ++contour;
        work->m_kinds.push_back(kNodeMove);
        work->m_points.emplace_back(tx(o[0]), ty(o[1]));
        break;
      case VlmCommand::Line:
        work->m_kinds.push_back(kNodeLine);
        work->m_points.emplace_back(tx(o[0]), ty(o[1]));
        break;
      case VlmCommand::Cubic:
        work->m_kinds.push_back(kNodeBezier);
        work->m_points.emplace_back(tx(o[0]), ty(o[1]));
        work->m_points.emplace_back(fx(o[2]), fy(o[3]));
        work->m_points.emplace_back(fx(o[4]), fy(o[5]));
        break;
      case VlmCommand::Quad:
        work->m_kinds.push_back(kNodeQuadratic);
        work->m_points.emplace_back(tx(o[0]), ty(o[1]));
        work->m_points.emplace_back(tx(o[2]), ty(o[3]));
        break;
      default:
        break;
    }
  });
  // No move follows the last contour, so it is finished here and handed over instead of being
  // emptied for reuse.
  work->SnapStartToEnd();
  ch->previewPaths.AddOwned(work);
}

// ---------------------------------------------------------------- vector glyph drawing

CPoint ETextLine::MaxOfFourPoints(const CPoint* p) {
  CPoint r = p[0];
  for (int i = 1; i < 4; ++i) {
    r.x = std::max(r.x, p[i].x);
    r.y = std::max(r.y, p[i].y);
  }
  return r;
}

CPoint ETextLine::MinOfFourPoints(const CPoint* p) {
  CPoint r = p[0];
  for (int i = 1; i < 4; ++i) {
    r.x = std::min(r.x, p[i].x);
    r.y = std::min(r.y, p[i].y);
  }
  return r;
}

// Works in two passes over the same point list: first the glyph is flattened in its own units and
// its box found, then, if draw is set, the points are turned into output coordinates in place and
// drawn. The box is stored in the character as well as returned, so a call with draw off still
// changes it.
CRect ETextLine::DrawVlmChar(BOOL draw, ElemView* view, CDC* dc, int code, double /*scale*/, CCaractere* ch,
                             int index, BOOL output, void* /*unused*/, BOOL pathBracket, const CRect& referenceBox) {
  if (!ch) return CRect();
  // When the font cannot be opened or has no such code, the character keeps the box it had.
  if (!OpenVlmFont(ch->fontName, TRUE)) return ch->box;
  const unsigned mapped = MapToVlmCode(static_cast<unsigned>(code));
  const vlm::OpenFont& f = vlm::Font();
  if (mapped < static_cast<unsigned>(f.firstCode) || mapped > static_cast<unsigned>(f.lastCode)) return ch->box;
  const int size = GetVlmGlyphSize(static_cast<int>(mapped));
  // A glyph without points has an empty box at the character's own origin.
  const int ox = static_cast<int>(ch->transform.m02), oy = static_cast<int>(ch->transform.m12);
  ch->box = CRect(ox, oy, ox, oy);
  if (size <= 0) return ch->box;
  std::vector<std::int16_t> words(static_cast<std::size_t>(size), 0);
  ReadVlmData(words.data(), size * 2, GetVlmGlyphOffset(static_cast<int>(mapped)) * 2);
  m_drawnPoints.clear();
  m_drawnCounts.clear();
  // Index of the current contour in m_drawnCounts. It stays at -1 until the first move, and one
  // more than its final value is the number of contours.
  int c = -1;
  int minX = 100000000, minY = 100000000, maxX = -100000000, maxY = -100000000;
  CPoint current(0, 0);
  auto widen = [&](const CPoint& p) {
    minX = std::min(minX, static_cast<int>(p.x));
    minY = std::min(minY, static_cast<int>(p.y));
    maxX = std::max(maxX, static_cast<int>(p.x));
    maxY = std::max(maxY, static_cast<int>(p.y));
  };
  const int resolution = static_cast<int>(GetProfileInt("Resolution", "Cut Resolution", 5));
  // A reference box under 20 in either direction needs fewer points per cubic: 6 steps instead of
  // 20. GetVectorCharBox passes an empty box and so takes the short way. Output ignores this and
  // uses the resolution setting.
  const bool smallBox = referenceBox.right - referenceBox.left < 20 || referenceBox.bottom - referenceBox.top < 20;
  WalkVlm(words, false, [&](const VlmStep& s) {
    const std::int16_t* o = s.operands;
    switch (s.command) {
      case VlmCommand::Move: {
        ++c;
        const CPoint p(o[0], o[1]);
        m_drawnCounts.push_back(1);
        m_drawnPoints.push_back(p);
        widen(p);
        current = p;
        break;
      }
      case VlmCommand::Line: {
        const CPoint p(o[0], o[1]);
        ++m_drawnCounts[static_cast<std::size_t>(c)];
        m_drawnPoints.push_back(p);
        widen(p);
        current = p;
        break;
      }
      case VlmCommand::Cubic: {
        // The glyph words do not repeat the start of a curve, so it is taken from the last point
        // reached; current must therefore be kept up to date by every command.
        m_curveA[0] = current;
        for (int k = 0; k < 3; ++k) m_curveA[k + 1] = CPoint(o[2 * k], o[2 * k + 1]);
        current = m_curveA[3];
        int steps;
        if (output) {
          CPoint placed[4];
          // The error is judged on the curve as placed in the document, so a large letter gets
          // more steps than a small one. The samples themselves are still taken in glyph units,
          // like all points gathered here.
          for (int k = 0; k < 4; ++k) placed[k] = GlyphToDoc(m_curveA[k].x, m_curveA[k].y, *ch);
          steps = std::min(100, SCalcul::GetBezierAngleError(placed, 4, resolution));
        } else {
          steps = smallBox ? 6 : 20;
        }
        // Two steps are the least that give a start and an end. Sample 0 is the point already in
        // the list, so the loop begins at 1 and 20 steps add 19 points, the same number that is
        // added to the contour's count.
        steps = std::max(2, steps);
        std::vector<CPoint> samples(static_cast<std::size_t>(steps));
        SCalcul::EvalBezierPoints(m_curveA, 4, samples.data(), steps);
        for (int k = 1; k < steps; ++k) {
          m_drawnPoints.push_back(samples[static_cast<std::size_t>(k)]);
          widen(samples[static_cast<std::size_t>(k)]);
        }
        m_drawnCounts[static_cast<std::size_t>(c)] += steps - 1;
        break;
      }
      case VlmCommand::Quad: {
        m_curveB[0] = current;
        m_curveB[1] = CPoint(o[0], o[1]);
        m_curveB[2] = CPoint(o[2], o[3]);
        current = m_curveB[2];
        // Quadratics use a fixed number of samples, whatever the size or resolution, and add 24
        // points for output or 19 on screen.
        const int q = output ? 25 : 20;
        std::vector<CPoint> samples(static_cast<std::size_t>(q));
        SCalcul::EvalBezierPoints(m_curveB, 3, samples.data(), q);
        for (int k = 1; k < q; ++k) {
          m_drawnPoints.push_back(samples[static_cast<std::size_t>(k)]);
          widen(samples[static_cast<std::size_t>(k)]);
        }
        m_drawnCounts[static_cast<std::size_t>(c)] += q - 1;
        break;
      }
      default:
        break;
    }
  });
  const int contours = c + 1;
  if (contours > 0) {
    // The transform may turn or slant the glyph, so all four corners are placed and the box is
    // taken around them. For a turned letter this can be larger than the outline itself.
    CPoint corners[4] = {GlyphToDoc(minX, maxY, *ch), GlyphToDoc(maxX, minY, *ch), GlyphToDoc(minX, minY, *ch),
                         GlyphToDoc(maxX, maxY, *ch)};
    const CPoint lo = MinOfFourPoints(corners), hi = MaxOfFourPoints(corners);
    ch->box = CRect(lo.x, lo.y, hi.x, hi.y);
    // A glyph that is one vertical stroke has no width; it gets 30 so that its box is not empty.
    if (ch->box.right == ch->box.left) ch->box.right = ch->box.left + 30;
    ch->box.NormalizeRect();
    if (ch->lf.lfUnderline) ch->box.UnionRect(ch->box, GetUnderlineRect(*ch));
  }
  if (draw && dc && contours > 0) {
    // On screen the changed character is written back into the text and the text's bounds follow
    // from it. Output leaves the stored characters and bounds alone.
    if (!output && IsValidIndex(index)) {
      m_chars[static_cast<std::size_t>(index)] = *ch;
      SetBounds(GetCharsBounds(0, FALSE, FALSE));
    }
    const double divisor = OutputScaleDivisor != 0 ? OutputScaleDivisor : 1.0;
    // The points are overwritten with their output coordinates. The box above had to be computed
    // before this, while they were still in glyph units.
    for (CPoint& p : m_drawnPoints) {
      const CPoint d = GlyphToDoc(p.x, p.y, *ch);
      if (!output && view)
        p = view->DocToDev(d.x, d.y);
      else
        p = CPoint(static_cast<int>(d.x / divisor), static_cast<int>(d.y / divisor));
    }
    bool open = false;
    std::size_t at = 0;
    for (int k = 0; k < contours; ++k) {
      const int n = m_drawnCounts[static_cast<std::size_t>(k)];
      const CPoint& a = m_drawnPoints[at];
      const CPoint& b = m_drawnPoints[at + static_cast<std::size_t>(n) - 1];
      // Ends more than 3 apart in x or in y make a contour open, and one open contour makes the
      // whole glyph drawn as lines, so that fill is not spread over an unfinished shape. The
      // distance is measured on the transformed points.
      if (!open && (std::abs(a.x - b.x) > 3 || std::abs(a.y - b.y) > 3)) {
        open = true;
        m_closed = 0;
      }
      at += static_cast<std::size_t>(n);
    }
    const bool fill = !open && ch->brushStyle != 1 && !WireframeMode;
    const POINT* pts = m_drawnPoints.data();
    if (contours > 1) {
      if (fill) {
        // All contours go into one call, so that an inner contour, such as the inside of an o, can
        // cut a hole. Drawn one by one, it would be filled over the outer one.
        dc->PolyPolygon(pts, m_drawnCounts.data(), contours);
        if (pathBracket) dc->CloseFigure();
      } else {
        // PolyPolyline takes its counts as DWORD and PolyPolygon as int, hence the copy.
        std::vector<DWORD> counts(m_drawnCounts.begin(), m_drawnCounts.end());
        dc->PolyPolyline(pts, counts.data(), contours);
      }
    } else {
      const int n = m_drawnCounts[0];
      if (fill) {
        // A filled contour ends at or within 3 units of its start and Polygon draws the closing
        // edge itself, so the last point is left out: five points describing a square are passed
        // as four.
        dc->Polygon(pts, n - 1);
        if (pathBracket) dc->CloseFigure();
      } else if (n == 2) {
        dc->MoveTo(pts[0].x, pts[0].y);
        dc->LineTo(pts[1].x, pts[1].y);
      } else {
        dc->Polyline(pts, n);
      }
    }
  }
  m_drawnPoints.clear();
  m_drawnCounts.clear();
  return ch->box;
}

// The character is taken by value, so the box that DrawVlmChar stores goes into the copy and the
// text is untouched. The index passed has no effect while draw is off.
CRect ETextLine::GetVectorCharBox(int code, CCaractere c, CDC* dc, ElemView* view) {
  if (!IsDrawableChar(c)) {
    const int x = static_cast<int>(c.transform.m02), y = static_cast<int>(c.transform.m12);
    return CRect(x, y, x + 2, y + 2);
  }
  CRect r = DrawVlmChar(FALSE, view, dc, code, c.sizeFactor, &c, 1, FALSE, nullptr, FALSE, CRect(0, 0, 0, 0));
  // A glyph without points comes back as an empty box at its origin; it gets a width of 20.
  if (r.Width() == 0) r.right = r.left + 20;
  r.NormalizeRect();
  return r;
}

// ---------------------------------------------------------------- TrueType glyphs

void ETextLine::BuildTrueTypeOutline(CDC* dc, CCaractere& c) {
  c.previewPaths.RemoveAll();
  // The outline comes from whatever font is selected in the context, so the caller has to select
  // the character's font first. GetGlyphPoints, by contrast, selects it by itself.
  if (!dc || !dc->GetCurrentFont()) return;
  std::vector<unsigned char> buf;
  DWORD size = 0;
  GLYPHMETRICS gm{};
  int coarse = 1;
  if (!FetchOutline(dc, static_cast<UINT>(c.code) & 0xFF, buf, size, gm, coarse)) return;
  for (const TtContour& t : ParseNativeOutline(buf, size)) {
    auto* path = new EPath;
    path->m_kinds.clear();
    path->m_points.clear();
    path->m_kinds.push_back(kNodeMove);
    path->m_points.push_back(Times(t.start, coarse));
    for (const TtSegment& s : t.segments) {
      if (s.quad) {
        path->m_kinds.push_back(kNodeQuadratic);
        path->m_points.push_back(Times(s.control, coarse));
      } else {
        path->m_kinds.push_back(kNodeLine);
      }
      path->m_points.push_back(Times(s.end, coarse));
    }
    const CPoint last = path->m_points.back(), first = path->m_points.front();
    // Here any gap at all is closed with a line, while GetGlyphPoints lets a gap of up to 3 pass.
    if (std::abs(last.x - first.x) + std::abs(last.y - first.y) > 0) {
      path->m_kinds.push_back(kNodeLine);
      path->m_points.push_back(first);
    }
    path->SnapStartToEnd();
    c.previewPaths.AddOwned(path);
  }
}

// Has two separate ways: as text, the letter is written by TextOut with the selected font;
// otherwise its outline is flattened and drawn as polygons. Both refresh the box and the bounds,
// except that the outline way leaves them alone for output. The result is 1.0 on every path.
double ETextLine::DrawTrueTypeGlyph(ElemView* view, CCaractere& c, CDC* dc, int index, BOOL output, BOOL asText) {
  if (!dc) return 1.0;
  if (asText) {
    double ox, oy;
    GetCharOrigin(c, ox, oy);
    int dx, dy;
    if (view) {
      dx = SCalcul::Round(textview::DocToDevXExact(view, ox));
      dy = SCalcul::Round(textview::DocToDevYExact(view, oy));
    } else {
      dx = SCalcul::Round(ox);
      dy = SCalcul::Round(oy);
    }
    // A letter is measured the first time it is drawn, since its box below rests on the measure.
    // The display font is selected again afterwards so that TextOut uses it and not the measuring
    // font.
    if (!c.measured) {
      MeasureTrueTypeChar(view, dc, c, FALSE);
      c.measured = 1;
      SelectDisplayFont(view, dc, c, TRUE);
    }
    // The background mode, colour and alignment are put back after the letter, so that later
    // drawing in the same context is not affected. Baseline alignment makes dy the line the letter
    // stands on.
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->SetTextColor(c.fillColor);
    const UINT oldAlign = dc->SetTextAlign(TA_BASELINE);
    const char ch = static_cast<char>(c.code & 0xFF);
    dc->TextOut(dx, dy, &ch, 1);
    dc->SetTextAlign(oldAlign);
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
    CRect box = GetTrueTypeCharBox(c.code, c);
    box.NormalizeRect();
    c.box = box;
    // The character passed in may be a copy, so the stored one gets the new box too.
    if (IsValidIndex(index)) m_chars[static_cast<std::size_t>(index)].box = box;
    // The first letter restarts the text's bounds and the later ones are joined to them, so
    // drawing the letters from index 0 upward builds the bounds anew.
    if (index == 0) SetBounds(box);
    CRect b;
    GetBounds(&b, FALSE);
    b.UnionRect(b, box);
    SetBounds(b);
    return 1.0;
  }
  std::vector<unsigned char> buf;
  DWORD size = 0;
  GLYPHMETRICS gm{};
  int coarse = 1;
  // A glyph without an outline returns here, before its box or the text's bounds are touched.
  if (!FetchOutline(dc, static_cast<UINT>(c.code) & 0xFF, buf, size, gm, coarse)) return 1.0;
  m_drawnCounts.clear();
  m_drawnPoints.clear();
  for (const TtContour& t : ParseNativeOutline(buf, size)) {
    const std::size_t begin = m_drawnPoints.size();
    m_drawnPoints.push_back(t.start);
    CPoint current = t.start;
    for (const TtSegment& s : t.segments) {
      if (s.quad) {
        CPoint ctrl[3] = {current, s.control, s.end};
        CPoint samples[15];
        SCalcul::EvalBezierPoints(ctrl, 3, samples, 15);
        // Fifteen samples add fourteen points, as the first one repeats the point already in the
        // list.
        for (int i = 1; i < 15; ++i) m_drawnPoints.push_back(samples[i]);
      } else {
        m_drawnPoints.push_back(s.end);
      }
      current = s.end;
    }
    // The start is repeated at the end, so the count of a contour is one more than the points its
    // segments gave. The list is then closed also for DrawContours.
    m_drawnPoints.push_back(t.start);
    m_drawnCounts.push_back(static_cast<int>(m_drawnPoints.size() - begin));
  }
  bool outOfRange = false;
  const double divisor = OutputScaleDivisor != 0 ? OutputScaleDivisor : 1.0;
  // Outside MM_HIENGLISH the y axis is turned over for output: with a divisor of 1, a document y
  // of 100 is drawn at -100.
  const double sigma = dc->GetMapMode() == MM_HIENGLISH ? 1.0 : -1.0;
  const double limit = view ? view->DeviceCoordinateLimit() : 32767.0;
  for (CPoint& p : m_drawnPoints) {
    const CPoint d = GlyphToDoc(p.x * coarse, p.y * coarse, c);
    if (output) {
      p = CPoint(static_cast<int>(d.x / divisor), static_cast<int>(d.y / (sigma * divisor)));
    } else if (view) {
      p = view->DocToDev(d.x, d.y);
      // One point at or beyond the limit is enough to send the whole glyph to DrawContours instead
      // of to the polygon calls.
      if (p.x >= limit || p.y >= limit || p.x <= -limit || p.y <= -limit) outOfRange = true;
    } else {
      p = d;
    }
  }
  if (!m_drawnCounts.empty()) {
    if (outOfRange) {
      DrawContours(view, dc, m_drawnPoints, m_drawnCounts);
    } else if (m_drawnCounts.size() == 1) {
      dc->Polygon(m_drawnPoints.data(), m_drawnCounts[0]);
    } else {
      dc->PolyPolygon(m_drawnPoints.data(), m_drawnCounts.data(), static_cast<int>(m_drawnCounts.size()));
    }
  }
  m_drawnCounts.clear();
  m_drawnPoints.clear();
  if (!output) {
    // A measured letter keeps the box its measure gives (the one a store
    // and a reopened file give it too); the drawn outline's box serves only
    // a letter never measured.
    CRect box;
    if (c.gm.gmBlackBoxX != 0 || c.gm.gmBlackBoxY != 0) {
      box = GetTrueTypeCharBox(c.code, c);
    } else {
      // These metrics belong to the outline just fetched, so they take the same coarse factor as
      // its points.
      const int bw = static_cast<int>(gm.gmBlackBoxX) * coarse, bh = static_cast<int>(gm.gmBlackBoxY) * coarse;
      const int gx = gm.gmptGlyphOrigin.x * coarse, gy = gm.gmptGlyphOrigin.y * coarse;
      // The glyph origin is the upper left corner of the black box and y points up, so the lower
      // edge is gy - bh: a top of 700 and a height of 900 give a bottom of -200, below the
      // baseline.
      CPoint corners[4] = {GlyphToDoc(gx, gy, c), GlyphToDoc(gx + bw, gy - bh, c), GlyphToDoc(gx, gy - bh, c),
                           GlyphToDoc(gx + bw, gy, c)};
      const CPoint lo = MinOfFourPoints(corners), hi = MaxOfFourPoints(corners);
      box = CRect(lo.x, lo.y, hi.x, hi.y);
      if (c.lf.lfUnderline) box.UnionRect(box, GetUnderlineRect(c));
    }
    c.box = box;
    if (index == 0) SetBounds(box);
    CRect b;
    GetBounds(&b, FALSE);
    b.UnionRect(b, box);
    SetBounds(b);
  }
  return 1.0;
}
