// The record of a run, the command line and where the player's data goes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/headless/headless_platform.h"
#include "platform/picture_hash.h"
#include "program/carried_files.h"
#include "program/run_dialogs.h"
#include "program/run_options.h"
#include "program/run_record.h"
#include "program/run_session.h"
#include "raster/surface.h"
#include "tests/support/temporary_folder.h"

// A record survives its text form; the file form is written whole.
TEST(RunRecordTest, RoundTrip) {
  CRunRecord record;
  record.seed = 4242;
  record.firstInstanceNumber = 31;
  record.clockReadings = {0, 16000, 33001};
  record.stampReadings = {0, 4294967295u, 7};
  record.calendarReadings = {{2000, 1, 1, 6, 0, 0, 0, 0, 0},
                             {2026, 12, 16, 3, 349, 23, 59, 60, 999}};
  record.boxAnswers = {platform::MessageBoxAnswer::No, platform::MessageBoxAnswer::Yes,
                       platform::MessageBoxAnswer::Retry};
  record.menuChoices = {40462, 0};
  record.dialogActions = {{0, EDialogAction::kPage, 2, 0},
                          {0, EDialogAction::kSlide, 0, 1309, 20},
                          {0, EDialogAction::kType, 1, 7, 0, "\x93\xFA"},
                          {0, EDialogAction::kType, 1, 7, 0, ""},
                          {1, EDialogAction::kChoose, 1, 8, 3},
                          {1, EDialogAction::kScroll, -1, 9, 1},
                          {1, EDialogAction::kPress, -1, 1}};
  record.inputs = {{1, 0x0100, 13, 0, {}},
                   {3, 0x0201, 1, (20 << 16) | 10, {}},
                   {3, 0x020A, 0xFF880000u, -7, {}},
                   {3, 0x010D, 0, 0, {}},
                   // A composition keeps its result, written as hex.
                   {3, 0x010F, 0, 0x0800, "\x93\xFA\x96\x7B"},
                   {3, 0x010F, 0, 0x0800, std::string(kMaxRecordedResultBytes, '\xFF')}};
  record.pointerReadings = {{0, -5, 700}, {1, 20, 580}, {3, 590, 224}};
  record.sound.starts = {true};
  record.sound.opens = {false, true};
  record.sound.mixerLines = {{1, false, {}}, {2, true, {true, 12, 0, 65535, true, false}}};
  record.sound.playedPositions = {0, 1234, -1, 29999};
  // The music room's spectrum: every bar's double kept to its last bit.
  std::array<double, kRecordedSpectrumBars> bars{};
  for (size_t bar = 0; bar < bars.size(); ++bar) bars[bar] = 0.01 + bar / 31.0 * 0.99;
  bars[5] = 0.1 + 0.2;
  record.music.bars = {bars, {}};
  record.frameHashes = {0x0123456789ABCDEFull, 0xFFFFFFFFFFFFFFFFull};
  record.closed = true;
  record.endAskedFrame = 3;
  // The player's files, one of them longer than a data line holds, one empty, one in a folder.
  record.carriesUserData = true;
  std::string save(kCarriedBytesPerLine * 2 + 1, '\0');
  for (size_t i = 0; i < save.size(); ++i) save[i] = static_cast<char>(i * 7);
  record.userFiles = {{"Config.ini", "[Screen]\r\nMode=0\r\n"},
                      {"Empty.dat", ""},
                      {"Save/Save01.dat", save}};
  CRunRecord read;
  std::string error;
  ASSERT_TRUE(read.Parse(record.Format(), error)) << error;
  EXPECT_NE(record.Format().find("composition 3 93fa967b\n"), std::string::npos);
  EXPECT_EQ(read.seed, record.seed);
  EXPECT_EQ(read.firstInstanceNumber, record.firstInstanceNumber);
  EXPECT_EQ(read.clockReadings, record.clockReadings);
  EXPECT_EQ(read.stampReadings, record.stampReadings);
  ASSERT_EQ(read.calendarReadings.size(), 2u);
  EXPECT_EQ(read.calendarReadings[1].yearDay, 349);
  EXPECT_EQ(read.calendarReadings[1].milliseconds, 999);
  EXPECT_NE(record.Format().find("calendar 2026 12 16 3 349 23 59 60 999\n"), std::string::npos);
  EXPECT_EQ(read.inputs, record.inputs);
  EXPECT_EQ(read.pointerReadings, record.pointerReadings);
  EXPECT_EQ(read.sound.starts, record.sound.starts);
  EXPECT_EQ(read.sound.opens, record.sound.opens);
  ASSERT_EQ(read.sound.mixerLines.size(), 2u);
  EXPECT_NE(record.Format().find("sound mixer 2 1 1 12 0 65535 1 0\n"), std::string::npos);
  EXPECT_EQ(read.sound.playedPositions, record.sound.playedPositions);
  EXPECT_NE(record.Format().find("sound played 1234\n"), std::string::npos);
  EXPECT_EQ(read.music.bars, record.music.bars);
  // The longest line a recorder writes is read back.
  std::istringstream lines(record.Format());
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), kMaxRecordLineBytes);
  EXPECT_EQ(read.Format(), record.Format());
  EXPECT_EQ(read.boxAnswers, record.boxAnswers);
  EXPECT_EQ(read.menuChoices, record.menuChoices);
  EXPECT_EQ(read.dialogActions, record.dialogActions);
  EXPECT_NE(record.Format().find("dialog 0 type 1 7 93fa\ndialog 0 type 1 7 -\n"),
            std::string::npos)
      << record.Format();
  EXPECT_EQ(read.frameHashes, record.frameHashes);
  EXPECT_TRUE(read.closed);
  EXPECT_EQ(read.endAskedFrame, 3);
  EXPECT_TRUE(read.carriesUserData);
  EXPECT_EQ(read.userFiles, record.userFiles);

  test_support::CTemporaryFolder folder;
  const std::string file = folder.File("run.rec");
  ASSERT_TRUE(record.Save(file, error)) << error;
  ASSERT_TRUE(read.Load(file, error)) << error;
  EXPECT_EQ(read.GetFrameCount(), 2);
  EXPECT_FALSE(read.Load(folder.File("none.rec"), error));
}

// Message boxes in a recorded run: the recording notes each answer the backend gave; the replay
// gives them back in order, showing each box to a headless backend (which records it) or to none
// in the window; past the recorded answers, the backend's answer, or the default when not shown.
TEST(RunRecordTest, BoxAnswersReplayInOrder) {
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  platform::MessageBoxRequest question;
  question.buttons = platform::MessageBoxButtons::YesNo;
  CRunRecord record;
  CRecordingBoxes recording(headless.messageBoxes, record);
  headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
  EXPECT_EQ(recording.Show(question), platform::MessageBoxAnswer::No);
  EXPECT_EQ(recording.Show(question), platform::MessageBoxAnswer::Yes);
  EXPECT_EQ(record.boxAnswers,
            (std::vector{platform::MessageBoxAnswer::No, platform::MessageBoxAnswer::Yes}));

  for (const bool shown : {true, false}) {
    headless.messageBoxes.Clear();
    CReplayBoxes replay(headless.messageBoxes, record, shown);
    // The backend would answer Yes to each: the record's answers stand.
    EXPECT_EQ(replay.Show(question), platform::MessageBoxAnswer::No) << shown;
    EXPECT_EQ(replay.Show(question), platform::MessageBoxAnswer::Yes) << shown;
    headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
    EXPECT_EQ(replay.Show(question),
              shown ? platform::MessageBoxAnswer::No : platform::MessageBoxAnswer::Yes)
        << shown;
    EXPECT_EQ(headless.messageBoxes.Shown().size(), shown ? 3u : 0u);
  }
  platform::headless::InstallHeadless();
}

// A record of either version reads, keeps its version when written again and hashes a frame as
// that version does; a new record is of the latest version.
TEST(RunRecordTest, VersionsAndTheirHashes) {
  const std::vector<uint32_t> pixels = {0x00FF00FF, 1, 2, 3, 4, 5};
  const struct {
    unsigned version;
    uint64_t hash;
  } kCases[] = {
      {1, platform::HashPictureFnv1a(pixels.data(), 3, 2)},
      {2, platform::FingerprintPicture(pixels.data(), 3, 2)},
  };
  ASSERT_NE(kCases[0].hash, kCases[1].hash);
  for (const auto& c : kCases) {
    const std::string text = "velmora-record " + std::to_string(c.version) + "\nseed 1\nend\n";
    CRunRecord record;
    std::string error;
    ASSERT_TRUE(record.Parse(text, error)) << error;
    EXPECT_EQ(record.version, c.version);
    EXPECT_EQ(record.Format().substr(0, text.size() - 4), text.substr(0, text.size() - 4));
    EXPECT_EQ(record.HashFrame(pixels.data(), 3, 2), c.hash) << c.version;
  }
  EXPECT_TRUE(CRunRecord().Format().starts_with("velmora-record 2\n"));
}

namespace {

// The word n times over.
std::string Repeated(const std::string& word, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += word;
  return text;
}

}  // namespace

// A damaged record is refused with the line and what is wrong there: among the damage, what the
// recorder never writes (a message that is no input, such as WM_ENDSESSION, WM_COMMAND or
// WM_SYSCOMMAND, or a composition without its result; input for a frame past the one after the
// last; a NUL byte; a line past the longest; a composition result past the longest).
TEST(RunRecordTest, DamagedRecords) {
  struct CCase {
    std::string text;
    const char* error;
  };
  const std::string hashed = "velmora-record 1\nseed 1\nhash 1 0123456789abcdef\n";
  const std::string longest = "clock " + std::string(kMaxRecordLineBytes - 6, '1');
  const std::string tooLong =
      "line 4: a line longer than " + std::to_string(kMaxRecordLineBytes) + " bytes";
  const std::string overfullBars = "music bars" + Repeated(" 3ff0000000000000", 32) + " 0";
  const std::string unknownBars = "line 3: unknown entry \"" + overfullBars + "\"";
  const std::string overlongResult =
      "composition 1 " + std::string(2 * kMaxRecordedResultBytes + 2, 'a');
  const CCase kCases[] = {
      {"", "empty file"},
      {"velmora-record 3\nseed 1\nend\n", "line 1: a velmora record of an unknown version"},
      {"velmora-record 0\nseed 1\nend\n", "line 1: a velmora record of an unknown version"},
      {"velmora-record 02\nseed 1\nend\n", "line 1: a velmora record of an unknown version"},
      {"velmora-record\nseed 1\nend\n", "line 1: not a velmora record"},
      {"velmora-run 2\nseed 1\nend\n", "line 1: not a velmora record"},
      {"velmora-record 1\nseed 1\nclock 5\n", "line 3: the record stops before its end"},
      {"velmora-record 1\nclock 5\nend\n", "line 3: no seed"},
      {"velmora-record 1\nseed 1\nseed 2\nend\n", "line 3: a bad or second seed"},
      {"velmora-record 1\nseed 1\ninstance 2\ninstance 2\nend\n",
       "line 4: a bad or second instance count"},
      {"velmora-record 1\nseed 1\ninstance -2\nend\n", "line 3: a bad or second instance count"},
      {"velmora-record 1\nseed 1\nclock -5\nend\n", "line 3: a bad clock reading"},
      {"velmora-record 1\nseed 1\nclock 5x\nend\n", "line 3: a bad clock reading"},
      {"velmora-record 1\nseed 1\nstamp 4294967296\nend\n", "line 3: a bad time-stamp reading"},
      {"velmora-record 1\nseed 1\nstamp -1\nend\n", "line 3: a bad time-stamp reading"},
      {"velmora-record 2\nseed 1\ncalendar 2000 1 1 6 0 0 0 0\nend\n",
       "line 3: unknown entry \"calendar 2000 1 1 6 0 0 0 0\""},
      {"velmora-record 2\nseed 1\ncalendar 2000 1 1 6 0 0 0 -1 0\nend\n",
       "line 3: a bad calendar reading"},
      {"velmora-record 2\nseed 1\nmenu -1\nend\n", "line 3: a bad menu choice"},
      {"velmora-record 2\nseed 1\nbox maybe\nend\n", "line 3: a bad box answer"},
      {"velmora-record 2\nseed 1\ndialog 0 push -1 1\nend\n", "line 3: a bad dialog action"},
      {"velmora-record 2\nseed 1\ndialog 0 press -2 1\nend\n", "line 3: a bad dialog action"},
      {"velmora-record 2\nseed 1\ndialog 0 press -1 1 5\nend\n", "line 3: a bad dialog action"},
      {"velmora-record 2\nseed 1\ndialog 0 slide 0 1309\nend\n", "line 3: a bad dialog action"},
      {"velmora-record 2\nseed 1\ndialog 0 type 0 7 9\nend\n", "line 3: a bad dialog action"},
      {"velmora-record 2\nseed 1\ndialog 1 press -1 1\ndialog 0 press -1 1\nend\n",
       "line 4: a bad dialog action"},
      {"velmora-record 1\nseed 1\ninput 4 256 13 0\ninput 3 256 13 0\nend\n",
       "line 4: input out of frame order"},
      {"velmora-record 1\nseed 1\ninput 4 256 13\nend\n",
       "line 3: unknown entry \"input 4 256 13\""},
      {"velmora-record 1\nseed 1\nhash 2 0123456789abcdef\nend\n",
       "line 3: frame hashes out of order"},
      {"velmora-record 1\nseed 1\nhash 1 0123\nend\n", "line 3: a bad frame hash"},
      {"velmora-record 1\nseed 1\nend\nclock 1\n", "line 4: text after the end"},
      {"velmora-record 1\nseed 1\nclosed\nclosed\nend\n", "line 4: a second closed"},
      {"velmora-record 2\nseed 1\nended 1\nended 1\nclosed\nend\n",
       "line 4: a bad or second ended"},
      {"velmora-record 2\nseed 1\nended 0\nclosed\nend\n", "line 3: a bad or second ended"},
      // The end asked in the pump after the last hashed frame, of a run that ended there.
      {"velmora-record 2\nseed 1\nhash 1 0123456789abcdef\nended 3\nclosed\nend\n",
       "line 6: an end asked in frame 3 of a run that did not end there"},
      {"velmora-record 2\nseed 1\nhash 1 0123456789abcdef\nended 2\nend\n",
       "line 5: an end asked in frame 2 of a run that did not end there"},
      {"velmora-record 1\nseed 1\ninput 1 22 1 0\nend\n",
       "line 3: message 22 is no recorded input"},
      {"velmora-record 1\nseed 1\ninput 1 273 1 0\nend\n",
       "line 3: message 273 is no recorded input"},
      {"velmora-record 1\nseed 1\ninput 1 274 61536 0\nend\n",
       "line 3: message 274 is no recorded input"},
      {"velmora-record 1\nseed 1\ninput 1 271 1 2048\nend\n",
       "line 3: message 271 is no recorded input"},
      {"velmora-record 1\nseed 1\ncomposition 1 93f\nend\n", "line 3: a bad composition"},
      {"velmora-record 1\nseed 1\ncomposition 1 9x\nend\n", "line 3: a bad composition"},
      {"velmora-record 1\nseed 1\ncomposition 1\nend\n", "line 3: unknown entry \"composition 1\""},
      {"velmora-record 1\nseed 1\n" + overlongResult + "\nend\n", "line 3: a bad composition"},
      {"velmora-record 1\nseed 1\ncomposition 2 41\ninput 1 256 13 0\nend\n",
       "line 4: input out of frame order"},
      {hashed + "input 3 256 13 0\nend\n", "line 5: input for frame 3 after the last frame"},
      {hashed + "clock 5" + std::string(1, '\0') + "\nend\n", "line 4: a NUL byte"},
      {hashed + longest + "\nend\n", "line 4: a bad clock reading"},
      {hashed + longest + "1\nend\n", tooLong.c_str()},
      // Pointer readings: one a frame at most, frames increasing, none after the frame that
      // follows the last hashed one.
      {"velmora-record 2\nseed 1\npointer 1 5 5\npointer 1 6 6\nend\n",
       "line 4: pointer readings out of frame order"},
      {"velmora-record 2\nseed 1\npointer -1 5 5\nend\n", "line 3: a bad pointer reading"},
      {"velmora-record 2\nseed 1\npointer 1 5 2147483648\nend\n", "line 3: a bad pointer reading"},
      {"velmora-record 2\nseed 1\npointer 1 5\nend\n", "line 3: unknown entry \"pointer 1 5\""},
      {hashed + "pointer 3 5 5\nend\n", "line 5: a pointer reading in frame 3 after the last frame"},
      // Sound answers: yes or no, a mixer line with all its values, a played position.
      {"velmora-record 2\nseed 1\nsound open 2\nend\n", "line 3: a bad sound answer"},
      {"velmora-record 2\nseed 1\nsound close 1\nend\n", "line 3: a bad sound answer"},
      {"velmora-record 2\nseed 1\nsound start 1 1\nend\n", "line 3: a bad sound answer"},
      {"velmora-record 2\nseed 1\nsound mixer 1 1 1 12 0 65535 1\nend\n",
       "line 3: a bad sound answer"},
      {"velmora-record 2\nseed 1\nsound mixer 1 1 1 4294967296 0 65535 1 1\nend\n",
       "line 3: a bad sound answer"},
      {"velmora-record 2\nseed 1\nsound played 2147483648\nend\n", "line 3: a bad sound answer"},
      {"velmora-record 2\nseed 1\nsound played 1 2\nend\n", "line 3: a bad sound answer"},
      // The music room's spectrum: every bar's level between 0 and 1.
      {"velmora-record 2\nseed 1\nmusic volume 1\nend\n", "line 3: a bad music reading"},
      {"velmora-record 2\nseed 1\nmusic bars" + Repeated(" 3f847ae147ae147b", 31) + "\nend\n",
       "line 3: a bad music reading"},
      {"velmora-record 2\nseed 1\n" + overfullBars + "\nend\n", unknownBars.c_str()},
      // Above 1, below 0, not a number, short of its digits.
      {"velmora-record 2\nseed 1\nmusic bars" + Repeated(" 3ff0000000000000", 31) +
           " 3ff0000000000001\nend\n",
       "line 3: a bad music bar"},
      {"velmora-record 2\nseed 1\nmusic bars bf847ae147ae147b" +
           Repeated(" 3ff0000000000000", 31) + "\nend\n",
       "line 3: a bad music bar"},
      {"velmora-record 2\nseed 1\nmusic bars" + Repeated(" 7ff8000000000000", 32) + "\nend\n",
       "line 3: a bad music bar"},
      {"velmora-record 2\nseed 1\nmusic bars" + Repeated(" 3ff0000000000000", 31) + " 3ff\nend\n",
       "line 3: a bad music bar"},
      // Carried files: only after "userdata", named inside the folder (a bad name says the rule it
      // breaks), their bytes whole.
      {"velmora-record 2\nseed 1\nuserdata\nuserdata\nend\n", "line 4: a second userdata"},
      {"velmora-record 2\nseed 1\nfile 41 0\nend\n", "line 3: a carried file before userdata"},
      {"velmora-record 2\nseed 1\nuserdata\nfile 2e2e2f41 0\nend\n",  // "../A"
       "line 4: a carried name with a \"..\" part"},
      {"velmora-record 2\nseed 1\nuserdata\nfile 412f2e2e 0\nend\n",  // "A/.."
       "line 4: a carried name with a \"..\" part"},
      {"velmora-record 2\nseed 1\nuserdata\nfile 2e2f41 0\nend\n",  // "./A"
       "line 4: a carried name with a \".\" part"},
      {"velmora-record 2\nseed 1\nuserdata\nfile 2f41 0\nend\n",  // "/A"
       "line 4: a carried name with an empty part"},
      {"velmora-record 2\nseed 1\nuserdata\nfile 412f2f42 0\nend\n",  // "A//B"
       "line 4: a carried name with an empty part"},
      {"velmora-record 2\nseed 1\nuserdata\nfile 412f 0\nend\n",  // "A/"
       "line 4: a carried name with an empty part"},
      {"velmora-record 2\nseed 1\nuserdata\nfile 410042 0\nend\n",  // "A", NUL, "B"
       "line 4: a carried name with a NUL byte"},
      {"velmora-record 2\nseed 1\nuserdata\nfile 4g 0\nend\n",
       "line 4: a carried name with a character that is no hex digit"},
      {"velmora-record 2\nseed 1\nuserdata\nfile 414 0\nend\n",
       "line 4: a carried name with an odd number of hex digits"},
      {"velmora-record 2\nseed 1\nuserdata\nfile 41 -1\nend\n", "line 4: a bad carried size"},
      {"velmora-record 2\nseed 1\nuserdata\nfile 41 " + std::to_string(kMaxRecordBytes + 1) +
           "\nend\n",
       "line 4: a bad carried size"},
      {"velmora-record 2\nseed 1\nuserdata\nfile 41 0\nfile 41 0\nend\n",
       "line 5: a second carried A"},
      {"velmora-record 2\nseed 1\nuserdata\nfile 41 2\ndata 616263\nend\n",
       "line 5: carried bytes beyond their file"},
      {"velmora-record 2\nseed 1\nuserdata\ndata 61\nend\n",
       "line 4: carried data before any file"},
      {"velmora-record 2\nseed 1\nuserdata\nfile 41 2\ndata 6g62\nend\n",
       "line 5: carried data with a character that is no hex digit"},
      {"velmora-record 2\nseed 1\nuserdata\nfile 41 2\ndata 616\nend\n",
       "line 5: carried data with an odd number of hex digits"},
      {"velmora-record 2\nseed 1\nuserdata\nfile 41 300\ndata " +
           std::string(2 * kCarriedBytesPerLine + 2, 'a') + "\nend\n",
       "line 5: carried data with more bytes than a line holds"},
      {"velmora-record 2\nseed 1\nuserdata\nfile 41 3\ndata 6162\nend\n",
       "line 6: a carried file stops before its last byte"},
  };
  for (const CCase& c : kCases) {
    CRunRecord record;
    std::string error;
    EXPECT_FALSE(record.Parse(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// A record carries at most kMaxCarriedFiles files, each path once: the limit reads, one file
// more is refused at its line, and so is a path seen before however many came between. The
// entries of carried files take the bytes CarriedFileRecordBytes says.
TEST(RunRecordTest, CarriedFilesUpToTheirLimit) {
  auto carrying = [](size_t count, const std::string& last) {
    // "F" and five digits: the hex of a digit is 3 and the digit.
    std::string text = "velmora-record 2\nseed 1\nuserdata\n";
    char digits[24];
    for (size_t i = 0; i < count; ++i) {
      std::snprintf(digits, sizeof digits, "%05zu", i);
      text += "file 46";
      for (const char* digit = digits; *digit != '\0'; ++digit) text += {'3', *digit};
      text += " 0\n";
    }
    return text + last + "end\n";
  };
  CRunRecord record;
  std::string error;
  ASSERT_TRUE(record.Parse(carrying(kMaxCarriedFiles, ""), error)) << error;
  EXPECT_EQ(record.userFiles.size(), kMaxCarriedFiles);
  EXPECT_EQ(record.userFiles.back().path, "F09999");
  EXPECT_FALSE(record.Parse(carrying(kMaxCarriedFiles, "file 5a 0\n"), error));
  EXPECT_EQ(error, "line " + std::to_string(kMaxCarriedFiles + 4) + ": more than " +
                       std::to_string(kMaxCarriedFiles) + " carried files");
  EXPECT_FALSE(record.Parse(carrying(kMaxCarriedFiles - 1, "file 463030303030 0\n"), error));
  EXPECT_EQ(error, "line " + std::to_string(kMaxCarriedFiles + 3) + ": a second carried F00000");

  CRunRecord carried;
  carried.carriesUserData = true;
  const std::string bare = carried.Format();
  carried.userFiles = {{"Empty.dat", ""},
                       {"Save/Save01.dat", std::string(kCarriedBytesPerLine, 'x')},
                       {"Share.dat", std::string(kCarriedBytesPerLine * 3 + 1, 'y')}};
  uint64_t entries = 0;
  for (const CCarriedFile& file : carried.userFiles)
    entries += CarriedFileRecordBytes(file.path, file.bytes.size());
  EXPECT_EQ(carried.Format().size(), bare.size() + entries);
}

// A frame carries at most kMaxInputsPerFrame inputs and compositions together: the limit reads,
// one more is refused at its line, and the next frame counts afresh. An input is kept in 32 bytes,
// twice the shortest input line.
TEST(RunRecordTest, InputsOfAFrameUpToTheirLimit) {
  auto inputs = [](size_t count, const std::string& last) {
    std::string text = "velmora-record 2\nseed 1\ncomposition 1 41\n";
    for (size_t i = 1; i < count; ++i) text += "input 1 512 0 0\n";
    return text + last + "hash 1 0123456789abcdef\nend\n";
  };
  CRunRecord record;
  std::string error;
  ASSERT_TRUE(record.Parse(inputs(kMaxInputsPerFrame, "input 2 512 0 0\n"), error)) << error;
  EXPECT_EQ(record.inputs.size(), kMaxInputsPerFrame + 1);
  EXPECT_EQ(record.inputs.front().result, CRecordedText("A"));
  EXPECT_FALSE(record.Parse(inputs(kMaxInputsPerFrame, "composition 1 42\n"), error));
  EXPECT_EQ(error, "line " + std::to_string(kMaxInputsPerFrame + 3) + ": more than " +
                       std::to_string(kMaxInputsPerFrame) + " inputs in frame 1");
  EXPECT_LE(sizeof(CRecordedInput), 32u);
}

// The recorder carries what a replay reads, and refuses the rest naming the file: the files up to
// their count, their entries up to the record's bytes, and a path whose "file" line fits a
// record's line, each at its limit and one past it. Each limit met reads back from the record.
TEST(RunRecordTest, RecorderCarriesUpToTheReplaysLimits) {
  test_support::CTemporaryFolder folder;
  const std::string userData = folder.File("UserData");
  folder.Write("UserData/A.dat", std::string(300, 'a'));
  // A path of 296 bytes and a size of two digits: a "file" line of exactly the longest.
  const std::string deep = std::string(200, 'd') + "/" + std::string(95, 'e');
  folder.Write("UserData/" + deep, std::string(10, 'e'));
  const uint64_t bytes = CarriedFileRecordBytes("A.dat", 300) + CarriedFileRecordBytes(deep, 10);
  ASSERT_EQ(CarriedFileLineBytes(deep, 10), kMaxRecordLineBytes);

  CRunRecord record;
  record.carriesUserData = true;
  std::string error;
  std::vector<std::string> leftOut;
  ASSERT_TRUE(ReadCarriedFiles(userData, record.userFiles, leftOut, error, bytes, 2)) << error;
  EXPECT_EQ(record.userFiles.size(), 2u);
  CRunRecord read;
  ASSERT_TRUE(read.Parse(record.Format(), error)) << error;
  EXPECT_EQ(read.userFiles, record.userFiles);

  const struct {
    uint64_t maxBytes;
    size_t maxFiles;
    std::string error;
  } kCases[] = {
      {bytes - 1, 2,
       "the player's file " + userData + "/" + deep + " would take the record past " +
           std::to_string(bytes - 1) + " bytes, which a replay refuses"},
      {bytes, 1,
       "the player's folder " + userData + " holds more than 1 files, which a record cannot carry"},
  };
  for (const auto& c : kCases) {
    std::vector<CCarriedFile> files;
    EXPECT_FALSE(ReadCarriedFiles(userData, files, leftOut, error, c.maxBytes, c.maxFiles));
    EXPECT_EQ(error, c.error);
  }
  folder.Write("UserData/" + deep + "f", "");
  std::vector<CCarriedFile> files;
  EXPECT_FALSE(ReadCarriedFiles(userData, files, leftOut, error));
  EXPECT_EQ(error,
            "the player's file " + userData + "/" + deep + "f has too long a path for a record");
}

// A replay's carried files go into an empty or missing folder whole: a folder reached through a
// link is filled where the link leads, the link and the folder's permissions kept; a folder that
// holds a file is refused with the system's reason, and nothing is added to it or left beside it.
TEST(RunRecordTest, CarriedFilesSeedAnEmptyFolderWhole) {
  namespace fs = std::filesystem;
  test_support::CTemporaryFolder folder;
  const std::vector<CCarriedFile> files = {{"Save/Save01.dat", "save"}, {"Share.dat", ""}};
  std::string error;
  ASSERT_TRUE(WriteCarriedFiles(folder.File("Missing/UserData"), files, error)) << error;
  EXPECT_EQ(folder.Read("Missing/UserData/Save/Save01.dat"), "save");
  EXPECT_TRUE(fs::is_regular_file(folder.File("Missing/UserData/Share.dat")));

  fs::create_directory(folder.File("Real"));
  fs::permissions(folder.File("Real"), fs::perms::owner_all | fs::perms::group_read);
  fs::create_directory_symlink(folder.File("Real"), folder.File("Linked"));
  ASSERT_TRUE(WriteCarriedFiles(folder.File("Linked"), files, error)) << error;
  EXPECT_TRUE(fs::is_symlink(folder.File("Linked")));
  EXPECT_EQ(folder.Read("Real/Save/Save01.dat"), "save");
  EXPECT_EQ(fs::status(folder.File("Real")).permissions(),
            fs::perms::owner_all | fs::perms::group_read);

  // An empty folder in the way is filled, not replaced: the running copy's single-instance lock
  // is held on that very folder.
  fs::create_directory(folder.File("Held"));
  struct stat held;
  ASSERT_EQ(stat(folder.File("Held").c_str(), &held), 0);
  ASSERT_TRUE(WriteCarriedFiles(folder.File("Held"), files, error)) << error;
  struct stat filled;
  ASSERT_EQ(stat(folder.File("Held").c_str(), &filled), 0);
  EXPECT_EQ(filled.st_ino, held.st_ino);
  EXPECT_EQ(folder.Read("Held/Save/Save01.dat"), "save");

  folder.Write("Full/Kept.dat", "kept");
  EXPECT_FALSE(WriteCarriedFiles(folder.File("Full"), files, error));
  // The system may give either word for a folder that is not empty.
  const std::string refused = "cannot put the record's player's files in " + folder.File("Full");
  EXPECT_TRUE(error == refused + ": " + std::strerror(ENOTEMPTY) ||
              error == refused + ": " + std::strerror(EEXIST))
      << error;
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(folder.Path()))
    left.push_back(entry.path().lexically_relative(folder.Path()).generic_string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Full", "Full/Kept.dat", "Held", "Held/Save",
                                            "Held/Save/Save01.dat", "Held/Share.dat", "Linked",
                                            "Missing",
                                            "Missing/UserData", "Missing/UserData/Save",
                                            "Missing/UserData/Save/Save01.dat",
                                            "Missing/UserData/Share.dat", "Real", "Real/Save",
                                            "Real/Save/Save01.dat", "Real/Share.dat"}));
}

// What the recorder may write is read: input taken by the pump of the frame after the last
// hashed one (a run that closed there), and a record of exactly the size limit; one byte more is
// refused as soon as it is read. An endless source is refused at its first line.
TEST(RunRecordTest, LimitsOfARecord) {
  const std::string text =
      "velmora-record 1\nseed 1\ninput 2 256 13 0\nhash 1 0123456789abcdef\nclosed\nend\n";
  CRunRecord record;
  std::string error;
  std::istringstream exact(text);
  ASSERT_TRUE(record.Parse(exact, error, text.size())) << error;
  EXPECT_EQ(record.inputs.size(), 1u);
  std::istringstream over(text);
  EXPECT_FALSE(record.Parse(over, error, text.size() - 1));
  EXPECT_EQ(error, "line 6: the record goes on past " + std::to_string(text.size() - 1) + " bytes");

  EXPECT_FALSE(record.Load("/dev/zero", error));
  EXPECT_EQ(error, "/dev/zero: line 1: a line longer than " + std::to_string(kMaxRecordLineBytes) +
                       " bytes");

  // A file over the limit is refused by its size before a line is read; at the limit it is read
  // (here to its first damaged line). The files are sparse: their holes read as NUL bytes.
  test_support::CTemporaryFolder folder("record-size");
  const std::string file = folder.File("big.rec");
  for (const uint64_t size : {kMaxRecordBytes, kMaxRecordBytes + 1}) {
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << "velmora-record 2\nseed 1\n";
    }
    std::filesystem::resize_file(file, size);
    EXPECT_FALSE(record.Load(file, error));
    EXPECT_EQ(error, size > kMaxRecordBytes ? file + ": the record is longer than " +
                                                  std::to_string(kMaxRecordBytes) + " bytes"
                                            : file + ": line 3: a line longer than " +
                                                  std::to_string(kMaxRecordLineBytes) + " bytes");
  }
}

// The command line's options, and the mistakes it refuses.
TEST(RunOptionsTest, Arguments) {
  CRunOptions options;
  std::string error;
  ASSERT_TRUE(ParseRunOptions({"--headless", "--frames", "90", "--data", "d", "--user-data", "u",
                               "--record", "r", "--frame-hashes", "h", "--capture", "c"},
                              options, error))
      << error;
  EXPECT_TRUE(options.headless);
  EXPECT_EQ(options.frames, 90);
  EXPECT_EQ(options.dataFolder, "d");
  EXPECT_EQ(options.userDataFolder, "u");
  EXPECT_EQ(options.recordFile, "r");
  EXPECT_EQ(options.frameHashesFile, "h");
  EXPECT_EQ(options.captureFolder, "c");
  EXPECT_FALSE(options.window);
  ASSERT_TRUE(ParseRunOptions({"--replay", "r", "--window"}, options, error)) << error;
  EXPECT_TRUE(options.window);
  EXPECT_FALSE(options.headless);

  struct CCase {
    std::vector<std::string> arguments;
    const char* error;
  };
  const CCase kCases[] = {
      {{"--windowed"}, "unknown argument --windowed"},
      {{"--window"}, "--window shows a replay in the window: it needs --replay and excludes --headless"},
      {{"--replay", "r", "--window", "--headless"},
       "--window shows a replay in the window: it needs --replay and excludes --headless"},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "0"}, "--frames needs a positive number of frames, not 0"},
      {{"--frames", "12a"}, "--frames needs a positive number of frames, not 12a"},
      {{"--record", "a", "--replay", "b"}, "--record and --replay exclude each other"},
      {{"--replay", "b", "--frames", "3"},
       "a replay runs the frames of its record; --frames does not apply"},
      {{"--headless"}, "--headless needs --frames N: without a window nothing else ends the run"},
      {{"--headless", "--record", "r"},
       "--headless needs --frames N: without a window nothing else ends the run"},
  };
  for (const CCase& c : kCases) {
    EXPECT_FALSE(ParseRunOptions(c.arguments, options, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

// UserData lies beside writable data, under $XDG_DATA_HOME otherwise, or where it is given.
TEST(RunOptionsTest, UserDataFolder) {
  test_support::CTemporaryFolder folder;
  const std::string data = folder.Path().string() + "/Game";
  std::filesystem::create_directories(data);
  EXPECT_EQ(ChooseUserDataFolder(data, "/elsewhere/UserData"), "/elsewhere/UserData");
  EXPECT_EQ(ChooseUserDataFolder(data, ""), data + "/UserData");

  std::filesystem::permissions(data, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  std::optional<std::string> kept;
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) kept = xdg;
  setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
  // Root writes anywhere: the data folder then counts as writable.
  const bool writable = access(data.c_str(), W_OK) == 0;
  EXPECT_EQ(ChooseUserDataFolder(data, ""),
            writable ? data + "/UserData" : folder.Path().string() + "/velmora/Game/UserData");
  if (kept) {
    setenv("XDG_DATA_HOME", kept->c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  std::filesystem::permissions(data, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

// A plain run hashes no frame (nor keeps one hash a frame for as long as the window is open);
// a run that writes its hashes keeps one per frame and stops after its number of frames.
TEST(RunSessionTest, HashesOnlyWhenAsked) {
  CSurface picture;
  ASSERT_EQ(picture.Create(8, 6), CSurface::kOk);
  CRunSession plain{CRunOptions()};
  for (int frame = 1; frame <= 3; ++frame) EXPECT_TRUE(plain.AfterFrame(frame, picture));
  EXPECT_TRUE(plain.GetFrameHashes().empty());

  test_support::CTemporaryFolder folder;
  CRunOptions options;
  options.frames = 2;
  options.frameHashesFile = folder.File("hashes.txt");
  CRunSession hashed(options);
  EXPECT_TRUE(hashed.AfterFrame(1, picture));
  EXPECT_FALSE(hashed.AfterFrame(2, picture));
  EXPECT_EQ(hashed.GetFrameHashes().size(), 2u);
  std::string report;
  EXPECT_EQ(hashed.Finish(report), 0) << report;
  EXPECT_EQ(folder.Read("hashes.txt").size(), 34u);
}
