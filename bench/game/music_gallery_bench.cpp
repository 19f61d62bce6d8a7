// The music gallery's spectrum, beside KISS FFT.
//
// Ours: the gallery's 4096-point transform (FFTW's double-precision complex transform, planned
// once, run in place on the caller's values) and the 32 bar levels of 4096 stereo frames (both
// channels' levels, read as unsigned 16-bit numbers, transformed; sixteen bands of the largest
// real part each, squared and held to 0.01 .. 1). The comparator: KISS FFT, the transform Debian
// ships in single precision only (libkissfft-float), configured once for 4096 points, doing the
// same work: the same values copied into its input, transformed, and for the bars the same band
// rule over its output. The input of both is a stereo sine sweep from 200 Hz to 12 kHz at
// 44.1 kHz as the sound gives its levels (2 x |s|).
//
// The whole refresh of the bars: the demo's gallery (its layout as the build packs it) open in
// music mode on the real sound system over the headless device, playing a stereo sweep (200 Hz to
// 12 kHz over 10 s, the right channel a quarter of a cycle behind) in channel 0 of the BGM group;
// each iteration is the gallery's own refresh: the 4096 frames at the play cursor read from the
// channel, both transforms, the bands, and a 100-ms "LinearDown" Transform started on each of the
// 32 bars. The comparator does the same steps with KISS FFT in place of the gallery's transform:
// the same read from the same channel, the same bands, the same Transforms on the same bars. The
// virtual clock stands still, so every iteration reads the same window of the sweep.
//
// After Google Benchmark's own table the program prints nanoseconds for one transform and
// microseconds for the bars and for the whole refresh, and their ratios.

#include <benchmark/benchmark.h>
#include <kissfft/kiss_fft.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "actions/transform_action.h"
#include "app/system_config.h"
#include "bench/bench_report.h"
#include "decor/core/decor.h"
#include "decor/core/stage_manager.h"
#include "game/gallery/gallery_stage.h"
#include "game/gallery/spectrum.h"
#include "platform/audio_device.h"
#include "sound/sound_channel.h"
#include "sound/sound_device.h"
#include "sound/sound_system.h"
#include "tests/game/support/game_screen_runner.h"
#include "tests/game/support/player_files.h"
#include "tests/support/script_packs.h"
#include "tools/sound_writer/wave_writer.h"

// The gallery's own bar refresh, which the screen keeps private.
class CGalleryStagePeer {
 public:
  static void RefreshEqualizer(CGalleryStage& gallery) { gallery.RefreshEqualizer(); }
};

namespace {

constexpr int kRate = 44100;

// The levels of a sweep from 200 Hz to 12 kHz over the 4096 frames, the right channel a quarter
// of a cycle behind.
std::vector<std::uint16_t> SweepLevels(double phase) {
  std::vector<std::uint16_t> levels(kSpectrumPoints);
  double angle = phase;
  for (int n = 0; n < kSpectrumPoints; ++n) {
    const double hertz = 200.0 + (12000.0 - 200.0) * n / kSpectrumPoints;
    angle += 2.0 * std::numbers::pi * hertz / kRate;
    levels[static_cast<size_t>(n)] =
        static_cast<std::uint16_t>(2.0 * std::abs(12000 * std::sin(angle)));
  }
  return levels;
}

// KISS FFT's configuration for 4096 points, made once.
class CKissPlan {
 public:
  CKissPlan() : m_config(kiss_fft_alloc(kSpectrumPoints, 0, nullptr, nullptr)) {}
  ~CKissPlan() { kiss_fft_free(m_config); }
  CKissPlan(const CKissPlan&) = delete;
  CKissPlan& operator=(const CKissPlan&) = delete;
  void Run(const kiss_fft_cpx* in, kiss_fft_cpx* out) const { kiss_fft(m_config, in, out); }

 private:
  kiss_fft_cfg m_config;
};

void OursTransform(benchmark::State& state) {
  const std::vector<std::uint16_t> levels = SweepLevels(0.0);
  std::vector<std::complex<double>> values(kSpectrumPoints);
  for (auto _ : state) {
    for (int n = 0; n < kSpectrumPoints; ++n)
      values[static_cast<size_t>(n)] = {static_cast<double>(levels[static_cast<size_t>(n)]), 0.0};
    ComputeSpectrumFFT(
        std::span<std::complex<double>, kSpectrumPoints>(values.data(), kSpectrumPoints));
    benchmark::DoNotOptimize(values.data());
  }
}

void KissTransform(benchmark::State& state) {
  const std::vector<std::uint16_t> levels = SweepLevels(0.0);
  const CKissPlan plan;
  std::vector<kiss_fft_cpx> in(kSpectrumPoints);
  std::vector<kiss_fft_cpx> out(kSpectrumPoints);
  for (auto _ : state) {
    for (int n = 0; n < kSpectrumPoints; ++n)
      in[static_cast<size_t>(n)] = {static_cast<float>(levels[static_cast<size_t>(n)]), 0.0f};
    plan.Run(in.data(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
}

void OursBars(benchmark::State& state) {
  const std::vector<std::uint16_t> left = SweepLevels(0.0);
  const std::vector<std::uint16_t> right = SweepLevels(std::numbers::pi / 2);
  for (auto _ : state) {
    const auto bars = SpectrumBarLevels(left, right);
    benchmark::DoNotOptimize(bars.data());
  }
}

// The same bars through KISS FFT: each channel copied in, transformed, the sixteen bands' largest
// real parts squared and held, the left channel's bands mirrored onto bars 15 .. 0.
std::array<double, kSpectrumBars> KissBarLevels(const CKissPlan& plan, const std::uint16_t* left,
                                                const std::uint16_t* right,
                                                std::vector<kiss_fft_cpx>& in,
                                                std::vector<kiss_fft_cpx>& out) {
  std::array<double, kSpectrumBars> bars{};
  const std::uint16_t* channels[] = {left, right};
  for (int channel = 0; channel < 2; ++channel) {
    const std::uint16_t* levels = channels[channel];
    for (int n = 0; n < kSpectrumPoints; ++n)
      in[static_cast<size_t>(n)] = {static_cast<float>(levels[n]), 0.0f};
    plan.Run(in.data(), out.data());
    for (int band = 0; band < kSpectrumBands; ++band) {
      float largest = 0.0f;
      for (int bin = SpectrumBandFirstBin(band); bin <= SpectrumBandLastBin(band); ++bin)
        largest = std::max(largest, out[static_cast<size_t>(bin)].r);
      const double scaled = largest * 1.2148717406449044e-6;
      const int bar = channel == 0 ? kSpectrumBands - 1 - band : kSpectrumBands + band;
      bars[static_cast<size_t>(bar)] = std::clamp(scaled * scaled, 0.01, 1.0);
    }
  }
  return bars;
}

void KissBars(benchmark::State& state) {
  const std::vector<std::uint16_t> left = SweepLevels(0.0);
  const std::vector<std::uint16_t> right = SweepLevels(std::numbers::pi / 2);
  const CKissPlan plan;
  std::vector<kiss_fft_cpx> in(kSpectrumPoints);
  std::vector<kiss_fft_cpx> out(kSpectrumPoints);
  for (auto _ : state) {
    const auto bars = KissBarLevels(plan, left.data(), right.data(), in, out);
    benchmark::DoNotOptimize(bars.data());
  }
}

// ---- The whole refresh ----

// A stereo WAVE of the sweep from 200 Hz to 12 kHz over 10 s, amplitude 12000, the right channel
// a quarter of a cycle behind.
std::string SweepWave() {
  constexpr int kFrames = kRate * 10;
  std::vector<std::int16_t> samples;
  samples.reserve(static_cast<size_t>(kFrames) * 2);
  double angle = 0.0;
  for (int n = 0; n < kFrames; ++n) {
    const double hertz = 200.0 + (12000.0 - 200.0) * n / kFrames;
    angle += 2.0 * std::numbers::pi * hertz / kRate;
    samples.push_back(static_cast<std::int16_t>(std::lround(12000 * std::sin(angle))));
    samples.push_back(
        static_cast<std::int16_t>(std::lround(12000 * std::sin(angle - std::numbers::pi / 2))));
  }
  const std::vector<std::uint8_t> bytes = sound_writer::PcmWave(2, kRate, samples);
  return std::string(bytes.begin(), bytes.end());
}

// The demo's gallery in music mode, playing the sweep on the real sound system over the headless
// device; the runner's UserData holds a record of music mode.
class CMusicRoom {
 public:
  CMusicRoom()
      : m_runner(std::string(),
                 {{"GalleryCG.def", ""},
                  {"GalleryMusic.def",
                   "true, \"General\\\\Gallery\\\\music01.png\", \"Sound\\\\sweep.wav\"\r\n"},
                  {"GalleryScene.def", ""}}) {
    velmora_test::UseBuiltPack(VELMORA_DEMO_DATA, "General/Gallery");
    velmora_test::WriteScriptPack("Sound", {{"sweep.wav", SweepWave()}}, false);
    game_test::WriteWhole(m_runner.UserFile("Gallery.dat"),
                          "GALLERY " + game_test::U32(100) + game_test::U32(2) + game_test::U32(0) +
                              game_test::U32(0) + game_test::U32(0));
    SystemConfig().ResetToDefaults();
    m_deviceBefore = platform::SoundDeviceAvailable();
    platform::SetSoundDeviceAvailable(true);
    m_use = std::make_unique<CSoundDeviceUse>();
    auto system = std::make_unique<CSoundSystem>(m_runner.shell);
    m_sound = system.get();
    m_runner.manager.SetSound(std::move(system));
    m_sound->Start();
    CStage& title = m_runner.Start(velmora_test::EmptyStage());
    auto gallery = std::make_unique<CGalleryStage>();
    m_gallery = gallery.get();
    title.CallStage(std::move(gallery));
    m_runner.RunFrames(20, 25);
  }
  ~CMusicRoom() {
    m_runner.manager.Shutdown();
    m_use.reset();
    platform::SetSoundDeviceAvailable(m_deviceBefore);
    SystemConfig().ResetToDefaults();
  }
  CMusicRoom(const CMusicRoom&) = delete;
  CMusicRoom& operator=(const CMusicRoom&) = delete;

  // The gallery shows its music mode with the sweep playing in channel 0 of the BGM group.
  bool IsPlaying() {
    CSoundChannel* channel = Channel();
    return m_gallery->GetState() == CGalleryStage::kStateMusic && channel != nullptr &&
           channel->IsPlaying();
  }
  CGalleryStage& Gallery() { return *m_gallery; }
  CSoundChannel* Channel() { return m_sound->GetChannel(kSoundGroupBGM, 0); }

 private:
  game_test::CGameScreenRunner m_runner;
  CSoundSystem* m_sound = nullptr;
  CGalleryStage* m_gallery = nullptr;
  bool m_deviceBefore = false;
  std::unique_ptr<CSoundDeviceUse> m_use;
};

void OursRefresh(benchmark::State& state) {
  CMusicRoom room;
  if (!room.IsPlaying()) {
    state.SkipWithError("the gallery does not play the sweep in music mode");
    return;
  }
  // The window at the play cursor holds the sweep: some bar stands above the floor.
  CGalleryStagePeer::RefreshEqualizer(room.Gallery());
  bool heard = false;
  for (int bar = 0; bar < kSpectrumBars; ++bar)
    heard = heard || room.Gallery().GetBarLevel(bar) > 0.01;
  if (!heard) {
    state.SkipWithError("the bars show no sound");
    return;
  }
  for (auto _ : state) {
    CGalleryStagePeer::RefreshEqualizer(room.Gallery());
    benchmark::ClobberMemory();
  }
}

// The gallery's refresh with KISS FFT: the frames at the play cursor, the bars, a 100-ms
// "LinearDown" Transform on each bar from its last level to the new one.
void KissRefresh(benchmark::State& state) {
  CMusicRoom room;
  if (!room.IsPlaying()) {
    state.SkipWithError("the gallery does not play the sweep in music mode");
    return;
  }
  CDecor& root = *room.Gallery().GetRootDecor();
  const CKissPlan plan;
  std::vector<kiss_fft_cpx> in(kSpectrumPoints);
  std::vector<kiss_fft_cpx> out(kSpectrumPoints);
  std::array<std::uint16_t, kSpectrumPoints> left{};
  std::array<std::uint16_t, kSpectrumPoints> right{};
  std::array<double, kSpectrumBars> shown{};
  for (auto _ : state) {
    CSoundChannel* channel = room.Channel();
    if (channel->IsPaused() || root.FindByPath("Control/Equalizer") == nullptr) continue;
    if (channel->GetLevels(kSpectrumPoints, left.data(), right.data()) != 0) {
      left.fill(0);
      right.fill(0);
    }
    const auto bars = KissBarLevels(plan, left.data(), right.data(), in, out);
    for (int bar = 0; bar < kSpectrumBars; ++bar) {
      const double level = bars[static_cast<size_t>(bar)];
      CTransformAction move(100, "LinearDown", 1.0 - shown[static_cast<size_t>(bar)], 1.0 - level,
                            nullptr);
      root.RunActionOn("Control/Equalizer/" + std::to_string(bar), move);
      shown[static_cast<size_t>(bar)] = level;
    }
    benchmark::ClobberMemory();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("Ours/Transform4096", OursTransform);
  benchmark::RegisterBenchmark("Kiss/Transform4096", KissTransform);
  benchmark::RegisterBenchmark("Ours/Bars", OursBars)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Kiss/Bars", KissBars)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Ours/RefreshEqualizer", OursRefresh)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Kiss/RefreshEqualizer", KissRefresh)->Unit(benchmark::kMicrosecond);
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nThe music gallery's spectrum (FFTW double beside KISS FFT float):\n");
  PrintComparisonTable(reporter,
                       {{"one 4096-point transform", "Ours/Transform4096", "Kiss/Transform4096"}},
                       "kissfft", 1.0, "nanoseconds");
  PrintComparisonTable(reporter, {{"32 bars of 4096 stereo frames", "Ours/Bars", "Kiss/Bars"}},
                       "kissfft", 1e3, "microseconds");
  PrintComparisonTable(
      reporter,
      {{"the whole bar refresh on a sweep", "Ours/RefreshEqualizer", "Kiss/RefreshEqualizer"}},
      "kissfft", 1e3, "microseconds");
  return 0;
}
