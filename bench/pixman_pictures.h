#pragma once
// Pictures that our kernels and pixman both read the same way: random colours under one of the
// alpha mixes, and the wrapping of a surface's pixels as a pixman image.

#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "raster/surface.h"

// The source alpha of every pixel of a picture, and how each library is told about it.
enum class EPixelMix {
  Opaque,   // alpha 255, no has-alpha flag
  Partial,  // alpha 0xCC on every pixel
  Sprite,   // discs: transparent outside, opaque inside, a soft rim
};

inline constexpr const char* kMixNames[] = {"opaque", "partial", "sprite"};

// The mix's alpha at the offset (dx, dy) from the centre of a disc of the radius.
inline std::uint32_t MixAlpha(EPixelMix mix, double dx, double dy, double radius) {
  switch (mix) {
    case EPixelMix::Opaque: return 255;
    case EPixelMix::Partial: return 0xCC;
    case EPixelMix::Sprite: break;
  }
  const double edge = radius - std::sqrt(dx * dx + dy * dy);
  return edge <= 0 ? 0 : edge >= 4 ? 255 : static_cast<std::uint32_t>(edge * 63);
}

// A width x height picture of random colours under the alpha alphaOf(x, y) gives; the colour
// channels never exceed the alpha, so pixman's premultiplied reading sees a valid picture. The
// has-alpha flag is left to the caller.
template <class AlphaOf>
void MakeRandomPicture(CSurface& surface, int width, int height, AlphaOf alphaOf, unsigned seed) {
  if (surface.Create(width, height) != 0) std::abort();
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = surface.GetRow(y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t a = alphaOf(x, y);
      const std::uint32_t v = random();
      row[x] = (a << 24) | (((v >> 16) & 0xFF) * a / 255) << 16 |
               (((v >> 8) & 0xFF) * a / 255) << 8 | ((v & 0xFF) * a / 255);
    }
  }
}

// The surface's pixels as a pixman image of the format (shared, not copied).
inline pixman_image_t* WrapForPixman(CSurface& surface, pixman_format_code_t format) {
  return pixman_image_create_bits(format, surface.GetWidth(), surface.GetHeight(),
                                  surface.GetPixels(), surface.GetPitch());
}
