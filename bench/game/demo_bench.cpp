// The demo game run whole, headless.
//
// The first three rows run the engine's logo sliding in, as the demo's title once did: a game of
// the benchmark's own (LogoTitle.txt with the demo's logo, on the demo's system archive).
//
// Start to first frame: the program run for one frame (window, configuration, the title
// script compiled and started, the logo read from its archive and decoded, the frame drawn and
// presented, the shut-down), beside the least any program showing it must do: read the game's
// two members from the archive and decode the logo with libpng.
//
// Headless frames: the program's own frame loop run headless for 600 frames after the first,
// as `velmora --headless --frames N` runs it, without hashes beside the same frames with one
// hash of the picture per frame (--frame-hashes): the frames' own cost, and what hashing adds.
//
// A full frame: the whole 800 x 600 title screen redrawn with the logo at its final place
// (the white background decor and the picture decor through the tree's frame pass), beside
// pixman filling the picture white and composing the logo (premultiplied, as pixman reads it)
// over it; and the floor any way of drawing the frame has: its 800 x 600 pixels stored by
// memset, without reading anything.
//
// The scene's heaviest frame: the scene's pictures with everything it shows at once held on
// screen (a game of the benchmark's own, HeavyFrame.txt, made from the scene's data): the
// program's frame loop headless, each frame typing the message line and the balloon's words,
// letting the rain fall over the whole screen, drawing and presenting it and mixing the theme
// for the frame's 1/60 s; beside pixman composing the same layers from the same pictures each
// frame (the opaque sky, the town, the heroine and the window with alpha, the balloon, and each
// of the 150 rain drops as a sprite where the rain puts it).
//
// Each screen: the game's screens (the play, its quick menu, the history, the hide screen, the
// save page, the settings dialog, the gallery and its image view) opened one after another in one
// headless run of the demo, each several times, from the command that opens it to the first
// frame drawn with it open (demo_screens.h), with the save page's first page holding twenty saves
// of plays with 1,000 log entries each. No library opens a game's screen: the rows stand
// alone, beside the 50 ms a player takes for instant.
//
// The recorded play: the record the program's tests replay, replayed headless as a whole, timed
// beside the time it plays for (a multiple of real time).
#include <pixman.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/window_app.h"
#include "bench/bench_report.h"
#include "bench/game/demo_screens.h"
#include "decor/core/stage.h"
#include "decor/library/effects/rain_effects.h"
#include "foundation/file_path.h"
#include "foundation/file_reader.h"
#include "game/game_application.h"
#include "platform/headless/headless_platform.h"
#include "program/engine_libraries.h"
#include "program/program.h"
#include "program/run_record.h"
#include "raster/draw_primitives.h"
#include "raster/surface.h"
#include "tests/support/scratch_folders.h"
#include "text/balloon/balloon_outline.h"
#include "text/balloon/balloon_tables.h"
#include "tools/pack_writer/pack_writer.h"
#include "tools/text_converter/shift_jis_text.h"

namespace {

const std::string kDemoData = VELMORA_DEMO_DATA;
constexpr const char* kScript = "General\\Title\\Title.txt";
constexpr const char* kLogo = "General\\Title\\Velmora.png";
// The logo's final place and the time its move takes.
constexpr int kLogoX = 250;
constexpr int kLogoY = 220;
constexpr unsigned kMoveMs = 1000;

std::string g_userData;
// The benchmark's own games are made here: the logo title and the scene's heaviest frame.
std::string g_games;
std::string g_logoGame;

// Makes a game of the demo's data whose title archive holds the script `script` (a UTF-8 file
// beside this one) as its Title.txt, and the files `members` of the demo's title folder; the
// system archive is the demo's. Returns the game's data folder, empty when it cannot be made.
std::string MakeGame(const std::string& name, const std::string& script,
                     const std::vector<std::string>& members) {
  namespace fs = std::filesystem;
  const fs::path demo = kDemoData;
  const fs::path game = fs::path(g_games) / name;
  const fs::path title = fs::path(g_games) / (name + "-staging") / "Title";
  std::error_code failed;
  fs::create_directories(game / "General", failed);
  fs::create_directories(title, failed);
  try {
    ConvertTextFile(std::string(VELMORA_BENCH_GAME_SOURCE) + "/" + script,
                    (title / "Title.txt").string());
    for (const std::string& member : members) {
      fs::copy_file(demo / "demo-data" / "General" / "Title" / member, title / member);
    }
    PackFolder(title.string(), 5, (game / "General" / "Title.dat").string());
    fs::create_symlink(demo / "System.dat", game / "System.dat");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "demo_bench: cannot make the game %s: %s\n", name.c_str(), error.what());
    return {};
  }
  return game.string();
}

void StartToFirstFrame(benchmark::State& state) {
  CProgramHooks hooks;
  hooks.consoleBoxes = false;
  const std::vector<std::string> arguments = {"--headless", "--frames",    "1",       "--data",
                                              g_logoGame,   "--user-data", g_userData};
  for (auto _ : state) {
    if (RunVelmora(arguments, hooks) != 0) state.SkipWithError("the demo did not run");
  }
}

// The frames timed after the first (which loads and draws everything).
constexpr int kTimedFrames = 600;

using demo_screens::ProcessorSeconds;

// The fewest processor seconds a frame of the scene's heaviest frame took, ours and pixman's.
double g_heavyProcessor = 0;
double g_heavyProcessorPixman = 0;

void KeepFewest(double& fewest, double seconds) {
  if (fewest == 0 || seconds < fewest) fewest = seconds;
}

// Runs the program on the game in `data` for `lead` frames and kTimedFrames more, timing only
// the later ones: from the start of frame lead + 1 to the start of the frame after the last.
// Each iteration's time is that of the timed frames, or of one of them when `perFrame`. With
// `processorPerFrame`, the fewest processor seconds a timed frame took are kept there.
void TimeFrames(benchmark::State& state, const std::string& data, int lead, bool hashed,
                bool perFrame, double* processorPerFrame = nullptr) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point first;
  Clock::time_point last;
  double firstProcessor = 0;
  double lastProcessor = 0;
  CProgramHooks hooks;
  hooks.consoleBoxes = false;
  hooks.beforeFrame = [&](int frame) {
    if (frame == lead + 1) {
      first = Clock::now();
      firstProcessor = ProcessorSeconds();
    }
    if (frame == lead + kTimedFrames + 1) {
      last = Clock::now();
      lastProcessor = ProcessorSeconds();
    }
  };
  std::vector<std::string> arguments = {
      "--headless",  "--frames", std::to_string(lead + kTimedFrames + 1), "--data", data,
      "--user-data", g_userData};
  if (hashed) {
    arguments.push_back("--frame-hashes");
    arguments.push_back(g_userData + "-hashes.txt");
  }
  for (auto _ : state) {
    first = last = Clock::time_point();
    if (data.empty() || RunVelmora(arguments, hooks) != 0 || last <= first) {
      state.SkipWithError("the game did not run its frames");
      break;
    }
    const double seconds = std::chrono::duration<double>(last - first).count();
    state.SetIterationTime(perFrame ? seconds / kTimedFrames : seconds);
    if (processorPerFrame != nullptr)
      KeepFewest(*processorPerFrame, (lastProcessor - firstProcessor) / kTimedFrames);
  }
}

void HeadlessFrames(benchmark::State& state, bool hashed) {
  TimeFrames(state, g_logoGame, 1, hashed, false);
}

// A member of the demo's archive, read whole.
std::vector<unsigned char> ReadMember(const char* name) {
  CFileReader reader;
  if (reader.Open(CFilePath(name), false) != 0) return {};
  return std::vector<unsigned char>(reader.GetData(), reader.GetData() + reader.GetSize());
}

// The PNG file decoded by libpng into 0xAARRGGBB words; false when it cannot be.
bool DecodeWithLibpng(const std::vector<unsigned char>& file, std::vector<uint32_t>& pixels,
                      int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (file.empty() || !png_image_begin_read_from_memory(&image, file.data(), file.size()))
    return false;
  image.format = PNG_FORMAT_BGRA;
  pixels.resize(static_cast<size_t>(image.width) * image.height);
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

void ReadAndDecodeWithLibpng(benchmark::State& state) {
  SetBaseDirectory(g_logoGame);
  for (auto _ : state) {
    const std::vector<unsigned char> script = ReadMember(kScript);
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    if (script.empty() || !DecodeWithLibpng(ReadMember(kLogo), pixels, width, height)) {
      state.SkipWithError("the demo's data cannot be read");
      break;
    }
    benchmark::DoNotOptimize(pixels.data());
  }
}

// The game application with its title stage, the logo moved to its end; instead of the frame
// loop, the benchmark redraws the whole frame.
class CFrameApplication : public CGameApplication {
 public:
  explicit CFrameApplication(benchmark::State& state) : m_state(state) {}
  void MainLoop() override {
    GetStageManager().Update(kMoveMs);
    for (auto _ : m_state) {
      RedrawBackSurface();
      benchmark::ClobberMemory();
    }
  }

 private:
  benchmark::State& m_state;
};

class CFrameShell : public CWindowApp {
 public:
  explicit CFrameShell(benchmark::State& state) : m_state(state) {}

 protected:
  void RunBody() override {
    CFrameApplication application(m_state);
    application.Run();
  }

 private:
  benchmark::State& m_state;
};

// A picture of the game's title archive decoded by libpng and premultiplied, as pixman reads it;
// null when it cannot be read.
pixman_image_t* PixmanPicture(const char* name, std::vector<uint32_t>& pixels) {
  int width = 0;
  int height = 0;
  if (!DecodeWithLibpng(ReadMember(name), pixels, width, height)) return nullptr;
  for (uint32_t& pixel : pixels) {
    const uint32_t a = pixel >> 24;
    const auto channel = [&](int shift) { return ((pixel >> shift) & 0xFF) * a / 255 << shift; };
    pixel = a << 24 | channel(16) | channel(8) | channel(0);
  }
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, pixels.data(), width * 4);
}

void FullFrame(benchmark::State& state) {
  platform::headless::InstallHeadless();
  SetBaseDirectory(g_logoGame);
  CFrameShell shell(state);
  if (shell.Run() != CWindowApp::kRunDone) state.SkipWithError("the shell did not run");
}

void FullFrameWithPixman(benchmark::State& state) {
  SetBaseDirectory(g_logoGame);
  std::vector<uint32_t> logoPixels;
  pixman_image_t* logo = PixmanPicture(kLogo, logoPixels);
  if (logo == nullptr) {
    state.SkipWithError("the logo cannot be read");
    return;
  }
  const int width = pixman_image_get_width(logo);
  const int height = pixman_image_get_height(logo);
  std::vector<uint32_t> screenPixels(800 * 600);
  pixman_image_t* screen =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, 800, 600, screenPixels.data(), 800 * 4);
  const pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  const pixman_rectangle16_t all{0, 0, 800, 600};
  for (auto _ : state) {
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, screen, &white, 1, &all);
    pixman_image_composite32(PIXMAN_OP_OVER, logo, nullptr, screen, 0, 0, 0, 0, kLogoX, kLogoY,
                             width, height);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(screen);
  pixman_image_unref(logo);
}

// The frame's stores alone: every pixel of the 800 x 600 picture written once, by memset.
void FullFrameStores(benchmark::State& state) {
  std::vector<uint32_t> screenPixels(800 * 600);
  for (auto _ : state) {
    std::memset(screenPixels.data(), 0xFF, screenPixels.size() * sizeof(uint32_t));
    benchmark::ClobberMemory();
  }
}

// ---- The scene's heaviest frame ----

constexpr const char* kHeavyScript = "HeavyFrame.txt";
// The frames before the timed ones: the pictures have entered and the rain falls.
constexpr int kHeavyLead = 30;
std::string g_heavyGame;

void HeavyFrame(benchmark::State& state) {
  TimeFrames(state, g_heavyGame, kHeavyLead, false, true, &g_heavyProcessor);
}

// The balloon as the scene shows it: its shape, tail and seed, on a picture whose rectangle holds
// all that the scene's balloon draws (x 473 to 787, y 133 to 212).
constexpr int kBalloonX = 470;
constexpr int kBalloonY = 120;
constexpr int kBalloonWidth = 320;
constexpr int kBalloonHeight = 95;

class CPaintedBalloon : public CBalloonOutline {
 public:
  CPaintedBalloon() {
    SetShape(CCommandValue("PolyRect"));
    SetShapeId(CBalloonShapeTable::FindId("PolyRect"));
    SetOutlineSize(kBalloonWidth, kBalloonHeight);
    SetTail(true, 200);
    SetRim(kRimFade, 0xF5FFFFFF, 0xFF000000);
    GetPicture().Create(kBalloonWidth, kBalloonHeight);
    GetRandom().Seed(7);
    BuildOutline();
    Paint();
  }
};

// The rain's drops fall at 12 speeds (10 to 120 pixels per 16 ms): one sprite for each, the
// drop's streak drawn as the rain draws it, at full opacity.
constexpr int kDropSpeeds = 12;

void HeavyFrameWithPixman(benchmark::State& state) {
  SetBaseDirectory(g_heavyGame);
  struct SLayer {
    const char* name;
    int x;
    int y;
  };
  constexpr SLayer kLayers[] = {{"General\\Title\\Sky.png", 0, 0},
                                {"General\\Title\\Town.png", 0, 0},
                                {"General\\Title\\Girl.png", 280, 160},
                                {"General\\Title\\Window.png", 20, 440}};
  std::vector<std::vector<uint32_t>> pixels(std::size(kLayers));
  std::vector<pixman_image_t*> layers;
  for (size_t i = 0; i < std::size(kLayers); ++i) {
    pixman_image_t* layer = PixmanPicture(kLayers[i].name, pixels[i]);
    if (layer == nullptr) {
      state.SkipWithError("the scene's pictures cannot be read");
      for (pixman_image_t* made : layers) pixman_image_unref(made);
      return;
    }
    layers.push_back(layer);
  }
  CPaintedBalloon balloon;
  pixman_image_t* balloonPicture =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kBalloonWidth, kBalloonHeight,
                               balloon.GetPicture().GetPixels(), balloon.GetPicture().GetPitch());
  CSurface drops[kDropSpeeds];
  pixman_image_t* dropPictures[kDropSpeeds];
  for (int i = 0; i < kDropSpeeds; ++i) {
    const int speed = 10 * (i + 1);
    drops[i].Create(11, 10 * speed + 1);
    drops[i].FillRect(0, nullptr);
    DrawLineAntialiased(drops[i], 0, 0, 10, 10 * speed,
                        static_cast<uint32_t>(CRainWorker::AlphaOf(speed, 1.0)) << 24 | 0xFFFFFF,
                        nullptr);
    dropPictures[i] =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, drops[i].GetWidth(), drops[i].GetHeight(),
                                 drops[i].GetPixels(), drops[i].GetPitch());
  }
  CRainWorker rain(800, 600);
  rain.Start();
  std::vector<uint32_t> screenPixels(800 * 600);
  pixman_image_t* screen =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, 800, 600, screenPixels.data(), 800 * 4);
  const double startProcessor = ProcessorSeconds();
  for (auto _ : state) {
    rain.AddTime(16);
    rain.Update();
    for (size_t i = 0; i < layers.size(); ++i) {
      pixman_image_composite32(i == 0 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, layers[i], nullptr, screen,
                               0, 0, 0, 0, kLayers[i].x, kLayers[i].y,
                               pixman_image_get_width(layers[i]),
                               pixman_image_get_height(layers[i]));
    }
    for (const CRainDrop& drop : rain.GetDrops()) {
      pixman_image_t* sprite = dropPictures[std::clamp(drop.speed / 10, 1, kDropSpeeds) - 1];
      pixman_image_composite32(PIXMAN_OP_OVER, sprite, nullptr, screen, 0, 0, 0, 0,
                               drop.x0 + drop.slant * drop.age / 16,
                               drop.y0 + drop.speed * drop.age / 16, pixman_image_get_width(sprite),
                               pixman_image_get_height(sprite));
    }
    pixman_image_composite32(PIXMAN_OP_OVER, balloonPicture, nullptr, screen, 0, 0, 0, 0, kBalloonX,
                             kBalloonY, kBalloonWidth, kBalloonHeight);
    benchmark::ClobberMemory();
  }
  if (state.iterations() > 0) {
    KeepFewest(g_heavyProcessorPixman,
               (ProcessorSeconds() - startProcessor) / static_cast<double>(state.iterations()));
  }
  pixman_image_unref(screen);
  for (pixman_image_t* picture : dropPictures) pixman_image_unref(picture);
  pixman_image_unref(balloonPicture);
  for (pixman_image_t* layer : layers) pixman_image_unref(layer);
}

// ---- Each screen, from its command to its first frame ----

// The times of the run that opened every screen, made at the first row that asks.
constexpr int kOpenings = 5;
// The save page shows a player's first page full: twenty saves of plays with long logs, whose
// summaries it reads.
constexpr demo_screens::CSavedPlays kScreensSaves{20, 1000};
std::map<std::string, demo_screens::CScreenTimes> g_screenTimes;
std::map<std::string, std::string> g_screensErrors;
bool g_screensMeasured = false;

void ScreenOpened(benchmark::State& state, const char* row) {
  if (!g_screensMeasured) {
    g_screensMeasured = true;
    g_screenTimes = demo_screens::MeasureScreens(kDemoData, g_userData + "-screens", kOpenings,
                                                 kScreensSaves, g_screensErrors);
  }
  const auto found = g_screenTimes.find(row);
  if (found == g_screenTimes.end() || found->second.milliseconds.empty()) {
    state.SkipWithError("the screen was not opened (see the table below)");
    return;
  }
  const std::vector<double>& times = found->second.milliseconds;
  size_t at = 0;
  for (auto _ : state) state.SetIterationTime(times[at++ % times.size()] / 1e3);
}

// ---- The recorded play ----

const std::string kRecordedPlay = VELMORA_RECORDED_PLAY;
// How long the recorded play lasts: its last clock reading, in seconds.
double g_playSeconds = 0;

// The program replays the recorded play headless, checking every frame against its record.
void RecordedPlay(benchmark::State& state) {
  CRunRecord record;
  std::string error;
  if (!record.Load(kRecordedPlay, error) || record.clockReadings.empty()) {
    state.SkipWithError("the recorded play cannot be read");
    return;
  }
  g_playSeconds = static_cast<double>(record.clockReadings.back()) / 1e6;
  CProgramHooks hooks;
  hooks.consoleBoxes = false;
  const std::vector<std::string> arguments = {"--data",   kDemoData,  "--user-data",
                                              g_userData, "--replay", kRecordedPlay};
  for (auto _ : state) {
    // The play chooses a name, which the run saves with the player's data: each replay starts
    // from no data, as the recording did.
    state.PauseTiming();
    std::filesystem::remove_all(g_userData);
    state.ResumeTiming();
    if (RunVelmora(arguments, hooks) != 0) {
      state.SkipWithError("the recorded play does not replay to its record");
      break;
    }
  }
  state.counters["play_s"] = g_playSeconds;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  test_support::CScratchFolder folder("velmora-demo-bench");
  g_userData = (folder.Path() / "UserData").string();
  g_games = folder.Path().string();
  platform::headless::InstallHeadless();
  InstallEngineLibraries();
  g_logoGame = MakeGame("Logo", "LogoTitle.txt", {"Velmora.png"});
  g_heavyGame =
      MakeGame("Heavy", kHeavyScript,
               {"Sky.png", "Town.png", "Girl.png", "Window.png", "Theme.txt", "Theme.ogg"});

  benchmark::RegisterBenchmark("Demo/StartToFirstFrame", StartToFirstFrame)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Libpng/ReadAndDecode", ReadAndDecodeWithLibpng)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Demo/HeadlessFrames", HeadlessFrames, false)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Demo/HeadlessFramesHashed", HeadlessFrames, true)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Demo/FullFrame", FullFrame)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Pixman/FullFrame", FullFrameWithPixman)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Memset/FullFrame", FullFrameStores)->Unit(benchmark::kMicrosecond);
  // Each iteration runs the program for kHeavyLead + kTimedFrames frames but counts one frame.
  benchmark::RegisterBenchmark("Demo/HeavyFrame", HeavyFrame)
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(3)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Pixman/HeavyFrame", HeavyFrameWithPixman)
      ->Unit(benchmark::kMillisecond);
  for (const char* row : demo_screens::kRows) {
    benchmark::RegisterBenchmark((std::string("Demo/Screen/") + row).c_str(), ScreenOpened, row)
        ->UseManualTime()
        ->Iterations(kOpenings)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("Demo/RecordedPlay", RecordedPlay)->Unit(benchmark::kMillisecond);
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  folder.Remove();
  std::printf("\nThe demo's title screen, headless\n");
  PrintComparisonTable(
      reporter,
      {{"start to first frame", "Demo/StartToFirstFrame", "Libpng/ReadAndDecode"},
       {"full frame, logo on white", "Demo/FullFrame", "Pixman/FullFrame"},
       {"full frame, its stores by memset", "Memset/FullFrame", "Pixman/FullFrame"}},
      "comparator", 1000.0, "us");
  std::printf("\n%d headless frames of the program's frame loop, after the first\n", kTimedFrames);
  PrintComparisonTable(
      reporter,
      {{"frames without hashes / hashed", "Demo/HeadlessFrames/manual_time",
        "Demo/HeadlessFramesHashed/manual_time"}},
      "hashed", 1e6, "ms");
  std::printf(
      "\nThe scene's heaviest frame at 800 x 600 (typing, balloon, rain, the theme mixed)"
      "\n");
  PrintComparisonTable(
      reporter,
      {{"one frame / pixman composing", "Demo/HeavyFrame/iterations:1/repeats:3/manual_time",
        "Pixman/HeavyFrame"}},
      "pixman", 1e6, "ms");
  if (g_heavyProcessor > 0 && g_heavyProcessorPixman > 0) {
    std::printf("%-34s %12.3f %12.3f %8.2f   (processor time, ms)\n",
                "one frame / pixman, processor", g_heavyProcessor * 1e3,
                g_heavyProcessorPixman * 1e3, g_heavyProcessor / g_heavyProcessorPixman);
  }
  if (g_screensMeasured) {
    // The first opening of a screen in the run is its cold one (its fonts, pictures, layout
    // script and thumbnails met for the first time in the process); the later ones are warm. Run
    // with --benchmark_filter=Demo/Screen for the first openings of a fresh process.
    std::printf(
        "\nEach screen of the demo, from its command to its first frame drawn (%d openings): the "
        "first, and the median and most of the later ones\n",
        kOpenings);
    std::printf("%-12s %10s %10s %10s %14s %8s %14s\n", "screen", "first ms", "later ms", "most ms",
                "goal ms", "frames", "processor ms");
    for (const char* row : demo_screens::kRows) {
      const auto found = g_screenTimes.find(row);
      if (found == g_screenTimes.end() || found->second.milliseconds.empty()) {
        const auto error = g_screensErrors.find(row);
        std::printf("%-12s %10s   %s\n", row, "-",
                    error != g_screensErrors.end() ? error->second.c_str() : "not reached");
        continue;
      }
      const std::vector<double>& times = found->second.milliseconds;
      std::vector<double> later(times.begin() + 1, times.end());
      std::sort(later.begin(), later.end());
      // The history and the save page open within one frame of 60 a second, and again in half.
      const bool withinFrame = std::string(row) == "history" || std::string(row) == "save/load";
      // The processor time of the first opening and the median of the later ones: on a loaded
      // machine the wall clock also counts the time others held the core.
      std::vector<double> processor = found->second.processorMilliseconds;
      std::sort(processor.begin() + 1, processor.end());
      const double laterProcessor =
          processor.size() > 1 ? processor[1 + (processor.size() - 1) / 2] : 0.0;
      std::printf("%-12s %10.3f %10.3f %10.3f %14s %8d %6.3f, %6.3f\n", row, times.front(),
                  later.empty() ? 0.0 : later[later.size() / 2], later.empty() ? 0.0 : later.back(),
                  withinFrame ? "16.7, then 8" : "50",
                  *std::max_element(found->second.frames.begin(), found->second.frames.end()),
                  processor.front(), laterProcessor);
    }
    if (const auto run = g_screensErrors.find("the run"); run != g_screensErrors.end())
      std::printf("the run: %s\n", run->second.c_str());
  }
  const double replay = reporter.Nanoseconds("Demo/RecordedPlay");
  if (replay > 0 && g_playSeconds > 0) {
    std::printf(
        "\nThe recorded play replayed headless: %.2f s of play in %.1f ms, %.1f x real "
        "time\n",
        g_playSeconds, replay / 1e6, g_playSeconds * 1e9 / replay);
  }
  return 0;
}
