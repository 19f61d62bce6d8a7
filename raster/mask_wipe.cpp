/*
 * Draws a picture or a plain colour that a mask dissolves as progress runs from 0 to 1. The two
 * draw functions leave progress 0 and below to the ordinary drawing calls, then let a set-up turn
 * the transform into a destination and an opacity, and pick a loop for straight, scaled or rotated
 * placement. Where the loop takes an operator from here, that operator turns the mask word into a
 * level, skips the pixel or scales its weight, and hands it to the blend mode.
 */
#include "raster/mask_wipe.h"

#include <algorithm>
#include <cmath>

#include "foundation/math2d.h"
#include "raster/draw_image.h"
#include "raster/layer_composite.h"
#include "raster/surface.h"

namespace {

constexpr std::int64_t kNotDrawn = 256;     // levels below are not drawn
constexpr std::int64_t kFullLevel = 65280;  // levels from here on are fully covered

// The partial coverage t >> 8 scales a weight: ((t >> 8) x (w + 1)) >> 8.
int Covered(std::int64_t level, int weight) {
  // From 65280 to 65535 the formula below would give the same answer, as (255 x (w + 1)) >> 8 is w
  // for 0 to 255. Higher levels would push the result above the weight, so this return also caps
  // it.
  if (level >= kFullLevel) return weight;
  // Level 32768 with weight 200 gives (128 x 201) >> 8 = 100.
  return static_cast<int>(((level >> 8) * (weight + 1)) >> 8);
}

enum class EWipeSampling { Nearest, Smooth };

// Runs the pair loop that fits the transform, with the picture as A and the mask as B. The
// operator is built after the set-up because its weight source needs the opacity; that source is
// shared, so it must not be requested with another opacity before the loop ends.
void WipeThroughOperator(const CPixelOperator& op, EWipeSampling sampling, CSurface& dst,
                         const CSurface& src, const CTransform2D& transform,
                         const CIntRect* srcRect, const CIntRect* clipRect, const CSurface& mask,
                         int softness, double progress) {
  const bool hasAlpha = src.HasAlpha();
  int opacity = 0;
  if (transform.IsTranslationOnly()) {
    CIntRect rect;
    if (!SetUpStraightBlit(src, transform, srcRect, rect, opacity)) return;
    const CMaskWipeOperator wipe(op, GetOpacitySource(hasAlpha, opacity), softness, progress);
    ComposePairStraight(wipe, dst, rect.left, rect.top, src, srcRect, mask, rect.left, rect.top,
                        clipRect);
  } else if (!transform.IsRotated()) {
    CDoubleRect rect;
    if (!SetUpScaledBlit(src, transform, srcRect, rect, opacity)) return;
    const CMaskWipeOperator wipe(op, GetOpacitySource(hasAlpha, opacity), softness, progress);
    if (sampling == EWipeSampling::Smooth) {
      ComposePairScaledSmooth(wipe, dst, rect, src, srcRect, mask, clipRect);
    } else {
      ComposePairScaled(wipe, dst, rect, src, srcRect, mask, clipRect);
    }
  } else {
    CTexturedQuad quad;
    quad.dst = &dst;
    quad.src = &src;
    quad.clipRect = clipRect;
    // Set-up and loop must agree on the sampling: for a source 10 pixels wide the bilinear right
    // edge is 655360, which >> 16 is column 10, while the nearest one is 655359, column 9.
    const bool placed = sampling == EWipeSampling::Smooth
                            ? SetUpAffineBlitSmooth(src, transform, srcRect, false, false,
                                                    quad.srcCorners, quad.dstCorners, opacity)
                            : SetUpAffineBlit(src, transform, srcRect, false, false,
                                              quad.srcCorners, quad.dstCorners, opacity);
    if (!placed) return;
    const CMaskWipeOperator wipe(op, GetOpacitySource(hasAlpha, opacity), softness, progress);
    if (sampling == EWipeSampling::Smooth) {
      ComposePairAffineSmooth(wipe, quad, mask);
    } else {
      ComposePairAffine(wipe, quad, mask);
    }
  }
}

}  // namespace

CMaskWipeOperator::CMaskWipeOperator(const CPixelOperator& mode, const COpacitySource& weights,
                                     int softness, double progress)
    : m_mode(&mode), m_weights(&weights), m_levels(softness, progress) {}

void CMaskWipeOperator::Apply(std::uint32_t* dst, const std::uint32_t* src,
                              const std::uint32_t* mask) const {
  const std::int64_t level = m_levels.Level(*mask);
  if (level < kNotDrawn) return;
  const int weight = Covered(level, m_weights->GetWeight(dst, src));
  m_mode->ApplyWeighted(dst, src, &weight);
}

// The alpha byte is cleared because the colour's alpha reaches the mode through the weight, where
// DrawColorMaskWipe folds it in.
CMaskWipeColorOperator::CMaskWipeColorOperator(const CPixelOperator& mode, int softness,
                                               double progress, std::uint32_t colour)
    : m_mode(&mode), m_levels(softness, progress), m_colour(colour & 0x00FFFFFFu) {}

void CMaskWipeColorOperator::ApplyLevel(std::uint32_t* dst, int weight) const {
  m_mode->ApplyWeighted(dst, &m_colour, &weight);
}

// With no weight passed in, the coverage itself is the weight, which equals Covered(level, 255).
void CMaskWipeColorOperator::ApplyFull(std::uint32_t* dst, const std::uint32_t* mask) const {
  const std::int64_t level = m_levels.Level(*mask);
  if (level < kNotDrawn) return;
  ApplyLevel(dst, level > kFullLevel - 1 ? 255 : static_cast<int>(level >> 8));
}

void CMaskWipeColorOperator::Apply(std::uint32_t* dst, const std::uint32_t* mask,
                                   const int* weight) const {
  const std::int64_t level = m_levels.Level(*mask);
  if (level < kNotDrawn) return;
  ApplyLevel(dst, Covered(level, *weight));
}

void DrawImageMaskWipe(CSurface& dst, const CSurface& src, const CTransform2D& transform,
                       const CIntRect* srcRect, const CIntRect* clipRect, int mode, bool smooth,
                       const CSurface& mask, int softness, double progress) {
  if (progress <= 0) {
    DrawImage(dst, src, transform, srcRect, clipRect, mode, smooth, false, false, kNoTint);
    return;
  }
  // Written as a negation so that a progress that is not a number, which also fails the first
  // test, stops here.
  if (!(progress < 1)) return;
  const CPixelOperator& op = GetPixelOperator(mode);
  if (!transform.IsVisible() || !HasPixelMemory(dst) || !HasPixelMemory(src) ||
      !HasPixelMemory(mask))
    return;
  // Smooth drawing bypasses the dedicated kernels even when placed straight, where the loop is 1:1
  // and sampling plays no part.
  if (smooth) {
    WipeThroughOperator(op, EWipeSampling::Smooth, dst, src, transform, srcRect, clipRect, mask,
                        softness, progress);
    return;
  }
  if (mode != 1 || !transform.IsTranslationOnly()) {
    WipeThroughOperator(op, EWipeSampling::Nearest, dst, src, transform, srcRect, clipRect, mask,
                        softness, progress);
    return;
  }
  // Normal, placed straight: the dedicated kernels.
  CIntRect rect;
  int opacity = 0;
  if (!SetUpStraightBlit(src, transform, srcRect, rect, opacity)) return;
  // The kernels expect at least 1; the operator route passes softness unchanged because
  // CMaskWipeLevels raises it itself.
  const int soft = std::max(softness, 1);
  if (src.HasAlpha()) {
    MaskWipeNormalAlphaOpacity(dst, rect.left, rect.top, src, srcRect, clipRect, mask, soft,
                               rect.left, rect.top, progress, opacity);
  } else if (opacity == 255) {
    MaskWipeNormal(dst, rect.left, rect.top, src, srcRect, clipRect, mask, soft, rect.left,
                   rect.top, progress);
  } else {
    MaskWipeNormalOpacity(dst, rect.left, rect.top, src, srcRect, clipRect, mask, soft, rect.left,
                          rect.top, progress, opacity);
  }
}

void DrawColorMaskWipe(CSurface& dst, std::uint32_t colour, const CTransform2D& transform,
                       int width, int height, const CIntRect* clipRect, int mode,
                       const CSurface& mask, int softness, double progress) {
  if (progress <= 0) {
    DrawColorRect(dst, colour, transform, width, height, clipRect, mode);
    return;
  }
  if (!(progress < 1)) return;
  const CPixelOperator& op = GetPixelOperator(mode);
  if (!transform.IsVisible() || !HasPixelMemory(dst) || !HasPixelMemory(mask)) return;
  CIntRect rect;
  // The mask stands as the source in everything below, so the rectangle must stay within it: 300 x
  // 100 over a 200 x 150 mask becomes 200 x 100.
  if (!ClipRect(rect, CIntRect(0, 0, width, height), mask.GetBounds())) return;
  const int soft = std::max(softness, 1);
  // Alpha 128 at opacity 127 gives (128 x 128) >> 8 = 64; opacity 255 keeps the alpha. It is
  // called only after a set-up has filled opacity.
  const auto weightOf = [colour](int opacity) {
    return static_cast<int>(((colour >> 24) * static_cast<std::uint32_t>(opacity + 1)) >> 8);
  };
  int opacity = 0;
  if (transform.IsTranslationOnly()) {
    CIntRect placed;
    if (!SetUpStraightBlit(mask, transform, &rect, placed, opacity)) return;
    // This loop takes no weight source, so the combined weight travels in the colour's alpha byte.
    const std::uint32_t weighted =
        (colour & 0x00FFFFFFu) | (static_cast<std::uint32_t>(weightOf(opacity)) << 24);
    ComposeColorMaskWipe(op, dst, placed.left, placed.top, clipRect, weighted, mask, &rect, soft,
                         progress);
    return;
  }
  const CMaskWipeColorOperator wipe(op, soft, progress, colour);
  if (transform.IsRotated()) {
    CTexturedQuad quad;
    quad.dst = &dst;
    quad.src = &mask;
    quad.clipRect = clipRect;
    if (!SetUpAffineBlit(mask, transform, &rect, false, false, quad.srcCorners, quad.dstCorners,
                         opacity)) {
      return;
    }
    // Passing false keeps the mask's own alpha byte out of the weight.
    ComposeAffine(GetOpacitySource(false, weightOf(opacity)), wipe, quad);
  } else {
    CDoubleRect placed;
    if (!SetUpScaledBlit(mask, transform, &rect, placed, opacity)) return;
    ComposeScaled(GetOpacitySource(false, weightOf(opacity)), wipe, dst, placed, mask, &rect,
                  clipRect);
  }
}
