// The outlines whose edge carries random bursts of eight zigzag points: the "Noise" shapes, a
// smooth ellipse or rectangle broken here and there by a burst, and the "Shock" shapes, which
// zigzag at every point and carry the same bursts on top. "H" shapes move points along x, "V"
// shapes along y, the plain ellipses along the radius; "Exact" shapes lay denser points.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "text/balloon/balloon_inset_box.h"
#include "text/balloon/balloon_outline.h"

namespace {

constexpr int kBurstLength = 8;

enum class EDisplacement { kRadial, kAlongX, kAlongY };
enum class EHalving { kNone, kPositive, kInward };

// The bursts along an edge: while none runs, each position draws a start test; a burst that
// starts covers this position and the next seven, its step counting down from 8 to 1.
class CBurstCountdown {
 public:
  explicit CBurstCountdown(int threshold) : m_threshold(threshold) {}

  void Test(CRandomMT& random) {
    if (m_left == 0 && random.Next() % 10000 < m_threshold) m_left = kBurstLength;
  }
  bool IsRunning() const { return m_left > 0; }
  int Step() const { return m_left; }
  void Advance() { --m_left; }

 private:
  int m_threshold;
  int m_left = 0;
};

// A displacement under the burst's envelope at a step: up to E sin(step pi / 8), which is 0 at
// the steps 0 and 8 (a number is drawn all the same).
int DrawUnderEnvelope(CRandomMT& random, int step, int envelope) {
  const int reach = static_cast<int>(std::sin(step * kBalloonPi / kBurstLength) * envelope);
  return random.Next() % (reach + 1);
}

// "amplitude" is held to 0 or more, which the envelope's modulus and the insets need, and to
// 2048 at most: bursts then stay within 16384 units of the doubled space, beyond any balloon,
// so that sums stay within int and the polygon builds quickly.
int ReadAmplitude(const CCommandValue& shape, int amplitude, float& rate) {
  constexpr int kLimit = 2048;
  shape.ReadParams({{"amplitude", &amplitude}, CParamSlot::Percent("rate", &rate)});
  return std::clamp(amplitude, 0, kLimit);
}

}  // namespace

// An ellipse shape: N = D / divisor points; bursts under an envelope of factor x amplitude;
// the shock shapes (base above 0) add a zigzag of Next() % base at every point.
struct CBalloonOutline::CBurstEllipseStyle {
  int amplitude;
  float rate;
  int divisor;
  int envelopeFactor;
  EDisplacement displacement;
  int base;
  // The odd (inward) steps of a noise burst go half as deep.
  bool halfInward;
};

// A rectangle shape whose two long sides carry the bursts: along the top and bottom
// (horizontal) or down the right and up the left, inset by insetFactor x amplitude, with
// g = side / divisor; the positions 0, 1, g and g + 1 of each side take no burst.
struct CBalloonOutline::CBurstRectStyle {
  int amplitude;
  float rate;
  bool horizontal;
  int divisor;
  int insetFactor;
  int base;
  EHalving halving;
};

int CBalloonOutline::BurstThreshold(int positions, float rate) {
  const double percent = rate > 100.0f ? 100.0 : (rate >= 0.0f ? rate : 0.0);
  const auto bursts = static_cast<std::int64_t>(positions * percent * 0.125);
  const std::int64_t divisor = bursts + static_cast<std::int64_t>((100.0 - percent) * positions);
  return divisor > 0 ? static_cast<int>(bursts * 10000 / divisor) : 0;
}

std::vector<CIntPoint> CBalloonOutline::LayBurstEllipse(int left, int top, int width, int height,
                                                        const CBurstEllipseStyle& style) {
  float rate = style.rate;
  const int amplitude = ReadAmplitude(m_shape, style.amplitude, rate);
  const int envelope = style.envelopeFactor * amplitude;
  const int rx = width / 2;
  const int ry = height / 2;
  const int cx = left + rx;
  const int cy = top + ry;
  const int diagonal = TruncatedBoxDiagonal(width, height);
  const int count = diagonal / style.divisor;
  const bool shock = style.base > 0;
  CBurstCountdown burst(BurstThreshold(count, rate));
  std::vector<CIntPoint> points;
  points.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double angle = 2.0 * kBalloonPi * i / count;
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    burst.Test(m_random);
    double e = 0;
    if (shock) {
      int t = m_random.Next() % style.base;
      if (burst.IsRunning()) {
        t += DrawUnderEnvelope(m_random, burst.Step(), envelope);
        burst.Advance();
      }
      e = i % 2 == 1 ? -t : t;
    } else if (burst.IsRunning()) {
      // A noise burst runs its steps upward from 0, outward on the even ones.
      const int step = kBurstLength - burst.Step();
      const int v = DrawUnderEnvelope(m_random, step, envelope);
      e = step % 2 == 0 ? v : (style.halfInward ? -v / 2.0 : -v);
      burst.Advance();
    } else {
      points.push_back(
          {TruncToIntSaturated(cosine * rx + cx), TruncToIntSaturated(sine * ry + cy)});
      continue;
    }
    switch (style.displacement) {
      case EDisplacement::kRadial:
        points.push_back({TruncToIntSaturated(cx + rx * cosine * (diagonal + e) / diagonal),
                          TruncToIntSaturated(cy + ry * sine * (diagonal + e) / diagonal)});
        break;
      case EDisplacement::kAlongX:
        points.push_back({TruncToIntSaturated(shock ? cosine * rx + e + cx : cosine * rx + cx + e),
                          TruncToIntSaturated(sine * ry + cy)});
        break;
      case EDisplacement::kAlongY:
        points.push_back({TruncToIntSaturated(cosine * rx + cx),
                          TruncToIntSaturated(shock ? sine * ry + e + cy : sine * ry + cy + e)});
        break;
    }
  }
  return points;
}

void CBalloonOutline::BuildBurstRect(int left, int top, int width, int height,
                                     const CBurstRectStyle& style) {
  float rate = style.rate;
  const int amplitude = ReadAmplitude(m_shape, style.amplitude, rate);
  const int envelope = 2 * amplitude;
  const int inset = style.insetFactor * amplitude;
  const CInsetBox inner(left, top, width, height, inset);
  const int g = (style.horizontal ? width : height) / style.divisor;
  const int n = g + 1;
  const std::int64_t span = style.horizontal ? inner.spanX : inner.spanY;
  const bool shock = style.base > 0;
  CBurstCountdown burst(BurstThreshold(n, rate));
  std::vector<CIntPoint> points;
  points.reserve(2 * static_cast<size_t>(n + 1));
  // The first side runs along the top or down the right, the second back along the bottom or
  // up the left; the polygon's closing lines are the two plain sides. One countdown runs on.
  for (const bool first : {true, false}) {
    for (int i = 0; i <= n; ++i) {
      const auto along = static_cast<int>(i * span / n);
      CIntPoint p;
      int* moved;
      if (style.horizontal) {
        p = first ? CIntPoint{inner.left + along, inner.top}
                  : CIntPoint{inner.right - along, inner.bottom};
        moved = &p.y;
      } else {
        p = first ? CIntPoint{inner.right, inner.top + along}
                  : CIntPoint{inner.left, inner.bottom - along};
        moved = &p.x;
      }
      burst.Test(m_random);
      int o = shock ? m_random.Next() % style.base : 0;
      if (1 < i && i < g && burst.IsRunning()) {
        const int step = burst.Step();
        const int v = DrawUnderEnvelope(m_random, step, envelope);
        o += shock || step % 2 == 0 ? v : -v;
        burst.Advance();
      }
      if (shock && i % 2 == 1) o = -o;
      // Halving the positive part of the zigzag (down, on both the top and the bottom), or its
      // inward part (left on the right side, right on the left side).
      if ((style.halving == EHalving::kPositive && o > 0) ||
          (style.halving == EHalving::kInward && (first ? o < 0 : o > 0))) {
        o /= 2;
      }
      *moved += o;
      points.push_back(p);
    }
  }
  SetOutlineFromPoints(points.data(), static_cast<int>(points.size()));
  AddTailAtRectBorder(inner.Rect());
}

// N = D / 2 equals trunc(d / 2) for every diagonal, so the half-density ellipses share it.
void CBalloonOutline::BuildNoiseEllipse(int left, int top, int width, int height, int) {
  static constexpr CBurstEllipseStyle kStyle{8, 25, 2, 8, EDisplacement::kRadial, 0, false};
  SetOutlineAndTail(LayBurstEllipse(left, top, width, height, kStyle), 1);
}

void CBalloonOutline::BuildHNoiseEllipse(int left, int top, int width, int height, int) {
  static constexpr CBurstEllipseStyle kStyle{8, 25, 2, 2, EDisplacement::kAlongX, 0, false};
  SetOutlineAndTail(LayBurstEllipse(left, top, width, height, kStyle), 1);
}

void CBalloonOutline::BuildVNoiseEllipse(int left, int top, int width, int height, int) {
  static constexpr CBurstEllipseStyle kStyle{8, 25, 2, 2, EDisplacement::kAlongY, 0, false};
  SetOutlineAndTail(LayBurstEllipse(left, top, width, height, kStyle), 1);
}

void CBalloonOutline::BuildExactNoiseEllipse(int left, int top, int width, int height, int) {
  static constexpr CBurstEllipseStyle kStyle{12, 10, 1, 8, EDisplacement::kRadial, 0, true};
  SetOutlineAndTail(LayBurstEllipse(left, top, width, height, kStyle), 1);
}

void CBalloonOutline::BuildShockEllipse(int left, int top, int width, int height, int) {
  static constexpr CBurstEllipseStyle kStyle{12, 50, 2, 8, EDisplacement::kRadial, 12, false};
  SetOutlineAndTail(LayBurstEllipse(left, top, width, height, kStyle), 1);
}

void CBalloonOutline::BuildHShockEllipse(int left, int top, int width, int height, int) {
  static constexpr CBurstEllipseStyle kStyle{12, 50, 2, 2, EDisplacement::kAlongX, 6, false};
  SetOutlineAndTail(LayBurstEllipse(left, top, width, height, kStyle), 1);
}

void CBalloonOutline::BuildVShockEllipse(int left, int top, int width, int height, int) {
  static constexpr CBurstEllipseStyle kStyle{12, 50, 2, 2, EDisplacement::kAlongY, 6, false};
  SetOutlineAndTail(LayBurstEllipse(left, top, width, height, kStyle), 1);
}

std::vector<CIntPoint> CBalloonOutline::LayExactShockEllipse(int left, int top, int width,
                                                             int height) {
  static constexpr CBurstEllipseStyle kStyle{12, 25, 1, 8, EDisplacement::kRadial, 8, false};
  return LayBurstEllipse(left, top, width, height, kStyle);
}

void CBalloonOutline::BuildExactShockEllipse(int left, int top, int width, int height, int) {
  SetOutlineAndTail(LayExactShockEllipse(left, top, width, height), 1);
}

void CBalloonOutline::BuildHNoiseRect(int left, int top, int width, int height, int) {
  static constexpr CBurstRectStyle kStyle{8, 25, false, 4, 1, 0, EHalving::kNone};
  BuildBurstRect(left, top, width, height, kStyle);
}

void CBalloonOutline::BuildVNoiseRect(int left, int top, int width, int height, int) {
  static constexpr CBurstRectStyle kStyle{8, 25, true, 4, 1, 0, EHalving::kNone};
  BuildBurstRect(left, top, width, height, kStyle);
}

void CBalloonOutline::BuildExactNoiseRect(int left, int top, int width, int height, int) {
  static constexpr CBurstRectStyle kStyle{12, 10, false, 2, 1, 0, EHalving::kNone};
  BuildBurstRect(left, top, width, height, kStyle);
}

void CBalloonOutline::BuildHShockRect(int left, int top, int width, int height, int) {
  static constexpr CBurstRectStyle kStyle{12, 50, false, 4, 1, 4, EHalving::kNone};
  BuildBurstRect(left, top, width, height, kStyle);
}

void CBalloonOutline::BuildVShockRect(int left, int top, int width, int height, int) {
  static constexpr CBurstRectStyle kStyle{12, 50, true, 4, 1, 12, EHalving::kPositive};
  BuildBurstRect(left, top, width, height, kStyle);
}

void CBalloonOutline::BuildExactShockRect(int left, int top, int width, int height, int) {
  static constexpr CBurstRectStyle kStyle{12, 25, false, 2, 2, 8, EHalving::kInward};
  BuildBurstRect(left, top, width, height, kStyle);
}
