/*
 * Checks the 2D and 3D matrix types by mapping points through them and comparing with values
 * worked out by hand. The setters overwrite a matrix and hand it back, so a test can set and use
 * it in one expression. Products read from left to right: the matrix Multiply is called on acts
 * first, its argument second. Checks on rotated points allow a small tolerance, while IsIdentity
 * and IsEqual allow none.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/matrice.h"

namespace {

// TransformPoint overwrites the coordinates it is given; x and y are copies here, so callers can
// pass literals.
void ExpectMaps(const Matrice& m, double x, double y, double ex, double ey) {
  m.TransformPoint(x, y);
  EXPECT_NEAR(x, ex, 1e-9);
  EXPECT_NEAR(y, ey, 1e-9);
}

TEST(Matrice, NeverSetHoldsZeros) {
  const Matrice m;
  EXPECT_EQ(m.Determinant(), 0);
  EXPECT_FALSE(m.IsIdentity());
  EXPECT_TRUE(m.Inverse().IsIdentity());  // singular
  const Matrice3d t;
  for (const auto& row : t.m)
    for (double v : row) EXPECT_EQ(v, 0);
}

TEST(Matrice, Setters) {
  Matrice m;
  ExpectMaps(m.SetIdentity(), 3, 4, 3, 4);
  ExpectMaps(m.SetScale(2, -3), 3, 4, 6, -12);
  ExpectMaps(m.SetTranslation(10, -5), 3, 4, 13, -1);
  // The 2D rotation takes degrees, whereas the 3D ones below take radians.
  ExpectMaps(m.SetRotation(90), 1, 0, 0, 1);
  ExpectMaps(m.SetMirrorX(), 3, 4, -3, 4);
  ExpectMaps(m.SetMirrorY(), 3, 4, 3, -4);
  // x becomes x + 0.5 * y, here 3 + 0.5 * 4 = 5: the argument is a factor, not an angle.
  ExpectMaps(m.SetSkewX(0.5), 3, 4, 5, 4);
  ExpectMaps(m.SetShearX(0.5), 3, 4, 5, 4);
  for (double sx : {2.0, -1.0, 0.0})
    for (double sy : {0.5, 3.0}) ExpectMaps(m.SetScaleAbout(7, -2, sx, sy), 7, -2, 7, -2);
  ExpectMaps(m.SetScaleAbout(1, 1, 2, 2), 2, 2, 3, 3);
  EXPECT_EQ(m.m20, 0);
  EXPECT_EQ(m.m21, 0);
  EXPECT_EQ(m.m22, 1);
}

TEST(Matrice, MultiplyAppliesTheArgumentLast) {
  Matrice t, r;
  t.SetTranslation(10, 0);
  r.SetRotation(90);
  ExpectMaps(t.Multiply(r), 0, 0, 0, 10);  // translated first, then rotated
  ExpectMaps(r.Multiply(t), 0, 0, 10, 0);

  // Rotation about a point by the three-step composition.
  Matrice m, step;
  m.SetIdentity();
  m = m.Multiply(step.SetTranslation(-5, -5));
  m = m.Multiply(step.SetRotation(180));
  m = m.Multiply(step.SetTranslation(5, 5));
  ExpectMaps(m, 5, 5, 5, 5);
  // Traced through the three steps: (6, 5) goes to (1, 0), then (-1, 0), then (4, 5).
  ExpectMaps(m, 6, 5, 4, 5);
}

TEST(Matrice, DeterminantAndInverse) {
  Matrice m;
  EXPECT_DOUBLE_EQ(m.SetScale(2, 3).Determinant(), 6);
  EXPECT_TRUE(m.SetScale(0.01, 0.01).Inverse().IsIdentity());  // 0.0001 counts as singular
  EXPECT_TRUE(m.SetScale(0.02, 0.02).Inverse().IsIdentity());  // 0.0004 as well
  const Matrice inv = m.SetScale(0.1, 0.1).Inverse();
  EXPECT_NEAR(inv.m00, 10, 1e-9);
  EXPECT_NEAR(inv.m11, 10, 1e-9);

  Matrice a, b;
  a.SetRotation(30);
  // b serves twice in one expression. C++17 evaluates the object of a call before its arguments,
  // so the product with the translation is finished before b becomes a scale.
  a = a.Multiply(b.SetTranslation(7, -3)).Multiply(b.SetScale(2, 0.5));
  for (const Matrice& i : {a.Inverse(), a.InvertAffine()}) {
    const Matrice id = a.Multiply(i);
    EXPECT_NEAR(id.m00, 1, 1e-12);
    EXPECT_NEAR(id.m01, 0, 1e-12);
    EXPECT_NEAR(id.m02, 0, 1e-12);
    EXPECT_NEAR(id.m10, 0, 1e-12);
    EXPECT_NEAR(id.m11, 1, 1e-12);
    EXPECT_NEAR(id.m12, 0, 1e-12);
  }
  const Matrice keep = a;
  a.Inverse();
  EXPECT_TRUE(a.IsEqual(keep));
}

TEST(Matrice, ExactComparisons) {
  Matrice m, n;
  EXPECT_FALSE(m.SetRotation(360).IsIdentity());
  // The cosine of 90 degrees comes out as a tiny non-zero double, so rotated matrices must not be
  // tested with exact comparisons.
  EXPECT_NE(m.SetRotation(90).m00, 0);
  m.SetIdentity();
  m.m22 = 5;
  EXPECT_TRUE(m.IsIdentity());  // m22 is not compared
  n.SetIdentity();
  EXPECT_TRUE(m.IsEqual(n));
  n.m02 = 1e-300;
  EXPECT_FALSE(m.IsEqual(n));
  EXPECT_TRUE(m.SetScale(3, 3).IsUniformScale());
  m.m02 = 99;
  EXPECT_TRUE(m.IsUniformScale());  // translation not looked at
  EXPECT_FALSE(m.SetScale(3, 2).IsUniformScale());
  EXPECT_FALSE(m.SetSkewX(0.1).IsUniformScale());
}

TEST(Matrice, CopyLinearPartKeepsTranslation) {
  Matrice m, s;
  m.SetTranslation(4, 5);
  s.SetRotation(90);
  m.CopyLinearPart(s);
  EXPECT_EQ(m.m02, 4);
  EXPECT_EQ(m.m12, 5);
  EXPECT_EQ(m.m01, s.m01);
  ExpectMaps(m, 1, 0, 4, 6);
  Matrice c(m), d;
  d = m;
  EXPECT_TRUE(c.IsEqual(m));
  EXPECT_TRUE(d.IsEqual(m));
  // IsEqual ignores m22, so the copy of that entry needs a check of its own.
  EXPECT_EQ(d.m22, m.m22);
}

TEST(Matrice3d, SettersAndTransform) {
  Matrice3d m;
  double x = 0, y = 0, z = 0;
  m.SetTranslation(1, 2, 3).TransformPoint(x, y, z);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(z, 3);
  // Quarter turns follow the right-hand rule: about X, y goes to z; about Y, z goes to x; about Z,
  // x goes to y.
  const struct {
    int axis;
    double in[3], out[3];
  } cases[] = {{0, {0, 1, 0}, {0, 0, 1}}, {1, {0, 0, 1}, {1, 0, 0}}, {2, {1, 0, 0}, {0, 1, 0}}};
  for (const auto& c : cases) {
    Matrice3d r;
    if (c.axis == 0) r.SetRotationX(M_PI / 2);
    if (c.axis == 1) r.SetRotationY(M_PI / 2);
    if (c.axis == 2) r.SetRotationZ(M_PI / 2);
    double px = c.in[0], py = c.in[1], pz = c.in[2];
    r.TransformPoint(px, py, pz);
    EXPECT_NEAR(px, c.out[0], 1e-12) << c.axis;
    EXPECT_NEAR(py, c.out[1], 1e-12) << c.axis;
    EXPECT_NEAR(pz, c.out[2], 1e-12) << c.axis;
  }
  x = 1, y = 1, z = 1;
  // The scale replaces the translation set earlier: (1, 1, 1) gives (2, 3, 4) with no offset left
  // over.
  m.SetScale(2, 3, 4).TransformPoint(x, y, z);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 3);
  EXPECT_EQ(z, 4);
}

TEST(Matrice3d, MultiplyAppliesThisFirst) {
  Matrice3d t, r, i;
  t.SetTranslation(10, 0, 0);
  r.SetRotationZ(M_PI / 2);
  double x = 0, y = 0, z = 0;
  t.Multiply(r).TransformPoint(x, y, z);
  EXPECT_NEAR(x, 0, 1e-12);
  EXPECT_NEAR(y, 10, 1e-12);
  i.SetIdentity();
  const Matrice3d same = r.Multiply(i);
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) EXPECT_EQ(same.m[a][b], r.m[a][b]);
}

}  // namespace
