// Draws the pictures of the demo's scene and writes them with the engine's own PNG writer into
// the folder given:
//   Sky.png          800 x 600, opaque: an evening sky with a low sun and soft clouds;
//   Town.png         800 x 600, transparent above: hills and houses with lit windows;
//   Girl.png         240 x 400, transparent around: the heroine, calm;
//   GirlSmile.png    the same, smiling with closed eyes;
//   Window.png       760 x 150, partly transparent: the frame of the message window;
//   Plate.png        220 x 48: a button's plate, and PlateFocus.png, its lit form;
//   Tab.png          96 x 36: the small plate of the message history's button, and TabFocus.png;
//   History.png      800 x 600: the message history, a window over a veil that dims the scene;
//   Names.png        300 x 310, partly transparent: the window of the name choice.
//
//   demo_scene_pictures OUTPUT-FOLDER
//
// Every shape is a signed distance, so edges are smooth over one pixel, and every picture is
// the same on every run.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "foundation/file_path.h"
#include "raster/image_png.h"
#include "raster/surface.h"

namespace {

struct CColour {
  double r, g, b, a;
};

CColour Mix(const CColour& x, const CColour& y, double t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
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

  bool Save(const std::string& path, bool alpha) const {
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
    const int result = SavePngFile(&picture, CFilePath(path));
    if (result != kPngSaveOk)
      std::fprintf(stderr, "demo_scene_pictures: cannot write %s (%d)\n", path.c_str(), result);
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
double Inside(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

double Circle(double x, double y, double cx, double cy, double r) {
  return std::hypot(x - cx, y - cy) - r;
}

double Ellipse(double x, double y, double cx, double cy, double rx, double ry) {
  // Scaled to the smaller radius: near enough for soft shapes of modest eccentricity.
  const double k = std::hypot((x - cx) / rx, (y - cy) / ry);
  return (k - 1) * std::min(rx, ry);
}

double RoundRect(double x, double y, double left, double top, double right, double bottom,
                 double radius) {
  const double cx = (left + right) / 2;
  const double cy = (top + bottom) / 2;
  const double qx = std::abs(x - cx) - ((right - left) / 2 - radius);
  const double qy = std::abs(y - cy) - ((bottom - top) / 2 - radius);
  return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) -
         radius;
}

double Segment(double x, double y, double ax, double ay, double bx, double by, double width) {
  const double dx = bx - ax;
  const double dy = by - ay;
  const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(x - (ax + t * dx), y - (ay + t * dy)) - width / 2;
}

CColour Solid(double r, double g, double b, double a = 255) { return {r, g, b, a}; }

auto Flat(const CColour& c) {
  return [c](double, double) { return c; };
}

bool DrawSky(const std::string& folder) {
  CCanvas sky(800, 600);
  const CColour top = Solid(38, 44, 96);
  const CColour middle = Solid(196, 110, 140);
  const CColour low = Solid(252, 196, 128);
  sky.Paint([](double, double) { return 1.0; },
            [&](double, double y) {
              const double t = y / 600;
              return t < 0.55 ? Mix(top, middle, t / 0.55) : Mix(middle, low, (t - 0.55) / 0.45);
            });
  // The sun, low over the hills, with a glow.
  sky.Paint([](double x, double y) { return 0.35 * Inside(Circle(x, y, 560, 420, 90) / 40); },
            Flat(Solid(255, 232, 170)));
  sky.Paint([](double x, double y) { return Inside(Circle(x, y, 560, 420, 46)); },
            Flat(Solid(255, 244, 214)));
  // Clouds: rows of overlapping soft ellipses.
  constexpr double kClouds[][4] = {{140, 120, 90, 22},  {210, 110, 70, 26}, {270, 126, 80, 18},
                                   {520, 190, 110, 20}, {610, 178, 70, 24}, {380, 260, 120, 14}};
  for (const auto& c : kClouds) {
    sky.Paint([&c](double x,
                   double y) { return 0.55 * Inside(Ellipse(x, y, c[0], c[1], c[2], c[3]) / 6); },
              Flat(Solid(255, 226, 236)));
  }
  return sky.Save(folder + "/Sky.png", false);
}

bool DrawTown(const std::string& folder) {
  CCanvas town(800, 600);
  // Far hills, then near hills, each a wave over the picture's bottom.
  town.Paint([](double x, double y) { return Inside(440 + 30 * std::sin(x / 90) - y); },
             Flat(Solid(92, 70, 120)));
  town.Paint([](double x, double y) { return Inside(500 + 22 * std::sin(x / 60 + 1.3) - y); },
             Flat(Solid(52, 40, 78)));
  // Houses: a body and a roof each, with two lit windows.
  constexpr double kHouses[][3] = {{90, 70, 60}, {200, 90, 76}, {610, 80, 64}, {700, 60, 52}};
  for (const auto& h : kHouses) {
    const double left = h[0];
    const double width = h[1];
    const double height = h[2];
    const double ground = 520;
    const double eaves = ground - height;
    const double apex = eaves - width * 0.45;
    const double slope = width * 0.62 / (eaves - apex);
    town.Paint(
        [=](double x, double y) {
          const double body = RoundRect(x, y, left, eaves, left + width, ground + 40, 2);
          const double roof = std::max(
              {apex - y, y - eaves - 1,
               (std::abs(x - (left + width / 2)) - (y - apex) * slope) / std::hypot(1.0, slope)});
          return Inside(std::min(body, roof));
        },
        Flat(Solid(36, 28, 52)));
    for (int w = 0; w < 2; ++w) {
      const double wx = left + width * (0.25 + 0.4 * w);
      town.Paint(
          [=](double x, double y) {
            return Inside(
                RoundRect(x, y, wx, ground - height * 0.6, wx + 12, ground - height * 0.6 + 14, 1));
          },
          Flat(Solid(255, 214, 120)));
    }
  }
  return town.Save(folder + "/Town.png", true);
}

bool DrawGirl(const std::string& folder, bool smiling) {
  CCanvas girl(240, 400);
  const CColour skin = Solid(250, 222, 204);
  const CColour hair = Solid(94, 52, 88);
  const CColour dress = Solid(70, 96, 170);
  const CColour line = Solid(60, 36, 52);
  // Hair behind, dress, neck, face, fringe.
  girl.Paint([](double x, double y) { return Inside(Ellipse(x, y, 120, 150, 84, 110)); },
             Flat(hair));
  girl.Paint(
      [](double x, double y) {
        const double half = 40 + (y - 230) * 0.45;
        return Inside(std::max({std::abs(x - 120) - half, 230 - y, y - 400}));
      },
      Flat(dress));
  girl.Paint([](double x, double y) { return Inside(RoundRect(x, y, 106, 190, 134, 240, 8)); },
             Flat(skin));
  girl.Paint([](double x, double y) { return Inside(Ellipse(x, y, 120, 130, 62, 72)); },
             Flat(skin));
  girl.Paint(
      [](double x, double y) {
        return Inside(std::max(Ellipse(x, y, 120, 96, 70, 52), y - 100 - 10 * std::sin(x / 9)));
      },
      Flat(hair));
  // Eyes: open dark ovals, or closed arcs when smiling.
  for (const double ex : {96.0, 144.0}) {
    if (smiling) {
      girl.Paint(
          [ex](double x, double y) {
            return Inside(std::abs(Circle(x, y, ex, 140, 10)) - 1.6 + std::max(0.0, 136 - y));
          },
          Flat(line));
    } else {
      girl.Paint([ex](double x, double y) { return Inside(Ellipse(x, y, ex, 134, 7, 11)); },
                 Flat(Solid(64, 40, 90)));
      girl.Paint([ex](double x, double y) { return Inside(Circle(x, y, ex + 2, 130, 2.5)); },
                 Flat(Solid(255, 255, 255)));
    }
  }
  // Cheeks, and the mouth: a short line, or an open smile.
  for (const double cx : {88.0, 152.0}) {
    girl.Paint([cx](double x, double y) { return 0.45 * Inside(Ellipse(x, y, cx, 158, 11, 6)); },
               Flat(Solid(240, 140, 150)));
  }
  if (smiling) {
    girl.Paint([](double x,
                  double y) { return Inside(std::max(Ellipse(x, y, 120, 166, 14, 11), 166 - y)); },
               Flat(Solid(200, 80, 96)));
  } else {
    girl.Paint([](double x, double y) { return Inside(Segment(x, y, 112, 172, 128, 172, 2.4)); },
               Flat(line));
  }
  return girl.Save(folder + (smiling ? "/GirlSmile.png" : "/Girl.png"), true);
}

// A rounded plate of `width` x `height`, the button's normal look or its lit one.
bool DrawPlate(const std::string& file, double width, double height, bool focus) {
  CCanvas plate(static_cast<int>(width), static_cast<int>(height));
  const CColour top = focus ? Solid(255, 206, 150) : Solid(96, 80, 150);
  const CColour bottom = focus ? Solid(224, 120, 140) : Solid(52, 40, 96);
  const double radius = height / 2 - 2;
  plate.Paint(
      [=](double x, double y) { return Inside(RoundRect(x, y, 0, 0, width, height, radius)); },
      [&](double, double y) { return Mix(top, bottom, y / height); });
  plate.Paint(
      [=](double x, double y) {
        return Inside(std::abs(RoundRect(x, y, 2, 2, width - 2, height - 2, radius - 2)) - 1);
      },
      Flat(Solid(252, 240, 214)));
  return plate.Save(file, true);
}

// A window, the message window's look, of `width` x `height` at (left, top) of a picture of
// `pictureWidth` x `pictureHeight`; `veil` is the opacity of the dark veil the window lies on
// (0: transparent around the window).
bool DrawPanel(const std::string& file, int pictureWidth, int pictureHeight, double left,
               double top, double width, double height, double veil) {
  CCanvas panel(pictureWidth, pictureHeight);
  if (veil > 0) panel.Paint([](double, double) { return 1.0; }, Flat(Solid(10, 8, 24, veil)));
  const double right = left + width;
  const double bottom = top + height;
  panel.Paint(
      [=](double x, double y) { return Inside(RoundRect(x, y, left, top, right, bottom, 18)); },
      [=](double, double y) {
        return Mix(Solid(30, 24, 60, 200), Solid(16, 12, 34, 220), (y - top) / height);
      });
  panel.Paint(
      [=](double x, double y) {
        return Inside(std::abs(RoundRect(x, y, left + 6, top + 6, right - 6, bottom - 6, 14)) -
                      1.5);
      },
      Flat(Solid(252, 230, 200, 230)));
  return panel.Save(file, true);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo_scene_pictures OUTPUT-FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const bool written = DrawSky(folder) && DrawTown(folder) && DrawGirl(folder, false) &&
                       DrawGirl(folder, true) &&
                       DrawPanel(folder + "/Window.png", 760, 150, 0, 0, 760, 150, 0) &&
                       DrawPlate(folder + "/Plate.png", 220, 48, false) &&
                       DrawPlate(folder + "/PlateFocus.png", 220, 48, true) &&
                       DrawPlate(folder + "/Tab.png", 96, 36, false) &&
                       DrawPlate(folder + "/TabFocus.png", 96, 36, true) &&
                       DrawPanel(folder + "/History.png", 800, 600, 60, 40, 680, 520, 150) &&
                       DrawPanel(folder + "/Names.png", 300, 310, 0, 0, 300, 310, 0);
  return written ? 0 : 1;
}
