#pragma once
// Helpers of the kernel tests: surfaces made in code, the kernel forms forced through the switches,
// and one uniform call for every kernel so that tables can list them.

#include <cstdint>
#include <functional>
#include <vector>

#include "raster/geometry.h"
#include "raster/kernel_switches.h"
#include "raster/surface.h"

namespace kernel_tests {

// A surface whose pixel (x, y) is pixel(x, y).
void Fill(CSurface& surface, int width, int height, const std::function<uint32_t(int, int)>& pixel);
std::vector<uint32_t> Pixels(const CSurface& surface);

// The forms this machine can run; Plain always, Avx2 only when the processor has it.
std::vector<EKernelForm> AvailableForms();
const char* FormName(EKernelForm form);

// Sets the switches so that ChooseKernelForm answers form; restores them when it goes.
class CFormScope {
 public:
  explicit CFormScope(EKernelForm form);
  ~CFormScope();
  CFormScope(const CFormScope&) = delete;
  CFormScope& operator=(const CFormScope&) = delete;

 private:
  bool m_mmx;
  bool m_sse;
};

// Everything a kernel call may take.
struct CDraw {
  int x = 0;
  int y = 0;
  bool hasSrcRect = false;
  CIntRect srcRect;
  bool hasClip = false;
  CIntRect clip;
  CDoubleRect dstRect;
  uint8_t opacity = 255;
  uint32_t colour = 0;
  CIntRect rect;
  int level = 0;

  const CIntRect* SrcRect() const { return hasSrcRect ? &srcRect : nullptr; }
  const CIntRect* Clip() const { return hasClip ? &clip : nullptr; }
};

struct CNamedKernel {
  const char* name;
  bool usesSource;  // false for the rectangle operations
  std::function<void(CSurface& dst, const CSurface& src, const CDraw& draw)> call;
};

// Every blit, add, bilinear and rectangle kernel.
const std::vector<CNamedKernel>& AllKernels();
const CNamedKernel& FindKernel(const char* name);

}  // namespace kernel_tests
