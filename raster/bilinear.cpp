// The entry points of the bilinear kernels.
#include "raster/bilinear.h"

#include "raster/blit_kernels_job.h"

// The fixed 255 only fills the kernel's opacity argument: the result is the sample itself, with no
// share of the destination left in it.
void BlitNormalScaledSmooth(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                            const CIntRect* srcRect, const CIntRect* clipRect) {
  RunBilinearKernel(dst, dstRect, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(Copy));
}

// Opacity 255 is not a plain copy, since the weights sum to 256: S = 255 over d = 0 gives (255 *
// 255) >> 8 = 254.
void BlitNormalScaledSmoothOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                                   const CIntRect* srcRect, uint8_t opacity,
                                   const CIntRect* clipRect) {
  RunBilinearKernel(dst, dstRect, src, srcRect, clipRect, opacity,
                    VELMORA_KERNEL_LOOPS(MixOpacityKeep));
}

// The weight comes from each sample's own alpha, so the 255 passed here doesn't fade anything
// further; alpha 0 leaves d unchanged.
void BlitNormalScaledSmoothAlpha(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                                 const CIntRect* srcRect, const CIntRect* clipRect) {
  RunBilinearKernel(dst, dstRect, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(MixAlphaKeep));
}

// Both factors round down: alpha 255 at opacity 255 gives w = 254, so S = 255 over d = 0 ends at
// 253.
void BlitNormalScaledSmoothAlphaOpacity(CSurface& dst, const CDoubleRect& dstRect,
                                        const CSurface& src, const CIntRect* srcRect,
                                        uint8_t opacity, const CIntRect* clipRect) {
  RunBilinearKernel(dst, dstRect, src, srcRect, clipRect, opacity,
                    VELMORA_KERNEL_LOOPS(MixAlphaOpacityKeep));
}
