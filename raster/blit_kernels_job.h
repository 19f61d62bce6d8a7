// Internal to the kernel files: one pixel loop's work, and the loops of every form.
//
// Every kernel (blit, add, bilinear, rectangle) is a per-pixel operation applied to a rectangle of
// destination rows. The public entry points clip, fill a CBlitJob and hand it to the loop of the
// form ChooseKernelForm picks; the loops exist three times (plain, 128-bit, 256-bit) under the same
// names.
#pragma once

#include <cstdint>

#include "raster/geometry.h"
#include "raster/kernel_switches.h"

class CSurface;

// Where a row's source pixels come from.
enum class ESourceKind {
  Straight,  // source rows at src, srcStride pixels apart, one source pixel per destination pixel
  Nearest,   // nearest sampling of the source image through the 16.16 stepping
  Bilinear,  // bilinear sampling of the source image through the 16.16 stepping
  Constant,  // the one pixel `colour` for every destination pixel (rectangle operations)
};

struct CBlitJob {
  ESourceKind kind = ESourceKind::Straight;

  uint32_t* dst = nullptr;  // first destination pixel
  int dstStride = 0;        // pixels from one destination row to the next
  int width = 0;            // pixels per row
  int height = 0;           // rows

  // Straight: the first source pixel. Nearest and Bilinear: the image's pixel (0, 0).
  const uint32_t* src = nullptr;
  int srcStride = 0;

  // Nearest and Bilinear stepping: the row is y >> 16, y = yStart + row * yStep.
  // Nearest: the column starts at srcLeft with the accumulator xStart (the first column's
  // fraction), which grows by xStep. Bilinear: u = xStart + column * xStep, absolute 16.16.
  int srcLeft = 0;
  int xStart = 0;
  int xStep = 0;
  int yStart = 0;
  int yStep = 0;
  // Sampling bounds (inclusive): Nearest keeps reads inside the image with them; Bilinear never
  // mixes pixels outside them.
  int boundLeft = 0;
  int boundTop = 0;
  int boundRight = 0;
  int boundBottom = 0;

  // Parameters of the operations.
  int opacity = 0;      // 1..255
  uint32_t colour = 0;  // Constant source
  int level = 0;        // ScaleRect level, ShiftRect count
};

// The operations, one loop each in every form.
#define VELMORA_KERNEL_OPERATIONS(X)                                                               \
  X(Copy)                                                                                          \
  X(NormalOpacity)                                                                                 \
  X(NormalHalf)                                                                                    \
  X(NormalAlpha)                                                                                   \
  X(NormalAlphaOpacity)                                                                            \
  X(Sub)                                                                                           \
  X(SubOpacity) X(SubHalf) X(SubAlpha) X(SubAlphaOpacity) X(Add) X(AddOpacity) X(AddHalf)          \
      X(AddAlpha) X(AddAlphaOpacity) X(Multiply) X(MultiplyOpacity) X(MultiplyHalf)                \
          X(MultiplyAlpha) X(MultiplyAlphaOpacity) X(Screen) X(ScreenOpacity) X(ScreenHalf)        \
              X(ScreenAlpha) X(ScreenAlphaOpacity) X(Overlay) X(OverlayOpacity) X(OverlayHalf)     \
                  X(OverlayAlpha) X(OverlayAlphaOpacity) X(MixOpacityKeep) X(MixAlphaKeep)         \
                      X(MixAlphaOpacityKeep) X(BlendRect) X(AverageRect) X(ScaleRect) X(HalveRect) \
                          X(ShiftRect) X(ScreenKeep) X(OverlayMultipliersKeep)

#define VELMORA_DECLARE_KERNEL_LOOP(Name) void Name(const CBlitJob& job);
namespace kernel_plain {
VELMORA_KERNEL_OPERATIONS(VELMORA_DECLARE_KERNEL_LOOP)
}
namespace kernel_sse2 {
VELMORA_KERNEL_OPERATIONS(VELMORA_DECLARE_KERNEL_LOOP)
}
namespace kernel_avx2 {
VELMORA_KERNEL_OPERATIONS(VELMORA_DECLARE_KERNEL_LOOP)
}
#undef VELMORA_DECLARE_KERNEL_LOOP

using KernelLoop = void (*)(const CBlitJob&);

// One operation's loop in each form.
struct CKernelLoops {
  KernelLoop plain;
  KernelLoop sse2;
  KernelLoop avx2;
};
#define VELMORA_KERNEL_LOOPS(Name) \
  CKernelLoops { kernel_plain::Name, kernel_sse2::Name, kernel_avx2::Name }

// The loop of the form chosen now (ChooseKernelForm), for callers that run many jobs of one draw.
KernelLoop ChooseKernelLoop(const CKernelLoops& loops);
// Runs the job through the loop of the form chosen for this call.
void RunKernel(const CBlitJob& job, const CKernelLoops& loops);

// The entry points of the kernel families: clip, fill the job, run it. Nothing is drawn when either
// surface has no pixels or the clipped area is empty. opacity is the operation's weight.
void RunStraightKernel(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                       const CIntRect* clipRect, int opacity, const CKernelLoops& loops);
void RunScaledKernel(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                     const CIntRect* srcRect, const CIntRect* clipRect, int opacity,
                     const CKernelLoops& loops);
void RunBilinearKernel(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                       const CIntRect* srcRect, const CIntRect* clipRect, int opacity,
                       const CKernelLoops& loops);
// A rectangle of the destination with a constant source pixel `colour`; level as CBlitJob::level.
void RunRectKernel(CSurface& dst, const CIntRect& rect, const CIntRect* clipRect, uint32_t colour,
                   int opacity, int level, const CKernelLoops& loops);
