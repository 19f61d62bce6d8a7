// The gallery record "UserData/Gallery.dat": its exact bytes, every answer of its reader with
// the values held to their ranges, and a failed write that keeps the earlier file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/file_path.h"
#include "game/gallery/gallery_record.h"
#include "platform/headless/headless_platform.h"
#include "tests/game/gallery/gallery_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/script_packs.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kRecordFile = "UserData\\Gallery.dat";

using gallery_test::RecordBytes;

class GalleryRecordTest : public ::testing::Test {
 protected:
  GalleryRecordTest() {
    velmora_test::WriteScriptPack("GalleryRecord", {{"Empty.txt", ""}});
    fs::remove_all(UserData());
    fs::create_directories(UserData());
  }
  static fs::path UserData() { return fs::path(velmora_test::ScriptPackFolder()) / "UserData"; }
  static fs::path RecordPath() { return UserData() / "Gallery.dat"; }
  static std::string ReadWhole() {
    std::ifstream file(RecordPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  static void WriteWhole(const std::string& bytes) {
    std::ofstream(RecordPath(), std::ios::binary) << bytes;
  }

  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
};

}  // namespace

// The start values make the 28 bytes "GALLERY ", 100, mode 1 and three zero pages; other
// values read back as written.
TEST_F(GalleryRecordTest, WritesTwentyEightBytesAndReadsThemBack) {
  ASSERT_EQ(WriteGalleryData(CFilePath(kRecordFile), CGalleryRecord()), 0);
  EXPECT_EQ(ReadWhole(), std::string("GALLERY \x64\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 28));

  const CGalleryRecord written{kGalleryModeMusic, 8, 2, 0};
  ASSERT_EQ(WriteGalleryData(CFilePath(kRecordFile), written), 0);
  CGalleryRecord read;
  ASSERT_EQ(ReadGalleryData(CFilePath(kRecordFile), read), kGalleryRead);
  EXPECT_EQ(read.mode, kGalleryModeMusic);
  EXPECT_EQ(read.cgPage, 8);
  EXPECT_EQ(read.musicPage, 2);
  EXPECT_EQ(read.scenePage, 0);
}

// Every answer of the reader. A refused file leaves the values as they were (here mode 3, CG
// page 5, music page 1); a short file is refused, not fatal. Values outside their ranges are
// held to them: a mode other than 1..3 opens CG mode, a page past its mode's last the first.
TEST_F(GalleryRecordTest, ReaderAnswersAndHoldsValuesToTheirRanges) {
  struct CCase {
    const char* what;
    std::string bytes;
    int answer;
    CGalleryRecord expected;
  };
  const CGalleryRecord kept{3, 5, 1, 0};
  const std::string good = RecordBytes("GALLERY ", 100, 2, 4, 1, 0);
  const CCase cases[] = {
      {"version 100", good, kGalleryRead, {2, 4, 1, 0}},
      {"an older version", RecordBytes("GALLERY ", 0, 2, 4, 1, 0), kGalleryRead, {2, 4, 1, 0}},
      {"version 101", RecordBytes("GALLERY ", 101, 2, 4, 1, 0), kGalleryNewerVersion, kept},
      {"version -1", RecordBytes("GALLERY ", -1, 2, 4, 1, 0), kGalleryNewerVersion, kept},
      {"another magic", RecordBytes("GALLERY_", 100, 2, 4, 1, 0), kGalleryWrongMagic, kept},
      {"27 bytes", good.substr(0, 27), kGalleryTruncated, kept},
      {"the magic only", good.substr(0, 8), kGalleryTruncated, kept},
      {"an empty file", "", kGalleryTruncated, kept},
      {"longer than 28 bytes", good + "extra", kGalleryRead, {2, 4, 1, 0}},
      {"mode 7", RecordBytes("GALLERY ", 100, 7, 4, 1, 0), kGalleryRead, {1, 4, 1, 0}},
      {"mode 0", RecordBytes("GALLERY ", 100, 0, 4, 1, 0), kGalleryRead, {1, 4, 1, 0}},
      {"the last pages", RecordBytes("GALLERY ", 100, 3, 8, 2, 0), kGalleryRead, {3, 8, 2, 0}},
      {"pages one past", RecordBytes("GALLERY ", 100, 3, 9, 3, 1), kGalleryRead, {3, 0, 0, 0}},
      {"negative pages", RecordBytes("GALLERY ", 100, 1, -1, -1, -1), kGalleryRead, {1, 0, 0, 0}},
  };
  for (const CCase& test : cases) {
    WriteWhole(test.bytes);
    CGalleryRecord record = kept;
    EXPECT_EQ(ReadGalleryData(CFilePath(kRecordFile), record), test.answer) << test.what;
    EXPECT_EQ(record.mode, test.expected.mode) << test.what;
    EXPECT_EQ(record.cgPage, test.expected.cgPage) << test.what;
    EXPECT_EQ(record.musicPage, test.expected.musicPage) << test.what;
    EXPECT_EQ(record.scenePage, test.expected.scenePage) << test.what;
  }
  fs::remove(RecordPath());
  CGalleryRecord record = kept;
  EXPECT_EQ(ReadGalleryData(CFilePath(kRecordFile), record), kGalleryUnreadable);
  EXPECT_EQ(record.mode, 3);
}

// A write that fails part-way is reported and keeps the earlier record whole, with no temporary
// file left beside it.
TEST_F(GalleryRecordTest, FailedWriteKeepsTheEarlierRecord) {
  ASSERT_EQ(WriteGalleryData(CFilePath(kRecordFile), CGalleryRecord{2, 1, 1, 0}), 0);
  const std::string before = ReadWhole();
  headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
  {
    const test_support::CFileSizeLimit limit(20);
    EXPECT_NE(WriteGalleryData(CFilePath(kRecordFile), CGalleryRecord{3, 7, 2, 0}), 0);
  }
  EXPECT_EQ(headless.messageBoxes.Shown().size(), 1u);
  EXPECT_EQ(ReadWhole(), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(UserData()), fs::directory_iterator()), 1);
}
