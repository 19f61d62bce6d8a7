// The window's renderer is taken off OpenGL only where OpenGL is drawn on the processor: the
// renderer strings of software rasterisers are told from those of GPUs, whose names may mention
// the compiler (LLVM) their driver uses.

#include <gtest/gtest.h>

#include "platform/sdl/sdl_renderer_choice.h"

namespace {

struct RendererString {
  const char* renderer;
  bool software;
};

constexpr RendererString kRenderers[] = {
    {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
    {"softpipe", true},
    {"Software Rasterizer", true},
    {"SWR (LLVM 6.0, 256 bits)", true},
    {"D3D12 (Microsoft Basic Render Driver)", true},
    {"Mesa DRI Intel(R) UHD Graphics 620 (KBL GT2)", false},
    {"AMD Radeon RX 6700 XT (navi22, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
    {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
    {"virgl (NVIDIA GeForce RTX 3060)", false},
    {"SVGA3D; build: RELEASE;  LLVM;", false},
    {"", false},
};

}  // namespace

TEST(RendererChoice, TellsSoftwareRasterisersFromGpus) {
  for (const RendererString& check : kRenderers)
    EXPECT_EQ(platform::sdl::IsSoftwareRasteriser(check.renderer), check.software) << check.renderer;
  EXPECT_FALSE(platform::sdl::IsSoftwareRasteriser(nullptr));
}
