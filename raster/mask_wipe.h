#pragma once
// Mask wipes: a grey mask image decides, pixel by pixel, when a picture (or a coloured
// rectangle) disappears as a transition's progress runs from 0 to 1. Pixels whose mask value
// (the mask word's low byte) is low go first; each fades out over a band of mask levels whose
// width is the softness.
//
// From softness and progress a draw derives step = 65536 / softness and offset =
// trunc((softness + 256) x progress x step - 65536); a mask value m has the level t = m x step -
// offset: below 256 the pixel is not drawn, from 65280 on it is fully covered, in between its
// coverage is t >> 8. A softness below 1 counts as 1 (a hard edge), so no value divides by 0.

#include <cstdint>

#include "raster/geometry.h"
#include "raster/layer_composite.h"
#include "raster/pixel_operator.h"

class CSurface;
class CTransform2D;

// A two-source operator for the picture wipe: A is the picture, B the mask.
class CMaskWipeOperator : public CPairOperator {
 public:
  CMaskWipeOperator(const CPixelOperator& mode, const COpacitySource& weights, int softness,
                    double progress);
  void Apply(std::uint32_t* dst, const std::uint32_t* src,
             const std::uint32_t* mask) const override;

 private:
  const CPixelOperator* m_mode;
  const COpacitySource* m_weights;
  CMaskWipeLevels m_levels;
};

// A pixel operator for the colour wipe: the mask pixel stands as the source and a fixed colour
// is drawn by its level. The colour's alpha byte is dropped.
class CMaskWipeColorOperator : public CPixelOperator {
 public:
  CMaskWipeColorOperator(const CPixelOperator& mode, int softness, double progress,
                         std::uint32_t colour);
  void Apply(std::uint32_t* dst, const std::uint32_t* mask, const int* weight) const override;
  void ApplyFull(std::uint32_t* dst, const std::uint32_t* mask) const override;

 private:
  void ApplyLevel(std::uint32_t* dst, int weight) const;

  const CPixelOperator* m_mode;
  CMaskWipeLevels m_levels;
  std::uint32_t m_colour;
};

// The picture through the transform, wiped by the mask placed with the picture (mask pixel
// (0, 0) under the source rectangle's top-left pixel). progress <= 0 draws the picture as
// DrawImage would; progress >= 1 (or not a number) draws nothing.
void DrawImageMaskWipe(CSurface& dst, const CSurface& src, const CTransform2D& transform,
                       const CIntRect* srcRect, const CIntRect* clipRect, int mode, bool smooth,
                       const CSurface& mask, int softness, double progress);

// The rectangle (0, 0, width, height) of the ARGB colour, limited to the mask's size and wiped
// by it. progress <= 0 draws it as DrawColorRect would; progress >= 1 draws nothing.
void DrawColorMaskWipe(CSurface& dst, std::uint32_t colour, const CTransform2D& transform,
                       int width, int height, const CIntRect* clipRect, int mode,
                       const CSurface& mask, int softness, double progress);
