#pragma once
// 3D geometry of the 3D renderer: the 4x4 matrix and the 3D vector. Points are row vectors,
// (x, y, z, 1) x M, with the translation in the last row; A x B applies A first. Rotations read
// the shared sine table (4096 steps per turn), as the 2D ones do.

class CVector3;

class CMatrix4 {
 public:
  CMatrix4();
  CMatrix4(const CMatrix4& other);
  CMatrix4(double m00, double m01, double m02, double m03, double m10, double m11, double m12,
           double m13, double m20, double m21, double m22, double m23, double m30, double m31,
           double m32, double m33);
  CMatrix4& operator=(const CMatrix4& other);
  virtual ~CMatrix4() = default;

  void SetIdentity();
  // Overwrite the whole matrix with a rotation about one axis (radians).
  void SetRotationX(double radians);
  void SetRotationY(double radians);
  void SetRotationZ(double radians);
  // this = this x m.
  void PostMultiply(const CMatrix4& m);
  // this = this x T / S.
  void Translate(double tx, double ty, double tz);
  void Translate(const CVector3& t);
  void Scale(double sx, double sy, double sz);
  void Scale(const CVector3& s);
  // this = this x (Rz(az) x Rx(ax) x Ry(ay)): a point turns about z, then x, then y.
  void Rotate(double ax, double ay, double az);
  void Rotate(const CVector3& angles);
  double Determinant() const;
  // this = m^-1 by cofactors; a matrix whose determinant is exactly 0 is copied unchanged.
  void SetInverseOf(const CMatrix4& m);

  // Row by row: m[row][column].
  double m[4][4];
};

// out = a x b; out may be a or b.
void MultiplyMatrix4(CMatrix4& out, const CMatrix4& a, const CMatrix4& b);
// out = (x, y, z, w) x m.
void TransformHomogeneous(double out[4], const double in[4], const CMatrix4& m);

class CVector3 {
 public:
  CVector3() : x(0), y(0), z(0) {}
  CVector3(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}
  CVector3(const CVector3&) = default;
  CVector3& operator=(const CVector3&) = default;
  virtual ~CVector3() = default;

  void Set(double vx, double vy, double vz) { x = vx, y = vy, z = vz; }
  void SetZero() { Set(0, 0, 0); }
  CVector3& operator+=(const CVector3& v);
  CVector3 operator-(const CVector3& v) const { return CVector3(x - v.x, y - v.y, z - v.z); }
  CVector3 operator-() const { return CVector3(-x, -y, -z); }
  // Exact: true when any component differs.
  bool operator!=(const CVector3& v) const { return x != v.x || y != v.y || z != v.z; }

  double Dot(const CVector3& v) const { return x * v.x + y * v.y + z * v.z; }
  // this x v.
  CVector3 Cross(const CVector3& v) const;
  void CrossAssign(const CVector3& v) { *this = Cross(v); }
  // Divides by the length unless it is below the geometry epsilon.
  void Normalize();
  // As a point (w = 1) through m.
  void Transform(const CMatrix4& m);
  // As a direction through the 3x3 part of m^-1 (no translation).
  void InverseTransformDirection(const CMatrix4& m);

  double x, y, z;
};
