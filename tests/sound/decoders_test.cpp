#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "sound/avi_decoder.h"
#include "sound/ogg_decoder.h"
#include "sound/wave_decoder.h"
#include "tests/sound/sound_fixture.h"
#include "tests/support/wave_files.h"
#include "tools/sound_writer/ogg_writer.h"

namespace {

using test_support::WaveChunk;

std::vector<uint8_t> ReadAll(CSoundDecoder& decoder) {
  std::vector<uint8_t> out(decoder.GetDataSize() + 64);
  out.resize(decoder.Read(out.data(), static_cast<unsigned>(out.size())));
  return out;
}

class DecoderTest : public sound_test::SoundTest {};

// Chunks before "fmt " and between it and "data" are passed over with their pad bytes.
TEST_F(DecoderTest, WaveSkipsChunksAroundTheFormat) {
  const auto samples = test_support::Noise(200, 3);
  const auto file =
      test_support::RiffFile("WAVE", {{"LIST", {'I', 'N', 'F', 'O', 'x'}},
                                      {"fmt ", test_support::PcmFormatBytes(2, 44100, 16)},
                                      {"fact", {1, 2, 3}},
                                      {"data", test_support::SampleBytes(samples)},
                                      {"LIST", {9, 9, 9, 9}}});
  CSoundWaveDecoder decoder;
  ASSERT_EQ(decoder.Open(Write("a.wav", file)), 0);
  EXPECT_EQ(decoder.GetDataSize(), 400u);
  EXPECT_EQ(decoder.GetFormatBytes().size(), 18u);
  EXPECT_EQ(ReadAll(decoder), test_support::SampleBytes(samples));
  EXPECT_EQ(decoder.Seek(8), 0);
  int16_t sample = 0;
  ASSERT_EQ(decoder.Read(&sample, 2), 2u);
  EXPECT_EQ(sample, samples[4]);
}

// A 16-byte "fmt " makes an 18-byte record with cbSize 0; a large one keeps its size up to
// 64 KiB and is refused one byte past it.
TEST_F(DecoderTest, WaveFormatRecordSizes) {
  std::vector<uint8_t> format = test_support::PcmFormatBytes(1, 22050, 8);
  const std::vector<uint8_t> data(100, 128);
  CSoundWaveDecoder small;
  ASSERT_EQ(small.Open(
                Write("s.wav", test_support::RiffFile("WAVE", {{"fmt ", format}, {"data", data}}))),
            0);
  EXPECT_EQ(small.GetFormatBytes().size(), 18u);
  EXPECT_EQ(small.GetFormatExtraSize(), 0);
  EXPECT_EQ(small.GetLength(), 4);  // 100 bytes at 22050 bytes a second

  for (const auto& [size, code] : {std::pair<size_t, int>{65536, 0}, {65537, 210}}) {
    std::vector<uint8_t> large = format;
    large.resize(size, 0);
    CSoundWaveDecoder decoder;
    EXPECT_EQ(decoder.Open(Write(
                  "l.wav", test_support::RiffFile("WAVE", {{"fmt ", large}, {"data", data}}))),
              code)
        << size;
  }
}

// Each way a file can stop short or go wrong answers its own code.
TEST_F(DecoderTest, WaveOpenCodes) {
  const auto format = test_support::PcmFormatBytes(2, 44100, 16);
  const std::vector<uint8_t> data(8, 0);
  const auto good = test_support::RiffFile("WAVE", {{"fmt ", format}, {"data", data}});
  auto cut = [&good](size_t size) {
    return std::vector<uint8_t>(good.begin(), good.begin() + size);
  };
  auto withFormat = [&](std::vector<uint8_t> bytes) {
    return test_support::RiffFile("WAVE", {{"fmt ", bytes}, {"data", data}});
  };
  std::vector<uint8_t> wide = format;
  wide[14] = 24;  // 24 bits
  const struct {
    std::vector<uint8_t> file;
    int code;
  } cases[] = {
      {cut(3), 201},
      {{'R', 'I', 'F', 'X', 0, 0, 0, 0}, 202},
      {cut(6), 203},
      {cut(10), 204},
      {test_support::RiffFile("WAVX", {}), 205},
      {test_support::RiffFile("WAVE", {{"data", data}, {"fmt ", format}}), 206},
      {cut(12 + 6), 207},
      {cut(12 + 8 + 16 + 2), 208},
      {cut(12 + 8 + 16 + 6), 209},
      {withFormat(wide), 211},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    CSoundWaveDecoder decoder;
    EXPECT_EQ(decoder.Open(Write("c.wav", cases[i].file)), cases[i].code) << i;
  }
  CSoundWaveDecoder missing;
  EXPECT_EQ(missing.Open(CFilePath("none.wav")), 200);
}

// "data" before "fmt " is passed over while looking for the format: the file has no data.
// A "data" chunk claiming more than the file holds gives the bytes present.
TEST_F(DecoderTest, WaveDataIsClampedToTheFile) {
  auto file = test_support::RiffFile("WAVE", {{"fmt ", test_support::PcmFormatBytes(2, 44100, 16)},
                                              {"data", std::vector<uint8_t>(40, 7)}});
  file[file.size() - 44] = 0xFF;  // the data size's low byte: 255 claimed
  CSoundWaveDecoder decoder;
  ASSERT_EQ(decoder.Open(Write("d.wav", file)), 0);
  EXPECT_EQ(decoder.GetDataSize(), 40u);
  EXPECT_EQ(ReadAll(decoder).size(), 40u);
}

// A mono 22050 Hz Ogg stream decodes to 16-bit frames of 2 bytes, 44100 bytes a second.
TEST_F(DecoderTest, OggFormatFollowsTheStream) {
  const auto tone = test_support::Sine(440, 22050, 22050);
  CSoundOggDecoder decoder;
  ASSERT_EQ(decoder.Open(Write("m.ogg", sound_writer::OggVorbisFile(1, 22050, tone))), 0);
  const platform::PcmFormat format = decoder.GetFormat();
  EXPECT_EQ(format.blockAlign, 2);
  EXPECT_EQ(format.avgBytesPerSec, 44100u);
  EXPECT_EQ(decoder.GetDataSize(), 22050u * 2);
  EXPECT_EQ(decoder.GetLength(), 1000);
  EXPECT_EQ(ReadAll(decoder).size(), 22050u * 2);
}

// A byte position of stereo 16-bit data is a sample index: byte 1000 is sample 250.
TEST_F(DecoderTest, OggSeekGoesToTheSampleOfTheByte) {
  const auto tone = test_support::Sine(440, 44100, 8000, 2);
  CSoundOggDecoder decoder;
  ASSERT_EQ(decoder.Open(Write("s.ogg", sound_writer::OggVorbisFile(2, 44100, tone))), 0);
  const auto whole = ReadAll(decoder);
  ASSERT_EQ(decoder.Seek(1002), 0);
  EXPECT_EQ(decoder.GetPosition(), 1000u);
  std::vector<uint8_t> after(400);
  ASSERT_EQ(decoder.Read(after.data(), 400), 400u);
  EXPECT_EQ(after, std::vector<uint8_t>(whole.begin() + 1000, whole.begin() + 1400));
}

// The file with its last page's granule position replaced and the page's checksum made again,
// so that the page itself stays sound.
std::vector<uint8_t> WithLastGranule(std::vector<uint8_t> file, int64_t granule) {
  size_t at = file.size() - 27;
  while (std::memcmp(&file[at], "OggS", 4) != 0) --at;
  for (int i = 0; i < 8; ++i)
    file[at + 6 + i] = static_cast<uint8_t>(static_cast<uint64_t>(granule) >> (8 * i));
  ogg_page page;
  page.header = &file[at];
  page.header_len = 27 + file[at + 26];
  page.body = page.header + page.header_len;
  page.body_len = static_cast<long>(file.size() - at) - page.header_len;
  ogg_page_checksum_set(&page);
  return file;
}

// Files vorbisfile refuses, and streams the mixer cannot play.
TEST_F(DecoderTest, OggOpenCodes) {
  CSoundOggDecoder missing;
  EXPECT_EQ(missing.Open(CFilePath("none.ogg")), 500);
  CSoundOggDecoder garbage;
  EXPECT_EQ(garbage.Open(Write("g.ogg", std::vector<uint8_t>(300, 'x'))), 501);
  CSoundOggDecoder surround;
  EXPECT_EQ(surround.Open(Write(
                "t.ogg", sound_writer::OggVorbisFile(3, 44100, std::vector<int16_t>(3000, 0)))),
            502);

  // A last position that is negative (which sent the length search round for ever), or more
  // samples than the file's bytes can decode to, is refused before anything is made for it.
  // Four pages: with a single audio page vorbisfile takes no length from the last one.
  const auto tone = sound_writer::OggVorbisFile(1, 22050, test_support::Sine(440, 22050, 100000));
  for (const int64_t granule : {int64_t{-1}, int64_t{-2}, int64_t{0x3FFFFFFC}, 108380815360}) {
    CSoundOggDecoder lying;
    EXPECT_EQ(lying.Open(Write("l.ogg", WithLastGranule(tone, granule))), 501) << granule;
  }
  // The file's own last position still opens.
  CSoundOggDecoder sound;
  EXPECT_EQ(sound.Open(Write("o.ogg", WithLastGranule(tone, 100000))), 0);
  EXPECT_EQ(sound.GetDataSize(), 200000u);
}

// A length is computed in 64 bits: a declared day of sound is a day, not a negative length.
TEST_F(DecoderTest, LengthOfALongDeclaredSize) {
  EXPECT_EQ(sound_test::CDeclaredDecoder(176400).GetLength(), 1000);
  EXPECT_EQ(sound_test::CDeclaredDecoder(uint64_t{176400} * 86400).GetLength(), 86400000);
  EXPECT_EQ(sound_test::CDeclaredDecoder(uint64_t{0x3FFFFFFC} * 4 * 1000).GetLength(), INT_MAX);
}

// ---- AVI ----

std::vector<uint8_t> Header(const char* type, size_t size) {
  std::vector<uint8_t> out(type, type + 4);
  out.resize(size, 0);
  return out;
}

struct AviParts {
  std::vector<uint8_t> audioFormat;
  std::vector<std::vector<uint8_t>> audioChunks;
  bool audio = true;
  bool index = true;
};

// An AVI file: a video stream 0, an audio stream 1 (when asked), JUNK, video and audio chunks
// interleaved in "movi", and an "idx1" whose offsets count from the "movi" list type.
std::vector<uint8_t> AviFile(const AviParts& parts) {
  std::vector<WaveChunk> streams = {test_support::ListChunk(
      "strl", {{"strh", Header("vids", 56)}, {"strf", std::vector<uint8_t>(40, 0)}})};
  if (parts.audio)
    streams.push_back(test_support::ListChunk(
        "strl", {{"strh", Header("auds", 56)}, {"JUNK", {1, 2, 3}}, {"strf", parts.audioFormat}}));
  std::vector<WaveChunk> header = {{"avih", std::vector<uint8_t>(56, 0)}};
  header.insert(header.end(), streams.begin(), streams.end());
  std::vector<WaveChunk> movie;
  std::vector<uint8_t> index;
  uint32_t offset = 4;
  for (const auto& chunk : parts.audioChunks) {
    for (const WaveChunk& piece :
         {WaveChunk{"00dc", std::vector<uint8_t>(10, 0xEE)}, WaveChunk{"01wb", chunk}}) {
      movie.push_back(piece);
      index.insert(index.end(), piece.tag.begin(), piece.tag.end());
      test_support::PutLittleEndian(index, 0x10, 4);
      test_support::PutLittleEndian(index, offset, 4);
      test_support::PutLittleEndian(index, static_cast<uint32_t>(piece.contents.size()), 4);
      offset += 8 + static_cast<uint32_t>((piece.contents.size() + 1) / 2 * 2);
    }
  }
  std::vector<WaveChunk> top = {test_support::ListChunk("hdrl", header),
                                {"JUNK", std::vector<uint8_t>(7, 0)},
                                test_support::ListChunk("movi", movie)};
  if (parts.index) top.push_back({"idx1", index});
  return test_support::RiffFile("AVI ", top);
}

// A 16-byte "strf" between video chunks: the audio chunks decode to the samples written, in
// index order or by a scan.
TEST_F(DecoderTest, AviReadsTheAudioChunksOfTheFirstAudioStream) {
  const auto first = test_support::Noise(30, 1);
  const auto second = test_support::Noise(50, 2);
  for (bool index : {true, false}) {
    AviParts parts;
    parts.audioFormat = test_support::PcmFormatBytes(2, 22050, 16);
    parts.audioChunks = {test_support::SampleBytes(first), test_support::SampleBytes(second)};
    parts.index = index;
    CSoundAviDecoder decoder;
    ASSERT_EQ(decoder.Open(Write("v.avi", AviFile(parts))), 0) << index;
    EXPECT_EQ(decoder.GetFormatBytes().size(), 18u);
    EXPECT_EQ(decoder.GetFormatExtraSize(), 0);
    auto expected = test_support::SampleBytes(first);
    const auto tail = test_support::SampleBytes(second);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(ReadAll(decoder), expected) << index;
    decoder.Seek(100);
    std::vector<uint8_t> part(20);
    ASSERT_EQ(decoder.Read(part.data(), 20), 20u);
    EXPECT_EQ(part, std::vector<uint8_t>(expected.begin() + 100, expected.begin() + 120));
  }
}

// No audio stream: 601. 4-bit audio is read as 8-bit; a compressed 16-bit stream the mixer
// cannot play (too many channels) is refused.
TEST_F(DecoderTest, AviOpenCodes) {
  AviParts silent;
  silent.audio = false;
  CSoundAviDecoder none;
  EXPECT_EQ(none.Open(Write("n.avi", AviFile(silent))), 601);
  CSoundAviDecoder missing;
  EXPECT_EQ(missing.Open(CFilePath("none.avi")), 600);

  AviParts nibbles;
  nibbles.audioFormat = test_support::PcmFormatBytes(1, 11025, 4);
  nibbles.audioFormat[0] = 0x11;  // ADPCM
  nibbles.audioChunks = {std::vector<uint8_t>(64, 0x42)};
  CSoundAviDecoder fourBit;
  ASSERT_EQ(fourBit.Open(Write("f.avi", AviFile(nibbles))), 0);
  EXPECT_EQ(fourBit.GetFormat().bitsPerSample, 8);
  EXPECT_EQ(fourBit.GetFormat().formatTag, 1);
  EXPECT_EQ(fourBit.GetDataSize(), 64u);

  AviParts wide;
  wide.audioFormat = test_support::PcmFormatBytes(6, 44100, 16);
  CSoundAviDecoder surround;
  EXPECT_EQ(surround.Open(Write("w.avi", AviFile(wide))), 605);

  // An index that declares more than the file holds (here 4 GB) is refused before room is made
  // for it.
  AviParts indexed;
  indexed.audioFormat = test_support::PcmFormatBytes(1, 11025, 8);
  indexed.audioChunks = {std::vector<uint8_t>(64, 0x42)};
  auto damaged = AviFile(indexed);
  const size_t index = damaged.size() - 2 * 16 - 4;
  ASSERT_EQ(std::memcmp(&damaged[index - 4], "idx1", 4), 0);
  for (const uint32_t declared : {0xFFFFFFF0u, 2u * 16 + 1}) {
    for (int i = 0; i < 4; ++i) damaged[index + i] = static_cast<uint8_t>(declared >> (8 * i));
    CSoundAviDecoder past;
    EXPECT_EQ(past.Open(Write("i.avi", damaged)), 606) << declared;
  }
}

}  // namespace
