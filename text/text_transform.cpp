// Geometric transforms of text: every change acts on the character
// transforms; boxes and bounds are recomputed afterwards.
#include <algorithm>
#include <cmath>

#include "color/gradient.h"
#include "geometry/scalcul.h"
#include "platform/message.h"
#include "text/text_line.h"
#include "text/text_view.h"

namespace {

constexpr UINT kIdsConvertBeforeCut = 2716;

// ComposeMatrices applies its second argument first: the point goes to the origin, X acts, and the
// point goes back. Scaling by 2 about x = 10 takes 15 to 5, then 10, then 20.
Matrice About(double x, double y, const Matrice& X) {
  Matrice to, back;
  to.SetTranslation(-x, -y);
  back.SetTranslation(x, y);
  return ETextLine::ComposeMatrices(back, ETextLine::ComposeMatrices(X, to));
}

}  // namespace

void ETextLine::Scale(int x0, int y0, double factor, BOOL scalePen) {
  Matrice s;
  s.SetScale(factor, factor);
  const Matrice T = About(x0, y0, s);
  for (int i = 0; i < GetCount(); ++i) Char(i).transform = ComposeMatrices(T, Char(i).transform);
  // The absolute value keeps the width from turning negative with a negative factor, and the cast
  // drops the fraction: width 5 at factor 0.5 gives 2.
  if (m_penRescale && scalePen) SetPenWidth(static_cast<int>(std::fabs(factor) * GetPenWidth()), 0);
  RecalcBounds(1);
}

void ETextLine::SetScaledBounds(int left, int bottom, int right, int top, double sx, double sy, BOOL scalePen) {
  if (m_chars.empty()) {
    SElem::SetScaledBounds(left, bottom, right, top, sx, sy, scalePen);
    return;
  }
  ScaleCharRange(left, bottom, right, top, sx, sy, 0, GetCount() - 1, scalePen);
}

// Moves the old lower left corner (rx, ry) to (left, bottom) while scaling. With old left 100, new
// left 40 and sx 2, a point at 150 becomes 50, then 100, then 140. The bounds are read once before
// the loop, so the characters are all measured against the same old box.
void ETextLine::ScaleCharRange(int left, int bottom, int right, int top, double sx, double sy, int first, int last,
                               BOOL scalePen) {
  CRect b;
  GetBounds(&b, FALSE);
  double rx = ElemLeft(b), ry = ElemBottom(b);
  double ax = left, ay = bottom;
  // A single character scales about its own origin, which therefore stays in place whatever left
  // and bottom say.
  if (first == last) {
    rx = ax = Char(first).transform.m02;
    ry = ay = Char(first).transform.m12;
  }
  double used = 1.0;
  bool uniformSeen = false;
  double fx = sx;
  for (int i = first; i <= last; ++i) {
    CCaractere c = Char(i);
    // Factors closer than 0.01 count as equal and sy then serves both axes: 1.500 and 1.505 scale
    // by 1.505. Such a change is recorded in sizeFactor; any other goes into xScale and yScale.
    const bool uniform = std::fabs(sy - sx) < 0.01;
    Matrice to, s, back;
    to.SetTranslation(-rx, -ry);
    back.SetTranslation(ax, ay);
    if (uniform) {
      c.sizeFactor *= sy;
      s.SetScale(sy, sy);
      fx = sy;
      used = sy;
      uniformSeen = true;
    } else {
      s.SetScale(sx, sy);
      c.xScale *= sx;
      c.yScale *= sy;
      // The line's own factors follow character 0, so they are multiplied once per call, and not
      // at all for a range that starts later.
      if (i == 0) {
        m_xScale *= sx;
        m_yScale *= sy;
      }
    }
    c.transform = ComposeMatrices(back, ComposeMatrices(s, ComposeMatrices(to, c.transform)));
    GetCharOrigin(c, c.originX, c.originY);
    // Chosen so that anchorX * fx - dx equals (anchorX - old left) * fx + ax. With the numbers
    // above dx is 200 - 40 = 160, and an anchor at 150 lands on 140, just as the transform moves
    // it in a range of several characters.
    const double dx = ElemLeft(b) * fx - ax, dy = ElemBottom(b) * sy - ay;
    c.anchorX = c.anchorX * fx - dx;
    c.anchorY = c.anchorY * sy - dy;
    c.secondX = c.secondX * fx - dx;
    c.secondY = c.secondY * sy - dy;
    if (i == 0) {
      m_circleX = m_circleX * fx - dx;
      m_circleY = m_circleY * sy - dy;
    }
    if (i == m_caret) PlaceCaretAtChar(c);
    Char(i) = c;
  }
  // Applied once after the loop; inside it the height scale would grow with the number of
  // characters.
  m_heightScale *= uniformSeen ? used : 1.0;
  m_circleRadius *= sy;
  m_redrawAll = 1;
  SElem::SetScaledBounds(left, bottom, right, top, sx, sy, scalePen);
  SelectChar(m_caret);
  RecalcBounds(1);
  // The pen takes the mean of the two factors, so 1 and 3 double the width.
  if (m_penRescale && scalePen)
    SetPenWidth(static_cast<int>((std::fabs(sy) + std::fabs(fx)) / 2 * GetPenWidth()), 0);
}

// A shift changes no size, so the bounds, boxes, insertion point and circle centre are offset
// along with the transforms instead of being recomputed.
void ETextLine::Move(int fromX, int fromY, int toX, int toY) {
  const int dx = toX - fromX, dy = toY - fromY;
  CRect b;
  GetBounds(&b, FALSE);
  b.OffsetRect(dx, dy);
  SetBounds(b);
  Matrice t;
  t.SetTranslation(dx, dy);
  for (int i = 0; i < GetCount(); ++i) {
    CCaractere& c = Char(i);
    c.transform = ComposeMatrices(t, c.transform);
    c.box.OffsetRect(dx, dy);
    if (i == m_caret) PlaceCaretAtChar(c);
  }
  m_insertion.Offset(dx, dy);
  m_circleX += dx;
  m_circleY += dy;
  SelectChar(m_caret);
}

void ETextLine::TranslateChars(double dx, double dy) {
  Matrice t;
  t.SetTranslation(dx, dy);
  for (int i = 0; i < GetCount(); ++i) {
    CCaractere& c = Char(i);
    c.transform = ComposeMatrices(t, c.transform);
    c.box.OffsetRect(static_cast<int>(dx), static_cast<int>(dy));
    if (i == m_caret) PlaceCaretAtChar(c);
  }
  m_insertion.Offset(static_cast<int>(dx), static_cast<int>(dy));
  m_circleX += dx;
  m_circleY += dy;
}

// Moves the one character and its box only; caret, insertion point and circle stay. An invalid
// index does nothing.
void ETextLine::TranslateChar(double dx, double dy, int index) {
  if (!IsValidIndex(index)) return;
  Matrice t;
  t.SetTranslation(dx, dy);
  CCaractere& c = Char(index);
  c.transform = ComposeMatrices(t, c.transform);
  c.box.OffsetRect(static_cast<int>(dx), static_cast<int>(dy));
}

void ETextLine::MirrorChars() {
  // The axis is taken from the bounds, so they must be current before the centre is computed; the
  // call at the end brings them up to date with the mirrored characters.
  RecalcBounds(1);
  CRect b;
  GetBounds(&b, FALSE);
  const int cx = (ElemLeft(b) + ElemRight(b)) / 2;
  Matrice m;
  m.SetMirrorX();
  const Matrice T = About(cx, 0, m);
  for (int i = 0; i < GetCount(); ++i) Char(i).transform = ComposeMatrices(T, Char(i).transform);
  RecalcBounds(1);
}

void ETextLine::SkewCharRange(int x0, int y0, double factor, int first, int last, BOOL recalcFirst) {
  // A -1 at either end selects the whole line, even when the other end is a valid index.
  if (first == -1 || last == -1) {
    first = 0;
    last = GetCount() - 1;
  }
  if (recalcFirst) RecalcBounds(1);
  Matrice k;
  k.SetSkewX(factor);
  const Matrice T = About(x0, y0, k);
  for (int i = first; i <= last; ++i) Char(i).transform = ComposeMatrices(T, Char(i).transform);
  RecalcBounds(1);
}

// The angle comes in radians and is converted to degrees for both the gradient and the matrix, so
// pi / 2 gives 90. The gradient turns with the opposite sign. The circle rotation adds up in
// degrees and is not wrapped at 360.
void ETextLine::Rotate(int x, int y, double angle) {
  if (m_gradient) m_gradient->Rotate(SCalcul::RadToDeg(-angle));
  RecalcBounds(1);
  Matrice r;
  r.SetRotation(angle * 180.0 / M_PI);
  const Matrice T = About(x, y, r);
  for (int i = 0; i < GetCount(); ++i) Char(i).transform = ComposeMatrices(T, Char(i).transform);
  RecalcBounds(1);
  m_circleRotation += angle * 180.0 / M_PI;
}

// A vertical axis sends x to 2 * x1 + dx - x: with x1 = 50 and dx = 0, 30 goes to 70. If both
// points coincide, both blocks run and the text makes a half turn; a slanted axis changes no
// character.
void ETextLine::Mirror(int x1, int y1, int x2, int y2, int dx, int dy) {
  if (x1 == x2) {
    Matrice m, t;
    m.SetMirrorX();
    t.SetTranslation(2.0 * x1 + dx, 0);
    const Matrice T = ComposeMatrices(t, m);
    for (int i = 0; i < GetCount(); ++i) Char(i).transform = ComposeMatrices(T, Char(i).transform);
  }
  if (y1 == y2) {
    Matrice m, t;
    m.SetMirrorY();
    t.SetTranslation(0, 2.0 * y1 + dy);
    const Matrice T = ComposeMatrices(t, m);
    for (int i = 0; i < GetCount(); ++i) Char(i).transform = ComposeMatrices(T, Char(i).transform);
  }
  RecalcBounds(1);
  if (m_gradient) m_gradient->Mirror(dx, dy);
}

// Text is not cut as text: the result is 0 in every case, and the message appears when the
// rectangle, widened by 2, meets the bounds. Normalizing comes first, since inflating a reversed
// rectangle would shrink it.
int ETextLine::CutByRect(int left, int bottom, int right, int top, int /*ignored*/) {
  CRect r = ElemRect(left, bottom, right, top);
  r.NormalizeRect();
  r.InflateRect(2, 2);
  CRect b, inter;
  GetBounds(&b, FALSE);
  if (inter.IntersectRect(r, b)) AfxMessageBox(kIdsConvertBeforeCut, MB_OK);
  return 0;
}

int ETextLine::HitTestChars(ElemView* view, int x, int y) {
  if (IsLocked() || !view) return 0;
  // The probe is in device pixels and the boxes are converted to match, so the reach of 4 pixels
  // is the same at any zoom.
  const CRect probe(x - 4, y - 4, x + 4, y + 4);
  for (int i = 0; i < GetCount(); ++i) {
    const CCaractere& c = Char(i);
    if (!IsDrawableChar(c)) continue;
    const CRect dev = textview::DocToDevRectN(view, c.box);
    CRect inter;
    if (inter.IntersectRect(dev, probe)) return 1;
  }
  return 0;
}

void ETextLine::TrimLeadingSpaces() {
  // A line of nothing but spaces ends up empty, hence the empty test before front(). The caret
  // returns to 0 only if something was removed.
  while (!m_chars.empty() && m_chars.front().code == kCodeSpace) {
    m_chars.erase(m_chars.begin());
    m_caret = 0;
  }
}

namespace {
// Halves characters from s on about (L, B) of character b's box and raises
// them by 0.6 of its height.
void RaiseFrom(ETextLine& t, int b, int s) {
  // Read before the loop because character b may itself be in the range. With H = 100, the edge at
  // B moves to B + 60 and the one at B + 100 to B + 110.
  const CRect box = t.Char(b).box;
  const double L = box.left, B = box.top, H = box.bottom - box.top;
  Matrice to, sc, back;
  to.SetTranslation(-L, -B);
  sc.SetScale(0.5, 0.5);
  back.SetTranslation(L, B + 0.6 * H);
  const Matrice T = ETextLine::ComposeMatrices(back, ETextLine::ComposeMatrices(sc, to));
  for (int i = s; i < t.GetCount(); ++i) t.Char(i).transform = ETextLine::ComposeMatrices(T, t.Char(i).transform);
}
}  // namespace

void ETextLine::SuperscriptFrom(int first) { RaiseFrom(*this, first, first); }

void ETextLine::CommaSuperscriptFrom(int index) {
  // Code 44 is the comma. It keeps its size and serves as the reference box, while raising starts
  // at the character after it.
  Char(index).code = 44;
  RaiseFrom(*this, index, index + 1);
}

void ETextLine::CentSuperscript(int /*unused*/) {
  // Needs at least two characters. The second to last becomes the cent sign, and the last is
  // halved and raised along with it.
  const int j = GetCount() - 2;
  CCaractere& c = Char(j);
  // 162 is the cent sign in the Windows character set; 152 is the code that MapCode in the vector
  // font reader gives for 162.
  c.code = c.trueType ? 162 : 152;
  RaiseFrom(*this, j, j);
}

namespace {
// Makes the character's transform, font and style the line's current ones. The script state is
// left out, because the callers switch it afterwards and copy it themselves.
void TakeCurrentFrom(ETextLine& t, const CCaractere& c) {
  t.m_currentTransform = c.transform;
  t.m_curLf = c.lf;
  t.m_curTrueType = c.trueType;
  t.m_curFontName = c.fontName;
  t.m_curPenColor = c.penColor;
  t.m_curFillColor = c.fillColor;
  t.m_curBrushStyle = c.brushStyle;
  t.m_curPenStyle = c.penStyle;
  t.m_curItalic = c.lf.lfItalic > 0 ? 1 : 0;
  t.m_curPenWidth = c.penWidth;
  t.m_curBrushHatch = c.brushHatch;
  t.m_curUnderline = c.lf.lfUnderline;
}

// Scales about the origin p, then translates by (0, dy).
Matrice ScaleThenLift(double px, double py, double s, double dy) {
  Matrice to, sc, back;
  to.SetTranslation(-px, -py);
  sc.SetScale(s, s);
  // The lift is added after the scaling, so dy is not multiplied by s.
  back.SetTranslation(px, py + dy);
  return ETextLine::ComposeMatrices(back, ETextLine::ComposeMatrices(sc, to));
}
}  // namespace

// State 0 is normal, 1 raised and 2 lowered; a lowered character is ignored here. Halving and
// lifting are undone by doubling and dropping 1.2 * h: the factor is twice 0.6 because h is taken
// from the halved character, as in 600 up for h = 1000 and 600 down for h = 500.
void ETextLine::ToggleSuperscript(int index) {
  CCaractere c = Char(index);
  if (c.scriptState != 0 && c.scriptState != 1) return;
  const double px = c.transform.m02, py = c.transform.m12;
  const double h = GetCharScale(c) * 10000.0;
  if (c.scriptState == 0)
    c.transform = ComposeMatrices(ScaleThenLift(px, py, 0.5, 0.6 * h), c.transform);
  else
    c.transform = ComposeMatrices(ScaleThenLift(px, py, 2.0, -1.2 * h), c.transform);
  TakeCurrentFrom(*this, c);
  c.scriptState = c.scriptState == 0 ? 1 : 0;
  m_curScriptState = c.scriptState;
  Char(index) = c;
}

// The counterpart for state 2: down by 0.2 * h, and back by 0.4 * h of the halved size. A raised
// character is ignored.
void ETextLine::ToggleSubscript(int index) {
  CCaractere c = Char(index);
  if (c.scriptState != 0 && c.scriptState != 2) return;
  const double px = c.transform.m02, py = c.transform.m12;
  const double h = GetCharScale(c) * 10000.0;
  if (c.scriptState == 0)
    c.transform = ComposeMatrices(ScaleThenLift(px, py, 0.5, -0.2 * h), c.transform);
  else
    c.transform = ComposeMatrices(ScaleThenLift(px, py, 2.0, 0.4 * h), c.transform);
  TakeCurrentFrom(*this, c);
  c.scriptState = c.scriptState == 0 ? 2 : 0;
  m_curScriptState = c.scriptState;
  Char(index) = c;
}

// The lower left corner of the bounds stays fixed. Both factors go into xScale and yScale even
// when equal, unlike in ScaleCharRange, and pen widths are not changed.
void ETextLine::ScaleChars(double sx, double sy) {
  if (m_chars.empty()) return;
  CRect b;
  GetBounds(&b, FALSE);
  const double x0 = ElemLeft(b), y0 = ElemBottom(b);
  Matrice s;
  s.SetScale(sx, sy);
  const Matrice T = About(x0, y0, s);
  for (int i = 0; i < GetCount(); ++i) {
    CCaractere& c = Char(i);
    c.transform = ComposeMatrices(T, c.transform);
    c.xScale *= sx;
    c.yScale *= sy;
    if (i == 0) {
      m_xScale *= sx;
      m_yScale *= sy;
    }
  }
  SelectChar(m_caret);
}
