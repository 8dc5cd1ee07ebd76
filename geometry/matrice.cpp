/*
 * Builds, combines and applies plane and space transformation matrices. Matrice sends its
 * whole-matrix setters through Set and keeps the translation in the third column, since its points
 * are columns; Matrice3d keeps it in the last row, since its points are rows. A setter overwrites
 * the object and returns it, so a second setter replaces the first instead of adding to it.
 * Combining is done by Multiply, which returns a new object. The two classes multiply in opposite
 * operand orders, yet in both the receiver takes effect first.
 */
#include "geometry/matrice.h"

#include <cmath>

Matrice& Matrice::operator=(const Matrice& o) {
  return Set(o.m00, o.m01, o.m02, o.m10, o.m11, o.m12, o.m20, o.m21, o.m22);
}

Matrice& Matrice::Set(double a00, double a01, double a02, double a10, double a11, double a12, double a20, double a21,
                      double a22) {
  m00 = a00; m01 = a01; m02 = a02;
  m10 = a10; m11 = a11; m12 = a12;
  m20 = a20; m21 = a21; m22 = a22;
  return *this;
}

Matrice& Matrice::SetIdentity() { return Set(1, 0, 0, 0, 1, 0, 0, 0, 1); }
Matrice& Matrice::SetScale(double sx, double sy) { return Set(sx, 0, 0, 0, sy, 0, 0, 0, 1); }
Matrice& Matrice::SetTranslation(double dx, double dy) { return Set(1, 0, dx, 0, 1, dy, 0, 0, 1); }

Matrice& Matrice::SetRotation(double degrees) {
  const double r = degrees * 3.141592653589793 / 180;
  const double c = std::cos(r), s = std::sin(r);
  return Set(c, -s, 0, s, c, 0, 0, 0, 1);
}

// The offsets keep (cx, cy) in place: with cx = 10 and sx = 3 the offset is -20, so x = 10 maps to
// 30 - 20 = 10.
Matrice& Matrice::SetScaleAbout(double cx, double cy, double sx, double sy) {
  return Set(sx, 0, (1 - sx) * cx, 0, sy, (1 - sy) * cy, 0, 0, 1);
}

Matrice& Matrice::SetMirrorX() { return Set(-1, 0, 0, 0, 1, 0, 0, 0, 1); }
Matrice& Matrice::SetMirrorY() { return Set(1, 0, 0, 0, -1, 0, 0, 0, 1); }
// k is a plain factor, not an angle: with k = 0.5 a point at y = 4 moves 2 to the right.
Matrice& Matrice::SetSkewX(double k) { return Set(1, k, 0, 0, 1, 0, 0, 0, 1); }
Matrice& Matrice::SetShearX(double k) { return SetSkewX(k); }

Matrice Matrice::Multiply(const Matrice& o) const {
  using L = long double;
  // The argument becomes the left operand and this matrix the right one. Both are copied as long
  // double, so each sum is rounded to double just once.
  const L a[3][3] = {{o.m00, o.m01, o.m02}, {o.m10, o.m11, o.m12}, {o.m20, o.m21, o.m22}};
  const L b[3][3] = {{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}};
  double r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = static_cast<double>(a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j]);
  Matrice out;
  out.Set(r[0][0], r[0][1], r[0][2], r[1][0], r[1][1], r[1][2], r[2][0], r[2][1], r[2][2]);
  return out;
}

double Matrice::Determinant() const {
  using L = long double;
  const L v = static_cast<L>(m00) * (static_cast<L>(m11) * m22 - static_cast<L>(m21) * m12) -
              static_cast<L>(m01) * (static_cast<L>(m10) * m22 - static_cast<L>(m12) * m20) +
              static_cast<L>(m02) * (static_cast<L>(m10) * m21 - static_cast<L>(m11) * m20);
  return static_cast<double>(v);
}

Matrice Matrice::Inverse() const {
  Matrice r;
  const double d = Determinant();
  // The determinant grows with the square of a uniform scale: 0.02 gives 0.0004 and ends here,
  // while 0.03 gives 0.0009 and is inverted.
  if (std::fabs(d) < 0.0005) return r.SetIdentity();
  using L = long double;
  auto q = [d](L v) { return static_cast<double>(v / d); };
  // Transposed cofactors divided by the determinant, passed row by row.
  r.Set(q(static_cast<L>(m11) * m22 - static_cast<L>(m12) * m21), q(-(static_cast<L>(m01) * m22 - static_cast<L>(m21) * m02)),
        q(static_cast<L>(m01) * m12 - static_cast<L>(m11) * m02), q(-(static_cast<L>(m10) * m22 - static_cast<L>(m12) * m20)),
        q(static_cast<L>(m00) * m22 - static_cast<L>(m20) * m02), q(-(static_cast<L>(m00) * m12 - static_cast<L>(m10) * m02)),
        q(static_cast<L>(m10) * m21 - static_cast<L>(m20) * m11), q(-(static_cast<L>(m00) * m21 - static_cast<L>(m20) * m01)),
        q(static_cast<L>(m00) * m11 - static_cast<L>(m01) * m10));
  return r;
}

// Inverts the 2 x 2 part, then carries the negated translation through it: scale 2 with shift 6
// becomes scale 0.5 with shift -3. Needs a nonzero 2 x 2 determinant and takes the bottom row as
// 0, 0, 1.
Matrice Matrice::InvertAffine() const {
  const double d = m00 * m11 - m01 * m10;
  const double r00 = m11 / d, r01 = -m01 / d, r10 = -m10 / d, r11 = m00 / d;
  Matrice r;
  r.Set(r00, r01, -(r00 * m02 + r01 * m12), r10, r11, -(r10 * m02 + r11 * m12), 0, 0, 1);
  return r;
}

void Matrice::TransformPoint(double& x, double& y) const {
  // Both results are computed before either is stored, because the y formula still needs the old
  // x.
  const double nx = m00 * x + m01 * y + m02;
  const double ny = m10 * x + m11 * y + m12;
  x = nx;
  y = ny;
}

// Exact comparison without tolerance, so a product of rotations that should cancel can fail by a
// last-digit rounding error.
int Matrice::IsIdentity() const {
  return m00 == 1 && m11 == 1 && m01 == 0 && m02 == 0 && m10 == 0 && m12 == 0 && m20 == 0 && m21 == 0;
}

int Matrice::IsEqual(const Matrice& o) const {
  return m00 == o.m00 && m01 == o.m01 && m02 == o.m02 && m10 == o.m10 && m11 == o.m11 && m12 == o.m12 &&
         m20 == o.m20 && m21 == o.m21;
}

// The sign counts and the translation does not: a mirror with -1 and 1 is not uniform.
int Matrice::IsUniformScale() const { return m11 == m00 && m01 == 0 && m10 == 0; }

// Leaves the translation and the bottom row of this matrix as they were.
Matrice& Matrice::CopyLinearPart(const Matrice& o) {
  m00 = o.m00;
  m01 = o.m01;
  m10 = o.m10;
  m11 = o.m11;
  return *this;
}

Matrice3d& Matrice3d::Clear() {
  for (auto& row : m)
    for (double& v : row) v = 0;
  return *this;
}

Matrice3d& Matrice3d::SetIdentity() {
  // Clearing first matters because only the diagonal is written next; entries from an earlier use
  // would otherwise remain.
  Clear();
  for (int i = 0; i < 4; ++i) m[i][i] = 1;
  return *this;
}

Matrice3d& Matrice3d::SetTranslation(double tx, double ty, double tz) {
  SetIdentity();
  m[3][0] = tx;
  m[3][1] = ty;
  m[3][2] = tz;
  return *this;
}

Matrice3d& Matrice3d::SetScale(double sx, double sy, double sz) {
  Clear();
  m[0][0] = sx;
  m[1][1] = sy;
  m[2][2] = sz;
  m[3][3] = 1;
  return *this;
}

// The sines sit transposed compared with a column-point matrix: a quarter turn takes (0, 1, 0) to
// (0, 0, 1).
Matrice3d& Matrice3d::SetRotationX(double a) {
  Clear();
  m[0][0] = 1;
  m[1][1] = std::cos(a);
  m[1][2] = std::sin(a);
  m[2][1] = -std::sin(a);
  m[2][2] = std::cos(a);
  m[3][3] = 1;
  return *this;
}

// A quarter turn takes (0, 0, 1) to (1, 0, 0).
Matrice3d& Matrice3d::SetRotationY(double a) {
  Clear();
  m[0][0] = std::cos(a);
  m[0][2] = -std::sin(a);
  m[1][1] = 1;
  m[2][0] = std::sin(a);
  m[2][2] = std::cos(a);
  m[3][3] = 1;
  return *this;
}

Matrice3d& Matrice3d::SetRotationZ(double a) {
  Clear();
  m[0][0] = std::cos(a);
  m[0][1] = std::sin(a);
  m[1][0] = -std::sin(a);
  m[1][1] = std::cos(a);
  m[2][2] = 1;
  m[3][3] = 1;
  return *this;
}

Matrice3d Matrice3d::Multiply(const Matrice3d& o) const {
  Matrice3d r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      long double s = 0;
      for (int k = 0; k < 4; ++k) s += static_cast<long double>(m[i][k]) * o.m[k][j];
      r.m[i][j] = static_cast<double>(s);
    }
  return r;
}

void Matrice3d::TransformPoint(double& x, double& y, double& z) const {
  // Each coordinate reads down a column of m, and the fourth column is not used.
  const double nx = m[0][0] * x + m[1][0] * y + m[2][0] * z + m[3][0];
  const double ny = m[0][1] * x + m[1][1] * y + m[2][1] * z + m[3][1];
  const double nz = m[0][2] * x + m[1][2] * y + m[2][2] * z + m[3][2];
  x = nx;
  y = ny;
  z = nz;
}
