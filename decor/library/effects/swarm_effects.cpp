/*
 * Five kinds of sprite swarm run on one base, which loads the picture, creates the particles,
 * turns elapsed time into fixed steps and draws. Start fills the list through MakeParticle,
 * AddTime then passes the particles to MoveParticle, and Draw asks ScaleOf, SourceOf and Opacity
 * how to show them. The derived classes hold no state of their own, so what sets two sprites apart
 * lies in CSwarmParticle.
 */
#include "decor/library/effects/swarm_effects.h"

#include <algorithm>
#include <cmath>

#include "foundation/math2d.h"
#include "foundation/random.h"
#include "raster/draw_image.h"

namespace {

constexpr int kSwarmFileId = 20721;
constexpr int kSwarmEffectsLineLoad = 40;

// The sprites are added onto the target, unsmoothed.
constexpr int kAddBlendMode = 2;
// 1/256 pixel per pixel.
constexpr int kSubpixels = 256;
// A bubble or float bubble this far above the top (100 pixels) starts again below.
constexpr int kBubbleTop = -100 * kSubpixels;
// Where a float bubble starts again: 900 pixels down, whatever the area's height.
constexpr int kFloatBubbleRestart = 900 * kSubpixels;
// 2 pi / 1024: one heading unit of the swarm lights in radians.
constexpr double kHeadingRadians = 0.006135923151542565;
// The float bubble's scale grows by 1/800 per pixel of height: 1 / (800 x 256) per unit.
constexpr double kFloatScalePerUnit = 4.8828124e-6;

// A sideways speed of -128 .. 112 in steps of 16.
int DriftDraw() { return (CrtRand() % 16 - 8) * 16; }

}  // namespace

// The logarithm makes large sizes rare: r = 20 gives 12 - 2.99, so 9, while r from 22027 to 59874
// gives 1.
int SwarmSizeDraw(int r) {
  if (r <= 0) return 0;
  return static_cast<int>(12.0 - std::log(static_cast<double>(r)));
}

// ---- CSwarmWorker ----

CSwarmWorker::CSwarmWorker(int width, int height, const char* picture, int count, unsigned stepMs)
    : CEffectWorker(width, height),
      m_path(EffectPicturePath(picture)),
      m_count(count),
      m_stepMs(stepMs) {}

// The particles are made here and not in the constructor, where the virtual calls could not reach
// the derived class. They are appended, so Clear has to empty the list before Start runs again.
void CSwarmWorker::Start() {
  m_accumulator = 0;
  if (!LoadEffectPicture(m_picture, m_path, kSwarmFileId, kSwarmEffectsLineLoad)) return;
  if (!CanHoldParticles()) return;
  m_particles.reserve(static_cast<size_t>(m_count));
  for (int i = 0; i < m_count; ++i) m_particles.push_back(MakeParticle());
}

void CSwarmWorker::AddTime(unsigned ms) {
  m_accumulator += ms;
  // The rest below one step stays for the next call: 50 ms at a step of 16 move the swarm three
  // times and leave 2 ms.
  while (m_accumulator >= m_stepMs) {
    m_accumulator -= m_stepMs;
    for (CSwarmParticle& particle : m_particles) MoveParticle(particle);
  }
}

void CSwarmWorker::Draw(const CTransform2D& transform, CSurface& target, const CIntRect& drawRect) {
  if (m_picture.GetPixels() == nullptr) return;
  CIntRect box;
  if (!EffectBox(transform, target, drawRect, box)) return;
  const double opacity = Opacity();
  for (const CSwarmParticle& particle : m_particles) {
    const double scale = ScaleOf(particle);
    // The shift rounds down for negative positions too: -1 becomes pixel -1, where a division by
    // 256 would give 0.
    const CTransform2D sheet =
        ComposeSprite(transform, particle.x >> 8, particle.y >> 8, scale, scale, opacity);
    CIntRect storage;
    DrawImage(target, m_picture, sheet, SourceOf(particle, storage), &box, kAddBlendMode, false,
              false, false, kNoTint);
  }
}

// ---- CBubbleWorker ----

CBubbleWorker::CBubbleWorker(int width, int height)
    : CSwarmWorker(width, height, "Bubble.bmp", 64, 16) {}

CSwarmParticle CBubbleWorker::MakeParticle() {
  CSwarmParticle bubble;
  bubble.x = CrtRand() % m_width * kSubpixels;
  bubble.y = (m_height + CrtRand() % (m_height + 1)) * kSubpixels;
  bubble.size = SwarmSizeDraw(CrtRand() % 1000000);
  bubble.lift = CrtRand() % 13 + 4;
  bubble.vx = DriftDraw();
  bubble.vy = 0;
  bubble.phase = CrtRand() % 1000;
  return bubble;
}

void CBubbleWorker::MoveParticle(CSwarmParticle& bubble) {
  bubble.x += bubble.vx;
  bubble.y += bubble.vy;
  // The lift of 4 to 16 is divided as an integer, so a bubble gains 1 to 4 units of upward speed
  // per step; lift 7 counts like 4.
  bubble.vy -= bubble.lift / 4;
  if (bubble.y < kBubbleTop) {
    bubble.x = CrtRand() % m_width * kSubpixels;
    bubble.y = (m_height + 100) * kSubpixels;
    bubble.vx = DriftDraw();
    bubble.vy = 0;
    bubble.lift = CrtRand() % 13 + 4;
  }
  // One step's length in ms; it must match the 16 given to the constructor for the frame times to
  // hold.
  bubble.phase += 16;
}

const CIntRect* CBubbleWorker::SourceOf(const CSwarmParticle& bubble, CIntRect& storage) const {
  // A strip of 8 frames of 16 x 16, a new one every 100 ms.
  const int frame = bubble.phase / 100 % 8;
  storage = CIntRect(16 * frame, 0, 16 * frame + 16, 16);
  return &storage;
}

// ---- CFloatBubbleWorker ----

CFloatBubbleWorker::CFloatBubbleWorker(int width, int height)
    : CSwarmWorker(width, height, "Light_Blue.bmp", 32, 16) {}

CSwarmParticle CFloatBubbleWorker::MakeParticle() {
  CSwarmParticle bubble;
  bubble.x = CrtRand() % m_width * kSubpixels;
  bubble.y = (CrtRand() % 100 + m_height) * kSubpixels;
  bubble.size = SwarmSizeDraw(CrtRand() % 1000000);
  bubble.vx = DriftDraw();
  // It starts downwards and turns.
  bubble.vy = CrtRand() % 64 * 16;
  return bubble;
}

// The upward pull is the same for all: a bubble made with the highest speed, 1008 or almost 4
// pixels a step downwards, takes 252 steps to come to rest and turn.
void CFloatBubbleWorker::MoveParticle(CSwarmParticle& bubble) {
  bubble.x += bubble.vx;
  bubble.y += bubble.vy;
  bubble.vy -= 4;
  if (bubble.y < kBubbleTop) {
    bubble.x = CrtRand() % m_width * kSubpixels;
    bubble.y = kFloatBubbleRestart;
    bubble.vx = DriftDraw();
    bubble.vy = 0;
  }
}

double CFloatBubbleWorker::ScaleOf(const CSwarmParticle& bubble) const {
  // For size 4 the scale falls from 1.625 at 900 pixels down to 0.5 at the area's top and 0.375 at
  // 100 pixels above it.
  return (bubble.y * kFloatScalePerUnit + 0.5) * bubble.size * 0.25;
}

// ---- CSwarmBubbleWorker ----

CSwarmBubbleWorker::CSwarmBubbleWorker(int width, int height)
    : CSwarmWorker(width, height, "Light_Blue.bmp", 16, 16) {}

CSwarmParticle CSwarmBubbleWorker::MakeParticle() {
  const int quarterW = m_width / 4;
  const int quarterH = m_height / 4;
  CSwarmParticle light;
  light.x = (quarterW + CrtRand() % quarterW) * kSubpixels;
  light.y = (quarterH + CrtRand() % quarterH) * kSubpixels;
  light.size = CrtRand() % 6 + 2;
  light.radius = CrtRand() % 256 + 256;
  light.heading = CrtRand() % 1024;
  const int sign = CrtRand() % 2 == 1 ? -1 : 1;
  light.turn = sign * (CrtRand() % 8 + 4);
  return light;
}

// The radius is the path covered per step (1 to 2 pixels), not that of the circle. With radius 256
// and turn 4 a round takes 1024 / 4 = 256 steps of one pixel, a circle about 41 pixels in radius.
// The heading needs no wrapping, since sine and cosine repeat.
void CSwarmBubbleWorker::MoveParticle(CSwarmParticle& light) {
  light.heading += light.turn;
  const double angle = light.heading * kHeadingRadians;
  light.x = static_cast<int>(light.x + light.radius * std::cos(angle));
  light.y = static_cast<int>(light.y + light.radius * std::sin(angle));
}

// ---- CSnowWorker, CSlowSnowWorker ----

CSnowWorker::CSnowWorker(int width, int height) : CSnowWorker(width, height, 16) {}

// Taking the step as an argument lets CSlowSnowWorker share this motion at 10 ms: 100 steps a
// second instead of 62.5, so a flake of equal size falls 1.6 times as fast.
CSnowWorker::CSnowWorker(int width, int height, unsigned stepMs)
    : CSwarmWorker(width, height, "Snow.bmp", 128, stepMs) {}

// At least 1, because size 0 would give a fall speed of 0 and the flake would hang at its height.
int CSnowWorker::DrawSize() { return std::max(SwarmSizeDraw(CrtRand() % 100000 + 1), 1); }

int CSnowWorker::DrawStartDrift() { return CrtRand() % 256 - 128; }

int CSnowWorker::DrawRestartDrift() { return DriftDraw(); }

CSwarmParticle CSnowWorker::MakeParticle() {
  CSwarmParticle flake;
  flake.size = DrawSize();
  flake.x = CrtRand() % m_width * kSubpixels;
  flake.y = (CrtRand() % (m_height + 100) - 50) * kSubpixels;
  flake.vx = DrawStartDrift();
  flake.vy = flake.size * 64;
  return flake;
}

void CSnowWorker::MoveParticle(CSwarmParticle& flake) {
  flake.x += flake.vx;
  flake.y += flake.vy;
  // Size and vy outlast the restart. A flake of size 4 has vy 256, one pixel a step, and starts
  // again 50 to 149 pixels above the top.
  if ((flake.y >> 8) >= m_height + 50) {
    flake.x = CrtRand() % m_width * kSubpixels;
    // 50 to 50 + 25 x size pixels above the top.
    flake.y = -(CrtRand() % ((flake.vy * 100) >> 8)) * kSubpixels - 50 * kSubpixels;
    flake.vx = DrawRestartDrift();
  }
}

CSlowSnowWorker::CSlowSnowWorker(int width, int height) : CSnowWorker(width, height, 10) {}

// r = 0 has no size of its own and takes the smallest.
int CSlowSnowWorker::DrawSize() { return std::max(SwarmSizeDraw(CrtRand() % 100000), 1); }

int CSlowSnowWorker::DrawStartDrift() { return CrtRand() % 64 - 32; }
