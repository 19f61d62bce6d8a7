// The blit kernels of blend modes 1 (Normal), 3 (Sub), 4 (Multiply), 5 (Screen) and 6 (Overlay).
//
// Every family has five straight members (the source rectangle placed 1:1 with its top-left pixel
// at (x, y)) and four scaled members (the source rectangle stretched nearest-neighbour onto
// dstRect): plain, Opacity (weight o, 1..254), Half (o = 128 exactly, straight only), Alpha
// (weight: the source alpha) and AlphaOpacity (both). srcRect null means the whole source, clipRect
// null no clip. The operations work on the colour channels B, G, R; the destination counts as
// opaque. Alpha byte written: the source's for opaque copies (BlitNormal, BlitNormalScaled, the
// a = 255 shortcut of the Normal alpha members), kept by Sub and Multiply and by pixels a weight of
// 0 leaves alone, 0 for the other Normal members, Screen and Overlay.
//
// Each call picks its form by ChooseKernelForm (raster/kernel_switches.h); all forms write the same
// bytes.
#pragma once

#include <cstdint>

#include "raster/geometry.h"

class CSurface;

// Normal: copy; Opacity d = (s*o + d*(256-o)) >> 8; Half d = (s + d) >> 1; Alpha: a = 0 leaves the
// pixel, a = 255 copies it, else d = (s*a + d*(256-a)) >> 8; AlphaOpacity: w = ((a+1)*o) >> 8, w =
// 0 leaves the pixel, else as Alpha with w.
void BlitNormal(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                const CIntRect* clipRect);
void BlitNormalOpacity(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                       uint8_t opacity, const CIntRect* clipRect);
void BlitNormalHalf(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                    const CIntRect* clipRect);
void BlitNormalAlpha(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                     const CIntRect* clipRect);
void BlitNormalAlphaOpacity(CSurface& dst, int x, int y, const CSurface& src,
                            const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect);
void BlitNormalScaled(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                      const CIntRect* srcRect, const CIntRect* clipRect);
void BlitNormalScaledOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                             const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect);
void BlitNormalScaledAlpha(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                           const CIntRect* srcRect, const CIntRect* clipRect);
void BlitNormalScaledAlphaOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                                  const CIntRect* srcRect, uint8_t opacity,
                                  const CIntRect* clipRect);

// Sub: d = max(d - s', 0) with s' = s; (s*o) >> 8; s >> 1; s at a = 255, else (s*a) >> 8;
// (s*w) >> 8 with w = ((a+1)*o) >> 8.
void BlitSub(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
             const CIntRect* clipRect);
void BlitSubOpacity(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                    uint8_t opacity, const CIntRect* clipRect);
void BlitSubHalf(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                 const CIntRect* clipRect);
void BlitSubAlpha(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                  const CIntRect* clipRect);
void BlitSubAlphaOpacity(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                         uint8_t opacity, const CIntRect* clipRect);
void BlitSubScaled(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                   const CIntRect* srcRect, const CIntRect* clipRect);
void BlitSubScaledOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                          const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect);
void BlitSubScaledAlpha(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                        const CIntRect* srcRect, const CIntRect* clipRect);
void BlitSubScaledAlphaOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                               const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect);

// Multiply: d = (s'*d) >> 8, the source pulled toward white: s' = s; 255 - (((255-s)*o) >> 8);
// (s >> 1) + 128; 255 - (((255-s)*a) >> 8); 255 - (((((255-s)*o) >> 8)*a) >> 8).
void BlitMultiply(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                  const CIntRect* clipRect);
void BlitMultiplyOpacity(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                         uint8_t opacity, const CIntRect* clipRect);
void BlitMultiplyHalf(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                      const CIntRect* clipRect);
void BlitMultiplyAlpha(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                       const CIntRect* clipRect);
void BlitMultiplyAlphaOpacity(CSurface& dst, int x, int y, const CSurface& src,
                              const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect);
void BlitMultiplyScaled(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                        const CIntRect* srcRect, const CIntRect* clipRect);
void BlitMultiplyScaledOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                               const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect);
void BlitMultiplyScaledAlpha(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                             const CIntRect* srcRect, const CIntRect* clipRect);
void BlitMultiplyScaledAlphaOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                                    const CIntRect* srcRect, uint8_t opacity,
                                    const CIntRect* clipRect);

// Screen: d = 255 - ((k*(255-d)) >> 8) with k = 255 - s; 256 - ((s*o) >> 8); 255 - (s >> 1);
// 256 - ((s*a) >> 8); 256 - ((((s*o) >> 8)*a) >> 8).
void BlitScreen(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                const CIntRect* clipRect);
void BlitScreenOpacity(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                       uint8_t opacity, const CIntRect* clipRect);
void BlitScreenHalf(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                    const CIntRect* clipRect);
void BlitScreenAlpha(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                     const CIntRect* clipRect);
void BlitScreenAlphaOpacity(CSurface& dst, int x, int y, const CSurface& src,
                            const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect);
void BlitScreenScaled(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                      const CIntRect* srcRect, const CIntRect* clipRect);
void BlitScreenScaledOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                             const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect);
void BlitScreenScaledAlpha(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                           const CIntRect* srcRect, const CIntRect* clipRect);
void BlitScreenScaledAlphaOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                                  const CIntRect* srcRect, uint8_t opacity,
                                  const CIntRect* clipRect);

// Overlay: d <= 128: (m1*d) >> 7, else 255 - ((m2*(255-d)) >> 7); full weight m1 = s, m2 = 255 - s;
// weighted m1 = 128 + t, m2 = 128 - t with t = trunc((s-128)*o/256) (Alpha: a for o; AlphaOpacity:
// trunc(trunc((s-128)*o/256)*a/256)); Half m1 = 128 - ((128-s) >> 1), m2 = 128 - ((s-128) >> 1).
void BlitOverlay(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                 const CIntRect* clipRect);
void BlitOverlayOpacity(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                        uint8_t opacity, const CIntRect* clipRect);
void BlitOverlayHalf(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                     const CIntRect* clipRect);
void BlitOverlayAlpha(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                      const CIntRect* clipRect);
void BlitOverlayAlphaOpacity(CSurface& dst, int x, int y, const CSurface& src,
                             const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect);
void BlitOverlayScaled(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                       const CIntRect* srcRect, const CIntRect* clipRect);
void BlitOverlayScaledOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                              const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect);
void BlitOverlayScaledAlpha(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                            const CIntRect* srcRect, const CIntRect* clipRect);
void BlitOverlayScaledAlphaOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                                   const CIntRect* srcRect, uint8_t opacity,
                                   const CIntRect* clipRect);
