// The entry points of the Add kernels.
#include "raster/add_kernels.h"

#include "raster/blit_kernels_job.h"

// Each entry point pairs one set of Add loops with a weight and hands both to the straight or the
// scaled runner, which take the clip and source rectangles as given. The scaled forms and the
// affine members reuse these loops, so a change to one reaches them too.
void BlitAdd(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
             const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(Add));
}

void BlitAddOpacity(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                    uint8_t opacity, const CIntRect* clipRect) {
  // Opacity 255 is not the plain Add: (255 * 255) >> 8 gives 254, so a full-strength draw needs
  // BlitAdd.
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, opacity, VELMORA_KERNEL_LOOPS(AddOpacity));
}

void BlitAddHalf(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                 const CIntRect* clipRect) {
  // The 128 matches the halving: (128 * 201) >> 8 = 100 = 201 >> 1.
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, 128, VELMORA_KERNEL_LOOPS(AddHalf));
}

void BlitAddAlpha(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                  const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(AddAlpha));
}

void BlitAddAlphaOpacity(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                         uint8_t opacity, const CIntRect* clipRect) {
  // The affine member weighs by (a * (o + 1)) >> 8 instead: a = 1, o = 128 gives 1 here and 0
  // there, so the two are not interchangeable.
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, opacity,
                    VELMORA_KERNEL_LOOPS(AddAlphaOpacity));
}

void BlitAddScaled(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                   const CIntRect* srcRect, const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(Add));
}

void BlitAddScaledOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                          const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect) {
  // Opacity 128 serves as the scaled half, since (128 * s) >> 8 equals s >> 1.
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, opacity, VELMORA_KERNEL_LOOPS(AddOpacity));
}

void BlitAddScaledAlpha(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                        const CIntRect* srcRect, const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(AddAlpha));
}

void BlitAddScaledAlphaOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                               const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect) {
  // The uint8_t parameter already keeps the opacity within 0..255, so no clamp is needed.
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, opacity,
                  VELMORA_KERNEL_LOOPS(AddAlphaOpacity));
}
