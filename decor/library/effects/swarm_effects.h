#pragma once
// Swarms of small sprites from a fixed picture, added onto what lies below: "Bubble" (bubbles
// rising and speeding up), "FloatBubble" (bubbles rising and shrinking), "SwarmBubble" (lights
// circling about), "Snow" and "SlowSnow" (flakes falling). Positions and speeds are integers in
// 1/256 pixel and the simulation runs in fixed steps (16 ms, SlowSnow 10 ms) whatever the frame
// rate; a particle that leaves the area starts again in place, so the list never changes.

#include <cstdint>
#include <vector>

#include "decor/library/effects/effect_worker.h"
#include "raster/surface.h"

// One sprite. x, y in 1/256 pixel; vx, vy in 1/256 pixel per step. The workers use the fields
// they need: the bubble its lift and phase (ms), the swarm light its radius, heading (1024 to a
// turn) and turn.
struct CSwarmParticle {
  int x = 0;
  int y = 0;
  int size = 0;
  int vx = 0;
  int vy = 0;
  int lift = 0;
  int phase = 0;
  int radius = 0;
  int heading = 0;
  int turn = 0;
};

// What the five share: the picture, the fixed step, the particles and their drawing.
class CSwarmWorker : public CEffectWorker {
 public:
  // Loads the picture; when it loads and the area can hold them, makes the particles.
  void Start() override;
  void Clear() override { m_particles.clear(); }
  // Collects the time and moves every particle once per whole step collected.
  void AddTime(unsigned ms) override;
  // Each particle's sprite, scaled from its top-left corner at its pixel, added onto the target.
  void Draw(const CTransform2D& transform, CSurface& target, const CIntRect& drawRect) override;
  bool NeedsRedraw() const override { return true; }

  const std::vector<CSwarmParticle>& GetParticles() const { return m_particles; }
  std::vector<CSwarmParticle>& Particles() { return m_particles; }
  unsigned GetAccumulator() const { return m_accumulator; }

 protected:
  CSwarmWorker(int width, int height, const char* picture, int count, unsigned stepMs);

  // The smallest area the particles' start positions work in.
  virtual bool CanHoldParticles() const { return m_width >= 1 && m_height >= 1; }
  virtual CSwarmParticle MakeParticle() = 0;
  virtual void MoveParticle(CSwarmParticle& particle) = 0;
  // The part of the picture a particle shows; null for all of it.
  virtual const CIntRect* SourceOf(const CSwarmParticle& particle, CIntRect& storage) const {
    return nullptr;
  }
  virtual double ScaleOf(const CSwarmParticle& particle) const = 0;
  virtual double Opacity() const = 0;

 private:
  CSurface m_picture;
  CFilePath m_path;
  int m_count;
  unsigned m_stepMs;
  unsigned m_accumulator = 0;
  std::vector<CSwarmParticle> m_particles;
};

// 12 - ln r truncated: 12 for r = 1 down to 1 for r = 32767; 0 for r = 0 (whose logarithm has
// no value).
int SwarmSizeDraw(int r);

class CBubbleWorker : public CSwarmWorker {
 public:
  CBubbleWorker(int width, int height);

 protected:
  CSwarmParticle MakeParticle() override;
  void MoveParticle(CSwarmParticle& particle) override;
  const CIntRect* SourceOf(const CSwarmParticle& particle, CIntRect& storage) const override;
  double ScaleOf(const CSwarmParticle& particle) const override { return particle.size * 0.25; }
  double Opacity() const override { return 0.5; }
};

class CFloatBubbleWorker : public CSwarmWorker {
 public:
  CFloatBubbleWorker(int width, int height);

 protected:
  CSwarmParticle MakeParticle() override;
  void MoveParticle(CSwarmParticle& particle) override;
  double ScaleOf(const CSwarmParticle& particle) const override;
  double Opacity() const override { return 0.5; }
};

class CSwarmBubbleWorker : public CSwarmWorker {
 public:
  CSwarmBubbleWorker(int width, int height);

 protected:
  // A remainder by W / 4 and H / 4 needs both at least 4.
  bool CanHoldParticles() const override { return m_width >= 4 && m_height >= 4; }
  CSwarmParticle MakeParticle() override;
  void MoveParticle(CSwarmParticle& particle) override;
  double ScaleOf(const CSwarmParticle& particle) const override { return particle.size * 0.125; }
  double Opacity() const override { return 1.0; }
};

class CSnowWorker : public CSwarmWorker {
 public:
  CSnowWorker(int width, int height);

 protected:
  CSnowWorker(int width, int height, unsigned stepMs);
  CSwarmParticle MakeParticle() override;
  void MoveParticle(CSwarmParticle& particle) override;
  double ScaleOf(const CSwarmParticle& particle) const override { return particle.size * 0.0625; }
  double Opacity() const override { return 1.0; }
  // The flake's size from its draw.
  virtual int DrawSize();
  // The sideways speed of a new flake, and of one that starts again above.
  virtual int DrawStartDrift();
  virtual int DrawRestartDrift();
};

class CSlowSnowWorker : public CSnowWorker {
 public:
  CSlowSnowWorker(int width, int height);

 protected:
  int DrawSize() override;
  int DrawStartDrift() override;
  int DrawRestartDrift() override { return DrawStartDrift(); }
};
