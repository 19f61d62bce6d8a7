#pragma once
// CBalloonOutline: the picture half of a speech balloon. From the balloon's size, shape and tail
// it builds the outline as a region at twice the pixel size (so the painters can average 2 x 2
// blocks into soft edges), the outline at pixel size for hit tests and soft rims, and the
// bounds of what the picture shows; then it paints body and rim into the picture.
//
// Builders, one per shape, get the box (L, T, W, H) of the doubled space: L = T = 2 x the tail
// length (the margin the outline keeps from the picture's edge for the tail), W = 2 x width -
// 4 x that margin, H likewise; R = L + W and B = T + H. They use rx = W / 2, ry = H / 2,
// cx = L + rx, cy = T + ry; "/" truncates toward zero and reals become coordinates by
// truncation. A point at angle t on the box's ellipse is (cx + rx cos t, cy + ry sin t), so
// growing angles turn clockwise on the screen, while the tail angle turns counter-clockwise
// (0 right, 90 up). Every draw of the random generator counts, in order: one seed gives one
// outline.
//
// The balloon decor derives from this class and owns the text; everything here is pixels.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

#include "foundation/random.h"
#include "raster/geometry.h"
#include "raster/region.h"
#include "raster/surface.h"
#include "script/values/command_value.h"

// The shapes' angles are in radians.
inline constexpr double kBalloonPi = std::numbers::pi;

class CBalloonOutline {
 public:
  // How far the tail reaches beyond the outline, and the margin the outline keeps from the
  // picture's edge, in pixels.
  static constexpr int kTailLength = 18;
  // Rim styles.
  static constexpr int kRimNone = 1;
  static constexpr int kRimVivide = 2;
  static constexpr int kRimFade = 3;
  static constexpr int kRimShadow = 4;
  // Shape ids with a plain ellipse outline whose painters draw a radial body and rims of their
  // own.
  static constexpr int kFirstRadialShape = 86;
  static constexpr int kLastShape = 92;

  CBalloonOutline() = default;
  // Copies the settings (shape, tail, colours, rim style, seed fields); the copy has no size,
  // regions or picture.
  CBalloonOutline(const CBalloonOutline& other);
  CBalloonOutline& operator=(const CBalloonOutline&) = delete;
  virtual ~CBalloonOutline() = default;

  // Builds outlineRegion, hitRegion, drawBounds and boundsKind from the size, shape id, rim
  // style and tail. A size below 1 (or too large for a picture) leaves no regions.
  void BuildOutline();
  // Paints body and rim into the picture, which the caller has created at width x height.
  void Paint();
  // Deletes both regions.
  void FreeRegions();

  // The box {L, T, R, B} the builders draw in, for a balloon of the size (in pixels).
  static CIntRect GetOutlineBox(int width, int height);
  // 2 (the whole picture) for the shapes with a radial body, else 1 (drawBounds).
  static int GetBoundsKind(int shapeId);
  // Whether this build knows how to draw the shape id (ids without a builder are refused by
  // the creation command).
  static bool HasBuilder(int shapeId);

  // The most vertices (or cloud lobes) a "vertex" parameter gives an outline; a larger count
  // counts as this one. A full-screen balloon is under 4,500 units round in the doubled space,
  // so at this count its vertices lie a few units apart and more of them show nothing new,
  // while each one costs points, draws and, for a cloud, a region of its own.
  static constexpr int kMaxOutlineVertices = 1024;
  static int ClampVertexCount(int vertex) {
    return vertex < kMaxOutlineVertices ? vertex : kMaxOutlineVertices;
  }

  // The settings, as the creation command and the decor set them.
  void SetShape(const CCommandValue& shape) { m_shape = shape; }
  const CCommandValue& GetShape() const { return m_shape; }
  void SetShapeId(int shapeId) { m_shapeId = shapeId; }
  int GetShapeId() const { return m_shapeId; }
  void SetTail(bool hasTail, int tailAngle) {
    m_hasTail = hasTail;
    m_tailAngle = tailAngle;
  }
  void SetRim(int rimStyle, std::uint32_t bodyColor, std::uint32_t rimColor) {
    m_rimStyle = rimStyle;
    m_bodyColor = bodyColor;
    m_rimColor = rimColor;
  }
  void SetOutlineSize(int width, int height) {
    m_width = width;
    m_height = height;
  }

  CRandomMT& GetRandom() { return m_random; }
  CSurface& GetPicture() { return m_picture; }
  const std::optional<CRegion>& GetOutlineRegion() const { return m_outlineRegion; }
  const std::optional<CRegion>& GetHitRegion() const { return m_hitRegion; }
  const CIntRect& GetOutlineDrawBounds() const { return m_drawBounds; }
  int GetOutlineBoundsKind() const { return m_boundsKind; }

 protected:
  using CBuilder = void (CBalloonOutline::*)(int left, int top, int width, int height, int scale);
  // The builder of a shape id, or null (no builder, or the ellipse of the radial shapes).
  static CBuilder FindBuilder(int shapeId);

  // Builders of the plain and polygon shapes.
  void BuildNone(int left, int top, int width, int height, int scale);
  void BuildEllipse(int left, int top, int width, int height, int scale);
  void BuildRectangle(int left, int top, int width, int height, int scale);
  void BuildRoundRect(int left, int top, int width, int height, int scale);
  void BuildPolygon(int left, int top, int width, int height, int scale);
  void BuildPentagon(int left, int top, int width, int height, int scale);
  void BuildOctagon(int left, int top, int width, int height, int scale);
  void BuildIce(int left, int top, int width, int height, int scale);
  // Builders of the chamfered rectangles.
  void BuildPolyRect(int left, int top, int width, int height, int scale);
  void BuildEmerald(int left, int top, int width, int height, int scale);
  void BuildAngleRect(int left, int top, int width, int height, int scale);
  void BuildStrainRect(int left, int top, int width, int height, int scale);
  // Builders of the jittered, noise and shock, and periodic outlines.
  void BuildNumbEllipse(int left, int top, int width, int height, int scale);
  void BuildNumbRect(int left, int top, int width, int height, int scale);
  void BuildWormEllipse(int left, int top, int width, int height, int scale);
  void BuildWormRect(int left, int top, int width, int height, int scale);
  void BuildFlickerEllipse(int left, int top, int width, int height, int scale);
  void BuildFlickerRect(int left, int top, int width, int height, int scale);
  void BuildTearEllipse(int left, int top, int width, int height, int scale);
  void BuildTearRect(int left, int top, int width, int height, int scale);
  void BuildNoiseEllipse(int left, int top, int width, int height, int scale);
  void BuildHNoiseEllipse(int left, int top, int width, int height, int scale);
  void BuildVNoiseEllipse(int left, int top, int width, int height, int scale);
  void BuildHNoiseRect(int left, int top, int width, int height, int scale);
  void BuildVNoiseRect(int left, int top, int width, int height, int scale);
  void BuildExactNoiseEllipse(int left, int top, int width, int height, int scale);
  void BuildExactNoiseRect(int left, int top, int width, int height, int scale);
  void BuildShockEllipse(int left, int top, int width, int height, int scale);
  void BuildHShockEllipse(int left, int top, int width, int height, int scale);
  void BuildVShockEllipse(int left, int top, int width, int height, int scale);
  void BuildHShockRect(int left, int top, int width, int height, int scale);
  void BuildVShockRect(int left, int top, int width, int height, int scale);
  void BuildExactShockEllipse(int left, int top, int width, int height, int scale);
  void BuildExactShockRect(int left, int top, int width, int height, int scale);
  void BuildPrickleEllipse(int left, int top, int width, int height, int scale);
  void BuildPlosiveEllipse(int left, int top, int width, int height, int scale);
  void BuildPlosiveRect(int left, int top, int width, int height, int scale);
  void BuildSpineEllipse(int left, int top, int width, int height, int scale);
  void BuildSpineRect(int left, int top, int width, int height, int scale);
  void BuildSawEllipse(int left, int top, int width, int height, int scale);
  void BuildSawRect(int left, int top, int width, int height, int scale);
  void BuildFlowerEllipse(int left, int top, int width, int height, int scale);
  void BuildFlowerRect(int left, int top, int width, int height, int scale);
  void BuildHollyEllipse(int left, int top, int width, int height, int scale);
  void BuildHollyRect(int left, int top, int width, int height, int scale);
  void BuildRippleEllipse(int left, int top, int width, int height, int scale);
  void BuildRippleRect(int left, int top, int width, int height, int scale);
  // The outline of the points, then AddTail of the mode (0: no tail).
  void SetOutlineAndTail(const std::vector<CIntPoint>& points, int tailMode);
  // The outline of the points with the tail at the nearest of them, seen from the box's centre.
  void SetOutlineAndNearestTail(const std::vector<CIntPoint>& points, int left, int top, int width,
                                int height);
  // The shared loops behind them: the style rows live beside the builders.
  struct CBurstEllipseStyle;
  struct CBurstRectStyle;
  std::vector<CIntPoint> LayBurstEllipse(int left, int top, int width, int height,
                                         const CBurstEllipseStyle& style);
  // The densest of all outlines: one point per unit of the box's diagonal.
  std::vector<CIntPoint> LayExactShockEllipse(int left, int top, int width, int height);
  void BuildBurstRect(int left, int top, int width, int height, const CBurstRectStyle& style);
  // The threshold (out of 10000) at which a burst starts at one of `positions` positions, so
  // that about `rate` percent of them lie in bursts of eight; "rate" is held to 0 .. 100, and a
  // threshold without positions is 0.
  static int BurstThreshold(int positions, float rate);

  // Builders of the star, burst, soft, splash, notched, ringed, stepped, cloud, thought and drop
  // outlines.
  void BuildExplode(int left, int top, int width, int height, int scale);
  void BuildStrike(int left, int top, int width, int height, int scale);
  void BuildStar(int left, int top, int width, int height, int scale);
  void BuildFatStar(int left, int top, int width, int height, int scale);
  void BuildPunch(int left, int top, int width, int height, int scale);
  void BuildDumpling(int left, int top, int width, int height, int scale);
  void BuildClay(int left, int top, int width, int height, int scale);
  void BuildPotato(int left, int top, int width, int height, int scale);
  void BuildBall(int left, int top, int width, int height, int scale);
  void BuildBale(int left, int top, int width, int height, int scale);
  void BuildCocoon(int left, int top, int width, int height, int scale);
  void BuildSplashEllipse(int left, int top, int width, int height, int scale);
  void BuildLackEllipse(int left, int top, int width, int height, int scale);
  void BuildLackRect(int left, int top, int width, int height, int scale);
  void BuildWart(int left, int top, int width, int height, int scale);
  void BuildRimEllipse(int left, int top, int width, int height, int scale);
  void BuildRimRect(int left, int top, int width, int height, int scale);
  void BuildDoubleEllipse(int left, int top, int width, int height, int scale);
  void BuildDoubleRect(int left, int top, int width, int height, int scale);
  void BuildBlockEllipse(int left, int top, int width, int height, int scale);
  void BuildBlockRect(int left, int top, int width, int height, int scale);
  void BuildStepEllipse(int left, int top, int width, int height, int scale);
  void BuildStepRect(int left, int top, int width, int height, int scale);
  void BuildJaggedCircle(int left, int top, int width, int height, int scale);
  void BuildJaggedRect(int left, int top, int width, int height, int scale);
  void BuildPool(int left, int top, int width, int height, int scale);
  void BuildCloud(int left, int top, int width, int height, int scale);
  void BuildRock(int left, int top, int width, int height, int scale);
  void BuildLump(int left, int top, int width, int height, int scale);
  void BuildThinkCloud(int left, int top, int width, int height, int scale);
  void BuildThinkEllipse(int left, int top, int width, int height, int scale);
  void BuildThinkDumpling(int left, int top, int width, int height, int scale);
  void BuildThinkPotato(int left, int top, int width, int height, int scale);
  void BuildThinkClay(int left, int top, int width, int height, int scale);
  void BuildDropEllipse(int left, int top, int width, int height, int scale);
  void BuildDropDumpling(int left, int top, int width, int height, int scale);
  void BuildDropPotato(int left, int top, int width, int height, int scale);
  void BuildDropClay(int left, int top, int width, int height, int scale);

  // The clouds: the central ellipse over the middle half of the picture and a ring of
  // "vertex" lobes round it, the two lobes beside the tail sized from a second draw at
  // besideTailSize plus up to 9 percent.
  void BuildCloudOutline(float besideTailSize);
  // The drops: an outline of the box's diagonal in points that, with a tail, runs out into a
  // point in the tail's direction on top of the profile's own wave.
  enum class EDropProfile { kEllipse, kDumpling, kPotato, kClay };
  void BuildDropOutline(int left, int top, int width, int height, EDropProfile profile);

  // The box's ellipse with radii counted in units of the box's truncated diagonal D: the point
  // at an angle (radians, clockwise on the screen) and radius D lies on the ellipse, radius
  // D + 16 lies 16 / D of the half axes beyond it.
  struct CDiagonalEllipse {
    CDiagonalEllipse(int left, int top, int width, int height);
    CIntPoint At(double radius, double angle) const;
    double rx, ry, cx, cy;
    int diagonal;
  };
  // The outline of a point list, or none for an empty list.
  void SetOutlineFromPolygon(const std::vector<CIntPoint>& points) {
    SetOutlineFromPoints(points.data(), static_cast<int>(points.size()));
  }
  // The point of the rectangle's border in the direction of the degrees (0 .. 359), running
  // counter-clockwise from the middle of the right side; each product is formed before its
  // division.
  static CIntPoint RectBorderPoint(const CIntRect& rect, int degrees);

  // The box's diagonal d = sqrt(W^2 + H^2), in double precision; D is its truncation.
  static double BoxDiagonal(int width, int height) {
    return std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height);
  }
  static int TruncatedBoxDiagonal(int width, int height) {
    return static_cast<int>(BoxDiagonal(width, height));
  }

  // The regular polygon of n vertices on the box's ellipse, the first vertex k degrees past the
  // tail (or past a random turn without one); a shaken polygon moves each vertex by up to slip
  // in both axes (two draws per vertex). The tail leaves from the nearest of the edges cut into
  // tailSteps points.
  void BuildRegularPolygon(int left, int top, int width, int height, int n, int k, bool shaken,
                           int slip, int tailSteps);

  // outlineRegion = the polygon of the points (non-zero winding), or none without points.
  // Virtual so that tests can see the points a builder lays.
  virtual void SetOutlineFromPoints(const CIntPoint* points, int count);

  // The outline of the points with the tail at the nearest of its edges cut into tailSteps
  // points each, seen from the box's centre on the box's ellipse.
  void SetOutlineWithTail(const CIntPoint* points, int count, int tailSteps, int left, int top,
                          int width, int height);

  // Tails. Each does nothing without a tail or without an outline. Anchors are in pixels; the
  // triangle and the bubbles are drawn in the doubled space.
  void AddTailTriangle(double anchorX, double anchorY);
  // Mode 1: anchor on the ellipse 32 pixels inside the picture's edge; mode 2: on the border of
  // the box, moved back toward the balloon. Other modes are a broken rule.
  void AddTail(int mode);
  void AddTailAtRectBorder(const CIntRect& rect);
  // The anchor at the point whose angle, measured on the ellipse of axes a : b about (cx, cy),
  // is nearest the tail's; the first of equals wins.
  void AddTailAtNearestVertex(const std::vector<CIntPoint>& points, double cx, double cy, int a,
                              int b);
  // Every edge of the closed polygon cut into n points, then AddTailAtNearestVertex.
  void AddTailOnSubdividedPolygon(const CIntPoint* points, int count, int n, double cx, double cy,
                                  int a, int b);
  // Mode 1: three bubbles from the ellipse anchor of AddTail mode 1; other modes nothing.
  void AddThoughtTail(int mode);
  void AddThoughtBubbles(double anchorX, double anchorY);

  // The tail's direction in radians and in whole degrees 0 .. 359.
  double TailRadians() const;
  int TailDegrees() const;

  // Painters.
  void PaintBody(std::uint32_t color);
  void PaintVividRim(std::uint32_t color);
  void PaintVividBodyAndRim(std::uint32_t bodyColor, std::uint32_t rimColor);
  void PaintFadeRim(std::uint32_t rgb, unsigned passes, int alpha);
  void PaintShadowRim(std::uint32_t rgb, unsigned passes, int alpha);
  void PaintRadialBody(CSurface& target, std::uint32_t color, double reach, int sharpness);
  void PaintPopUrchinRim(std::uint32_t color);
  void PaintHuskyUrchinRim(std::uint32_t color);
  void PaintPeakedUrchinRim(std::uint32_t color);
  void PaintGasRim(std::uint32_t color);
  void PaintUrchinRim(std::uint32_t color);
  void PaintBurstRim(std::uint32_t color);

  CCommandValue m_shape;
  int m_rimStyle = kRimFade;
  std::uint32_t m_bodyColor = 0xF5FFFFFF;
  std::uint32_t m_rimColor = 0xFF000000;
  bool m_hasTail = false;
  int m_tailAngle = 0;
  int m_shapeId = 0;
  int m_boundsKind = 1;
  int m_width = 0;
  int m_height = 0;
  CSurface m_picture;
  std::optional<CRegion> m_hitRegion;
  std::optional<CRegion> m_outlineRegion;
  CIntRect m_drawBounds;
  CRandomMT m_random;

 private:
  // A mask of the size, cleared to 0; one that cannot be made is the fatal "Graphic Error".
  static void MakeMask(CSurface& mask, int width, int height);
  // The soft rims: a blurred copy of the outline's inside outside the outline.
  void PaintSoftRim(std::uint32_t rgb, unsigned passes, int alpha, bool shadow);
  // The urchin rims: n strokes from (rIn, rOut) radius factors, drawn into a twice-size mask
  // and painted over the body.
  template <class StrokeRadii>
  void PaintStrokeRim(std::uint32_t color, int strokes, StrokeRadii radii);
};
