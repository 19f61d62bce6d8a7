// The frame fingerprint that records and replays compare frames by, and the older hash that
// first-version records hold.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "platform/picture_hash.h"

namespace {

std::vector<uint32_t> RandomPixels(size_t count, std::mt19937& random) {
  std::vector<uint32_t> pixels(count);
  for (uint32_t& pixel : pixels) pixel = static_cast<uint32_t>(random());
  return pixels;
}

// Sizes that fill the four lanes exactly, leave one to three words over, or an odd pixel.
struct SSize {
  int width;
  int height;
};
constexpr SSize kSizes[] = {{1, 1}, {2, 1}, {3, 1}, {8, 1}, {7, 3}, {5, 5}, {16, 4}, {13, 11}};

}  // namespace

// Every change of one pixel, whether in one bit or in all of them, changes the fingerprint,
// wherever the pixel falls (a lane's word, a word left over, the odd last pixel).
TEST(PictureHashTest, EveryPixelChangeChangesTheFingerprint) {
  std::mt19937 random(47);
  for (const SSize size : kSizes) {
    std::vector<uint32_t> pixels = RandomPixels(size_t(size.width) * size.height, random);
    const uint64_t original = platform::FingerprintPicture(pixels.data(), size.width, size.height);
    for (size_t i = 0; i < pixels.size(); ++i) {
      const uint32_t kept = pixels[i];
      for (const uint32_t changed :
           {kept ^ 1u, kept ^ 0x80000000u, ~kept, static_cast<uint32_t>(random()) | 1u}) {
        if (changed == kept) continue;
        pixels[i] = changed;
        EXPECT_NE(platform::FingerprintPicture(pixels.data(), size.width, size.height), original)
            << size.width << "x" << size.height << " pixel " << i;
      }
      pixels[i] = kept;
    }
    EXPECT_EQ(platform::FingerprintPicture(pixels.data(), size.width, size.height), original);
  }
}

// The same bytes read at another size fingerprint differently: turned, one pixel fewer, a row
// fewer, one long row, nothing at all.
TEST(PictureHashTest, SizeChangesChangeTheFingerprint) {
  std::mt19937 random(11);
  const std::vector<uint32_t> pixels = RandomPixels(48, random);
  constexpr SSize kReadings[] = {{8, 6},  {6, 8}, {47, 1}, {8, 5}, {48, 1}, {1, 48},
                                 {24, 2}, {0, 6}, {8, 0},  {0, 0}, {1, 1}};
  std::set<uint64_t> seen;
  for (const SSize size : kReadings)
    seen.insert(platform::FingerprintPicture(pixels.data(), size.width, size.height));
  EXPECT_EQ(seen.size(), std::size(kReadings));
  // No pixels and a size without area are the same thing; the size still counts.
  EXPECT_EQ(platform::FingerprintPicture(nullptr, 0, 6),
            platform::FingerprintPicture(pixels.data(), 0, 6));
  EXPECT_NE(platform::FingerprintPicture(nullptr, 0, 6),
            platform::FingerprintPicture(nullptr, 6, 0));
}

// Stored records hold these values: a build, a compiler or a processor that computes another
// breaks every record, so both hashes are pinned on a fixed picture.
TEST(PictureHashTest, ValuesAreFixed) {
  std::vector<uint32_t> pixels(15 * 7);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 0x01030507u);
  EXPECT_EQ(platform::FingerprintPicture(pixels.data(), 15, 7), 0x9C4DDA14EAC5B92Bull);
  EXPECT_EQ(platform::HashPictureFnv1a(pixels.data(), 15, 7), 0xC590B5B87BD8C8F9ull);
  EXPECT_EQ(platform::FingerprintPicture(nullptr, 0, 0), 0x56FD29EE28C9238Bull);
}
