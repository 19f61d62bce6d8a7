// The save and load screen, beside plain POSIX doing the file work it stands on.
//
// Opening: all 80 save files exist (each a play saved by the play data's writer, with its
// 120 x 90 thumbnail); the screen is called in loading mode over a game screen, its layout
// script runs, the twenty panels of the first page are built from their files' summaries, and
// the first frame is drawn. Leaving it again is outside the timing. The comparator reads the
// same twenty files' first sections (the header and section 1) with open and read.
//
// Saving: the screen in saving mode, questions off; a press of the first panel's command saves
// the live play into Play0001.dat (replacing it through a temporary) and rebuilds the panel's
// thumbnail. The comparator writes the same bytes with write, fsync and rename.
//
// Long logs: a play with 0, 1,000 and 10,000 sentences in its message log saved into a slot's file
// and loaded back (the serialising, the scrambling of the sections and the file work), in
// processor time; the comparator writes the same bytes safely and reads them back with POSIX.
//
// After Google Benchmark's own table the program prints milliseconds for each and the ratios.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "bench/game/long_log_play.h"
#include "foundation/file_path.h"
#include "game/data/game_config.h"
#include "game/data/play_data.h"
#include "game/data/save_definition.h"
#include "game/game_layer.h"
#include "game/saveload/save_load_stage.h"
#include "game/saveload/save_slots.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/game/saveload/save_load_layout.h"
#include "tests/game/support/game_screen_runner.h"
#include "tests/support/script_packs.h"

namespace {

namespace fs = std::filesystem;

constexpr const char kDeclarations[] = "play int $Route = 0;\r\n";
constexpr const char kSaveDefinition[] = "\"Day*\", 7, 14\r\n";
constexpr unsigned kFrameMs = 16;

std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// A grey 114 x 84 placeholder picture.
std::string Placeholder() {
  CSurface picture;
  picture.CreateFilled(114, 84, 0xFF9098A0u);
  std::vector<unsigned char> png;
  if (EncodePng(picture, png) != 0) std::abort();
  return std::string(png.begin(), png.end());
}

// A runner with the layout, the placeholders and the 80 saves; the caller screen underneath.
struct CBenchScreen {
  CBenchScreen() {
    velmora_test::WriteScriptPack("General/SaveLoad",
                                  {{"SaveLoad.txt", Crlf(game_test::kSaveLoadLayout)},
                                   {"thumb_play.png", Placeholder()},
                                   {"thumb_quick.png", Placeholder()}});
    ResetSaveDefinition();
    caller = &runner.Start(velmora_test::ScriptStage<CGameStage>("motion Main() { }"));
    for (int index = 0; index < kSaveSlotCount; ++index) {
      CPlayData play(false);
      play.GetCurrent().title = "Day " + std::to_string(index);
      play.BeginScene();
      play.GetThumbnail().FillRect(0xFF000000u | static_cast<std::uint32_t>(index * 0x030507),
                                   nullptr);
      if (play.Save(GetSlotFileName(index)) != 0) std::abort();
    }
    screen.CreateFilled(800, 600, 0xFF000000u);
  }
  CSaveLoadStage& Open(bool save) {
    auto opened = std::make_unique<CSaveLoadStage>(nullptr, save);
    CSaveLoadStage& stage = *opened;
    caller->CallStage(std::move(opened));
    runner.RunFrame(kFrameMs);
    return stage;
  }
  void Leave(CSaveLoadStage& stage) {
    stage.OnAction(CCommandValue("Exit"));
    runner.RunFrame(kFrameMs);
  }
  std::string SlotPath(int index) const {
    const std::string name = GetSlotFileName(index).GetRawName();
    return runner.UserFile(name.substr(name.rfind('\\') + 1)).string();
  }

  game_test::CGameScreenRunner runner{kDeclarations, {{"Save.def", kSaveDefinition}}};
  CGameStage* caller = nullptr;
  CSurface screen;
};

CBenchScreen& Screen() {
  static CBenchScreen* screen = new CBenchScreen;  // lives until the process ends
  return *screen;
}

void OursOpenScreen(benchmark::State& state) {
  CBenchScreen& bench = Screen();
  ResetGameRunState();
  for (auto _ : state) {
    CSaveLoadStage& stage = bench.Open(false);
    bench.runner.DrawFrame(bench.screen);
    benchmark::ClobberMemory();
    state.PauseTiming();
    if (stage.GetState() != CSaveLoadStage::kStateMain) state.SkipWithError("not opened");
    bench.Leave(stage);
    state.ResumeTiming();
  }
}

// The header and section 1 of each of the first page's files, as a user of read would take
// them: the 20-byte header, then the section's length from it.
void ReadFirstSections(benchmark::State& state) {
  CBenchScreen& bench = Screen();
  std::vector<std::string> paths;
  for (int index = 0; index < kSlotsPerPage; ++index) paths.push_back(bench.SlotPath(index));
  std::vector<char> section;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      unsigned char header[20];
      if (in < 0 || read(in, header, sizeof header) != static_cast<ssize_t>(sizeof header)) {
        state.SkipWithError("read failed");
        return;
      }
      const std::uint32_t length = header[12] | header[13] << 8 | header[14] << 16 |
                                   static_cast<std::uint32_t>(header[15]) << 24;
      section.resize(length);
      if (read(in, section.data(), length) != static_cast<ssize_t>(length))
        state.SkipWithError("read failed");
      close(in);
      benchmark::DoNotOptimize(section.data());
    }
  }
}

void OursSaveIntoSlot(benchmark::State& state) {
  CBenchScreen& bench = Screen();
  ResetGameRunState();
  GameConfig().SetIsCautionSave(false);
  GameConfig().SetIsCautionOverwrite(false);
  PlayData().GetThumbnail().FillRect(0xFF336699u, nullptr);
  CSaveLoadStage& stage = bench.Open(true);
  CCommandValue press("Panel");
  press.AddIntParam("number", 0);
  for (auto _ : state) {
    stage.OnAction(press);
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(fs::file_size(bench.SlotPath(0))) + " bytes");
  bench.Leave(stage);
}

// The same bytes as a user of POSIX replaces a file safely.
void WriteFsyncRename(benchmark::State& state) {
  CBenchScreen& bench = Screen();
  std::string bytes;
  {
    const std::string saved = bench.SlotPath(0);
    bytes.resize(fs::file_size(saved));
    const int in = open(saved.c_str(), O_RDONLY);
    if (read(in, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    close(in);
  }
  const std::string target = bench.SlotPath(59);
  const std::string temporary = target + ".tmp";
  for (auto _ : state) {
    const int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (write(out, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        fsync(out) != 0 || close(out) != 0 || rename(temporary.c_str(), target.c_str()) != 0)
      state.SkipWithError("write failed");
  }
}

// A play whose log holds `entries` sentences saved into slot 2's file and loaded back, the
// file work and the scrambling of the save's sections included.
void OursSaveAndLoadPlay(benchmark::State& state) {
  Screen();
  CPlayData play(false);
  bench_plays::FillLog(play, static_cast<int>(state.range(0)));
  play.GetCurrent().title = "Day 2";
  play.BeginScene();
  CPlayData loaded(false);
  const CFilePath file = GetSlotFileName(1);
  for (auto _ : state) {
    if (play.Save(file) != 0 || loaded.Load(file) != 0) state.SkipWithError("save failed");
  }
  state.SetLabel(std::to_string(fs::file_size(Screen().SlotPath(1))) + " bytes");
}

// The same bytes written safely and read back with POSIX: the floor under saving and loading.
void PlainWriteAndRead(benchmark::State& state) {
  CBenchScreen& bench = Screen();
  {
    CPlayData play(false);
    bench_plays::FillLog(play, static_cast<int>(state.range(0)));
    play.GetCurrent().title = "Day 2";
    play.BeginScene();
    if (play.Save(GetSlotFileName(1)) != 0) std::abort();
  }
  const std::string bytes = bench_plays::ReadWholeFile(bench.SlotPath(1));
  const std::string target = bench.SlotPath(58);
  std::vector<char> back;
  for (auto _ : state) {
    if (!bench_plays::WriteSafelyAndReadBack(bytes, target, back))
      state.SkipWithError("write failed");
    benchmark::DoNotOptimize(back.data());
  }
}

BENCHMARK(OursOpenScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFirstSections)->Unit(benchmark::kMillisecond);
BENCHMARK(OursSaveIntoSlot)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteFsyncRename)->Unit(benchmark::kMillisecond);
BENCHMARK(OursSaveAndLoadPlay)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainWriteAndRead)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf(
      "\nThe save and load screen opened with all 80 saves present, to its first frame drawn, "
      "beside reading the first page's twenty files' first sections with read; saving into a "
      "slot, beside the same bytes through write, fsync and rename:\n");
  PrintComparisonTable(reporter,
                       {{"open the screen (80 saves)", "OursOpenScreen", "ReadFirstSections"},
                        {"save into a slot", "OursSaveIntoSlot", "WriteFsyncRename"}},
                       "POSIX", 1e6, "milliseconds");
  std::printf(
      "\nA play with 0, 1,000 and 10,000 log entries saved into a slot and loaded back (target at "
      "10,000: 2 ms), beside the same bytes written with write, fsync and rename and read back "
      "with read, in processor time:\n");
  PrintComparisonTable(reporter,
                       {{"save and load, empty log", "OursSaveAndLoadPlay/0", "PlainWriteAndRead/0"},
                        {"save and load, 1,000 entries", "OursSaveAndLoadPlay/1000",
                         "PlainWriteAndRead/1000"},
                        {"save and load, 10,000 entries", "OursSaveAndLoadPlay/10000",
                         "PlainWriteAndRead/10000"}},
                       "POSIX", 1e6, "ms of processor time", true);
  benchmark::Shutdown();
  return 0;
}
