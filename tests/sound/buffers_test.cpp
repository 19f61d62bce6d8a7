#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/timer_service.h"

#include "sound/static_buffer.h"
#include "sound/stream_buffer.h"
#include "sound/wave_decoder.h"
#include "tests/fatal_reports.h"
#include "tests/sound/sound_fixture.h"
#include "tests/support/wave_files.h"

namespace {

constexpr int kRate = 44100;

// 16-bit stereo data whose frames are numbered: left the low 15 bits, right the rest.
std::vector<int16_t> NumberedFrames(int frames) {
  std::vector<int16_t> out;
  for (int i = 0; i < frames; ++i) {
    out.push_back(static_cast<int16_t>(i & 0x7FFF));
    out.push_back(static_cast<int16_t>(i >> 15));
  }
  return out;
}

// The data frame number an output frame carries (silence reads as frame 0); -1 past the capture.
int FrameNumber(const std::vector<int16_t>& capture, size_t frame) {
  if (2 * frame + 1 >= capture.size()) return -1;
  return capture[2 * frame] | capture[2 * frame + 1] << 15;
}

size_t FrameAtMs(int ms) { return static_cast<size_t>(ms) * kRate / 1000; }

// A decoder whose reads fail from a byte on, as a damaged file or a lost disc would.
class CCutDecoder final : public CSoundDecoder {
 public:
  explicit CCutDecoder(uint64_t cut) : m_cut(cut) {}
  int Open(const CFilePath& path) override {
    const int result = m_inner.Open(path);
    SetFormatBytes(m_inner.GetFormatBytes());
    SetDataSize(m_inner.GetDataSize());
    return result;
  }
  bool Rewind() override {
    m_position = 0;
    return m_inner.Rewind();
  }
  unsigned Read(void* destination, unsigned bytes) override {
    const uint64_t allowed = m_cut > m_position ? m_cut - m_position : 0;
    const unsigned read =
        m_inner.Read(destination, static_cast<unsigned>(std::min<uint64_t>(bytes, allowed)));
    m_position += read;
    return read;
  }
  int Seek(int64_t position) override {
    m_position = static_cast<uint64_t>(position);
    return m_inner.Seek(position);
  }

 private:
  CSoundWaveDecoder m_inner;
  uint64_t m_cut;
};

class BufferTest : public sound_test::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    m_use = std::make_unique<CSoundDeviceUse>();
    m_headless->audio.StartCapture();
  }
  void TearDown() override {
    m_buffer.reset();
    m_use.reset();
    SoundTest::TearDown();
  }
  // A numbered sound of `ms` milliseconds, opened in `buffer`.
  template <typename Buffer>
  Buffer& Load(std::unique_ptr<Buffer> buffer, int ms) {
    const CFilePath path = Write(
        "n.wav", test_support::PcmWave(2, kRate, NumberedFrames(static_cast<int>(FrameAtMs(ms)))));
    EXPECT_EQ(m_decoder.Open(path), 0);
    Buffer& out = *buffer;
    m_buffer = std::move(buffer);
    EXPECT_TRUE(out.Open(&m_decoder));
    return out;
  }

  std::unique_ptr<CSoundDeviceUse> m_use;
  CSoundWaveDecoder m_decoder;
  std::unique_ptr<CSoundBuffer> m_buffer;
};

// A static buffer holds at most kMaxBytes: past it (as a length field can claim, 4 GB and more)
// it makes no voice and plays nothing.
TEST_F(BufferTest, StaticRefusesDataPastItsLimit) {
  for (const uint64_t declared :
       {CSoundStaticBuffer::kMaxBytes + 4, uint64_t{0x3FFFFFFC} * 4 + 8}) {
    sound_test::CDeclaredDecoder decoder(declared);
    CSoundStaticBuffer buffer;
    EXPECT_FALSE(buffer.Open(&decoder)) << declared;
    buffer.Play();
    EXPECT_FALSE(buffer.IsPlaying()) << declared;
  }
}

// A muted looping sound in clock mode keeps time: unmuted at 3500 ms it plays from 500 ms of
// its 1500 ms of data.
TEST_F(BufferTest, StaticClockModeResumesWhereTheClockGot) {
  auto& buffer = Load(std::make_unique<CSoundStaticBuffer>(), 1500);
  buffer.SetLoop(true);
  buffer.Play();
  Advance(500);
  buffer.SetMute(true);
  EXPECT_TRUE(buffer.IsClockMode());
  Advance(3000);
  EXPECT_EQ(buffer.GetPosition(), 3500);
  buffer.SetMute(false);
  Advance(100);
  EXPECT_EQ(FrameNumber(Captured(), FrameAtMs(500) - 1), static_cast<int>(FrameAtMs(500)) - 1);
  EXPECT_EQ(FrameNumber(Captured(), FrameAtMs(2000)), 0);
  EXPECT_EQ(FrameNumber(Captured(), FrameAtMs(3500)), static_cast<int>(FrameAtMs(500)));
  EXPECT_EQ(FrameNumber(Captured(), FrameAtMs(3500) + 99), static_cast<int>(FrameAtMs(500)) + 99);
}

// A one-shot that ran out answers its length and does not play; a loop switched off in its
// third pass ends with that pass.
TEST_F(BufferTest, StaticEndsAtTheEndOfThePass) {
  auto& buffer = Load(std::make_unique<CSoundStaticBuffer>(), 1500);
  buffer.Play();
  Advance(2000);
  EXPECT_EQ(buffer.GetPosition(), 1500);
  EXPECT_FALSE(buffer.IsPlaying());

  m_headless->audio.StartCapture();
  buffer.Stop();
  buffer.SetLoop(true);
  buffer.Play();
  Advance(3200);
  buffer.SetLoop(false);
  EXPECT_TRUE(buffer.IsPlaying());
  Advance(1800);
  EXPECT_EQ(buffer.GetPosition(), 4500);
  EXPECT_FALSE(buffer.IsPlaying());
  const size_t end = 3 * FrameAtMs(1500);
  EXPECT_EQ(FrameNumber(Captured(), end - 1), static_cast<int>(FrameAtMs(1500)) - 1);
  EXPECT_EQ(FrameNumber(Captured(), end), 0);
  EXPECT_EQ(FrameNumber(Captured(), end + 1), 0);
}

// A one-shot at its own rate plays until the program's clock has run its length, and not a
// millisecond longer, whatever the device has mixed by then: less (a device that started late,
// here the clock set on without the mix) or all of it (a device that ran ahead, here the mixer
// drained before the clock moves). A run's record then meets the sound's end at the same frame in
// the window and headless.
TEST_F(BufferTest, OneShotEndsWhenTheClockHasRunItsLength) {
  enum class Device { kBehind, kAhead };
  const struct {
    const char* what;
    bool streamed;
    int ms;
    Device device;
  } cases[] = {{"static, device behind", false, 1500, Device::kBehind},
               {"static, device ahead", false, 1500, Device::kAhead},
               {"stream, device behind", true, 2500, Device::kBehind}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    CSoundBuffer& buffer =
        test.streamed ? static_cast<CSoundBuffer&>(Load(std::make_unique<CSoundStreamBuffer>(), test.ms))
                      : Load(std::make_unique<CSoundStaticBuffer>(), test.ms);
    buffer.Play();
    const uint64_t start = m_headless->clock.NowMicroseconds();
    if (test.device == Device::kAhead) {
      std::vector<int16_t> drained(2 * FrameAtMs(test.ms + 100));
      platform::AudioMixer().Mix(drained.data(), drained.size() / 2);
      Advance(test.ms - 1);
    } else {
      m_headless->clock.SetMicroseconds(start + (test.ms - 1) * 1000ull);
    }
    EXPECT_TRUE(buffer.IsPlaying());
    if (test.device == Device::kAhead) {
      Advance(1);
    } else {
      m_headless->clock.SetMicroseconds(start + test.ms * 1000ull);
    }
    EXPECT_FALSE(buffer.IsPlaying());
    buffer.Stop();
  }
}

// A device without some controls still plays: creation falls back through the flag list.
TEST_F(BufferTest, StaticCreationFallsBackToFewerControls) {
  m_headless->audio.PlanControlRefusals(2);
  auto& buffer = Load(std::make_unique<CSoundStaticBuffer>(), 100);
  ASSERT_NE(buffer.Voice(), nullptr);
  EXPECT_EQ(buffer.Voice()->Flags(), 0x18080u);
}

// Levels: 2 x |sample|, -32768 saturating at 65535; 8-bit silence-minus-128 reads 256.
TEST_F(BufferTest, LevelsReadTheFrameAtTheCursor) {
  const CFilePath wide = Write("w.wav", test_support::PcmWave(2, kRate, {-32768, 1000, 5, -5}));
  ASSERT_EQ(m_decoder.Open(wide), 0);
  CSoundStaticBuffer buffer;
  ASSERT_TRUE(buffer.Open(&m_decoder));
  uint16_t left[2] = {};
  uint16_t right[2] = {};
  ASSERT_EQ(buffer.GetLevels(2, left, right), 0);
  EXPECT_EQ(left[0], 65535);
  EXPECT_EQ(right[0], 2000);
  EXPECT_EQ(left[1], 10);
  EXPECT_EQ(right[1], 10);

  CSoundWaveDecoder narrow;
  const auto file = test_support::RiffFile(
      "WAVE", {{"fmt ", test_support::PcmFormatBytes(1, 8000, 8)}, {"data", {0, 255}}});
  ASSERT_EQ(narrow.Open(Write("b.wav", file)), 0);
  CSoundStaticBuffer bytes;
  ASSERT_TRUE(bytes.Open(&narrow));
  uint16_t l = 0;
  uint16_t r = 0;
  ASSERT_EQ(bytes.GetLevel(l, r), 0);
  EXPECT_EQ(l, 256);
  EXPECT_EQ(r, 256);
}

// A 2500 ms one-shot stream is followed by silence and stops at the first tick at or after
// its end.
TEST_F(BufferTest, StreamOneShotStopsAtTheTickAfterItsEnd) {
  auto& buffer = Load(std::make_unique<CSoundStreamBuffer>(), 2500);
  buffer.Play();
  Advance(2499);
  EXPECT_TRUE(buffer.IsPlaying());
  EXPECT_EQ(m_headless->timers.Count(), 1u);
  Advance(1);
  EXPECT_FALSE(buffer.IsPlaying());
  EXPECT_EQ(m_headless->timers.Count(), 0u);
  Advance(500);
  EXPECT_EQ(FrameNumber(Captured(), FrameAtMs(2500) - 1), static_cast<int>(FrameAtMs(2500)) - 1);
  for (size_t frame = FrameAtMs(2500); frame < FrameAtMs(3000); ++frame)
    ASSERT_EQ(FrameNumber(Captured(), frame), 0) << frame;
}

// A looping stream goes from its last frame straight to its first; its position keeps counting.
TEST_F(BufferTest, StreamLoopRewindsWithoutAGap) {
  auto& buffer = Load(std::make_unique<CSoundStreamBuffer>(), 2500);
  buffer.SetLoop(true);
  buffer.Play();
  Advance(6000);
  EXPECT_EQ(buffer.GetPosition(), 6000);
  EXPECT_TRUE(buffer.IsPlaying());
  for (size_t pass : {1, 2}) {
    const size_t start = pass * FrameAtMs(2500);
    EXPECT_EQ(FrameNumber(Captured(), start - 1), static_cast<int>(FrameAtMs(2500)) - 1);
    EXPECT_EQ(FrameNumber(Captured(), start), 0);
    EXPECT_EQ(FrameNumber(Captured(), start + 1), 1);
  }
}

// Loop pairs: at the jump point the data goes on at the jump target, sample-exact.
TEST_F(BufferTest, LoopPairsJumpSampleExact) {
  const struct {
    int ms;
    SoundLoopPair pair;
  } cases[] = {{3000, {529200, 176400}}, {6000, {900000, 300000}}};
  for (const auto& test : cases) {
    m_headless->audio.StartCapture();
    auto& buffer = Load(
        std::make_unique<CSoundLoopStreamBuffer>(std::vector<SoundLoopPair>{test.pair}), test.ms);
    buffer.Play();
    Advance(9000);
    const size_t jump = static_cast<size_t>(test.pair.jumpPoint / 4);
    const int target = static_cast<int>(test.pair.jumpTarget / 4);
    const size_t body = jump - static_cast<size_t>(target);
    EXPECT_EQ(FrameNumber(Captured(), jump - 1), static_cast<int>(jump) - 1) << test.ms;
    EXPECT_EQ(FrameNumber(Captured(), jump), target) << test.ms;
    EXPECT_EQ(FrameNumber(Captured(), jump + body - 1), static_cast<int>(jump) - 1) << test.ms;
    EXPECT_EQ(FrameNumber(Captured(), jump + body), target) << test.ms;
    EXPECT_TRUE(buffer.IsPlaying());
    buffer.Stop();
  }
}

// PlayFrom starts at the frame of the time; while paused it only moves Resume's position.
TEST_F(BufferTest, StreamPlayFromStartsAtItsFrame) {
  auto& buffer = Load(std::make_unique<CSoundStreamBuffer>(), 9000);
  buffer.PlayFrom(6000);
  Advance(10);
  EXPECT_EQ(FrameNumber(Captured(), 0), 264600);
  EXPECT_EQ(FrameNumber(Captured(), 400), 265000);
  EXPECT_EQ(buffer.GetPosition(), 6010);

  buffer.Pause();
  buffer.PlayFrom(1000);
  EXPECT_TRUE(buffer.IsPaused());
  m_headless->audio.StartCapture();
  Advance(100);
  EXPECT_EQ(Captured(), std::vector<int16_t>(Captured().size(), 0));
  buffer.Resume();
  m_headless->audio.StartCapture();
  Advance(10);
  EXPECT_EQ(FrameNumber(Captured(), 0), static_cast<int>(FrameAtMs(1000)));
}

// Where the device had played a sound passes through the installed reader as the main thread
// reads it, and what the reader answers stands: a stream's position while it plays, the place its
// pause holds (its resume plays from there), a static buffer's play cursor. The refill timer's
// ticks over two seconds of play never ask it: a recorded run and its replay ask it alike.
TEST_F(BufferTest, PlayedPositionsPassThroughTheReader) {
  std::vector<int> asked;
  PlayedPositionReader kept = SetPlayedPositionReader([&](int played) {
    asked.push_back(played);
    return played + 5000;
  });
  {
    auto& buffer = Load(std::make_unique<CSoundStreamBuffer>(), 9000);
    buffer.Play();
    Advance(2000);
    EXPECT_TRUE(asked.empty()) << "a tick asked the reader";
    EXPECT_EQ(buffer.GetPosition(), 7000);
    buffer.Pause();
    EXPECT_EQ(buffer.GetPosition(), 7000);
    EXPECT_EQ(asked, (std::vector<int>{2000, 2000}));
    buffer.Resume();
    m_headless->audio.StartCapture();
    Advance(10);
    EXPECT_EQ(FrameNumber(Captured(), 0), static_cast<int>(FrameAtMs(7000)));
  }
  m_buffer.reset();
  asked.clear();
  auto& piece = Load(std::make_unique<CSoundStaticBuffer>(), 1000);
  piece.SetClockSync(false);
  piece.Play();
  Advance(100);
  EXPECT_EQ(piece.GetCursorPosition(), 5100);
  EXPECT_EQ(asked, (std::vector<int>{100}));
  SetPlayedPositionReader(std::move(kept));
}

// Streams refuse sounds shorter than their ring: 1999 ms is fatal, 2000 ms plays.
TEST_F(BufferTest, StreamsRefuseSoundsShorterThanTheRing) {
  for (const auto& [ms, looping, expected] :
       {std::tuple<int, bool, const char*>{1999, false, "Sound Error 10152-77"},
        {1999, true, "Sound Error 10148-80"},
        {2000, false, "no fatal error"},
        {2000, true, "no fatal error"}}) {
    const CFilePath path =
        Write("s.wav", test_support::PcmWave(2, kRate, std::vector<int16_t>(2 * FrameAtMs(ms), 1)));
    CSoundWaveDecoder decoder;
    ASSERT_EQ(decoder.Open(path), 0);
    std::unique_ptr<CSoundBuffer> buffer;
    if (looping) {
      buffer = std::make_unique<CSoundLoopStreamBuffer>(std::vector<SoundLoopPair>{});
    } else {
      buffer = std::make_unique<CSoundStreamBuffer>();
    }
    EXPECT_EQ(velmora_test::FatalReports([&] { buffer->Open(&decoder); }),
              std::vector<std::string>{expected})
        << ms << looping;
  }
}

// A refill failing on the timer thread shows nothing there; the next call on the buffer
// raises it.
TEST_F(BufferTest, ATimerThreadFailureIsRaisedByTheNextCall) {
  const CFilePath path = Write(
      "c.wav", test_support::PcmWave(2, kRate, NumberedFrames(static_cast<int>(FrameAtMs(6000)))));
  CCutDecoder decoder(3 * 176400);
  ASSERT_EQ(decoder.Open(path), 0);
  CSoundStreamBuffer buffer;
  ASSERT_TRUE(buffer.Open(&decoder));
  buffer.Play();
  Advance(2000);
  EXPECT_TRUE(m_headless->messageBoxes.Shown().empty());
  EXPECT_EQ(m_headless->timers.Count(), 0u);
  EXPECT_EQ(velmora_test::FatalReports([&] { buffer.IsPlaying(); }),
            std::vector<std::string>{"Sound Error 10152-907"});
  EXPECT_EQ(velmora_test::FatalReports([&] { buffer.IsPlaying(); }),
            std::vector<std::string>{"no fatal error"});
}

// On real time, the timer thread's refills run beside the main thread's play, pause, resume,
// PlayFrom and stop: between those operations the output continues frame by frame, with no block
// played twice and none left out.
TEST_F(BufferTest, RealTimeRefillsNeitherDoubleNorLoseABlock) {
  auto& buffer = Load(std::make_unique<CSoundStreamBuffer>(), 12000);
  platform::InstallTimerService(nullptr);
  std::vector<int16_t> output;
  output.reserve(2 * kRate * 4);
  std::atomic<bool> running{true};
  std::thread device([&] {
    int16_t block[2 * 512];
    const auto start = std::chrono::steady_clock::now();
    uint64_t mixed = 0;
    while (running) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      const auto elapsed = std::chrono::steady_clock::now() - start;
      const uint64_t due = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() *
                           kRate / 1'000'000;
      while (mixed < due) {
        const size_t frames = std::min<uint64_t>(512, due - mixed);
        platform::AudioMixer().Mix(block, frames);
        output.insert(output.end(), block, block + 2 * frames);
        mixed += frames;
      }
    }
  });
  auto wait = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  buffer.Play();
  wait(350);
  buffer.Pause();
  wait(100);
  buffer.Resume();
  wait(350);
  buffer.PlayFrom(5000);
  wait(350);
  buffer.Stop();
  wait(100);
  buffer.Play();
  wait(250);
  buffer.PlayFrom(9000);
  wait(250);
  buffer.Stop();
  running = false;
  device.join();
  platform::InstallTimerService(&m_headless->timers);

  // Sounding frames carry their numbers; each operation may start a new run of numbers.
  int jumps = 0;
  int previous = -1;
  int sounding = 0;
  for (size_t frame = 0; 2 * frame + 1 < output.size(); ++frame) {
    const int number = FrameNumber(output, frame);
    if (number == 0) continue;
    ++sounding;
    if (previous >= 0 && number != previous + 1) ++jumps;
    previous = number;
  }
  EXPECT_GT(sounding, kRate);
  EXPECT_LE(jumps, 4);  // resume, PlayFrom, play again, PlayFrom
}

}  // namespace
