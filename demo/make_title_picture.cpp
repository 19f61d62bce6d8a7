// Draws the demo's logo, "Velmora.png": a 300 x 160 opaque picture with a violet-to-rose
// gradient, a light frame, a large "V" and a few stars, and writes it with the engine's own
// PNG writer.
//
//   demo_title_picture OUTPUT.png

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "foundation/file_path.h"
#include "raster/image_png.h"
#include "raster/surface.h"

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 160;
constexpr int kFrame = 4;
constexpr double kStrokeHalfWidth = 9.0;

struct CColour {
  double r, g, b;
};
constexpr CColour kTop{59, 28, 107};
constexpr CColour kBottom{224, 96, 138};
constexpr CColour kLight{252, 240, 214};

uint32_t Pack(const CColour& c) {
  auto channel = [](double v) {
    return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L));
  };
  return 0xFF000000u | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

CColour Mix(const CColour& a, const CColour& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Distance from (x, y) to the segment (ax, ay)-(bx, by).
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by) {
  const double dx = bx - ax;
  const double dy = by - ay;
  const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// How much of the light colour covers the pixel centre: the V's two strokes, antialiased over a
// pixel, and the stars.
double Light(int px, int py) {
  const double x = px + 0.5;
  const double y = py + 0.5;
  const double stroke =
      std::min(SegmentDistance(x, y, 110, 36, 150, 126), SegmentDistance(x, y, 150, 126, 190, 36));
  double cover = std::clamp(kStrokeHalfWidth + 0.5 - stroke, 0.0, 1.0);
  constexpr int kStars[][2] = {{40, 40}, {62, 112}, {238, 48}, {262, 118}, {214, 86}, {86, 74}};
  for (const auto& star : kStars)
    cover = std::max(cover, std::clamp(2.5 - std::hypot(x - star[0], y - star[1]), 0.0, 1.0));
  return cover;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo_title_picture OUTPUT.png\n");
    return 2;
  }
  CSurface picture;
  if (picture.Create(kWidth, kHeight) != CSurface::kOk) return 1;
  for (int y = 0; y < kHeight; ++y) {
    const CColour background = Mix(kTop, kBottom, static_cast<double>(y) / (kHeight - 1));
    uint32_t* row = picture.GetRow(y);
    for (int x = 0; x < kWidth; ++x) {
      const bool frame = x < kFrame || y < kFrame || x >= kWidth - kFrame || y >= kHeight - kFrame;
      row[x] = Pack(frame ? kLight : Mix(background, kLight, Light(x, y)));
    }
  }
  const int result = SavePngFile(&picture, CFilePath(argv[1]));
  if (result != kPngSaveOk) {
    std::fprintf(stderr, "demo_title_picture: cannot write %s (%d)\n", argv[1], result);
    return 1;
  }
  return 0;
}
