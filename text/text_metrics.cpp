// The text element's GDI fonts and character metrics: font selection and
// release, font metrics, advances with letter and word spacing and tabs,
// moving along a baseline, and pair kerning.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "geometry/scalcul.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/ttfont.h"
#include "text/text_line.h"
#include "text/text_view.h"
#include "text/vlm_font.h"

namespace {

// Letter spacing is multiplied by this factor before it is added to glyph widths.
constexpr double U = kTextResolution;

// First 28 bytes and the face name with its terminator.
bool SameFont(const LOGFONTA& a, const LOGFONTA& b) {
  // The compared 28 bytes are the five LONG fields and the eight single-byte fields that precede
  // the name. Comparing the name as a string keeps leftover bytes behind its terminator from
  // making equal fonts look different.
  if (std::memcmp(&a, &b, 28) != 0) return false;
  return std::strncmp(a.lfFaceName, b.lfFaceName, 32) == 0;
}

// Gives an all-zero LOGFONT when the context reports no current font, so callers can compare the
// result without a separate check.
LOGFONTA CurrentDcFont(CDC* dc) {
  LOGFONTA lf{};
  if (CFont* f = dc->GetCurrentFont()) f->GetLogFont(&lf);
  return lf;
}

// Makes GetGlyphOutline report a glyph v times larger, which keeps precision in its integer
// metrics.
MAT2 Diagonal(int v) {
  MAT2 m;
  m.eM11 = FixedFromInt(v);
  m.eM22 = FixedFromInt(v);
  return m;
}

// Codes outside the width table of the open vector font give 0 instead of reading past its ends.
int VlmWidth(int code) {
  const vlm::OpenFont& f = vlm::Font();
  const int i = code - f.firstCode;
  if (i < 0 || i >= static_cast<int>(f.widths.size())) return 0;
  return f.widths[static_cast<std::size_t>(i)];
}

// The code as the vector-font width tables look it up: mapped, then folded
// as a signed byte; -1 when it lies outside the open font (a space then).
// A letter of the font's upper half that folds to no base letter (ç, œ, the
// euro, the guillemets, or any accented letter of a font in the DOS code
// page) keeps the width of its own glyph: as wide as a space, the glyph the
// font draws for it would run into the next letter.
int VlmWidthCode(int code) {
  const unsigned mapped = ETextLine::MapToVlmCode(static_cast<unsigned>(code));
  // The signed byte can leave a negative result here. Turned unsigned on the next line it becomes
  // a huge number, so the range test rejects it without a check for negatives.
  const int folded = ETextLine::FoldAccentedCode(static_cast<signed char>(static_cast<unsigned char>(mapped & 0xFF)));
  const unsigned u = static_cast<unsigned>(folded);
  const vlm::OpenFont& f = vlm::Font();
  const auto inFont = [&f](unsigned c) {
    return c >= static_cast<unsigned>(f.firstCode) && c <= static_cast<unsigned>(f.lastCode);
  };
  // This has to come before the folded value is used, because folding saw only the low byte: a
  // mapped value of 0x141 would otherwise be measured as 0x41, the letter A.
  if (mapped > 255) return -1;
  if (inFont(u)) return folded;
  if (mapped >= 128 && inFont(mapped)) return static_cast<int>(mapped);
  return -1;
}

// Distance from the character's x position to the next tab stop. With an interval of 100, x = 37
// gives 63; x = 95 leaves only 5, less than the minimum of 10, so a full 100 is returned. The
// lower bound of 1 on the interval prevents a division by zero.
int TabAdvance(const CCaractere& c) {
  const int T = std::max(1, TabInterval());
  const int x = static_cast<int>(c.transform.m02);
  int adv = T - (x % T);
  if (adv < 10) adv = T;
  return adv;
}

// Kerning pairs of the selected font, read once per font.
const std::vector<KERNINGPAIR>& KerningPairsOf(CDC* dc) {
  // Entries stay for the life of the program, and map nodes do not move, so a returned reference
  // survives later insertions. The key holds the height and style fields as well as the name, so
  // each size has its own list. A font without pairs is cached too, as an empty list.
  static std::map<std::string, std::vector<KERNINGPAIR>> cache;
  const LOGFONTA lf = CurrentDcFont(dc);
  std::string key(reinterpret_cast<const char*>(&lf), 28);
  key.append(lf.lfFaceName, strnlen(lf.lfFaceName, 32));
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  std::vector<KERNINGPAIR> pairs;
  // The first call only asks for the number of pairs; the second fills the buffer, and the list is
  // then cut to the number really delivered.
  const DWORD n = GetKerningPairsA(dc, 0, nullptr);
  if (n > 0) {
    pairs.resize(n);
    pairs.resize(GetKerningPairsA(dc, n, pairs.data()));
  }
  return cache.emplace(key, std::move(pairs)).first->second;
}

// The letters the vector-font kerning lookup uses for accented codes.
int FoldForKerning(int code) {
  // Unlisted codes come back as their low byte, so the result may still be a digit or a sign;
  // GetPairKerning tests for letters before it indexes its table.
  switch (code & 0xFF) {
    case 0xC4: case 0xF1: return 'n';
    case 0xC5: case 0xD1: return 'N';
    case 0xC7: return 'C';
    case 0xC9: case 0xE6: return 'E';
    case 0xD6: return 'A';
    case 0xDC: return 'U';
    case 0xE0: case 0xE2: case 0xE4: return 'a';
    case 0xE5: case 0xF9: case 0xFB: case 0xFC: return 'u';
    case 0xE7: return 'c';
    case 0xE8: case 0xE9: case 0xEA: case 0xEB: return 'e';
    case 0xEC: case 0xED: case 0xEE: case 0xEF: return 'i';
    case 0xF2: case 0xF3: case 0xF4: case 0xF6: return 'o';
    default: return code & 0xFF;
  }
}

bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// ---------------------------------------------------------------- selection

double ETextLine::SelectMetricsFont(CDC* dc, CCaractere& c, BOOL emMode) {
  // Selects the font in which widths are read. In em mode, or while the ascent is unknown, the em
  // is 1000. Otherwise the em is chosen to bring the ascent to about 1000: an ascent of 905 gives
  // 1000000 / 905 = 1104, and 905 * 1.104 is about 999. The negative height tells GDI to match the
  // em rather than the cell. The result is 1.0 on every path.
  if (!dc) return 1.0;
  LOGFONTA lf = c.lf;
  if (emMode || c.outlineAscent == 0)
    lf.lfHeight = -1000;
  else
    lf.lfHeight = -static_cast<LONG>(1000000 / c.outlineAscent);
  lf.lfUnderline = 0;
  lf.lfWidth = 0;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  lf.lfClipPrecision = 0;
  // Width, output precision and clipping are made equal on both sides, so a difference in those
  // fields alone does not cause the font to be built again.
  LOGFONTA cur = CurrentDcFont(dc);
  cur.lfWidth = 0;
  cur.lfOutPrecision = OUT_TT_PRECIS;
  cur.lfClipPrecision = 0;
  // The character's own LOGFONT is changed here even when the font in the context already fits and
  // the function returns early.
  c.lf.lfOutPrecision = OUT_TT_PRECIS;
  c.lf.lfClipPrecision = 0;
  if (SameFont(cur, lf)) return 1.0;
  // The previous font must leave its context before the object is deleted and reused, because GDI
  // does not properly delete a font that is still selected.
  if (m_fontSelected || (m_font && !m_font->IsNull())) ReleaseFont(dc);
  m_fontSelected = 1;
  m_font->DeleteObject();
  m_font->CreateFontIndirect(&lf);
  m_savedFont = dc->SelectObject(m_font);
  m_fontDC = dc;
  return 1.0;
}

// Selects a font sized for drawing, either in device units of the view or at 1000 units per unit
// of character scale. The computed height is also written back to the character, which
// SelectMetricsFont does not do.
void ETextLine::SelectDisplayFont(ElemView* view, CDC* dc, CCaractere& c, BOOL deviceSize) {
  if (!dc) return;
  const double s = GetCharScale(c);
  double h;
  // Subtracting the converted origin removes the view's scroll offset and leaves a pure height,
  // whose sign follows the direction of the device's y axis.
  if (deviceSize && view)
    h = textview::DocToDevYExact(view, s * 10000.0) - textview::DocToDevYExact(view, 0.0);
  else
    h = SCalcul::Round(s * 1000.0);
  LONG height;
  if (c.outlineAscent != 0) {
    // Converts a height meant for the ascent into a font height, working on the magnitude and
    // putting the sign back afterwards. For h = -20 and an ascent of 800: 20 * 1000 / 800 = 25, so
    // the height is -25.
    const double v = std::fabs(h) * 1000.0 / c.outlineAscent;
    height = SCalcul::Round(v) * (h < 0 ? -1 : 1);
  } else {
    height = SCalcul::Round(h);
  }
  LOGFONTA lf = c.lf;
  lf.lfHeight = height;
  lf.lfUnderline = 0;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  c.lf.lfHeight = height;
  c.lf.lfOutPrecision = OUT_TT_PRECIS;
  LOGFONTA cmp = lf;
  lf.lfWidth = 0;
  if (SameFont(CurrentDcFont(dc), cmp)) return;
  if (m_fontSelected) ReleaseFont(dc);
  m_fontSelected = 1;
  m_font->DeleteObject();
  m_font->CreateFontIndirect(&lf);
  m_savedFont = dc->SelectObject(m_font);
  m_fontDC = dc;
}

// Selects a font for printing, its size divided by the given divisor; a divisor of 0 counts as 1.
// With scale 2, ascent 800 and divisor 50, hp is 2.5 and the height becomes -(25000 / 50) = -500.
void ETextLine::SelectPrintFont(CDC* dc, CCaractere& c, double divisor) {
  if (!dc) return;
  if (divisor == 0) divisor = 1.0;
  const double s = GetCharScale(c);
  const double hp = c.outlineAscent != 0 ? s * 1000.0 / c.outlineAscent : s;
  LOGFONTA lf = c.lf;
  lf.lfHeight = -SCalcul::Round(hp * 10000.0 / divisor);
  lf.lfUnderline = 0;
  lf.lfWidth = 0;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  c.lf.lfOutPrecision = OUT_TT_PRECIS;
  if (SameFont(CurrentDcFont(dc), lf)) return;
  if (m_fontSelected || (m_font && !m_font->IsNull())) ReleaseFont(dc);
  m_fontSelected = 1;
  m_font->DeleteObject();
  m_font->CreateFontIndirect(&lf);
  m_savedFont = dc->SelectObject(m_font);
  m_fontDC = dc;
}

// The saved font goes back before the deletion, so that m_font is no longer selected when it is
// destroyed. The bookkeeping is cleared even when another context is passed and nothing is put
// back.
void ETextLine::ReleaseFont(CDC* dc) {
  if (m_font) {
    // The font it replaced belongs to the context it was taken from: put it
    // back only there (another context's may be gone).
    if (m_savedFont && dc && dc == m_fontDC) dc->SelectObject(m_savedFont);
    m_font->DeleteObject();
  }
  m_savedFont = nullptr;
  m_fontDC = nullptr;
  m_fontSelected = 0;
}

// Unlike ReleaseFont, this touches no device context: the font object is deleted and the saved
// font is dropped without being selected again.
void ETextLine::ForgetFont() {
  if (m_font) m_font->DeleteObject();
  m_savedFont = nullptr;
  m_fontDC = nullptr;
  m_fontSelected = 0;
}

// Replaces the character's whole LOGFONT with the current TrueType setting and remembers it for
// the line. Vector-font characters are left alone.
void ETextLine::ApplyCurrentFont(CDC* dc, CCaractere& c) {
  if (!c.trueType) return;
  m_lf = TextSettings().trueTypeFont;
  c.lf = m_lf;
  SelectMetricsFont(dc, c, FALSE);
}

// ---------------------------------------------------------------- metrics

void ETextLine::ReadFontMetrics(CDC* dc, CCaractere& c, double& scale, BOOL measure) {
  // Without a context or a request to measure, the stored metrics stay as they are and the scale
  // is 1. Otherwise the scale is what brings the ascent to 1000: an ascent of 800 gives 1.25.
  scale = 1.0;
  if (!dc || !measure) return;
  // GDI returns 0 here for fonts that have no outline metrics, such as bitmap fonts; those take
  // the plain text metrics below for both the outline and the text fields.
  const UINT size = GetOutlineTextMetricsA(dc, 0, nullptr);
  if (size != 0) {
    OUTLINETEXTMETRICA otm;
    if (GetOutlineTextMetricsA(dc, sizeof otm, &otm) != 0) {
      c.outlineDescent = otm.otmDescent;
      c.outlineAscent = otm.otmAscent;
      c.textDescent = otm.otmTextMetrics.tmDescent;
      c.textAscent = otm.otmTextMetrics.tmAscent;
      if (otm.otmAscent != 0) scale = 1000.0 / otm.otmAscent;
    }
    return;
  }
  TEXTMETRIC tm;
  if (GetTextMetricsA(dc, &tm)) {
    c.outlineDescent = c.textDescent = tm.tmDescent;
    c.outlineAscent = c.textAscent = tm.tmAscent;
  } else {
    c.outlineDescent = c.outlineAscent = c.clearedWord = c.textAscent = c.textDescent = 0;
  }
  if (c.outlineAscent != 0) scale = 1000.0 / c.outlineAscent;
}

// Stores the widths, ascent and descent of one TrueType character, and its black box when
// remeasuring. Remeasuring uses the 1000-unit em font; otherwise the font is sized by the ascent
// already stored. Characters that are neither drawable nor a space are only marked as measured.
void ETextLine::MeasureTrueTypeChar(ElemView* /*view*/, CDC* dc, CCaractere& c, BOOL remeasure) {
  if (!c.trueType) return;
  if (!IsDrawableChar(c) && c.code != kCodeSpace) {
    c.measured = 1;
    return;
  }
  if (!dc) return;
  if (remeasure) c.outlineDescent = c.outlineAscent = c.textAscent = c.textDescent = 0;
  SelectMetricsFont(dc, c, remeasure);
  const UINT code = static_cast<UINT>(c.code) & 0xFF;
  ABC abc;
  // ABC widths are available only for TrueType fonts. The fallback puts the whole advance into the
  // B part, so the sum of the three parts is still the advance.
  if (GetCharABCWidthsA(dc, code, code, &abc)) {
    c.abcA = abc.abcA * 10;
    c.abcB = static_cast<int>(abc.abcB) * 10;
    c.abcC = abc.abcC * 10;
  } else {
    int w = 0;
    GetCharWidthA(dc, code, code, &w);
    c.abcA = 0;
    c.abcB = static_cast<int>(w * 10.0);
    c.abcC = 0;
  }
  double scale = 1.0;
  ReadFontMetrics(dc, c, scale, remeasure);
  m_ttMetricsScale = scale;
  // A space has widths but no box, and it leaves without its measured flag being set.
  if (c.code == kCodeSpace) return;
  if (remeasure) MeasureGlyphBox(dc, c);
  c.measured = 1;
}

// The glyph's black box, measured on the font's em and brought to a height
// of 1000 on its ascent. Every road that sets a letter's box metrics comes
// here, so a letter measured while it is typed, laid on a circle or read
// back from a file gets the same box.
void ETextLine::MeasureGlyphBox(CDC* dc, CCaractere& c) {
  if (!dc || !c.trueType || c.code == kCodeSpace) return;
  SelectMetricsFont(dc, c, TRUE);
  const double scale = c.outlineAscent != 0 ? 1000.0 / c.outlineAscent : 1.0;
  const UINT code = static_cast<UINT>(c.code) & 0xFF;
  // The factor 10 matches the tenfold widths stored by MeasureTrueTypeChar. With an ascent of 800,
  // a box 600 wide on the em is reported as 6000 and stored as 6000 * 1.25 = 7500.
  const MAT2 m = Diagonal(10);
  GLYPHMETRICS gm{};
  // With no buffer GDI still fills in the metrics, which is all that is needed. If the call fails,
  // the cleared structure gives an empty box.
  GetGlyphOutlineA(dc, code, GGO_NATIVE, &gm, 0, nullptr, &m);
  c.gm.gmBlackBoxX = static_cast<UINT>(gm.gmBlackBoxX * scale);
  c.gm.gmBlackBoxY = static_cast<UINT>(gm.gmBlackBoxY * scale);
  c.gm.gmptGlyphOrigin.x = static_cast<LONG>(gm.gmptGlyphOrigin.x * scale);
  c.gm.gmptGlyphOrigin.y = static_cast<LONG>(gm.gmptGlyphOrigin.y * scale);
  c.gm.gmCellIncX = static_cast<short>(gm.gmCellIncX * scale);
  c.gm.gmCellIncY = static_cast<short>(gm.gmCellIncY * scale);
}

// Refreshes the widths of the line's TrueType letters in one pass and their boxes in another. The
// two passes need differently sized fonts, so a single loop would rebuild the font for nearly
// every letter.
void ETextLine::RefreshTrueTypeMetrics(CDC* dc) {
  if (!dc) return;
  for (int i = 0; i < GetCount(); ++i) {
    // Works on a copy that is written back at the end of the round. If the widths cannot be read,
    // the old ones are kept.
    CCaractere c = Char(i);
    if (!c.trueType || c.code == kCodeSpace) continue;
    SelectMetricsFont(dc, c, FALSE);
    const UINT code = static_cast<UINT>(c.code) & 0xFF;
    ABC abc;
    if (GetCharABCWidthsA(dc, code, code, &abc)) {
      c.abcA = abc.abcA;
      c.abcB = static_cast<int>(abc.abcB);
      c.abcC = abc.abcC;
    }
    c.measured = 1;
    m_chars[static_cast<std::size_t>(i)] = c;
  }
  // The boxes in a second pass: each font is chosen once per run of letters
  // that share it.
  for (int i = 0; i < GetCount(); ++i) MeasureGlyphBox(dc, Char(i));
}

// Turns a letter height into a font size by dividing by the ascent's share of the em: with an
// ascent of 800 on an em of 1000, a height of 8 gives size 10. Vector fonts and the capital-height
// setting leave the value unchanged. FontSizeToHeight is the inverse.
double ETextLine::HeightToFontSize(ElemView* /*view*/, CDC* dc, CCaractere& c, double value) {
  if (TextSettings().capitalHeight || !c.trueType || !dc) return value;
  SelectMetricsFont(dc, c, TRUE);
  OUTLINETEXTMETRICA otm;
  double a = 1.0;
  if (GetOutlineTextMetricsA(dc, sizeof otm, &otm) != 0 && otm.otmAscent != 0) a = otm.otmAscent / 1000.0;
  return value / a;
}

// Multiplies by the ascent's share of the em, so size 10 with an ascent of 800 gives height 8. It
// measures on the screen context because the caller supplies none.
double ETextLine::FontSizeToHeight(CCaractere& c, double value) {
  if (TextSettings().capitalHeight || !c.trueType) return value;
  CDC* dc = ScreenMeasureDC();
  SelectMetricsFont(dc, c, TRUE);
  OUTLINETEXTMETRICA otm;
  double a = 1.0;
  if (GetOutlineTextMetricsA(dc, sizeof otm, &otm) != 0 && otm.otmAscent != 0) a = otm.otmAscent / 1000.0;
  return value * a;
}

// ---------------------------------------------------------------- advances

double ETextLine::GetCharAdvance(int code, CDC* dc, CCaractere& c) {
  // The advance is in the character's own units, before its transform; GetAdvanceUpTo applies the
  // scale.
  if (code == kCodeTab) return TabAdvance(c);
  const double sp = c.letterSpacing;
  if (!c.trueType) {
    if (!vlm::Font().tablesLoaded) OpenVlmFont(c.fontName, TRUE);
    if (!vlm::Font().tablesLoaded) return sp * U;
    const int wc = VlmWidthCode(code);
    // A space, or a code the font lacks, takes the width of code 73, the letter I. Word spacing
    // multiplies the letter spacing too: a width of 300 plus spacing of 20 at a factor of 1.5
    // gives 480.
    if (wc < 0 || wc == kCodeSpace) return (VlmWidth(73) / m_vlmDivisor + sp * U) * m_wordSpacing;
    return VlmWidth(wc) / m_vlmDivisor + sp * U;
  }
  SelectMetricsFont(dc, c, FALSE);
  int w = 0;
  if (dc) GetCharWidthA(dc, static_cast<UINT>(code) & 0xFF, static_cast<UINT>(code) & 0xFF, &w);
  // For TrueType a letter spacing of 0.12 is neutral: a width of 500 then gives exactly 5000.
  double adv = w * 10.0 + (sp - 0.12) * U;
  if (code == kCodeSpace) adv *= m_wordSpacing;
  return adv;
}

// Unlike GetCharAdvance, this returns a length with the character's transform already applied,
// except for tabs, so callers must not scale it again. Special results are 0 for a placeholder, -1
// when the vector font cannot be opened, and 1 when there is no context or no width can be read.
double ETextLine::GetAdvanceWithTabs(int code, CDC* dc, CCaractere& c, BOOL useSpacing, BOOL remeasure) {
  if (code == kCodePlaceholder) return 0.0;
  if (code == kCodeTab) return TabAdvance(c);
  const double sp = useSpacing ? c.letterSpacing : 0.0;
  if (!c.trueType) {
    // The open vector font is shared, so another line may have replaced it; the path shows whether
    // it is still this line's font.
    if (!vlm::Font().tablesLoaded || vlm::Font().path != m_fontName) {
      if (!OpenVlmFont(c.fontName, TRUE)) return -1.0;
    }
    const int wc = VlmWidthCode(code);
    if (wc < 0 || wc == kCodeSpace) return CharDistance(c, 0, 0, VlmWidth(73) / m_vlmDivisor + sp * U, 0) * m_wordSpacing;
    return CharDistance(c, 0, 0, VlmWidth(wc) / m_vlmDivisor + sp * U, 0);
  }
  if (!dc) return 1.0;
  double s = 1.0;
  if (remeasure)
    SelectMetricsFont(dc, c, FALSE);
  else
    s = c.outlineAscent != 0 ? 1000.0 / c.outlineAscent : 1.0;
  const UINT u = static_cast<UINT>(code) & 0xFF;
  ABC abc;
  if (GetCharABCWidthsA(dc, u, u, &abc)) {
    c.abcA = abc.abcA;
    c.abcB = static_cast<int>(abc.abcB);
    c.abcC = abc.abcC;
  } else {
    int w = 0;
    if (!GetCharWidthA(dc, u, u, &w)) return 1.0;
    c.abcA = 0;
    c.abcB = w;
    c.abcC = 0;
  }
  // Without spacing the neutral 0.12 is used, so the spacing term in the sum below cancels to
  // zero.
  const double spacing = useSpacing ? sp : 0.12;
  const auto sum = static_cast<std::uint32_t>(c.abcA + c.abcB + c.abcC);
  const double x = static_cast<double>(sum) * s * 10.0 + (spacing - 0.12) * U;
  double adv = CharDistance(c, 0, 0, x, 0);
  if (code == kCodeSpace) adv *= m_wordSpacing;
  return adv;
}

// The width without letter or word spacing, in the character's own units. The character is passed
// by value, so the changes SelectMetricsFont makes do not reach the caller. The TrueType path also
// releases the font, so the next measurement has to select it again.
double ETextLine::GetRawCharWidth(CCaractere c, CDC* dc) {
  if (!c.trueType && IsDrawableChar(c)) {
    if (!vlm::Font().tablesLoaded) OpenVlmFont(c.fontName, TRUE);
    const int wc = VlmWidthCode(c.code);
    if (wc < 0) return 0.0;
    const int w = VlmWidth(wc);
    return w < 0 ? 0.0 : w / m_vlmDivisor;
  }
  if (!dc) return 0.0;
  SelectMetricsFont(dc, c, FALSE);
  int w = 0;
  GetCharWidthA(dc, static_cast<UINT>(c.code) & 0xFF, static_cast<UINT>(c.code) & 0xFF, &w);
  ReleaseFont(dc);
  return w * 10.0;
}

double ETextLine::CharDistance(const CCaractere& c, double x1, double y1, double x2, double y2) {
  double ax = x1, ay = y1, bx = x2, by = y2;
  c.transform.TransformPoint(ax, ay);
  c.transform.TransformPoint(bx, by);
  return std::hypot(bx - ax, by - ay);
}

// Scales by the length of the transformed x axis, so rotation has no effect: with m00 = 3 and m10
// = 4, a length of 100 becomes 500. The sign of d is lost.
double ETextLine::ScaledLength(double d, const CCaractere& c) {
  return std::fabs(d) * std::hypot(c.transform.m00, c.transform.m10);
}

// Puts back the sign that ScaledLength drops, since kerning may move letters either way.
double ETextLine::ScaledKerning(short kerning, const CCaractere& c) {
  return kerning < 0 ? -ScaledLength(kerning, c) : ScaledLength(kerning, c);
}

// Sums the advances of the first n characters without kerning. There is no bounds check here, so n
// must not exceed the number of characters.
double ETextLine::GetAdvanceUpTo(int n, CDC* dc) {
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    CCaractere& c = Char(i);
    sum += ScaledLength(GetCharAdvance(c.code, dc, c), c);
  }
  return sum;
}

// Measures from first to last inclusive. The last character counts with its raw width only, so no
// spacing trails behind the text. Kerning is positive when it tightens, hence the subtraction: at
// scale 1, an advance of 700 with a kerning of 80 contributes 620.
double ETextLine::GetRangeWidth(int first, int last, CDC* dc) {
  if (first > last) return 0.0;
  if (first == last) {
    const CCaractere& c = Char(first);
    return ScaledLength(GetRawCharWidth(c, dc), c);
  }
  double sum = 0;
  for (int i = first; i <= last; ++i) {
    CCaractere& c = Char(i);
    if (i == last) {
      sum += ScaledLength(GetRawCharWidth(c, dc), c);
    } else {
      sum += GetAdvanceWithTabs(c.code, dc, c, TRUE, TRUE) - ScaledKerning(GetKerningAfter(i, dc), c);
    }
  }
  return sum;
}

// ---------------------------------------------------------------- baseline moves

void ETextLine::ShiftCharAlongBaseline(int distance, CCaractere& c) {
  // Two points on the character's x axis give the direction of its baseline. If they round to the
  // same point there is no direction and the character stays put. Only the translation of the
  // transform changes.
  double ox = 0, oy = 0, px = 10000, py = 0;
  c.transform.TransformPoint(ox, oy);
  c.transform.TransformPoint(px, py);
  const CPoint P(SCalcul::Round(px), SCalcul::Round(py));
  const CPoint O(SCalcul::Round(ox), SCalcul::Round(oy));
  if (P == O) return;
  CPoint moved = O;
  if (!SCalcul::ExtendSegment(P.x, P.y, &moved, distance)) return;
  // The character moves by the reverse of the displacement that ExtendSegment gave the origin.
  c.transform.m02 += O.x - moved.x;
  c.transform.m12 += O.y - moved.y;
}

// Moves the characters from index up to and including the next return. On a straight baseline the
// fraction of the distance is dropped.
void ETextLine::ShiftLineFrom(double distance, int index) {
  if (distance == 0) return;
  for (int i = index; i < GetCount(); ++i) {
    CCaractere& c = Char(i);
    // On a circle the rest of the line goes round it, as typing moves it.
    if (m_circleRadius != 0)
      MoveCharOnCircle(distance, c);
    else
      ShiftCharAlongBaseline(static_cast<int>(distance), c);
    if (c.code == kCodeReturn) break;
  }
}

// ---------------------------------------------------------------- kerning

int ETextLine::LookUpKerningPair(int first, int second, CDC* dc) {
  // The binary search relies on the pairs being in ascending order of their first letter. The GDI
  // amount is negated, so -80 comes back as 80, and a positive result means moving closer.
  if (!dc) return 0;
  const std::vector<KERNINGPAIR>& pairs = KerningPairsOf(dc);
  const auto f = static_cast<WORD>(first), s = static_cast<WORD>(second);
  auto it = std::lower_bound(pairs.begin(), pairs.end(), f,
                             [](const KERNINGPAIR& p, WORD v) { return p.wFirst < v; });
  for (; it != pairs.end(); ++it) {
    if (it->wFirst > f) return 0;
    if (it->wFirst == f && it->wSecond == s) return -it->iKernAmount;
  }
  return 0;
}

short ETextLine::GetPairKerning(CCaractere& first, CCaractere& second, CDC* dc) {
  // Letters of two sizes are not kerned; the same size turned another way
  // (round a circle) is, whatever the last bits of the turned transforms.
  const double s1 = GetCharScale(first), s2 = GetCharScale(second);
  // The tolerance is relative to the larger scale, so it works alike for tiny and huge letters.
  if (std::fabs(s1 - s2) > 1e-9 * std::max(std::fabs(s1), std::fabs(s2))) return 0;
  if (first.trueType) {
    SelectMetricsFont(dc, first, FALSE);
    return static_cast<short>(LookUpKerningPair(first.code & 0xFF, second.code & 0xFF, dc));
  }
  // A vector font that cannot be opened gives -1, while 0 means that the pair has no kerning.
  if (!OpenVlmFont(first.fontName, TRUE)) return -1;
  const int c1 = FoldForKerning(first.code), c2 = FoldForKerning(second.code);
  if (!IsLetter(c1) || !IsLetter(c2)) return 0;
  const auto& k = vlm::Font().kerning;
  // The table has 58 columns per row, for codes 65 (A) to 122 (z). The pair T, o is found at 19 *
  // 58 + 46 = 1148. The letter test above keeps both factors from going negative.
  const std::size_t i = static_cast<std::size_t>((c1 - 65) * 58 + (c2 - 65));
  if (i >= k.size()) return 0;
  return static_cast<short>(static_cast<int>(k[i] / m_vlmDivisor));
}

// The last character has no successor, so its kerning is 0, as it is for an index out of range.
short ETextLine::GetKerningAfter(int index, CDC* dc) {
  if (index >= GetCount() - 1 || index < 0) return 0;
  return GetPairKerning(Char(index), Char(index + 1), dc);
}

// Adjusts positions when pairs change and returns the area touched by the line shifts. Adding a
// pair's kerning undoes it and subtracting applies it. Mode 1 moves a single character and returns
// an empty rectangle; unknown modes do nothing.
CRect ETextLine::ApplyKerning(int mode, int index, int code, CDC* dc) {
  CRect damage(0, 0, 0, 0);
  auto K = [&](int a, int b) { return static_cast<double>(GetPairKerning(Char(a), Char(b), dc)); };
  auto shift = [&](int j, double d) {
    if (j >= GetCount()) return;
    const CRect r = AdvanceLineFrom(j, d);
    damage.UnionRect(damage, r);
  };
  switch (mode) {
    case 1: {
      if (index <= 0) break;
      // The given code is paired with the previous character using that character's own font and
      // size, so the code need not be in the line.
      CCaractere withCode = Char(index - 1);
      withCode.code = code;
      const double k = GetPairKerning(Char(index - 1), withCode, dc);
      OffsetCharLocal(Char(index), -k, 0);
      break;
    }
    case 2:
      if (index == 0) {
        if (GetCount() > 1) shift(1, -K(0, 1));
      } else {
        // Handles a character that now stands between two former neighbours: their old pair is
        // undone, then the two new pairs are applied. With an old kerning of 30 and new ones of 10
        // and 20, the character moves 30 - 10 = 20 and its successor 30 - 10 - 20 = 0.
        if (index + 1 < GetCount()) shift(index, K(index - 1, index + 1));
        shift(index, -K(index - 1, index));
        if (index + 1 < GetCount()) shift(index + 1, -K(index, index + 1));
      }
      break;
    case 3: {
      // Swaps the kerning of the character at index for that of the given code. The line must
      // still hold the old code, because the old pairs are read from it while the copy stands for
      // the new one. An old kerning of 30 and a new one of 10 move the rest by 20.
      CCaractere n = Char(index);
      n.code = code;
      if (index == 0) {
        if (GetCount() > 1) {
          shift(1, -static_cast<double>(GetPairKerning(n, Char(1), dc)));
          shift(1, K(0, 1));
        }
      } else {
        shift(index, K(index - 1, index) - GetPairKerning(Char(index - 1), n, dc));
        if (index + 1 < GetCount()) shift(index + 1, K(index, index + 1) - GetPairKerning(n, Char(index + 1), dc));
      }
      break;
    }
    default:
      break;
  }
  return damage;
}
