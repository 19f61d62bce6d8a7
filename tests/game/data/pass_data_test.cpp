// The already-read record and "UserData/Passage.dat": the fresh file byte for byte, round trips,
// every damaged file's code, and marks that survive a move of the game's folder.

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/file_path.h"
#include "foundation/serial_stream.h"
#include "game/data/pass_data.h"
#include "platform/headless/headless_platform.h"
#include "script/values/script_position.h"
#include "tests/game/support/player_files.h"
#include "tests/support/temporary_folder.h"

namespace fs = std::filesystem;
using game_test::PassDataFile;
using game_test::ReadWhole;
using game_test::Str;
using game_test::U32;
using game_test::WriteWhole;

namespace {

CScriptPosition Position(const char* file, int first, const char* label, int second) {
  return CScriptPosition{CFilePath(file), first, label, second};
}

class PassDataTest : public ::testing::Test {
 protected:
  PassDataTest() { UseFolder(folder.Path()); }
  void UseFolder(const fs::path& base) {
    SetBaseDirectory(base.string() + "/");
    fs::create_directories(base / "UserData");
  }
  fs::path File() const { return folder.Path() / "UserData" / "Passage.dat"; }

  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  test_support::CTemporaryFolder folder{"velmora-pass-data"};
};

}  // namespace

// A fresh record saves as 24 bytes: the header and a body of one zero count. Marking a position
// twice saves the same file as marking it once.
TEST_F(PassDataTest, FreshAndRepeatedMarksGiveFixedFiles) {
  CPassData record;
  ASSERT_EQ(record.Save(CFilePath(kPassDataFile)), 0);
  const std::string fresh = ReadWhole(File());
  ASSERT_EQ(fresh.size(), 24u);
  EXPECT_EQ(fresh.substr(0, 16),
            std::string("\x50\x61\x73\x73\x44\x61\x74\x61\x65\0\0\0\x04\0\0\0", 16));
  EXPECT_EQ(fresh, PassDataFile(U32(0)));

  record.MarkPassed(Position("Scene\\a.txt", 1, "Main", 7));
  ASSERT_EQ(record.Save(CFilePath(kPassDataFile)), 0);
  const std::string once = ReadWhole(File());
  record.MarkPassed(Position("Scene\\A.TXT", 1, "Main", 7));
  ASSERT_EQ(record.Save(CFilePath(kPassDataFile)), 0);
  EXPECT_EQ(ReadWhole(File()), once);
  // The body: one file by its stored name, one block, one label, one point.
  EXPECT_EQ(once, PassDataFile(U32(1) + Str("scene\\a.txt") + U32(1) + U32(1) + U32(1) +
                               Str("Main") + U32(1) + U32(7)));
}

// Save then load answers every question as before; positions differing in any part are apart.
TEST_F(PassDataTest, RoundTripKeepsEveryAnswer) {
  CPassData record;
  record.MarkPassed(Position("Scene\\a.txt", 1, "Main", 7));
  record.MarkPassed(Position("Scene\\a.txt", 1, "Main", 9));
  record.MarkPassed(Position("Scene\\a.txt", 2, "Main", 7));
  record.MarkPassed(Position("Scene\\a.txt", 1, "Other", -3));
  record.MarkPassed(Position("Scene\\b.txt", 1, "Main", 7));
  ASSERT_EQ(record.Save(CFilePath(kPassDataFile)), 0);
  CPassData loaded;
  ASSERT_EQ(loaded.Load(CFilePath(kPassDataFile)), 0);
  EXPECT_EQ(loaded, record);
  const struct {
    CScriptPosition position;
    bool passed;
  } kCases[] = {
      {Position("Scene\\a.txt", 1, "Main", 7), true},
      {Position("scene/A.txt", 1, "Main", 9), true},
      {Position("Scene\\a.txt", 1, "Main", 8), false},
      {Position("Scene\\a.txt", 2, "Main", 9), false},
      {Position("Scene\\a.txt", 1, "main", 7), false},
      {Position("Scene\\a.txt", 1, "Other", -3), true},
      {Position("Other\\a.txt", 1, "Main", 7), false},
      {Position("Scene\\c.txt", 1, "Main", 7), false},
  };
  for (const auto& test : kCases) {
    EXPECT_EQ(loaded.IsPassed(test.position), test.passed)
        << test.position.file.GetRawName() << " " << test.position.label << " "
        << test.position.statement;
  }
}

// Every damage answers its code: the magic 2, the version 3, a body beyond the data or a header
// under 20 bytes 4, a changed body byte 5; the record is then empty. A missing file answers 1 and
// keeps the record.
TEST_F(PassDataTest, DamagedFilesAnswerTheirCodes) {
  CPassData record;
  record.MarkPassed(Position("Scene\\a.txt", 1, "Main", 7));
  ASSERT_EQ(record.Save(CFilePath(kPassDataFile)), 0);
  const std::string good = ReadWhole(File());
  std::string lastByteChanged = good;
  lastByteChanged.back() = static_cast<char>(lastByteChanged.back() ^ 0x40);
  const struct {
    const char* what;
    std::string bytes;
    int code;
  } kCases[] = {
      {"magic", "PassDatA" + good.substr(8), kPassWrongMagic},
      {"version", "PassData" + U32(100) + good.substr(12), kPassWrongVersion},
      {"last body byte", lastByteChanged, kPassWrongCheck},
      {"cut body", good.substr(0, good.size() - 1), kPassTruncated},
      {"19 bytes", good.substr(0, 19), kPassTruncated},
      {"empty", "", kPassTruncated},
      {"a count beyond the body", PassDataFile(U32(0x40000000)), kPassTruncated},
      {"a label count beyond the body",
       PassDataFile(U32(1) + Str("a") + U32(1) + U32(1) + U32(0xFFFFFFFF)), kPassTruncated},
      {"bytes after the body", good + "tail", 0},
  };
  for (const auto& test : kCases) {
    WriteWhole(File(), test.bytes);
    CPassData loaded;
    loaded.MarkPassed(Position("Scene\\z.txt", 0, "", 0));
    EXPECT_EQ(loaded.Load(CFilePath(kPassDataFile)), test.code) << test.what;
    EXPECT_EQ(loaded.IsEmpty(), test.code != 0) << test.what;
  }
  fs::remove(File());
  EXPECT_EQ(record.Load(CFilePath(kPassDataFile)), kPassUnreadable);
  EXPECT_TRUE(record.IsPassed(Position("Scene\\a.txt", 1, "Main", 7)));
}

// A record holds at most 2^19 elements (files, blocks, labels and points together) and its file
// at most 16 MB, far beyond any game's pass points: one element more is a damaged record (the
// start asks to reset it), a larger file one that is not read, so no start costs gigabytes.
TEST_F(PassDataTest, ElementsAndSizeAreHeldToWhatAGameWrites) {
  const auto onePointList = [](uint32_t points) {
    std::string body = U32(1) + Str("a") + U32(1) + U32(0) + U32(1) + Str("L") + U32(points);
    body.reserve(body.size() + size_t{points} * 4);
    for (uint32_t p = 0; p < points; ++p) body += U32(p);
    return PassDataFile(body);
  };
  constexpr uint32_t kLimit = 1u << 19;
  const struct {
    const char* what;
    std::string bytes;
    int code;
  } kCases[] = {
      {"2^19 elements", onePointList(kLimit - 3), 0},
      {"2^19 + 1 elements", onePointList(kLimit - 2), kPassTruncated},
      {"2^19 + 1 files", PassDataFile(U32(kLimit + 1) + std::string(size_t{kLimit + 1} * 5, '\0')),
       kPassTruncated},
      {"16 MB and a byte", PassDataFile(U32(0)) + std::string((16u << 20) + 1 - 24, '\0'),
       kPassUnreadable},
  };
  for (const auto& test : kCases) {
    WriteWhole(File(), test.bytes);
    CPassData loaded;
    EXPECT_EQ(loaded.Load(CFilePath(kPassDataFile)), test.code) << test.what;
    EXPECT_EQ(loaded.IsPassed(Position("a", 0, "L", 5)), test.code == 0) << test.what;
  }
}

// The record names files relative to the game's folder: after the folder moves, every mark is
// still found, and files of another folder still never match.
TEST_F(PassDataTest, MarksSurviveAMoveOfTheGameFolder) {
  const fs::path before = folder.Path() / "Game";
  const fs::path after = folder.Path() / "Moved" / "Game";
  UseFolder(before);
  CPassData record;
  record.MarkPassed(Position("Scene\\a.txt", 1, "Main", 7));
  record.MarkPassed(Position("Scene\\Part2\\b.txt", 4, "Route", 2));
  ASSERT_EQ(record.Save(CFilePath(kPassDataFile)), 0);

  fs::create_directories(after.parent_path());
  fs::rename(before, after);
  UseFolder(after);
  CPassData loaded;
  ASSERT_EQ(loaded.Load(CFilePath(kPassDataFile)), 0);
  EXPECT_TRUE(loaded.IsPassed(Position("Scene\\a.txt", 1, "Main", 7)));
  EXPECT_TRUE(loaded.IsPassed(Position("Scene\\Part2\\b.txt", 4, "Route", 2)));
  EXPECT_FALSE(loaded.IsPassed(Position("Scene\\Part2\\a.txt", 1, "Main", 7)));
}
