// The spiky outlines: the bursts Explode and Strike, whose spikes follow a smooth profile round
// the box's ellipse, the stars Star and FatStar with randomly long points, and Punch, a few
// points joined by inward-curving Bezier edges. The stars and Punch ignore the box and draw
// over the whole picture from its size and the scale.
#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/curves.h"
#include "foundation/sjis_string.h"
#include "text/balloon/balloon_outline.h"

namespace {

// The spike profile at m: 1 where a spike starts (m whole), 0 half-way through it.
double SpikeProfile(double m) {
  const double s = 1.0 - std::sin(kBalloonPi * std::fmod(m, 1.0));
  return s * s;
}

// A Bezier point rounded half up to whole units.
CIntPoint RoundedBezierPoint(const CIntPoint& p0, const CIntPoint& c1, const CIntPoint& c2,
                             const CIntPoint& p3, double t) {
  double out[2];
  InterpolateBezier(p0, c1, c2, p3, t, out);
  return {TruncToIntSaturated(std::floor(out[0] + 0.5)),
          TruncToIntSaturated(std::floor(out[1] + 0.5))};
}

}  // namespace

void CBalloonOutline::BuildExplode(int left, int top, int width, int height, int scale) {
  const CDiagonalEllipse ellipse(left, top, width, height);
  const int d = ellipse.diagonal;
  const int n = 2 * d;
  const int spikes = d / 48;
  const double amplitude = 32.0 * scale;
  if (n == 0 || spikes == 0) return;
  // The bursts turn with the tail, or at random without one.
  const int turn = m_hasTail ? TailDegrees() : m_random.Next() % 360;
  const double start = kBalloonPi / spikes - turn * kBalloonPi / 180.0;
  std::vector<CIntPoint> points(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double m = static_cast<double>(i) * spikes / n;
    const double radius = d + (2.0 * SpikeProfile(m) - 1.0) * amplitude;
    points[static_cast<size_t>(i)] = ellipse.At(radius, 2.0 * kBalloonPi * i / n + start);
  }
  SetOutlineFromPolygon(points);
  AddTail(1);
}

void CBalloonOutline::BuildStrike(int left, int top, int width, int height, int scale) {
  const CDiagonalEllipse ellipse(left, top, width, height);
  const int d = ellipse.diagonal;
  const int spikes = RoundDownToEven(d / 32);
  const int n = 16 * spikes;
  const double longSpike = 64.0 * scale;
  const double shortSpike = 24.0 * scale;
  if (n == 0) return;
  const int turn = m_hasTail ? TailDegrees() : m_random.Next() % 360;
  const double start = -turn * kBalloonPi / 180.0;
  std::vector<CIntPoint> points(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double m = static_cast<double>(spikes) * i / n;
    const double rise = 1.0 - SpikeProfile(m);
    // Long and short spikes take turns.
    const bool isLong = static_cast<long long>(m + 0.5) % 2 == 0;
    const double depth = isLong ? rise * longSpike : rise * shortSpike + (longSpike - shortSpike);
    points[static_cast<size_t>(i)] = ellipse.At(d - depth + 48.0, 2.0 * kBalloonPi * i / n + start);
  }
  SetOutlineFromPolygon(points);
}

namespace {

// The two stars: how far their tips and notches reach, in percent of the half size, and how a
// vertex is placed.
struct CStarProfile {
  float defaultDepth;    // "depth": the notches lie at 100 - depth percent
  float tipBase;         // the part of "depth" every tip gives up
  int tipSpread;         // tips draw a length below this
  bool boostsRoundTips;  // a tip base divisible by 4 adds 20 to the draw
  float spreadPerDepth;  // each drawn unit times "depth" lengthens the tip by this (negated)
  bool fat;              // places vertices from the whole size rather than the half size
};

constexpr CStarProfile kStarProfile = {50.0f, 0.8f, 20, true, -0.02f, false};
constexpr CStarProfile kFatStarProfile = {30.0f, 0.5f, 15, false, -1.0f / 30.0f, true};

// The star's vertices over the whole picture of width x height pixels, in the space of the
// scale: a first draw picks which vertices are tips (every other one), then each tip draws its
// length. No vertex, no point and no draw.
std::vector<CIntPoint> LayStar(const CCommandValue& shape, CRandomMT& random,
                               const CStarProfile& profile, int width, int height, int scale) {
  int vertex = 32;
  float depth = profile.defaultDepth;
  shape.ReadParams({{"vertex", &vertex}, {"depth", &depth}});
  const int n = CBalloonOutline::ClampVertexCount(vertex);
  std::vector<CIntPoint> points;
  if (n < 1) return points;
  const int first = random.Next() % 4;
  points.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    double reach = 100.0 - depth;
    if ((first + i) % 2 == 0) {
      const int base = TruncToIntSaturated(depth * profile.tipBase);
      int drawn = random.Next() % profile.tipSpread;
      if (profile.boostsRoundTips && base % 4 == 0) drawn += 20;
      const float spread = static_cast<float>(drawn) * depth * profile.spreadPerDepth;
      reach = 100.0 - TruncToIntSaturated(spread) - base;
    }
    const double angle = 2.0 * kBalloonPi * i / n;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    CIntPoint& p = points[static_cast<size_t>(i)];
    if (profile.fat) {
      p.x = TruncToIntSaturated((c * width * 0.01 * reach * 0.5 + width / 2) * scale);
      p.y = TruncToIntSaturated((s * height * 0.01 * reach * 0.5 + height / 2) * scale);
    } else {
      p.x = TruncToIntSaturated((0.01 * reach * c + 1.0) * (width / 2) * scale);
      p.y = TruncToIntSaturated((0.01 * reach * s + 1.0) * (height / 2) * scale);
    }
  }
  return points;
}

}  // namespace

void CBalloonOutline::BuildStar(int, int, int, int, int scale) {
  SetOutlineFromPolygon(LayStar(m_shape, m_random, kStarProfile, m_width, m_height, scale));
}

void CBalloonOutline::BuildFatStar(int, int, int, int, int scale) {
  SetOutlineFromPolygon(LayStar(m_shape, m_random, kFatStarProfile, m_width, m_height, scale));
}

void CBalloonOutline::BuildPunch(int, int, int, int, int scale) {
  int vertex = 6;
  int tension = 32;
  m_shape.ReadParams({{"vertex", &vertex}, {"tension", &tension}});
  const int n = ClampVertexCount(vertex);
  if (n < 1) return;
  // The half size of the doubled picture, in single precision.
  const float halfWidth = static_cast<float>(m_width);
  const float halfHeight = static_cast<float>(m_height);
  const double pull = static_cast<double>(tension) * scale;
  const double step = 2.0 * kBalloonPi / n;
  const double base = (m_random.Next() % 201 - 100) * 0.01 * 2.0 * kBalloonPi;
  const double jitter = step * 0.25;
  // Each vertex has an outer point on the ellipse touching the picture's edges and an inner
  // control point pulled toward the centre.
  std::vector<CIntPoint> outer(static_cast<size_t>(n));
  std::vector<CIntPoint> inner(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int e = m_random.Next() % 201 - 100;
    const double angle = static_cast<float>(i * step + e * 0.01 * jitter + base);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    outer[static_cast<size_t>(i)] = {TruncToIntSaturated((1.0 + c) * halfWidth),
                                     TruncToIntSaturated((1.0 + s) * halfHeight)};
    inner[static_cast<size_t>(i)] = {TruncToIntSaturated((halfWidth - pull) * c + halfWidth),
                                     TruncToIntSaturated((halfHeight - pull) * s + halfHeight)};
  }
  constexpr int kPointsPerEdge = 16;
  std::vector<CIntPoint> points;
  points.reserve(static_cast<size_t>(n) * kPointsPerEdge);
  for (int i = 0; i < n; ++i) {
    const size_t a = static_cast<size_t>(i);
    const size_t b = static_cast<size_t>((i + 1) % n);
    for (int k = 0; k < kPointsPerEdge; ++k) {
      points.push_back(RoundedBezierPoint(outer[a], inner[a], inner[b], outer[b],
                                          static_cast<double>(k) / kPointsPerEdge));
    }
  }
  SetOutlineFromPolygon(points);
}
