// The save data of a play: the going-back operations on the history, the save file's round trip
// and bytes, every damaged file's code with the live object left as it was, and failing saves.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "foundation/error_dialogs.h"
#include "foundation/file_path.h"
#include "game/data/play_data.h"
#include "game/data/player_scramblers.h"
#include "platform/headless/headless_platform.h"
#include "tests/game/support/player_files.h"
#include "tests/support/file_size_limit.h"

namespace fs = std::filesystem;
using game_test::CMainWindowRecorder;
using game_test::PlainSection;
using game_test::PlayFile;
using game_test::PlaySection;
using game_test::ReadWhole;
using game_test::Str;
using game_test::U32;
using game_test::WriteWhole;

namespace {

constexpr const char* kDeclarations = "play int $Day = 1;\r\nplay string $Route = \"\";\r\n";
constexpr const char* kPlayFile = "UserData\\Play0001.dat";

class PlayDataTest : public ::testing::Test {
 protected:
  PlayDataTest() : userData(game_test::PrepareGameFolder(kDeclarations)) {}

  static int Day(const CScenePoint& point) {
    return point.variables.Find("Day")->GetValue().GetInt();
  }
  static void SetDay(CPlayData& play, int day) {
    play.GetCurrent().variables.Find("Day")->GetValue().SetInt(day);
  }
  // A scene begun with the title and the day.
  static void Scene(CPlayData& play, const char* title, int day) {
    play.GetCurrent().title = title;
    SetDay(play, day);
    play.BeginScene();
  }
  // Everything a save file carries, as one comparable text.
  static std::string Summary(const CPlayData& play) {
    std::string text = play.GetCurrent().title + "|" + std::to_string(Day(play.GetCurrent())) +
                       "|" + play.GetSceneStart().title + "|" +
                       std::to_string(play.GetSceneStart().logMark) + "|h";
    for (int i = 0; i < play.GetHistoryCount(); ++i) {
      const CSceneHistoryEntry& entry = play.GetHistoryEntry(i);
      text += " " + entry.title + ":" + std::to_string(entry.logMark) + ":" +
              std::to_string(entry.changedValues.GetSize());
    }
    text += "|r";
    for (int i = 0; i < play.GetReturnMarkCount(); ++i)
      text += " " + std::to_string(play.GetReturnMark(i));
    text += "|log " + std::to_string(play.GetLog().GetCount());
    return text;
  }

  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  fs::path userData;
};

}  // namespace

// The history arithmetic: scene starts pushed by BeginScene, only changed variables in an entry,
// return marks at choices, and what each going-back operation restores.
TEST_F(PlayDataTest, HistoryArithmetic) {
  CPlayData play(false);
  Scene(play, "One", 1);
  Scene(play, "Two", 2);
  ASSERT_EQ(play.GetHistoryCount(), 2);
  // The first entry is the empty start before "One"; the second holds "One" with Day 1.
  EXPECT_EQ(play.GetHistoryEntry(0).changedValues.GetSize(), 0);
  ASSERT_EQ(play.GetHistoryEntry(1).changedValues.GetSize(), 1);
  EXPECT_EQ(play.GetHistoryEntry(1).changedValues.Find("Day")->GetInt(), 1);

  const struct {
    const char* what;
    void (*operation)(CPlayData&);
    const char* after;
  } kSteps[] = {
      {"third scene", [](CPlayData& p) { Scene(p, "Three", 3); },
       "Three|3|Three|0|h :0:0 One:0:1 Two:0:1|r|log 0"},
      {"choice", [](CPlayData& p) { p.PushReturnMark(); },
       "Three|3|Three|0|h :0:0 One:0:1 Two:0:1|r 3|log 0"},
      {"fourth scene", [](CPlayData& p) { Scene(p, "Four", 4); },
       "Four|4|Four|0|h :0:0 One:0:1 Two:0:1 Three:0:1|r 3|log 0"},
      {"changed in the scene", [](CPlayData& p) { SetDay(p, 40); },
       "Four|40|Four|0|h :0:0 One:0:1 Two:0:1 Three:0:1|r 3|log 0"},
      {"restart", [](CPlayData& p) { p.RestartScene(); },
       "Four|4|Four|0|h :0:0 One:0:1 Two:0:1 Three:0:1|r 3|log 0"},
      {"return to the choice", [](CPlayData& p) { p.ReturnToChoice(); },
       "Three|3|Three|0|h :0:0 One:0:1 Two:0:1|r|log 0"},
      {"no choice left", [](CPlayData& p) { p.ReturnToChoice(); },
       "Three|3|Three|0|h :0:0 One:0:1 Two:0:1|r|log 0"},
      {"back", [](CPlayData& p) { p.BackToPreviousScene(); }, "Two|2|Two|0|h :0:0 One:0:1|r|log 0"},
      {"back", [](CPlayData& p) { p.BackToPreviousScene(); }, "One|1|One|0|h :0:0|r|log 0"},
      {"back", [](CPlayData& p) { p.BackToPreviousScene(); }, "|1||0|h|r|log 0"},
      {"back without history", [](CPlayData& p) { p.BackToPreviousScene(); }, "|1||0|h|r|log 0"},
  };
  for (const auto& step : kSteps) {
    step.operation(play);
    EXPECT_EQ(Summary(play), step.after) << step.what;
  }
}

// Going back to before a choice drops its mark; the log is cut to the mark of the scene start.
TEST_F(PlayDataTest, GoingBackCutsTheLogAndDropsLaterMarks) {
  CPlayData play(false);
  Scene(play, "One", 1);
  play.GetLog().AddBorder();
  Scene(play, "Two", 2);
  play.PushReturnMark();
  play.GetLog().AddBorder();
  play.GetLog().AddBorder();
  Scene(play, "Three", 3);
  play.PushReturnMark();
  play.GetLog().AddBorder();
  EXPECT_EQ(Summary(play), "Three|3|Three|3|h :0:0 One:0:1 Two:1:1|r 2 3|log 4");
  play.RestartScene();
  EXPECT_EQ(play.GetLog().GetCount(), 3);
  play.BackToPreviousScene();
  EXPECT_EQ(Summary(play), "Two|2|Two|1|h :0:0 One:0:1|r|log 1");
  play.ReturnToChoice();
  EXPECT_EQ(Summary(play), "Two|2|Two|1|h :0:0 One:0:1|r|log 1");
}

// A save written and read back gives the save time, the thumbnail's pixels, the history, the
// return marks and the log up to the scene start's mark; the file begins with its magic and
// version. Every change of the whole play is announced to the main window.
TEST_F(PlayDataTest, SaveAndLoadRoundTrip) {
  CMainWindowRecorder window;
  headless.clock.SetLocalTime(2026, 12, 15, 21, 5, 9);
  CPlayData play(false);
  CSurface& thumbnail = play.GetThumbnail();
  for (int y = 0; y < kThumbnailHeight; ++y) {
    for (int x = 0; x < kThumbnailWidth; ++x)
      thumbnail.GetRow(y)[x] = static_cast<uint32_t>(x * 0x010203 + y * 0x01000000u + 7);
  }
  Scene(play, "One", 5);
  play.GetLog().AddTitle("One");
  play.GetLog().AddSentence("A line.");
  Scene(play, "Two", 6);
  play.PushReturnMark();
  play.GetLog().AddVoiced("Mio", "", "Hello.");
  SetDay(play, 9);
  play.GetCurrent().variables.Find("Route")->GetValue().SetString("east");
  ASSERT_EQ(play.Save(CFilePath(kPlayFile)), 0);
  const std::string bytes = ReadWhole(userData / "Play0001.dat");
  EXPECT_EQ(bytes.substr(0, 12), std::string("\x50\x6C\x61\x79\x44\x61\x74\x61\x6A\0\0\0", 12));
  EXPECT_TRUE(window.Take().empty());

  CPlayData loaded(true);
  EXPECT_EQ(window.Take().size(), 1u);  // its reset
  ASSERT_EQ(loaded.Load(CFilePath(kPlayFile)), 0);
  EXPECT_EQ(window.Take(),
            (std::vector<CMainWindowRecorder::Message>{{kPlayDataChangedMessage, 0, 0}}));
  EXPECT_EQ(loaded.GetSaveTime(), (CStoredTime{9, 5, 21, 15, 11, 126, 2, 348, 0}));
  int width = 0;
  int height = 0;
  loaded.GetThumbnail().GetSize(width, height);
  ASSERT_EQ(width, kThumbnailWidth);
  ASSERT_EQ(height, kThumbnailHeight);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      ASSERT_EQ(loaded.GetThumbnail().GetPixel(x, y), thumbnail.GetPixel(x, y)) << x << "," << y;
  }
  // The save resumes at the start of "Two": Day 6, the log up to its mark.
  EXPECT_EQ(Summary(loaded), "Two|6|Two|2|h :0:1 One:0:1|r 2|log 2");
  EXPECT_EQ(loaded.GetCurrent().variables.Find("Route")->GetValue().GetString(), "");
  CMessageLog expectedLog = play.GetLog();
  expectedLog.Truncate(2);
  EXPECT_TRUE(loaded.GetLog() == expectedLog);

  // Going back in the loaded play works from the stored history.
  loaded.BackToPreviousScene();
  EXPECT_EQ(Summary(loaded), "One|5|One|0|h :0:1|r|log 0");
  EXPECT_EQ(window.Take().size(), 1u);

  // A copy takes everything but the announce flag, and announces.
  CPlayData copy(false);
  copy = play;
  EXPECT_EQ(Summary(copy), Summary(play));
  EXPECT_EQ(copy.GetThumbnail().GetPixel(5, 6), thumbnail.GetPixel(5, 6));
  EXPECT_TRUE(window.Take().empty());
}

// A save made right after a reset stores the empty title, the declarations, the 120 x 90 black
// thumbnail and no history; the summary reads only section 1.
TEST_F(PlayDataTest, FreshSaveAndSummary) {
  CPlayData play(false);
  ASSERT_EQ(play.Save(CFilePath(kPlayFile)), 0);
  const std::string bytes = ReadWhole(userData / "Play0001.dat");
  uint32_t length1 = 0;
  std::memcpy(&length1, bytes.data() + 12, 4);
  const std::string plain1 = PlainSection(bytes.substr(12, 8 + length1));
  EXPECT_EQ(plain1.substr(0, 4), U32(kSaveSectionMarker));
  EXPECT_EQ(plain1.substr(40, 8), U32(120) + U32(90));
  EXPECT_EQ(plain1.substr(48, 120 * 90 * 4), std::string(120 * 90 * 4, '\0'));
  const std::string plain2 = PlainSection(bytes.substr(20 + length1));
  EXPECT_EQ(plain2, U32(kSaveSectionMarker) + U32(0) + U32(0) + U32(0) + U32(100) + U32(0));

  CPlayData loaded(false);
  Scene(loaded, "Other", 3);
  ASSERT_EQ(loaded.Load(CFilePath(kPlayFile)), 0);
  EXPECT_EQ(Summary(loaded), "|1||0|h|r|log 0");

  Scene(play, "Summary", 8);
  Scene(play, "Next", 9);
  ASSERT_EQ(play.Save(CFilePath(kPlayFile)), 0);
  CPlayData summary(false);
  ASSERT_EQ(summary.LoadSummary(CFilePath(kPlayFile)), 0);
  EXPECT_EQ(Summary(summary), "Next|9|Next|0|h|r|log 0");
}

// Every failing load answers its code and leaves the object exactly as it was: the magic 1, the
// version 2, a file cut in section 1's header or data 3, a wrong marker or content 4 (a claimed
// 60000 x 60000 thumbnail among them, refused before anything is allocated), the same for
// section 2 with 5 and 6, other declarations 100, an unreadable file 7.
TEST_F(PlayDataTest, FailingLoadsLeaveTheObjectUnchanged) {
  CPlayData source(false);
  Scene(source, "Saved", 4);
  ASSERT_EQ(source.Save(CFilePath(kPlayFile)), 0);
  const std::string good = ReadWhole(userData / "Play0001.dat");
  uint32_t length1 = 0;
  std::memcpy(&length1, good.data() + 12, 4);
  const std::string section1 = good.substr(12, 8 + length1);
  const std::string section2 = good.substr(20 + length1);
  const std::string plain1 = PlainSection(section1);
  const std::string plain2 = PlainSection(section2);
  const std::string header = good.substr(0, 12);
  std::string wrongMarker1 = plain1;
  wrongMarker1[0] ^= 1;
  std::string wrongMarker2 = plain2;
  wrongMarker2[0] ^= 1;
  std::string hugeThumbnail = plain1;
  hugeThumbnail.replace(40, 8, U32(60000) + U32(60000));
  std::string otherType = plain1;
  const size_t dayType = otherType.find(Str("Day")) + 4;
  otherType[dayType] = 6;  // declared string instead of int
  const struct {
    const char* what;
    std::string bytes;
    int code;
  } kCases[] = {
      {"magic", "PlayDatA" + good.substr(8), kPlayWrongMagic},
      {"version", "PlayData" + U32(105) + good.substr(12), kPlayWrongVersion},
      {"inside the magic", good.substr(0, 6), kPlaySection1Truncated},
      {"inside L1", good.substr(0, 14), kPlaySection1Truncated},
      {"inside C1", good.substr(0, 18), kPlaySection1Truncated},
      {"inside section 1", good.substr(0, 20 + length1 - 1), kPlaySection1Truncated},
      {"marker 1", header + PlaySection(wrongMarker1) + section2, kPlaySection1Damaged},
      {"thumbnail 60000 x 60000", header + PlaySection(hugeThumbnail) + section2,
       kPlaySection1Damaged},
      {"section 1 ends early", header + PlaySection(plain1.substr(0, 100)) + section2,
       kPlaySection1Damaged},
      {"inside L2", good.substr(0, 20 + length1 + 2), kPlaySection2Truncated},
      {"inside C2", good.substr(0, 20 + length1 + 6), kPlaySection2Truncated},
      {"inside section 2", good.substr(0, good.size() - 1), kPlaySection2Truncated},
      {"marker 2", header + section1 + PlaySection(wrongMarker2), kPlaySection2Damaged},
      {"history count", header + section1 + PlaySection(plain2.substr(0, 8) + U32(0x7FFFFFFF)),
       kPlaySection2Damaged},
      {"log count",
       header + section1 +
           PlaySection(U32(kSaveSectionMarker) + U32(0) + U32(0) + U32(0) + U32(100) +
                       U32(0xFFFFFFFF)),
       kPlaySection2Damaged},
      {"a declared string holding an int", header + PlaySection(otherType) + section2,
       kPlaySection1Damaged},
      {"whole", good, 0},
  };
  for (const auto& test : kCases) {
    WriteWhole(userData / "Play0001.dat", test.bytes);
    CPlayData live(false);
    Scene(live, "Live", 2);
    live.PushReturnMark();
    live.GetLog().AddBorder();
    const std::string before = Summary(live);
    EXPECT_EQ(live.Load(CFilePath(kPlayFile)), test.code) << test.what;
    EXPECT_EQ(live.LoadSummary(CFilePath(kPlayFile)),
              test.code > 4 && test.code != 100 ? 0 : test.code)
        << test.what;
    if (test.code != 0) {
      CPlayData again(false);
      Scene(again, "Live", 2);
      again.PushReturnMark();
      again.GetLog().AddBorder();
      EXPECT_EQ(again.Load(CFilePath(kPlayFile)), test.code) << test.what;
      EXPECT_EQ(Summary(again), before) << test.what;
    }
  }
  fs::remove(userData / "Play0001.dat");
  CPlayData live(false);
  Scene(live, "Live", 2);
  const std::string before = Summary(live);
  EXPECT_EQ(live.Load(CFilePath(kPlayFile)), kPlayUnreadable);
  EXPECT_EQ(live.LoadSummary(CFilePath(kPlayFile)), kPlayUnreadable);
  EXPECT_EQ(Summary(live), before);

  // Saved variables that lack a declared one.
  game_test::PrepareGameFolder(std::string(kDeclarations) + "play bool $Seen = false;\r\n");
  WriteWhole(userData / "Play0001.dat", good);
  EXPECT_EQ(live.Load(CFilePath(kPlayFile)), kPlayOtherDeclarations);
}

// A save that fails part-way, and a folder where the file should be, keep what was there and show
// one save-error box each.
TEST_F(PlayDataTest, FailedSaveKeepsTheFile) {
  CPlayData play(false);
  ASSERT_EQ(play.Save(CFilePath(kPlayFile)), 0);
  const std::string before = ReadWhole(userData / "Play0001.dat");
  Scene(play, "Longer", 3);
  headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
  {
    const test_support::CFileSizeLimit limit(1024);
    EXPECT_EQ(play.Save(CFilePath(kPlayFile)), 2);
  }
  EXPECT_EQ(ReadWhole(userData / "Play0001.dat"), before);
  EXPECT_EQ(headless.messageBoxes.Shown().size(), 1u);
  EXPECT_EQ(std::distance(fs::directory_iterator(userData), fs::directory_iterator()), 1);

  fs::create_directories(userData / "Quick01.dat");
  headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
  EXPECT_NE(play.Save(CFilePath("UserData\\Quick01.dat")), 0);
  EXPECT_TRUE(fs::is_directory(userData / "Quick01.dat"));
  EXPECT_EQ(headless.messageBoxes.Shown().size(), 2u);
}
