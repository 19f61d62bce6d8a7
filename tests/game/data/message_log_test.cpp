// The message log: where each entry lies (measured by its kind, 8 pixels below the previous
// one, with the chaining of sentences and speakers), cutting, copying and the stored form with
// the places its rectangles may hold; and the entry layout's measures against the history's
// pictures and the voice table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/serial_stream.h"
#include "game/data/log_layout.h"
#include "game/data/message_log.h"
#include "game/data/voice_table.h"
#include "platform/headless/headless_platform.h"
#include "platform/sjis_conversion.h"
#include "tests/game/support/player_files.h"
#include "text/decors/static_text.h"
#include "text/fonts/text_style.h"

using game_test::Str;
using game_test::U32;

namespace {

CIntRect TextAt(int x, int y, const std::string& markup, int itemId) {
  CIntRect rect;
  MeasureStaticText(rect, x, y, markup, kLogTextRightEdge, LogItemStyle(itemId), 8, 0, 0, nullptr);
  return rect;
}

CIntRect Offset(CIntRect rect, int dy) {
  rect.OffsetIntRect(0, dy);
  return rect;
}

class MessageLogTest : public ::testing::Test {
 protected:
  MessageLogTest() {
    game_test::PrepareGameFolder("",
                                 {{"Voice.def", "Mio, \"Mio\", VOICE1\r\nRen, \"\", VOICE2\r\n"}});
    VoiceTable().Load(CFilePath(kVoiceTableFile));
  }

  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
};

}  // namespace

// The first entry lies at offset 0, each next one 8 pixels below the previous bottom; a sentence
// after a sentence, and a line of the same speaker after that speaker's, are measured as
// following on; a border or another speaker between them breaks the chain.
TEST_F(MessageLogTest, EntriesChainAndStack) {
  game_test::WriteBackLogPictures(600, 30, 500, 4);
  CMessageLog log;
  log.AddSentence("First line.");
  log.AddSentence("Second line.");
  log.AddBorder();
  log.AddSentence("After the border.");
  log.AddVoiced("Mio", "", "Hello.");
  log.AddVoiced("Mio", "", "Again.");
  log.AddVoiced("Ren", "", "Me.");
  log.AddTitle("Chapter");
  log.AddVoiced("Mio", "", "New block.");
  const CIntRect expected[] = {
      MeasureSentenceEntry("First line.", false),
      MeasureSentenceEntry("Second line.", true),
      MeasureBorderEntry(),
      MeasureSentenceEntry("After the border.", false),
      MeasureVoicedEntry("Mio", "Hello.", false),
      MeasureVoicedEntry("Mio", "Again.", true),
      MeasureVoicedEntry("Ren", "Me.", false),
      MeasureTitleEntry("Chapter"),
      MeasureVoicedEntry("Mio", "New block.", false),
  };
  ASSERT_EQ(log.GetCount(), 9);
  EXPECT_EQ(log.GetEntry(0).rect, expected[0]);
  for (int i = 1; i < log.GetCount(); ++i)
    EXPECT_EQ(log.GetEntry(i).rect, Offset(expected[i], log.GetEntry(i - 1).rect.bottom + 8)) << i;
  // The measures themselves.
  EXPECT_EQ(expected[0], TextAt(26, 22, "First line.", kLogItemSentence));
  EXPECT_EQ(expected[1], TextAt(26, 4, "Second line.", kLogItemSentence));
  EXPECT_EQ(expected[2], CIntRect(5, 22, 505, 26));
  CIntRect named;
  UnionRect(named, TextAt(8, 22, "Mio", kLogItemVoiced), TextAt(90, 22, "Hello.", kLogItemVoiced));
  EXPECT_EQ(expected[4], named);
  EXPECT_EQ(expected[5], TextAt(90, 4, "Again.", kLogItemVoiced));
  // A speaker whose name is empty shows no name.
  EXPECT_EQ(expected[6], TextAt(90, 22, "Me.", kLogItemVoiced));
  CIntRect title;
  UnionRect(title, TextAt(4, 61, "Chapter", kLogItemTitle), CIntRect(0, 50, 600, 80));
  EXPECT_EQ(expected[7], title);
  EXPECT_EQ(log.GetEntry(4).kind, kLogVoiced);
  EXPECT_EQ(log.GetEntry(4).voiceId, "Mio");
  EXPECT_TRUE(headless.messageBoxes.Shown().empty());
}

// The three styles: titles 22 white, sentences 18 grey, voiced lines 18 white, all face "G"
// without shadow, rim or emphasis.
TEST_F(MessageLogTest, ItemStyles) {
  const struct {
    int itemId;
    int size;
    uint32_t color;
  } kCases[] = {{kLogItemTitle, 22, 0xFFFFFFFFu},
                {kLogItemSentence, 18, 0xFFAAAAAAu},
                {kLogItemVoiced, 18, 0xFFFFFFFFu}};
  for (const auto& test : kCases) {
    const CFontStyle& style = LogItemStyle(test.itemId);
    EXPECT_EQ(style.size, test.size);
    EXPECT_EQ(style.color, test.color);
    EXPECT_EQ(style.face, "G");
    EXPECT_EQ(style.shadow, 0u);
    EXPECT_EQ(style.rim, 0u);
    EXPECT_FALSE(style.bold || style.italic || style.strike || style.under);
  }
}

// Without the history's pictures: a title measures its text alone and the missing picture is
// reported once as a load warning; a speaker the voice table lacks is a plain line at (90, 0).
TEST_F(MessageLogTest, MissingPicturesAndUnknownSpeakers) {
  EXPECT_EQ(MeasureTitleEntry("Chapter"), TextAt(4, 61, "Chapter", kLogItemTitle));
  ASSERT_EQ(headless.messageBoxes.Shown().size(), 1u);
  const CIntRect unknown = MeasureVoicedEntry("Nobody", "Who?", false);
  EXPECT_EQ(unknown, TextAt(90, 0, "Who?", kLogItemVoiced));
  EXPECT_EQ(unknown.left, 90);
  EXPECT_EQ(unknown.top, 0);
  EXPECT_EQ(MeasureVoicedEntry("Nobody", "Who?", true), unknown);
}

// Truncate keeps the first count entries; a count at or past the end keeps all, a negative one
// none.
TEST_F(MessageLogTest, TruncateKeepsTheFirstEntries) {
  const struct {
    int count;
    int left;
  } kCases[] = {{3, 3}, {7, 5}, {5, 5}, {4, 4}, {0, 0}, {-2, 0}};
  for (const auto& test : kCases) {
    CMessageLog log;
    for (int i = 0; i < 5; ++i) log.AddSentence("Line " + std::to_string(i));
    log.Truncate(test.count);
    ASSERT_EQ(log.GetCount(), test.left) << test.count;
    if (test.left > 0) {
      EXPECT_EQ(log.GetEntry(test.left - 1).text, "Line " + std::to_string(test.left - 1));
    }
  }
}

// The stored form: version, count, then each entry's kind, rectangle and strings by kind (a
// voiced entry's voice id, text and voice file); it reads back to identical entries, copies are
// deep, and a log of another version reads as an empty one.
TEST_F(MessageLogTest, StoredFormRoundTrips) {
  CMessageLog log;
  log.AddVoiced("Mio", "voice\\a.ogg", "Hi.");
  log.AddBorder();
  log.AddTitle("T");
  log.AddSentence("S");
  CSerialStream out(true);
  out.Serialize(log);
  const std::string bytes(out.GetBytes().begin(), out.GetBytes().end());
  const CIntRect& r = log.GetEntry(0).rect;
  const std::string first =
      U32(103) + U32(static_cast<uint32_t>(r.left)) + U32(static_cast<uint32_t>(r.top)) +
      U32(static_cast<uint32_t>(r.right)) + U32(static_cast<uint32_t>(r.bottom)) + Str("Mio") +
      Str("Hi.") + Str("voice\\a.ogg");
  EXPECT_EQ(bytes.substr(0, 8 + first.size()), U32(100) + U32(4) + first);

  CMessageLog loaded;
  loaded.AddBorder();
  CSerialStream in(false);
  in.LoadFromBytes(bytes.data(), bytes.size(), CFilePath("log"));
  in.Serialize(loaded);
  EXPECT_TRUE(loaded == log);
  CMessageLog copy;
  copy = log;
  log.Truncate(1);
  EXPECT_EQ(copy.GetCount(), 4);
  EXPECT_TRUE(copy == loaded);

  std::string otherVersion = bytes;
  otherVersion[0] = 101;
  CSerialStream old(false);
  old.LoadFromBytes(otherVersion.data(), otherVersion.size(), CFilePath("log"));
  old.Serialize(loaded);
  EXPECT_EQ(loaded.GetCount(), 0);
}

// The stored bytes a log counts are those its stored form takes (after the version and the
// count), through appends of every kind, cuts, copies, exchanges and reads, and a failed read
// leaves an empty log.
TEST_F(MessageLogTest, StoredBytesFollowTheStoredForm) {
  const auto storedForm = [](const CMessageLog& log) {
    CMessageLog copy(log);
    CSerialStream out(true);
    out.Serialize(copy);
    return std::string(out.GetBytes().begin(), out.GetBytes().end());
  };
  const auto expectCounted = [&](const CMessageLog& log, const char* what) {
    EXPECT_EQ(log.GetStoredBytes() + 8, storedForm(log).size()) << what;
  };
  CMessageLog log;
  expectCounted(log, "empty");
  log.AddTitle("Chapter");
  log.AddSentence("A line.");
  log.AddVoiced("Mio", "voice\\a.ogg", "Hello.");
  log.AddBorder();
  log.AddSentence("");
  expectCounted(log, "appended");
  CMessageLog other;
  other.AddVoiced("Ren", "", "Me.");
  log.Swap(other);
  expectCounted(log, "exchanged");
  expectCounted(other, "exchanged with");
  const std::string bytes = storedForm(other);
  other.Truncate(2);
  expectCounted(other, "cut");
  other.AppendCopies(CMessageLog(log));
  expectCounted(other, "copies appended");
  CMessageLog copied;
  copied = other;
  expectCounted(copied, "copied");

  CMessageLog read;
  read.AddSentence("Before.");
  CSerialStream in(false);
  in.LoadFromBytes(bytes.data(), bytes.size(), CFilePath("log"));
  in.Serialize(read);
  EXPECT_EQ(read.GetStoredBytes() + 8, bytes.size());
  CSerialStream cut(false);
  cut.LoadFromBytes(bytes.data(), bytes.size() - 1, CFilePath("log"));
  EXPECT_THROW(cut.Serialize(read), CException_IO);
  EXPECT_EQ(read.GetCount(), 0);
  EXPECT_EQ(read.GetStoredBytes(), 0u);
}

// A log that grows past its stored bytes drops its oldest entries, a few at a time, and tells its
// listener how many went. The first entry kept, a line that followed its speaker's, now opens the
// log: it lies where a fresh log places it, with its speaker's name, and the others follow it 8
// pixels apart, measured as before.
TEST_F(MessageLogTest, TheFirstEntryKeptAfterADropOpensTheLog) {
  std::vector<int> told;
  CMessageLog log([&told](int count) { told.push_back(count); });
  const std::string voiceFile(1u << 20, 'v');  // stored, never measured
  const int lines = static_cast<int>(kMaxLogStoredBytes >> 20) + 2;
  const auto line = [](int i) { return "Line " + std::to_string(i); };
  for (int i = 0; i < lines; ++i) log.AddVoiced("Mio", voiceFile, line(i));
  EXPECT_EQ(told, std::vector<int>(3, 1));
  ASSERT_EQ(log.GetCount(), lines - 3);
  EXPECT_LE(log.GetStoredBytes(), KeptBelowBound(kMaxLogStoredBytes));
  EXPECT_TRUE(log.IsStorable());

  ASSERT_NE(MeasureVoicedEntry("Mio", line(3), true), MeasureVoicedEntry("Mio", line(3), false));
  EXPECT_EQ(log.GetEntry(0).text, line(3));
  EXPECT_EQ(log.GetEntry(0).rect, MeasureVoicedEntry("Mio", line(3), false));
  for (int i = 1; i < log.GetCount(); ++i) {
    EXPECT_EQ(log.GetEntry(i).rect, Offset(MeasureVoicedEntry("Mio", line(i + 3), true),
                                           log.GetEntry(i - 1).rect.bottom + 8))
        << i;
  }
}

namespace {

// The stored form of a log whose entries are borders with the given rectangles.
std::string StoredBorders(const std::vector<CIntRect>& rects) {
  std::string bytes = U32(100) + U32(static_cast<uint32_t>(rects.size()));
  for (const CIntRect& r : rects)
    bytes += U32(kLogBorder) + U32(static_cast<uint32_t>(r.left)) +
             U32(static_cast<uint32_t>(r.top)) + U32(static_cast<uint32_t>(r.right)) +
             U32(static_cast<uint32_t>(r.bottom));
  return bytes;
}

// Reads the stored form into a log: false when the read is refused.
bool ReadsBack(const std::string& bytes, CMessageLog& log) {
  CSerialStream in(false);
  in.LoadFromBytes(bytes.data(), bytes.size(), CFilePath("log"));
  try {
    in.Serialize(log);
  } catch (const CException_IO&) {
    return false;
  }
  return true;
}

}  // namespace

// What the game records is what a save may hold: entries of every kind and chaining, with empty
// texts, a missing picture and an unknown speaker among them (measured as rectangles that end
// above their top), are each in their stored place, and the log reads back whole.
TEST_F(MessageLogTest, EveryRecordedLogIsStorable) {
  for (const bool pictures : {false, true}) {
    if (pictures) game_test::WriteBackLogPictures(600, 30, 500, 4);
    CMessageLog log;
    log.AddTitle("");
    log.AddTitle("Chapter");
    log.AddSentence("");
    log.AddSentence("First line.");
    log.AddSentence("");
    log.AddBorder();
    log.AddVoiced("Mio", "", "");
    log.AddVoiced("Mio", "", "Hello.");
    log.AddVoiced("Ren", "", "Me.");
    log.AddVoiced("Nobody", "", "Who?");
    log.AddVoiced("Nobody", "", "");
    log.AddSentence(std::string(2000, 'w'));
    log.AddTitle("Chapter two");
    EXPECT_TRUE(log.IsStorable()) << pictures;
    CSerialStream out(true);
    out.Serialize(log);
    CMessageLog loaded;
    EXPECT_TRUE(ReadsBack(std::string(out.GetBytes().begin(), out.GetBytes().end()), loaded));
    EXPECT_TRUE(loaded == log) << pictures;
  }
}

// A stored log whose rectangles do not follow one another down the log is refused on reading:
// each entry's top lies from its origin (the previous bottom + 8, 0 for the first) to 61 below
// it, its bottom not above the origin. Rectangles that all coincide would put every entry on one
// page of the history. A copy of a log appended to itself breaks the chain, and a log that does
// is no log a save may hold.
TEST_F(MessageLogTest, StoredRectanglesFollowOneAnother) {
  const CIntRect first(5, 22, 505, 26);  // a border as measured: its origin is 0
  const int32_t origin = first.bottom + 8;
  const struct {
    const char* what;
    CIntRect second;
    bool reads;
  } kCases[] = {
      {"top at the origin", CIntRect(5, origin, 505, origin + 4), true},
      {"top one above the origin", CIntRect(5, origin - 1, 505, origin + 4), false},
      {"top 61 below the origin", CIntRect(5, origin + 61, 505, origin + 80), true},
      {"top 62 below the origin", CIntRect(5, origin + 62, 505, origin + 80), false},
      {"bottom at the origin, above its top", CIntRect(26, origin + 22, 0, origin), true},
      {"bottom one above the origin", CIntRect(26, origin + 22, 0, origin - 1), false},
      {"the same as the first", first, false},
  };
  for (const auto& test : kCases) {
    CMessageLog log;
    EXPECT_EQ(ReadsBack(StoredBorders({first, test.second}), log), test.reads) << test.what;
  }
  // The first entry's origin is 0.
  CMessageLog log;
  EXPECT_TRUE(ReadsBack(StoredBorders({CIntRect(0, 0, 0, 0)}), log));
  EXPECT_FALSE(ReadsBack(StoredBorders({CIntRect(0, -1, 0, 0)}), log));
  EXPECT_FALSE(ReadsBack(StoredBorders({CIntRect(0, 62, 0, 70)}), log));
  // 262,144 entries in one rectangle, as a hostile save holds them.
  EXPECT_FALSE(ReadsBack(StoredBorders(std::vector<CIntRect>(kMaxLogEntries, first)), log));

  CMessageLog doubled;
  doubled.AddBorder();
  doubled.AddBorder();
  EXPECT_TRUE(doubled.IsStorable());
  doubled.AppendCopies(CMessageLog(doubled));
  EXPECT_FALSE(doubled.IsStorable());
}

// A stop or a closing bracket that reaches past the history's right edge stays on the line it
// ends instead of opening the next one; one such character hangs, a second one wraps, and a
// letter past the edge wraps as before.
TEST_F(MessageLogTest, AStopAtTheEdgeHangsInsteadOfOpeningALine) {
  // The longest run of letters that fits one line.
  std::string fits = "x";
  const int oneLine = TextAt(26, 22, fits, kLogItemSentence).bottom;
  while (TextAt(26, 22, fits + "x", kLogItemSentence).bottom == oneLine) fits += "x";
  ASSERT_GT(TextAt(26, 22, fits + ".", kLogItemSentence).bottom, oneLine)
      << "without the no-break characters the stop wraps";
  EXPECT_EQ(MeasureSentenceEntry(fits + ".", false).bottom, oneLine);
  EXPECT_EQ(MeasureSentenceEntry(fits + ")", false).bottom, oneLine);
  EXPECT_GT(MeasureSentenceEntry(fits + "..", false).bottom, oneLine);
  EXPECT_GT(MeasureSentenceEntry(fits + "x", false).bottom, oneLine);
  EXPECT_EQ(LogNoBreakCharacters().count(platform::ShiftJisFromUtf8("」")), 1u);
  EXPECT_EQ(LogNoBreakCharacters().count(platform::ShiftJisFromUtf8("。")), 1u);
  EXPECT_EQ(LogNoBreakCharacters().count(platform::ShiftJisFromUtf8("あ")), 0u);
}
