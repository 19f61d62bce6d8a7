#pragma once
// The world of the sound tests: the headless backend with its device open and capturing, and a
// temporary folder as the base of relative paths, where the tests write their sound files.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/text_encoding.h"
#include "platform/headless/headless_platform.h"
#include "sound/sound_decoder.h"
#include "tests/support/temporary_folder.h"

namespace sound_test {

class SoundTest : public testing::Test {
 protected:
  void SetUp() override {
    m_headless = &platform::headless::InstallHeadless();
    SetBaseDirectory(ShiftJisFromUtf8(m_folder.Path().string() + "/"));
  }
  void TearDown() override { SetBaseDirectory(""); }

  CFilePath Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    m_folder.Write(name, bytes);
    return CFilePath(name);
  }
  void Advance(uint64_t ms) { m_headless->clock.AdvanceMilliseconds(ms); }
  const std::vector<int16_t>& Captured() const { return m_headless->audio.Capture(); }

  platform::headless::CHeadlessPlatform* m_headless = nullptr;
  test_support::CTemporaryFolder m_folder{"sound"};
};

// A decoder of 44.1 kHz 16-bit stereo that declares `bytes` of data and has none, as a damaged
// length field would.
class CDeclaredDecoder final : public CSoundDecoder {
 public:
  explicit CDeclaredDecoder(uint64_t bytes) {
    platform::PcmFormat format;
    format.formatTag = 1, format.channels = 2, format.samplesPerSec = 44100;
    format.bitsPerSample = 16, format.blockAlign = 4, format.avgBytesPerSec = 176400;
    SetFormatBytes(FormatRecord(format));
    SetDataSize(bytes);
  }
  int Open(const CFilePath&) override { return 0; }
  bool Rewind() override { return true; }
  unsigned Read(void*, unsigned) override { return 0; }
  int Seek(int64_t) override { return 0; }
};

}  // namespace sound_test
