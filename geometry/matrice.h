// Matrice: 2-D affine transformation, nine doubles in row order, points as
// columns (x' = m00 x + m01 y + m02), angles in degrees.
// Matrice3d: 4 x 4 matrix, points as rows (x' = m00 x + m10 y + m20 z + m30),
// angles in radians.
// Owners set a matrix (SetIdentity, ...) before use; a matrix that was never
// set holds zeros rather than stray memory.
#pragma once

class Matrice {
 public:
  Matrice() = default;
  Matrice(const Matrice& o) = default;
  Matrice& operator=(const Matrice& o);
  virtual ~Matrice() = default;

  double m00 = 0, m01 = 0, m02 = 0;
  double m10 = 0, m11 = 0, m12 = 0;
  double m20 = 0, m21 = 0, m22 = 0;

  Matrice& SetIdentity();
  Matrice& SetScale(double sx, double sy);
  Matrice& SetTranslation(double dx, double dy);
  Matrice& SetRotation(double degrees);
  Matrice& SetScaleAbout(double cx, double cy, double sx, double sy);
  Matrice& SetMirrorX();
  Matrice& SetMirrorY();
  Matrice& SetSkewX(double k);
  Matrice& SetShearX(double k);

  // other x this: transforming by the result applies this matrix, then other.
  Matrice Multiply(const Matrice& other) const;
  double Determinant() const;
  // The identity when |determinant| < 0.0005.
  Matrice Inverse() const;
  Matrice InvertAffine() const;
  void TransformPoint(double& x, double& y) const;
  int IsIdentity() const;
  int IsEqual(const Matrice& other) const;
  int IsUniformScale() const;
  Matrice& CopyLinearPart(const Matrice& other);

 private:
  Matrice& Set(double a00, double a01, double a02, double a10, double a11, double a12, double a20, double a21,
               double a22);
};

class Matrice3d {
 public:
  Matrice3d() = default;
  Matrice3d(const Matrice3d& o) = default;
  Matrice3d& operator=(const Matrice3d& o) = default;
  virtual ~Matrice3d() = default;

  double m[4][4] = {};  // m[row][column]: m00 .. m33

  Matrice3d& SetIdentity();
  Matrice3d& SetTranslation(double tx, double ty, double tz);
  Matrice3d& SetScale(double sx, double sy, double sz);
  Matrice3d& SetRotationX(double a);
  Matrice3d& SetRotationY(double a);
  Matrice3d& SetRotationZ(double a);
  // this x other: transforming by the result applies this matrix, then other.
  Matrice3d Multiply(const Matrice3d& other) const;
  void TransformPoint(double& x, double& y, double& z) const;

 private:
  Matrice3d& Clear();
};
