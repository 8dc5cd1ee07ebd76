// Drawing objects of the device context: pens, brushes, fonts, bitmaps and
// regions, with the numeric constants the drawing code passes around.
// No toolkit types appear here; the painting backend lives in the .cpp files.
#pragma once

#include <memory>
#include <vector>

#include "platform/types.h"

using INT = int;

// Raster operations for pens and brushes (ROP2). The value minus one is the
// truth table of the operation over (pen bit, destination bit).
enum : int {
  R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4,
  R2_MASKPENNOT = 5, R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8,
  R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11, R2_MERGENOTPEN = 12,
  R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16
};

// Ternary raster operations for block transfers.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Pen styles, end caps and joins.
enum : UINT {
  PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4,
  PS_NULL = 5, PS_INSIDEFRAME = 6, PS_USERSTYLE = 7, PS_ALTERNATE = 8,
  PS_STYLE_MASK = 0x0000000F,
  PS_ENDCAP_ROUND = 0x00000000, PS_ENDCAP_SQUARE = 0x00000100,
  PS_ENDCAP_FLAT = 0x00000200, PS_ENDCAP_MASK = 0x00000F00,
  PS_JOIN_ROUND = 0x00000000, PS_JOIN_BEVEL = 0x00001000,
  PS_JOIN_MITER = 0x00002000, PS_JOIN_MASK = 0x0000F000,
  PS_COSMETIC = 0x00000000, PS_GEOMETRIC = 0x00010000, PS_TYPE_MASK = 0x000F0000
};

// Brush styles and hatches.
enum : UINT { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3 };
enum : int {
  HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3,
  HS_CROSS = 4, HS_DIAGCROSS = 5
};

// Stock objects.
enum : int {
  WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3,
  BLACK_BRUSH = 4, NULL_BRUSH = 5, HOLLOW_BRUSH = 5, WHITE_PEN = 6,
  BLACK_PEN = 7, NULL_PEN = 8, OEM_FIXED_FONT = 10, ANSI_FIXED_FONT = 11,
  ANSI_VAR_FONT = 12, SYSTEM_FONT = 13, DEVICE_DEFAULT_FONT = 14,
  SYSTEM_FIXED_FONT = 16, DEFAULT_GUI_FONT = 17
};

// Region kinds, combine modes and polygon fill modes.
enum : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
enum : int { ALTERNATE = 1, WINDING = 2 };

// Font weights and a few record values.
enum : int {
  FW_DONTCARE = 0, FW_THIN = 100, FW_LIGHT = 300, FW_NORMAL = 400,
  FW_MEDIUM = 500, FW_SEMIBOLD = 600, FW_BOLD = 700, FW_HEAVY = 900
};
enum : BYTE { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2 };
enum : BYTE { OUT_DEFAULT_PRECIS = 0, OUT_TT_PRECIS = 4, OUT_TT_ONLY_PRECIS = 7 };

enum class GdiKind { None, Pen, Brush, Font, Bitmap, Region, Palette };

namespace gfx_detail {
struct PenData;
struct BrushData;
struct FontData;
struct BitmapData;
class Region;
struct PolygonShape;
}  // namespace gfx_detail

class CDC;
class RasterImage;

// Base of the drawing objects. Objects are not copyable; a device context
// keeps its own reference to the objects selected into it, so deleting a
// selected object never leaves the context dangling.
class CGdiObject {
 public:
  CGdiObject() = default;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  virtual ~CGdiObject();

  virtual GdiKind Kind() const = 0;
  // Identity of the underlying object (null when nothing was created).
  virtual const void* GetSafeHandle() const = 0;
  virtual BOOL DeleteObject() = 0;
  // Makes this wrapper refer to a stock pen, brush or font.
  BOOL CreateStockObject(int index);
  bool IsNull() const { return GetSafeHandle() == nullptr; }

 protected:
  virtual BOOL AttachStock(int index) = 0;
};

// Pen description as the device context uses it.
struct PenInfo {
  UINT style = PS_SOLID;  // full style word: type | cap | join | dash style
  int width = 0;          // logical units for geometric pens, pixels otherwise
  COLORREF color = 0;
  std::vector<DWORD> dashes;  // PS_USERSTYLE lengths
  bool geometric() const { return (style & PS_TYPE_MASK) == PS_GEOMETRIC; }
  UINT dash() const { return style & PS_STYLE_MASK; }
};

struct BrushInfo {
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  CPen(int style, int width, const LOGBRUSH* brush, int styleCount = 0, const DWORD* styles = nullptr) {
    CreatePen(style, width, brush, styleCount, styles);
  }
  ~CPen() override;
  GdiKind Kind() const override { return GdiKind::Pen; }
  const void* GetSafeHandle() const override { return m_data.get(); }
  BOOL DeleteObject() override;

  BOOL CreatePen(int style, int width, COLORREF color);
  // Extended pen: style may hold PS_GEOMETRIC with an end cap and a join;
  // the brush gives the colour (solid brushes only for geometric pens).
  BOOL CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount = 0,
                 const DWORD* styleArray = nullptr);
  BOOL CreatePenIndirect(const LOGPEN* pen);
  int GetLogPen(LOGPEN* out) const;
  PenInfo GetInfo() const;

  const std::shared_ptr<const gfx_detail::PenData>& data() const { return m_data; }
  void adopt(std::shared_ptr<const gfx_detail::PenData> d);

 protected:
  BOOL AttachStock(int index) override;

 private:
  std::shared_ptr<const gfx_detail::PenData> m_data;
};

class CBitmap;

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
  ~CBrush() override;
  GdiKind Kind() const override { return GdiKind::Brush; }
  const void* GetSafeHandle() const override { return m_data.get(); }
  BOOL DeleteObject() override;

  BOOL CreateSolidBrush(COLORREF color);
  BOOL CreateHatchBrush(int hatch, COLORREF color);
  BOOL CreateBrushIndirect(const LOGBRUSH* brush);
  // A brush that repeats the bitmap's pixels (copied at creation).
  BOOL CreatePatternBrush(const CBitmap* bitmap);
  int GetLogBrush(LOGBRUSH* out) const;
  BrushInfo GetInfo() const;

  const std::shared_ptr<const gfx_detail::BrushData>& data() const { return m_data; }
  void adopt(std::shared_ptr<const gfx_detail::BrushData> d);

 protected:
  BOOL AttachStock(int index) override;

 private:
  std::shared_ptr<const gfx_detail::BrushData> m_data;
};

class CFont : public CGdiObject {
 public:
  CFont() = default;
  ~CFont() override;
  GdiKind Kind() const override { return GdiKind::Font; }
  const void* GetSafeHandle() const override { return m_data.get(); }
  BOOL DeleteObject() override;

  BOOL CreateFontIndirect(const LOGFONTA* font);
  // Height in tenths of a point for the device's vertical resolution (96 when no dc).
  BOOL CreatePointFont(int pointSizeTenths, const char* faceName, CDC* dc = nullptr);
  int GetLogFont(LOGFONTA* out) const;

  const std::shared_ptr<const gfx_detail::FontData>& data() const { return m_data; }
  void adopt(std::shared_ptr<const gfx_detail::FontData> d);

 protected:
  BOOL AttachStock(int index) override;

 private:
  std::shared_ptr<const gfx_detail::FontData> m_data;
};

struct BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;
  WORD bmPlanes = 1;
  WORD bmBitsPixel = 0;
  void* bmBits = nullptr;
};

// A device-dependent bitmap: the pixels a memory device context draws on.
class CBitmap : public CGdiObject {
 public:
  CBitmap() = default;
  ~CBitmap() override;
  GdiKind Kind() const override { return GdiKind::Bitmap; }
  const void* GetSafeHandle() const override { return m_data.get(); }
  BOOL DeleteObject() override;

  // bits: rows top-down, each padded to 16 bits as the classic call expects;
  // null leaves the pixels black. 1 bit per pixel gives a monochrome bitmap.
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  // A picture registered under the id (see RegisterBitmapResource).
  BOOL LoadBitmap(UINT resourceId);
  // Copy of a raster image's pixels.
  BOOL CreateFromImage(const RasterImage& image);
  int GetBitmap(BITMAP* out) const;
  CSize GetSize() const;
  COLORREF GetPixel(int x, int y) const;  // CLR_INVALID outside

  const std::shared_ptr<gfx_detail::BitmapData>& data() const { return m_data; }
  void adopt(std::shared_ptr<gfx_detail::BitmapData> d);

 protected:
  BOOL AttachStock(int) override { return FALSE; }

 private:
  std::shared_ptr<gfx_detail::BitmapData> m_data;
};

// Pictures that CBitmap::LoadBitmap finds by id (the program registers its
// own at start-up; a test can register small ones).
void RegisterBitmapResource(UINT id, const RasterImage& image);
void UnregisterBitmapResource(UINT id);

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

struct PALETTEENTRY {
  BYTE peRed = 0;
  BYTE peGreen = 0;
  BYTE peBlue = 0;
  BYTE peFlags = 0;
};

// A colour palette. Our surfaces hold true colour, so selecting and
// realising a palette changes no pixel; images keep their own palettes.
class CPalette : public CGdiObject {
 public:
  CPalette() = default;
  ~CPalette() override;
  GdiKind Kind() const override { return GdiKind::Palette; }
  const void* GetSafeHandle() const override { return m_entries.get(); }
  BOOL DeleteObject() override;
  BOOL CreatePalette(const std::vector<PALETTEENTRY>& entries);
  int GetEntryCount() const { return m_entries ? static_cast<int>(m_entries->size()) : 0; }
  UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* out) const;
  // Index of the entry nearest to the colour (CLR_INVALID without entries).
  UINT GetNearestPaletteIndex(COLORREF color) const;

 protected:
  BOOL AttachStock(int) override { return FALSE; }

 private:
  std::shared_ptr<std::vector<PALETTEENTRY>> m_entries;
};

// A set of pixels, used for clipping and as a geometry test. Coordinates are
// integers; a pixel (x, y) belongs to a polygon or ellipse when its centre
// (x + 0.5, y + 0.5) lies inside, so right and bottom edges are excluded as
// the classic API does.
class CRgn : public CGdiObject {
 public:
  CRgn();
  ~CRgn() override;
  GdiKind Kind() const override { return GdiKind::Region; }
  const void* GetSafeHandle() const override {
    return m_shape ? static_cast<const void*>(m_shape.get()) : static_cast<const void*>(m_region.get());
  }
  BOOL DeleteObject() override;

  BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
  BOOL CreateRectRgnIndirect(const RECT* rect);
  BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2);
  BOOL CreateEllipticRgnIndirect(const RECT* rect);
  BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
  BOOL CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int fillMode);
  void SetRectRgn(int x1, int y1, int x2, int y2);
  // this = a op b; answers NULLREGION, SIMPLEREGION, COMPLEXREGION or RGN_ERROR.
  int CombineRgn(const CRgn* a, const CRgn* b, int mode);
  int CopyRgn(const CRgn* src);
  BOOL EqualRgn(const CRgn* other) const;
  int OffsetRgn(int dx, int dy);
  int OffsetRgn(POINT p) { return OffsetRgn(p.x, p.y); }
  int GetRgnBox(RECT* rect) const;
  BOOL PtInRegion(int x, int y) const;
  BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
  BOOL RectInRegion(const RECT* rect) const;
  // Rectangles covering the region, top to bottom, left to right.
  std::vector<RECT> GetRects() const;

  // The pixel set (polygon regions are rasterised on first need).
  const gfx_detail::Region* region() const;
  void setRegion(const gfx_detail::Region& r);

 protected:
  BOOL AttachStock(int) override { return FALSE; }

 private:
  mutable std::unique_ptr<gfx_detail::Region> m_region;
  std::shared_ptr<const gfx_detail::PolygonShape> m_shape;
};
