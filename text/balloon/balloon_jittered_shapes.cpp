// The outlines whose edge is disturbed at random: points pushed inward ("Numb", "Worm") or
// shaken in both axes ("Flicker", "Tear"), on the box's ellipse or on its rectangle.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "text/balloon/balloon_inset_box.h"
#include "text/balloon/balloon_outline.h"

namespace {

// A length parameter is held to +-2048: displacements then stay within 16384 units of the
// doubled space, beyond any balloon, so that sums stay within int and the outline's polygon
// keeps a height that builds quickly.
constexpr int kLengthLimit = 2048;
int ClampLength(int length) { return std::clamp(length, -kLengthLimit, kLengthLimit); }

// Inward jitter: each point takes one offset from -(range - 1) to 0. A first draw tests the
// threshold (out of 10000); only when it passes is a second number drawn for the depth.
struct CInwardJitter {
  int range;
  int threshold;

  int Next(CRandomMT& random) const {
    if (random.Next() % 10000 >= threshold) return 0;
    return -random.Next() % range;
  }
};

CInwardJitter ReadInwardJitter(const CCommandValue& shape, int depth, float rate) {
  shape.ReadParams({{"depth", &depth}, CParamSlot::Percent("rate", &rate)});
  // A rate beyond 0 .. 100 acts as its limit, since the threshold meets numbers 0 .. 9999.
  return {2 * ClampLength(depth) + 1, TruncToIntSaturated(static_cast<double>(rate) * 100.0)};
}

// The shake reach A = 2 x "Amplitude"; a shake is a draw from -A to A.
int ReadShakeReach(const CCommandValue& shape, int amplitude) {
  shape.ReadParams({{"Amplitude", &amplitude}});
  return 2 * ClampLength(amplitude);
}

int Shake(CRandomMT& random, int reach) { return random.Next() % (2 * reach + 1) - reach; }

// count points on the box's ellipse, each moved toward the centre by its inward offset.
std::vector<CIntPoint> JitteredEllipse(CRandomMT& random, const CInwardJitter& jitter, int left,
                                       int top, int width, int height, int count) {
  const int rx = width / 2;
  const int ry = height / 2;
  std::vector<CIntPoint> points;
  points.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    const double angle = 2.0 * kBalloonPi * i / count;
    const int e = jitter.Next(random);
    points.push_back({TruncToIntSaturated(rx + std::cos(angle) * (rx + e) + left),
                      TruncToIntSaturated(ry + std::sin(angle) * (ry + e) + top)});
  }
  return points;
}

// The box's rectangle clockwise from the top-left corner: k + 2 points on the top and on the
// bottom (corners included), j on each side between them; every point moved into the box by
// its inward offset.
std::vector<CIntPoint> JitteredRect(CRandomMT& random, const CInwardJitter& jitter, int left,
                                    int top, int width, int height, int k, int j) {
  const int right = left + width;
  const int bottom = top + height;
  const std::int64_t spanX = width;
  const std::int64_t spanY = height;
  const std::int64_t runs = k + 1;
  const std::int64_t sides = j + 1;
  std::vector<CIntPoint> points;
  points.reserve(static_cast<size_t>(2 * (k + 2) + 2 * std::max(j, 0)));
  for (int s = 0; s <= k + 1; ++s) {
    points.push_back({static_cast<int>(left + s * spanX / runs), top - jitter.Next(random)});
  }
  for (int s = 1; s <= j; ++s) {
    points.push_back({right + jitter.Next(random), static_cast<int>(top + s * spanY / sides)});
  }
  for (int s = 0; s <= k + 1; ++s) {
    points.push_back({static_cast<int>(right - s * spanX / runs), bottom + jitter.Next(random)});
  }
  for (int s = 1; s <= j; ++s) {
    points.push_back({left - jitter.Next(random), static_cast<int>(bottom - s * spanY / sides)});
  }
  return points;
}

// The rectangle shrunk by the shake reach on every side, k + 2 points on the top and on the
// bottom, j - 1 on each side between them; then every point shaken on x and on y, in order.
std::vector<CIntPoint> ShakenRect(CRandomMT& random, int reach, int left, int top, int width,
                                  int height, int k, int j) {
  const CInsetBox inner(left, top, width, height, reach);
  const std::int64_t runs = k + 1;
  std::vector<CIntPoint> points;
  points.reserve(static_cast<size_t>(2 * (k + 2) + 2 * std::max(j - 1, 0)));
  for (int s = 0; s <= k + 1; ++s) {
    points.push_back({static_cast<int>(inner.left + s * inner.spanX / runs), inner.top});
  }
  for (int s = 1; s < j; ++s) {
    points.push_back({inner.right, static_cast<int>(inner.top + s * inner.spanY / j)});
  }
  for (int s = 0; s <= k + 1; ++s) {
    points.push_back({static_cast<int>(inner.right - s * inner.spanX / runs), inner.bottom});
  }
  for (int s = 1; s < j; ++s) {
    points.push_back({inner.left, static_cast<int>(inner.bottom - s * inner.spanY / j)});
  }
  for (CIntPoint& p : points) {
    p.x += Shake(random, reach);
    p.y += Shake(random, reach);
  }
  return points;
}

}  // namespace

void CBalloonOutline::SetOutlineAndTail(const std::vector<CIntPoint>& points, int tailMode) {
  SetOutlineFromPoints(points.data(), static_cast<int>(points.size()));
  if (tailMode != 0) AddTail(tailMode);
}

void CBalloonOutline::SetOutlineAndNearestTail(const std::vector<CIntPoint>& points, int left,
                                               int top, int width, int height) {
  SetOutlineFromPoints(points.data(), static_cast<int>(points.size()));
  AddTailAtNearestVertex(points, left + width / 2, top + height / 2, width, height);
}

void CBalloonOutline::BuildNumbEllipse(int left, int top, int width, int height, int) {
  const CInwardJitter jitter = ReadInwardJitter(m_shape, 2, 100.0f);
  const std::vector<CIntPoint> points = JitteredEllipse(m_random, jitter, left, top, width, height,
                                                        TruncatedBoxDiagonal(width, height));
  SetOutlineAndNearestTail(points, left, top, width, height);
}

void CBalloonOutline::BuildNumbRect(int left, int top, int width, int height, int) {
  const CInwardJitter jitter = ReadInwardJitter(m_shape, 1, 100.0f);
  const std::vector<CIntPoint> points =
      JitteredRect(m_random, jitter, left, top, width, height, width / 2, height / 2);
  SetOutlineAndNearestTail(points, left, top, width, height);
}

void CBalloonOutline::BuildWormEllipse(int left, int top, int width, int height, int) {
  const CInwardJitter jitter = ReadInwardJitter(m_shape, 3, 10.0f);
  const int count = static_cast<int>(0.25 * BoxDiagonal(width, height));
  const std::vector<CIntPoint> points =
      JitteredEllipse(m_random, jitter, left, top, width, height, count);
  SetOutlineAndTail(points, 1);
}

void CBalloonOutline::BuildWormRect(int left, int top, int width, int height, int) {
  const CInwardJitter jitter = ReadInwardJitter(m_shape, 3, 10.0f);
  const std::vector<CIntPoint> points =
      JitteredRect(m_random, jitter, left, top, width, height, width / 8, height / 8);
  SetOutlineAndTail(points, 2);
}

void CBalloonOutline::BuildFlickerEllipse(int left, int top, int width, int height, int) {
  const int reach = ReadShakeReach(m_shape, 1);
  const int rx = width / 2;
  const int ry = height / 2;
  // All 32 points first, then their shakes: x then y, point by point.
  CIntPoint points[32];
  for (int i = 0; i < 32; ++i) {
    const double angle = kBalloonPi * i / 16;
    points[i] = {TruncToIntSaturated(std::cos(angle) * rx + rx + left),
                 TruncToIntSaturated(std::sin(angle) * ry + ry + top)};
  }
  for (CIntPoint& p : points) {
    p.x += Shake(m_random, reach);
    p.y += Shake(m_random, reach);
  }
  SetOutlineFromPoints(points, 32);
  AddTail(1);
}

void CBalloonOutline::BuildFlickerRect(int left, int top, int width, int height, int) {
  const int reach = ReadShakeReach(m_shape, 1);
  const std::vector<CIntPoint> points =
      ShakenRect(m_random, reach, left, top, width, height, width / 32, height / 32 + 1);
  SetOutlineAndNearestTail(points, left, top, width, height);
}

void CBalloonOutline::BuildTearEllipse(int left, int top, int width, int height, int) {
  const int reach = ReadShakeReach(m_shape, 2);
  const int rx = width / 2;
  const int ry = height / 2;
  const int cx = left + rx;
  const int cy = top + ry;
  const int count = static_cast<int>(0.25 * BoxDiagonal(width, height));
  std::vector<CIntPoint> points;
  points.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double angle = 2.0 * kBalloonPi * i / count;
    // Each coordinate shakes before it is truncated: a draw 0 .. 2A, less A.
    const int g = m_random.Next() % (2 * reach + 1);
    const int x = TruncToIntSaturated(g + std::cos(angle) * rx - reach + cx);
    const int h = m_random.Next() % (2 * reach + 1);
    const int y = TruncToIntSaturated(h + std::sin(angle) * ry - reach + cy);
    points.push_back({x, y});
  }
  SetOutlineAndTail(points, 1);
}

void CBalloonOutline::BuildTearRect(int left, int top, int width, int height, int) {
  const int reach = ReadShakeReach(m_shape, 2);
  const std::vector<CIntPoint> points =
      ShakenRect(m_random, reach, left, top, width, height, width / 8, height / 8 + 1);
  SetOutlineAndNearestTail(points, left, top, width, height);
}
