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

#include <cmath>
#include <string>

#include "demo/demo_canvas.h"

namespace {

using namespace demo_canvas;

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
