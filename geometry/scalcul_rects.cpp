// Rectangles given by two corners, rectangle outlines and colour conversions.
#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/scalcul.h"

void SCalcul::OrderCorners(int* x1, int* y1, int* x2, int* y2) {
  if (*x2 < *x1) std::swap(*x1, *x2);
  if (*y2 < *y1) std::swap(*y1, *y2);
}

void SCalcul::OrderCornersD(double* x1, double* y1, double* x2, double* y2) {
  if (*x2 < *x1) {
    const double t = *x1;
    *x1 = std::trunc(*x2);
    *x2 = t;
  }
  if (*y2 < *y1) {
    const double t = *y1;
    *y1 = std::trunc(*y2);
    *y2 = t;
  }
}

int SCalcul::PointInRect(int x, int y, int x1, int y1, int x2, int y2) {
  OrderCorners(&x1, &y1, &x2, &y2);
  return (x1 <= x && x <= x2 && y1 <= y && y <= y2) ? 1 : 0;
}

int SCalcul::IsPointOutsideRect(int x, int y, int x1, int y1, int x2, int y2) {
  return PointInRect(x, y, x1, y1, x2, y2) ? 0 : 1;
}

int SCalcul::RectContainsPoint(int x1, int y1, int x2, int y2, int x, int y) { return PointInRect(x, y, x1, y1, x2, y2); }

int SCalcul::RectContainsPointD(int x1, int y1, int x2, int y2, double x, double y) {
  OrderCorners(&x1, &y1, &x2, &y2);
  return RectContainsPoint(x1, y1, x2, y2, static_cast<int>(x), static_cast<int>(y));
}

int SCalcul::PointOutsideRectRaw(int x, int y, int x1, int y1, int x2, int y2) {
  return (x < x1 || x2 < x || y < y1 || y2 < y) ? 1 : 0;
}

int SCalcul::PointInRectRaw(int x, int y, int x1, int y1, int x2, int y2) {
  return PointOutsideRectRaw(x, y, x1, y1, x2, y2) ? 0 : 1;
}

int SCalcul::RectsOverlap(CRect a, CRect b) {
  a.NormalizeRect();
  b.NormalizeRect();
  return (b.right >= a.left && a.right >= b.left && b.bottom >= a.top && a.bottom >= b.top) ? 1 : 0;
}

int SCalcul::RectsOverlapRaw(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2) {
  OrderCorners(&ax1, &ay1, &ax2, &ay2);
  OrderCorners(&bx1, &by1, &bx2, &by2);
  return RectsOverlap(CRect(ax1, ay1, ax2, ay2), CRect(bx1, by1, bx2, by2));
}

int SCalcul::RectInsideRect(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2) {
  OrderCorners(&ax1, &ay1, &ax2, &ay2);
  OrderCorners(&bx1, &by1, &bx2, &by2);
  return (bx1 <= ax1 && ax2 <= bx2 && by1 <= ay1 && ay2 <= by2) ? 1 : 0;
}

CRect SCalcul::MakeRect(CRect* out, int x1, int y1, int x2, int y2) {
  out->SetRect(x1, y1, x2, y2);
  out->NormalizeRect();
  return *out;
}

void SCalcul::UnionRects(CRect* out, int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2) {
  const bool za = ax1 == 0 && ay1 == 0 && ax2 == 0 && ay2 == 0;
  const bool zb = bx1 == 0 && by1 == 0 && bx2 == 0 && by2 == 0;
  if (za && zb) {
    out->SetRectEmpty();
    return;
  }
  int xs[4], ys[4], n = 0;
  if (!za) {
    xs[n] = ax1; ys[n++] = ay1;
    xs[n] = ax2; ys[n++] = ay2;
  }
  if (!zb) {
    xs[n] = bx1; ys[n++] = by1;
    xs[n] = bx2; ys[n++] = by2;
  }
  out->SetRect(*std::min_element(xs, xs + n), *std::min_element(ys, ys + n), *std::max_element(xs, xs + n),
               *std::max_element(ys, ys + n));
}

void SCalcul::UnionRectInto(RECT* target, CRect source) {
  if (target->left == 0 && target->top == 0 && target->right == 0 && target->bottom == 0) {
    *target = source;
    return;
  }
  CRect t(*target);
  t.NormalizeRect();
  source.NormalizeRect();
  CRect u;
  u.UnionRect(t, source);
  *target = u;
}

void SCalcul::ExtendRectToPoint(RECT* r, int x, int y) {
  if (r->left == 0 && r->top == 0 && r->right == 0 && r->bottom == 0) return;
  CRect a(x, y, r->left, r->top), b(x, y, r->right, r->bottom);
  a.NormalizeRect();
  b.NormalizeRect();
  CRect u;
  u.UnionRect(a, b);
  *r = u;
}

CRect SCalcul::BoundsOf3Points(CRect* out, int x1, int y1, int x2, int y2, int x3, int y3) {
  out->SetRect(std::min({x1, x2, x3}), std::min({y1, y2, y3}), std::max({x1, x2, x3}), std::max({y1, y2, y3}));
  return *out;
}

int SCalcul::IntersectSegmentWithRect(int ax, int ay, int bx, int by, int x1, int y1, int x2, int y2, CPoint* p1,
                                      CPoint* p2) {
  const int sides[4][4] = {{x2, y1, x2, y2}, {x2, y1, x1, y1}, {x1, y2, x1, y1}, {x1, y2, x2, y2}};
  int count = 0;
  for (const auto& s : sides) {
    CPoint p;
    if (IntersectSegmentsInt(ax, ay, bx, by, s[0], s[1], s[2], s[3], &p) != 0) {
      ++count;
      if (count == 2) *p2 = p;
      else *p1 = p;
    }
  }
  return count;
}

void SCalcul::AddRectPoints(int x1, int y1, int x2, int y2, CPointArray& points) {
  points.push_back(CPoint(x1, y1));
  points.push_back(CPoint(x2, y1));
  points.push_back(CPoint(x2, y2));
  points.push_back(CPoint(x1, y2));
  points.push_back(CPoint(x1, y1));
}

COLORREF SCalcul::MakeColorRef(int r, int g, int b) { return RGB(r & 0xFF, g & 0xFF, b & 0xFF); }

void SCalcul::SplitColorRef(COLORREF c, BYTE* r, BYTE* g, BYTE* b) {
  *r = GetRValue(c);
  *g = GetGValue(c);
  *b = GetBValue(c);
}

COLORREF SCalcul::InvertedColorRef(int r, int g, int b) {
  return RGB(255 - (r & 0xFF), 255 - (g & 0xFF), 255 - (b & 0xFF));
}

void SCalcul::SplitInvertedColorRef(COLORREF c, BYTE* c1, BYTE* c2, BYTE* c3) {
  *c1 = static_cast<BYTE>(255 - GetRValue(c));
  *c2 = static_cast<BYTE>(255 - GetGValue(c));
  *c3 = static_cast<BYTE>(255 - GetBValue(c));
}

void SCalcul::RgbToCmyk(COLORREF c, BYTE* cyan, BYTE* magenta, BYTE* yellow, BYTE* black) {
  const int cc = 255 - GetRValue(c), mm = 255 - GetGValue(c), yy = 255 - GetBValue(c);
  const int k = std::min({cc, mm, yy});
  *cyan = static_cast<BYTE>(cc - k);
  *magenta = static_cast<BYTE>(mm - k);
  *yellow = static_cast<BYTE>(yy - k);
  *black = static_cast<BYTE>(k);
}

COLORREF SCalcul::CmykToColorRef(BYTE cyan, BYTE magenta, BYTE yellow, BYTE black) {
  return RGB(255 - std::min(255, cyan + black), 255 - std::min(255, magenta + black),
             255 - std::min(255, yellow + black));
}

double SCalcul::HueToChannel(double m1, double m2, double hue) {
  if (hue > 360) hue -= 360;
  else if (hue < 0) hue += 360;
  if (hue < 60) return m1 + (m2 - m1) * hue / 60;
  if (hue < 180) return m2;
  if (hue < 240) return m1 + (m2 - m1) * (240 - hue) / 60;
  return m1;
}

void SCalcul::HslToRgbD(double* r, double* g, double* b, double hue, double lightness, double saturation) {
  const double l = lightness, s = saturation;
  const double m2 = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const double m1 = 2 * l - m2;
  if (s == 0) {
    // No saturation: a grey, whatever the hue says.
    *r = *g = *b = l;
    return;
  }
  *r = HueToChannel(m1, m2, hue + 120);
  *g = HueToChannel(m1, m2, hue);
  *b = HueToChannel(m1, m2, hue - 120);
}

COLORREF SCalcul::HslToRgbColor(double hue, double lightness, double saturation) {
  BYTE r, g, b;
  HslToRgbBytes(&r, &g, &b, hue, lightness, saturation);
  return RGB(r, g, b);
}

void SCalcul::HslToRgbBytes(BYTE* r, BYTE* g, BYTE* b, double hue, double lightness, double saturation) {
  double dr, dg, db;
  HslToRgbD(&dr, &dg, &db, hue, lightness, saturation);
  *r = static_cast<BYTE>(static_cast<int>(dr * 255) & 0xFF);
  *g = static_cast<BYTE>(static_cast<int>(dg * 255) & 0xFF);
  *b = static_cast<BYTE>(static_cast<int>(db * 255) & 0xFF);
}

void SCalcul::RgbToHslD(double r, double g, double b, double* hue, double* lightness, double* saturation) {
  const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
  const double l = (hi + lo) / 2;
  *lightness = l;
  if (hi == lo) {
    *saturation = 0;
    *hue = -1;
    return;
  }
  *saturation = l <= 0.5 ? (hi - lo) / (hi + lo) : (hi - lo) / (2 - hi - lo);
  const double d = hi - lo;
  double h;
  if (r == hi) h = (g - b) / d;
  else if (g == hi) h = 2 + (b - r) / d;
  else h = 4 + (r - g) / d;
  h *= 60;
  if (h < 0) h += 360;
  *hue = h;
}

void SCalcul::RgbChannelsToHsl(BYTE r, BYTE g, BYTE b, double* hue, double* lightness, double* saturation) {
  RgbToHslD(r / 255.0, g / 255.0, b / 255.0, hue, lightness, saturation);
}

void SCalcul::RgbToHsl(COLORREF c, double* hue, double* lightness, double* saturation) {
  RgbChannelsToHsl(GetRValue(c), GetGValue(c), GetBValue(c), hue, lightness, saturation);
}
