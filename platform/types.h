// Basic value types of the drawing framework: integers of fixed width,
// points, sizes and rectangles with the framework's rules, colour values and
// the packed style records that documents store byte for byte.
#pragma once

#include <algorithm>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;
using ULONGLONG = unsigned long long;  // 64-bit; "long" is left out on purpose (32 bits on Windows)
using LONGLONG = long long;
using COLORREF = std::uint32_t;  // 0x00BBGGRR

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Each component keeps its low byte, so a value out of range wraps instead of spilling into its
// neighbour: 256 gives 0 and -1 gives 255. Red sits lowest, so RGB(1, 2, 3) is 0x00030201.
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// Plain data with no virtual functions, so it can sit inside the packed LOGPEN below. CPoint adds
// only functions to it and no fields.
struct POINT {
  LONG x = 0;
  LONG y = 0;
};
struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
};
struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

class CSize : public SIZE {
 public:
  constexpr CSize() = default;
  constexpr CSize(LONG w, LONG h) { cx = w; cy = h; }
  constexpr bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
  constexpr bool operator!=(const CSize& o) const { return !(*this == o); }
  // Sums and differences are plain 32-bit arithmetic, without the widening that CRect::Width does,
  // so the operands must keep the result within LONG.
  constexpr CSize operator+(CSize o) const { return {cx + o.cx, cy + o.cy}; }
  constexpr CSize operator-(CSize o) const { return {cx - o.cx, cy - o.cy}; }
  constexpr CSize operator-() const { return {-cx, -cy}; }
};

class CPoint : public POINT {
 public:
  constexpr CPoint() = default;
  constexpr CPoint(LONG px, LONG py) { x = px; y = py; }
  constexpr CPoint(const POINT& p) { x = p.x; y = p.y; }
  // Explicit, so a size turns into a point only where the code asks for it, while a POINT converts
  // by itself.
  constexpr explicit CPoint(CSize s) { x = s.cx; y = s.cy; }
  constexpr void Offset(LONG dx, LONG dy) { x += dx; y += dy; }
  constexpr void Offset(CPoint p) { Offset(p.x, p.y); }
  constexpr void Offset(CSize s) { Offset(s.cx, s.cy); }
  constexpr void SetPoint(LONG px, LONG py) { x = px; y = py; }
  constexpr bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
  constexpr bool operator!=(const CPoint& o) const { return !(*this == o); }
  constexpr CPoint operator+(CSize s) const { return {x + s.cx, y + s.cy}; }
  constexpr CPoint operator-(CSize s) const { return {x - s.cx, y - s.cy}; }
  constexpr CPoint operator+(CPoint p) const { return {x + p.x, y + p.y}; }
  // The distance between two points is a size; taking a size from a point, as above, gives another
  // point.
  constexpr CSize operator-(CPoint p) const { return {x - p.x, y - p.y}; }
  constexpr CPoint operator-() const { return {-x, -y}; }
  constexpr CPoint& operator+=(CSize s) { Offset(s); return *this; }
  constexpr CPoint& operator-=(CSize s) { Offset(-s.cx, -s.cy); return *this; }
  constexpr CPoint& operator+=(CPoint p) { Offset(p); return *this; }
  constexpr CPoint& operator-=(CPoint p) { Offset(-p.x, -p.y); return *this; }
};

// The framework's rectangle. Right and bottom are exclusive for point tests;
// a rectangle with no width or no height is empty and intersects nothing.
// Element bounds keep left, bottom, right, top in the slots of left, top,
// right, bottom (y grows upward in documents), so these helpers apply as is.
class CRect : public RECT {
 public:
  constexpr CRect() = default;
  constexpr CRect(LONG l, LONG t, LONG r, LONG b) { left = l; top = t; right = r; bottom = b; }
  constexpr CRect(const RECT& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
  // The corners are taken as given. If br lies left of or above tl the rectangle is inverted, and
  // counts as empty until NormalizeRect.
  constexpr CRect(CPoint tl, CPoint br) : CRect(tl.x, tl.y, br.x, br.y) {}
  constexpr CRect(CPoint tl, CSize s) : CRect(tl.x, tl.y, tl.x + s.cx, tl.y + s.cy) {}

  // Differences wrap around as the framework's do, without overflowing.
  constexpr LONG Width() const { return static_cast<LONG>(static_cast<std::int64_t>(right) - left); }
  // The difference is taken in 64 bits and cut to its low 32: top INT32_MAX with bottom INT32_MIN
  // gives -4294967295, which becomes 1. An inverted rectangle gives a negative height.
  constexpr LONG Height() const { return static_cast<LONG>(static_cast<std::int64_t>(bottom) - top); }
  constexpr CSize Size() const { return {Width(), Height()}; }
  constexpr CPoint TopLeft() const { return {left, top}; }
  constexpr CPoint BottomRight() const { return {right, bottom}; }
  // The edges are added in 64 bits so that two large ones cannot overflow. Halves are dropped
  // towards zero: edges 0 and 5 give 2, edges -3 and 0 give -1.
  constexpr CPoint CenterPoint() const {
    return {static_cast<LONG>((static_cast<std::int64_t>(left) + right) / 2),
            static_cast<LONG>((static_cast<std::int64_t>(top) + bottom) / 2)};
  }
  // Compares the edges and not Width() or Height(), because those wrap: from INT32_MIN to
  // INT32_MAX the width reads -1, yet the rectangle is not empty in that direction.
  constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
  // Stricter than empty: (3,3,3,9) is empty but not null.
  constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // Two rectangles that share an edge do not both claim a point on it: x = 10 is outside
  // (0,0,10,10) and inside (10,0,20,10). An inverted rectangle contains no point.
  constexpr bool PtInRect(POINT p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  constexpr bool EqualRect(const RECT& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  constexpr bool operator==(const RECT& o) const { return EqualRect(o); }
  constexpr bool operator!=(const RECT& o) const { return !EqualRect(o); }

  constexpr void SetRect(LONG l, LONG t, LONG r, LONG b) { left = l; top = t; right = r; bottom = b; }
  constexpr void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  constexpr void CopyRect(const RECT& r) { SetRect(r.left, r.top, r.right, r.bottom); }
  // Each axis is put in order by itself: (10,20,0,5) becomes (0,5,10,20). A zero width or height
  // stays zero, so the result can still be empty.
  constexpr void NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  constexpr void OffsetRect(LONG dx, LONG dy) { left += dx; right += dx; top += dy; bottom += dy; }
  constexpr void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
  constexpr void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
  // Both sides move, so the width grows by twice dx. Negative amounts shrink, and nothing stops
  // the edges from crossing: left 0 and right 10 deflated by 6 become 6 and 4, which is empty.
  constexpr void InflateRect(LONG dx, LONG dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
  constexpr void InflateRect(LONG l, LONG t, LONG r, LONG b) { left -= l; top -= t; right += r; bottom += b; }
  constexpr void DeflateRect(LONG dx, LONG dy) { InflateRect(-dx, -dy); }
  // Moves by the distance from the present left and top, so width and height stay as they were.
  constexpr void MoveToXY(LONG x, LONG y) { OffsetRect(x - left, y - top); }

  // Intersection of a and b; an empty result becomes (0,0,0,0) and returns false.
  constexpr bool IntersectRect(const RECT& a, const RECT& b) {
    // Built in a local first, because a or b may be this very rectangle, as in operator&=.
    // Touching edges, 0 to 10 and 10 to 20, give left 10 and right 10, which the test below finds
    // empty.
    CRect r(std::max(a.left, b.left), std::max(a.top, b.top),
            std::min(a.right, b.right), std::min(a.bottom, b.bottom));
    if (CRect(a).IsRectEmpty() || CRect(b).IsRectEmpty() || r.IsRectEmpty()) {
      SetRectEmpty();
      return false;
    }
    *this = r;
    return true;
  }
  // Union of a and b; an empty rectangle takes no part.
  constexpr bool UnionRect(const RECT& a, const RECT& b) {
    // Both answers are taken before anything is written, since operator|= passes this rectangle as
    // a.
    const bool ea = CRect(a).IsRectEmpty();
    const bool eb = CRect(b).IsRectEmpty();
    if (ea && eb) { SetRectEmpty(); return false; }
    // Without this case an empty rectangle at the origin would stretch the result: (0,0,0,0) with
    // (2,3,4,5) would give (0,0,4,5) instead of (2,3,4,5).
    if (ea) { CopyRect(b); return true; }
    if (eb) { CopyRect(a); return true; }
    SetRect(std::min(a.left, b.left), std::min(a.top, b.top),
            std::max(a.right, b.right), std::max(a.bottom, b.bottom));
    return true;
  }
  constexpr CRect& operator|=(const RECT& o) { UnionRect(*this, o); return *this; }
  constexpr CRect& operator&=(const RECT& o) { IntersectRect(*this, o); return *this; }
  constexpr CRect operator|(const RECT& o) const { CRect r; r.UnionRect(*this, o); return r; }
  constexpr CRect operator&(const RECT& o) const { CRect r; r.IntersectRect(*this, o); return r; }
};

#pragma pack(push, 1)
// With packing of 1 there is no padding: 4 + 8 + 4 bytes. Order and width of the fields are the
// stored form, so neither may change.
struct LOGPEN {
  UINT lopnStyle = 0;
  // The unused y still takes its four bytes in the record.
  POINT lopnWidth;  // only x is used
  COLORREF lopnColor = 0;
};
struct LOGBRUSH {
  UINT lbStyle = 0;
  COLORREF lbColor = 0;
  std::uint32_t lbHatch = 0;  // 32-bit in the stored form
};
// Five 4-byte numbers, eight single bytes and the 32-byte name make 60.
struct LOGFONTA {
  LONG lfHeight = 0;
  LONG lfWidth = 0;
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = 0;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = 0;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
};
#pragma pack(pop)
// Stops the build when a changed field or type alters the size of a stored record. A swap of two
// fields of equal size would pass unnoticed.
static_assert(sizeof(LOGPEN) == 16);
static_assert(sizeof(LOGBRUSH) == 12);
static_assert(sizeof(LOGFONTA) == 60);
