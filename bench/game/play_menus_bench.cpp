// The play screen's quick save and its hide screen, beside pixman and the plain file calls doing
// the same work.
//
// Quick save: a play screen over an 800 x 600 scene picture with twenty quick saves present; each
// iteration is the command "QuickSave": the scene drawn off-screen and reduced to the 120 x 90
// thumbnail (three smoothed halvings), the save written beside the files and flushed, the oldest
// dropped and the nineteen others renamed one number up. Beside it, pixman scales the same
// picture to 120 x 90 in one bilinear step and the bytes of one quick-save file are written with
// write, fsync and rename, as a user of those would write them.
//
// Hide screen: from the command "HideText" (the three pictures of the screen taken, the hide
// screen called) to its first frame drawn; and a frame of its cross-fade (the old picture fading
// out over the text-hidden one over the frame-hidden one), beside pixman composing the three
// opaque 800 x 600 layers, the front one OVER through a constant mask.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pixman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "bench/pixman_pictures.h"
#include "game/data/play_data.h"
#include "game/data/quick_save_files.h"
#include "game/hide/hide_stage.h"
#include "game/play/play_stage.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/game/support/game_screen_runner.h"
#include "tests/support/scratch_folders.h"
#include "tests/support/script_packs.h"

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr unsigned kFrameMs = 20;
constexpr int kFadeFrames = 15;  // 300 ms

std::string PngOf(const CSurface& picture) {
  std::vector<unsigned char> png;
  if (EncodePng(picture, png) != 0) std::abort();
  return std::string(png.begin(), png.end());
}

void MakeScene(CSurface& picture) {
  MakeRandomPicture(
      picture, kScreenWidth, kScreenHeight, [](int, int) { return 255u; }, 7);
}

// A play screen over the scene picture with a line of text, its layout an empty menu, and the
// hide screen's layout.
CPlayStage& StartPlayScreen(game_test::CGameScreenRunner& runner) {
  velmora_test::WriteScriptPack(
      "General/Menu",
      {{"Game.txt", velmora_test::WithCrLf("motion Main() { CreateNode(name = \"Icon\"); }")},
       {"Hide.txt", velmora_test::WithCrLf("motion Main() {}\nmotion Act_Exit() {}\n")}});
  CSurface scene;
  MakeScene(scene);
  const std::string script = velmora_test::PackMainScript(velmora_test::WithCrLf(R"(motion Main() {
  CreateImage(name = "bg", image = "bg.png");
  CreateText(name = "t", x = 40, y = 480, text = "A line of the scene over its picture.");
  Enter(to = "bg");
  Enter(to = "t");
  Wait(time = 100000000);
}
)"),
                                                          {{"bg.png", PngOf(scene)}});
  CPlayStage& stage =
      runner.Start(std::make_unique<CPlayStage>(CFilePath(script), CCommandValue("Main")));
  // The first game screen has read the player's files and reset the play: a scene begins.
  PlayData().GetCurrent().title = "Bench scene";
  PlayData().BeginScene();
  runner.RunFrames(kFrameMs, 200);
  return stage;
}

void OursQuickSave(benchmark::State& state) {
  game_test::CGameScreenRunner runner;
  CPlayStage& stage = StartPlayScreen(runner);
  for (int number = 1; number <= kQuickSaveCount; ++number) {
    if (PlayData().Save(QuickSaveFile(number)) != 0) std::abort();
  }
  for (auto _ : state) {
    if (!stage.QuickSave()) {
      state.SkipWithError("the quick save failed");
      return;
    }
    benchmark::ClobberMemory();
  }
}

// The bytes of a quick save of the bench's play.
std::string QuickSaveBytes() {
  game_test::CGameScreenRunner runner;
  StartPlayScreen(runner);
  if (PlayData().Save(QuickSaveFile(1)) != 0) std::abort();
  std::ifstream file(runner.UserFile("Quick01.dat"), std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void PixmanScaleAndWrite(benchmark::State& state) {
  const std::string bytes = QuickSaveBytes();
  CSurface scene;
  MakeScene(scene);
  CSurface thumbnail;
  if (thumbnail.Create(kThumbnailWidth, kThumbnailHeight) != 0) std::abort();
  pixman_image_t* source = WrapForPixman(scene, PIXMAN_x8r8g8b8);
  pixman_image_t* target = WrapForPixman(thumbnail, PIXMAN_x8r8g8b8);
  pixman_transform_t scale;
  pixman_transform_init_scale(&scale, pixman_double_to_fixed(800.0 / kThumbnailWidth),
                              pixman_double_to_fixed(600.0 / kThumbnailHeight));
  pixman_image_set_transform(source, &scale);
  pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  const test_support::CScratchFolder folder("velmora-quick-bench");
  const std::string temporary = (folder.Path() / "Quick.tmp").string();
  const std::string target01 = (folder.Path() / "Quick01.dat").string();
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0,
                             kThumbnailWidth, kThumbnailHeight);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        fsync(fd) != 0 || close(fd) != 0 || rename(temporary.c_str(), target01.c_str()) != 0) {
      state.SkipWithError("the write failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  pixman_image_unref(source);
  pixman_image_unref(target);
}

// The hide screen's way out, outside the timing: it leaves and the play screen resumes.
void LeaveHideScreen(game_test::CGameScreenRunner& runner) {
  // A wheel turn toward the player always leaves.
  runner.Wheel(-120);
  runner.RunFrames(kFrameMs, 2);
}

void OursOpenHideScreen(benchmark::State& state) {
  game_test::CGameScreenRunner runner;
  CPlayStage& stage = StartPlayScreen(runner);
  CSurface screen;
  if (screen.CreateFilled(kScreenWidth, kScreenHeight, 0xFFFFFFFFu) != 0) std::abort();
  runner.DrawFrame(screen);
  for (auto _ : state) {
    stage.OnAction(CCommandValue("HideText"));
    runner.RunFrame(kFrameMs);
    runner.DrawFrame(screen);
    benchmark::ClobberMemory();
    state.PauseTiming();
    if (runner.manager.GetCurrentStage() == &stage) {
      state.SkipWithError("the hide screen did not open");
      return;
    }
    LeaveHideScreen(runner);
    runner.DrawFrame(screen);
    state.ResumeTiming();
  }
}

void OursHideCrossFade(benchmark::State& state) {
  game_test::CGameScreenRunner runner;
  CPlayStage& stage = StartPlayScreen(runner);
  CSurface screen;
  if (screen.CreateFilled(kScreenWidth, kScreenHeight, 0xFFFFFFFFu) != 0) std::abort();
  int frame = 0;
  for (auto _ : state) {
    if (frame % kFadeFrames == 0) {
      state.PauseTiming();
      if (frame > 0) LeaveHideScreen(runner);
      stage.OnAction(CCommandValue("HideText"));
      runner.RunFrame(kFrameMs);
      runner.DrawFrame(screen);
      auto* hide = dynamic_cast<CHideStage*>(runner.manager.GetCurrentStage());
      if (hide == nullptr || hide->GetState() != CHideStage::kStateTextHidden) {
        state.SkipWithError("the hide screen did not open");
        return;
      }
      state.ResumeTiming();
    }
    runner.RunFrame(kFrameMs);
    runner.DrawFrame(screen);
    ++frame;
    benchmark::ClobberMemory();
  }
}

void PixmanHideCrossFade(benchmark::State& state) {
  CSurface layers[3];
  pixman_image_t* images[3];
  for (int index = 0; index < 3; ++index) {
    MakeRandomPicture(
        layers[index], kScreenWidth, kScreenHeight, [](int, int) { return 255u; },
        static_cast<unsigned>(index + 11));
    images[index] = WrapForPixman(layers[index], PIXMAN_x8r8g8b8);
  }
  CSurface screen;
  if (screen.CreateFilled(kScreenWidth, kScreenHeight, 0xFFFFFFFFu) != 0) std::abort();
  pixman_image_t* target = WrapForPixman(screen, PIXMAN_x8r8g8b8);
  int frame = 0;
  for (auto _ : state) {
    const auto alpha =
        static_cast<uint16_t>(0xFFFF - 0xFFFF * (frame % kFadeFrames + 1) / kFadeFrames);
    // Back to front: the frame-hidden picture, the text-hidden one over it, the old one fading.
    pixman_image_composite32(PIXMAN_OP_SRC, images[2], nullptr, target, 0, 0, 0, 0, 0, 0,
                             kScreenWidth, kScreenHeight);
    pixman_image_composite32(PIXMAN_OP_OVER, images[1], nullptr, target, 0, 0, 0, 0, 0, 0,
                             kScreenWidth, kScreenHeight);
    const pixman_color_t maskColour = {0, 0, 0, alpha};
    pixman_image_t* mask = pixman_image_create_solid_fill(&maskColour);
    pixman_image_composite32(PIXMAN_OP_OVER, images[0], mask, target, 0, 0, 0, 0, 0, 0,
                             kScreenWidth, kScreenHeight);
    pixman_image_unref(mask);
    ++frame;
    benchmark::ClobberMemory();
  }
  for (pixman_image_t* image : images) pixman_image_unref(image);
  pixman_image_unref(target);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("Ours/QuickSave", OursQuickSave)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Plain/ScaleAndWrite", PixmanScaleAndWrite)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Ours/OpenHideScreen", OursOpenHideScreen)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Ours/HideCrossFade", OursHideCrossFade)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Pixman/HideCrossFade", PixmanHideCrossFade)
      ->Unit(benchmark::kMillisecond);
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nA quick save with twenty files present (thumbnail, write, rotation):\n");
  PrintComparisonTable(reporter, {{"quick save", "Ours/QuickSave", "Plain/ScaleAndWrite"}},
                       "pixman+write", 1e6, "milliseconds");
  std::printf("\nThe hide screen: opened to its first frame, and a frame of its cross-fade:\n");
  PrintComparisonTable(reporter,
                       {{"open, to the first frame", "Ours/OpenHideScreen", "Pixman/HideCrossFade"},
                        {"cross-fade frame", "Ours/HideCrossFade", "Pixman/HideCrossFade"}},
                       "pixman", 1e6, "milliseconds");
  return 0;
}
