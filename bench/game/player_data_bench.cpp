// The player's data: a save file of a play with a 1,000-entry message log and its thumbnail,
// written and read back, beside the same bytes written with write, fsync and rename and read back
// with read; and 10^6 already-read questions over 50 files x 2,000 positions, beside
// std::unordered_set over one flattened key a position.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/bench_report.h"
#include "bench/game/long_log_play.h"
#include "foundation/file_path.h"
#include "game/data/pass_data.h"
#include "game/data/play_data.h"
#include "platform/headless/headless_platform.h"
#include "script/values/script_position.h"
#include "tests/support/scratch_folders.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLogEntries = 1000;
constexpr int kPassFiles = 50;
constexpr int kPositionsPerFile = 2000;
constexpr int kQuestions = 1000000;

const std::string& Folder() {
  static const std::string folder = [] {
    // Removed when the program ends.
    const std::string made = test_support::MakeScratchFolder("velmora-player-bench").string();
    fs::create_directories(made + "/UserData");
    SetBaseDirectory(made + "/");
    return made;
  }();
  return folder;
}

// A play with a log of 1,000 sentences (read from their stored form, as a loaded save holds
// them) and a 120 x 90 thumbnail of varied pixels.
CPlayData& BenchPlay() {
  static CPlayData* play = [] {
    Folder();
    auto* made = new CPlayData(false);
    bench_plays::FillLog(*made, kLogEntries);
    CSurface& thumbnail = made->GetThumbnail();
    for (int y = 0; y < kThumbnailHeight; ++y) {
      for (int x = 0; x < kThumbnailWidth; ++x)
        thumbnail.GetRow(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 2113 + y * 7919);
    }
    made->GetCurrent().title = "Chapter 3";
    made->BeginScene();
    return made;
  }();
  return *play;
}

void SaveAndLoadPlay(benchmark::State& state) {
  CPlayData& play = BenchPlay();
  const CFilePath file("UserData\\Play0001.dat");
  CPlayData loaded(false);
  for (auto _ : state) {
    if (play.Save(file) != 0 || loaded.Load(file) != 0) state.SkipWithError("save failed");
  }
  state.SetLabel(std::to_string(fs::file_size(Folder() + "/UserData/Play0001.dat")) + " bytes");
}

// The same bytes as a user of POSIX writes a file safely and reads it back.
void WriteFsyncRenameRead(benchmark::State& state) {
  CPlayData& play = BenchPlay();
  play.Save(CFilePath("UserData\\Play0001.dat"));
  const std::string target = Folder() + "/UserData/Plain0001.dat";
  const std::string bytes = bench_plays::ReadWholeFile(Folder() + "/UserData/Play0001.dat");
  std::vector<char> back;
  for (auto _ : state) {
    if (!bench_plays::WriteSafelyAndReadBack(bytes, target, back))
      state.SkipWithError("write failed");
    benchmark::DoNotOptimize(back.data());
  }
}

// 50 script files of 2,000 positions each (10 blocks x 10 labels x 20 statements), and the
// questions: every other one a marked position, the rest positions never marked.
struct PassFixture {
  std::vector<CFilePath> files;
  std::vector<CScriptPosition> questions;
  CPassData record;
};

const PassFixture& Passes() {
  static PassFixture* fixture = [] {
    Folder();
    auto* made = new PassFixture;
    for (int f = 0; f < kPassFiles; ++f)
      made->files.emplace_back("Scene\\Chapter" + std::to_string(f) + "\\main.txt");
    for (int f = 0; f < kPassFiles; ++f) {
      for (int p = 0; p < kPositionsPerFile; ++p) {
        made->record.MarkPassed(CScriptPosition{made->files[static_cast<size_t>(f)], p / 200,
                                                "Label" + std::to_string(p / 20 % 10), p % 20});
      }
    }
    uint32_t state = 12345;
    for (int q = 0; q < kQuestions / 100; ++q) {
      state = state * 1664525u + 1013904223u;
      const int f = static_cast<int>(state >> 8) % kPassFiles;
      const int p = static_cast<int>(state >> 16) % kPositionsPerFile;
      made->questions.push_back(CScriptPosition{made->files[static_cast<size_t>(f)], p / 200,
                                                "Label" + std::to_string(p / 20 % 10),
                                                p % 20 + (q % 2) * 20});
    }
    return made;
  }();
  return *fixture;
}

void IsPassedQuestions(benchmark::State& state) {
  const PassFixture& fixture = Passes();
  for (auto _ : state) {
    int passed = 0;
    for (int round = 0; round < 100; ++round) {
      for (const CScriptPosition& question : fixture.questions)
        passed += fixture.record.IsPassed(question) ? 1 : 0;
    }
    benchmark::DoNotOptimize(passed);
  }
}

// The same positions as one flattened key each: the file's stored name, the two integers and the
// label, separated by NUL bytes.
std::string FlatKey(const CScriptPosition& position) {
  std::string key = position.file.GetFullPath();
  key += '\0';
  key += std::to_string(position.version);
  key += '\0';
  key += position.label;
  key += '\0';
  key += std::to_string(position.statement);
  return key;
}

void UnorderedSetQuestions(benchmark::State& state) {
  const PassFixture& fixture = Passes();
  std::unordered_set<std::string> marked;
  for (int f = 0; f < kPassFiles; ++f) {
    for (int p = 0; p < kPositionsPerFile; ++p) {
      marked.insert(FlatKey(CScriptPosition{fixture.files[static_cast<size_t>(f)], p / 200,
                                            "Label" + std::to_string(p / 20 % 10), p % 20}));
    }
  }
  for (auto _ : state) {
    int passed = 0;
    for (int round = 0; round < 100; ++round) {
      for (const CScriptPosition& question : fixture.questions)
        passed += marked.count(FlatKey(question)) != 0 ? 1 : 0;
    }
    benchmark::DoNotOptimize(passed);
  }
}

BENCHMARK(SaveAndLoadPlay)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteFsyncRenameRead)->Unit(benchmark::kMillisecond);
BENCHMARK(IsPassedQuestions)->Unit(benchmark::kMillisecond);
BENCHMARK(UnorderedSetQuestions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  platform::headless::InstallHeadless();
  benchmark::Initialize(&argc, argv);
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf(
      "\nA save file with a 1,000-entry log and its thumbnail, saved and loaded, beside the "
      "same bytes through write, fsync, rename and read:\n");
  PrintComparisonTable(reporter,
                       {{"save and load a play", "SaveAndLoadPlay", "WriteFsyncRenameRead"}},
                       "POSIX", 1e6, "milliseconds");
  std::printf(
      "\n10^6 already-read questions over 50 files x 2,000 positions, beside "
      "std::unordered_set on a flattened key:\n");
  PrintComparisonTable(reporter, {{"10^6 IsPassed", "IsPassedQuestions", "UnorderedSetQuestions"}},
                       "unordered_set", 1e6, "milliseconds");
  benchmark::Shutdown();
  return 0;
}
