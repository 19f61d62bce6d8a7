/*
 * Drops animated sprites through the effect rectangle, computing each position from the particle's
 * age instead of adding up steps. The constructor reads and checks the parameters; Start loads the
 * sheet, derives its grid and scatters the particles over their falls. AddTime only collects,
 * Update turns the sum into ages and restarts finished falls, and Draw derives place and frame
 * from the ages. If the sheet does not load, no particles are made and Draw returns at once.
 */
#include "decor/library/effects/fall_effect.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/math2d.h"
#include "foundation/random.h"
#include "raster/draw_image.h"
#include "raster/pixel_operator.h"
#include "script/values/script_errors.h"

namespace {

constexpr int kFallFileId = 20722;
constexpr int kLineSampling = 60;
constexpr int kLineBlend = 62;
constexpr int kLineFrameSize = 64;
constexpr int kLineLoadSheet = 90;

// Falls begin this far above the area and end as far below it.
constexpr int kStartAbove = -50;
// The 50 pixels above plus the 50 below; it has to change together with kStartAbove, or falls end
// too early or too late.
constexpr int kFallMargin = 100;

// a / b rounded up, for positive b.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

CFallWorker::CFallWorker(int width, int height, const CCommandValue& parameters,
                         const std::string& basePath)
    : CEffectWorker(width, height) {
  std::string image;
  float scaleX = 100.0f;
  float scaleY = 100.0f;
  std::string blend = "Normal";
  std::string sampling = "Nearest";
  // The values set beforehand are the defaults for whatever the script leaves out.
  parameters.ReadParams({{"image", &image},
                         {"w", &m_frameWidth},
                         {"h", &m_frameHeight},
                         {"interval", &m_interval},
                         {"spread", &m_spread},
                         {"speed", &m_speed},
                         {"accel", &m_accel},
                         {"nums", &m_count},
                         CParamSlot::Percent("sx", &scaleX),
                         CParamSlot::Percent("sy", &scaleY),
                         {"blend", &blend},
                         {"sampling", &sampling}});
  if (sampling == "Nearest") {
    m_sampling = 0;
  } else if (sampling == "BieLinear") {
    m_sampling = 1;
  } else {
    RaiseScriptInternalError(kFallFileId, kLineSampling);
  }
  m_blendMode = FindBlendMode(blend);
  if (m_blendMode == 0) RaiseScriptInternalError(kFallFileId, kLineBlend);
  // The frame size divides the sheet and the interval the time: neither may be 0 or less.
  if (m_frameWidth <= 0 || m_frameHeight <= 0 || m_interval <= 0) {
    RaiseScriptInternalError(kFallFileId, kLineFrameSize);
  }
  m_sheetPath = CFilePath(ResolvePath(basePath, image));
  // Percent to factor: 100 becomes 1.0.
  m_scaleX = scaleX * 0.01;
  m_scaleY = scaleY * 0.01;
}

// Solves fall = speed * t + weight * accel * t * t / 2 for t, in a form that also works without
// acceleration. For height 500, size 4 and the default speed 100, the fall is 600 px and the
// weight 1, so t = 1200 / (100 + 100) = 6 s, or 6000 ms.
int CFallWorker::LifetimeOf(int size) const {
  const double fall = m_height + kFallMargin;
  const double weight = size * 0.25;
  const double speed = weight * m_speed;
  const double ms =
      1000.0 * 2.0 * fall / (speed + std::sqrt(2.0 * weight * m_accel * fall + speed * speed));
  // No speed and no acceleration never arrive; a negative or undefined time neither.
  if (!(ms >= 0.0) || ms >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(ms);
}

void CFallWorker::Restart(CFallParticle& particle) {
  particle.x0 = m_width > 0 ? CrtRand() % m_width : 0;
  particle.y0 = kStartAbove;
  // With a spread of 64 the remainder by 129 gives 0..128, hence a drift of -64..64. Size and
  // lifetime stay as they were.
  particle.drift = CrtRand() % (2 * m_spread + 1) - m_spread;
}

void CFallWorker::Start() {
  m_accumulator = 0;
  if (!LoadEffectPicture(m_sheet, m_sheetPath, kFallFileId, kLineLoadSheet)) return;
  // Rounded up, so a partial frame at the edge counts: a sheet 100 wide with frames of 32 has 4
  // columns.
  m_columns = CeilDiv(m_sheet.GetWidth(), m_frameWidth);
  m_rows = CeilDiv(m_sheet.GetHeight(), m_frameHeight);
  const std::int64_t cycle = static_cast<std::int64_t>(m_columns) * m_interval;
  // The start positions take a remainder by W.
  if (m_width < 1) return;
  for (int i = 0; i < m_count; ++i) {
    CFallParticle particle;
    // The logarithm makes large particles rare: a draw of 1 gives size 12, 1000 gives 12 - 6.9,
    // cut to 5, and the highest draws would give 0 without the lower bound of 1.
    particle.size = std::max(static_cast<int>(12.0 - std::log(CrtRand() % 100000 + 1.0)), 1);
    particle.weight = particle.size * 0.25;
    particle.lifetime = LifetimeOf(particle.size);
    Restart(particle);
    // A random age spreads the particles over the whole height from the first frame instead of
    // starting them in one row.
    particle.age = particle.lifetime > 0 ? CrtRand() % particle.lifetime : 0;
    particle.frameTime = cycle > 0 ? CrtRand() % cycle : 0;
    particle.row = CrtRand() % m_rows;
    m_particles.push_back(particle);
  }
}

void CFallWorker::Update() {
  const unsigned elapsed = m_accumulator;
  m_accumulator = 0;
  for (CFallParticle& particle : m_particles) {
    particle.age += elapsed;
    particle.frameTime += elapsed;
    if (particle.age < particle.lifetime) continue;
    // The surplus carries into the next fall: age 6010 of a 6000 ms lifetime restarts at 10.
    // frameTime is left alone, so the animation runs on without a jump.
    particle.age = particle.lifetime > 0 ? particle.age % particle.lifetime : 0;
    Restart(particle);
  }
}

int CFallWorker::ColumnOf(const CFallParticle& particle) const {
  // With 100 ms per frame and 4 columns, a frameTime of 950 is frame 9, which shows column 1.
  // Needs the column count that Start sets.
  return static_cast<int>(particle.frameTime / m_interval % m_columns);
}

void CFallWorker::Draw(const CTransform2D& transform, CSurface& target, const CIntRect& drawRect) {
  if (m_sheet.GetPixels() == nullptr) return;
  CIntRect box;
  if (!EffectBox(transform, target, drawRect, box)) return;
  for (const CFallParticle& particle : m_particles) {
    const double t = particle.age * 0.001;
    // The weight scales the drift too: drift 10 at size 8 (weight 2) moves 20 px a second.
    const double x = particle.x0 + t * particle.drift * particle.weight;
    // The same motion LifetimeOf solves for; changing one without the other makes particles vanish
    // early or linger.
    const double y =
        particle.y0 + t * (particle.weight * m_speed + particle.weight * m_accel * t * 0.5);
    const int column = ColumnOf(particle);
    const CIntRect source(m_frameWidth * column, particle.row * m_frameHeight,
                          m_frameWidth * (column + 1), (particle.row + 1) * m_frameHeight);
    // Size 8 is drawn at exactly the script's scale, size 12 at one and a half times it.
    const CTransform2D sheet = ComposeSprite(transform, x, y, particle.size * m_scaleX * 0.125,
                                             particle.size * m_scaleY * 0.125, 1.0);
    DrawImage(target, m_sheet, sheet, &source, &box, m_blendMode, m_sampling != 0, false, false,
              kNoTint);
  }
}
