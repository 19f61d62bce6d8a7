#pragma once
// Effects that change what has already been drawn below the effect decor, inside its box: four
// pixel filters that rewrite the target in place ("Negative", "Monochrome", "Posterization",
// "TVRaster") and a noise overlay that adds ("LightNoise") or subtracts ("DarkNoise") tiles of
// an animated noise picture. The decor's opacity, blend mode and sampling play no part in the
// filters; a rotated decor filters the whole axis-aligned box around its rectangle.

#include <cstdint>

#include "decor/library/effects/effect_worker.h"
#include "raster/surface.h"

// A filter: every pixel of the box, row by row, through one rule.
class CFilterWorker : public CEffectWorker {
 public:
  void Start() override {}
  void Clear() override {}
  void AddTime(unsigned) override {}
  void Draw(const CTransform2D& transform, CSurface& target, const CIntRect& drawRect) override;
  bool NeedsRedraw() const override { return false; }

 protected:
  CFilterWorker(int width, int height) : CEffectWorker(width, height) {}
  // Rewrites count pixels of the target row y in place.
  virtual void FilterRow(std::uint32_t* pixels, int count, int y) const = 0;
};

// Every bit inverted, alpha included: drawing it twice restores the pixels.
class CNegativeWorker : public CFilterWorker {
 public:
  CNegativeWorker(int width, int height) : CFilterWorker(width, height) {}

 protected:
  void FilterRow(std::uint32_t* pixels, int count, int y) const override;
};

// Grey by the BT.601 luma weights scaled to 256; alpha 0.
class CMonochromeWorker : public CFilterWorker {
 public:
  CMonochromeWorker(int width, int height) : CFilterWorker(width, height) {}

 protected:
  void FilterRow(std::uint32_t* pixels, int count, int y) const override;
};

// Each colour keeps its top 3 bits; alpha kept.
class CPosterizationWorker : public CFilterWorker {
 public:
  CPosterizationWorker(int width, int height) : CFilterWorker(width, height) {}

 protected:
  void FilterRow(std::uint32_t* pixels, int count, int y) const override;
};

// By the target row: rows 0, 3, 6 ... keep red, 1, 4, 7 ... green, 2, 5, 8 ... blue; the other
// channels and alpha become 0.
class CTVRasterWorker : public CFilterWorker {
 public:
  CTVRasterWorker(int width, int height) : CFilterWorker(width, height) {}

 protected:
  void FilterRow(std::uint32_t* pixels, int count, int y) const override;
};

// "General\Effect\Noise.bmp": 16 tiles of 64 x 64 side by side, a new one every 100 ms, laid
// over the box from its top-left corner without scaling.
class CNoiseWorker : public CEffectWorker {
 public:
  // adding: "LightNoise"; else "DarkNoise".
  CNoiseWorker(int width, int height, bool adding);

  void Start() override;
  void Clear() override {}
  void AddTime(unsigned ms) override { m_time += ms; }
  void Draw(const CTransform2D& transform, CSurface& target, const CIntRect& drawRect) override;
  bool NeedsRedraw() const override { return true; }

  // The tile shown now, 0..15.
  int GetTile() const { return static_cast<int>(m_time / 100 % 16); }

 private:
  CSurface m_picture;
  bool m_adding;
  unsigned m_time = 0;
};
