// The map warp on picture and colour decors: what it draws from still and moving maps, its
// bounds, the source rectangle of a chip picture, what a map file may hold, and the
// MapTransform command on a running stage.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "actions/map_transform_action.h"
#include "decor/library/color.h"
#include "foundation/error_dialogs.h"
#include "foundation/math2d.h"
#include "platform/headless/headless_platform.h"
#include "raster/draw_image.h"
#include "raster/surface.h"
#include "tests/actions/effect_test_pictures.h"
#include "tests/decor/core/decor_test_support.h"
#include "tests/fatal_reports.h"
#include "tests/support/script_packs.h"
#include "tests/support/stage_runner.h"

namespace {

using decor_test::AddShown;
using decor_test::CFakeContext;
using decor_test::CTestPicture;
using effect_test::kIdentity;
using effect_test::kSentinel;
using effect_test::kSide;
using effect_test::MakePattern;
using effect_test::PixelsOf;
using CLines = std::vector<std::string>;

constexpr int kTargetWidth = 40;

// A columns x rows map whose every node moves by (dx, dy).
std::string MapText(int columns, int rows, int dx = 0, int dy = 0) {
  std::string text = "map " + std::to_string(columns) + ", " + std::to_string(rows) + " {";
  for (int i = 0; i < columns * rows; ++i) {
    text += " (" + std::to_string(dx) + "," + std::to_string(dy) + ")";
  }
  return text + " }";
}

// A pack of maps; answers its folder.
std::string WriteMaps(const velmora_test::CPackMembers& maps) {
  static int packs = 0;
  const std::string folder = "WarpMaps" + std::to_string(++packs);
  velmora_test::WriteScriptPack(folder, maps);
  return folder;
}

// The pattern (or its source rectangle) drawn plainly, moved right by dx.
std::vector<std::uint32_t> Plain(const CSurface& pattern, const CIntRect* source, double dx) {
  CSurface target;
  target.CreateFilled(kTargetWidth, kSide, kSentinel);
  CTransform2D moved;
  moved.matrix.Translate(dx, 0.0);
  DrawImage(target, pattern, moved, source, nullptr, 1, false, false, false, kNoTint);
  return PixelsOf(target);
}

// A shown picture of the pattern under a shown root, and the maps in a pack.
struct CWarpScene {
  explicit CWarpScene(const velmora_test::CPackMembers& maps, int width = kSide)
      : pattern(MakePattern(width)), folder(WriteMaps(maps)) {
    platform::headless::InstallHeadless();
    ResetErrorReportFlags();
    root.Start();
    root.Appear();
    picture = AddShown(root, "picture", new CTestPicture(0, 0, 0, pattern.get()));
    picture->SetContext(&context);
  }
  CFilePath File(const std::string& name) const { return CFilePath(folder + "\\" + name); }
  std::vector<std::uint32_t> Frame(unsigned elapsedMs) {
    root.EndFrame();
    root.Tick(elapsedMs);
    CSurface target;
    target.CreateFilled(kTargetWidth, kSide, kSentinel);
    picture->Draw(target, kIdentity, nullptr);
    return PixelsOf(target);
  }

  std::unique_ptr<CSurface> pattern;
  std::string folder;
  CFakeContext context;
  CNode root{0, 0, 0};
  CTestPicture* picture = nullptr;
};

}  // namespace

// Two maps of still nodes draw the picture unchanged, cell by cell, on grids that divide the
// picture evenly and unevenly.
TEST(MapTransformAction, StillMapsDrawThePictureUnchanged) {
  const int kGrids[][2] = {{2, 2}, {3, 3}, {5, 4}, {16, 2}};
  for (const auto& grid : kGrids) {
    CWarpScene scene({{"still.map", MapText(grid[0], grid[1])}});
    CMapTransformAction warp(scene.File("still.map"), scene.File("still.map"), 100, nullptr);
    scene.picture->RunAction(warp);
    EXPECT_EQ(scene.Frame(0), Plain(*scene.pattern, nullptr, 0.0)) << grid[0] << "x" << grid[1];
    EXPECT_EQ(scene.Frame(50), Plain(*scene.pattern, nullptr, 0.0)) << grid[0] << "x" << grid[1];
  }
}

// A chip of a sheet is warped from its own source rectangle: the rest of the sheet never shows.
TEST(MapTransformAction, SamplesTheSourceRectangle) {
  CWarpScene scene({{"still.map", MapText(3, 3)}}, 3 * kSide);
  const CIntRect chip(kSide, 0, 2 * kSide, kSide);
  scene.picture->SetSourceRect(chip);
  CMapTransformAction warp(scene.File("still.map"), scene.File("still.map"), 0, nullptr);
  scene.picture->RunAction(warp);
  EXPECT_EQ(scene.Frame(16), Plain(*scene.pattern, &chip, 0.0));
}

// From still nodes to nodes 10 px to the right, the picture slides 10 px over the warp's time
// and stays there afterwards: the warp never leaves the decor.
TEST(MapTransformAction, SlidesAndKeepsItsFinalShape) {
  CWarpScene scene({{"still.map", MapText(3, 3)}, {"right.map", MapText(3, 3, 10, 0)}});
  CMapTransformAction warp(scene.File("still.map"), scene.File("right.map"), 100, nullptr);
  scene.picture->RunAction(warp);
  EXPECT_EQ(scene.Frame(0), Plain(*scene.pattern, nullptr, 0.0));
  EXPECT_EQ(scene.Frame(50), Plain(*scene.pattern, nullptr, 5.0));
  EXPECT_EQ(scene.Frame(49), Plain(*scene.pattern, nullptr, 9.0));
  EXPECT_EQ(scene.Frame(1), Plain(*scene.pattern, nullptr, 10.0));
  EXPECT_FALSE(scene.picture->IsActionRunning(kChannelEffect));
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(scene.Frame(100), Plain(*scene.pattern, nullptr, 10.0)) << frame;
  }
  CIntRect bounds;
  scene.picture->GetDrawBounds(bounds);
  EXPECT_EQ(bounds, CIntRect(10, 0, kSide + 11, kSide + 1));
}

// Nodes displaced to the ends of the int range draw and fill without fault, and what they draw
// stays on the target.
TEST(MapTransformAction, FarNodesDrawSafely) {
  const std::string kFar[] = {
      "map 2, 2 { (2147483647, 0) (0, 0) (0, -2147483647) (0, 0) }",
      "map 2, 2 { (-2147483647, -2147483647) (2147483647, 2147483647) (5, 5) (-9, 0) }",
      "map 3, 2 { (40000, 0) (-40000, 0) (0, 40000) (0, -40000) (70000, 70000) (0, 0) }"};
  for (const std::string& far : kFar) {
    CWarpScene scene({{"far.map", far}});
    CMapTransformAction warp(scene.File("far.map"), scene.File("far.map"), 0, nullptr);
    scene.picture->RunAction(warp);
    scene.Frame(16);
    CColor* colour = AddShown(scene.root, "colour", new CColor(0, 0, 0, 13, 9, 0xFF20A040u, 1));
    colour->RunAction(warp);
    CSurface target;
    target.CreateFilled(kTargetWidth, kSide, kSentinel);
    colour->Draw(target, kIdentity, nullptr);
    CIntRect bounds;
    scene.picture->GetDrawBounds(bounds);
    EXPECT_FALSE(bounds.IsEmpty()) << far;
  }
}

// A colour rectangle under still maps covers the pixels its plain fill covers, in the same
// colour (the quad filler leaves the alpha byte of the target its own way).
TEST(MapTransformAction, FillsAColourRectangle) {
  CWarpScene scene({{"still.map", MapText(4, 3)}});
  CColor* colour = AddShown(scene.root, "colour", new CColor(0, 0, 0, 13, 9, 0xFF20A040u, 1));
  CMapTransformAction warp(scene.File("still.map"), scene.File("still.map"), 0, nullptr);
  colour->RunAction(warp);
  CSurface warped;
  warped.CreateFilled(kTargetWidth, kSide, kSentinel);
  colour->Draw(warped, kIdentity, nullptr);
  CSurface plain;
  plain.CreateFilled(kTargetWidth, kSide, kSentinel);
  DrawColorRect(plain, 0xFF20A040u, kIdentity, 13, 9, nullptr, 1);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kTargetWidth; ++x) {
      EXPECT_EQ(warped.GetPixel(x, y) & 0xFFFFFFu, plain.GetPixel(x, y) & 0xFFFFFFu)
          << x << "," << y;
    }
  }
}

// Each malformed map is refused when the warp begins, on the line of what is wrong; a grid up
// to 256 nodes a side is read, one more is refused before anything is allocated.
TEST(MapTransformAction, MalformedMapsFailWhenTheWarpBegins) {
  struct CCase {
    std::string map;
    const char* report;
  };
  const CCase kCases[] = {
      {MapText(3, 3), "no fatal error"},
      {"// a map\r\nmap 2,2 { /* top */ (0,0) (-1,-2)\r\n (3,4) (5,6) }\r\n", "no fatal error"},
      {MapText(1, 3), "Sintax Error 20174-296"},
      {MapText(3, -2), "Sintax Error 20174-296"},
      {"map 2 2 { (0,0) (0,0) (0,0) (0,0) }", "Sintax Error 20174-291"},
      {MapText(2, 2) + " x", "Sintax Error 20174-326"},
      {"grid 2, 2 { (0,0) (0,0) (0,0) (0,0) }", "Sintax Error 20174-288"},
      {"map 2, 2 (0,0) (0,0) (0,0) (0,0) }", "Sintax Error 20174-309"},
      {"map 2, 2 { (0,0) (0,0) 0,0) (0,0) }", "Sintax Error 20174-315"},
      {"map 2, 2 { (0,0) (0 0) (0,0) (0,0) }", "Sintax Error 20174-318"},
      {"map 2, 2 { (0,0) (0,0 (0,0) (0,0) }", "Sintax Error 20174-321"},
      {"map 2, 2 { (0,0) (0,0) (0,0) (0,0) (0,0) }", "Sintax Error 20174-324"},
      {"map 2, 2 { (0,0) (0,0) (0,0) }", "Sintax Error 20174-315"},
      {MapText(256, 2), "no fatal error"},
      {MapText(2, 256), "no fatal error"},
      {MapText(257, 2), "Sintax Error 20174-299"},
      {MapText(2, 257), "Sintax Error 20174-299"},
      {"map 300, 2 {", "Sintax Error 20174-299"},
  };
  for (const CCase& c : kCases) {
    CWarpScene scene({{"a.map", c.map}});
    CMapTransformAction warp(scene.File("a.map"), scene.File("a.map"), 100, nullptr);
    EXPECT_EQ(velmora_test::FatalReports([&] { scene.picture->RunAction(warp); }), CLines{c.report})
        << c.map.substr(0, 60);
  }
}

// The second map must have the first one's columns and rows; a map that cannot be read is a
// load error.
TEST(MapTransformAction, SecondMapOfAnotherSizeOrMissing) {
  CWarpScene scene({{"8x6.map", MapText(8, 6)}, {"8x5.map", MapText(8, 5)}});
  CMapTransformAction mismatched(scene.File("8x6.map"), scene.File("8x5.map"), 100, nullptr);
  EXPECT_EQ(velmora_test::FatalReports([&] { scene.picture->RunAction(mismatched); }),
            CLines{"Sintax Error 20174-305"});
  CMapTransformAction missing(scene.File("8x6.map"), scene.File("none.map"), 100, nullptr);
  EXPECT_EQ(velmora_test::FatalReports([&] { scene.picture->RunAction(missing); }),
            CLines{"Load Error 20174-280"});
}

// The command on a stage: a colour rectangle slides 10 px to the right over 100 ms.
TEST(MapTransformAction, CommandOnAStage) {
  platform::headless::InstallHeadless();
  constexpr std::uint32_t kRed = 0xFFFF0000u;
  velmora_test::CStageRunner runner;
  runner.Start(velmora_test::ScriptStage(
      "motion Main() {\r\n"
      "  CreateColor(name = \"c\", w = 40, h = 20, color = RGB(255, 0, 0));\r\n"
      "  MapTransform(to = \"c\", begin = \"still.map\", end = \"right.map\", time = 100);\r\n"
      "  Enter(to = \"c\");\r\n"
      "  WaitKey();\r\n"
      "}\r\n",
      {{"still.map", MapText(3, 3)}, {"right.map", MapText(3, 3, 10, 0)}}));
  runner.RunFrames(50, 3);
  CSurface screen;
  screen.CreateFilled(800, 600, 0xFFFFFFFFu);
  runner.DrawFrame(screen);
  const auto redAt = [&screen](int x) { return (screen.GetPixel(x, 10) | 0xFF000000u) == kRed; };
  EXPECT_FALSE(redAt(5));
  EXPECT_TRUE(redAt(15));
  EXPECT_TRUE(redAt(45));
  EXPECT_FALSE(redAt(55));
  runner.manager.Shutdown();
}
