// The key map and "UserData/Key.dat": the default file byte for byte, the older 128-byte layout,
// files that end early, and the actions of the keys.

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/file_path.h"
#include "game/data/key_map.h"
#include "platform/headless/headless_platform.h"
#include "platform/window_messages.h"
#include "tests/game/support/player_files.h"
#include "tests/support/temporary_folder.h"

namespace fs = std::filesystem;
using game_test::KeyMapFile;
using game_test::ReadWhole;
using game_test::U32;
using game_test::WriteWhole;

namespace {

class KeyMapTest : public ::testing::Test {
 protected:
  KeyMapTest() {
    SetBaseDirectory(folder.Path().string() + "/");
    fs::create_directories(folder.Path() / "UserData");
  }
  fs::path File() const { return folder.Path() / "UserData" / "Key.dat"; }
  static std::vector<int32_t> Codes(const CKeyMap& map) {
    return std::vector<int32_t>(std::begin(map.codes), std::end(map.codes));
  }

  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  test_support::CTemporaryFolder folder{"velmora-keymap"};
  const CFilePath path{kKeyMapFile};
};

}  // namespace

// The default map saves as 136 bytes: the magic, version 100, the codes of the buttons and the
// old wheel, those of index 6-30, then wheel away (9) and wheel toward (20); it loads back equal.
TEST_F(KeyMapTest, DefaultFileBytes) {
  CKeyMap map;
  ASSERT_EQ(map.Save(path), 0);
  std::string expected = std::string("\x4B\x65\x79\x4D\x61\x70\x5F\x5F\x64\0\0\0", 12);
  for (uint32_t code : {2, 1, 7, 9}) expected += U32(code);
  for (uint32_t code :
       {2, 2, 5, 6, 9, 1, 13, 14, 7, 8, 3, 13, 14, 18, 17, 12, 11, 21, 22, 15, 16, 10, 1, 1, 1})
    expected += U32(code);
  expected += U32(9) + U32(20);
  EXPECT_EQ(ReadWhole(File()), expected);
  EXPECT_EQ(expected.size(), 136u);
  EXPECT_EQ(expected.substr(128, 4), U32(9));
  EXPECT_EQ(expected.substr(132, 4), U32(20));

  CKeyMap loaded;
  loaded.codes[kKeyMapEnter] = 11;
  ASSERT_EQ(loaded.Load(path), 0);
  EXPECT_EQ(loaded, map);
}

// A 136-byte file keeps its own wheel codes; a 128-byte file of the older layout derives them
// from its single wheel setting.
TEST_F(KeyMapTest, OlderLayoutDerivesTheWheelCodes) {
  std::vector<int32_t> codes = Codes(CKeyMap());
  codes[kKeyMapWheelAway] = 17;
  codes[kKeyMapWheelToward] = 18;
  const struct {
    int32_t wheel;
    bool older;
    int32_t away;
    int32_t toward;
  } kCases[] = {
      {6, false, 17, 18}, {5, true, 5, 19}, {6, true, 6, 3},
      {9, true, 9, 20},   {7, true, 1, 1},  {0, true, 1, 1},
  };
  for (const auto& test : kCases) {
    codes[kKeyMapWheel] = test.wheel;
    const std::string bytes = KeyMapFile(codes, test.older);
    ASSERT_EQ(bytes.size(), test.older ? 128u : 136u);
    WriteWhole(File(), bytes);
    CKeyMap map;
    ASSERT_EQ(map.Load(path), 0) << test.wheel;
    EXPECT_EQ(map.codes[kKeyMapWheelAway], test.away) << test.wheel << test.older;
    EXPECT_EQ(map.codes[kKeyMapWheelToward], test.toward) << test.wheel << test.older;
    EXPECT_EQ(map.codes[kKeyMapWheel], test.wheel);
  }
}

// Every failing load answers its code and leaves the map as it was: a file cut anywhere but at
// 128 or 136 bytes answers 4 instead of an escaping read error.
TEST_F(KeyMapTest, DamagedFilesAnswerCodesAndChangeNothing) {
  std::vector<int32_t> codes = Codes(CKeyMap());
  codes[kKeyMapEnter] = 23;
  const std::string good = KeyMapFile(codes);
  const struct {
    const char* what;
    std::string bytes;
    int code;
  } kCases[] = {
      {"127 bytes", good.substr(0, 127), kKeyMapTruncated},
      {"129 bytes", good.substr(0, 129), kKeyMapTruncated},
      {"135 bytes", good.substr(0, 135), kKeyMapTruncated},
      {"inside the codes", good.substr(0, 40), kKeyMapTruncated},
      {"inside the magic", good.substr(0, 5), kKeyMapTruncated},
      {"empty", "", kKeyMapTruncated},
      {"magic", "KeyMap_x" + good.substr(8), kKeyMapWrongMagic},
      {"version 101", "KeyMap__" + U32(101) + good.substr(12), kKeyMapWrongVersion},
  };
  for (const auto& test : kCases) {
    WriteWhole(File(), test.bytes);
    CKeyMap map;
    map.codes[kKeyMapF1] = 4;
    const CKeyMap before = map;
    EXPECT_EQ(map.Load(path), test.code) << test.what;
    EXPECT_EQ(map, before) << test.what;
  }
  fs::remove(File());
  CKeyMap map;
  EXPECT_EQ(map.Load(path), kKeyMapUnreadable);
  EXPECT_TRUE(headless.messageBoxes.Shown().empty());
}

// Mapped keys answer their stored code; the keypad digits but 7 answer 3 (cancel); any other
// key 0.
TEST(KeyMapActions, KeysAnswerTheirActions) {
  CKeyMap map;
  for (int index = 0; index < kKeyMapCount; ++index) map.codes[index] = 100 + index;
  const struct {
    int virtualKey;
    int action;
  } kCases[] = {
      {platform::VK_RETURN, 106},    {platform::VK_SPACE, 107},
      {platform::VK_CONTROL, 108},   {platform::VK_SHIFT, 109},
      {platform::VK_PRIOR, 110},     {platform::VK_NEXT, 111},
      {platform::VK_HOME, 112},      {platform::VK_END, 113},
      {platform::VK_INSERT, 114},    {platform::VK_DELETE, 115},
      {platform::VK_BACK, 116},      {platform::VK_ESCAPE, 117},
      {platform::VK_APPS, 118},      {platform::VK_F1, 119},
      {platform::VK_F1 + 11, 130},   {platform::VK_NUMPAD0, 3},
      {platform::VK_NUMPAD0 + 6, 3}, {platform::VK_NUMPAD0 + 7, 0},
      {platform::VK_NUMPAD0 + 8, 3}, {platform::VK_NUMPAD0 + 9, 3},
      {platform::VK_F1 + 12, 0},     {'A', 0},
      {platform::VK_LBUTTON, 0},     {platform::VK_TAB, 0},
      {platform::VK_MULTIPLY, 0},
  };
  for (const auto& test : kCases)
    EXPECT_EQ(map.GetAction(test.virtualKey), test.action) << test.virtualKey;
}
