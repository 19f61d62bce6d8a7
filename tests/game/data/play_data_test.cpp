// The save data of a play: the going-back operations on the history, the save file's round trip
// and bytes, every damaged file's code with the live object left as it was, and failing saves.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/error_dialogs.h"
#include "foundation/file_path.h"
#include "game/data/log_layout.h"
#include "game/data/play_data.h"
#include "game/data/player_scramblers.h"
#include "platform/headless/headless_platform.h"
#include "tests/game/support/player_files.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/memory_peak.h"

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

  // The file a play saves, cut into its header (magic and version) and its two sections as
  // stored.
  struct CSavedFile {
    std::string whole;
    std::string header;
    std::string section1;
    std::string section2;
  };
  CSavedFile SaveAndCut(CPlayData& play) const {
    EXPECT_EQ(play.Save(CFilePath(kPlayFile)), 0);
    CSavedFile file;
    file.whole = ReadWhole(userData / "Play0001.dat");
    uint32_t length1 = 0;
    std::memcpy(&length1, file.whole.data() + 12, 4);
    file.header = file.whole.substr(0, 12);
    file.section1 = file.whole.substr(12, 8 + length1);
    file.section2 = file.whole.substr(20 + length1);
    return file;
  }

  void ExpectSavedAndLoadedWhole(CPlayData& play, const std::string& what);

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

// A load, a summary read into the live object and a summary read into a new object all hand over
// the thumbnail the file stores, at its size; a file without one gives the fresh 120 x 90 black
// thumbnail. A summary that cannot be read gives no object and the load's code.
TEST_F(PlayDataTest, LoadsAndSummariesTakeTheStoredThumbnail) {
  CPlayData source(false);
  Scene(source, "Stored", 6);
  const CSavedFile saved = SaveAndCut(source);
  const std::string& good = saved.whole;
  const std::string& header = saved.header;
  const std::string plain1 = PlainSection(saved.section1);
  const std::string& section2 = saved.section2;
  const size_t stored = size_t{kThumbnailWidth} * kThumbnailHeight * 4;
  const auto pixel = [](int x, int y) {
    return static_cast<uint32_t>(0xFF000000u + x * 0x0103 + y);
  };
  const auto withThumbnail = [&](int width, int height) {
    std::string pixels;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) pixels += U32(pixel(x, y));
    }
    return header +
           PlaySection(plain1.substr(0, 40) + U32(static_cast<uint32_t>(width)) +
                       U32(static_cast<uint32_t>(height)) + pixels + plain1.substr(48 + stored)) +
           section2;
  };
  const auto expectThumbnail = [&](const CPlayData& play, int width, int height,
                                   const std::string& what) {
    int storedWidth = 0;
    int storedHeight = 0;
    play.GetThumbnail().GetSize(storedWidth, storedHeight);
    const bool fresh = width == 0;
    ASSERT_EQ(storedWidth, fresh ? kThumbnailWidth : width) << what;
    ASSERT_EQ(storedHeight, fresh ? kThumbnailHeight : height) << what;
    for (int y = 0; y < storedHeight; ++y) {
      for (int x = 0; x < storedWidth; ++x)
        ASSERT_EQ(play.GetThumbnail().GetPixel(x, y), fresh ? 0u : pixel(x, y)) << what;
    }
  };
  const struct {
    int width;
    int height;
  } kSizes[] = {{120, 90}, {60, 45}, {0, 0}};
  for (const auto& size : kSizes) {
    const std::string what = std::to_string(size.width) + " x " + std::to_string(size.height);
    WriteWhole(userData / "Play0001.dat", withThumbnail(size.width, size.height));
    CPlayData loaded(false);
    ASSERT_EQ(loaded.Load(CFilePath(kPlayFile)), 0) << what;
    expectThumbnail(loaded, size.width, size.height, what + " load");
    CPlayData summary(false);
    ASSERT_EQ(summary.LoadSummary(CFilePath(kPlayFile)), 0) << what;
    expectThumbnail(summary, size.width, size.height, what + " summary");
    int code = -1;
    const std::unique_ptr<CPlayData> read = CPlayData::ReadSummary(CFilePath(kPlayFile), code);
    ASSERT_NE(read, nullptr) << what;
    EXPECT_EQ(code, 0) << what;
    expectThumbnail(*read, size.width, size.height, what + " new summary");
    EXPECT_EQ(Summary(*read), "Stored|6|Stored|0|h|r|log 0") << what;
  }

  // The live object keeps its own thumbnail through a failing summary.
  WriteWhole(userData / "Play0001.dat", "PlayDatA" + good.substr(8));
  CPlayData live(false);
  live.GetThumbnail().FillRect(0xFF123456u, nullptr);
  EXPECT_EQ(live.LoadSummary(CFilePath(kPlayFile)), kPlayWrongMagic);
  EXPECT_EQ(live.GetThumbnail().GetPixel(7, 8), 0xFF123456u);
  int code = 0;
  EXPECT_EQ(CPlayData::ReadSummary(CFilePath(kPlayFile), code), nullptr);
  EXPECT_EQ(code, kPlayWrongMagic);
  fs::remove(userData / "Play0001.dat");
  EXPECT_EQ(CPlayData::ReadSummary(CFilePath(kPlayFile), code), nullptr);
  EXPECT_EQ(code, kPlayUnreadable);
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
// version 2, a file cut in section 1's header or data 3, a wrong marker, check value or content 4
// (a claimed 60000 x 60000 thumbnail among them, refused before anything is allocated), the same
// for section 2 with 5 and 6, other declarations 100, an unreadable file 7.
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
  // A section whose bytes still read but no longer end in its stored check value: the stored
  // check of the written section over a changed title, and over a changed log mark.
  const auto unchecked = [](std::string plain, const std::string& stored) {
    uint32_t check = 0;
    std::memcpy(&check, stored.data() + 4, 4);
    ScrambleSavePass(plain.data(), plain.size(), kSaveScrambleSeed);
    ScrambleSavePass(plain.data(), plain.size(), check);
    return U32(static_cast<uint32_t>(plain.size())) + U32(check) + plain;
  };
  std::string otherTitle = plain1;
  otherTitle[otherTitle.find("Saved") + 4] = 's';
  std::string otherLogMark = plain2;
  otherLogMark[4] ^= 1;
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
      {"check value 1", header + unchecked(otherTitle, section1) + section2, kPlaySection1Damaged},
      {"check value 2", header + section1 + unchecked(otherLogMark, section2),
       kPlaySection2Damaged},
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

// Section 2 in plain, built from its counts: history entries without title or changed values,
// return marks of 0, and log entries (borders, or sentences of `text` when it is not empty) with
// empty rectangles, each 8 below the previous one, but the last one's bottom at `lastBottom`
// when it is not 0; the scene starts after the log.
std::string CountedSection2(uint32_t history, uint32_t marks, uint32_t logEntries,
                            int32_t lastBottom = 0, const std::string& text = "") {
  std::string plain = U32(kSaveSectionMarker) + U32(logEntries) + U32(history);
  const std::string entry = Str("") + U32(0) + U32(0);
  plain.reserve(plain.size() + history * entry.size() + marks * 4 +
                logEntries * (20 + text.size() + 1) + 16);
  for (uint32_t i = 0; i < history; ++i) plain += entry;
  plain += U32(marks);
  for (uint32_t i = 0; i < marks; ++i) plain += U32(0);
  plain += U32(100) + U32(logEntries);
  for (uint32_t i = 0; i < logEntries; ++i) {
    // Each entry at its origin, 8 below the previous one.
    const uint32_t top = 8 * i;
    const int32_t bottom = i + 1 == logEntries && lastBottom != 0 ? lastBottom : int32_t(top);
    plain += U32(text.empty() ? 104 : 101) + U32(0) + U32(top) + U32(0) +
             U32(static_cast<uint32_t>(bottom));
    if (!text.empty()) plain += Str(text);
  }
  return plain;
}

// A save's counts, sizes and numbers are held to what the game can write before anything is
// allocated for them: history entries and return marks up to 65,536, log entries up to 262,144,
// log rectangles within 2^30 either way (so the next entry placed below cannot overflow), the
// thumbnail up to 120 x 90, every save-time field within its calendar range, the file up to
// 32 MB. One past any of them is a damaged (or unreadable) save, refused with the live play kept.
TEST_F(PlayDataTest, CountsSizesAndNumbersAreHeldToWhatTheGameWrites) {
  CPlayData source(false);
  const CSavedFile saved = SaveAndCut(source);
  const std::string& good = saved.whole;
  const std::string& header = saved.header;
  const std::string& section1 = saved.section1;
  const std::string& section2 = saved.section2;
  const std::string plain1 = PlainSection(section1);
  const auto withTime = [&](int field, int32_t value) {
    std::string plain = plain1;
    plain.replace(4 + 4 * static_cast<size_t>(field), 4, U32(static_cast<uint32_t>(value)));
    return header + PlaySection(plain) + section2;
  };
  const auto withThumbnail = [&](uint32_t width, uint32_t height) {
    const size_t stored = size_t{kThumbnailWidth} * kThumbnailHeight * 4;
    return header +
           PlaySection(plain1.substr(0, 40) + U32(width) + U32(height) +
                       std::string(size_t{width} * height * 4, '\x40') +
                       plain1.substr(48 + stored)) +
           section2;
  };
  const auto withCounts = [&](uint32_t history, uint32_t marks, uint32_t logEntries,
                              int32_t lastBottom = 0) {
    return header + section1 + PlaySection(CountedSection2(history, marks, logEntries, lastBottom));
  };
  struct CCase {
    std::string what;
    std::string bytes;
    int code;
  };
  std::vector<CCase> cases = {
      {"65,536 history entries", withCounts(kMaxHistoryEntries, 0, 0), 0},
      {"65,537 history entries", withCounts(kMaxHistoryEntries + 1, 0, 0), kPlaySection2Damaged},
      {"65,536 return marks", withCounts(0, kMaxReturnMarks, 0), 0},
      {"65,537 return marks", withCounts(0, kMaxReturnMarks + 1, 0), kPlaySection2Damaged},
      {"262,144 log entries", withCounts(0, 0, kMaxLogEntries), 0},
      {"262,145 log entries", withCounts(0, 0, kMaxLogEntries + 1), kPlaySection2Damaged},
      {"log bottom at 2^30", withCounts(0, 0, 1, kMaxLogCoordinate), 0},
      {"log bottom past 2^30", withCounts(0, 0, 1, kMaxLogCoordinate + 1), kPlaySection2Damaged},
      {"log bottom at INT_MAX", withCounts(0, 0, 1, INT_MAX), kPlaySection2Damaged},
      {"log bottom past -2^30", withCounts(0, 0, 1, -kMaxLogCoordinate - 1), kPlaySection2Damaged},
      {"thumbnail 120 x 90", withThumbnail(120, 90), 0},
      {"thumbnail 60 x 45", withThumbnail(60, 45), 0},
      {"thumbnail 121 x 90", withThumbnail(121, 90), kPlaySection1Damaged},
      {"thumbnail 120 x 91", withThumbnail(120, 91), kPlaySection1Damaged},
      {"thumbnail 1000 x 1000", withThumbnail(1000, 1000), kPlaySection1Damaged},
      {"file of 32 MB and a byte", good + std::string(kMaxSaveFileBytes + 1 - good.size(), '\0'),
       kPlayUnreadable},
  };
  // Each save-time field at both ends of its range, and one past each.
  constexpr int32_t kTimeRanges[9][2] = {{0, 60},   {0, 59}, {0, 23},  {1, 31}, {0, 11},
                                         {0, 8099}, {0, 6},  {0, 365}, {-1, 1}};
  for (int field = 0; field < 9; ++field) {
    const std::string name = "time field " + std::to_string(field) + " ";
    const int32_t low = kTimeRanges[field][0];
    const int32_t high = kTimeRanges[field][1];
    cases.push_back({name + "low", withTime(field, low), 0});
    cases.push_back({name + "high", withTime(field, high), 0});
    cases.push_back({name + "below", withTime(field, low - 1), kPlaySection1Damaged});
    cases.push_back({name + "above", withTime(field, high + 1), kPlaySection1Damaged});
  }
  cases.push_back({"year INT_MAX", withTime(5, INT_MAX), kPlaySection1Damaged});
  cases.push_back({"year INT_MIN", withTime(5, INT_MIN), kPlaySection1Damaged});

  for (const CCase& test : cases) {
    WriteWhole(userData / "Play0001.dat", test.bytes);
    CPlayData live(false);
    Scene(live, "Live", 2);
    const std::string before = Summary(live);
    EXPECT_EQ(live.Load(CFilePath(kPlayFile)), test.code) << test.what;
    if (test.code != 0) {
      EXPECT_EQ(Summary(live), before) << test.what;
    }
  }

  // The log entry placed below the lowest one a save may hold stays in the int range: the entry
  // above it goes, and the new one starts the log where a fresh log places it.
  WriteWhole(userData / "Play0001.dat", withCounts(0, 0, 1, kMaxLogCoordinate));
  CPlayData play(false);
  ASSERT_EQ(play.Load(CFilePath(kPlayFile)), 0);
  play.GetLog().AddBorder();
  ASSERT_EQ(play.GetLog().GetCount(), 1);
  EXPECT_EQ(play.GetLog().GetEntry(0).rect, MeasureBorderEntry());
}

// The costliest save the reader accepts (every count at its limit, the log's sentences filling
// the file to its 32 MB) loads in a few times its size of memory.
TEST_F(PlayDataTest, TheCostliestAcceptedSaveLoadsCheaply) {
  CPlayData source(false);
  ASSERT_EQ(source.Save(CFilePath(kPlayFile)), 0);
  const std::string good = ReadWhole(userData / "Play0001.dat");
  uint32_t length1 = 0;
  std::memcpy(&length1, good.data() + 12, 4);
  const std::string text(90, 'a');
  std::string bytes =
      good.substr(0, 20 + length1) +
      PlaySection(CountedSection2(kMaxHistoryEntries, kMaxReturnMarks, kMaxLogEntries, 0, text));
  ASSERT_LT(bytes.size(), kMaxSaveFileBytes);
  ASSERT_GT(bytes.size(), 28u << 20);
  WriteWhole(userData / "Play0001.dat", bytes);
  bytes = std::string();

  const test_support::CMemoryPeak peak;
  CPlayData play(false);
  ASSERT_EQ(play.Load(CFilePath(kPlayFile)), 0);
  EXPECT_EQ(play.GetHistoryCount(), static_cast<int>(kMaxHistoryEntries));
  EXPECT_EQ(play.GetLog().GetCount(), static_cast<int>(kMaxLogEntries));
  EXPECT_LT(peak.GrowthMb(), test_support::kSanitized ? 400 : 200);
}

// Saves the play and loads it back whole.
void PlayDataTest::ExpectSavedAndLoadedWhole(CPlayData& play, const std::string& what) {
  ASSERT_EQ(play.Save(CFilePath(kPlayFile)), 0) << what;
  CPlayData loaded(false);
  ASSERT_EQ(loaded.Load(CFilePath(kPlayFile)), 0) << what;
  EXPECT_EQ(Summary(loaded), Summary(play)) << what;
  EXPECT_TRUE(loaded.GetLog() == play.GetLog()) << what;
}

// What Save writes, Load takes back. A play at each of the reader's counts (65,536 history
// entries, 65,536 return marks, 262,144 log entries, a log reaching 2^30) saves and loads whole;
// one step past any of them drops the oldest, down to a 64th below the count, and the play still
// saves and loads whole.
TEST_F(PlayDataTest, APlayOneStepPastACountDropsItsOldestAndSaves) {
  game_test::WriteBackLogPictures(600, 30, 500, 4);
  CPlayData source(false);
  const CSavedFile fresh = SaveAndCut(source);
  const auto logCount = [](const CPlayData& p) { return p.GetLog().GetCount(); };
  // A save resumes at its scene's start: the scene begins after the entry.
  const auto addBorderAndBeginScene = [](CPlayData& p) {
    p.GetLog().AddBorder();
    p.BeginScene();
  };
  const struct {
    const char* what;
    std::string section2;
    std::function<void(CPlayData&)> stepPast;
    std::function<int(const CPlayData&)> count;
    int countAfter;
  } kCases[] = {
      {"history entries", CountedSection2(kMaxHistoryEntries, 0, 0),
       [](CPlayData& p) { p.BeginScene(); }, [](const CPlayData& p) { return p.GetHistoryCount(); },
       static_cast<int>(KeptBelowBound(kMaxHistoryEntries))},
      {"return marks", CountedSection2(1, kMaxReturnMarks, 0),
       [](CPlayData& p) { p.PushReturnMark(); },
       [](const CPlayData& p) { return p.GetReturnMarkCount(); },
       static_cast<int>(KeptBelowBound(kMaxReturnMarks))},
      {"log entries", CountedSection2(0, 0, kMaxLogEntries), addBorderAndBeginScene, logCount,
       static_cast<int>(KeptBelowBound(kMaxLogEntries))},
      {"log bottom", CountedSection2(0, 0, 1, kMaxLogCoordinate), addBorderAndBeginScene, logCount,
       1},
  };
  for (const auto& test : kCases) {
    WriteWhole(userData / "Play0002.dat",
               fresh.header + fresh.section1 + PlaySection(test.section2));
    CPlayData play(false);
    ASSERT_EQ(play.Load(CFilePath("UserData\\Play0002.dat")), 0) << test.what;
    ExpectSavedAndLoadedWhole(play, test.what);
    test.stepPast(play);
    EXPECT_EQ(test.count(play), test.countAfter) << test.what;
    EXPECT_TRUE(play.IsStorable()) << test.what;
    ExpectSavedAndLoadedWhole(play, test.what);
  }
  EXPECT_TRUE(headless.messageBoxes.Shown().empty());
}

// A long play's log past its 262,144 entries keeps its newest: the oldest go as the play goes,
// the others start at the top of the log as a fresh log places them, and the scene starts'
// log marks follow their entries (a scene whose start went is marked at 0). The play saves and
// loads whole, and going back cuts the loaded log where the earlier scene began.
TEST_F(PlayDataTest, APlayPastTheLogsBoundKeepsItsNewestEntriesAndSaves) {
  game_test::WriteBackLogPictures(600, 30, 500, 4);
  constexpr int kPerScene = 1000;  // a sentence naming the scene, then borders
  constexpr int kScenes = static_cast<int>(kMaxLogEntries) / kPerScene + 3;
  CPlayData play(false);
  std::vector<int> dropped;  // what the log was told, each time its oldest went
  for (int scene = 0; scene < kScenes; ++scene) {
    Scene(play, ("S" + std::to_string(scene)).c_str(), scene);
    play.GetLog().AddSentence("Scene " + std::to_string(scene));
    for (int i = 1; i < kPerScene; ++i) {
      const int before = play.GetLog().GetCount();
      play.GetLog().AddBorder();
      if (play.GetLog().GetCount() <= before)
        dropped.push_back(before + 1 - play.GetLog().GetCount());
    }
  }
  Scene(play, "Last", kScenes);  // the save's scene starts after the whole log
  const CMessageLog& log = play.GetLog();
  const int gone = kScenes * kPerScene - log.GetCount();
  EXPECT_EQ(dropped, std::vector<int>{gone});
  EXPECT_EQ(gone, static_cast<int>(kMaxLogEntries + 1 - KeptBelowBound(kMaxLogEntries)));
  EXPECT_TRUE(play.IsStorable());
  // The first entry kept is a border where a fresh log would place one.
  EXPECT_EQ(log.GetEntry(0).rect, MeasureBorderEntry());
  EXPECT_EQ(log.GetEntry(log.GetCount() - 1).kind, kLogBorder);
  EXPECT_EQ(play.GetSceneStart().logMark, log.GetCount());
  int marked = 0;
  for (int i = 0; i < play.GetHistoryCount(); ++i) {
    const CSceneHistoryEntry& entry = play.GetHistoryEntry(i);
    if (entry.title.empty()) continue;  // the start before the first scene
    const int scene = std::stoi(entry.title.substr(1));
    const int mark = scene * kPerScene - gone;
    SCOPED_TRACE(entry.title);
    EXPECT_EQ(entry.logMark, std::max(mark, 0));
    if (mark >= 0) {
      EXPECT_EQ(log.GetEntry(entry.logMark).text, "Scene " + std::to_string(scene));
      ++marked;
    }
  }
  EXPECT_GT(marked, 250);

  ExpectSavedAndLoadedWhole(play, "long log");
  CPlayData loaded(false);
  ASSERT_EQ(loaded.Load(CFilePath(kPlayFile)), 0);
  loaded.BackToPreviousScene();
  loaded.BackToPreviousScene();
  ASSERT_EQ(loaded.GetLog().GetCount(), (kScenes - 2) * kPerScene - gone);
  EXPECT_EQ(loaded.GetLog().GetEntry(loaded.GetLog().GetCount() - kPerScene).text,
            "Scene " + std::to_string(kScenes - 3));
  EXPECT_TRUE(headless.messageBoxes.Shown().empty());
}

// A log of long entries keeps within the stored bytes a save gives it, its oldest entries going,
// and the play saves and loads whole.
TEST_F(PlayDataTest, APlayPastTheLogsStoredBytesKeepsItsNewestEntriesAndSaves) {
  const std::string voiceFile(1u << 20, 'v');  // stored, never measured
  CPlayData play(false);
  constexpr int kEntries = static_cast<int>(kMaxLogStoredBytes >> 20) + 4;
  for (int i = 0; i < kEntries; ++i)
    play.GetLog().AddVoiced("Nobody", voiceFile, "Line " + std::to_string(i));
  play.BeginScene();
  const CMessageLog& log = play.GetLog();
  // No more went than brings the log a 64th below its bound.
  EXPECT_LE(log.GetStoredBytes(), KeptBelowBound(kMaxLogStoredBytes));
  EXPECT_GT(log.GetStoredBytes() + voiceFile.size(), KeptBelowBound(kMaxLogStoredBytes));
  EXPECT_EQ(log.GetEntry(log.GetCount() - 1).text, "Line " + std::to_string(kEntries - 1));
  EXPECT_EQ(log.GetEntry(0).rect, MeasureVoicedEntry("Nobody", log.GetEntry(0).text, true));
  ExpectSavedAndLoadedWhole(play, "long entries");
}

// Past 65,536 scene starts the oldest go, and with them the choices made at them: the other
// choices still return to the scene current when they were made, after a save and a load too.
TEST_F(PlayDataTest, APlayPastTheHistorysBoundKeepsItsNewestScenesAndChoices) {
  CPlayData play(false);
  // After scene n begins the history holds n entries, its last the start of scene n - 1; the
  // scene that passes the bound drops the first `gone` of them.
  const uint32_t gone =
      kMaxHistoryEntries + 1 - static_cast<uint32_t>(KeptBelowBound(kMaxHistoryEntries));
  const uint32_t kChoicesAt[] = {1, gone, gone + 1, kMaxHistoryEntries};
  for (uint32_t n = 1; n <= kMaxHistoryEntries + 1; ++n) {
    Scene(play, ("S" + std::to_string(n)).c_str(), static_cast<int>(n));
    if (std::find(std::begin(kChoicesAt), std::end(kChoicesAt), n) != std::end(kChoicesAt))
      play.PushReturnMark();
  }
  ASSERT_EQ(play.GetHistoryCount(), static_cast<int>(KeptBelowBound(kMaxHistoryEntries)));
  ASSERT_EQ(play.GetReturnMarkCount(), 3);  // the choice at the first scene went
  EXPECT_EQ(play.GetHistoryEntry(0).title, "S" + std::to_string(gone));
  ExpectSavedAndLoadedWhole(play, "long history");

  CPlayData loaded(false);
  ASSERT_EQ(loaded.Load(CFilePath(kPlayFile)), 0);
  for (const uint32_t scene : {kMaxHistoryEntries, gone + 1, gone}) {
    SCOPED_TRACE(scene);
    loaded.ReturnToChoice();
    EXPECT_EQ(loaded.GetCurrent().title, "S" + std::to_string(scene));
    EXPECT_EQ(Day(loaded.GetCurrent()), static_cast<int>(scene));
  }
  EXPECT_EQ(loaded.GetReturnMarkCount(), 0);
  EXPECT_EQ(loaded.GetHistoryCount(), 0);
}

// The history keeps within the bytes a save gives it: scene starts whose changed values take
// exactly 8 MiB in the stored form are all kept, and the play saves and loads whole, the loaded
// history measured as the kept one; one byte more drops the fewest oldest starts that bring it a
// 64th below the bound, and the play still saves and loads whole.
TEST_F(PlayDataTest, APlayPastTheHistorysStoredBytesKeepsItsNewestScenesAndSaves) {
  constexpr size_t kRoute = size_t{1} << 20;
  // Scene n (1 to 9) begins on a route of `length` bytes: the start the next scene pushes holds
  // that route as its earlier value.
  const auto scene = [](CPlayData& play, int n, size_t length) {
    play.GetCurrent().title = "S" + std::to_string(n);
    play.GetCurrent().variables.Find("Route")->GetValue().SetString(
        std::string(length, static_cast<char>('a' + n)));
    play.BeginScene();
  };
  // The start of the play, then of a scene on a route of kRoute bytes, in the stored form.
  CPlayData probe(false);
  scene(probe, 1, kRoute);
  const size_t first = probe.GetHistoryStoredBytes();
  scene(probe, 2, kRoute);
  const size_t routeScene = probe.GetHistoryStoredBytes() - first;
  // Scenes 1 to 7 on long routes, scene 8 on the route that fills the bound (`extra` past it once
  // scene 9 begins).
  const size_t filler = kMaxHistoryStoredBytes - first - 8 * routeScene + kRoute;
  const auto play = [&](CPlayData& p, size_t extra) {
    for (int n = 1; n <= 7; ++n) scene(p, n, kRoute);
    scene(p, 8, filler + extra);
    scene(p, 9, 1);
  };

  CPlayData atBound(false);
  play(atBound, 0);
  EXPECT_EQ(atBound.GetHistoryStoredBytes(), kMaxHistoryStoredBytes);
  EXPECT_EQ(atBound.GetHistoryCount(), 9);
  ExpectSavedAndLoadedWhole(atBound, "history at its bytes");
  CPlayData loaded(false);
  ASSERT_EQ(loaded.Load(CFilePath(kPlayFile)), 0);
  EXPECT_EQ(loaded.GetHistoryStoredBytes(), kMaxHistoryStoredBytes);

  CPlayData past(false);
  play(past, 1);
  // The start of the play and scene 1 went: without scene 1 the history is within a 64th below.
  ASSERT_EQ(past.GetHistoryCount(), 7);
  EXPECT_EQ(past.GetHistoryEntry(0).title, "S2");
  EXPECT_EQ(past.GetHistoryStoredBytes(), kMaxHistoryStoredBytes + 1 - first - routeScene);
  EXPECT_LE(past.GetHistoryStoredBytes(), KeptBelowBound(kMaxHistoryStoredBytes));
  EXPECT_GT(past.GetHistoryStoredBytes() + routeScene - first,
            KeptBelowBound(kMaxHistoryStoredBytes));
  EXPECT_TRUE(past.IsStorable());
  ExpectSavedAndLoadedWhole(past, "history past its bytes");
  past.BackToPreviousScene();
  EXPECT_EQ(past.GetCurrent().title, "S8");
  EXPECT_EQ(past.GetCurrent().variables.Find("Route")->GetValue().GetString().size(), filler + 1);
  EXPECT_EQ(past.GetHistoryStoredBytes(),
            kMaxHistoryStoredBytes + 1 - first - 2 * routeScene - (filler + 1 - kRoute));
  EXPECT_TRUE(headless.messageBoxes.Shown().empty());
}

// A play whose save file is exactly 32 MB (its scene's title fills it) saves and loads whole; one
// byte more is refused at save time with one box that says the play is too large for a save and
// names the file asked for, the earlier file kept and nothing written beside it.
TEST_F(PlayDataTest, WhatIsSavedLoadsAndOneBytePastTheSizeIsRefused) {
  // A play of one scene whose title is `extra` bytes long: its file is that much longer than
  // with an empty title.
  const auto padded = [&](CPlayData& play, size_t extra) {
    Scene(play, std::string(extra, 'p').c_str(), 1);
  };
  CPlayData measured(false);
  padded(measured, 0);
  ASSERT_EQ(measured.Save(CFilePath(kPlayFile)), 0);
  const size_t paddingToLimit = kMaxSaveFileBytes - fs::file_size(userData / "Play0001.dat");

  CPlayData play(false);
  padded(play, paddingToLimit);
  ExpectSavedAndLoadedWhole(play, "file size");
  EXPECT_EQ(fs::file_size(userData / "Play0001.dat"), kMaxSaveFileBytes);
  const std::string saved = ReadWhole(userData / "Play0001.dat");

  padded(play, paddingToLimit + 1);
  headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
  EXPECT_EQ(play.Save(CFilePath(kPlayFile)), kPlaySaveTooLarge);
  EXPECT_TRUE(ReadWhole(userData / "Play0001.dat") == saved);
  EXPECT_EQ(std::distance(fs::directory_iterator(userData), fs::directory_iterator()), 1);
  ASSERT_EQ(headless.messageBoxes.Shown().size(), 1u);
  EXPECT_TRUE(game_test::IsSaveTooLargeBox(headless.messageBoxes.Shown()[0], "Play0001.dat"))
      << headless.messageBoxes.Shown()[0].text;
  EXPECT_TRUE(HasFailedToSave());
  EXPECT_TRUE(GetFirstFailedSave().ends_with("/UserData/Play0001.dat")) << GetFirstFailedSave();

  // Written beside the file asked for, it is the file asked for that the box and the run name.
  ResetErrorReportFlags();
  headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
  EXPECT_EQ(play.Save(CFilePath("UserData\\Beside.dat"), CFilePath(kPlayFile)), kPlaySaveTooLarge);
  EXPECT_FALSE(fs::exists(userData / "Beside.dat"));
  ASSERT_EQ(headless.messageBoxes.Shown().size(), 2u);
  EXPECT_TRUE(game_test::IsSaveTooLargeBox(headless.messageBoxes.Shown()[1], "Play0001.dat"));
  EXPECT_TRUE(GetFirstFailedSave().ends_with("/UserData/Play0001.dat")) << GetFirstFailedSave();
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
