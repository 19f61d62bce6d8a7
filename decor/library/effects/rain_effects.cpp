/*
 * Draws rain as antialiased white lines, seen either from the side or streaming outward from a
 * centre point. CRainWorker collects time in AddTime, ages its drops in Update and computes their
 * places from age in Draw. CLookUpRainWorker instead moves its streaks inside AddTime, in fixed
 * steps, and keeps their positions and velocities in 1/256 pixel. Both fill their lists in Start
 * and reuse the entries when a drop or streak leaves the area.
 */
#include "decor/library/effects/rain_effects.h"

#include <algorithm>
#include <cmath>

#include "foundation/math2d.h"
#include "foundation/random.h"
#include "raster/draw_primitives.h"
#include "raster/surface.h"

namespace {

constexpr int kDropCount = 150;
constexpr int kStreakCount = 400;
constexpr unsigned kStepMs = 16;
// A streak this far above or left of the area (99 pixels, in 1/256) starts again.
constexpr int kStreakLimit = -25344;

std::uint32_t WhiteOfAlpha(int alpha) {
  return static_cast<std::uint32_t>(alpha) << 24 | 0xFFFFFFu;
}

}  // namespace

// ---- CRainWorker ----

CRainDrop CRainWorker::DropOfSize(int size) const {
  CRainDrop drop;
  drop.slant = 1;
  drop.speed = 10 * size;
  // The line is 10 * speed long, so its lower end starts 50 pixels above the area. Size 3 has
  // speed 30 and runs from -350 to -50.
  drop.y0 = -10 * drop.speed - 50;
  // From y0 to 50 pixels below the bottom.
  drop.lifetime = (m_height + 10 * drop.speed + 100) * 16 / drop.speed;
  return drop;
}

int CRainWorker::AlphaOf(int speed, double opacity) {
  // Faster drops are more opaque: speed 10 gives 52 at full opacity, while speed 120 gives 272,
  // held at 255.
  return std::clamp(static_cast<int>((2 * speed + 32) * opacity), 0, 255);
}

void CRainWorker::Restart(CRainDrop& drop) {
  // From 100 pixels left of the area to 99 past its width. The divisor must be positive, which
  // Start ensures by making no drops otherwise.
  drop.x0 = CrtRand() % (m_width + 200) - 100;
  drop.y0 = -10 * drop.speed - 50;
}

void CRainWorker::Start() {
  m_accumulator = 0;
  // The start positions take a remainder by W + 200.
  if (m_width + 200 < 1) return;
  for (int i = 0; i < kDropCount; ++i) {
    const int r = CrtRand() % 100000 + 1;
    // Mostly small sizes: a draw of 1 gives 12, 1000 gives 5.
    CRainDrop drop = DropOfSize(std::max(static_cast<int>(12.0 - std::log(r)), 1));
    drop.x0 = CrtRand() % (m_width + 200) - 100;
    drop.age = drop.lifetime > 0 ? CrtRand() % drop.lifetime : 0;
    m_drops.push_back(drop);
  }
}

void CRainWorker::Update() {
  const unsigned elapsed = m_accumulator;
  m_accumulator = 0;
  for (CRainDrop& drop : m_drops) {
    drop.age += static_cast<int>(elapsed);
    if (drop.age < drop.lifetime) continue;
    // Keeps the time past the end of the fall, so a long frame does not delay the next one.
    drop.age = drop.lifetime > 0 ? drop.age % drop.lifetime : 0;
    Restart(drop);
  }
}

void CRainWorker::Draw(const CTransform2D& transform, CSurface& target, const CIntRect& drawRect) {
  CIntRect box;
  if (!EffectBox(transform, target, drawRect, box)) return;
  for (const CRainDrop& drop : m_drops) {
    // The factor 0.0625 is 1 / 16, matching the unit of speed that the lifetime was computed with.
    double from[2] = {drop.x0 + drop.slant * drop.age * 0.0625,
                      drop.y0 + drop.speed * drop.age * 0.0625};
    double to[2] = {from[0] + 10 * drop.slant, from[1] + 10 * drop.speed};
    transform.TransformPoint(from);
    transform.TransformPoint(to);
    DrawLineAntialiased(target, static_cast<int>(from[0]), static_cast<int>(from[1]),
                        static_cast<int>(to[0]), static_cast<int>(to[1]),
                        WhiteOfAlpha(AlphaOf(drop.speed, transform.alpha)), &box);
  }
}

// ---- CLookUpRainWorker ----

CRainStreak CLookUpRainWorker::NewStreak() const {
  CRainStreak streak;
  // Positions and velocities are pixels times 256, so slow diagonal motion keeps its fraction in
  // whole numbers.
  streak.x = m_centreX * 256;
  streak.y = m_centreY * 256;
  const int angle = CrtRand() % 360;
  // 5 to 14 pixels per 16 ms step.
  const int speed = CrtRand() % 10 + 5;
  streak.vx = static_cast<int>(speed * std::cos(angle * kRadiansPerDegree) * 256);
  streak.vy = static_cast<int>(speed * std::sin(angle * kRadiansPerDegree) * 256);
  return streak;
}

void CLookUpRainWorker::Start() {
  for (int i = 0; i < kStreakCount; ++i) m_streaks.push_back(NewStreak());
  // Runs 31 steps at once (496 ms, with 4 left over), so the streaks have already left the centre
  // when first drawn.
  AddTime(500);
}

void CLookUpRainWorker::AddTime(unsigned ms) {
  m_accumulator += ms;
  // Fixed steps make the motion independent of the frame rate: a 40 ms frame runs 2 steps and
  // leaves 8 ms for the next.
  while (m_accumulator >= kStepMs) {
    m_accumulator -= kStepMs;
    for (CRainStreak& streak : m_streaks) {
      streak.x += streak.vx;
      streak.y += streak.vy;
      const bool inside = kStreakLimit <= streak.y && (streak.y >> 8) < m_height + 100 &&
                          kStreakLimit <= streak.x && (streak.x >> 8) < m_width + 100;
      if (!inside) streak = NewStreak();
    }
  }
}

int CLookUpRainWorker::BrightnessAt(int x, int y) const {
  // Grows with the distance from the centre: 70 at 100 pixels, and 255 from about 365 pixels on.
  return std::min(static_cast<int>(std::hypot(m_centreX - x, m_centreY - y) * 0.7), 255);
}

void CLookUpRainWorker::Draw(const CTransform2D& transform, CSurface& target,
                             const CIntRect& drawRect) {
  // The lines are cut by the draw rectangle as given, and by the target.
  CIntRect clip;
  if (!ClipRect(clip, drawRect, target.GetBounds())) return;
  for (const CRainStreak& streak : m_streaks) {
    const int px = streak.x >> 8;
    const int py = streak.y >> 8;
    const int c = BrightnessAt(px, py);
    // Five steps of motion, stretched by brightness: 10 px a step gives 50 px, doubled to 100 when
    // c is 128. At the centre c is 0, so the line has neither length nor opacity.
    const int dx = ((streak.vx * 5) >> 8) * c / 64;
    const int dy = ((streak.vy * 5) >> 8) * c / 64;
    double from[2] = {static_cast<double>(px), static_cast<double>(py)};
    double to[2] = {static_cast<double>(px + dx), static_cast<double>(py + dy)};
    transform.TransformPoint(from);
    transform.TransformPoint(to);
    DrawLineAntialiased(target, static_cast<int>(from[0]), static_cast<int>(from[1]),
                        static_cast<int>(to[0]), static_cast<int>(to[1]),
                        WhiteOfAlpha(static_cast<int>(c * transform.alpha)), &clip);
  }
}
