#pragma once
// Rain as white anti-aliased lines, without any picture: "Rain" lets 150 streaks fall at
// different speeds, slightly slanted; "LookUpRain" shows 400 streaks flying outwards from the
// centre of the rectangle, longer and brighter the farther they are from it.

#include <vector>

#include "decor/library/effects/effect_worker.h"

// x0, y0 where the current fall began (pixels); slant and speed in pixels per 16 ms; age and
// lifetime in ms.
struct CRainDrop {
  int x0 = 0;
  int y0 = 0;
  int slant = 1;
  int speed = 10;
  int age = 0;
  int lifetime = 0;
};

class CRainWorker : public CEffectWorker {
 public:
  CRainWorker(int width, int height) : CEffectWorker(width, height) {}

  void Start() override;
  void Clear() override { m_drops.clear(); }
  // Every drop advances by the time collected since the last update.
  void Update() override;
  void AddTime(unsigned ms) override { m_accumulator += ms; }
  void Draw(const CTransform2D& transform, CSurface& target, const CIntRect& drawRect) override;
  bool NeedsRedraw() const override { return true; }

  const std::vector<CRainDrop>& GetDrops() const { return m_drops; }
  std::vector<CRainDrop>& Drops() { return m_drops; }
  // The drop of a size (1..12): its speed, start height and lifetime for this area.
  CRainDrop DropOfSize(int size) const;
  // The line's alpha at the opacity: (2 x speed + 32) x opacity, limited to 0..255.
  static int AlphaOf(int speed, double opacity);

 private:
  // Starts the drop's fall again at a random place above the area.
  void Restart(CRainDrop& drop);

  unsigned m_accumulator = 0;
  std::vector<CRainDrop> m_drops;
};

// x, y in 1/256 pixel; vx, vy in 1/256 pixel per 16 ms.
struct CRainStreak {
  int x = 0;
  int y = 0;
  int vx = 0;
  int vy = 0;
};

class CLookUpRainWorker : public CEffectWorker {
 public:
  CLookUpRainWorker(int width, int height)
      : CEffectWorker(width, height), m_centreX(width / 2), m_centreY(height / 2) {}

  // Makes the streaks at the centre, then runs 500 ms so that they start spread out.
  void Start() override;
  void Clear() override { m_streaks.clear(); }
  // Collects the time and moves every streak once per whole 16 ms collected.
  void AddTime(unsigned ms) override;
  void Draw(const CTransform2D& transform, CSurface& target, const CIntRect& drawRect) override;
  bool NeedsRedraw() const override { return true; }

  const std::vector<CRainStreak>& GetStreaks() const { return m_streaks; }
  // The brightness (and length factor) of a streak at pixel (x, y): 0.7 per pixel from the
  // centre, at most 255.
  int BrightnessAt(int x, int y) const;

 private:
  // A streak at the centre with a new angle and speed.
  CRainStreak NewStreak() const;

  int m_centreX;
  int m_centreY;
  unsigned m_accumulator = 0;
  std::vector<CRainStreak> m_streaks;
};
