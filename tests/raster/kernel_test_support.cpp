// Helpers of the kernel tests.
#include "kernel_test_support.h"

#include <cstring>
#include <stdexcept>

#include "foundation/system_probe.h"
#include "raster/add_kernels.h"
#include "raster/bilinear.h"
#include "raster/blit_kernels.h"
#include "raster/rect_ops.h"

namespace kernel_tests {

// Calls pixel once for each position, row by row from the top and left to right, so a generator
// that keeps state gives the same picture on every run. A surface that cannot be created throws
// before any row is touched.
void Fill(CSurface& surface, int width, int height,
          const std::function<uint32_t(int, int)>& pixel) {
  if (surface.Create(width, height) != 0) throw std::runtime_error("surface");
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) surface.GetRow(y)[x] = pixel(x, y);
}

// Copies the pixels out as one block, row after row with no gaps, so the pixel at (x, y) is
// element y * width + x. The copy stays as it was when the surface is drawn on later.
std::vector<uint32_t> Pixels(const CSurface& surface) {
  const uint32_t* p = surface.GetPixels();
  // The cast comes before the multiplication, so the product is computed as size_t and not as int.
  return std::vector<uint32_t>(p,
                               p + static_cast<size_t>(surface.GetWidth()) * surface.GetHeight());
}

// Plain and Sse2 are listed on every machine, with Plain first; Avx2 is added only when both
// probes answer yes.
std::vector<EKernelForm> AvailableForms() {
  std::vector<EKernelForm> forms{EKernelForm::Plain, EKernelForm::Sse2};
  if (HasAVX2() && HasSSE()) forms.push_back(EKernelForm::Avx2);
  return forms;
}

const char* FormName(EKernelForm form) {
  switch (form) {
    case EKernelForm::Plain: return "plain";
    case EKernelForm::Sse2: return "sse2";
    case EKernelForm::Avx2: return "avx2";
  }
  // Reached only by a value outside the three enumerators.
  return "?";
}

// The initialisers read both switches before the body changes them. Plain turns both off, Sse2
// turns on only the MMX switch, and Avx2 turns on both.
CFormScope::CFormScope(EKernelForm form) : m_mmx(IsUseMMX()), m_sse(IsUseSSE()) {
  SetUseMMX(form != EKernelForm::Plain);
  SetUseSSE(form == EKernelForm::Avx2);
  // Asks the chooser what it would now pick, so a test cannot run one form while reporting the
  // name of another.
  if (ChooseKernelForm() != form) throw std::runtime_error("form not available");
}

// Puts back the values found at construction, so nested scopes have to end in reverse order, as
// local objects do.
CFormScope::~CFormScope() {
  SetUseMMX(m_mmx);
  SetUseSSE(m_sse);
}

// The entry macros wrap kernels of differing signatures in lambdas of one shape. The flag is true
// where the lambda passes the source surface on, false where it ignores it.
#define STRAIGHT(K)                                                      \
  {                                                                      \
#K, true,                                                            \
        [](CSurface & d, const CSurface& s,                              \
           const CDraw& p) { K(d, p.x, p.y, s, p.SrcRect(), p.Clip()); } \
  }
#define STRAIGHT_O(K)                                                               \
  {                                                                                 \
#K, true,                                                                       \
        [](CSurface & d, const CSurface& s,                                         \
           const CDraw& p) { K(d, p.x, p.y, s, p.SrcRect(), p.opacity, p.Clip()); } \
  }
// Scaled kernels take a whole destination rectangle where the straight ones take a corner x, y.
#define SCALED(K)                                                         \
  {                                                                       \
#K, true,                                                             \
        [](CSurface & d, const CSurface& s,                               \
           const CDraw& p) { K(d, p.dstRect, s, p.SrcRect(), p.Clip()); } \
  }
#define SCALED_O(K)                                                                  \
  {                                                                                  \
#K, true,                                                                        \
        [](CSurface & d, const CSurface& s,                                          \
           const CDraw& p) { K(d, p.dstRect, s, p.SrcRect(), p.opacity, p.Clip()); } \
  }
// Pastes a blend name into nine kernel names: FAMILY(Add) gives BlitAdd, BlitAddOpacity,
// BlitAddHalf and so on to BlitAddScaledAlphaOpacity. A blend lacking one of the nine does not
// compile.
#define FAMILY(F)                                                                           \
  STRAIGHT(Blit##F), STRAIGHT_O(Blit##F##Opacity), STRAIGHT(Blit##F##Half),                 \
      STRAIGHT(Blit##F##Alpha), STRAIGHT_O(Blit##F##AlphaOpacity), SCALED(Blit##F##Scaled), \
      SCALED_O(Blit##F##ScaledOpacity), SCALED(Blit##F##ScaledAlpha),                       \
      SCALED_O(Blit##F##ScaledAlphaOpacity)
#define RECT_COLOUR(K)                                                                          \
  {                                                                                             \
#K, false,                                                                                  \
        [](CSurface & d, const CSurface&, const CDraw& p) { K(d, p.rect, p.colour, p.Clip()); } \
  }

// Built on the first call and kept until the program ends, so references to its entries stay
// valid.
const std::vector<CNamedKernel>& AllKernels() {
  static const std::vector<CNamedKernel> kernels = {
      FAMILY(Normal),
      FAMILY(Sub),
      FAMILY(Multiply),
      FAMILY(Screen),
      FAMILY(Overlay),
      FAMILY(Add),
      SCALED(BlitNormalScaledSmooth),
      SCALED_O(BlitNormalScaledSmoothOpacity),
      SCALED(BlitNormalScaledSmoothAlpha),
      SCALED_O(BlitNormalScaledSmoothAlphaOpacity),
      RECT_COLOUR(FillRectColor),
      RECT_COLOUR(BlendRectColor),
      RECT_COLOUR(AverageRectColor),
      {"ScaleRect", false,
       [](CSurface& d, const CSurface&, const CDraw& p) {
         ScaleRect(d, p.rect, p.level, p.Clip());
       }},
      {"HalveRect", false,
       [](CSurface& d, const CSurface&, const CDraw& p) { HalveRect(d, p.rect, p.Clip()); }},
      {"ShiftRect", false,
       [](CSurface& d, const CSurface&, const CDraw& p) {
         // Maps a level of zero or more to 1 to 7, never 0: level 6 gives 7, level 7 gives 1
         // again.
         ShiftRect(d, p.rect, 1 + p.level % 7, p.Clip());
       }},
      RECT_COLOUR(AddRectColor),
      RECT_COLOUR(AddRectColorOpacity),
      RECT_COLOUR(SubRectColor),
      RECT_COLOUR(SubRectColorOpacity),
      RECT_COLOUR(MultiplyRectColor),
      RECT_COLOUR(MultiplyRectColorOpacity),
      RECT_COLOUR(ScreenRectColor),
      RECT_COLOUR(ScreenRectColorOpacity),
      RECT_COLOUR(OverlayRectColor),
      RECT_COLOUR(OverlayRectColorOpacity),
      {"FillImage", false,
       [](CSurface& d, const CSurface&, const CDraw& p) { FillImage(d, p.colour); }},
  };
  return kernels;
}
// The table's macros end here: the file may be compiled together with others.
#undef STRAIGHT
#undef STRAIGHT_O
#undef SCALED
#undef SCALED_O
#undef FAMILY
#undef RECT_COLOUR

// The match is exact, case included. An unknown name throws with that name as the message, which
// shows a misspelt one at once.
const CNamedKernel& FindKernel(const char* name) {
  for (const CNamedKernel& k : AllKernels())
    if (std::strcmp(k.name, name) == 0) return k;
  throw std::runtime_error(name);
}

}  // namespace kernel_tests
