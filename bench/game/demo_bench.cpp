// The demo game run whole, headless.
//
// Start to first frame: the program run for one frame (window, configuration, the title
// script compiled and started, the logo read from its archive and decoded, the frame drawn and
// presented, the shut-down), beside the least any program showing it must do: read the demo's
// two members from the archive and decode the logo with libpng.
//
// Headless frames: the program's own frame loop run headless for 600 frames after the first,
// as `velmora --headless --frames N` runs it, without hashes beside the same frames with one
// hash of the picture per frame (--frame-hashes): the frames' own cost, and what hashing adds.
//
// A full frame: the whole 800 x 600 title screen redrawn with the logo at its final place
// (the white background decor and the picture decor through the tree's frame pass), beside
// pixman filling the picture white and composing the logo over it.
#include <pixman.h>
#include <png.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/window_app.h"
#include "bench/bench_report.h"
#include "decor/core/stage.h"
#include "foundation/file_path.h"
#include "foundation/file_reader.h"
#include "game/game_application.h"
#include "platform/headless/headless_platform.h"
#include "program/engine_libraries.h"
#include "program/program.h"

namespace {

const std::string kDemoData = VELMORA_DEMO_DATA;
constexpr const char* kScript = "General\\Title\\Title.txt";
constexpr const char* kLogo = "General\\Title\\Velmora.png";
// The logo's final place and the time its move takes.
constexpr int kLogoX = 250;
constexpr int kLogoY = 220;
constexpr unsigned kMoveMs = 1000;

std::string g_userData;

void StartToFirstFrame(benchmark::State& state) {
  CProgramHooks hooks;
  hooks.consoleBoxes = false;
  const std::vector<std::string> arguments = {"--headless", "--frames",    "1",       "--data",
                                              kDemoData,    "--user-data", g_userData};
  for (auto _ : state) {
    if (RunVelmora(arguments, hooks) != 0) state.SkipWithError("the demo did not run");
  }
}

// The frames timed after the first (which loads and draws everything).
constexpr int kTimedFrames = 600;

// Runs the program for the first frame and kTimedFrames more, timing only the later ones:
// from the start of frame 2 to the start of the frame after the last.
void HeadlessFrames(benchmark::State& state, bool hashed) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point first;
  Clock::time_point last;
  CProgramHooks hooks;
  hooks.consoleBoxes = false;
  hooks.beforeFrame = [&](int frame) {
    if (frame == 2) first = Clock::now();
    if (frame == kTimedFrames + 2) last = Clock::now();
  };
  std::vector<std::string> arguments = {"--headless", "--frames", std::to_string(kTimedFrames + 2),
                                        "--data",     kDemoData,  "--user-data",
                                        g_userData};
  if (hashed) {
    arguments.push_back("--frame-hashes");
    arguments.push_back(g_userData + "-hashes.txt");
  }
  for (auto _ : state) {
    first = last = Clock::time_point();
    if (RunVelmora(arguments, hooks) != 0 || last <= first) {
      state.SkipWithError("the demo did not run its frames");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(last - first).count());
  }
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
  SetBaseDirectory(kDemoData);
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

void FullFrame(benchmark::State& state) {
  platform::headless::InstallHeadless();
  SetBaseDirectory(kDemoData);
  CFrameShell shell(state);
  if (shell.Run() != CWindowApp::kRunDone) state.SkipWithError("the shell did not run");
}

void FullFrameWithPixman(benchmark::State& state) {
  SetBaseDirectory(kDemoData);
  std::vector<uint32_t> logoPixels;
  int width = 0;
  int height = 0;
  if (!DecodeWithLibpng(ReadMember(kLogo), logoPixels, width, height)) {
    state.SkipWithError("the logo cannot be read");
    return;
  }
  std::vector<uint32_t> screenPixels(800 * 600);
  pixman_image_t* logo =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, logoPixels.data(), width * 4);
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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  char folder[] = "/tmp/velmora-demo-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  g_userData = std::string(folder) + "/UserData";
  platform::headless::InstallHeadless();
  InstallEngineLibraries();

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
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::filesystem::remove_all(folder);
  std::printf("\nThe demo's title screen, headless\n");
  PrintComparisonTable(reporter,
                       {{"start to first frame", "Demo/StartToFirstFrame", "Libpng/ReadAndDecode"},
                        {"full frame, logo on white", "Demo/FullFrame", "Pixman/FullFrame"}},
                       "comparator", 1000.0, "us");
  std::printf("\n%d headless frames of the program's frame loop, after the first\n", kTimedFrames);
  PrintComparisonTable(
      reporter,
      {{"frames without hashes / hashed", "Demo/HeadlessFrames/manual_time",
        "Demo/HeadlessFramesHashed/manual_time"}},
      "hashed", 1e6, "ms");
  return 0;
}
