// The game's screens frame by frame, beside pixman doing the same drawing.
//
// Image view: a frame while the next picture fades in over the shown one. Two opaque pictures
// (640 x 480 and 560 x 420, random colours) stand centred in their 800-pixel white borders; each
// frame moves the virtual clock on by 10 ms, updates the view (the fade's step) and draws the
// changed screen, which is the whole screen. A fade lasts 20 frames; when it has ended the next
// step begins, outside the timing. Pixman draws the same frame as a user of it would: the shown
// picture's border filled white and the picture copied, then the new picture's border filled
// white at the fade's opacity and the picture composited OVER through a solid mask of that
// opacity. After Google Benchmark's own table the program prints milliseconds per frame and
// their ratio.
//
// Play screen: opening one on a scene of 30 typed lines (each followed by a key wait) over a
// picture, with a layout of a control bar, four buttons and the icons: the time from making the
// screen current to its first frame drawn, beside the same scene script on a plain engine stage
// (no layout, no reading rules). Both scripts are compiled once, before the timing (the screen
// before holds them in the module cache), as they are when a scene is opened again. And a frame of
// skip (the scene at tempo 256, a line and a 100-ms wait a turn, about 51 lines a frame) beside a
// frame of the same scene at tempo 1 (auto mode at speed 1 with no auto wait: a line every five
// frames), each frame drawn.
//
// Scene replay: the gallery's scene page (the demo's gallery layout as the build packs it) with
// the question asked before a scene is replayed; the time from "Yes" to the first frame drawn by
// the play screen on the replayed scene (the gallery's "Act_ScenePlay" fades to black first, the
// replay is a scene flow in memory mode holding the scene's file), beside the title's "Start" to
// the first frame of the same scene (a scene flow whose one scene is that file). The title's
// layout and the play screen's are the benchmark's own small ones; the scene is the 30-line one
// above. Frames are 20 ms, each drawn; the setting up of each run is outside the timing.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "bench/pixman_pictures.h"
#include "decor/core/stage_manager.h"
#include "game/data/game_config.h"
#include "game/gallery/gallery_stage.h"
#include "game/gallery/image_view_stage.h"
#include "game/play/play_stage.h"
#include "game/title/title_stage.h"
#include "platform/window_messages.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/game/support/game_screen_runner.h"
#include "tests/game/support/player_files.h"
#include "tests/support/script_packs.h"
#include "tests/support/stage_runner.h"

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr unsigned kFrameMs = 10;
constexpr int kFadeFrames = 20;  // 200 ms

struct CPictureSize {
  int width;
  int height;
};
constexpr CPictureSize kPictures[] = {{640, 480}, {560, 420}};

void MakePicture(CSurface& picture, int index) {
  MakeRandomPicture(
      picture, kPictures[index].width, kPictures[index].height, [](int, int) { return 255u; },
      static_cast<unsigned>(index + 1));
}

// The two pictures as PNG files in the pack "ViewBench".
void WritePictures() {
  velmora_test::CPackMembers members;
  for (int index = 0; index < 2; ++index) {
    CSurface picture;
    MakePicture(picture, index);
    std::vector<unsigned char> png;
    if (EncodePng(picture, png) != 0) std::abort();
    members.push_back({"P" + std::to_string(index) + ".png", std::string(png.begin(), png.end())});
  }
  velmora_test::WriteScriptPack("ViewBench", members, false);
}

void OursImageViewFade(benchmark::State& state) {
  velmora_test::CStageRunner runner;
  CStage& caller = runner.Start(velmora_test::EmptyStage());
  auto view = std::make_unique<CImageViewStage>(true);
  view->AddImage(CFilePath("ViewBench\\P0.png"));
  view->AddImage(CFilePath("ViewBench\\P1.png"));
  auto backdrop = std::make_unique<CSurface>();
  backdrop->CreateFilled(kScreenWidth, kScreenHeight, 0xFF406080u);
  view->SetBackdrop(std::move(backdrop));
  CImageViewStage& opened = *view;
  caller.CallStage(std::move(view));
  CSurface screen;
  if (screen.CreateFilled(kScreenWidth, kScreenHeight, 0xFFFFFFFFu) != 0) std::abort();
  runner.RunFrame(kFrameMs);
  runner.DrawFrame(screen);
  runner.PressKey(platform::VK_NEXT);
  runner.RunFrame(kFrameMs);
  long presented = 0;
  for (const CIntRect& rect : runner.DrawFrame(screen))
    presented += static_cast<long>(rect.right - rect.left) * (rect.bottom - rect.top);
  // The row measures whole frames: a fade frame redraws and presents the whole screen.
  if (presented != static_cast<long>(kScreenWidth) * kScreenHeight) {
    state.SkipWithError("a fade frame does not redraw the whole screen");
    return;
  }
  for (auto _ : state) {
    if (opened.GetPhase() == CImageViewStage::kPhaseShowing) {
      state.PauseTiming();
      runner.PressKey(platform::VK_NEXT);
      state.ResumeTiming();
    }
    runner.RunFrame(kFrameMs);
    runner.DrawFrame(screen);
    benchmark::ClobberMemory();
  }
}

// The four rectangles of the screen around the centred picture.
std::vector<pixman_rectangle16_t> BorderAround(const CPictureSize& size) {
  const auto x = static_cast<int16_t>((kScreenWidth - size.width) / 2);
  const auto y = static_cast<int16_t>((kScreenHeight - size.height) / 2);
  const auto w = static_cast<uint16_t>(size.width);
  const auto h = static_cast<uint16_t>(size.height);
  return {
      {0, 0, kScreenWidth, static_cast<uint16_t>(y)},
      {0, static_cast<int16_t>(y + h), kScreenWidth, static_cast<uint16_t>(kScreenHeight - y - h)},
      {0, y, static_cast<uint16_t>(x), h},
      {static_cast<int16_t>(x + w), y, static_cast<uint16_t>(kScreenWidth - x - w), h}};
}

void PixmanImageViewFade(benchmark::State& state) {
  CSurface screen;
  if (screen.CreateFilled(kScreenWidth, kScreenHeight, 0xFFFFFFFFu) != 0) std::abort();
  pixman_image_t* target = WrapForPixman(screen, PIXMAN_x8r8g8b8);
  CSurface pictures[2];
  pixman_image_t* sources[2];
  std::vector<pixman_rectangle16_t> borders[2];
  for (int index = 0; index < 2; ++index) {
    MakePicture(pictures[index], index);
    sources[index] = WrapForPixman(pictures[index], PIXMAN_x8r8g8b8);
    borders[index] = BorderAround(kPictures[index]);
  }
  const pixman_color_t white = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  int frame = 0;
  for (auto _ : state) {
    // The picture shown and the one fading in swap with every fade.
    const int shown = (frame / kFadeFrames) % 2;
    const int fading = 1 - shown;
    const auto alpha = static_cast<uint16_t>(0xFFFF * (frame % kFadeFrames + 1) / kFadeFrames);
    const CPictureSize& shownSize = kPictures[shown];
    const CPictureSize& fadingSize = kPictures[fading];
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, target, &white,
                                 static_cast<int>(borders[shown].size()), borders[shown].data());
    pixman_image_composite32(PIXMAN_OP_SRC, sources[shown], nullptr, target, 0, 0, 0, 0,
                             (kScreenWidth - shownSize.width) / 2,
                             (kScreenHeight - shownSize.height) / 2, shownSize.width,
                             shownSize.height);
    const pixman_color_t faded = {alpha, alpha, alpha, alpha};  // premultiplied white
    pixman_image_fill_rectangles(PIXMAN_OP_OVER, target, &faded,
                                 static_cast<int>(borders[fading].size()), borders[fading].data());
    const pixman_color_t maskColour = {0, 0, 0, alpha};
    pixman_image_t* mask = pixman_image_create_solid_fill(&maskColour);
    pixman_image_composite32(PIXMAN_OP_OVER, sources[fading], mask, target, 0, 0, 0, 0,
                             (kScreenWidth - fadingSize.width) / 2,
                             (kScreenHeight - fadingSize.height) / 2, fadingSize.width,
                             fadingSize.height);
    pixman_image_unref(mask);
    ++frame;
    benchmark::ClobberMemory();
  }
  for (pixman_image_t* source : sources) pixman_image_unref(source);
  pixman_image_unref(target);
}

// ---- Play screen ----

constexpr unsigned kPlayFrameMs = 20;

// The play screen's layout: a bar with four buttons, the icons, and the entries of the states.
constexpr const char* kPlayLayout = R"(class Button {
  method Button() { CreateImage(name = "pic", image = "button.png"); }
}
motion Main() {
  CreateNode(name = "Control", y = 560);
  CreateImage(name = "Control/Bar", image = "bar.png");
  CreateObject(name = "Control/Auto", x = 440, y = 8, class = @Button());
  CreateObject(name = "Control/QuickSave", x = 530, y = 8, class = @Button());
  CreateObject(name = "Control/Skip", x = 620, y = 8, class = @Button());
  CreateObject(name = "Control/System", x = 710, y = 8, class = @Button());
  CreateNode(name = "Icon");
  CreateImage(name = "Icon/WaitIcon", x = 760, y = 520, image = "icon.png", alpha = 0%);
  Enter(to = "Control", subject = "Group");
  Enter(to = "Icon", subject = "Group");
}
motion ToSkip() {}
motion EndSkip(bool $auto = false, float $speed = 1.0, bool $sound = false) {}
motion ToAuto(float $speed = 1.0) {}
motion EndAuto() {}
)";

std::string PngOf(const CSurface& picture) {
  std::vector<unsigned char> png;
  if (EncodePng(picture, png) != 0) std::abort();
  return std::string(png.begin(), png.end());
}

std::string FilledPng(int width, int height, std::uint32_t colour) {
  CSurface picture;
  if (picture.CreateFilled(width, height, colour) != 0) std::abort();
  return PngOf(picture);
}

// The 30-line scene: a picture, then lines typed one after another, each waiting for a key.
std::string ThirtyLineScene() {
  std::string scene =
      "motion Main() {\n  CreateImage(name = \"bg\", image = \"bg.png\");\n  Enter(to = \"bg\");\n";
  for (int line = 1; line <= 30; ++line) {
    scene += "  Delete(to = \"t\");\n  CreateText(name = \"t\", x = 40, y = 480, text = \"Line " +
             std::to_string(line) +
             " of the scene, typed out one character at a time.\");\n  Enter(to = \"t\");\n"
             "  WaitKey();\n";
  }
  return velmora_test::WithCrLf(scene + "}\n");
}

// The scene's picture.
std::string ScenePicture() {
  CSurface picture;
  MakePicture(picture, 0);
  return PngOf(picture);
}

// The 30-line scene, packed with its picture; its path.
std::string PackThirtyLineScene() {
  return velmora_test::PackMainScript(ThirtyLineScene(), {{"bg.png", ScenePicture()}});
}

// A scene that never ends: a line and a 100-ms wait a turn.
std::string PackEndlessScene() {
  return velmora_test::PackMainScript(velmora_test::WithCrLf(R"(motion Main() {
  while (true) {
    Delete(to = "t");
    CreateText(name = "t", x = 40, y = 480,
               text = "A line of the scene, typed out one character at a time.");
    Enter(to = "t");
    WaitKey();
    Wait(time = 100);
  }
}
)"));
}

void WritePlayLayout() {
  velmora_test::WriteScriptPack("General/Menu", {{"Game.txt", velmora_test::WithCrLf(kPlayLayout)},
                                                 {"bar.png", FilledPng(800, 40, 0xFF203040u)},
                                                 {"button.png", FilledPng(80, 24, 0xFFC0C8D0u)},
                                                 {"icon.png", FilledPng(24, 24, 0xFFE03020u)}});
}

// Each iteration makes a new screen of the kind current (the one before is retired), runs its
// first frame and draws it.
template <class Stage>
void OpenScreen(benchmark::State& state) {
  game_test::CGameScreenRunner runner;
  WritePlayLayout();
  const CFilePath scene(PackThirtyLineScene());
  CSurface screen;
  if (screen.CreateFilled(kScreenWidth, kScreenHeight, 0xFFFFFFFFu) != 0) std::abort();
  // A first screen, so that every timed one is a switch from a live screen.
  runner.Start(std::make_unique<Stage>(scene, CCommandValue("Main")));
  runner.RunFrame(kPlayFrameMs);
  for (auto _ : state) {
    runner.manager.JumpStage(std::make_unique<Stage>(scene, CCommandValue("Main")));
    runner.RunFrame(kPlayFrameMs);
    runner.DrawFrame(screen);
    benchmark::ClobberMemory();
  }
}

void OursOpenPlayScreen(benchmark::State& state) { OpenScreen<CPlayStage>(state); }
void PlainOpenStage(benchmark::State& state) { OpenScreen<CStage>(state); }

// A frame of the endless scene on a play screen, in skip (tempo 256) or in auto mode (tempo 1).
void PlayFrame(benchmark::State& state, bool skip) {
  game_test::CGameScreenRunner runner;
  WritePlayLayout();
  CPlayStage::SetSharedAutoMode(skip ? kAutoOff : kAutoOn, 1.0f);
  CPlayStage& stage = runner.Start(
      std::make_unique<CPlayStage>(CFilePath(PackEndlessScene()), CCommandValue("Main")));
  CGameConfigValues values;
  GameConfig().CopyTo(values);
  values.isFullSkip = true;
  values.autoWait = 0;
  GameConfig().Assign(values);
  if (skip) stage.OnAction(CCommandValue("Skip"));
  CSurface screen;
  if (screen.CreateFilled(kScreenWidth, kScreenHeight, 0xFFFFFFFFu) != 0) std::abort();
  runner.RunFrames(kPlayFrameMs, 10);
  if (stage.GetState() != (skip ? kPlaySkip : kPlayReading)) {
    state.SkipWithError("the play screen left its reading mode");
    return;
  }
  for (auto _ : state) {
    runner.RunFrame(kPlayFrameMs);
    runner.DrawFrame(screen);
    benchmark::ClobberMemory();
  }
  CPlayStage::SetSharedAutoMode(kAutoOff, 1.0f);
}

void OursSkipFrame(benchmark::State& state) { PlayFrame(state, true); }
void OursReadingFrame(benchmark::State& state) { PlayFrame(state, false); }

// ---- Scene replay ----

// The 30-line scene as "Scenario/ending_b.txt", with its picture.
void WriteScenario() {
  velmora_test::WriteScriptPack("Scenario",
                                {{"ending_b.txt", ThirtyLineScene()}, {"bg.png", ScenePicture()}});
}

// The title's layout: a backdrop and a menu that waits.
constexpr const char* kTitleLayout = R"(motion TitleLong() {}
motion TitleShort() {}
motion TitleMain() {
  CreateColor(name = "Back", w = 800, h = 600, color = RGB(40, 30, 80));
  Enter(to = "Back");
}
)";

// A game folder for a replay and a new play of the scene: the gallery's one scene is the file,
// the story's flow plays it; the demo's gallery, the benchmark's title and play screen; the
// gallery opens on its scene page and asks before a replay.
class CReplayWorld {
 public:
  CReplayWorld()
      : runner("play int $Route = 0;\r\n",
               {{"Save.def", ""},
                {"GalleryCG.def", ""},
                {"GalleryMusic.def", ""},
                {"GalleryScene.def",
                 "true, \"General\\\\Gallery\\\\thumb_scene02.png\", "
                 "\"Scenario\\\\ending_b.txt\"\r\n"},
                {"Scene.ssc",
                 "#base_path \"..\\Scenario\"\r\nscene EndingB()\r\n{\r\n"
                 "\t[] Sarrow(script = \"ending_b.txt\", begin = @Main(), decor_clear = "
                 "true);\r\n}\r\n"}}) {
    velmora_test::UseBuiltPack(VELMORA_DEMO_DATA, "General/Gallery");
    WritePlayLayout();
    velmora_test::WriteScriptPack("General/Title",
                                  {{"Title.txt", velmora_test::WithCrLf(kTitleLayout)}});
    WriteScenario();
    game_test::WriteWhole(runner.UserFile("Gallery.dat"),
                          "GALLERY " + game_test::U32(100) + game_test::U32(3) + game_test::U32(0) +
                              game_test::U32(0) + game_test::U32(0));
    GameConfig().SetIsCautionPlayScene(true);
    if (screen.CreateFilled(kScreenWidth, kScreenHeight, 0xFFFFFFFFu) != 0) std::abort();
    // The empty opening gives way to the menu at once.
    title = &runner.Start(std::make_unique<CTitleStage>(false));
    Frames(5);
  }

  // Opens the gallery on its scene page and asks for the replay of the scene; false when the
  // question is not up.
  bool AskForTheReplay() {
    title->OnAction(CCommandValue("Gallery"));
    Frames(25);
    gallery = dynamic_cast<CGalleryStage*>(runner.manager.GetCurrentStage());
    if (gallery == nullptr || gallery->GetState() != CGalleryStage::kStateScene) return false;
    CCommandValue panel("Panel");
    panel.AddIntParam("number", 0);
    gallery->OnAction(panel);
    Frames(15);
    return gallery->GetState() == CGalleryStage::kStateSceneCaution;
  }

  // Frames of 20 ms, each drawn, until one drawn by a play screen; how many.
  int FramesToThePlayScreen() {
    for (int frames = 1; frames <= 200; ++frames) {
      runner.RunFrame(kPlayFrameMs);
      runner.DrawFrame(screen);
      if (dynamic_cast<CPlayStage*>(runner.manager.GetCurrentStage()) != nullptr) return frames;
    }
    return -1;
  }
  void Frames(int count) {
    for (int frame = 0; frame < count; ++frame) {
      runner.RunFrame(kPlayFrameMs);
      runner.DrawFrame(screen);
    }
  }

  game_test::CGameScreenRunner runner;
  CSurface screen;
  CTitleStage* title = nullptr;
  CGalleryStage* gallery = nullptr;
};

// Each run: the world set up outside the timing, then "Yes" (or the title's "Start") and the
// frames to the play screen's first.
void OpenScene(benchmark::State& state, bool replay) {
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<CReplayWorld>();
    if (replay && !world->AskForTheReplay()) {
      state.SkipWithError("the gallery does not ask before the replay");
      return;
    }
    state.ResumeTiming();
    if (replay) {
      world->gallery->OnAction(CCommandValue("Yes"));
    } else {
      world->title->OnAction(CCommandValue("Start"));
    }
    frames = world->FramesToThePlayScreen();
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
    if (frames < 0) {
      state.SkipWithError("no play screen came");
      return;
    }
  }
  state.counters["frames"] = frames;
}

void OursReplayScene(benchmark::State& state) { OpenScene(state, true); }
void TitleStartScene(benchmark::State& state) { OpenScene(state, false); }

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  WritePictures();
  benchmark::RegisterBenchmark("Ours/ImageViewFade", OursImageViewFade)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Pixman/ImageViewFade", PixmanImageViewFade)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Ours/OpenPlayScreen", OursOpenPlayScreen)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Plain/OpenStage", PlainOpenStage)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Ours/SkipFrame", OursSkipFrame)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Ours/ReadingFrame", OursReadingFrame)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Ours/ReplaySceneFromYes", OursReplayScene)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Title/StartScene", TitleStartScene)->Unit(benchmark::kMillisecond);
  const std::vector<CComparisonRow> rows = {
      {"image view frame, cross-fade", "Ours/ImageViewFade", "Pixman/ImageViewFade"}};
  const std::vector<CComparisonRow> openRows = {
      {"play screen, 30-line scene", "Ours/OpenPlayScreen", "Plain/OpenStage"}};
  const std::vector<CComparisonRow> replayRows = {
      {"scene replay, \"Yes\" to the first frame", "Ours/ReplaySceneFromYes", "Title/StartScene"}};
  const std::vector<CComparisonRow> skipRows = {
      {"play screen frame, skip", "Ours/SkipFrame", "Ours/ReadingFrame"}};
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nImage view: two opaque pictures in white 800-pixel borders, per frame:\n");
  PrintComparisonTable(reporter, rows, "pixman", 1e6, "milliseconds");
  std::printf("\nOpening a screen: from making it current to its first frame drawn:\n");
  PrintComparisonTable(reporter, openRows, "plain", 1e6, "milliseconds");
  std::printf("\nA frame of a scene at tempo 256 (skip) beside tempo 1, drawn:\n");
  PrintComparisonTable(reporter, skipRows, "tempo 1", 1e6, "milliseconds");
  std::printf(
      "\nA scene replayed from the gallery's \"Yes\" beside the title's \"Start\" of the same\n"
      "scene, to the play screen's first frame drawn:\n");
  PrintComparisonTable(reporter, replayRows, "start", 1e6, "milliseconds");
  return 0;
}
