// The game's settings dialog accepted: the dialog built and run (the headless driver presses
// 適用 at once), its three copies applied, and "UserData/Config.ini", "UserData/VLConfig.ini" and
// "UserData/Key.dat" written through the crash-safe writer; beside the same bytes of the three
// files written as a careful POSIX user would: each to a temporary file with write and fsync, then
// renamed over the old one and the folder flushed with fsync. After Google Benchmark's own table
// the program prints milliseconds per acceptance and their ratio.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "game/game_application.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/script_packs.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFiles[] = {"Config.ini", "VLConfig.ini", "Key.dat"};

fs::path UserData() { return fs::path(velmora_test::ScriptPackFolder()) / "UserData"; }

platform::headless::CHeadlessPlatform& Headless() {
  static platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  return headless;
}

// The game's window application running the benchmark's body inside its window.
class CBodyShell : public CGameShell {
 public:
  std::function<void()> body;

 protected:
  void RunBody() override { body(); }
};

void OursAcceptSettings(benchmark::State& state) {
  CBodyShell shell;
  shell.body = [&] {
    CGameApplication application;
    for (auto _ : state) {
      Headless().dialogs.QueueDialog(
          [](platform::headless::CDialogRun& run) { run.Press(platform::IDOK); });
      application.RunSettingsDialog();
    }
  };
  if (shell.Run() != CWindowApp::kRunDone) state.SkipWithError("the window did not start");
}

void PosixWriteFsyncRename(benchmark::State& state) {
  // The bytes an acceptance writes.
  std::vector<std::string> bytes;
  for (const char* file : kFiles) {
    std::ifstream in(UserData() / file, std::ios::binary);
    bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.back().empty()) state.SkipWithError("run the acceptance first");
  }
  for (auto _ : state) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      const std::string target = (UserData() / ("Plain" + std::string(kFiles[i]))).string();
      const std::string temporary = target + ".tmp";
      const int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 ||
          write(out, bytes[i].data(), bytes[i].size()) != static_cast<ssize_t>(bytes[i].size()) ||
          fsync(out) != 0 || close(out) != 0 || rename(temporary.c_str(), target.c_str()) != 0)
        state.SkipWithError("write failed");
      // The rename is durable once the folder's entries are on the disk too.
      const int folder = open(UserData().c_str(), O_RDONLY | O_DIRECTORY);
      if (folder < 0 || fsync(folder) != 0 || close(folder) != 0) state.SkipWithError("no folder");
    }
  }
}

BENCHMARK(OursAcceptSettings)->Unit(benchmark::kMillisecond);
BENCHMARK(PosixWriteFsyncRename)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Headless();
  velmora_test::WriteScriptPack("System", {{"Data.def", ""}});
  fs::create_directories(UserData());
  benchmark::Initialize(&argc, argv);
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf(
      "\nThe game's settings dialog accepted (three files written), beside the same bytes "
      "through write, fsync, rename and the folder's fsync:\n");
  PrintComparisonTable(reporter,
                       {{"accept the settings", "OursAcceptSettings", "PosixWriteFsyncRename"}},
                       "POSIX", 1e6, "milliseconds");
  benchmark::Shutdown();
  return 0;
}
