/*
 * Draws a fixed set of small pictures by formula and returns them as BMP files held in memory.
 * Each takes the same path: a function of x and y yields a colour, the colours fill a surface, and
 * the surface is encoded. The grain and the stars ignore x and y and take numbers from a seeded
 * generator instead, so their look depends on the pixels being visited row by row from the top.
 */
#include "tools/effect_pictures/effect_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "foundation/text_encoding.h"
#include "raster/surface.h"

namespace {

// Light of a soft spot: 1 at the centre of a side x side square, 0 at its inscribed circle.
double Spot(int x, int y, int side) {
  // Pixel centres lie at x + 0.5, so no pixel of an even side hits the exact centre: for side 32
  // the four middle ones get about 0.956.
  const double half = side * 0.5;
  const double d = std::hypot(x + 0.5 - half, y + 0.5 - half) / half;
  // Outside the circle 1 - d is negative, for instance about -0.37 in the corner of side 32, and
  // callers may pass points outside the square.
  return std::clamp(1.0 - d, 0.0, 1.0);
}

std::uint32_t Grey(double level, double r = 1.0, double g = 1.0, double b = 1.0) {
  auto channel = [level](double weight) {
    // Without the clamp a level above 1 would spill into the next channel's bits. Level 0.6 with
    // weight 0.7 gives 107.
    return static_cast<std::uint32_t>(std::clamp(std::lround(255.0 * level * weight), 0L, 255L));
  };
  return 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
}

std::string Picture(int width, int height, const std::function<std::uint32_t(int, int)>& pixel) {
  CSurface picture;
  picture.Create(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.GetRow(y)[x] = pixel(x, y);
  }
  return EncodeBmp24(picture);
}

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// A small generator of its own, so that drawing the pictures leaves the engine's stream alone.
struct CNoiseSource {
  std::uint32_t state;
  int Next() {
    state = state * 1103515245u + 12345u;
    // Takes bits 16 to 30, giving 0 to 32767; the low bits of such a generator repeat after short
    // periods.
    return static_cast<int>(state >> 16 & 0x7FFF);
  }
};

}  // namespace

std::string EncodeBmp24(const CSurface& picture) {
  const int width = picture.GetWidth();
  const int height = picture.GetHeight();
  // BMP rows are padded to a multiple of 4 bytes: width 10 needs 30 bytes and takes 32.
  const int rowBytes = (width * 3 + 3) & ~3;
  std::string out = "BM";
  PutLe(out, static_cast<std::uint32_t>(54 + rowBytes * height), 4);
  PutLe(out, 0, 4);
  PutLe(out, 54, 4);
  PutLe(out, 40, 4);
  PutLe(out, static_cast<std::uint32_t>(width), 4);
  PutLe(out, static_cast<std::uint32_t>(height), 4);
  PutLe(out, 1, 2);
  PutLe(out, 24, 2);
  PutLe(out, 0, 4);
  PutLe(out, static_cast<std::uint32_t>(rowBytes * height), 4);
  for (int i = 0; i < 4; ++i) PutLe(out, 0, 4);
  for (int y = height - 1; y >= 0; --y) {
    const std::uint32_t* row = picture.GetRow(y);
    // Low byte first means blue, green, red; the alpha byte is masked off.
    for (int x = 0; x < width; ++x) PutLe(out, row[x] & 0xFFFFFFu, 3);
    out.append(static_cast<size_t>(rowBytes - width * 3), '\0');
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> MakeEffectPictures() {
  std::vector<std::pair<std::string, std::string>> pictures;
  // A soft white flake.
  pictures.push_back(
      {"Snow.bmp", Picture(32, 32, [](int x, int y) { return Grey(std::sqrt(Spot(x, y, 32))); })});
  // A bubble's rim whose glint turns round over its 8 frames.
  pictures.push_back({"Bubble.bmp", Picture(128, 16, [](int x, int y) {
                        const int frame = x / 16;
                        // The rim is brightest where Spot is 0.25, three quarters of the way out,
                        // and reaches 0 at Spot 0 and 0.5.
                        const double rim = 1.0 - std::abs(Spot(x % 16, y, 16) - 0.25) * 4.0;
                        const double angle = frame * 0.785398163397448;
                        // The small spot's own centre is (3, 3). Frame 0 moves it to (7, 3) and
                        // frame 1 to (5, 5), as the cast cuts 2.83 to 2.
                        const double glint = Spot(x % 16 - static_cast<int>(4 * std::cos(angle)),
                                                  y - static_cast<int>(4 * std::sin(angle)), 6);
                        return Grey(std::max(rim * 0.6, glint), 0.7, 0.9, 1.0);
                      })});
  // A light blue glow.
  pictures.push_back({"Light_Blue.bmp", Picture(32, 32, [](int x, int y) {
                        return Grey(Spot(x, y, 32), 0.4, 0.8, 1.0);
                      })});
  // Grain: 16 tiles of grey dots.
  CNoiseSource noise{12345u};
  pictures.push_back({"Noise.bmp", Picture(1024, 64, [&noise](int, int) {
                        const int value = noise.Next();
                        // About one pixel in eight is lit, with a grey of at most 127: value 808
                        // passes the test and gives 101.
                        return Grey(value % 8 == 0 ? (value >> 3) % 128 / 255.0 : 0.0);
                      })});
  // Ground: a field of green and brown squares.
  pictures.push_back({ShiftJisFromUtf8("地面.bmp"), Picture(256, 256, [](int x, int y) {
                        const bool light = ((x / 32) + (y / 32)) % 2 == 0;
                        return light ? Grey(0.55, 0.5, 0.9, 0.3) : Grey(0.45, 0.8, 0.55, 0.3);
                      })});
  // A sea of clouds: soft bands.
  pictures.push_back({ShiftJisFromUtf8("雲海.bmp"), Picture(256, 256, [](int x, int y) {
                        // The factors are 2 pi / 128 and 2 pi / 64, so whole waves fit into 256
                        // pixels and the picture repeats without a seam.
                        const double wave = std::sin(x * 0.049087385) * std::sin(y * 0.098174770);
                        return Grey(0.6 + 0.35 * wave, 0.85, 0.9, 1.0);
                      })});
  // A starry sky: dark blue with scattered stars.
  CNoiseSource stars{777u};
  pictures.push_back({ShiftJisFromUtf8("星空.bmp"), Picture(256, 256, [&stars](int, int) {
                        return stars.Next() % 61 == 0 ? Grey(1.0) : Grey(0.2, 0.1, 0.15, 0.6);
                      })});
  return pictures;
}
