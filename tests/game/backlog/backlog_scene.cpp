/*
 * Builds the data the history's tests run on: two script packs, a repeatable log and two 800 x 600
 * pictures. The pictures and the font are generated in code and packed beside the text that refers
 * to them. Apart from a font kept for the whole run, the helpers hold no state of their own; their
 * effects land in the packs, the loaded font definitions and the image cache. Both packs therefore
 * have to be written before a screen that uses them is opened.
 */
#include "tests/game/backlog/backlog_scene.h"

#include <cstdint>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/text_encoding.h"
#include "game/data/message_log.h"
#include "raster/image_cache.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/decor/library/control_scenes.h"
#include "tests/support/script_packs.h"
#include "text/fonts/font_registry.h"
#include "tools/raster_font_writer/raster_font_writer.h"

namespace backlog_test {

namespace {

// Two speakers; "Sora" has an empty name and so shows none.
constexpr const char* kVoices =
    "Mio, \"Mio\", VOICE1\r\nRen, \"Ren\", VOICE2\r\nSora, \"\", VOICE3\r\n";

// The top byte of the colour is its alpha, and the picture is marked as having alpha only when
// that byte is not 0xFF: 0xC0406080 is marked, 0xFFA0A0A0 is not. The string is built from a byte
// range, so zero bytes inside the PNG survive.
std::string PngOf(int width, int height, std::uint32_t colour) {
  CSurface picture;
  picture.CreateFilled(width, height, colour);
  picture.SetHasAlpha((colour >> 24) != 0xFFu);
  std::vector<unsigned char> png;
  EncodePng(picture, png);
  return std::string(png.begin(), png.end());
}

// The gothic face at the history's two sizes, printable ASCII only: drawn once a run.
const std::string& GothicRasterFont() {
  static const std::string font = [] {
    CRasterFaceOptions options;
    options.face = ShiftJisFromUtf8("ＭＳ ゴシック");
    options.sizes = {18, 22};
    // Stops at 0x7E, which gives 95 characters; a test text with any other character has no glyph
    // in this font.
    for (unsigned code = 0x20; code < 0x7F; ++code) options.codes.push_back(code);
    return WriteRasterFont(RenderRasterFace(options));
  }();
  return font;
}

}  // namespace

const char* const kLayoutPath = "General\\BackLog\\BackLog.txt";

// The tests click at fixed points, so moving a button here means changing them too: "Before"
// covers y 75 to 95 and takes the click at (760, 85), "PageNext" covers 535 to 555 and takes (760,
// 545).
const char* const kLayout = R"(
class LogSlider {
  method LogSlider() {
    CreateImage(name = "Bar", image = "bar.png");
    CreateNode(name = "Head");
    CreateNode(name = "Head/Normal");
    CreateNode(name = "Head/Focus");
    CreateNode(name = "Head/Down");
    CreateImage(name = "Head/Normal/Middle", image = "middle.png", x = 1);
    CreateImage(name = "Head/Normal/Bottom", image = "bottom.png", x = 1);
    CreateImage(name = "Head/Focus/Middle", image = "middle.png", x = 1);
    CreateImage(name = "Head/Focus/Bottom", image = "bottom.png", x = 1);
    CreateImage(name = "Head/Down/Middle", image = "middle.png", x = 1);
    CreateImage(name = "Head/Down/Bottom", image = "bottom.png", x = 1);
  }
  method OnSlider_Changed(string $name = "", int $value = -1) { System(order = @Update()); }
}
motion Main() {
  Note(v = "Main");
  CreateColor(name = "Panel", x = 30, y = 90, w = 710, h = 420, color = RGBA(0, 0, 0, 128));
  CreateWindow(name = "Log", x = 40, y = 100, w = 690, h = 400);
  CreateSlider(name = "Slider", x = 754, y = 97, class = @LogSlider(), direction = "Vertical");
  CreateButtonEx(name = "Exit", x = 744, y = 20, normal = "exit.png", order = @Exit());
  CreateButtonEx(name = "PageBefore", x = 750, y = 50, normal = "page.png", target = "Slider",
                 order = @PageUp());
  CreateButtonEx(name = "Before", x = 750, y = 75, normal = "step.png", target = "Slider",
                 order = @Dec());
  CreateButtonEx(name = "Next", x = 750, y = 510, normal = "step.png", target = "Slider",
                 order = @Inc());
  CreateButtonEx(name = "PageNext", x = 750, y = 535, normal = "page.png", target = "Slider",
                 order = @PageDown());
  Enter(to = "Panel,Log");
  Enter(to = "Slider,Exit,PageBefore,Before,Next,PageNext", subject = "Group");
}
motion Enter() {
  Note(v = "Enter");
  Opaque(to = "OldVision", alpha = 0%, time = 200);
  wait 320;
  Note(v = "Entered");
}
motion Exit() {
  Note(v = "Exit");
  wait 50;
  Note(v = "Left");
}
)";

void WriteSystemPack() {
  velmora_test::WriteScriptPack("System",
                                {{"Data.def", ""},
                                 {"Voice.def", kVoices},
                                 {"Font.def", "\"G\", \"Custom\", \"System\\\\g.fnt\"\r\n"},
                                 {"g.fnt", GothicRasterFont()}},
                                false);
  // Has to follow the pack, since the definitions it loads are the member written just above.
  LoadFontDefinitions(CFilePath("System\\Font.def"));
}

void WriteLayoutPack(bool withOverlay, const std::string& layout) {
  velmora_test::CPackMembers members = {
      {"BackLog.txt", velmora_test::WithCrLf(layout)}, {"title.png", PngOf(400, 16, 0xC0406080u)},
      {"border.png", PngOf(600, 2, 0xFFA0A0A0u)},      {"bar.png", PngOf(14, 406, 0xFF303030u)},
      {"middle.png", PngOf(12, 1, 0xFFE0E0E0u)},       {"bottom.png", PngOf(12, 3, 0xFFB0B0B0u)},
      {"exit.png", PngOf(40, 20, 0xFFC04040u)},        {"page.png", PngOf(24, 20, 0xFF4080C0u)},
      {"step.png", PngOf(24, 20, 0xFF40A060u)},
  };
  // Black at alpha 0x80, so blending it over the scene darkens the scene by about half.
  if (withOverlay) members.emplace_back("back.png", PngOf(800, 600, 0x80000000u));
  velmora_test::WriteScriptPack("General/BackLog", members);
  // Tests rewrite this pack with and without the overlay under the same paths; a picture cached
  // from the earlier pack could otherwise still be found.
  GetImageCache().Clear();
}

// The cycle starts from a title on each call, whatever the log already holds; a count of 3 gives a
// title and two sentences, and 0 adds nothing.
void FillLog(CMessageLog& log, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string number = std::to_string(i);
    switch (i % 8) {
      case 0: log.AddTitle("Chapter " + number); break;
      case 1:
        log.AddSentence("The wind turned at dusk over the roofs of the town. (" + number + ")");
        break;
      case 2: log.AddSentence("Lamps came on one by one along the river."); break;
      case 3: log.AddVoiced("Mio", "", "Did you hear that? Something moved by the gate."); break;
      case 4: log.AddVoiced("Mio", "", "There, again."); break;
      case 5: log.AddVoiced("Ren", "", "Only the wind. Come inside before it rains."); break;
      case 6: log.AddSentence("She did not move."); break;
      default: log.AddBorder(); break;
    }
  }
}

std::unique_ptr<CSurface> Scene() {
  auto scene = std::make_unique<CSurface>();
  scene->CreateFilled(800, 600, 0xFF000000u);
  for (int y = 0; y < 600; ++y) {
    std::uint32_t* row = scene->GetRow(y);
    // Multiplying before dividing keeps the integer gradient smooth, as y / 600 alone would be 0
    // on every row. Red runs from 40 to 219 and blue from 200 down to 51 over the full height, so
    // both fit in their byte without a mask.
    const std::uint32_t red = 40 + y * 180 / 600;
    const std::uint32_t blue = 200 - y * 150 / 600;
    for (int x = 0; x < 800; ++x) {
      row[x] = y < 420 ? 0xFF000000u | red << 16 | 0x50u << 8 | blue : 0xFF304020u;
    }
  }
  return scene;
}

std::unique_ptr<CSurface> OldScreen() {
  auto screen = std::make_unique<CSurface>();
  screen->CreateFilled(800, 600, 0xFF808080u);
  return screen;
}

}  // namespace backlog_test
