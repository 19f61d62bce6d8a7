// The software mixer beside SDL's per-voice mixing, and beside libsamplerate's linear converter
// plus SDL's mixing for voices at other rates; and the refill ticks of a streamed Ogg Vorbis
// sound beside a bare ov_read loop decoding the same bytes. After Google Benchmark's own table
// the program prints, for each pair, our figure, the comparator's and their ratio.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <vorbis/vorbisfile.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <vector>

#include "bench/bench_report.h"
#include "foundation/file_path.h"
#include "foundation/text_encoding.h"
#include "platform/audio_mixer.h"
#include "platform/headless/headless_platform.h"
#include "sound/ogg_decoder.h"
#include "sound/stream_buffer.h"
#include "tests/support/scratch_folders.h"
#include "tools/sound_writer/ogg_writer.h"

namespace {

constexpr int kVoices = 32;
constexpr size_t kBlock = 1024;
constexpr size_t kSeconds = 10;
// The mixing loops step by kBlock until they reach this count, so a pass makes 431 whole blocks,
// 441344 frames, a little over 441000. Each mixing benchmark uses the same bounds, which keeps the
// work on both sides of a ratio equal.
constexpr size_t kOutputFrames = 44100 * kSeconds;

// One voice's format and settings, from which both our mixer and the comparator build their voice.
// The pan shares the volume's attenuation scale, since the comparator adds the two.
struct VoiceSpec {
  int channels;
  int rate;
  int bits;
  double ratio;  // playback rate over the output rate's share of the voice's own rate
  int pan;
  int volume;
};

// Reproducible noise for a voice's ring of one second.
std::vector<uint8_t> VoiceData(const VoiceSpec& spec, uint32_t seed) {
  // The cast comes first so that the whole product is computed in size_t: 44100 * 2 * 16 / 8 gives
  // 176400 bytes, and 22050 * 1 * 8 / 8 gives 22050.
  std::vector<uint8_t> data(static_cast<size_t>(spec.rate) * spec.channels * spec.bits / 8);
  for (uint8_t& byte : data) {
    // The unsigned product wraps at 32 bits, which the generator relies on. The top byte is taken
    // because the low bits of such a sequence repeat after short periods.
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(seed >> 24);
  }
  return data;
}

VoiceSpec SameRateSpec(int i) { return {2, 44100, 16, 1.0, 0, -100 * (i % 8)}; }

// Even voices are mono 8-bit at 22050 Hz, odd ones stereo 16-bit at 44100 Hz, while ratio, pan and
// volume cycle with periods 3, 5 and 6. Voice 1, for example, is stereo at ratio 0.5, pan -1000
// and volume -100.
VoiceSpec MixedSpec(int i) {
  static const double kRatios[] = {1.0, 0.5, 0.73};
  const bool narrow = i % 2 == 0;
  return {narrow ? 1 : 2, narrow ? 22050 : 44100, narrow ? 8 : 16,
          kRatios[i % 3], (i % 5 - 2) * 1000,     -100 * (i % 6)};
}

// Our mixer with the voices looping.
class CMixerScene {
 public:
  explicit CMixerScene(VoiceSpec (*spec)(int)) {
    for (int i = 0; i < kVoices; ++i) {
      const VoiceSpec s = spec(i);
      // Bytes per frame: 4 for stereo 16-bit, 1 for mono 8-bit.
      const uint16_t align = static_cast<uint16_t>(s.channels * s.bits / 8);
      const platform::PcmFormat format{1,
                                       static_cast<uint16_t>(s.channels),
                                       static_cast<uint32_t>(s.rate),
                                       static_cast<uint32_t>(s.rate * align),
                                       align,
                                       static_cast<uint16_t>(s.bits)};
      // The comparators seed voice i with i + 1 as well, so both sides mix identical bytes.
      const auto data = VoiceData(s, static_cast<uint32_t>(i + 1));
      platform::CAudioVoice* voice = nullptr;
      m_mixer.CreateVoice(format, static_cast<uint32_t>(data.size()), 0x180E0, &voice);
      void* first = nullptr;
      uint32_t firstBytes = 0;
      voice->Lock(0, 0, &first, &firstBytes, nullptr, nullptr);
      // This writes the voice's full second from the start of the ring, so it depends on the ring
      // having the size passed to CreateVoice.
      std::copy(data.begin(), data.end(), static_cast<uint8_t*>(first));
      voice->SetVolume(s.volume);
      voice->SetPan(s.pan);
      // Sets the speed in frames of the voice's own data per second: voice 5, at 44100 Hz and
      // ratio 0.73, plays at 32193.
      voice->SetFrequency(static_cast<uint32_t>(std::lround(s.rate * s.ratio)));
      // The ring holds one second and a pass mixes ten, so a voice that did not loop would fall
      // silent early and make the later blocks cheaper.
      voice->Play(platform::kVoicePlayLooping);
    }
  }
  platform::CAudioMixer& Mixer() { return m_mixer; }

 private:
  platform::CAudioMixer m_mixer;
};

// The slowest block over every call of MixOurs, for both voice sets, kept for main to print.
// Google Benchmark may call the function several times while it settles the iteration count, so
// this can exceed the counter of the reported run.
double g_worstBlockMs = 0;

void MixOurs(benchmark::State& state, VoiceSpec (*spec)(int)) {
  // Built outside the timed loop, so creating and filling the voices is not measured. The voices
  // play on from one iteration to the next.
  CMixerScene scene(spec);
  std::vector<int16_t> out(kBlock * 2);
  double worst = 0;
  for (auto _ : state) {
    for (size_t done = 0; done < kOutputFrames; done += kBlock) {
      // Each block is timed by itself, because the longest single block matters to an audio
      // callback and the mean of a pass would hide it.
      const auto start = std::chrono::steady_clock::now();
      scene.Mixer().Mix(out.data(), kBlock);
      worst = std::max(
          worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["worst_block_ms"] = worst;
  g_worstBlockMs = std::max(g_worstBlockMs, worst);
}

void MixSameRateOurs(benchmark::State& state) { MixOurs(state, &SameRateSpec); }
void MixResampledOurs(benchmark::State& state) { MixOurs(state, &MixedSpec); }

// SDL's mixing of same-rate voices, each at its volume (SDL's 0..128 scale).
void MixSameRateSdl(benchmark::State& state) {
  std::vector<std::vector<uint8_t>> voices;
  std::vector<int> volumes;
  for (int i = 0; i < kVoices; ++i) {
    voices.push_back(VoiceData(SameRateSpec(i), static_cast<uint32_t>(i + 1)));
    // The attenuation is turned into a linear amplitude and scaled to SDL's integer volume here,
    // before the timing starts.
    volumes.push_back(static_cast<int>(
        std::lround(128 * platform::AttenuationToAmplitude(SameRateSpec(i).volume))));
  }
  std::vector<uint8_t> out(kBlock * 4);
  for (auto _ : state) {
    size_t at = 0;
    for (size_t done = 0; done < kOutputFrames; done += kBlock) {
      // SDL_MixAudioFormat adds to what the destination holds, so without the clearing each block
      // would pile onto the one before.
      std::fill(out.begin(), out.end(), 0);
      for (int i = 0; i < kVoices; ++i) {
        SDL_MixAudioFormat(out.data(), voices[i].data() + at, AUDIO_S16SYS, kBlock * 4, volumes[i]);
      }
      // One offset serves all voices because their rings are equally long. The modulus is 176400 -
      // 4096 = 172304, so a full block always fits after the offset, and as both numbers are
      // multiples of 4 the offset stays on a frame boundary.
      at = (at + kBlock * 4) % (voices[0].size() - kBlock * 4);
    }
    benchmark::DoNotOptimize(out.data());
  }
}

// libsamplerate's linear converter per voice (to float, converted, panned into 16-bit stereo),
// then SDL's mixing of the converted blocks.
void MixResampledSrc(benchmark::State& state) {
  // The converter is a plain pointer with no destructor behind it: copying or moving a Voice is
  // harmless, and the loop at the end of the function frees each converter once.
  struct Voice {
    VoiceSpec spec;
    std::vector<float> input;  // one second, as floats
    SRC_STATE* converter;
    // Counted in frames, not samples, hence the multiplication by channels where the input pointer
    // is formed.
    size_t at = 0;
  };
  std::vector<Voice> voices;
  for (int i = 0; i < kVoices; ++i) {
    Voice voice{MixedSpec(i), {}, nullptr};
    const auto data = VoiceData(voice.spec, static_cast<uint32_t>(i + 1));
    if (voice.spec.bits == 8) {
      // 8-bit samples are unsigned around 128: byte 0 becomes -1.0 and byte 192 becomes 0.5.
      for (uint8_t byte : data) voice.input.push_back((byte - 128) / 128.0f);
    } else {
      // 16-bit samples are joined low byte first: the bytes 0x00, 0x40 give 16384, which becomes
      // 0.5.
      for (size_t j = 0; j + 1 < data.size(); j += 2)
        voice.input.push_back(static_cast<int16_t>(data[j] | data[j + 1] << 8) / 32768.0f);
    }
    int error = 0;
    // Each voice needs its own converter, since it carries its position between samples from one
    // block to the next.
    voice.converter = src_new(SRC_LINEAR, voice.spec.channels, &error);
    voices.push_back(std::move(voice));
  }
  std::vector<float> converted(kBlock * 2);
  std::vector<int16_t> stereo(kBlock * 2);
  std::vector<uint8_t> out(kBlock * 4);
  for (auto _ : state) {
    for (size_t done = 0; done < kOutputFrames; done += kBlock) {
      std::fill(out.begin(), out.end(), 0);
      for (Voice& voice : voices) {
        const int channels = voice.spec.channels;
        // Output rate over input rate, as libsamplerate expects: voice 0 at 22050 Hz and ratio 1.0
        // gives 2.0. No voice plays faster than 44100, so the ratio is at least 1 and kBlock input
        // frames are enough for a block.
        const double ratio = 44100.0 / (voice.spec.rate * voice.spec.ratio);
        const size_t frames = voice.input.size() / channels;
        SRC_DATA request{};
        request.data_in = voice.input.data() + voice.at * channels;
        // Input stops at the end of the voice's second, so a call near that end may produce less
        // than a full block.
        request.input_frames = static_cast<long>(std::min<size_t>(frames - voice.at, kBlock));
        request.data_out = converted.data();
        request.output_frames = kBlock;
        request.src_ratio = ratio;
        src_process(voice.converter, &request);
        // Advances by what the converter really consumed. The modulus frames - 1 keeps at least
        // two input frames ahead of the position after a wrap.
        voice.at = (voice.at + request.input_frames_used) % (frames - 1);
        // A pan only lowers the far side: pan 1000 takes 1000 off the left volume and leaves the
        // right as it is, and a negative pan does the reverse.
        const float left =
            platform::AttenuationToAmplitude(voice.spec.volume + std::min(0, -voice.spec.pan));
        const float right =
            platform::AttenuationToAmplitude(voice.spec.volume + std::min(0, voice.spec.pan));
        for (long i = 0; i < request.output_frames_gen; ++i) {
          const float l = converted[i * channels];
          // For mono, channels - 1 is 0, so both sides read the same sample; for stereo it picks
          // the second of the pair.
          const float r = converted[i * channels + channels - 1];
          // The clamp must come before the cast, because converting a float outside the range of
          // int16_t is undefined.
          stereo[2 * i] =
              static_cast<int16_t>(std::clamp(l * left * 32767.0f, -32768.0f, 32767.0f));
          stereo[2 * i + 1] =
              static_cast<int16_t>(std::clamp(r * right * 32767.0f, -32768.0f, 32767.0f));
        }
        // Full volume here, since the gains are already in the samples. The length covers only the
        // frames generated, at 4 bytes each.
        SDL_MixAudioFormat(out.data(), reinterpret_cast<uint8_t*>(stereo.data()), AUDIO_S16SYS,
                           static_cast<uint32_t>(request.output_frames_gen * 4), SDL_MIX_MAXVOLUME);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  for (Voice& voice : voices) src_delete(voice.converter);
}

// ---- Ogg refills ----

// A folder of the program's own under the system's temporary folder, removed at exit.
struct OggFile {
  std::filesystem::path folder;
  std::string path;
};

// The file is encoded once, on the first call, and both Ogg benchmarks then share it.
const OggFile& SixtySecondOgg() {
  static const OggFile file = [] {
    OggFile made;
    // Removed when the program ends.
    made.folder = test_support::MakeScratchFolder("velmora-sound-bench");
    std::vector<int16_t> samples(44100 * 60 * 2);
    for (size_t i = 0; i < samples.size() / 2; ++i) {
      // The two sines peak at 12000 together, well inside 16 bits, and the right channel is the
      // left one negated.
      const auto value = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 440 * i / 44100.0) +
                                              3000 * std::sin(2 * M_PI * 1234 * i / 44100.0));
      samples[2 * i] = value;
      samples[2 * i + 1] = static_cast<int16_t>(-value);
    }
    made.path = (made.folder / "music.ogg").string();
    const auto bytes = sound_writer::OggVorbisFile(2, 44100, samples);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anyone opens it.
    std::ofstream(made.path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return made;
  }();
  return file;
}

// Each side plays the whole stream kRuns times and keeps, for every tick, its fastest run: what
// the data costs stays (a tick that decodes more packets is slower in every run), while a tick
// that the machine happened to interrupt once does not decide the worst figure.
constexpr int kTicks = 570;
constexpr int kRuns = 5;
std::vector<double> g_ourTicks;
std::vector<double> g_bareTicks;

// Filling with infinity lets the first run's time replace the entry whatever it is. The benchmarks
// clear the list at the start of an iteration, which triggers the refill here; tick must stay
// below kTicks.
void KeepFastest(std::vector<double>& ticks, int tick, double milliseconds) {
  if (ticks.size() < kTicks) ticks.assign(kTicks, std::numeric_limits<double>::infinity());
  ticks[tick] = std::min(ticks[tick], milliseconds);
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// The stream played on the virtual clock: each 100 ms step mixes what the voice played (not
// timed: that is the mixer's work, measured above) and then runs the due refill tick, timed.
void OggStreamTicks(benchmark::State& state) {
  // Called for its side effect: the slow encoding happens here, outside the timed loop.
  SixtySecondOgg();
  auto& headless = platform::headless::InstallHeadless();
  SetBaseDirectory(ShiftJisFromUtf8(SixtySecondOgg().folder.string() + "/"));
  for (auto _ : state) {
    g_ourTicks.clear();
    for (int run = 0; run < kRuns; ++run) {
      // Declared before the buffer, so it is destroyed after the buffer that was given a pointer
      // to it.
      CSoundOggDecoder decoder;
      decoder.Open(CFilePath("music.ogg"));
      CSoundStreamBuffer buffer;
      buffer.Open(&decoder);
      buffer.Play();
      for (int tick = 0; tick < kTicks; ++tick) {
        // The steps keep this order: mixing up to the due time uses up ring data, the clock then
        // reaches that time, and only then does the timer run to refill what was played.
        const uint64_t due = headless.clock.NowMicroseconds() + 100'000;
        headless.audio.MixTo(due);
        headless.clock.RaiseTo(due);
        const auto start = std::chrono::steady_clock::now();
        headless.timers.RunDue(due);
        KeepFastest(g_ourTicks, tick, MillisecondsSince(start));
      }
      buffer.Stop();
    }
  }
}

// ov_read of the same bytes a tick refills (17640 a step).
void OggBareTicks(benchmark::State& state) {
  for (auto _ : state) {
    g_bareTicks.clear();
    for (int run = 0; run < kRuns; ++run) {
      OggVorbis_File file;
      ov_fopen(SixtySecondOgg().path.c_str(), &file);
      std::vector<char> out(17640);
      // The ring's first fill, as the stream's open does.
      for (int i = 0; i < 20; ++i) {
        int section = 0;
        // Counting at least 1 for each call makes the loop end even if ov_read returns 0 or an
        // error.
        for (long got = 0; got < 17640;)
          got += std::max(1L, ov_read(&file, out.data() + got, static_cast<int>(17640 - got), 0,
                                      2, 1, &section));
      }
      for (int tick = 0; tick < kTicks; ++tick) {
        const auto start = std::chrono::steady_clock::now();
        int section = 0;
        // ov_read hands back at most about one packet's worth per call, so a tick needs several
        // calls to gather its bytes.
        for (long got = 0; got < 17640;) {
          const long read =
              ov_read(&file, out.data() + got, static_cast<int>(17640 - got), 0, 2, 1, &section);
          if (read <= 0) break;
          got += read;
        }
        KeepFastest(g_bareTicks, tick, MillisecondsSince(start));
      }
      // Also closes the file, so each run opens it afresh and tick n covers the same stretch of
      // music every time.
      ov_clear(&file);
    }
  }
}

// An empty list, as when a command-line filter leaves the benchmark out, gives 0 and not a
// division by zero.
double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (double value : values) sum += value;
  return values.empty() ? 0 : sum / values.size();
}

double Worst(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

BENCHMARK(MixSameRateOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(MixSameRateSdl)->Unit(benchmark::kMillisecond);
BENCHMARK(MixResampledOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(MixResampledSrc)->Unit(benchmark::kMillisecond);
// One iteration is enough, since the function repeats the stream kRuns times itself and a further
// iteration would discard the ticks already kept.
BENCHMARK(OggStreamTicks)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(OggBareTicks)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The figures in this heading are written out by hand and have to follow kVoices and kSeconds.
  std::printf("\n32 voices, 10 s of 44.1 kHz stereo output:\n");
  // The rows find their results by name, so these strings must match the functions registered with
  // BENCHMARK.
  PrintComparisonTable(reporter,
                       {{"same-rate s16 voices with volumes", "MixSameRateOurs", "MixSameRateSdl"}},
                       "SDL", 1e6, "milliseconds");
  PrintComparisonTable(
      reporter, {{"u8 22 kHz / s16 44 kHz, ratios, pans", "MixResampledOurs", "MixResampledSrc"}},
      "SRC+SDL", 1e6, "milliseconds");
  std::printf("worst 1024-frame block of our mixer: %.3f ms (target: under 2.3 ms)\n",
              g_worstBlockMs);
  std::printf(
      "\nRefill ticks of a 60 s Ogg Vorbis stream beside a bare ov_read loop (each tick the "
      "fastest of %d runs):\n",
      kRuns);
  std::printf("%-34s %12s %12s %8s   (milliseconds, lower is better)\n", "", "ours", "ov_read",
              "ratio");
  const double ourMean = Mean(g_ourTicks);
  const double bareMean = Mean(g_bareTicks);
  const double ourWorst = Worst(g_ourTicks);
  const double bareWorst = Worst(g_bareTicks);
  // Guards the division: if the bare loop was filtered out its mean is 0 and the row is skipped.
  if (bareMean > 0)
    std::printf("%-34s %12.3f %12.3f %8.2f\n", "mean tick", ourMean, bareMean, ourMean / bareMean);
  if (bareWorst > 0)
    std::printf("%-34s %12.3f %12.3f %8.2f\n", "worst tick", ourWorst, bareWorst,
                ourWorst / bareWorst);
  std::printf("ratio = ours / ov_read (target: within 1.1)\n");
  benchmark::Shutdown();
  return 0;
}
