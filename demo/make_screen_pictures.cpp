// Draws the pictures of the demo's game screens other than the play screen and writes them with
// the engine's own PNG writer into the folder given, one screen at a time:
//   saveload  the save and load screen: back.png (800 x 600, opaque), the empty slots'
//             thumb_play.png and thumb_quick.png (114 x 84), the panel's frame, its lit, marked
//             and shaded forms (128 x 98), button and tab plates with their lit and pressed
//             forms, the question's veil and box, the hint bar and the detail plate;
//   backlog   the message history: back.png (800 x 600, a veil with the history's window, laid
//             over the scene), title.png (the ribbon under a title), border.png (the line between
//             chapters), the slider's bar and head pieces, the close button and the arrows;
//   hide      the hide screen's mark, hide_mark.png;
//   gallery   the gallery: back.png, the mode, page and control buttons, the CG and music
//             panels with their lit and locked forms, m00.png (a locked piece's title), the
//             pieces' titles music01.png and music02.png, the thumbnails of the two event
//             pictures and the two scenes, the equalizer's bar, the position slider's pieces,
//             the question's veil and box.
//
//   demo_screen_pictures SCREEN OUTPUT-FOLDER
//
// Words in a picture (the pieces' titles) are drawn from the system's gothic face through the
// font layer, as the engine draws a system face.

#include <cmath>
#include <cstdio>
#include <string>

#include "demo/demo_canvas.h"
#include "platform/sjis_conversion.h"
#include "tools/raster_font_writer/raster_font_writer.h"

namespace {

using namespace demo_canvas;

constexpr const char* kProgram = "demo_screen_pictures";

// The demo's palette: the title's dusk purples, a warm light, the cream rim.
const CColour kRim = Solid(252, 240, 214);
const CColour kDeep = Solid(20, 16, 44);

bool Save(const CCanvas& canvas, const std::string& file, bool alpha = true) {
  return canvas.Save(file, alpha, kProgram);
}

// A plate of the screens in one of its looks, its corners rounded by half its height (at most 12).
bool DrawPlate(const std::string& file, double width, double height, Look look) {
  return DrawPlate(file, width, height, look, std::min(height / 2 - 2, 12.0), kProgram);
}

// A plate's three looks: name.png, name_lit.png, name_down.png.
bool DrawPlates(const std::string& folder, const std::string& name, double width, double height) {
  return DrawPlate(folder + "/" + name + ".png", width, height, Look::kNormal) &&
         DrawPlate(folder + "/" + name + "_lit.png", width, height, Look::kLit) &&
         DrawPlate(folder + "/" + name + "_down.png", width, height, Look::kDown);
}

// A frame of the size: a rounded line of the thickness in the colour, with an optional fill.
bool DrawFrame(const std::string& file, double width, double height, double thickness,
               const CColour& line, const CColour& fill) {
  CCanvas frame(static_cast<int>(width), static_cast<int>(height));
  const double half = thickness / 2;
  if (fill.a > 0) {
    frame.Paint([=](double x, double y) { return Inside(RoundRect(x, y, 0, 0, width, height, 6)); },
                Flat(fill));
  }
  frame.Paint(
      [=](double x, double y) {
        return Inside(std::abs(RoundRect(x, y, half, half, width - half, height - half, 6)) - half);
      },
      Flat(line));
  return Save(frame, file);
}

// A window like the message window's (the scene's own drawing).
bool DrawWindow(const std::string& file, int pictureWidth, int pictureHeight, double left,
                double top, double width, double height, double veil,
                Body body = Body::kSeeThrough) {
  return DrawPanel(file, pictureWidth, pictureHeight, left, top, width, height, veil, kProgram,
                   body);
}

// A screen's backdrop: a dusk gradient, soft light low on the left, a band at the head and at the
// foot for the screen's title and buttons.
bool DrawBackdrop(const std::string& file, const CColour& top, const CColour& bottom) {
  CCanvas back(800, 600);
  back.Paint([](double, double) { return 1.0; },
             [&](double, double y) { return Mix(top, bottom, y / 600); });
  back.Paint(
      [](double x, double y) { return 0.35 * std::exp(-std::hypot(x - 140, y - 470) / 260); },
      Flat(Solid(255, 170, 130)));
  for (double band : {0.0, 530.0}) {
    back.Paint([=](double, double y) { return y >= band && y < band + 70 ? 1.0 : 0.0; },
               Flat(Solid(12, 10, 30, 150)));
    back.Paint([=](double, double y) { return Inside(std::abs(y - (band == 0 ? 70 : 530)) - 0.5); },
               Flat(Solid(252, 230, 200, 160)));
  }
  return Save(back, file, false);
}

// A thumbnail of 120 x 90 that stands for a scene: a sky from `high` to `low`, a round light
// and a dark line of hills.
bool DrawThumbnail(const std::string& file, int width, int height, const CColour& high,
                   const CColour& low, const CColour& light, double lightX, double lightY) {
  CCanvas thumb(width, height);
  thumb.Paint([](double, double) { return 1.0; },
              [&](double, double y) { return Mix(high, low, y / height); });
  thumb.Paint([=](double x, double y) { return Inside(Circle(x, y, lightX, lightY, 9)); },
              Flat(light));
  thumb.Paint(
      [=](double x, double y) {
        const double ground = height * 0.72 + 6 * std::sin(x / width * 5.0);
        return Inside(ground - y);
      },
      Flat(Solid(24, 20, 40)));
  return Save(thumb, file, false);
}

// The placeholder of an empty slot: a muted plate with a ring (a numbered save) or a ring with a
// bolt through it (a quick save).
bool DrawEmptySlot(const std::string& file, bool quick) {
  CCanvas slot(114, 84);
  const CColour top = quick ? Solid(70, 84, 96) : Solid(64, 58, 96);
  const CColour bottom = quick ? Solid(40, 50, 60) : Solid(34, 30, 60);
  slot.Paint([](double, double) { return 1.0; },
             [&](double, double y) { return Mix(top, bottom, y / 84); });
  slot.Paint([](double x, double y) { return Inside(std::abs(Circle(x, y, 57, 42, 16)) - 1.5); },
             Flat(Solid(200, 190, 220, 160)));
  if (quick) {
    slot.Paint([](double x, double y) { return Inside(Segment(x, y, 62, 26, 52, 44, 3)); },
               Flat(Solid(250, 220, 140)));
    slot.Paint([](double x, double y) { return Inside(Segment(x, y, 52, 44, 62, 40, 3)); },
               Flat(Solid(250, 220, 140)));
    slot.Paint([](double x, double y) { return Inside(Segment(x, y, 62, 40, 52, 58, 3)); },
               Flat(Solid(250, 220, 140)));
  }
  return Save(slot, file, false);
}

// The words in the system's gothic face at the size, in the colour, with a dark shadow one pixel
// down and right, laid from (x, y) on.
bool DrawWords(CCanvas& canvas, const std::string& words, int size, double x, double y,
               const CColour& colour) {
  CRasterFaceOptions options;
  options.face = platform::ShiftJisFromUtf8("ＭＳ ゴシック");
  options.sizes = {size};
  options.depth = 4;
  const std::string sjis = platform::ShiftJisFromUtf8(words);
  std::vector<unsigned> codes;
  for (size_t i = 0; i < sjis.size(); ++i) {
    const auto byte = static_cast<unsigned char>(sjis[i]);
    const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    if (lead && i + 1 < sjis.size()) {
      codes.push_back(byte * 256u + static_cast<unsigned char>(sjis[++i]));
    } else {
      codes.push_back(byte);
    }
  }
  options.codes = codes;
  const CRasterFontSource font = RenderRasterFace(options);
  if (font.sizes.empty()) {
    std::fprintf(stderr, "%s: the gothic face cannot be drawn\n", kProgram);
    return false;
  }
  const CRasterSizeSource& drawn = font.sizes.front();
  const int rows = static_cast<int>(drawn.size);
  double penX = x;
  for (unsigned code : codes) {
    const auto found = drawn.glyphs.find(code);
    if (found == drawn.glyphs.end()) continue;
    const CRasterGlyphBitmap& glyph = found->second;
    const int left = static_cast<int>(penX);
    const int width = glyph.width;
    auto cover = [&, left, width](double dx, double dy) {
      const int column = static_cast<int>(std::floor(dx)) - left;
      const int row = static_cast<int>(std::floor(dy - y));
      if (column < 0 || column >= width || row < 0 || row >= rows) return 0.0;
      return glyph.coverage[static_cast<size_t>(row * width + column)] / 255.0;
    };
    canvas.Paint([&](double px, double py) { return cover(px - 1, py - 1); },
                 Flat(Solid(20, 12, 36, 200)));
    canvas.Paint(cover, Flat(colour));
    penX += width;
  }
  return true;
}

// A piece's title on its ribbon (326 x 30): a note and the words; a locked piece shows question
// marks, dim.
bool DrawMusicTitle(const std::string& file, const std::string& words, bool locked) {
  CCanvas title(326, 30);
  title.Paint([](double x, double y) { return Inside(RoundRect(x, y, 0, 0, 326, 30, 8)); },
              [=](double x, double) {
                return Mix(locked ? Solid(50, 46, 62) : Solid(86, 70, 140),
                           locked ? Solid(30, 28, 40, 120) : Solid(40, 30, 80, 120), x / 326);
              });
  const CColour ink = locked ? Solid(150, 146, 160) : Solid(255, 236, 200);
  title.Paint([](double x, double y) { return Inside(Ellipse(x, y, 18, 21, 5, 4)); }, Flat(ink));
  title.Paint([](double x, double y) { return Inside(Segment(x, y, 22, 21, 22, 6, 2)); },
              Flat(ink));
  title.Paint([](double x, double y) { return Inside(Segment(x, y, 22, 7, 28, 11, 2)); },
              Flat(ink));
  if (!DrawWords(title, words, 18, 40, 6, ink)) return false;
  return Save(title, file);
}

// A control's icon (20 x 20): "prev", "next", "play", "pause" or the repeat modes "once",
// "loop" and "all".
bool DrawIcon(const std::string& file, const std::string& kind) {
  CCanvas icon(20, 20);
  const CColour ink = kRim;
  auto triangle = [](double x, double y, double ax, double bx, bool right) {
    // A triangle pointing right (or left) with its flat side at ax and its tip at bx.
    const double t = right ? (x - ax) / (bx - ax) : (ax - x) / (ax - bx);
    if (t < 0 || t > 1) return 0.0;
    return Inside(std::abs(y - 10) - 7 * (1 - t));
  };
  if (kind == "play") {
    icon.Paint([&](double x, double y) { return triangle(x, y, 5, 16, true); }, Flat(ink));
  } else if (kind == "pause") {
    icon.Paint([](double x, double y) { return Inside(RoundRect(x, y, 4, 3, 8, 17, 1)); },
               Flat(ink));
    icon.Paint([](double x, double y) { return Inside(RoundRect(x, y, 12, 3, 16, 17, 1)); },
               Flat(ink));
  } else if (kind == "next" || kind == "prev") {
    const bool right = kind == "next";
    icon.Paint(
        [&](double x, double y) { return triangle(x, y, right ? 3 : 14, right ? 12 : 5, right); },
        Flat(ink));
    icon.Paint(
        [=](double x, double y) {
          return Inside(RoundRect(x, y, right ? 13 : 4, 3, right ? 16 : 7, 17, 1));
        },
        Flat(ink));
  } else {
    // A ring with an arrow head; "once" breaks it, "all" adds a second ring.
    icon.Paint([](double x, double y) { return Inside(std::abs(Circle(x, y, 10, 10, 6.5)) - 1.2); },
               Flat(ink));
    icon.Paint([&](double x, double y) { return triangle(x, y, 13, 18, true) * (y < 10 ? 1 : 0); },
               Flat(ink));
    if (kind == "once") {
      icon.Paint([](double x, double y) { return Inside(Segment(x, y, 4, 16, 16, 4, 2)); },
                 Flat(Solid(224, 120, 140)));
    } else if (kind == "all") {
      icon.Paint([](double x, double y) { return Inside(Circle(x, y, 10, 10, 2.5)); }, Flat(ink));
    }
  }
  return Save(icon, file);
}

// An arrow (24 x 20) pointing up or down, single or double (a page), in the plain or lit colour.
bool DrawArrow(const std::string& file, bool up, bool page, bool lit) {
  CCanvas arrow(24, 20);
  const CColour ink = lit ? Solid(255, 206, 150) : kRim;
  arrow.Paint([](double x, double y) { return Inside(RoundRect(x, y, 0, 0, 24, 20, 5)); },
              Flat(Solid(52, 40, 96, 220)));
  auto chevron = [=](double x, double y, double tip) {
    const double dy = up ? y - tip : tip - y;
    return Inside(std::abs(dy - std::abs(x - 12) * 0.8) - 1.3) * (std::abs(x - 12) < 7 ? 1 : 0);
  };
  arrow.Paint(
      [&](double x, double y) { return chevron(x, y, page ? (up ? 4 : 16) : (up ? 7 : 13)); },
      Flat(ink));
  if (page) arrow.Paint([&](double x, double y) { return chevron(x, y, up ? 10 : 10); }, Flat(ink));
  return Save(arrow, file);
}

// A flat bar of the size in one colour, optionally a vertical gradient to a second.
bool DrawBar(const std::string& file, int width, int height, const CColour& top,
             const CColour& bottom) {
  CCanvas bar(width, height);
  bar.Paint([](double, double) { return 1.0; },
            [&](double, double y) { return Mix(top, bottom, y / height); });
  return Save(bar, file);
}

// A ribbon (width x height) that fades out to the right: the line under a title, or between two
// chapters.
bool DrawRibbon(const std::string& file, int width, int height, const CColour& colour) {
  CCanvas ribbon(width, height);
  ribbon.Paint([=](double x, double) { return 1.0 - x / width; }, Flat(colour));
  return Save(ribbon, file);
}

// The question's box and the veil under it.
bool DrawQuestion(const std::string& folder) {
  CCanvas veil(800, 600);
  veil.Paint([](double, double) { return 1.0; }, Flat(Solid(8, 6, 20, 120)));
  return Save(veil, folder + "/veil.png") &&
         DrawWindow(folder + "/caution.png", 380, 170, 0, 0, 380, 170, 0, Body::kOpaque);
}

bool SaveLoadPictures(const std::string& folder) {
  const CColour shade = Solid(10, 8, 24, 170);
  return DrawBackdrop(folder + "/back.png", Solid(40, 32, 84), Solid(16, 12, 36)) &&
         DrawEmptySlot(folder + "/thumb_play.png", false) &&
         DrawEmptySlot(folder + "/thumb_quick.png", true) &&
         DrawFrame(folder + "/panel.png", 128, 98, 3, Solid(200, 184, 220), Solid(0, 0, 0, 0)) &&
         DrawFrame(folder + "/panel_lit.png", 128, 98, 4, Solid(255, 206, 150),
                   Solid(0, 0, 0, 0)) &&
         DrawFrame(folder + "/panel_mark.png", 128, 98, 4, Solid(232, 110, 150),
                   Solid(232, 110, 150, 70)) &&
         DrawFrame(folder + "/panel_shade.png", 128, 98, 3, shade, shade) &&
         DrawPlates(folder, "button", 104, 36) && DrawPlates(folder, "tab", 84, 36) &&
         DrawPlate(folder + "/button_off.png", 104, 36, Look::kOff) && DrawQuestion(folder) &&
         DrawWindow(folder + "/hint.png", 312, 36, 0, 0, 312, 36, 0) &&
         DrawWindow(folder + "/data.png", 300, 62, 0, 0, 300, 62, 0);
}

bool BackLogPictures(const std::string& folder) {
  // The window as wide as the message window under it (x 20 to 780), so that it covers its rim,
  // and holds the slider and the arrows beside the log inside its own rim.
  return DrawWindow(folder + "/back.png", 800, 600, 20, 40, 760, 530, 150, Body::kOpaque) &&
         DrawRibbon(folder + "/title.png", 660, 14, Solid(160, 110, 200, 150)) &&
         DrawRibbon(folder + "/border.png", 670, 3, Solid(252, 230, 200, 200)) &&
         DrawBar(folder + "/bar.png", 14, 406, Solid(30, 24, 60, 200), Solid(16, 12, 34, 200)) &&
         DrawBar(folder + "/head_mid.png", 12, 1, Solid(200, 184, 220), Solid(200, 184, 220)) &&
         DrawBar(folder + "/head_end.png", 12, 3, Solid(150, 136, 180), Solid(110, 96, 140)) &&
         DrawBar(folder + "/head_mid_lit.png", 12, 1, Solid(255, 206, 150), Solid(255, 206, 150)) &&
         DrawBar(folder + "/head_end_lit.png", 12, 3, Solid(224, 150, 130), Solid(200, 110, 120)) &&
         DrawPlates(folder, "button", 104, 36) &&
         DrawArrow(folder + "/up.png", true, false, false) &&
         DrawArrow(folder + "/up_lit.png", true, false, true) &&
         DrawArrow(folder + "/down.png", false, false, false) &&
         DrawArrow(folder + "/down_lit.png", false, false, true) &&
         DrawArrow(folder + "/page_up.png", true, true, false) &&
         DrawArrow(folder + "/page_up_lit.png", true, true, true) &&
         DrawArrow(folder + "/page_down.png", false, true, false) &&
         DrawArrow(folder + "/page_down_lit.png", false, true, true);
}

bool HidePictures(const std::string& folder) {
  // A pill in the corner with an eye: the text is hidden, any input brings it back.
  CCanvas mark(44, 28);
  mark.Paint([](double x, double y) { return Inside(RoundRect(x, y, 0, 0, 44, 28, 13)); },
             Flat(Solid(20, 16, 44, 150)));
  mark.Paint(
      [](double x, double y) {
        return Inside(std::max(Circle(x, y, 22, 20, 12), Circle(x, y, 22, 8, 12)));
      },
      Flat(kRim));
  mark.Paint([](double x, double y) { return Inside(Circle(x, y, 22, 14, 3.5)); },
             Flat(Solid(52, 40, 96)));
  return Save(mark, folder + "/hide_mark.png");
}

bool GalleryPictures(const std::string& folder) {
  const CColour none = Solid(0, 0, 0, 0);
  return DrawBackdrop(folder + "/back.png", Solid(34, 28, 70), Solid(12, 10, 30)) &&
         DrawPlates(folder, "mode", 64, 34) && DrawPlates(folder, "num", 30, 30) &&
         DrawPlates(folder, "exit", 84, 34) && DrawPlates(folder, "button", 104, 36) &&
         DrawPlates(folder, "control", 36, 30) &&
         DrawFrame(folder + "/cg_frame.png", 128, 98, 3, Solid(200, 184, 220), none) &&
         DrawFrame(folder + "/cg_lit.png", 128, 98, 4, Solid(255, 206, 150), none) &&
         DrawFrame(folder + "/cg_dummy.png", 128, 98, 3, Solid(90, 84, 110),
                   Solid(34, 30, 52, 230)) &&
         DrawFrame(folder + "/music_frame.png", 340, 40, 2, Solid(200, 184, 220), none) &&
         DrawFrame(folder + "/music_lit.png", 340, 40, 3, Solid(255, 206, 150), none) &&
         DrawFrame(folder + "/music_mark.png", 340, 40, 3, Solid(232, 110, 150),
                   Solid(232, 110, 150, 60)) &&
         DrawFrame(folder + "/music_dummy.png", 340, 40, 2, Solid(90, 84, 110), none) &&
         DrawMusicTitle(folder + "/m00.png", "？？？？？", true) &&
         DrawMusicTitle(folder + "/music01.png", "夕暮れの町", false) &&
         DrawMusicTitle(folder + "/music02.png", "ふたつの結び", false) &&
         DrawThumbnail(folder + "/thumb_cg01.png", 120, 90, Solid(250, 190, 140),
                       Solid(140, 110, 180), Solid(255, 244, 210), 84, 30) &&
         DrawThumbnail(folder + "/thumb_cg02.png", 120, 90, Solid(24, 30, 80), Solid(70, 60, 120),
                       Solid(240, 240, 255), 30, 22) &&
         DrawThumbnail(folder + "/thumb_scene01.png", 120, 90, Solid(255, 210, 160),
                       Solid(200, 120, 150), Solid(255, 250, 230), 60, 52) &&
         DrawThumbnail(folder + "/thumb_scene02.png", 120, 90, Solid(16, 20, 56),
                       Solid(40, 50, 100), Solid(210, 220, 255), 92, 18) &&
         DrawBar(folder + "/bar.png", 7, 56, Solid(255, 206, 150), Solid(150, 90, 200)) &&
         DrawBar(folder + "/slider_bar.png", 344, 6, Solid(30, 24, 60), Solid(60, 50, 100)) &&
         DrawPlate(folder + "/slider_head.png", 14, 18, Look::kLit) &&
         DrawIcon(folder + "/icon_prev.png", "prev") &&
         DrawIcon(folder + "/icon_next.png", "next") &&
         DrawIcon(folder + "/icon_play.png", "play") &&
         DrawIcon(folder + "/icon_pause.png", "pause") &&
         DrawIcon(folder + "/icon_once.png", "once") &&
         DrawIcon(folder + "/icon_loop.png", "loop") && DrawIcon(folder + "/icon_all.png", "all") &&
         DrawQuestion(folder);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s saveload|backlog|hide|gallery OUTPUT-FOLDER\n", kProgram);
    return 2;
  }
  const std::string screen = argv[1];
  const std::string folder = argv[2];
  bool written = false;
  if (screen == "saveload") {
    written = SaveLoadPictures(folder);
  } else if (screen == "backlog") {
    written = BackLogPictures(folder);
  } else if (screen == "hide") {
    written = HidePictures(folder);
  } else if (screen == "gallery") {
    written = GalleryPictures(folder);
  } else {
    std::fprintf(stderr, "%s: no screen %s\n", kProgram, screen.c_str());
    return 2;
  }
  return written ? 0 : 1;
}
