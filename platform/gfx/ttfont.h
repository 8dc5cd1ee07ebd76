// The font calls that outline and metric code makes on the font selected in a
// device context, answered by FreeType from the font file that fontconfig
// finds for the context's LOGFONT. TextOut draws with the same file (the
// toolkit font is given the family this match resolves to).
//
// Sizes follow the font's height in logical units (a negative lfHeight is the
// em height, a positive one the cell height); the mapping mode of the context
// does not change them. Character codes are Windows-1252 bytes; a symbol font
// is looked up at 0xF000 + code. Outlines are unhinted.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/dc.h"

// 16.16 fixed-point number: value + fract / 65536.
struct FIXED {
  WORD fract = 0;
  short value = 0;
};
struct MAT2 {
  FIXED eM11, eM12, eM21, eM22;
};
struct POINTFX {
  FIXED x, y;
};
struct GLYPHMETRICS {
  UINT gmBlackBoxX = 0;
  UINT gmBlackBoxY = 0;
  POINT gmptGlyphOrigin{};
  short gmCellIncX = 0;
  short gmCellIncY = 0;
};
struct TTPOLYGONHEADER {
  DWORD cb;
  DWORD dwType;
  POINTFX pfxStart;
};
struct TTPOLYCURVE {
  WORD wType;
  WORD cpfx;
  POINTFX apfx[1];
};
struct ABC {
  int abcA = 0;
  UINT abcB = 0;
  int abcC = 0;
};
struct KERNINGPAIR {
  WORD wFirst = 0;
  WORD wSecond = 0;
  int iKernAmount = 0;
};
// The fields of the outline metrics this program reads.
struct OUTLINETEXTMETRICA {
  UINT otmSize = 0;
  TEXTMETRIC otmTextMetrics;
  UINT otmEMSquare = 0;
  int otmAscent = 0;   // typographic ascender
  int otmDescent = 0;  // typographic descender (negative below the baseline)
  UINT otmLineGap = 0;
  int otmMacAscent = 0;   // horizontal header ascender
  int otmMacDescent = 0;  // horizontal header descender
};

static_assert(sizeof(FIXED) == 4 && sizeof(POINTFX) == 8);
static_assert(sizeof(TTPOLYGONHEADER) == 16);

constexpr UINT GGO_METRICS = 0;
constexpr UINT GGO_NATIVE = 2;
constexpr UINT GGO_UNHINTED = 0x0100;
constexpr DWORD GDI_ERROR = 0xFFFFFFFF;
constexpr DWORD TT_POLYGON_TYPE = 24;
constexpr WORD TT_PRIM_LINE = 1;
constexpr WORD TT_PRIM_QSPLINE = 2;
constexpr WORD TT_PRIM_CSPLINE = 3;

inline FIXED FixedFromInt(int v) {
  FIXED f;
  f.value = static_cast<short>(v);
  return f;
}

// GGO_METRICS fills the metrics only; GGO_NATIVE also writes the outline as
// polygon headers and line and quadratic-spline records (cubic outlines are
// given as quadratic splines). With a zero size or no buffer the answer is the
// byte size the outline needs; GDI_ERROR when there is no font or the outline
// does not fit the 16-bit range of the fixed-point coordinates.
DWORD GetGlyphOutlineA(CDC* dc, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize,
                       void* buffer, const MAT2* matrix);
// The byte size of the record, 0 when the selected font is not scalable.
UINT GetOutlineTextMetricsA(CDC* dc, UINT size, OUTLINETEXTMETRICA* metrics);
// Ascent and descent are the font's Windows ascent and descent.
BOOL GetTextMetricsA(CDC* dc, TEXTMETRIC* metrics);
BOOL GetCharABCWidthsA(CDC* dc, UINT first, UINT last, ABC* widths);
BOOL GetCharWidthA(CDC* dc, UINT first, UINT last, int* widths);
// The pairs of the font's kerning table whose two glyphs have Windows-1252
// codes, sorted by first and second code. With no buffer, the number of pairs.
DWORD GetKerningPairsA(CDC* dc, DWORD count, KERNINGPAIR* pairs);

// One installed scalable font style, as an enumeration of the installed fonts
// gives it.
struct InstalledFontStyle {
  LOGFONTA logFont{};     // face name (the family), weight, italic, charset
  std::string fullName;   // Windows-1252
  std::string style;      // Windows-1252
  std::string file;
  int faceIndex = 0;
};

// The installed scalable fonts, families in alphabetical order, read once
// (refresh reads them again, for instance after a font was added).
const std::vector<InstalledFontStyle>& InstalledFontStyles(bool refresh = false);

// The family (Windows-1252) and file of the font that the LOGFONT selects;
// false when fontconfig finds no scalable font at all.
bool ResolveFontFace(const LOGFONTA& font, std::string* family, std::string* file,
                     int* faceIndex = nullptr);
