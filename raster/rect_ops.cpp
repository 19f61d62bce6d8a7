// The rectangle colour operations. Each turns the colour into a constant source pixel once per call
// and runs the matching per-pixel operation over the clipped rectangle.
#include "raster/rect_ops.h"

#include <algorithm>

#include "raster/blit_kernels_job.h"
#include "raster/surface.h"

namespace {

// The shift is done on the unsigned word, so the result is 0..255 and never negative.
int Weight(uint32_t colour) { return static_cast<int>(colour >> 24); }

// The colour's B, G, R each mapped through f; alpha byte 0 (the operations keep the destination's).
template <class F>
uint32_t MapChannels(uint32_t colour, F f) {
  // f must return 0..255: a larger or negative result would spill into the channels above it when
  // shifted and merged. Shifts 0, 8 and 16 visit B, G and R.
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8)
    out |= static_cast<uint32_t>(f(static_cast<int>((colour >> shift) & 0xFF))) << shift;
  return out;
}

// Channel 200 at a = 128 becomes 100. Dividing by 256 means that even a = 255 takes 255 to 254,
// and a channel of 1 to 0.
uint32_t ScaledColour(uint32_t colour, int a) {
  return MapChannels(colour, [a](int c) { return (c * a) >> 8; });
}

void RunColour(CSurface& dst, const CIntRect& rect, const CIntRect* clipRect, uint32_t source,
               int weight, const CKernelLoops& loops) {
  // The 0 is the slot ScaleRect and ShiftRect use for their level and shift count; operations
  // driven by a colour leave it unused.
  RunRectKernel(dst, rect, clipRect, source, weight, 0, loops);
}

}  // namespace

void FillImage(CSurface& dst, uint32_t colour) {
  FillRectColor(dst, dst.GetBounds(), colour, nullptr);
}

void FillRectColor(CSurface& dst, const CIntRect& rect, uint32_t colour, const CIntRect* clipRect) {
  RunColour(dst, rect, clipRect, colour, 0, VELMORA_KERNEL_LOOPS(Copy));
}

void BlendRectColor(CSurface& dst, const CIntRect& rect, uint32_t colour,
                    const CIntRect* clipRect) {
  // Weight 0 would give every channel back unchanged, so this only saves the pass. At a = 128,
  // colour 200 over 100 gives 50 + 100 = 150.
  if (Weight(colour) == 0) return;
  RunColour(dst, rect, clipRect, colour, Weight(colour), VELMORA_KERNEL_LOOPS(BlendRect));
}

void AverageRectColor(CSurface& dst, const CIntRect& rect, uint32_t colour,
                      const CIntRect* clipRect) {
  // The colour's alpha plays no part. Both halves are rounded down before adding, so 255 with 255
  // gives 254.
  RunColour(dst, rect, clipRect, colour, 0, VELMORA_KERNEL_LOOPS(AverageRect));
}

void ScaleRect(CSurface& dst, const CIntRect& rect, int level, const CIntRect* clipRect) {
  // Level 255 is the ceiling and still darkens slightly: 255 x 255 >> 8 = 254. Negative levels
  // become 0, which gives black.
  RunRectKernel(dst, rect, clipRect, 0, 0, std::clamp(level, 0, 255),
                VELMORA_KERNEL_LOOPS(ScaleRect));
}

void HalveRect(CSurface& dst, const CIntRect& rect, const CIntRect* clipRect) {
  RunRectKernel(dst, rect, clipRect, 0, 0, 0, VELMORA_KERNEL_LOOPS(HalveRect));
}

void ShiftRect(CSurface& dst, const CIntRect& rect, int n, const CIntRect* clipRect) {
  // A negative count becomes 0 and leaves the colours as they are; 8 already empties a byte, so
  // larger counts need no shift of their own.
  RunRectKernel(dst, rect, clipRect, 0, 0, std::clamp(n, 0, 8), VELMORA_KERNEL_LOOPS(ShiftRect));
}

void AddRectColor(CSurface& dst, const CIntRect& rect, uint32_t colour, const CIntRect* clipRect) {
  // Forcing the alpha byte to 255 gets past the zero-weight return and makes the scaling nearly
  // full.
  AddRectColorOpacity(dst, rect, colour | 0xFF000000u, clipRect);
}

void AddRectColorOpacity(CSurface& dst, const CIntRect& rect, uint32_t colour,
                         const CIntRect* clipRect) {
  if (Weight(colour) == 0) return;
  // The weight is folded into the colour once, so the loop only adds and saturates: colour 200 at
  // a = 128 adds 100, and a destination of 180 stops at 255.
  RunColour(dst, rect, clipRect, ScaledColour(colour, Weight(colour)), 0,
            VELMORA_KERNEL_LOOPS(Add));
}

void SubRectColor(CSurface& dst, const CIntRect& rect, uint32_t colour, const CIntRect* clipRect) {
  SubRectColorOpacity(dst, rect, colour | 0xFF000000u, clipRect);
}

void SubRectColorOpacity(CSurface& dst, const CIntRect& rect, uint32_t colour,
                         const CIntRect* clipRect) {
  if (Weight(colour) == 0) return;
  // As with adding, the colour is scaled beforehand; subtracting 100 from 60 stops at 0.
  RunColour(dst, rect, clipRect, ScaledColour(colour, Weight(colour)), 0,
            VELMORA_KERNEL_LOOPS(Sub));
}

void MultiplyRectColor(CSurface& dst, const CIntRect& rect, uint32_t colour,
                       const CIntRect* clipRect) {
  RunColour(dst, rect, clipRect, colour, 0, VELMORA_KERNEL_LOOPS(Multiply));
}

void MultiplyRectColorOpacity(CSurface& dst, const CIntRect& rect, uint32_t colour,
                              const CIntRect* clipRect) {
  const int a = Weight(colour);
  // This return changes the result, not just the cost: a weight of 0 would map every channel to
  // 255, and multiplying by 255 still turns 200 into 199.
  if (a == 0) return;
  // Fading moves the multiplier toward 255 and keeps it in 0..255. Colour 128 at a = 128 gives 255
  // - 64 = 191, which takes a destination of 200 to 149.
  MultiplyRectColor(dst, rect,
                    MapChannels(colour, [a](int c) { return 255 - (((256 - c) * a) >> 8); }),
                    clipRect);
}

void ScreenRectColor(CSurface& dst, const CIntRect& rect, uint32_t colour,
                     const CIntRect* clipRect) {
  RunColour(dst, rect, clipRect, colour, 0, VELMORA_KERNEL_LOOPS(ScreenKeep));
}

void ScreenRectColorOpacity(CSurface& dst, const CIntRect& rect, uint32_t colour,
                            const CIntRect* clipRect) {
  // Needed for the result as well: screening with the black that weight 0 yields would still lift
  // 100 to 101.
  if (Weight(colour) == 0) return;
  ScreenRectColor(dst, rect, ScaledColour(colour, Weight(colour)), clipRect);
}

void OverlayRectColor(CSurface& dst, const CIntRect& rect, uint32_t colour,
                      const CIntRect* clipRect) {
  OverlayRectColorOpacity(dst, rect, colour | 0xFF000000u, clipRect);
}

void OverlayRectColorOpacity(CSurface& dst, const CIntRect& rect, uint32_t colour,
                             const CIntRect* clipRect) {
  // Multipliers run from 1 (c = 0, a = 255) to 254 (c = 255, a = 255), so each fits its byte.
  // Colour 200 at a = 128 gives 128 + 36 = 164: a destination of 100 becomes 100 x 164 >> 7 = 128,
  // and 200 becomes 255 - 55 x 92 / 128 = 216. The signed division truncates toward zero, which a
  // right shift would not do for colours below 128.
  const int a = Weight(colour);
  if (a == 0) return;
  // The dark-side multiplier 128 + t per channel; the light side uses 256 minus it.
  const uint32_t multipliers =
      MapChannels(colour, [a](int c) { return 128 + a * (c - 128) / 256; });
  RunColour(dst, rect, clipRect, multipliers, 0, VELMORA_KERNEL_LOOPS(OverlayMultipliersKeep));
}
