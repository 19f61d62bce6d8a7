#include <gtest/gtest.h>

#include <cmath>

#include "foundation/math2d.h"
#include "foundation/math3d.h"

namespace {

// Rectangles and points shaped like the raster layer's, to show the geometry takes any of them.
struct IntRect {
  int left, top, right, bottom;
  bool operator==(const IntRect&) const = default;
};
struct DoubleRect {
  double left, top, right, bottom;
};
struct IntPoint {
  int x, y;
};

CTransform2D Translation(double x, double y) {
  CTransform2D t;
  t.matrix.m20 = x;
  t.matrix.m21 = y;
  return t;
}

CTransform2D General(const CMatrix3& m) {
  CTransform2D t;
  t.matrix = m;
  t.translationOnly = false;
  return t;
}

// Angles quantise toward zero to 4096 steps per turn and negative steps wrap through the mask.
TEST(SineTable, AnglesQuantiseTowardZeroAndWrap) {
  struct Case {
    double radians;
    int index;
  };
  constexpr Case kCases[] = {
      {0.0, 0},     {0.0015, 0},   {-0.0016, 4095},   {M_PI / 2, 1024},
      {M_PI, 2048}, {2 * M_PI, 0}, {-M_PI / 2, 3072},
  };
  for (const Case& c : kCases) EXPECT_EQ(AngleToSineIndex(c.radians), c.index) << c.radians;
  EXPECT_EQ(AngleToSineIndex(NAN), 0);
  EXPECT_EQ(AngleToSineIndex(1e300), 0);

  const double* table = SineTable();
  EXPECT_DOUBLE_EQ(table[1024], 1.0);
  EXPECT_DOUBLE_EQ(table[5119], std::sin(5119 * 2 * M_PI / 4096));
  // The last angle's cosine is read a quarter turn on, inside the table.
  EXPECT_NEAR(table[4095 + kSineQuarterTurn], std::cos(4095 * 2 * M_PI / 4096), 1e-15);
}

// A quarter turn reads s = 1 and c = sin(pi) from the table: (1, 0) maps to (~0, -1).
TEST(Matrix3, RotateTurnsByTheTableAndComposesInOrder) {
  CMatrix3 m;
  m.Rotate(M_PI / 2);
  CPoint2 p = CPoint2(1, 0).Transformed(m);
  EXPECT_NEAR(p.x, 0.0, 1e-15);
  EXPECT_NE(p.x, 0.0);
  EXPECT_DOUBLE_EQ(p.y, -1.0);

  CMatrix3 below;
  below.Rotate(0.0015);
  EXPECT_EQ(below.m00, 1.0);
  EXPECT_EQ(below.m01, 0.0);

  // Scale, rotate, translate: scales first, translates last.
  CMatrix3 chain;
  chain.Scale(2, 3);
  chain.Rotate(M_PI / 2);
  chain.Translate(5, 7);
  CPoint2 q = CPoint2(1, 1).Transformed(chain);
  EXPECT_NEAR(q.x, 5 + 3, 1e-12);
  EXPECT_NEAR(q.y, 7 - 2, 1e-12);

  // PreMultiply applies the argument first.
  CMatrix3 translate;
  translate.Translate(10, 0);
  CMatrix3 scale;
  scale.Scale(2, 2);
  scale.PreMultiply(translate);
  EXPECT_DOUBLE_EQ(CPoint2(1, 0).Transformed(scale).x, 22.0);
}

TEST(Matrix3, InverseAndNormalizeKeepDegenerateMatricesUnchanged) {
  CMatrix3 singular;
  singular.m00 = 2, singular.m01 = 4, singular.m10 = 1, singular.m11 = 2, singular.m20 = 3;
  CMatrix3 inverse;
  inverse.SetInverseOf(singular);
  EXPECT_EQ(inverse.m00, 2);
  EXPECT_EQ(inverse.m11, 2);
  EXPECT_EQ(inverse.m20, 3);
  inverse.SetInverseOf(inverse);  // itself: nothing happens
  EXPECT_EQ(inverse.m01, 4);

  CMatrix3 nearlySingular;
  nearlySingular.m00 = 1, nearlySingular.m01 = 1, nearlySingular.m10 = 1,
  nearlySingular.m11 = 1 + 1e-9;
  nearlySingular.m20 = 4, nearlySingular.m21 = -2;
  inverse.SetInverseOf(nearlySingular);
  CPoint2 p = CPoint2(3, 5).Transformed(nearlySingular).Transformed(inverse);
  EXPECT_NEAR(p.x, 3, 1e-5);
  EXPECT_NEAR(p.y, 5, 1e-5);

  CMatrix3 flat;
  flat.m00 = 0, flat.m01 = 0, flat.m10 = 3, flat.m11 = 4;
  flat.NormalizeAxes();
  EXPECT_EQ(flat.m10, 3);
  EXPECT_EQ(flat.m11, 4);

  CMatrix3 scaled;
  scaled.Scale(3, 5);
  scaled.Rotate(M_PI / 2);
  scaled.Translate(8, 9);
  scaled.NormalizeAxes();
  EXPECT_NEAR(std::hypot(scaled.m00, scaled.m01), 1.0, 1e-15);
  EXPECT_NEAR(std::hypot(scaled.m10, scaled.m11), 1.0, 1e-15);
  EXPECT_EQ(scaled.m20, 8);

  scaled.ResetLinearPart();
  EXPECT_EQ(scaled.m00, 1);
  EXPECT_EQ(scaled.m10, 0);
  EXPECT_EQ(scaled.m21, 9);
  scaled.ClearTranslation();
  EXPECT_EQ(scaled.m20, 0);
  EXPECT_EQ(scaled.m21, 0);
}

// Rectangles through a translation: halves round up, bounds cover, the inverse subtracts.
TEST(Transform2D, RectanglesRoundAndCoverThroughATranslation) {
  CTransform2D shift = Translation(0.5, -0.5);
  IntRect rounded{0, 0, 10, 10};
  shift.MapRect(rounded);
  EXPECT_EQ(rounded, (IntRect{1, 0, 11, 10}));
  IntRect bounds{0, 0, 10, 10};
  shift.MapRectBounds(bounds);
  EXPECT_EQ(bounds, (IntRect{0, -1, 11, 10}));
  IntRect inverse{0, 0, 10, 10};
  shift.InverseMapRectBounds(inverse);
  EXPECT_EQ(inverse, (IntRect{-1, 0, 10, 11}));

  // The same translation without the flag takes the general route to the same answers.
  CTransform2D general = General(shift.matrix);
  IntRect generalRounded{0, 0, 10, 10};
  general.MapRect(generalRounded);
  EXPECT_EQ(generalRounded, rounded);
  IntRect generalInverse{0, 0, 10, 10};
  general.InverseMapRectBounds(generalInverse);
  EXPECT_EQ(generalInverse, inverse);

  // Edges far outside the int range clamp instead of overflowing.
  IntRect huge{0, 0, 10, 10};
  Translation(1e12, -1e12).MapRectBounds(huge);
  EXPECT_EQ(huge.left, 2147483647);
  EXPECT_EQ(huge.top, -2147483647 - 1);
}

TEST(Transform2D, RectanglesThroughARotationTakeTheCornerBounds) {
  CMatrix3 m;
  m.Rotate(M_PI / 2);
  m.Translate(0.25, 0);
  CTransform2D turn = General(m);
  DoubleRect box{0, 0, 10, 20};
  turn.MapRectF(box);
  EXPECT_NEAR(box.left, 0.25, 1e-12);
  EXPECT_NEAR(box.top, -10, 1e-12);
  EXPECT_NEAR(box.right, 20.25, 1e-12);
  EXPECT_NEAR(box.bottom, 0, 1e-12);
  IntRect bounds{0, 0, 10, 20};
  turn.MapRectBounds(bounds);
  EXPECT_EQ(bounds, (IntRect{0, -10, 21, 1}));  // ceil of ~1e-15 is 1: bounds cover
  IntRect rounded{0, 0, 10, 20};
  turn.MapRect(rounded);
  EXPECT_EQ(rounded, (IntRect{0, -10, 20, 0}));

  double x = 3, y = 4;
  double p[2] = {x, y};
  turn.TransformPoint(p);
  turn.InverseMapPoint(p[0], p[1]);
  EXPECT_NEAR(p[0], x, 1e-12);
  EXPECT_NEAR(p[1], y, 1e-12);
}

// 16.16 corners truncate toward zero: -0.3 px is -19660, 0.3 px is 19660.
TEST(Transform2D, FixedPointCornersTruncateTowardZero) {
  IntPoint corners[4];
  Translation(-0.3, 0.3).MapCornersFixed(2 * 65536.0, 65536.0, corners);
  EXPECT_EQ(corners[0].x, -19660);
  EXPECT_EQ(corners[0].y, 19660);
  EXPECT_EQ(corners[1].x, 111411);  // trunc(1.7 * 65536)
  EXPECT_EQ(corners[2].y, 65536 + 19660);
  EXPECT_EQ(corners[3].x, -19660);
  EXPECT_EQ(corners[3].y, 65536 + 19660);
}

TEST(Transform2D, VisibilityRotationAndTranslationTests) {
  auto scaled = [](double sx, double sy) {
    CMatrix3 m;
    m.Scale(sx, sy);
    return General(m);
  };
  EXPECT_TRUE(scaled(-1, 1).IsRotated());
  EXPECT_FALSE(scaled(2, 3).IsRotated());
  CMatrix3 half;
  half.Rotate(M_PI);
  EXPECT_TRUE(General(half).IsRotated());

  CTransform2D clear;
  clear.alpha = 0.0;
  EXPECT_FALSE(clear.IsVisible());
  EXPECT_FALSE(scaled(0, 0).IsVisible());
  EXPECT_TRUE(scaled(0, 1).IsVisible());
  EXPECT_TRUE(scaled(1, 0).IsVisible());

  // A full turn leaves the identity in the matrix but the flag off: only the test sees through.
  CTransformSource source(3, 4, 0.5, 1, 1, 360);
  CTransform2D turned;
  source.GetTransform(turned);
  EXPECT_FALSE(turned.translationOnly);
  EXPECT_EQ(turned.matrix.m00, 1.0);
  EXPECT_EQ(turned.matrix.m01, 0.0);
  EXPECT_TRUE(turned.IsTranslationOnly());
  EXPECT_FALSE(scaled(2, 1).IsTranslationOnly());

  CTransform2D parent = Translation(1, 2);
  parent.alpha = 0.5;
  parent.Compose(turned);
  EXPECT_FALSE(parent.translationOnly);
  EXPECT_EQ(parent.matrix.m20, 4);
  EXPECT_EQ(parent.matrix.m21, 6);
  EXPECT_EQ(parent.alpha, 0.25);

  CTransform2D offsets = Translation(1, 2);
  offsets.Compose(Translation(10, 20));
  EXPECT_TRUE(offsets.translationOnly);
  EXPECT_EQ(offsets.matrix.m20, 11);
  EXPECT_EQ(offsets.matrix.m21, 22);
}

// The source scales, rotates, then translates; it rebuilds only when dirty but always copies alpha.
TEST(TransformSource, BuildsOnlyWhenDirtyAndCarriesAlpha) {
  CTransformSource source(5, 7, 0.75, 2, 2, 90);
  CTransform2D out;
  source.GetTransform(out);
  EXPECT_FALSE(out.translationOnly);
  EXPECT_EQ(out.alpha, 0.75);
  double p[2] = {1, 0};
  out.TransformPoint(p);
  EXPECT_NEAR(p[0], 5, 1e-12);
  EXPECT_NEAR(p[1], 5, 1e-12);

  source.x = 100;
  source.alpha = 0.5;
  source.GetTransform(out);
  EXPECT_EQ(out.matrix.m20, 5);  // not marked dirty: the cached matrix stays
  EXPECT_EQ(out.alpha, 0.5);
  source.dirty = true;
  source.GetTransform(out);
  EXPECT_EQ(out.matrix.m20, 100);

  CTransformSource plain;
  plain.x = 3;
  plain.GetTransform(out);
  EXPECT_TRUE(out.translationOnly);
  EXPECT_EQ(out.matrix.m20, 3);
}

TEST(Point2, NormalizeLeavesTheZeroVectorAndConvertsIntegerPoints) {
  CPoint2 zero;
  zero.Normalize();
  EXPECT_EQ(zero.x, 0);
  CPoint2 p(IntPoint{3, 4});
  p.Normalize();
  EXPECT_DOUBLE_EQ(p.x, 0.6);
  EXPECT_DOUBLE_EQ(p.Dot(CPoint2(1, 1)), 1.4);
}

TEST(FloatNearlyEqual, ComparesInSinglePrecision) {
  EXPECT_TRUE(FloatNearlyEqual(1.0f, 1.0f + 1e-8f));
  EXPECT_FALSE(FloatNearlyEqual(1.0f, 1.0f + 2.4e-7f));
  EXPECT_TRUE(FloatNearlyEqual(0.0f, 1e-7f));
}

}  // namespace

namespace {

void ExpectPoint(const CVector3& v, double x, double y, double z) {
  EXPECT_NEAR(v.x, x, 1e-12);
  EXPECT_NEAR(v.y, y, 1e-12);
  EXPECT_NEAR(v.z, z, 1e-12);
}

// The 3D rotations follow their row layouts; Rotate turns about z, then x, then y.
TEST(Matrix4, RotationsTurnAboutTheirAxesInOrder) {
  CMatrix4 z;
  z.SetRotationZ(M_PI / 2);
  CVector3 p(1, 0, 0);
  p.Transform(z);
  ExpectPoint(p, 0, 1, 0);  // the opposite turn to the 2D rotation

  CMatrix4 x;
  x.SetRotationX(M_PI / 2);
  CVector3 q(0, 1, 0);
  q.Transform(x);
  ExpectPoint(q, 0, 0, 1);

  CMatrix4 y;
  y.SetRotationY(M_PI / 2);
  CVector3 r(1, 0, 0);
  r.Transform(y);
  ExpectPoint(r, 0, 0, -1);

  // (1,0,0): about z to (0,1,0), about x to (0,0,1), about y to (1,0,0).
  CMatrix4 chain;
  chain.Rotate(CVector3(M_PI / 2, M_PI / 2, M_PI / 2));
  CVector3 s(1, 0, 0);
  s.Transform(chain);
  ExpectPoint(s, 1, 0, 0);
  CVector3 t(0, 0, 1);  // z stays, x turns it to (0,-1,0), y leaves it
  t.Transform(chain);
  ExpectPoint(t, 0, -1, 0);
}

TEST(Matrix4, InverseUndoesTranslationScaleAndRotation) {
  CMatrix4 m;
  m.Scale(2, 3, 4);
  m.Rotate(0.3, 0.7, 1.1);
  m.Translate(CVector3(5, -6, 7));
  CMatrix4 inverse;
  inverse.SetInverseOf(m);
  CMatrix4 product;
  MultiplyMatrix4(product, m, inverse);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(product.m[i][j], i == j ? 1.0 : 0.0, 1e-12);
  }
  EXPECT_NEAR(m.Determinant(), 24.0, 1e-9);

  CVector3 direction(1, 2, 3);
  direction.Transform(m);
  CVector3 origin;
  origin.Transform(m);
  CVector3 back = direction - origin;
  back.InverseTransformDirection(m);
  ExpectPoint(back, 1, 2, 3);

  CMatrix4 singular(1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1);
  inverse.SetInverseOf(singular);
  EXPECT_EQ(inverse.m[1][3], 8);

  double in[4] = {1, 1, 1, 2};
  double out[4];
  CMatrix4 shift;
  shift.Translate(10, 20, 30);
  TransformHomogeneous(out, in, shift);
  EXPECT_EQ(out[0], 21);
  EXPECT_EQ(out[2], 61);
  EXPECT_EQ(out[3], 2);
}

TEST(Vector3, ArithmeticCrossAndNormalize) {
  CVector3 a(1, 0, 0), b(0, 1, 0);
  ExpectPoint(a.Cross(b), 0, 0, 1);
  a.CrossAssign(b);
  ExpectPoint(a, 0, 0, 1);
  a += CVector3(1, 2, 3);
  ExpectPoint(-a, -1, -2, -4);
  EXPECT_TRUE(a != CVector3(1, 2, 4.0000001));
  EXPECT_FALSE(a != CVector3(1, 2, 4));
  CVector3 tiny(1e-8, 0, 0);
  tiny.Normalize();
  EXPECT_EQ(tiny.x, 1e-8);
  CVector3 v(0, 3, 4);
  v.Normalize();
  ExpectPoint(v, 0, 0.6, 0.8);
  v.SetZero();
  EXPECT_EQ(v.Dot(b), 0);
}

}  // namespace
