// The entry points of the Normal, Sub, Multiply, Screen and Overlay kernels, and the clipping and
// form choice shared by every kernel family.
#include "raster/blit_kernels.h"

#include <algorithm>

#include "raster/blit_kernels_job.h"
#include "raster/surface.h"

namespace {

// Nothing is drawn from or into a surface without pixels (a size-only surface has bounds but none).
bool HavePixels(const CSurface& dst, const CSurface& src) {
  // Both surfaces must hold pixels, because the callers go on to take row and pixel pointers from
  // them.
  return dst.IsAllocated() && src.IsAllocated();
}

// Builds the part of the job that nearest and bilinear sampling share, from stepping that has
// already been clipped. The caller still has to set kind, since it is not filled in here.
CBlitJob SampledJob(CSurface& dst, const CSurface& src, const CScaledStepping& s, int opacity) {
  CBlitJob job;
  // Points at the first pixel of the clipped area, so the loop can count its columns and rows from
  // zero.
  job.dst = dst.GetRow(s.dst.top) + s.dst.left;
  // The stride is the full surface width, not the drawn width: on a surface 100 pixels wide,
  // adding 100 moves one row down in the same column.
  job.dstStride = dst.GetWidth();
  job.width = s.dst.Width();
  job.height = s.dst.Height();
  // Unlike the straight path, this is the origin of the whole image and not the corner of the
  // source rectangle, so the start positions and bounds below are image coordinates.
  job.src = src.GetPixels();
  job.srcStride = src.GetWidth();
  job.srcLeft = s.src.left;
  // The horizontal start is handed over in two parts, srcLeft and xStart. The vertical start
  // travels in yStart alone, which is why s.src.top is not read here.
  job.xStart = s.xFrac;
  job.xStep = s.xStep;
  job.yStart = s.yStart;
  job.yStep = s.yStep;
  // The bounds are inclusive, so an image 64 pixels wide gives 63. The whole image is the starting
  // range, which RunBilinearKernel may narrow afterwards.
  job.boundRight = src.GetWidth() - 1;
  job.boundBottom = src.GetHeight() - 1;
  job.opacity = opacity;
  return job;
}

}  // namespace

// Picks one loop out of a kernel's three forms. The form is asked for on each call and not stored
// here, so a changed answer from ChooseKernelForm takes effect with the next blit.
KernelLoop ChooseKernelLoop(const CKernelLoops& loops) {
  switch (ChooseKernelForm()) {
    case EKernelForm::Avx2: return loops.avx2;
    case EKernelForm::Sse2: return loops.sse2;
    // Plain leaves the switch and shares the final return, so a value outside the enumerators also
    // ends in the plain loop. Without a default label, compilers can warn when a new form is added
    // but not handled.
    case EKernelForm::Plain: break;
  }
  return loops.plain;
}

// The common last step of the Run functions. The job must already be clipped, as no bounds are
// checked between here and the loop.
void RunKernel(const CBlitJob& job, const CKernelLoops& loops) { ChooseKernelLoop(loops)(job); }

// Draws 1:1: clips, turns the clip result into a job and runs it. The five unscaled members of
// each family differ only in the opacity and the loop set they pass in.
void RunStraightKernel(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                       const CIntRect* clipRect, int opacity, const CKernelLoops& loops) {
  if (!HavePixels(dst, src)) return;
  CIntRect dstArea;
  CIntRect srcArea;
  CBlitJob job;
  int srcSkip;
  int dstSkip;
  // The clipper writes the start pointers straight into the job. When it returns false the job is
  // dropped and the destination stays as it was.
  if (!ClipStraightBlit(dst, x, y, src, srcRect, clipRect, dstArea, srcArea, job.src, job.dst,
                        srcSkip, dstSkip))
    return;
  // At 1:1 one size serves both sides, so it is taken from dstArea and srcArea is not needed after
  // the clip.
  job.width = dstArea.Width();
  job.height = dstArea.Height();
  // The clipper reports the gap between the end of one row and the start of the next, while the
  // job wants the distance between row starts. Drawing 30 pixels per row with a skip of 70 gives a
  // stride of 100.
  job.srcStride = job.width + srcSkip;
  job.dstStride = job.width + dstSkip;
  job.opacity = opacity;
  RunKernel(job, loops);
}

// Stretches with nearest-neighbour sampling. The destination rectangle is in doubles, so its edges
// may fall between pixels; ClipScaledBlit turns it into whole destination pixels plus source
// steps.
void RunScaledKernel(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                     const CIntRect* srcRect, const CIntRect* clipRect, int opacity,
                     const CKernelLoops& loops) {
  if (!HavePixels(dst, src)) return;
  CScaledStepping stepping;
  // The clipper sees only bounds and rectangles, no pixels; what the job needs from it comes back
  // in stepping, which must not be used when the result is false.
  if (!ClipScaledBlit(dst.GetBounds(), src.GetBounds(), srcRect, &dstRect, clipRect, stepping))
    return;
  CBlitJob job = SampledJob(dst, src, stepping, opacity);
  // SampledJob leaves the kind open, so it has to be set before the loop runs.
  job.kind = ESourceKind::Nearest;
  RunKernel(job, loops);
}

// Same route as RunScaledKernel, but with the smooth clipper and with sampling bounds. Bilinear
// sampling mixes neighbouring pixels, so near an edge it could otherwise pull in colours from
// outside the source rectangle.
void RunBilinearKernel(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                       const CIntRect* srcRect, const CIntRect* clipRect, int opacity,
                       const CKernelLoops& loops) {
  if (!HavePixels(dst, src)) return;
  CScaledStepping stepping;
  if (!ClipScaledBlitSmooth(dst.GetBounds(), src.GetBounds(), srcRect, &dstRect, clipRect,
                            stepping))
    return;
  CBlitJob job = SampledJob(dst, src, stepping, opacity);
  job.kind = ESourceKind::Bilinear;
  // Sampling bounds: the source rectangle when it ends left of the image's right edge, else the
  // whole image; kept inside the image either way.
  if (srcRect != nullptr && srcRect->right < src.GetWidth()) {
    // Left and top go first because they are limited by the image-wide right and bottom that
    // SampledJob stored. In an image 100 pixels wide, a rectangle from 10 to 50 gives boundLeft 10
    // and then boundRight 49.
    job.boundLeft = std::clamp(srcRect->left, 0, job.boundRight);
    job.boundTop = std::clamp(srcRect->top, 0, job.boundBottom);
    // The rectangle's right edge is exclusive, hence the minus one. Using the new boundLeft as
    // lower limit keeps the range at least one pixel wide and meets std::clamp's demand that low
    // is not above high.
    job.boundRight = std::clamp(srcRect->right - 1, job.boundLeft, job.boundRight);
    job.boundBottom = std::clamp(srcRect->bottom - 1, job.boundTop, job.boundBottom);
  }
  RunKernel(job, loops);
}

// Fills a rectangle with one colour through the same job and loop machinery. There is no source
// surface, so only the destination is checked for pixels.
void RunRectKernel(CSurface& dst, const CIntRect& rect, const CIntRect* clipRect, uint32_t colour,
                   int opacity, int level, const CKernelLoops& loops) {
  if (!dst.IsAllocated()) return;
  CIntRect area;
  // Clipping to the surface comes before the row pointer is taken below; a rectangle wholly
  // outside ends here.
  if (!ClipRect(area, rect, dst.GetBounds())) return;
  // area is both input and output, so this narrows the previous result further. A null clipRect
  // skips the step.
  if (clipRect != nullptr && !ClipRect(area, area, *clipRect)) return;
  CBlitJob job;
  // With a constant source the src fields of the job are not filled in, so a loop run from here
  // has to take its pixel from colour.
  job.kind = ESourceKind::Constant;
  job.dst = dst.GetRow(area.top) + area.left;
  job.dstStride = dst.GetWidth();
  job.width = area.Width();
  job.height = area.Height();
  job.colour = colour;
  job.opacity = opacity;
  // Passed on untouched; of the Run functions only this one sets level.
  job.level = level;
  RunKernel(job, loops);
}

// The plain members pass 255 as a nominal opacity; the header's formula for a copy has no weight
// in it.
void BlitNormal(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(Copy));
}

// The opacity is forwarded without a range check. By the header's formula 255 is not a full copy:
// s = 255 over d = 0 gives (255*255) >> 8 = 254, so use BlitNormal for that.
void BlitNormalOpacity(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                       uint8_t opacity, const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, opacity,
                    VELMORA_KERNEL_LOOPS(NormalOpacity));
}

// The fixed 128 matches the halving formula: s = 200 over d = 101 gives 301 >> 1 = 150, the same
// as the Opacity formula at o = 128.
void BlitNormalHalf(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                    const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, 128, VELMORA_KERNEL_LOOPS(NormalHalf));
}

// The weight comes from each source pixel, so 255 is nominal here too. With a = 64, s = 200 and d
// = 100 the result is (12800 + 19200) >> 8 = 125.
void BlitNormalAlpha(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                     const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(NormalAlpha));
}

// The a+1 in the header's weight lets a = 255 yield exactly the opacity, while a = 0 still yields
// 0 because o stays below 256.
void BlitNormalAlphaOpacity(CSurface& dst, int x, int y, const CSurface& src,
                            const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, opacity,
                    VELMORA_KERNEL_LOOPS(NormalAlphaOpacity));
}

// Uses the same Copy loops as BlitNormal; whether pixels are stepped 1:1 or sampled is told by the
// job, not by the loop set.
void BlitNormalScaled(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                      const CIntRect* srcRect, const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(Copy));
}

void BlitNormalScaledOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                             const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, opacity,
                  VELMORA_KERNEL_LOOPS(NormalOpacity));
}

// Nearest sampling takes colour and alpha from one source pixel, so the alpha weight is not
// blended between neighbours.
void BlitNormalScaledAlpha(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                           const CIntRect* srcRect, const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(NormalAlpha));
}

void BlitNormalScaledAlphaOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                                  const CIntRect* srcRect, uint8_t opacity,
                                  const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, opacity,
                  VELMORA_KERNEL_LOOPS(NormalAlphaOpacity));
}

// The result stops at 0 and does not wrap: d = 50 minus s = 80 gives 0, d = 80 minus s = 50 gives
// 30.
void BlitSub(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
             const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(Sub));
}

void BlitSubOpacity(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                    uint8_t opacity, const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, opacity, VELMORA_KERNEL_LOOPS(SubOpacity));
}

void BlitSubHalf(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                 const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, 128, VELMORA_KERNEL_LOOPS(SubHalf));
}

// The header's exception for a = 255 matters: through the shift a white source would subtract only
// 254 and leave 1 behind.
void BlitSubAlpha(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                  const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(SubAlpha));
}

// With a = 255 and o = 128 the weight is 128, so s = 200 subtracts 100.
void BlitSubAlphaOpacity(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                         uint8_t opacity, const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, opacity,
                    VELMORA_KERNEL_LOOPS(SubAlphaOpacity));
}

void BlitSubScaled(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                   const CIntRect* srcRect, const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(Sub));
}

void BlitSubScaledOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                          const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, opacity, VELMORA_KERNEL_LOOPS(SubOpacity));
}

void BlitSubScaledAlpha(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                        const CIntRect* srcRect, const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(SubAlpha));
}

void BlitSubScaledAlphaOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                               const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, opacity,
                  VELMORA_KERNEL_LOOPS(SubAlphaOpacity));
}

// The shift divides by 256, so even a white source darkens slightly: (255*200) >> 8 = 199.
void BlitMultiply(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                  const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(Multiply));
}

void BlitMultiplyOpacity(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                         uint8_t opacity, const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, opacity,
                    VELMORA_KERNEL_LOOPS(MultiplyOpacity));
}

// Halving and adding 128 maps black to 128 and white to 255, so a black source halves the
// destination: d = 200 becomes 100.
void BlitMultiplyHalf(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                      const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, 128, VELMORA_KERNEL_LOOPS(MultiplyHalf));
}

void BlitMultiplyAlpha(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                       const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(MultiplyAlpha));
}

// Opacity is applied before alpha, each with its own rounding shift, so swapping them can change
// the bytes. For s = 55, o = 128 and a = 128, 200 shrinks to 100 and then 50, giving s' = 205.
void BlitMultiplyAlphaOpacity(CSurface& dst, int x, int y, const CSurface& src,
                              const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, opacity,
                    VELMORA_KERNEL_LOOPS(MultiplyAlphaOpacity));
}

void BlitMultiplyScaled(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                        const CIntRect* srcRect, const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(Multiply));
}

void BlitMultiplyScaledOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                               const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, opacity,
                  VELMORA_KERNEL_LOOPS(MultiplyOpacity));
}

void BlitMultiplyScaledAlpha(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                             const CIntRect* srcRect, const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(MultiplyAlpha));
}

void BlitMultiplyScaledAlphaOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                                    const CIntRect* srcRect, uint8_t opacity,
                                    const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, opacity,
                  VELMORA_KERNEL_LOOPS(MultiplyAlphaOpacity));
}

// A black source is not quite neutral here: k = 255 turns d = 100 into 255 - 154 = 101.
void BlitScreen(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(Screen));
}

// The weighted factor starts from 256 and not 255, so a black source leaves the colour exact: d =
// 100 gives 255 - 155 = 100.
void BlitScreenOpacity(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                       uint8_t opacity, const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, opacity,
                    VELMORA_KERNEL_LOOPS(ScreenOpacity));
}

void BlitScreenHalf(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                    const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, 128, VELMORA_KERNEL_LOOPS(ScreenHalf));
}

void BlitScreenAlpha(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                     const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(ScreenAlpha));
}

void BlitScreenAlphaOpacity(CSurface& dst, int x, int y, const CSurface& src,
                            const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, opacity,
                    VELMORA_KERNEL_LOOPS(ScreenAlphaOpacity));
}

void BlitScreenScaled(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                      const CIntRect* srcRect, const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(Screen));
}

void BlitScreenScaledOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                             const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, opacity,
                  VELMORA_KERNEL_LOOPS(ScreenOpacity));
}

void BlitScreenScaledAlpha(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                           const CIntRect* srcRect, const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(ScreenAlpha));
}

void BlitScreenScaledAlphaOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                                  const CIntRect* srcRect, uint8_t opacity,
                                  const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, opacity,
                  VELMORA_KERNEL_LOOPS(ScreenAlphaOpacity));
}

// The destination picks the branch. With s = 200, d = 100 gives 20000 >> 7 = 156 and d = 200 gives
// 255 - 23 = 232. The limit of 128 keeps the first branch in a byte: s = 255 reaches 255 there,
// but would reach 256 at d = 129.
void BlitOverlay(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                 const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(Overlay));
}

// The offset t is signed and truncates toward zero, which a plain right shift would not do: s =
// 127 at o = 128 must give 0, not -1.
void BlitOverlayOpacity(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                        uint8_t opacity, const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, opacity,
                    VELMORA_KERNEL_LOOPS(OverlayOpacity));
}

// Not interchangeable with BlitOverlayOpacity at 128, since the shifts round differently: s = 129
// over d = 128 gives 129 here and 128 there.
void BlitOverlayHalf(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                     const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, 128, VELMORA_KERNEL_LOOPS(OverlayHalf));
}

void BlitOverlayAlpha(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                      const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(OverlayAlpha));
}

// Truncates twice, opacity first: s = 228 with o = 128 and a = 128 goes from 100 to 50 to 25, so
// m1 = 153 and m2 = 103.
void BlitOverlayAlphaOpacity(CSurface& dst, int x, int y, const CSurface& src,
                             const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect) {
  RunStraightKernel(dst, x, y, src, srcRect, clipRect, opacity,
                    VELMORA_KERNEL_LOOPS(OverlayAlphaOpacity));
}

void BlitOverlayScaled(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                       const CIntRect* srcRect, const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(Overlay));
}

void BlitOverlayScaledOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                              const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, opacity,
                  VELMORA_KERNEL_LOOPS(OverlayOpacity));
}

void BlitOverlayScaledAlpha(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                            const CIntRect* srcRect, const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, 255, VELMORA_KERNEL_LOOPS(OverlayAlpha));
}

// Both weights apply to the nearest source pixel: the opacity travels in the job, the alpha with
// the pixel.
void BlitOverlayScaledAlphaOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                                   const CIntRect* srcRect, uint8_t opacity,
                                   const CIntRect* clipRect) {
  RunScaledKernel(dst, dstRect, src, srcRect, clipRect, opacity,
                  VELMORA_KERNEL_LOOPS(OverlayAlphaOpacity));
}
