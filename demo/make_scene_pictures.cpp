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
//   Names.png        300 x 310, opaque inside its rounded edge: the window of the name choice.
// With "story" after the folder, the story's pictures (the Image archive): the backgrounds
// bg_sky.png, bg_town.png (transparent above) and bg_night.png; the sprites ch_mio.png,
// ch_mio_smile.png and ch_ren.png (240 x 400); the event pictures cg01.png (the two on the hill at
// sunset), cg02.png (the heroine under her umbrella in the rain) and cg02b.png (the same street
// once the rain has stopped, under the stars); the message window win_message.png (760 x 150), the
// speaker's plate win_name.png and the choices' plates choice.png and choice_focus.png (300 x 48).
// With "menu", the play screen's layout pictures (General/Menu): the control bar ctl_bar.png, its
// buttons' plates ctl.png, ctl_focus.png and ctl_off.png, the icons icon_wait.png,
// icon_question.png and icon_save.png, the system menu's and the quick menu's panels menu.png and
// quick.png with their items' plates item.png, item_focus.png and item_off.png (unavailable), the
// quick saves' plate qitem.png and its lit form qitem_focus.png (their corners clear of the
// save's thumbnail), and the caution box caution.png.
//
//   demo_scene_pictures OUTPUT-FOLDER [story|menu]
//
// Every shape is a signed distance, so edges are smooth over one pixel, and every picture is
// the same on every run.

#include <cmath>
#include <string>

#include "demo/demo_canvas.h"

namespace {

using namespace demo_canvas;

bool DrawSky(const std::string& file) {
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
  return sky.Save(file, false);
}

bool DrawTown(const std::string& file) {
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
  return town.Save(file, true);
}

// How a figure looks: the colours of hair and clothes, and whether the hair is short.
struct CFigure {
  CColour hair;
  CColour dress;
  bool shortHair;
};

constexpr CFigure kMio = {{94, 52, 88, 255}, {70, 96, 170, 255}, false};
constexpr CFigure kRen = {{46, 50, 70, 255}, {72, 128, 96, 255}, true};

// A figure of 240 x 400, calm or smiling with closed eyes.
bool DrawFigure(const std::string& file, const CFigure& figure, bool smiling) {
  CCanvas girl(240, 400);
  const CColour skin = Solid(250, 222, 204);
  const CColour hair = figure.hair;
  const CColour dress = figure.dress;
  const CColour line = Solid(60, 36, 52);
  // Hair behind, dress, neck, face, fringe.
  const double hairBack = figure.shortHair ? 80 : 110;
  girl.Paint(
      [=](double x, double y) {
        return Inside(Ellipse(x, y, 120, 150 - (110 - hairBack) / 2, 84, hairBack));
      },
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
  return girl.Save(file, true);
}

bool DrawGirl(const std::string& folder, bool smiling) {
  return DrawFigure(folder + (smiling ? "/GirlSmile.png" : "/Girl.png"), kMio, smiling);
}

// A rounded plate of `width` x `height`, the button's normal look or its lit one.
// A plate of the story's screens in one of its looks, its corners rounded by `radius`, or by half
// its height when that is 0.
bool DrawPlate(const std::string& file, double width, double height, Look look, double radius = 0) {
  return DrawPlate(file, width, height, look, radius > 0 ? radius : height / 2 - 2, "demo");
}

// A small generator of numbers in [0, 1), the same on every run: where the stars and the drops
// fall.
class CScatter {
 public:
  explicit CScatter(uint32_t seed) : m_state(seed) {}
  double Next() {
    m_state = m_state * 1664525u + 1013904223u;
    return (m_state >> 8) / 16777216.0;
  }

 private:
  uint32_t m_state;
};

// A night sky of 800 x 600: deep blue to violet, a moon and stars.
void PaintNight(CCanvas& night, uint32_t seed) {
  night.Paint([](double, double) { return 1.0; },
              [](double, double y) {
                return Mix(Solid(10, 14, 40), Solid(70, 44, 96), std::min(1.0, y / 600));
              });
  CScatter scatter(seed);
  for (int i = 0; i < 90; ++i) {
    const double sx = scatter.Next() * 800;
    const double sy = scatter.Next() * 380;
    const double r = 0.6 + scatter.Next() * 1.2;
    night.Paint([=](double x, double y) { return Inside(Circle(x, y, sx, sy, r)); },
                Flat(Solid(255, 250, 230, 220)));
  }
  night.Paint([](double x, double y) { return 0.3 * Inside(Circle(x, y, 640, 110, 60) / 20); },
              Flat(Solid(255, 250, 220)));
  night.Paint([](double x, double y) { return Inside(Circle(x, y, 640, 110, 34)); },
              Flat(Solid(255, 250, 226)));
}

// Hills and roofs in one dark colour across the bottom, with lit windows.
void PaintStreet(CCanvas& street, const CColour& dark) {
  street.Paint([](double x, double y) { return Inside(470 + 26 * std::sin(x / 80 + 0.4) - y); },
               Flat(Mix(dark, Solid(60, 50, 90), 0.4)));
  constexpr double kRoofs[][3] = {{40, 120, 90}, {180, 100, 120}, {560, 110, 100}, {690, 90, 70}};
  for (const auto& r : kRoofs) {
    street.Paint(
        [&r](double x, double y) {
          return Inside(RoundRect(x, y, r[0], 560 - r[2], r[0] + r[1], 640, 3));
        },
        Flat(dark));
    street.Paint(
        [&r](double x, double y) {
          return Inside(RoundRect(x, y, r[0] + r[1] * 0.3, 560 - r[2] * 0.7, r[0] + r[1] * 0.3 + 14,
                                  560 - r[2] * 0.7 + 16, 1));
        },
        Flat(Solid(255, 214, 120)));
  }
}

// A figure seen from afar: head and body as one dark shape standing at (x, ground).
void PaintWalker(CCanvas& canvas, double feetX, double ground, double height, const CColour& c) {
  const double head = height * 0.16;
  canvas.Paint(
      [=](double x, double y) {
        const double body = RoundRect(x, y, feetX - height * 0.14, ground - height * 0.78,
                                      feetX + height * 0.14, ground, height * 0.08);
        return Inside(std::min(body, Circle(x, y, feetX, ground - height + head, head)));
      },
      Flat(c));
}

// Rain: slanted streaks over the whole picture.
void PaintRain(CCanvas& canvas, uint32_t seed) {
  CScatter scatter(seed);
  for (int i = 0; i < 160; ++i) {
    const double rx = scatter.Next() * 860;
    const double ry = scatter.Next() * 620;
    const double length = 18 + scatter.Next() * 20;
    canvas.Paint(
        [=](double x, double y) {
          return 0.5 * Inside(Segment(x, y, rx, ry, rx - length * 0.3, ry + length, 1.2));
        },
        Flat(Solid(200, 214, 255)));
  }
}

// The endings' pictures.
bool DrawEndingPictures(const std::string& folder) {
  // cg01: the two on the hill at sunset, the sun behind them.
  CCanvas sunset(800, 600);
  sunset.Paint([](double, double) { return 1.0; },
               [](double, double y) {
                 return Mix(Solid(70, 50, 120), Solid(255, 170, 110), std::min(1.0, y / 420));
               });
  sunset.Paint([](double x, double y) { return 0.4 * Inside(Circle(x, y, 400, 380, 150) / 50); },
               Flat(Solid(255, 230, 160)));
  sunset.Paint([](double x, double y) { return Inside(Circle(x, y, 400, 380, 80)); },
               Flat(Solid(255, 240, 200)));
  sunset.Paint([](double x, double y) { return Inside(420 + 0.0006 * (x - 400) * (x - 400) - y); },
               Flat(Solid(60, 40, 70)));
  PaintWalker(sunset, 370, 424, 110, Solid(40, 26, 50));
  PaintWalker(sunset, 430, 424, 124, Solid(40, 26, 50));
  sunset.Paint([](double x, double y) { return Inside(Segment(x, y, 382, 370, 418, 372, 5)); },
               Flat(Solid(40, 26, 50)));
  // cg02: the heroine under her umbrella in the rain; cg02b: the same street, the rain gone.
  CCanvas rain(800, 600);
  PaintNight(rain, 11);
  rain.Paint([](double, double) { return 0.7; }, Flat(Solid(30, 36, 60)));
  PaintStreet(rain, Solid(20, 18, 34));
  PaintWalker(rain, 400, 560, 220, Solid(70, 96, 170));
  rain.Paint(
      [](double x, double y) { return Inside(std::max(Circle(x, y, 400, 380, 110), y - 380)); },
      Flat(Solid(200, 70, 90)));
  rain.Paint([](double x, double y) { return Inside(Segment(x, y, 400, 380, 400, 470, 4)); },
             Flat(Solid(60, 40, 50)));
  PaintRain(rain, 5);
  CCanvas stars(800, 600);
  PaintNight(stars, 11);
  PaintStreet(stars, Solid(20, 18, 34));
  PaintWalker(stars, 380, 560, 220, Solid(70, 96, 170));
  PaintWalker(stars, 450, 560, 236, Solid(72, 128, 96));
  return sunset.Save(folder + "/cg01.png", false) && rain.Save(folder + "/cg02.png", false) &&
         stars.Save(folder + "/cg02b.png", false);
}

bool DrawStory(const std::string& folder) {
  CCanvas night(800, 600);
  PaintNight(night, 3);
  PaintStreet(night, Solid(24, 20, 40));
  return DrawSky(folder + "/bg_sky.png") && DrawTown(folder + "/bg_town.png") &&
         night.Save(folder + "/bg_night.png", false) &&
         DrawFigure(folder + "/ch_mio.png", kMio, false) &&
         DrawFigure(folder + "/ch_mio_smile.png", kMio, true) &&
         DrawFigure(folder + "/ch_ren.png", kRen, false) && DrawEndingPictures(folder) &&
         DrawPanel(folder + "/win_message.png", 760, 150, 0, 0, 760, 150, 0) &&
         DrawPanel(folder + "/win_name.png", 160, 36, 0, 0, 160, 36, 0) &&
         DrawPlate(folder + "/choice.png", 300, 48, Look::kNormal) &&
         DrawPlate(folder + "/choice_focus.png", 300, 48, Look::kLit);
}

// A small icon of 24 x 24: a downward triangle (the wait), a question mark's disc, a floppy's
// square (the save).
bool DrawIcon(const std::string& file, int shape) {
  CCanvas icon(24, 24);
  const CColour gold = Solid(255, 226, 150);
  if (shape == 0) {
    icon.Paint(
        [](double x, double y) {
          return Inside(std::max(6 - y, (std::abs(x - 12) - (18 - y) * 0.6) / 1.17));
        },
        Flat(gold));
  } else if (shape == 1) {
    icon.Paint([](double x, double y) { return Inside(Circle(x, y, 12, 12, 10)); }, Flat(gold));
    icon.Paint(
        [](double x, double y) {
          return Inside(std::abs(Circle(x, y, 12, 10, 4)) - 1.4 + std::max(0.0, y - 11));
        },
        Flat(Solid(60, 40, 90)));
    icon.Paint([](double x, double y) { return Inside(Circle(x, y, 12, 17, 1.6)); },
               Flat(Solid(60, 40, 90)));
  } else {
    icon.Paint([](double x, double y) { return Inside(RoundRect(x, y, 3, 3, 21, 21, 2)); },
               Flat(gold));
    icon.Paint([](double x, double y) { return Inside(RoundRect(x, y, 7, 4, 17, 10, 1)); },
               Flat(Solid(60, 40, 90)));
  }
  return icon.Save(file, true);
}

bool DrawMenu(const std::string& folder) {
  CCanvas bar(800, 32);
  bar.Paint(
      [](double, double) { return 1.0; },
      [](double, double y) { return Mix(Solid(20, 16, 40, 120), Solid(10, 8, 24, 200), y / 32); });
  return bar.Save(folder + "/ctl_bar.png", true) &&
         DrawPlate(folder + "/ctl.png", 88, 24, Look::kNormal) &&
         DrawPlate(folder + "/ctl_focus.png", 88, 24, Look::kLit) &&
         DrawPlate(folder + "/ctl_off.png", 88, 24, Look::kOff) &&
         DrawIcon(folder + "/icon_wait.png", 0) && DrawIcon(folder + "/icon_question.png", 1) &&
         DrawIcon(folder + "/icon_save.png", 2) &&
         DrawPanel(folder + "/menu.png", 300, 440, 0, 0, 300, 440, 0, "demo", Body::kOpaque) &&
         DrawPanel(folder + "/quick.png", 240, 330, 0, 0, 240, 330, 0, "demo", Body::kOpaque) &&
         DrawPlate(folder + "/item.png", 200, 36, Look::kNormal) &&
         DrawPlate(folder + "/item_focus.png", 200, 36, Look::kLit) &&
         DrawPlate(folder + "/item_off.png", 200, 36, Look::kOff) &&
         DrawPlate(folder + "/qitem.png", 200, 40, Look::kNormal, 8) &&
         DrawPlate(folder + "/qitem_focus.png", 200, 40, Look::kLit, 8) &&
         DrawPanel(folder + "/caution.png", 440, 160, 0, 0, 440, 160, 0, "demo", Body::kOpaque);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string set = argc == 3 ? argv[2] : "";
  if (argc < 2 || argc > 3 || (argc == 3 && set != "story" && set != "menu")) {
    std::fprintf(stderr, "usage: demo_scene_pictures OUTPUT-FOLDER [story|menu]\n");
    return 2;
  }
  const std::string folder = argv[1];
  if (set == "story") return DrawStory(folder) ? 0 : 1;
  if (set == "menu") return DrawMenu(folder) ? 0 : 1;
  const bool written =
      DrawSky(folder + "/Sky.png") && DrawTown(folder + "/Town.png") && DrawGirl(folder, false) &&
      DrawGirl(folder, true) && DrawPanel(folder + "/Window.png", 760, 150, 0, 0, 760, 150, 0) &&
      DrawPlate(folder + "/Plate.png", 220, 48, Look::kNormal) &&
      DrawPlate(folder + "/PlateFocus.png", 220, 48, Look::kLit) &&
      DrawPlate(folder + "/Tab.png", 96, 36, Look::kNormal) &&
      DrawPlate(folder + "/TabFocus.png", 96, 36, Look::kLit) &&
      DrawPanel(folder + "/History.png", 800, 600, 60, 40, 680, 520, 150) &&
      DrawPanel(folder + "/Names.png", 300, 310, 0, 0, 300, 310, 0, "demo", Body::kOpaque);
  return written ? 0 : 1;
}
