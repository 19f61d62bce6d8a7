// The demo's sound, heard through the headless device: the program velmora runs the demo's title
// for its first 10 s (600 frames on the virtual clock) with the device's capture on. The mix is
// compared with its committed golden hash (VELMORA_UPDATE_GOLDENS=1 rewrites it), and the theme's
// pitch is measured from it: the held A under the whole theme, 220 Hz, is the strongest partial
// of the mix.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/os_folders.h"
#include "platform/audio_mixer.h"
#include "platform/headless/headless_platform.h"
#include "platform/picture_hash.h"
#include "program/run_record.h"
#include "sound/ogg_decoder.h"
#include "sound/wave_decoder.h"
#include "tests/program/demo_play.h"
#include "tests/support/golden_pictures.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/wave_files.h"

namespace {

const std::string kDemoData = VELMORA_DEMO_DATA;
const std::string kGoldenHash = velmora_test::GoldenPath("program/goldens/demo_sound.txt");
// The frames run, and the seconds of their sound compared.
constexpr int kFrames = 600;
constexpr size_t kSeconds = 10;
constexpr int kRate = platform::CAudioMixer::kOutputRate;
// The theme's held A.
constexpr double kPedalHertz = 220.0;

// The demo run headless for kFrames frames, and the stereo mix its device made meanwhile.
struct CSoundRun {
  int code = -1;
  std::vector<int16_t> capture;
};

CSoundRun RunWithCapture(const std::string& userData) {
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  CSoundRun run;
  run.code = demo_play::RunQuietly(
      {"--data", kDemoData, "--user-data", userData, "--headless", "--frames",
       std::to_string(kFrames)},
      {}, [&] { headless.audio.StartCapture(); }, [&] { run.capture = headless.audio.Capture(); });
  return run;
}

// The capture's fingerprint: its stereo frames as 32-bit words, hashed by FNV-1a as the first
// records hashed a frame's pixels.
std::string CaptureHash(const std::vector<int16_t>& capture) {
  return FormatFrameHash(platform::HashPictureFnv1a(
      reinterpret_cast<const uint32_t*>(capture.data()), static_cast<int>(capture.size() / 2), 1));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The highest absolute sample of a sound file of the demo (a path below its data's sources, '\\'
// separated), decoded as the game decodes it; -1 when it cannot be read.
int PeakOf(const std::string& file) {
  std::unique_ptr<CSoundDecoder> decoder;
  if (file.ends_with(".ogg")) {
    decoder = std::make_unique<CSoundOggDecoder>();
  } else {
    decoder = std::make_unique<CSoundWaveDecoder>();
  }
  if (decoder->Open(CFilePath(file)) != 0 || decoder->GetFormat().bitsPerSample != 16) return -1;
  int peak = 0;
  std::vector<int16_t> block(16384);
  while (const unsigned bytes = decoder->Read(block.data(), block.size() * sizeof(int16_t))) {
    for (size_t i = 0; i < bytes / sizeof(int16_t); ++i)
      peak = std::max(peak, std::abs(static_cast<int>(block[i])));
  }
  return peak;
}

// The highest peak among the files.
int HighestPeak(const std::vector<std::string>& files) {
  int highest = -1;
  for (const std::string& file : files) {
    const int peak = PeakOf(file);
    EXPECT_GE(peak, 0) << file;
    highest = std::max(highest, peak);
  }
  return highest;
}

// The sound files of a folder of the demo's data sources ('\\' separated), by their paths there.
std::vector<std::string> SoundsIn(const std::string& folder) {
  std::vector<std::string> files;
  std::string osFolder = kDemoData + "/demo-data/" + folder;
  std::replace(osFolder.begin(), osFolder.end(), '\\', '/');
  for (const auto& entry : std::filesystem::directory_iterator(osFolder)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".ogg") || name.ends_with(".wav")) files.push_back(folder + "\\" + name);
  }
  EXPECT_FALSE(files.empty()) << folder;
  return files;
}

}  // namespace

// The first 10 s of the demo's sound are what their golden hash says, and the theme plays at its
// pitch: measured over 1 s of the theme's body, where only the pedal holds below the chords, the
// mix's strongest partial lies within 1 % of 220 Hz.
TEST(DemoSoundTest, FirstTenSecondsMatchTheGoldenAndPlayAtPitch) {
  test_support::CTemporaryFolder folder;
  const CSoundRun run = RunWithCapture(folder.File("UserData"));
  ASSERT_EQ(run.code, 0);
  // The frames' pacing and the start-up's own waits take a little more than 10 s.
  ASSERT_GE(run.capture.size(), 2u * kSeconds * kRate) << "less than 10 s were mixed";
  const std::vector<int16_t> capture(run.capture.begin(),
                                     run.capture.begin() + 2 * kSeconds * kRate);

  const std::string hash = CaptureHash(capture) + "\n";
  if (velmora_test::IsUpdatingGoldens()) std::ofstream(kGoldenHash, std::ios::binary) << hash;
  EXPECT_EQ(hash, ReadFile(kGoldenHash)) << "the demo sounds other than its golden capture";

  const double hertz = test_support::StrongestFrequency(capture, 6 * kRate, kRate, 50, 1000, kRate);
  EXPECT_NEAR(hertz, kPedalHertz, kPedalHertz / 100);
}

// The demo's sounds leave the mix its headroom. The mixer adds what plays and saturates at full
// scale; the loudest piece of music, the loudest voice and the loudest sound effect, which may
// sound together in the story, peak below full scale even when their peaks meet, and so does the
// title's click over the title's music.
TEST(DemoSoundTest, MusicVoiceAndEffectTogetherStayBelowFullScale) {
  const std::string previousBase = GetBaseDirectory();
  SetBaseDirectory(InternalFolderOf(kDemoData + "/demo-data"));
  std::vector<std::string> music = SoundsIn("Sound\\BGM");
  music.push_back("General\\Title\\Theme.ogg");
  const int musicPeak = HighestPeak(music);
  const int voicePeak = HighestPeak(SoundsIn("Sound\\Voice"));
  const int effectPeak = HighestPeak(SoundsIn("Sound\\SE"));
  const int titleMusicPeak = HighestPeak({"General\\Title\\Theme.ogg"});
  const int clickPeak = HighestPeak({"General\\Title\\Click.wav"});
  SetBaseDirectory(previousBase);
  EXPECT_LT(musicPeak + voicePeak + effectPeak, INT16_MAX)
      << "music " << musicPeak << ", voice " << voicePeak << ", effect " << effectPeak;
  EXPECT_LT(titleMusicPeak + clickPeak, INT16_MAX)
      << "music " << titleMusicPeak << ", click " << clickPeak;
}
