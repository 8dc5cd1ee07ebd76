// Text on a circle: distributing the characters on an arc, straightening
// them again, and rotations of characters about a point.
#include <algorithm>
#include <cmath>

#include "geometry/scalcul.h"
#include "text/text_line.h"

namespace {

double Rad(double d) { return d * M_PI / 180.0; }

Matrice RotationAbout(double degrees, double x, double y) {
  Matrice to, rot, back;
  to.SetTranslation(-x, -y);
  rot.SetRotation(degrees);
  back.SetTranslation(x, y);
  return ETextLine::ComposeMatrices(back, ETextLine::ComposeMatrices(rot, to));
}

// Counter-clockwise angle of the point about the centre, degrees in [0, 360).
double PolarDegrees(double cx, double cy, double x, double y) {
  double a = std::atan2(y - cy, x - cx) * 180.0 / M_PI;
  if (a < 0) a += 360.0;
  return a;
}

}  // namespace

double ETextLine::ArcAngle(double length, double radius) {
  return radius == 0 ? 0.0 : length * 360.0 / (2 * M_PI * radius);
}

double ETextLine::AngleBetween(double x1, double y1, double cx, double cy, double x2, double y2) {
  const double ax = x1 - cx, ay = y1 - cy, bx = x2 - cx, by = y2 - cy;
  const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  double cosine = 0;
  if (la != 0 && lb != 0) cosine = std::clamp((ax * bx + ay * by) / (la * lb), -1.0, 1.0);
  return std::acos(cosine) * 180.0 / M_PI;
}

void ETextLine::DistributeOnArc(ElemView* /*view*/, CDC* dc, double startOffset) {
  const double R = m_circleRadius;
  const int n = GetCount() - 1;
  if (n < 0) return;
  // Widths from the first character: the sum of the advances (less the
  // kerning after each) before the character, and its bare width.
  std::vector<double> prefix(static_cast<std::size_t>(GetCount()) + 1, 0.0);
  for (int k = 0; k < GetCount(); ++k) {
    CCaractere& c = Char(k);
    prefix[static_cast<std::size_t>(k) + 1] =
        prefix[static_cast<std::size_t>(k)] + GetAdvanceWithTabs(c.code, dc, c, TRUE, TRUE) - ScaledKerning(GetKerningAfter(k, dc), c);
  }
  auto raw = [&](int i) { return ScaledLength(GetRawCharWidth(Char(i), dc), Char(i)); };
  auto widthTo = [&](int i) { return i == 0 ? raw(0) : prefix[static_cast<std::size_t>(i)] + raw(i); };
  const double g = n > 0 ? static_cast<int>(widthTo(n - 1)) : 0;
  const double S = R > 0 ? (M_PI * R - g) / 2 + R * startOffset : (M_PI * R + g) / 2 + R * startOffset;
  CRect b;
  GetBounds(&b, FALSE);
  const double cx = m_insertion.x + (ElemRight(b) - ElemLeft(b)) / 2;
  const double cy = m_insertion.y - std::fabs(R);
  m_circleX = cx;
  m_circleY = cy;
  for (int i = 0; i <= n; ++i) {
    const double w = raw(i);
    const double c = widthTo(i);
    double a, m;
    if (R > 0) {
      a = ArcAngle(S + c - w, std::fabs(R));
      m = ArcAngle(S + c - w / 2, std::fabs(R));
    } else {
      a = ArcAngle(S - c + w, std::fabs(R));
      m = ArcAngle(S - c + w / 2, std::fabs(R));
    }
    const double rho = std::sqrt(R * R + (w / 2) * (w / 2));
    const double x = cx - rho * std::cos(Rad(a));
    const double y = cy + rho * std::sin(Rad(a));
    double r;
    if (m <= 90)
      r = R > 0 ? 90 - m : 270 - m;
    else
      r = 450 - m;
    CCaractere& ch = Char(i);
    SetCharOrigin(ch, x, y);
    ch.originX = ch.secondX = x;
    ch.originY = ch.secondY = y;
    ch.arcAngle = r;
    ch.transform = ComposeMatrices(RotationAbout(r, x, y), ch.transform);
  }
  // Line ends and the end mark turn with the letter before them, as
  // everywhere else (and as a reopened file has them).
  SyncControlChars();
}

void ETextLine::UnwrapFromCircle(double radius, double cx, double cy) {
  if (m_chars.empty()) return;
  if (m_circleRotation != 0) RotateAboutCorner(-m_circleRotation);
  CCaractere& first = Char(0);
  first.transform = ComposeMatrices(RotationAbout(-first.arcAngle, first.transform.m02, first.transform.m12),
                                    first.transform);
  first.arcAngle = 0;
  first.secondX = first.secondY = 0;
  const double y0 = first.transform.m12;
  const double R = std::fabs(radius);
  auto onCircle = [&](CPoint p) {
    const int icx = static_cast<int>(cx), icy = static_cast<int>(cy);
    const double d = SCalcul::Distance(icx, icy, p.x, p.y);
    SCalcul::ExtendSegment(icx, icy, &p, -std::fabs(d - R));
    return p;
  };
  const CPoint P0 = onCircle(CPoint(static_cast<int>(Char(0).transform.m02), static_cast<int>(Char(0).transform.m12)));
  const double a0 = PolarDegrees(cx, cy, P0.x, P0.y);
  for (int i = 1; i < GetCount(); ++i) {
    CCaractere& c = Char(i);
    const CPoint Pi = onCircle(CPoint(static_cast<int>(c.transform.m02), static_cast<int>(c.transform.m12)));
    // The angle along the text from the first character, 0 to 360 degrees:
    // clockwise for a positive radius, counter-clockwise for a negative one,
    // so that texts running over more than half the circle come back whole.
    const double ai = PolarDegrees(cx, cy, Pi.x, Pi.y);
    double theta = radius > 0 ? a0 - ai : ai - a0;
    theta = std::fmod(theta, 360.0);
    if (theta < 0) theta += 360.0;
    if (theta > 360.0 - 1e-6) theta = 0;
    const double L = R * 2 * M_PI * theta / 360.0;
    c.transform = ComposeMatrices(RotationAbout(-c.arcAngle, 0, 0), c.transform);
    SetCharOrigin(c, P0.x + L, y0);
    c.arcAngle = 0;
    c.secondX = c.secondY = 0;
    c.originY = y0;
    c.circleValue = 0;
  }
  m_circleX = m_circleY = 0;
}

void ETextLine::RotateCharsAbout(double angle, double x, double y) {
  const Matrice T = RotationAbout(angle, x, y);
  for (CCaractere& c : m_chars) c.transform = ComposeMatrices(T, c.transform);
  RecalcBounds(1);
  m_circleRotation += angle;
}

void ETextLine::RotateCharAbout(int index, double angle, double x, double y) {
  CCaractere& c = Char(index);
  c.transform = ComposeMatrices(RotationAbout(angle, x, y), c.transform);
  RecalcBounds(1);
}

void ETextLine::RotateAboutCorner(double angle) {
  CRect b;
  GetBounds(&b, FALSE);
  RotateCharsAbout(angle, ElemLeft(b), ElemBottom(b));
}
