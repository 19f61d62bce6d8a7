#pragma once
// 2D geometry of the display tree: the 3x3 affine matrix, the transform every decor passes down
// to its children and to the image drawers, the decor's position/scale/rotation source, the 2D
// point, the shared sine table and the single-precision comparison.
//
// Points are row vectors: (x, y) maps as (x, y, 1) x M, so x' = x*m00 + y*m10 + m20 and
// y' = x*m01 + y*m11 + m21; the translation sits in the last row. A x B applies A first, then B.
// Builders (Rotate, Translate, Scale) post-multiply, so scale, rotate, translate in that order
// scales first. Angles are radians; rotations are quantised to 4096 steps per turn through the
// sine table and never call sin or cos.
//
// Rectangles and points of the raster layer (CIntRect, CDoubleRect, CIntPoint) are taken as any
// type with the fields left/top/right/bottom or x/y, so this library needs nothing above it.

#include <cmath>
#include <cstdint>
#include <numbers>

// Degrees in a radian, and radians in a degree: scripts give their angles in degrees.
inline constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
inline constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// Comparison tolerance of the geometry code: 2^-23, the single-precision epsilon.
inline constexpr double kGeometryEpsilon = 1.1920929e-7;

// The shared sine table: kSineTableSize entries, entry i = sin(i * 2*pi / 4096). A cosine is read
// kSineQuarterTurn entries further on without wrapping.
inline constexpr int kSineTableSteps = 4096;
inline constexpr int kSineQuarterTurn = 1024;
inline constexpr int kSineTableSize = kSineTableSteps + kSineQuarterTurn;

// Fills the table on the first call; later calls return at once. Safe from any thread.
void BuildSineTable();
// The table, built on demand.
const double* SineTable();
// Table index of an angle: trunc(radians * 4096 / 2pi) & 4095 (toward zero, then wrapped, so
// -1 step becomes 4095).
int AngleToSineIndex(double radians);
// The sine and cosine of an angle, quantised to the table.
void SineCosine(double radians, double& s, double& c);

// |a - b| < 2^-23, computed in single precision.
bool FloatNearlyEqual(float a, float b);

template <class R>
concept RectFields = requires(R r) {
  r.left;
  r.top;
  r.right;
  r.bottom;
};
template <class P>
concept PointFields = requires(P p) {
  p.x;
  p.y;
};

class CMatrix3 {
 public:
  // The identity. The sine table the rotations read is built on its first use.
  CMatrix3() { SetIdentity(); }
  CMatrix3(const CMatrix3& other) = default;
  CMatrix3& operator=(const CMatrix3& other) = default;
  virtual ~CMatrix3() = default;

  void SetIdentity() {
    m00 = 1, m01 = 0, m02 = 0;
    m10 = 0, m11 = 1, m12 = 0;
    m20 = 0, m21 = 0, m22 = 1;
  }
  // this = this x m.
  void PostMultiply(const CMatrix3& m);
  // this = m x this.
  void PreMultiply(const CMatrix3& m);
  // this = this x R / T / S.
  void Rotate(double radians);
  void Translate(double tx, double ty);
  void Scale(double sx, double sy);
  // m20 = m21 = 0.
  void ClearTranslation();
  // The 2x2 part becomes the identity; the translation stays.
  void ResetLinearPart();
  // this = m^-1 by cofactors; a matrix whose determinant is exactly 0 is copied unchanged.
  void SetInverseOf(const CMatrix3& m);
  // Divides the first two rows by their lengths (removing scale, keeping rotation); nothing
  // changes when either length is below the epsilon.
  void NormalizeAxes();
  double Determinant() const;

  double m00, m01, m02;
  double m10, m11, m12;
  double m20, m21, m22;
};

// A matrix with an opacity and a promise that the matrix is a pure translation.
class CTransform2D {
 public:
  CTransform2D() = default;
  CTransform2D(const CTransform2D&) = default;
  CTransform2D& operator=(const CTransform2D&) = default;

  // This becomes "inner first, then this"; the opacities multiply.
  void Compose(const CTransform2D& inner);
  // Maps p = {x, y} in place.
  void TransformPoint(double p[2]) const;
  // Maps (x, y) in place through the inverse.
  void InverseMapPoint(double& x, double& y) const;

  // Bounding box of the four mapped corners, unrounded.
  template <RectFields R>
  void MapRectF(R& r) const {
    double box[4] = {double(r.left), double(r.top), double(r.right), double(r.bottom)};
    MapBox(box);
    r.left = box[0], r.top = box[1], r.right = box[2], r.bottom = box[3];
  }
  // Bounding box of the four mapped corners, each edge through RoundToInt.
  template <RectFields R>
  void MapRect(R& r) const {
    int box[4] = {int(r.left), int(r.top), int(r.right), int(r.bottom)};
    MapBoxRounded(box);
    r.left = box[0], r.top = box[1], r.right = box[2], r.bottom = box[3];
  }
  // The smallest integer rectangle covering the mapped one (floor of minima, ceiling of maxima).
  template <RectFields R>
  void MapRectBounds(R& r) const {
    int box[4] = {int(r.left), int(r.top), int(r.right), int(r.bottom)};
    MapBoxBounds(box, false);
    r.left = box[0], r.top = box[1], r.right = box[2], r.bottom = box[3];
  }
  // The same covering rectangle through the inverse transform.
  template <RectFields R>
  void InverseMapRectBounds(R& r) const {
    int box[4] = {int(r.left), int(r.top), int(r.right), int(r.bottom)};
    MapBoxBounds(box, true);
    r.left = box[0], r.top = box[1], r.right = box[2], r.bottom = box[3];
  }
  // width and height in 16.16 fixed point; the corners (0,0), (w,0), (w,h), (0,h) mapped and
  // stored in 16.16, truncated toward zero.
  template <PointFields P>
  void MapCornersFixed(double width, double height, P out[4]) const {
    int32_t fixed[8];
    MapCornersFixed(width, height, fixed);
    for (int i = 0; i < 4; ++i) out[i].x = fixed[2 * i], out[i].y = fixed[2 * i + 1];
  }
  // The corners as x0, y0, x1, y1, ... in 16.16.
  void MapCornersFixed(double width, double height, int32_t out[8]) const;

  // False when nothing would show: opacity 0 or the whole linear part collapsed.
  bool IsVisible() const;
  // True when the flag is set or the 2x2 part is the identity within the epsilon.
  bool IsTranslationOnly() const;
  // True when an axis is turned or mirrored; a positive scaling alone is not rotated.
  bool IsRotated() const;

  // Edges {left, top, right, bottom} in place; the cores of the template forms above.
  void MapBox(double box[4]) const;
  void MapBoxRounded(int box[4]) const;
  void MapBoxBounds(int box[4], bool inverse) const;

  CMatrix3 matrix;
  double alpha = 1.0;
  bool translationOnly = true;
};

// A decor's position, scale, rotation (degrees) and opacity, turned into a transform on demand.
// Whoever changes x, y, scaleX, scaleY or rotation must set `dirty`; alpha is read on every call.
class CTransformSource {
 public:
  CTransformSource() : CTransformSource(0.0, 0.0, 1.0, 1.0, 1.0, 0.0) {}
  // Note the order: the opacity comes third.
  CTransformSource(double x, double y, double alpha, double scaleX, double scaleY, double rotation);
  CTransformSource(const CTransformSource&) = default;
  CTransformSource& operator=(const CTransformSource&) = default;

  // Rebuilds the cached matrix when dirty, then copies matrix, opacity and flag to out.
  void GetTransform(CTransform2D& out);

  double x, y, scaleX, scaleY, rotation, alpha;
  bool dirty = true;
  CTransform2D cached;
};

class CPoint2 {
 public:
  CPoint2() : x(0.0), y(0.0) {}
  CPoint2(double px, double py) : x(px), y(py) {}
  template <PointFields P>
  explicit CPoint2(const P& p) : x(double(p.x)), y(double(p.y)) {}
  CPoint2(const CPoint2&) = default;
  CPoint2& operator=(const CPoint2&) = default;
  virtual ~CPoint2() = default;

  double Dot(const CPoint2& p) const { return x * p.x + y * p.y; }
  // Divides by the length unless it is exactly 0.
  void Normalize();
  // Mapped through m, translation included.
  CPoint2 Transformed(const CMatrix3& m) const;
  void Transform(const CMatrix3& m);
  // Through the 2x2 part only.
  void TransformLinear(const CMatrix3& m);
  // Through m^-1.
  void InverseTransform(const CMatrix3& m);

  double x, y;
};
