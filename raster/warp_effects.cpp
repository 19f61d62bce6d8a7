/*
 * Draws a source surface as if seen on the inside of a cylinder, on a plane or on a sphere. Each
 * Draw function builds a local grid, has its Fill function turn every grid point into a viewing
 * ray 300 units deep and rotate it by the two angles, and then renders the grid. The Fill
 * functions work out where the ray lands and pass source coordinates and a level to SetWarpPoint,
 * which stores them as integers. A grid must be filled before it is rendered.
 */
#include "raster/warp_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "raster/warp_grid.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr double kFixedOne = 16777216.0;  // 2^24
constexpr int kPlaneDepthLimit = 20000;

// Keeps the low 32 bits of the 8.24 value, so coordinates repeat every 256 units: 300.5 is stored
// as 44.5 * 2^24.
std::int32_t WrappedFixed(float value) {
  const double scaled = std::trunc(static_cast<double>(value) * kFixedOne);
  // Converting a NaN, an infinity or a value beyond the 64-bit range to an integer is undefined,
  // so these become 0 first.
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.0e18) return 0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(scaled)));
}

// Calls point(i, j, X, Y) for every grid point, X and Y its pixel offsets from the area's
// middle.
template <class Point>
void ForEachGridPoint(int width, int height, Point point) {
  // Whole cells are halved, so offset 0 falls exactly on a grid point. The size only shifts this
  // origin; the loops cover the full grid regardless.
  const int halfCellsAcross = (width / CWarpGrid::kCellSize) / 2;
  const int halfCellsDown = (height / CWarpGrid::kCellSize) / 2;
  for (int j = 0; j < CWarpGrid::kRows; ++j) {
    const float gy = static_cast<float>(CWarpGrid::kCellSize * (j - halfCellsDown));
    for (int i = 0; i < CWarpGrid::kColumns; ++i) {
      point(i, j, static_cast<float>(CWarpGrid::kCellSize * (i - halfCellsAcross)), gy);
    }
  }
}

}  // namespace

void SetWarpPoint(CWarpGrid& grid, int i, int j, float u, float v, float level) {
  if (i < 0 || i >= CWarpGrid::kColumns || j < 0 || j >= CWarpGrid::kRows) return;
  const std::size_t index = static_cast<std::size_t>(i + CWarpGrid::kColumns * j);
  grid.column[index] = WrappedFixed(u);
  grid.row[index] = WrappedFixed(v);
  // A level of 1 is stored as 256, and 0.1 gives 25.6, which is raised to 80. NaN needs its own
  // test because clamp would let it through to the integer cast.
  const float scaled = std::isnan(level) ? 58000.0f : std::clamp(level * 256.0f, 80.0f, 58000.0f);
  grid.level[index] = static_cast<std::int32_t>(scaled);
}

// The angles are hundredths of a radian. After both rotations q and r lie across the axis and d /
// 1000 along it, so z is the distance along the axis at which the ray meets a cylinder of radius
// 1000.
void FillCylinderGrid(CWarpGrid& grid, int width, int height, int angleA, int angleB, int offsetU,
                      int offsetV) {
  const float a1 = static_cast<float>(angleA) * 0.01f;
  const float a2 = static_cast<float>(angleB) * 0.01f;
  const float sin1 = std::sin(a1), cos1 = std::cos(a1);
  const float sin2 = std::sin(a2), cos2 = std::cos(a2);
  ForEachGridPoint(width, height, [&](int i, int j, float gx, float gy) {
    const float p = 300.0f * cos1 - gy * sin1;
    const float r = gy * cos1 + 300.0f * sin1;
    const float q = p * sin2 + gx * cos2;
    const float d = 1000.0f * (p * cos2 - gx * sin2);
    const float z = d / std::sqrt(q * q + r * r);
    float turn;  // angle around the axis in 256ths of a turn
    if (q == 0.0f) {
      turn = r > 0.0f ? 64.0f : -64.0f;
    } else {
      // atan covers only half a turn, so 128 is added where q is negative: q = -1, r = 1 gives -32
      // + 128 = 96. The jump from 192 to -64 becomes 1024 after the factor 4, a multiple of 256,
      // so the wrapped column matches.
      turn = std::atan(r / q) * 128.0f / kPi + (q < 0.0f ? 128.0f : 0.0f);
    }
    SetWarpPoint(grid, i, j, 4.0f * turn + static_cast<float>(offsetU),
                 0.04f * z + static_cast<float>(offsetV), 0.000002f * z * z);
  });
}

void FillPlaneGrid(CWarpGrid& grid, int width, int height, int angleA, int angleB, int offsetU,
                   int offsetV) {
  // The sines make both tilts swing within half a radian however far the angles count.
  const float b = 0.5f * std::sin(static_cast<float>(angleA) * 0.02f);
  const float a = 0.5f * std::sin(static_cast<float>(angleB) * 0.0071f);
  const float sinA = std::sin(a), cosA = std::cos(a);
  const float sinB = std::sin(b), cosB = std::cos(b);
  ForEachGridPoint(width, height, [&](int i, int j, float gx, float gy) {
    const float k = gx * cosB + 300.0f * sinB;
    const float w = gy * cosA - k * sinA;
    if (w <= 0.0f) {  // behind the eye
      // Such a ray never meets the plane, and the division below needs w > 0. The huge level is
      // clamped to the maximum, 58000.
      SetWarpPoint(grid, i, j, 0.0f, 0.0f, 2147483648.0f);
      return;
    }
    const float u = 600.0f * (gy * sinA + k * cosA) / w;
    const float v = 600.0f * (300.0f * cosB - gx * sinB) / w;
    SetWarpPoint(grid, i, j, 0.1f * u + static_cast<float>(offsetU),
                 0.1f * v + static_cast<float>(offsetV), 0.000002f * (u * u + v * v));
  });
}

// The ray is scaled to length 10000 and two of its components become the coordinates. Rotation
// preserves length, which is therefore at least 300 and never divides by zero. With zero angles
// the middle point gives mu = 0, ov = 10000 and level 20, stored as 5120.
void FillSphereGrid(CWarpGrid& grid, int width, int height, int angleA, int angleB, int offsetU,
                    int offsetV) {
  const float b = std::sin(static_cast<float>(angleA) * 0.02f);
  const float a = static_cast<float>(angleB) * 0.0012f;
  const float sinA = std::sin(a), cosA = std::cos(a);
  const float sinB = std::sin(b), cosB = std::cos(b);
  ForEachGridPoint(width, height, [&](int i, int j, float gx, float gy) {
    const float l = 300.0f * cosB - gy * sinB;
    const float n = gy * cosB + 300.0f * sinB;
    const float m = l * sinA + gx * cosA;
    const float o = l * cosA - gx * sinA;
    const float length = std::sqrt(o * o + n * n + m * m);
    const float mu = 10000.0f * m / length;
    const float ov = 10000.0f * o / length;
    SetWarpPoint(grid, i, j, 0.02f * mu + static_cast<float>(offsetU),
                 0.02f * ov + static_cast<float>(offsetV), 0.0000002f * (mu * mu + ov * ov));
  });
}

void DrawCylinderWarp(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* clipRect,
                      int width, int height, int angleA, int angleB, int offsetU, int offsetV) {
  CWarpGrid grid;
  FillCylinderGrid(grid, width, height, angleA, angleB, offsetU, offsetV);
  grid.RenderWarpGrid(dst, x, y, width, height, src, clipRect);
}

void DrawPlaneWarp(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* clipRect,
                   int width, int height, int angleA, int angleB, int offsetU, int offsetV) {
  CWarpGrid grid;
  FillPlaneGrid(grid, width, height, angleA, angleB, offsetU, offsetV);
  grid.RenderWarpGridWithDepth(dst, x, y, width, height, kPlaneDepthLimit, src, clipRect);
}

void DrawSphereWarp(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* clipRect,
                    int width, int height, int angleA, int angleB, int offsetU, int offsetV) {
  CWarpGrid grid;
  FillSphereGrid(grid, width, height, angleA, angleB, offsetU, offsetV);
  grid.RenderWarpGrid(dst, x, y, width, height, src, clipRect);
}
