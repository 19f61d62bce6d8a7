#pragma once
// What the demo's picture generators share: a canvas of straight colours that paints shapes given
// as coverage functions and saves itself with the engine's own PNG writer, and the signed
// distances of the few shapes the pictures are made of (negative inside), so that edges are
// smooth over one pixel and every picture is the same on every run.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "raster/image_png.h"
#include "raster/surface.h"

namespace demo_canvas {

struct CColour {
  double r, g, b, a;
};

inline CColour Mix(const CColour& x, const CColour& y, double t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}

inline CColour Solid(double r, double g, double b, double a = 255) { return {r, g, b, a}; }

inline auto Flat(const CColour& c) {
  return [c](double, double) { return c; };
}

// A canvas of straight (not premultiplied) colours, 0..255 each.
class CCanvas {
 public:
  CCanvas(int width, int height) : m_width(width), m_height(height), m_pixels(width * height) {}

  int Width() const { return m_width; }
  int Height() const { return m_height; }

  // Paints `colour` over every pixel, scaled by the coverage the function gives (0..1).
  void Paint(const std::function<double(double, double)>& coverage,
             const std::function<CColour(double, double)>& colour) {
    for (int y = 0; y < m_height; ++y) {
      for (int x = 0; x < m_width; ++x) {
        const double cx = x + 0.5;
        const double cy = y + 0.5;
        const double cover = std::clamp(coverage(cx, cy), 0.0, 1.0);
        if (cover <= 0) continue;
        Over(m_pixels[y * m_width + x], colour(cx, cy), cover);
      }
    }
  }

  // Writes the picture; `alpha` keeps the coverage, else every pixel is opaque. The program's
  // name goes into the message of a failed write.
  bool Save(const std::string& path, bool alpha, const char* program = "demo") const {
    CSurface picture;
    if (picture.Create(m_width, m_height) != CSurface::kOk) return false;
    picture.SetHasAlpha(alpha);
    for (int y = 0; y < m_height; ++y) {
      uint32_t* row = picture.GetRow(y);
      for (int x = 0; x < m_width; ++x) {
        const CColour& c = m_pixels[y * m_width + x];
        auto channel = [](double v) {
          return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L));
        };
        row[x] = (channel(alpha ? c.a : 255) << 24) | (channel(c.r) << 16) | (channel(c.g) << 8) |
                 channel(c.b);
      }
    }
    // Packed to decode quickly: the game reads these pictures while a player waits (the title's
    // sky at start), and the larger files cost nothing to speak of.
    const int result = SavePngFile(&picture, CFilePath(path), EPngPacking::QuickToDecode);
    if (result != kPngSaveOk)
      std::fprintf(stderr, "%s: cannot write %s (%d)\n", program, path.c_str(), result);
    return result == kPngSaveOk;
  }

 private:
  static void Over(CColour& under, const CColour& top, double cover) {
    const double a = top.a / 255.0 * cover;
    const double b = under.a / 255.0;
    const double out = a + b * (1 - a);
    if (out <= 0) return;
    auto mix = [&](double t, double u) { return (t * a + u * b * (1 - a)) / out; };
    under = {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), out * 255.0};
  }

  int m_width;
  int m_height;
  std::vector<CColour> m_pixels;
};

// Coverage of a pixel by the inside (negative distance) of a shape, smooth over one pixel.
inline double Inside(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

inline double Circle(double x, double y, double cx, double cy, double r) {
  return std::hypot(x - cx, y - cy) - r;
}

inline double Ellipse(double x, double y, double cx, double cy, double rx, double ry) {
  // Scaled to the smaller radius: near enough for soft shapes of modest eccentricity.
  const double k = std::hypot((x - cx) / rx, (y - cy) / ry);
  return (k - 1) * std::min(rx, ry);
}

inline double RoundRect(double x, double y, double left, double top, double right, double bottom,
                        double radius) {
  const double cx = (left + right) / 2;
  const double cy = (top + bottom) / 2;
  const double qx = std::abs(x - cx) - ((right - left) / 2 - radius);
  const double qy = std::abs(y - cy) - ((bottom - top) / 2 - radius);
  return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) -
         radius;
}

inline double Segment(double x, double y, double ax, double ay, double bx, double by,
                      double width) {
  const double dx = bx - ax;
  const double dy = by - ay;
  const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(x - (ax + t * dx), y - (ay + t * dy)) - width / 2;
}

// How much of what lies under a window shows through its body: the message window and the
// story's frames let the scene through; a question or a menu, whose words must be read over
// anything, is opaque.
enum class Body { kSeeThrough, kOpaque };

// A window, the message window's look, of `width` x `height` at (left, top) of a picture of
// `pictureWidth` x `pictureHeight`; `veil` is the opacity of the dark veil the window lies on
// (0: transparent around the window).
inline bool DrawPanel(const std::string& file, int pictureWidth, int pictureHeight, double left,
                      double top, double width, double height, double veil,
                      const char* program = "demo", Body body = Body::kSeeThrough) {
  CCanvas panel(pictureWidth, pictureHeight);
  if (veil > 0) panel.Paint([](double, double) { return 1.0; }, Flat(Solid(10, 8, 24, veil)));
  const double right = left + width;
  const double bottom = top + height;
  const bool opaque = body == Body::kOpaque;
  panel.Paint(
      [=](double x, double y) { return Inside(RoundRect(x, y, left, top, right, bottom, 18)); },
      [=](double, double y) {
        return Mix(Solid(30, 24, 60, opaque ? 255 : 200), Solid(16, 12, 34, opaque ? 255 : 220),
                   (y - top) / height);
      });
  panel.Paint(
      [=](double x, double y) {
        return Inside(std::abs(RoundRect(x, y, left + 6, top + 6, right - 6, bottom - 6, 14)) -
                      1.5);
      },
      Flat(Solid(252, 230, 200, 230)));
  return panel.Save(file, true, program);
}

// The looks of a plate: at rest, lit (under the pointer or the keys' focus), pressed (or
// locked), unavailable.
enum class Look { kNormal, kLit, kDown, kOff };

// A rounded plate of the size in one of its looks, its corners rounded by `radius`, with the
// cream rim inside its edge.
inline bool DrawPlate(const std::string& file, double width, double height, Look look,
                      double radius, const char* program) {
  CCanvas plate(static_cast<int>(width), static_cast<int>(height));
  CColour top = Solid(96, 80, 150);
  CColour bottom = Solid(52, 40, 96);
  CColour rim = Solid(252, 240, 214);
  if (look == Look::kLit) {
    top = Solid(255, 206, 150);
    bottom = Solid(224, 120, 140);
  } else if (look == Look::kDown) {
    top = Solid(200, 96, 128);
    bottom = Solid(120, 48, 96);
  } else if (look == Look::kOff) {
    top = Solid(70, 66, 84, 200);
    bottom = Solid(44, 40, 56, 200);
    rim = Solid(150, 144, 160, 200);
  }
  plate.Paint(
      [=](double x, double y) { return Inside(RoundRect(x, y, 0, 0, width, height, radius)); },
      [&](double, double y) { return Mix(top, bottom, y / height); });
  plate.Paint(
      [=](double x, double y) {
        return Inside(std::abs(RoundRect(x, y, 2, 2, width - 2, height - 2, radius - 2)) - 1);
      },
      Flat(rim));
  return plate.Save(file, true, program);
}

}  // namespace demo_canvas
