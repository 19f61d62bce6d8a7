#pragma once
// "Fall": particles cut from a sprite sheet the script names fall from above the effect
// rectangle to below it, each drifting sideways, falling faster the larger it is and cycling
// through the frames of its sheet row. The only effect whose look the script sets:
//
//   "image" sheet file (resolved against the script's folder), "w" and "h" the size of one
//   frame (required: both default to 0), "interval" ms per frame (100), "spread" the largest
//   sideways speed in px/s (64), "speed" px/s (100), "accel" px/s^2 (0), "nums" (128),
//   "sx", "sy" drawing scale in percent (100), "blend" blend-mode name ("Normal"),
//   "sampling" "Nearest" or "BieLinear".

#include <cstdint>
#include <string>
#include <vector>

#include "decor/core/decor_bound.h"
#include "decor/library/effects/effect_worker.h"
#include "raster/surface.h"
#include "script/values/command_value.h"

struct CFallParticle {
  int x0 = 0;  // where the current fall began, pixels
  int y0 = 0;
  int size = 1;                // 1..12
  std::int64_t frameTime = 0;  // ms, grows without limit
  std::int64_t age = 0;        // ms since the fall began
  int lifetime = 0;            // ms a fall lasts
  double weight = 0.25;        // size / 4
  int drift = 0;               // px/s sideways
  int row = 0;                 // sheet row
};

class CFallWorker : public CEffectWorker {
 public:
  // The particles, as many as "nums" asks, charged to the bytes decors hold.
  using CParticles = std::vector<CFallParticle, CDecorAllocator<CFallParticle>>;

  // Reads the parameters. A "sampling" other than the two words, a "blend" no mode has, and a
  // frame size or interval of 0 or less (nothing to divide the sheet or the time by) are the
  // fatal "Internal Error"; a parameter of the wrong kind is a "Sintax Error".
  CFallWorker(int width, int height, const CCommandValue& parameters, const std::string& basePath);

  // Loads the sheet and makes the particles, spread over their falls.
  void Start() override;
  void Clear() override { m_particles.clear(); }
  // Every particle advances by the time collected since the last update.
  void Update() override;
  void AddTime(unsigned ms) override { m_accumulator += ms; }
  void Draw(const CTransform2D& transform, CSurface& target, const CIntRect& drawRect) override;
  bool NeedsRedraw() const override { return true; }

  const CParticles& GetParticles() const { return m_particles; }
  CParticles& Particles() { return m_particles; }
  int GetColumns() const { return m_columns; }
  int GetRows() const { return m_rows; }
  // The sheet column a particle shows now.
  int ColumnOf(const CFallParticle& particle) const;
  // The ms it takes a particle of the size to fall from 50 px above the area to 50 px below;
  // the largest int when that is no finite, non-negative time.
  int LifetimeOf(int size) const;

 private:
  // A new fall: at a random place above the area with a new drift.
  void Restart(CFallParticle& particle);

  CFilePath m_sheetPath;
  int m_frameWidth = 0;
  int m_frameHeight = 0;
  int m_interval = 100;
  int m_speed = 100;
  int m_accel = 0;
  int m_count = 128;
  double m_scaleX = 1.0;
  double m_scaleY = 1.0;
  int m_spread = 64;
  std::uint8_t m_sampling = 0;
  int m_blendMode = 1;
  unsigned m_accumulator = 0;
  CSurface m_sheet;
  int m_columns = 0;
  int m_rows = 0;
  CParticles m_particles;
};
