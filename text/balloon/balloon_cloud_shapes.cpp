// The soft outlines: wavy and lumpy ones (Pool, Rock, Lump), clouds of overlapping ellipses
// (Cloud, ThinkCloud), thought balloons whose tail is a trail of bubbles (ThinkEllipse,
// ThinkDumpling, ThinkPotato, ThinkClay, ThinkCloud), and drops whose outline itself runs out
// into a point in the tail's direction instead of carrying a tail (DropEllipse, DropDumpling,
// DropPotato, DropClay).
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "foundation/sjis_string.h"
#include "text/balloon/balloon_outline.h"

namespace {

// The bulge of a drop k positions away from the tail's direction: 96 at the direction itself,
// 0 from half a reach away on.
double DropBulge(int k, int reach) {
  const double s = 1.0 - std::sin(k * kBalloonPi / reach);
  return 96.0 * s * s * s * s;
}

// The sine wave of the clay shapes at u: a lump every whole unit, in and out in turn.
double ClayWave(double u) {
  const double wave = 16.0 * std::sin(2.0 * kBalloonPi * u);
  return static_cast<long long>(u) % 2 == 0 ? -wave : wave;
}

}  // namespace

void CBalloonOutline::BuildPool(int left, int top, int width, int height, int) {
  int vertex = 7;
  float depth = 9.5f;
  m_shape.ReadParams({{"vertex", &vertex}, CParamSlot::Percent("depth", &depth)});
  const float q = depth * 0.01f;
  const int rx = width / 2;
  const int ry = height / 2;
  const int cx = left + rx;
  const int cy = top + ry;
  // The edge swings "vertex" times round between the full radius and 1 - depth of it; the
  // phase follows the tail (seven times its angle, whatever the count).
  const double phase = (7.0 * TailDegrees() - 90.0) * kBalloonPi / 180.0;
  CIntPoint points[128];
  for (int i = 0; i < 128; ++i) {
    const double angle = i * kBalloonPi / 64.0;
    const double k = (1.0 - q) + q * (std::sin(phase + vertex * angle) + 1.0) * 0.5;
    points[i] = {TruncToIntSaturated(cx + k * rx * std::cos(angle)),
                 TruncToIntSaturated(cy + k * ry * std::sin(angle))};
  }
  SetOutlineFromPoints(points, 128);
  AddTailOnSubdividedPolygon(points, 128, 4, cx, cy, width, height);
}

void CBalloonOutline::BuildCloudOutline(float besideTailSize) {
  int vertex = 8;
  m_shape.ReadParams({{"vertex", &vertex}});
  const int lobes = ClampVertexCount(vertex);
  const int w = m_width;
  const int h = m_height;
  m_outlineRegion = CRegion::Ellipse(2 * w / 4, 2 * h / 4, 6 * w / 4, 6 * h / 4);
  for (int i = 0; i < lobes; ++i) {
    const double angle = kBalloonPi / lobes - TailRadians() + 2.0 * kBalloonPi * i / lobes;
    const int gx = TruncToIntSaturated(2.0 * (std::cos(angle) * (w / 4) + w / 2));
    const int gy = TruncToIntSaturated(2.0 * (std::sin(angle) * (h / 4) + h / 2));
    float size = static_cast<float>(m_random.Next() % 10) * 0.045f + 0.55f;
    // The first and the last lobe lie either side of the tail's direction (one lobe is both).
    if (i == 0 || i == lobes - 1) {
      size = static_cast<float>(m_random.Next() % 10) * 0.01f + besideTailSize;
    }
    const int ex = TruncToIntSaturated(size * (w / 2));
    const int ey = TruncToIntSaturated(size * (h / 2));
    m_outlineRegion->Unite(CRegion::Ellipse(gx - ex, gy - ey, gx + ex, gy + ey));
  }
}

void CBalloonOutline::BuildCloud(int, int, int, int, int) {
  BuildCloudOutline(0.7f);
  AddTail(1);
}

void CBalloonOutline::BuildThinkCloud(int, int, int, int, int) {
  BuildCloudOutline(0.6f);
  AddThoughtTail(1);
}

void CBalloonOutline::BuildRock(int left, int top, int width, int height, int) {
  float depth = 10.0f;
  m_shape.ReadParams({CParamSlot::Percent("depth", &depth)});
  // Radii lie between 1 - depth / 100 and that plus trunc(depth) / 100 of the ellipse's. A
  // depth below 0 (or not a number) counts as 0, which would otherwise divide by zero; above
  // 100 the radius would pass through the centre, so 100 is the most.
  if (!(depth >= 0.0f)) depth = 0.0f;
  if (depth > 100.0f) depth = 100.0f;
  const int spread = static_cast<int>(depth) + 1;
  const float rx = 0.5f * static_cast<float>(width);
  const float ry = 0.5f * static_cast<float>(height);
  const float cx = static_cast<float>(left) + rx;
  const float cy = static_cast<float>(top) + ry;
  CIntPoint points[32];
  for (int i = 0; i < 32; ++i) {
    const int v = m_random.Next() % spread;
    const double k = (v + (100.0 - depth)) * 0.01;
    const double angle = i * kBalloonPi / 16.0;
    points[i] = {TruncToIntSaturated(std::cos(angle) * rx * k + cx),
                 TruncToIntSaturated(std::sin(angle) * ry * k + cy)};
  }
  SetOutlineFromPoints(points, 32);
  AddTailOnSubdividedPolygon(points, 32, 22, left + width / 2, top + height / 2, width, height);
}

void CBalloonOutline::BuildLump(int left, int top, int width, int height, int) {
  const int right = left + width;
  const int bottom = top + height;
  m_outlineRegion = CRegion::Ellipse(left, top, right, TruncToIntSaturated(bottom - 0.1 * height));
  m_outlineRegion->Unite(CRegion::Ellipse(TruncToIntSaturated(left + 0.1 * width),
                                          TruncToIntSaturated(top + 0.2 * height),
                                          TruncToIntSaturated(right - 0.2 * width), bottom));
  AddTail(1);
}

void CBalloonOutline::BuildThinkEllipse(int left, int top, int width, int height, int) {
  m_outlineRegion = CRegion::Ellipse(left + 16, top + 16, left + width - 16, top + height - 16);
  AddThoughtTail(1);
}

void CBalloonOutline::BuildThinkDumpling(int left, int top, int width, int height, int) {
  const CDiagonalEllipse ellipse(left, top, width, height);
  const int d = ellipse.diagonal;
  // A gentle wave at a random phase, 24 units inside the box's ellipse; the phase counts in
  // 32-bit arithmetic that wraps.
  const std::uint32_t phase = static_cast<std::uint32_t>(m_random.Next());
  const int waves = 2 * (d / 128);
  std::vector<CIntPoint> points(static_cast<size_t>(d));
  for (int i = 0; i < d; ++i) {
    const double at = static_cast<std::int32_t>(phase + static_cast<std::uint32_t>(i));
    const double radius = d + 8.0 * std::sin(at * waves * kBalloonPi / d) - 24.0;
    points[static_cast<size_t>(i)] = ellipse.At(radius, 2.0 * kBalloonPi * i / d);
  }
  SetOutlineFromPolygon(points);
  AddThoughtTail(1);
}

void CBalloonOutline::BuildThinkPotato(int left, int top, int width, int height, int) {
  const CDiagonalEllipse ellipse(left, top, width, height);
  const int d = ellipse.diagonal;
  const int arcs = d / 128 + 2;
  const int n = 16 * arcs;
  // With a tail the middle of an arc falls on its direction; without one the arcs turn at
  // random.
  const int turn = m_hasTail ? TailDegrees() : m_random.Next() % 360;
  const int start = turn * n / 360 + 8;
  std::vector<CIntPoint> points(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double m = std::fmod(static_cast<double>(start + i) * arcs / n, 1.0);
    points[static_cast<size_t>(i)] =
        ellipse.At(d - 32.0 * std::sin(m * kBalloonPi) - 8.0, 2.0 * kBalloonPi * i / n);
  }
  SetOutlineFromPolygon(points);
  AddThoughtTail(1);
}

void CBalloonOutline::BuildThinkClay(int left, int top, int width, int height, int) {
  const CDiagonalEllipse ellipse(left, top, width, height);
  const int d = ellipse.diagonal;
  const int lumps = RoundDownToEven(d / 64);
  const int n = 16 * lumps;
  // The turn is drawn even when the box is too small for a lump.
  const int turn = m_random.Next() % 360;
  std::vector<CIntPoint> points(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double u = static_cast<double>(i + turn) * lumps / n;
    points[static_cast<size_t>(i)] = ellipse.At(d + ClayWave(u) - 32.0, 2.0 * kBalloonPi * i / n);
  }
  SetOutlineFromPolygon(points);
  AddThoughtTail(1);
}

void CBalloonOutline::BuildDropOutline(int left, int top, int width, int height,
                                       EDropProfile profile) {
  const CDiagonalEllipse ellipse(left, top, width, height);
  const int d = ellipse.diagonal;
  int n = d;
  int reach = 32;
  int bulgeSpan = 16;  // positions on each side of the tail's direction that bulge
  if (profile == EDropProfile::kPotato) {
    n = 32 * (d / 128 + 2);
    reach = 12;
    bulgeSpan = 6;
  } else if (profile == EDropProfile::kClay) {
    n = 32 * RoundDownToEven(d / 64);
    reach = 16;
    bulgeSpan = 8;
  }
  const int f = n / 32;  // the potato's arcs and the clay's lumps
  const int waves = 2 * (d / 128);
  // The points start at the tail's direction: point i lies i positions after it and n - i
  // before it. Only a balloon with a tail runs out into the point.
  std::vector<CIntPoint> points(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int before = n - i;
    double bulge = 0.0;
    if (m_hasTail) {
      if (profile == EDropProfile::kEllipse) {
        // The nearer side's bulge replaces the other's.
        if (before <= bulgeSpan) bulge = DropBulge(before, reach);
        if (i < bulgeSpan) bulge = DropBulge(i, reach);
      } else {
        if (before <= bulgeSpan) bulge += DropBulge(before, reach);
        if (i < bulgeSpan) bulge += DropBulge(i, reach);
      }
    }
    double radius = d + bulge;
    if (profile == EDropProfile::kDumpling) {
      radius += 8.0 * std::sin(i * waves * kBalloonPi / d);
    } else if (profile == EDropProfile::kPotato) {
      radius -= 32.0 * std::sin(std::fmod(static_cast<double>(i + 16) * f / n, 1.0) * kBalloonPi);
    } else if (profile == EDropProfile::kClay) {
      radius += ClayWave(static_cast<double>(f) * i / n);
    }
    points[static_cast<size_t>(i)] = ellipse.At(radius, 2.0 * kBalloonPi * i / n - TailRadians());
  }
  SetOutlineFromPolygon(points);
}

void CBalloonOutline::BuildDropEllipse(int left, int top, int width, int height, int) {
  BuildDropOutline(left, top, width, height, EDropProfile::kEllipse);
}

void CBalloonOutline::BuildDropDumpling(int left, int top, int width, int height, int) {
  BuildDropOutline(left, top, width, height, EDropProfile::kDumpling);
}

void CBalloonOutline::BuildDropPotato(int left, int top, int width, int height, int) {
  BuildDropOutline(left, top, width, height, EDropProfile::kPotato);
}

void CBalloonOutline::BuildDropClay(int left, int top, int width, int height, int) {
  BuildDropOutline(left, top, width, height, EDropProfile::kClay);
}
