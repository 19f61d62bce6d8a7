// Opening the gallery, beside a plain stage building the same decors.
//
// Ours: the title calls the gallery screen, which reads its record "UserData/Gallery.dat" and the
// three definition files (twenty unlocked CG entries with their thumbnails, eighteen pieces of
// music, six scenes, every condition compiled and evaluated), runs its layout (the test layout:
// a backdrop, three mode buttons, nine page buttons, the exit button), enters CG mode and builds
// the first page of twenty panels, each a button of the layout's panel class with its frame and
// its thumbnail; then the first frame is updated and drawn. The comparator: the title calls a
// plain game screen (the gallery's base, without its rules) whose script builds the same decors
// (the layout's Main, then the twenty panels and their thumbnails by Create commands) and the first
// frame is updated and drawn. Leaving either (and the gallery writing its record) is outside the
// timing. After Google Benchmark's own table the program prints milliseconds from the call to the
// first frame drawn, and their ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "decor/core/decor.h"
#include "game/gallery/gallery_stage.h"
#include "platform/window_messages.h"
#include "raster/surface.h"
#include "tests/game/gallery/gallery_test_support.h"
#include "tests/game/support/game_screen_runner.h"
#include "tests/support/script_packs.h"

namespace {

constexpr int kPanels = 20;
constexpr unsigned kFrameMs = 16;

using gallery_test::PngOf;

// Twenty unlocked CG entries over a share-free condition each, one or two pictures.
std::string CGDefinitions() {
  std::string lines = "# the event pictures\r\n";
  for (int entry = 0; entry < kPanels; ++entry) {
    lines += "\"1 < 2 && !false\", \"Thumbs\\\\t" + std::to_string(entry) +
             ".png\", \"Pics\\\\a.png {true}Pics\\\\b.png\"\r\n";
  }
  return lines;
}

std::string PathPairs(int count, const char* first, const char* second) {
  std::string lines;
  for (int entry = 0; entry < count; ++entry) {
    lines += "true, \"" + std::string(first) + std::to_string(entry) + "\", \"" + second +
             std::to_string(entry) + "\"\r\n";
  }
  return lines;
}

// The plain game screen's script: the layout, and a Main that runs the layout's Main and then
// builds the twenty panels where the gallery puts them, with their thumbnails.
std::string PlainScript(const std::string& layout) {
  std::string script = layout + "\r\nmotion Plain()\r\n{\r\n\tcall Main();\r\n";
  for (int entry = 0; entry < kPanels; ++entry) {
    const int row = entry / 5;
    const int column = entry % 5;
    const std::string name = "Panel" + std::to_string(entry);
    script += "\tCreateButtonEx(name = \"" + name +
              "\", x = " + std::to_string(120 + 140 * column) +
              ", y = " + std::to_string(122 + 113 * row + 4 * (row / 2)) +
              ", tab = " + std::to_string(entry + 100) +
              ", class = @CCGPanel(), order = @Panel(number = " + std::to_string(entry) + "));\r\n";
    script += "\tCreateImage(name = \"" + name + "/Thumb\", image = \"Thumbs\\\\t" +
              std::to_string(entry) + ".png\", x = -60, y = -45, sampling = \"BieLinear\");\r\n";
  }
  script += "\tEnter(to = \"Panel*\", subject = \"Group\");\r\n}\r\n";
  return script;
}

struct CGalleryData {
  std::string layout;
  velmora_test::CPackMembers system;
};

CGalleryData MakeData() {
  CGalleryData data;
  data.layout = velmora_test::PackedScriptText(VELMORA_GALLERY_LAYOUT);
  data.system = {{"GalleryCG.def", CGDefinitions()},
                 {"GalleryMusic.def", PathPairs(18, "Music\\\\t", "Sound\\\\m")},
                 {"GalleryScene.def", PathPairs(6, "Scene\\\\t", "Scene\\\\s")}};
  return data;
}

// The layout's pictures.
velmora_test::CPackMembers LayoutPictures() {
  return {{"Back.png", PngOf(800, 600, 0xFF203040u)},
          {"Frame.png", PngOf(128, 98, 0xFFE0C060u)},
          {"Dummy.png", PngOf(128, 98, 0xFF606060u)},
          {"Mode.png", PngOf(100, 30, 0xFF4080C0u)},
          {"Num.png", PngOf(24, 24, 0xFFC0C0C0u)}};
}

// The gallery's layout with its pictures, and the thumbnails.
void WritePictures(const std::string& layout) {
  velmora_test::CPackMembers members = LayoutPictures();
  members.push_back({"Gallery.txt", layout});
  velmora_test::WriteScriptPack("General/Gallery", members);
  velmora_test::CPackMembers thumbs;
  for (int entry = 0; entry < kPanels; ++entry) {
    thumbs.push_back({"t" + std::to_string(entry) + ".png",
                      PngOf(120, 90, 0xFF000000u | static_cast<std::uint32_t>(entry * 0x0B1D35))});
  }
  velmora_test::WriteScriptPack("Thumbs", thumbs);
}

// A game screen that does nothing, standing for the title: the player's files are read once, by
// it, and not by every screen it calls.
std::unique_ptr<CGameStage> TitleScreen() {
  return velmora_test::ScriptStage<CGameStage>("motion Main() { }");
}

// Calls the stage the maker builds from the title, runs and draws its first frame; leaving it
// (and its shutdown) is outside the timing.
template <class MakeStage>
void OpenAndDraw(benchmark::State& state, game_test::CGameScreenRunner& runner, CStage& title,
                 MakeStage makeStage) {
  CSurface screen;
  if (screen.CreateFilled(800, 600, 0xFF000000u) != 0) std::abort();
  // Both build the same tree: the last panel's thumbnail is there after the first frame.
  title.CallStage(makeStage());
  runner.RunFrame(kFrameMs);
  auto* opened = dynamic_cast<CStage*>(runner.manager.GetCurrentStage());
  const bool built =
      opened != nullptr && opened->GetRootDecor()->FindByPath("Panel19/Thumb") != nullptr;
  runner.manager.ReturnStage(std::string());
  runner.RunFrame(kFrameMs);
  if (!built) {
    state.SkipWithError("the twenty panels were not built");
    return;
  }
  for (auto _ : state) {
    title.CallStage(makeStage());
    runner.RunFrame(kFrameMs);
    runner.DrawFrame(screen);
    benchmark::ClobberMemory();
    state.PauseTiming();
    runner.manager.ReturnStage(std::string());
    runner.RunFrame(kFrameMs);
    runner.notes.clear();
    state.ResumeTiming();
  }
}

void OursOpenGallery(benchmark::State& state) {
  const CGalleryData data = MakeData();
  game_test::CGameScreenRunner runner(std::string(), data.system);
  WritePictures(data.layout);
  CStage& title = runner.Start(TitleScreen());
  // A first visit writes the record the timed visits read.
  title.CallStage(std::make_unique<CGalleryStage>());
  runner.PressKey(platform::VK_ESCAPE);
  runner.RunFrame(kFrameMs);
  if (runner.manager.GetCurrentStage() != &title) {
    state.SkipWithError("the gallery did not leave");
    return;
  }
  OpenAndDraw(state, runner, title, [] { return std::make_unique<CGalleryStage>(); });
}

void PlainOpenGallery(benchmark::State& state) {
  const CGalleryData data = MakeData();
  game_test::CGameScreenRunner runner(std::string(), data.system);
  WritePictures(data.layout);
  const std::string script =
      velmora_test::PackMainScript(PlainScript(data.layout), LayoutPictures());
  CStage& title = runner.Start(TitleScreen());
  OpenAndDraw(state, runner, title, [&] {
    return std::make_unique<CGameStage>(CFilePath(script), CCommandValue("Plain"));
  });
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("Ours/OpenGallery", OursOpenGallery)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Plain/OpenGallery", PlainOpenGallery)
      ->Unit(benchmark::kMillisecond);
  const std::vector<CComparisonRow> rows = {
      {"gallery opened, first frame drawn", "Ours/OpenGallery", "Plain/OpenGallery"}};
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nOpening the gallery: call to first frame drawn, twenty CG panels:\n");
  PrintComparisonTable(reporter, rows, "plain", 1e6, "milliseconds");
  return 0;
}
