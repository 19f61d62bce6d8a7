// Fifty SoundLoads of 1.5 s WAVE effects in one frame (each one a static buffer holding the
// whole sound) beside libsndfile reading the same files whole into memory, both sides into new
// buffers freed outside the timing. After Google Benchmark's own table the program prints the
// median and the fastest of the repetitions and their ratios, in processor time: both sides are
// one thread's reading and parsing (run it pinned to one core).

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/system_config.h"
#include "bench/bench_report.h"
#include "foundation/file_path.h"
#include "foundation/text_encoding.h"
#include "platform/audio_device.h"
#include "platform/headless/headless_platform.h"
#include "sound/sound_actions.h"
#include "sound/sound_device.h"
#include "sound/sound_group.h"
#include "tests/support/scratch_folders.h"
#include "tests/support/wave_files.h"

namespace {

constexpr int kEffects = 50;
constexpr int kRate = 44100;
constexpr int kEffectMs = 1500;
// Each side runs this many repetitions of this many iterations; the median repetition counts.
constexpr int kIterations = 5;
constexpr int kRepetitions = 9;

// The folder of the effects, written once: "Effect<i>.wav", 16-bit stereo noise.
const std::string& EffectFolder() {
  static const std::string folder = [] {
    // Removed when the program ends.
    const std::string path = test_support::MakeScratchFolder("velmora-sound-load").string() + "/";
    for (int i = 0; i < kEffects; ++i) {
      const std::vector<uint8_t> bytes = test_support::PcmWave(
          2, kRate, test_support::Noise(static_cast<size_t>(kRate) * kEffectMs / 1000 * 2, i + 1));
      std::ofstream(path + "Effect" + std::to_string(i) + ".wav", std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    }
    return path;
  }();
  return folder;
}

void LoadOurs(benchmark::State& state) {
  platform::headless::InstallHeadless();
  platform::SetSoundDeviceAvailable(true);
  SetBaseDirectory(ShiftJisFromUtf8(EffectFolder()));
  CSoundDeviceUse use;
  std::vector<std::unique_ptr<CSoundLoadAction>> loads;
  for (int i = 0; i < kEffects; ++i) {
    loads.push_back(std::make_unique<CSoundLoadAction>(
        CFilePath("Effect" + std::to_string(i) + ".wav"), kLoadReload, kBufferAuto));
  }
  for (auto _ : state) {
    auto group = std::make_unique<CSoundGroup>(kSoundGroupSE);
    for (int i = 0; i < kEffects; ++i) group->RunAction(i, *loads[i]);
    state.PauseTiming();
    group.reset();
    state.ResumeTiming();
  }
  SetBaseDirectory("");
}
BENCHMARK(LoadOurs)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kIterations)
    ->Repetitions(kRepetitions);

// Each iteration reads into new buffers and frees them untimed, as our side's sounds are made
// in the frame and freed with their group outside it.
void LoadSndfile(benchmark::State& state) {
  const std::string& folder = EffectFolder();
  for (auto _ : state) {
    std::vector<std::vector<int16_t>> sounds(kEffects);
    for (int i = 0; i < kEffects; ++i) {
      SF_INFO info{};
      const std::string path = folder + "Effect" + std::to_string(i) + ".wav";
      SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
      if (file == nullptr) {
        state.SkipWithError("libsndfile cannot open an effect");
        return;
      }
      sounds[i].resize(static_cast<size_t>(info.frames) * info.channels);
      sf_readf_short(file, sounds[i].data(), info.frames);
      sf_close(file);
    }
    benchmark::DoNotOptimize(sounds.data());
    state.PauseTiming();
    sounds.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(LoadSndfile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kIterations)
    ->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CTimeKeepingReporter reporter(CTimeKeepingReporter::EClock::Processor);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%d SoundLoads of %d ms 44.1 kHz stereo WAVE effects in one frame:\n", kEffects,
              kEffectMs);
  const std::string runs =
      "/iterations:" + std::to_string(kIterations) + "/repeats:" + std::to_string(kRepetitions);
  PrintComparisonTable(
      reporter,
      {{"load into static buffers (median)", "LoadOurs" + runs + "_median",
        "LoadSndfile" + runs + "_median"},
       {"load into static buffers (fastest)", "LoadOurs" + runs, "LoadSndfile" + runs}},
      "libsndfile", 1e6, "milliseconds");
  std::printf("target: within 1.2\n");
  return 0;
}
