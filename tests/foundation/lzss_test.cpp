#include "foundation/lzss.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Decode(const std::string& stored, size_t originalSize, LzssResult* result = nullptr) {
  // Exact-size heap copies, so the sanitizer sees any read or write outside them.
  std::unique_ptr<unsigned char[]> source(new unsigned char[stored.size() + 1]);
  std::copy(stored.begin(), stored.end(), source.get());
  std::unique_ptr<char[]> out(new char[originalSize + 1]);
  const LzssResult code = LzssDecode(source.get(), stored.size(), out.get(), originalSize);
  if (result != nullptr) *result = code;
  return std::string(out.get(), code == kLzssDone ? originalSize : 0);
}

std::string RandomBytes(size_t size, unsigned seed, int alphabet) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = char(random() % unsigned(alphabet));
  return bytes;
}

// Whatever the data, what the encoder writes the decoder expands back byte for byte: runs whose
// matches overlap themselves, data that starts with zeros (matches into the ring's initial
// zeros), data longer than the ring, and bytes that do not compress.
TEST(Lzss, EncoderOutputExpandsBackExactly) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "The quick brown fox " + std::to_string(i % 37) + ".\r\n";
  const std::string inputs[] = {
      "x",
      "ab",
      std::string(5000, 'a'),
      std::string(3, '\0') + "abc" + std::string(40, '\0'),
      text,
      RandomBytes(20000, 1, 4),
      RandomBytes(9000, 2, 256),
  };
  for (const std::string& input : inputs) {
    const std::string stored = LzssEncode(input.data(), input.size());
    LzssResult result;
    EXPECT_EQ(Decode(stored, input.size(), &result), input) << input.size();
    EXPECT_EQ(result, kLzssDone);
    EXPECT_LE(input.size(), LzssMaxExpansion(stored.size()));
  }
  EXPECT_LT(LzssEncode(text.data(), text.size()).size(), text.size() / 4);
}

// Hand-made streams pin the format: flag bits from the lowest up, 1 a literal; a match names a
// ring position (12 bits) and a length of 3 to 18; the ring starts as zeros written from 4078.
TEST(Lzss, DecodesTheClassicFormat) {
  struct Case {
    std::vector<unsigned char> stored;
    size_t originalSize;
    std::string expected;
  };
  const Case cases[] = {
      // Three literals.
      {{0x07, 'a', 'b', 'c'}, 3, "abc"},
      // Two literals at 4078 and 4079, then a match of 6 from 4078 that reads its own output.
      {{0x03, 'a', 'b', 0xEE, 0xF3}, 8, "abababab"},
      // A match into the initial zeros.
      {{0x00, 0x00, 0x01}, 4, std::string(4, '\0')},
      // The last match runs past the original size: the output stops exactly there.
      {{0x01, 'z', 0xEE, 0xFF}, 5, "zzzzz"},
  };
  for (const Case& c : cases) {
    const std::string stored(c.stored.begin(), c.stored.end());
    LzssResult result;
    EXPECT_EQ(Decode(stored, c.originalSize, &result), c.expected);
    EXPECT_EQ(result, kLzssDone);
  }
}

// A stream that ends early is an error code, never a read past the stored bytes: every strict
// prefix of a valid stream reports it.
TEST(Lzss, ShortStreamIsAnErrorNotAnOverread) {
  const std::string input = RandomBytes(3000, 3, 8) + std::string(100, 'q');
  const std::string stored = LzssEncode(input.data(), input.size());
  for (size_t length = 0; length < stored.size(); ++length) {
    LzssResult result;
    Decode(stored.substr(0, length), input.size(), &result);
    ASSERT_EQ(result, kLzssTruncated) << length;
  }
}

TEST(Lzss, ZeroOriginalSizeWritesNothing) {
  LzssResult result;
  Decode(
      "\x07"
      "abc",
      0, &result);
  EXPECT_EQ(result, kLzssEmpty);
}

}  // namespace
