/*
 * Builds and applies 2D affine transforms for row vectors, with all rotation going through one
 * quantised sine table. CTransformSource turns position, scale and rotation into a cached
 * CTransform2D. Compose chains such transforms, and the box, corner and point mappers carry
 * geometry through the result or its inverse. The translationOnly flag selects a shortcut that
 * adds or subtracts the offset and ignores the 2x2 part, so it may be set only while that part is
 * the identity. CMatrix3 and CPoint2 do the remaining arithmetic.
 */
#include "foundation/math2d.h"

#include <algorithm>

#include "foundation/sjis_string.h"

namespace {

// 4096 / 2pi: table steps per radian.
constexpr double kStepsPerRadian = 651.8986469044033;

// The extra quarter turn lets a cosine be read without wrapping: the highest index, 4095, plus
// 1024 is 5119, the last entry.
struct CSineTable {
  double entries[kSineTableSize];
  CSineTable() {
    for (int i = 0; i < kSineTableSize; ++i)
      entries[i] = std::sin(i * (2.0 * M_PI / kSineTableSteps));
  }
};

const CSineTable& Table() {
  // A function-local static is initialised once even when several threads arrive together, and it
  // is ready for callers that run during static initialisation.
  static const CSineTable table;
  return table;
}

CMatrix3 MakeMatrix(double m00, double m01, double m10, double m11, double m20, double m21) {
  // The constructor has already set the last column to 0, 0, 1, which keeps the result affine.
  CMatrix3 m;
  m.m00 = m00, m.m01 = m01;
  m.m10 = m10, m.m11 = m11;
  m.m20 = m20, m.m21 = m21;
  return m;
}

// out = a x b; out may be a or b.
void Multiply(CMatrix3& out, const CMatrix3& a, const CMatrix3& b) {
  // The products are collected first because PostMultiply and PreMultiply pass the same matrix as
  // output and operand.
  double r[9] = {
      a.m00 * b.m00 + a.m01 * b.m10 + a.m02 * b.m20, a.m00 * b.m01 + a.m01 * b.m11 + a.m02 * b.m21,
      a.m00 * b.m02 + a.m01 * b.m12 + a.m02 * b.m22, a.m10 * b.m00 + a.m11 * b.m10 + a.m12 * b.m20,
      a.m10 * b.m01 + a.m11 * b.m11 + a.m12 * b.m21, a.m10 * b.m02 + a.m11 * b.m12 + a.m12 * b.m22,
      a.m20 * b.m00 + a.m21 * b.m10 + a.m22 * b.m20, a.m20 * b.m01 + a.m21 * b.m11 + a.m22 * b.m21,
      a.m20 * b.m02 + a.m21 * b.m12 + a.m22 * b.m22,
  };
  out.m00 = r[0], out.m01 = r[1], out.m02 = r[2];
  out.m10 = r[3], out.m11 = r[4], out.m12 = r[5];
  out.m20 = r[6], out.m21 = r[7], out.m22 = r[8];
}

// Bounding box of the corners of box = {left, top, right, bottom} mapped by `map`.
template <class Map>
void BoundCorners(double box[4], Map map) {
  const double corners[4][2] = {
      {box[0], box[1]}, {box[0], box[3]}, {box[2], box[1]}, {box[2], box[3]}};
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    // Each corner is mapped in a copy, and the first one seeds all four limits, so the initial
    // zeros never enter the result. A turned or mirrored box comes out with left <= right and top
    // <= bottom.
    double p[2] = {corners[i][0], corners[i][1]};
    map(p);
    if (i == 0 || p[0] < minX) minX = p[0];
    if (i == 0 || p[0] > maxX) maxX = p[0];
    if (i == 0 || p[1] < minY) minY = p[1];
    if (i == 0 || p[1] > maxY) maxY = p[1];
  }
  box[0] = minX, box[1] = minY, box[2] = maxX, box[3] = maxY;
}

}  // namespace

void SineCosine(double radians, double& s, double& c) {
  const double* table = SineTable();
  int index = AngleToSineIndex(radians);
  s = table[index];
  c = table[index + kSineQuarterTurn];
}

void BuildSineTable() { Table(); }

const double* SineTable() { return Table().entries; }

int AngleToSineIndex(double radians) {
  // The product is truncated toward zero; angles beyond the int range have no meaningful
  // quantised step, so they wrap from the value's low bits instead of overflowing.
  double steps = std::trunc(radians * kStepsPerRadian);
  // Step counts of 9.0e18 or more, infinities and NaN fail this test and give index 0, since
  // converting them to int64_t could be undefined. For example, 1 radian is 651.9 steps and gives
  // 651; -0.01 radian is -6.5 steps, truncated to -6, and the mask makes it 4090.
  int64_t whole = std::fabs(steps) < 9.0e18 ? static_cast<int64_t>(steps) : 0;
  return static_cast<int>(whole & (kSineTableSteps - 1));
}

bool FloatNearlyEqual(float a, float b) {
  // The comparison is strict: 1.0f and the next float above it differ by exactly the tolerance and
  // count as different.
  return std::fabs(a - b) < static_cast<float>(kGeometryEpsilon);
}

// ---- CMatrix3 ----

void CMatrix3::PostMultiply(const CMatrix3& m) { Multiply(*this, *this, m); }

void CMatrix3::PreMultiply(const CMatrix3& m) { Multiply(*this, m, *this); }

void CMatrix3::Rotate(double radians) {
  double s, c;
  SineCosine(radians, s, c);
  // With row vectors this sends (1, 0) to (c, -s), the opposite sense to CMatrix4::SetRotationZ,
  // which sends it to (c, s).
  PostMultiply(MakeMatrix(c, -s, s, c, 0, 0));
}

void CMatrix3::Translate(double tx, double ty) { PostMultiply(MakeMatrix(1, 0, 0, 1, tx, ty)); }

void CMatrix3::Scale(double sx, double sy) { PostMultiply(MakeMatrix(sx, 0, 0, sy, 0, 0)); }

void CMatrix3::ClearTranslation() { m20 = m21 = 0; }

void CMatrix3::ResetLinearPart() {
  m00 = m11 = 1;
  m01 = m10 = 0;
}

double CMatrix3::Determinant() const {
  return m00 * (m11 * m22 - m12 * m21) - m01 * (m10 * m22 - m12 * m20) +
         m02 * (m10 * m21 - m11 * m20);
}

void CMatrix3::SetInverseOf(const CMatrix3& m) {
  double det = m.Determinant();
  // No failure is signalled here, so a caller that must tell a real inverse from a copy has to
  // look at the determinant itself.
  if (det == 0.0) {
    *this = m;
    return;
  }
  double k = 1.0 / det;
  // All nine values are computed before any is stored, so m may be this same matrix.
  double r[9] = {
      (m.m11 * m.m22 - m.m12 * m.m21) * k, (m.m02 * m.m21 - m.m01 * m.m22) * k,
      (m.m01 * m.m12 - m.m02 * m.m11) * k, (m.m12 * m.m20 - m.m10 * m.m22) * k,
      (m.m00 * m.m22 - m.m02 * m.m20) * k, (m.m02 * m.m10 - m.m00 * m.m12) * k,
      (m.m10 * m.m21 - m.m11 * m.m20) * k, (m.m01 * m.m20 - m.m00 * m.m21) * k,
      (m.m00 * m.m11 - m.m01 * m.m10) * k,
  };
  m00 = r[0], m01 = r[1], m02 = r[2];
  m10 = r[3], m11 = r[4], m12 = r[5];
  m20 = r[6], m21 = r[7], m22 = r[8];
}

void CMatrix3::NormalizeAxes() {
  double length0 = std::hypot(m00, m01);
  double length1 = std::hypot(m10, m11);
  // Both lengths are tested before either row is divided, so the matrix is never left with only
  // one axis normalised.
  if (length0 < kGeometryEpsilon || length1 < kGeometryEpsilon) return;
  m00 /= length0, m01 /= length0;
  m10 /= length1, m11 /= length1;
}

// ---- CTransform2D ----

void CTransform2D::Compose(const CTransform2D& inner) {
  // Two pure translations simply add up. Otherwise inner's matrix goes on the left so that it acts
  // first: with an offset of 10 here and a scale of 2 in inner, x = 3 becomes 6 and then 16.
  if (translationOnly && inner.translationOnly) {
    matrix.m20 += inner.matrix.m20;
    matrix.m21 += inner.matrix.m21;
  } else {
    matrix.PreMultiply(inner.matrix);
    translationOnly = false;
  }
  alpha *= inner.alpha;
}

void CTransform2D::TransformPoint(double p[2]) const {
  if (translationOnly) {
    p[0] += matrix.m20;
    p[1] += matrix.m21;
    return;
  }
  CPoint2 mapped = CPoint2(p[0], p[1]).Transformed(matrix);
  p[0] = mapped.x;
  p[1] = mapped.y;
}

void CTransform2D::InverseMapPoint(double& x, double& y) const {
  if (translationOnly) {
    x -= matrix.m20;
    y -= matrix.m21;
    return;
  }
  CPoint2 p(x, y);
  // The inverse is worked out anew on each call. For a determinant of 0 SetInverseOf hands back
  // the matrix itself, so the point is then mapped forwards.
  p.InverseTransform(matrix);
  x = p.x;
  y = p.y;
}

void CTransform2D::MapBox(double box[4]) const {
  // A shift keeps the edges in their given order, so an inverted box stays inverted here, while
  // the corner path below sorts it.
  if (translationOnly) {
    box[0] += matrix.m20, box[2] += matrix.m20;
    box[1] += matrix.m21, box[3] += matrix.m21;
    return;
  }
  BoundCorners(box, [this](double p[2]) { TransformPoint(p); });
}

void CTransform2D::MapBoxRounded(int box[4]) const {
  double mapped[4] = {double(box[0]), double(box[1]), double(box[2]), double(box[3])};
  MapBox(mapped);
  for (int i = 0; i < 4; ++i) box[i] = RoundToInt(mapped[i]);
}

void CTransform2D::MapBoxBounds(int box[4], bool inverse) const {
  double mapped[4] = {double(box[0]), double(box[1]), double(box[2]), double(box[3])};
  // An offset of 0.25 turns the edges 0 and 10 into 0.25 and 10.25, which widen to 0 and 11; the
  // inverse gives -0.25 and 9.75, widened to -1 and 10.
  if (translationOnly) {
    double sign = inverse ? -1.0 : 1.0;
    mapped[0] += sign * matrix.m20, mapped[2] += sign * matrix.m20;
    mapped[1] += sign * matrix.m21, mapped[3] += sign * matrix.m21;
  } else if (inverse) {
    BoundCorners(mapped, [this](double p[2]) {
      CPoint2 q(p[0], p[1]);
      q.InverseTransform(matrix);
      p[0] = q.x, p[1] = q.y;
    });
  } else {
    MapBox(mapped);
  }
  // RoundToInt of a whole number is that number, clamped to the int range.
  box[0] = RoundToInt(std::floor(mapped[0]));
  box[1] = RoundToInt(std::floor(mapped[1]));
  box[2] = RoundToInt(std::ceil(mapped[2]));
  box[3] = RoundToInt(std::ceil(mapped[3]));
}

void CTransform2D::MapCornersFixed(double width, double height, int32_t out[8]) const {
  double w = width / 65536.0;
  double h = height / 65536.0;
  // The corners follow the outline of the rectangle, so consecutive output points share an edge.
  const double corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  for (int i = 0; i < 4; ++i) {
    double p[2] = {corners[i][0], corners[i][1]};
    TransformPoint(p);
    // A width of 131072 is 2.0; scaled by 1.5 it maps to 3.0 and is stored as 196608. Coordinates
    // too large for 16.16 are clamped by RoundToInt.
    out[2 * i] = RoundToInt(std::trunc(p[0] * 65536.0));
    out[2 * i + 1] = RoundToInt(std::trunc(p[1] * 65536.0));
  }
}

bool CTransform2D::IsVisible() const {
  if (std::fabs(alpha) < kGeometryEpsilon) return false;
  // All four entries must be near 0, so a picture squeezed flat along one axis only still counts
  // as visible.
  bool collapsed =
      std::fabs(matrix.m00) < kGeometryEpsilon && std::fabs(matrix.m10) < kGeometryEpsilon &&
      std::fabs(matrix.m01) < kGeometryEpsilon && FloatNearlyEqual(float(matrix.m11), 0.0f);
  return !collapsed;
}

bool CTransform2D::IsTranslationOnly() const {
  if (translationOnly) return true;
  // Compose clears the flag and never sets it again, so a scale of 2 followed by one of 0.5 is
  // recognised only by looking at the matrix.
  return std::fabs(matrix.m00 - 1.0) < kGeometryEpsilon &&
         std::fabs(matrix.m10) < kGeometryEpsilon && std::fabs(matrix.m01) < kGeometryEpsilon &&
         FloatNearlyEqual(float(matrix.m11), 1.0f);
}

bool CTransform2D::IsRotated() const {
  // Axes that stay on themselves, pointing the same way, normalise to exactly (1, 0) and (0, 1).
  if (matrix.m01 == 0.0 && matrix.m10 == 0.0 && matrix.m00 > 0.0 && matrix.m11 > 0.0) return false;
  CPoint2 xAxis(1.0, 0.0);
  xAxis.TransformLinear(matrix);
  xAxis.Normalize();
  // The smallest table step lowers the cosine by about 1.2e-6, ten times the tolerance, so it is
  // still noticed. A mirrored axis gives -1, and a collapsed one stays (0, 0) after Normalize;
  // both report true.
  if (std::fabs(xAxis.x - 1.0) >= kGeometryEpsilon) return true;
  CPoint2 yAxis(0.0, 1.0);
  yAxis.TransformLinear(matrix);
  yAxis.Normalize();
  return std::fabs(yAxis.y - 1.0) >= kGeometryEpsilon;
}

// ---- CTransformSource ----

CTransformSource::CTransformSource(double px, double py, double opacity, double sx, double sy,
                                   double degrees)
    : x(px), y(py), scaleX(sx), scaleY(sy), rotation(degrees), alpha(opacity) {}

void CTransformSource::GetTransform(CTransform2D& out) {
  // The opacity is refreshed outside the dirty test because changing it does not require the flag.
  cached.alpha = alpha;
  if (dirty) {
    CMatrix3& m = cached.matrix;
    m.SetIdentity();
    // The order matters: with scaleX 2 and x 10, a local 3 becomes 6 and then 16, so the position
    // itself is neither scaled nor turned.
    if (scaleX != 1.0 || scaleY != 1.0) m.Scale(scaleX, scaleY);
    if (rotation != 0.0) m.Rotate(rotation * kRadiansPerDegree);
    if (x != 0.0 || y != 0.0) m.Translate(x, y);
    // This is judged from the exact source values, so any non-zero rotation clears the flag, even
    // one too small to reach the first table step.
    cached.translationOnly = scaleX == 1.0 && scaleY == 1.0 && rotation == 0.0;
    dirty = false;
  }
  out = cached;
}

// ---- CPoint2 ----

void CPoint2::Normalize() {
  double length = std::hypot(x, y);
  if (length == 0.0) return;
  x /= length;
  y /= length;
}

CPoint2 CPoint2::Transformed(const CMatrix3& m) const {
  // The last column is ignored and nothing is divided by a third coordinate, so m is expected to
  // be affine.
  return CPoint2(x * m.m00 + y * m.m10 + m.m20, x * m.m01 + y * m.m11 + m.m21);
}

void CPoint2::Transform(const CMatrix3& m) { *this = Transformed(m); }

void CPoint2::TransformLinear(const CMatrix3& m) {
  // Both results are computed before x is overwritten, because the second one still needs the old
  // x.
  double nx = x * m.m00 + y * m.m10;
  double ny = x * m.m01 + y * m.m11;
  x = nx;
  y = ny;
}

void CPoint2::InverseTransform(const CMatrix3& m) {
  CMatrix3 inverse;
  inverse.SetInverseOf(m);
  *this = Transformed(inverse);
}
