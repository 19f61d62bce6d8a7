// The image cache: one picture per key, use counts, keeping unused pictures within the budget,
// and trimming in order of last use.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/byte_account.h"
#include "foundation/file_path.h"
#include "picture_fixtures.h"
#include "platform/headless/headless_platform.h"
#include "raster/image_cache.h"
#include "raster/pixel_operator.h"
#include "tests/support/main_thread_check.h"

namespace {

using picture_fixtures::Bytes;

constexpr std::int64_t kMiB = 1024 * 1024;
constexpr std::int64_t kPictureBytes = 32 * 32 * 4;

// The budget from the machine's physical memory.
TEST(ImageCacheBudget, FollowsPhysicalMemory) {
  struct Case {
    std::uint64_t physical;
    std::int64_t budget;
  };
  constexpr Case kCases[] = {
      {0, 0},
      {32 * kMiB, 0},
      {64 * kMiB - 1, 0},
      {64 * kMiB, 0},
      {80 * kMiB, 16 * kMiB},
      {96 * kMiB, 32 * kMiB},
      {std::uint64_t{16} << 30, 32 * kMiB},
  };
  for (const Case& c : kCases) EXPECT_EQ(ImageCacheBudgetFor(c.physical), c.budget) << c.physical;
}

Bytes SolidPng(unsigned char grey) {
  return picture_fixtures::MakePng(
      {32, 32, 0, 8, false, std::vector<Bytes>(32, Bytes(32, grey)), {}, {}});
}

// Five 32 x 32 pictures in one pack archive.
class ImageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::InstallHeadless();
    m_pictures = picture_fixtures::WritePictureArchive(m_folder, "Cache",
                                                       {{"A.png", SolidPng(1)},
                                                        {"b.png", SolidPng(2)},
                                                        {"c.png", SolidPng(3)},
                                                        {"d.png", SolidPng(4)},
                                                        {"bad.png", Bytes(30, 0)}});
  }

  CFilePath Path(const std::string& name) const { return CFilePath(m_pictures + "/" + name); }
  // Takes the pack archive away: a picture fetched afterwards can only come from the cache.
  void RemoveArchive() const { std::filesystem::remove(m_folder.Path() / "Cache.dat"); }

  test_support::CTemporaryFolder m_folder;
  std::string m_pictures;
};

// Paths that differ only in letter case name one picture with two users.
TEST_F(ImageCacheTest, DifferentlySpelledPathsShareOnePicture) {
  CImageCache cache(10 * kMiB);
  CSurface* upper = cache.Get(Path("A.PNG"), true, CImageCache::kDefaultPriority);
  CSurface* lower = cache.Get(Path("a.png"), true, CImageCache::kDefaultPriority);
  ASSERT_NE(upper, nullptr);
  EXPECT_EQ(upper, lower);
  EXPECT_EQ(upper->GetPixel(0, 0), 0x08010101u);
  EXPECT_EQ(cache.GetUseCount(Path("a.PNG")), 2);
  EXPECT_EQ(cache.GetEntryCount(), 1);
  EXPECT_EQ(cache.GetUsedBytes(), kPictureBytes);
}

// A picture that cannot be loaded gives null and leaves no trace; releasing what the cache does
// not hold does nothing.
TEST_F(ImageCacheTest, FailedLoadsLeaveNoTrace) {
  CImageCache cache(10 * kMiB);
  EXPECT_EQ(cache.Get(Path("missing.png"), true, CImageCache::kDefaultPriority), nullptr);
  EXPECT_EQ(cache.Get(Path("bad.png"), true, CImageCache::kDefaultPriority), nullptr);
  EXPECT_FALSE(cache.Contains(Path("missing.png")));
  EXPECT_FALSE(cache.Contains(Path("bad.png")));
  EXPECT_EQ(cache.GetEntryCount(), 0);
  EXPECT_EQ(cache.GetUsedBytes(), 0);

  CSurface stranger;
  cache.Release(Path("missing.png"));
  cache.ReleaseImage(&stranger);
  cache.ReleaseImage(nullptr);
  EXPECT_EQ(cache.GetEntryCount(), 0);
}

// Below the budget a kept picture stays cached unused and is revived without reading the file;
// a picture fetched without keep is freed by its last release.
TEST_F(ImageCacheTest, KeptPicturesSurviveTheirLastRelease) {
  CImageCache cache(10 * kMiB);
  CSurface* kept = cache.Get(Path("a.png"), true, CImageCache::kDefaultPriority);
  ASSERT_NE(cache.Get(Path("b.png"), false, CImageCache::kDefaultPriority), nullptr);
  cache.Release(Path("a.png"));
  cache.ReleaseImage(cache.Get(Path("b.png"), false, CImageCache::kDefaultPriority));
  cache.Release(Path("b.png"));
  EXPECT_EQ(cache.GetUseCount(Path("a.png")), 0);
  EXPECT_FALSE(cache.Contains(Path("b.png")));
  EXPECT_EQ(cache.GetUsedBytes(), kPictureBytes);

  RemoveArchive();
  EXPECT_EQ(cache.Get(Path("A.png"), false, CImageCache::kDefaultPriority), kept);
  EXPECT_EQ(cache.GetUseCount(Path("a.png")), 1);
  EXPECT_EQ(cache.Get(Path("b.png"), true, CImageCache::kDefaultPriority), nullptr);
}

// A release of a kept picture that nobody uses gives back nothing: the next fetch still counts one
// user, so a trim cannot free the surface under that user.
TEST_F(ImageCacheTest, ReleasingAnUnusedPictureKeepsTheNextUserCounted) {
  CImageCache cache(10 * kMiB);
  CSurface* picture = cache.Get(Path("a.png"), true, CImageCache::kDefaultPriority);
  ASSERT_NE(picture, nullptr);
  cache.Release(Path("a.png"));
  cache.Release(Path("a.png"));
  cache.ReleaseImage(picture);
  EXPECT_EQ(cache.GetUseCount(Path("a.png")), 0);

  ASSERT_EQ(cache.Get(Path("a.png"), true, CImageCache::kDefaultPriority), picture);
  EXPECT_EQ(cache.GetUseCount(Path("a.png")), 1);
  cache.SetBudget(0);
  cache.Trim();
  cache.PurgeUnused();
  ASSERT_TRUE(cache.Contains(Path("a.png")));
  EXPECT_EQ(picture->GetPixel(0, 0), 0x08010101u);
}

// The keep flag, once set by any fetch, stays for the entry's life.
TEST_F(ImageCacheTest, KeepFlagStaysOnceSet) {
  CImageCache cache(10 * kMiB);
  cache.Get(Path("c.png"), false, CImageCache::kDefaultPriority);
  cache.Get(Path("c.png"), true, CImageCache::kDefaultPriority);
  cache.Release(Path("c.png"));
  cache.Release(Path("c.png"));
  EXPECT_TRUE(cache.Contains(Path("c.png")));
  EXPECT_EQ(cache.GetUseCount(Path("c.png")), 0);
}

// With a budget of 0 (machines of 64 MiB or less) the last release frees the picture, kept or not.
TEST_F(ImageCacheTest, ZeroBudgetFreesAtOnce) {
  CImageCache cache(0);
  cache.Get(Path("a.png"), true, CImageCache::kDefaultPriority);
  cache.Release(Path("a.png"));
  EXPECT_FALSE(cache.Contains(Path("a.png")));
  EXPECT_EQ(cache.GetUsedBytes(), 0);
}

// Trim frees unused pictures from the front of the purge list (lower priorities before higher,
// then the least recently fetched) only until the used bytes fall below the budget; pictures in
// use are skipped. PurgeUnused frees every unused picture; Clear frees the rest.
TEST_F(ImageCacheTest, TrimFreesFromTheFrontUntilBelowBudget) {
  CImageCache cache(10 * kMiB);
  cache.Get(Path("d.png"), true, CImageCache::kDefaultPriority);
  cache.Get(Path("a.png"), true, CImageCache::kDefaultPriority);
  cache.Get(Path("c.png"), true, 5);  // enters ahead of everything of priority 1000
  cache.Get(Path("b.png"), true, CImageCache::kDefaultPriority);
  for (const char* name : {"a.png", "b.png", "c.png"}) cache.Release(Path(name));
  ASSERT_EQ(cache.GetUsedBytes(), 4 * kPictureBytes);

  cache.SetBudget(4 * kPictureBytes + 1);
  cache.Trim();  // below the budget: nothing
  EXPECT_EQ(cache.GetEntryCount(), 4);

  // Purge order c, d, a, b: c goes, d is in use, a goes, and then the used bytes are below.
  cache.SetBudget(2 * kPictureBytes + 1);
  cache.Trim();
  EXPECT_FALSE(cache.Contains(Path("c.png")));
  EXPECT_FALSE(cache.Contains(Path("a.png")));
  EXPECT_TRUE(cache.Contains(Path("d.png")));
  EXPECT_TRUE(cache.Contains(Path("b.png")));
  EXPECT_EQ(cache.GetUsedBytes(), 2 * kPictureBytes);

  cache.PurgeUnused();
  EXPECT_FALSE(cache.Contains(Path("b.png")));
  EXPECT_EQ(cache.GetUseCount(Path("d.png")), 1);
  cache.Clear();
  EXPECT_EQ(cache.GetEntryCount(), 0);
  EXPECT_EQ(cache.GetUsedBytes(), 0);
}

// A fetch moves a picture to the end of the purge list, and a release that finds the used bytes
// at the budget frees the picture at once.
TEST_F(ImageCacheTest, FetchingMovesAPictureToTheEndOfThePurgeList) {
  CImageCache cache(3 * kPictureBytes + 1);
  for (const char* name : {"a.png", "b.png", "c.png"})
    cache.Get(Path(name), true, CImageCache::kDefaultPriority);
  cache.Get(Path("a.png"), true, CImageCache::kDefaultPriority);  // order now b, c, a
  for (const char* name : {"a.png", "a.png", "b.png", "c.png"}) cache.Release(Path(name));
  ASSERT_EQ(cache.GetEntryCount(), 3);

  cache.Get(Path("d.png"), true, CImageCache::kDefaultPriority);
  cache.Trim();
  EXPECT_FALSE(cache.Contains(Path("b.png")));
  EXPECT_TRUE(cache.Contains(Path("c.png")));
  EXPECT_TRUE(cache.Contains(Path("a.png")));

  cache.Get(Path("b.png"), true, CImageCache::kDefaultPriority);  // used bytes at 4 pictures again
  cache.Release(Path("b.png"));
  EXPECT_FALSE(cache.Contains(Path("b.png")));
}

// An account of bytes whose refusal throws, for the cache's pictures in use.
class CTestAccount : public CByteAccount {
 public:
  struct CRefused {};
  explicit CTestAccount(size_t bound) : CByteAccount(bound) {}

 private:
  [[noreturn]] void Refuse(size_t) override { throw CRefused{}; }
};

// Pictures in use are charged to the in-use account once however many users share them, from the
// fetch that gives them a first user to the release of their last; a picture kept unused is not,
// and is charged again when it is used again. A charge the account refuses, for a picture read
// anew or one used again, leaves no trace of the picture in the cache; Clear gives back what
// pictures still in use held.
TEST_F(ImageCacheTest, PicturesInUseChargeTheirAccountOnce) {
  constexpr auto kHeld = static_cast<size_t>(kPictureBytes);
  CTestAccount account(2 * kHeld);
  CImageCache cache(10 * kMiB);
  EXPECT_EQ(cache.SetInUseAccount(&account), nullptr);
  const auto get = [this, &cache](const char* name) {
    return cache.Get(Path(name), true, CImageCache::kDefaultPriority);
  };
  ASSERT_NE(get("a.png"), nullptr);
  ASSERT_NE(get("A.PNG"), nullptr);
  EXPECT_EQ(account.GetHeld(), kHeld);
  cache.Release(Path("a.png"));
  EXPECT_EQ(account.GetHeld(), kHeld);
  cache.Release(Path("a.png"));
  EXPECT_EQ(account.GetHeld(), 0u);
  EXPECT_EQ(cache.GetUseCount(Path("a.png")), 0);

  ASSERT_NE(get("b.png"), nullptr);
  ASSERT_NE(get("c.png"), nullptr);
  EXPECT_EQ(account.GetHeld(), 2 * kHeld);
  EXPECT_THROW(get("a.png"), CTestAccount::CRefused);
  EXPECT_THROW(get("d.png"), CTestAccount::CRefused);
  EXPECT_FALSE(cache.Contains(Path("a.png")));
  EXPECT_FALSE(cache.Contains(Path("d.png")));
  EXPECT_EQ(cache.GetEntryCount(), 2);
  EXPECT_EQ(cache.GetUsedBytes(), 2 * kPictureBytes);
  EXPECT_EQ(account.GetHeld(), 2 * kHeld);

  cache.Release(Path("c.png"));
  ASSERT_NE(get("d.png"), nullptr);
  EXPECT_EQ(account.GetHeld(), 2 * kHeld);
  EXPECT_EQ(cache.SetInUseAccount(nullptr), &account);
  cache.Clear();
  EXPECT_EQ(account.GetHeld(), 0u);
}

// The image cache and the opacity sources of the compositing loops belong to the main thread.
TEST(MainThread, ImageCacheAndOpacitySourcesRefuseOtherThreads) {
  test_support::ExpectMainThreadOnly("GetImageCache", [] { GetImageCache(); });
  test_support::ExpectMainThreadOnly("GetOpacitySource", [] { GetOpacitySource(true, 128); });
}

}  // namespace
