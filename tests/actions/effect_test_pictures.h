#pragma once
// The pictures the picture effect tests draw: a pattern whose every pixel differs, so that a
// pixel drawn from the wrong place shows, and the pixels of a drawn target to compare.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/math2d.h"
#include "raster/surface.h"

namespace effect_test {

// The side of a pattern's chip, and what a target holds where nothing was drawn.
inline constexpr int kSide = 16;
inline constexpr std::uint32_t kSentinel = 0xFF123456u;
inline const CTransform2D kIdentity;

// A width x kSide opaque pattern; a wide one is a sheet of several kSide x kSide chips.
inline std::unique_ptr<CSurface> MakePattern(int width) {
  auto surface = std::make_unique<CSurface>();
  surface->Create(width, kSide);
  std::uint32_t* pixels = surface->GetPixels();
  for (int i = 0; i < width * kSide; ++i) {
    pixels[i] = 0xFF000000u | (static_cast<unsigned>(i) * 977u);
  }
  return surface;
}

inline std::vector<std::uint32_t> PixelsOf(const CSurface& surface) {
  return {surface.GetPixels(), surface.GetPixels() + surface.GetWidth() * surface.GetHeight()};
}

}  // namespace effect_test
