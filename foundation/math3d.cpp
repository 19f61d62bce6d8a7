/*
 * Implements 4x4 matrix and 3D vector arithmetic for row vectors. Translate, Scale and Rotate each
 * build a small matrix and append it through PostMultiply, so calls take effect on a point in the
 * order they are made. Inversion rests on the cofactor helpers, and the vector methods use the
 * finished matrix or its inverse. Products and inverses are gathered in local arrays first, which
 * lets an output also be an input.
 */
#include "foundation/math3d.h"

#include <cmath>
#include <cstring>

#include "foundation/math2d.h"

namespace {

// The determinant of the 3x3 matrix left when row r and column c are struck out.
double Minor(const double (&m)[4][4], int r, int c) {
  double k[3][3];
  for (int i = 0, ki = 0; i < 4; ++i) {
    // The struck-out row and column are skipped while ki and kj advance only for kept entries,
    // which packs the rest into 3x3.
    if (i == r) continue;
    for (int j = 0, kj = 0; j < 4; ++j) {
      if (j == c) continue;
      k[ki][kj++] = m[i][j];
    }
    ++ki;
  }
  return k[0][0] * (k[1][1] * k[2][2] - k[1][2] * k[2][1]) -
         k[0][1] * (k[1][0] * k[2][2] - k[1][2] * k[2][0]) +
         k[0][2] * (k[1][0] * k[2][1] - k[1][1] * k[2][0]);
}

double Cofactor(const double (&m)[4][4], int r, int c) {
  // The signs alternate like a chessboard, with plus where r + c is even.
  return ((r + c) % 2 ? -1.0 : 1.0) * Minor(m, r, c);
}

}  // namespace

CMatrix4::CMatrix4() {
  BuildSineTable();
  SetIdentity();
}

CMatrix4::CMatrix4(const CMatrix4& other) {
  BuildSineTable();
  // Only the array is copied, never the whole object, because the class has virtual functions and
  // so holds more than its elements.
  std::memcpy(m, other.m, sizeof m);
}

CMatrix4::CMatrix4(double m00, double m01, double m02, double m03, double m10, double m11,
                   double m12, double m13, double m20, double m21, double m22, double m23,
                   double m30, double m31, double m32, double m33)
    : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}} {
  BuildSineTable();
}

CMatrix4& CMatrix4::operator=(const CMatrix4& other) {
  // The self-assignment test matters because memcpy must not be given overlapping memory.
  if (this != &other) std::memcpy(m, other.m, sizeof m);
  return *this;
}

void CMatrix4::SetIdentity() {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0 : 0.0;
  }
}

void CMatrix4::SetRotationX(double radians) {
  double s, c;
  SineCosine(radians, s, c);
  *this = CMatrix4(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
}

void CMatrix4::SetRotationY(double radians) {
  double s, c;
  SineCosine(radians, s, c);
  *this = CMatrix4(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
}

void CMatrix4::SetRotationZ(double radians) {
  double s, c;
  SineCosine(radians, s, c);
  *this = CMatrix4(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

void MultiplyMatrix4(CMatrix4& out, const CMatrix4& a, const CMatrix4& b) {
  // PostMultiply passes its own matrix as both out and a, so writing straight into out would spoil
  // rows still being read.
  double r[4][4];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                a.m[i][3] * b.m[3][j];
    }
  }
  std::memcpy(out.m, r, sizeof r);
}

void CMatrix4::PostMultiply(const CMatrix4& other) { MultiplyMatrix4(*this, *this, other); }

void CMatrix4::Translate(double tx, double ty, double tz) {
  // The offset is added after everything the matrix already does, and later calls act on it too:
  // Translate by 5 followed by Scale by 2 leaves an offset of 10.
  PostMultiply(CMatrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, tx, ty, tz, 1));
}

void CMatrix4::Translate(const CVector3& t) { Translate(t.x, t.y, t.z); }

void CMatrix4::Scale(double sx, double sy, double sz) {
  PostMultiply(CMatrix4(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1));
}

void CMatrix4::Scale(const CVector3& s) { Scale(s.x, s.y, s.z); }

void CMatrix4::Rotate(double ax, double ay, double az) {
  CMatrix4 rotation, step;
  rotation.SetRotationZ(az);
  // The same step matrix can be used twice because each SetRotation call overwrites all sixteen
  // elements.
  step.SetRotationX(ax);
  rotation.PostMultiply(step);
  step.SetRotationY(ay);
  rotation.PostMultiply(step);
  PostMultiply(rotation);
}

void CMatrix4::Rotate(const CVector3& angles) { Rotate(angles.x, angles.y, angles.z); }

double CMatrix4::Determinant() const {
  double det = 0.0;
  // The determinant is expanded along the first row.
  for (int j = 0; j < 4; ++j) det += m[0][j] * Cofactor(m, 0, j);
  return det;
}

void CMatrix4::SetInverseOf(const CMatrix4& source) {
  double det = source.Determinant();
  if (det == 0.0) {
    *this = source;
    return;
  }
  double r[4][4];
  for (int i = 0; i < 4; ++i) {
    // The swapped indices transpose the cofactors, as the inverse requires. For a diagonal of 2,
    // 4, 5, 1 the determinant is 40 and the first cofactor 20, giving 0.5.
    for (int j = 0; j < 4; ++j) r[i][j] = Cofactor(source.m, j, i) / det;
  }
  std::memcpy(m, r, sizeof r);
}

void TransformHomogeneous(double out[4], const double in[4], const CMatrix4& m) {
  double r[4];
  for (int j = 0; j < 4; ++j)
    r[j] = in[0] * m.m[0][j] + in[1] * m.m[1][j] + in[2] * m.m[2][j] + in[3] * m.m[3][j];
  std::memcpy(out, r, sizeof r);
}

CVector3& CVector3::operator+=(const CVector3& v) {
  x += v.x, y += v.y, z += v.z;
  return *this;
}

CVector3 CVector3::Cross(const CVector3& v) const {
  return CVector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
}

void CVector3::Normalize() {
  double length = std::sqrt(Dot(*this));
  if (length < kGeometryEpsilon) return;
  x /= length, y /= length, z /= length;
}

void CVector3::Transform(const CMatrix4& matrix) {
  double in[4] = {x, y, z, 1.0};
  double out[4];
  TransformHomogeneous(out, in, matrix);
  // The fourth result is dropped without dividing by it, so a perspective matrix needs
  // TransformHomogeneous and a division by the caller.
  Set(out[0], out[1], out[2]);
}

void CVector3::InverseTransformDirection(const CMatrix4& matrix) {
  CMatrix4 inverse;
  inverse.SetInverseOf(matrix);
  const auto& m = inverse.m;
  // The arguments are all evaluated from the old x, y and z before Set stores anything. Length is
  // not preserved: under a uniform scale of 2, (1, 0, 0) becomes (0.5, 0, 0). With a determinant
  // of 0, the given matrix itself is applied.
  Set(x * m[0][0] + y * m[1][0] + z * m[2][0], x * m[0][1] + y * m[1][1] + z * m[2][1],
      x * m[0][2] + y * m[1][2] + z * m[2][2]);
}
