// The already-read record as a player builds it on the demo, headless: a live player reads a route
// line by line up to a line, goes back to the choice from that line (F7, "はい"), gives the same
// answer and holds Shift: the skip runs over what was shown and stops at the first line never
// shown. The record the run leaves holds the position of every line shown, each line its own; after
// a restart Shift runs over the prologue and the route read before and stops at the next line never
// shown, whose position the first run's record did not hold.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/file_path.h"
#include "game/data/message_log.h"
#include "game/data/pass_data.h"
#include "game/data/play_data.h"
#include "game/play/play_stage.h"
#include "platform/sjis_conversion.h"
#include "platform/window_messages.h"
#include "script/values/script_position.h"
#include "tests/program/demo_play.h"
#include "tests/support/temporary_folder.h"

namespace {

using namespace demo_play;

const std::string kReadDemoData = VELMORA_DEMO_DATA;

// Frames the player lets a finished line or the choice stand before acting, and the frames a
// skip is given to run before the line it stopped at is read (the whole read story skips in
// far fewer).
constexpr int kSettle = 60;
constexpr int kSkipFrames = 300;

std::vector<std::string> Arguments(const std::string& userData, int frames) {
  return HeadlessArguments(kReadDemoData, userData, frames);
}

// The newest sentence of the history: the line the message window shows.
std::string NewestLine() {
  const CMessageLog& log = PlayData().GetLog();
  for (int i = log.GetCount() - 1; i >= 0; --i) {
    const CMessageLogEntry& entry = log.GetEntry(i);
    if (entry.kind == kLogSentence || entry.kind == kLogVoiced)
      return platform::Utf8FromShiftJis(entry.text);
  }
  return "";
}

using CPositionKey = std::tuple<std::string, int, std::string, int>;
CPositionKey Key(const CScriptPosition& position) {
  return {position.file.GetFullPath(), position.version, position.label, position.statement};
}

// What a run saw: the text position of every line while it stood, and the line a skip stopped
// at (empty when the play screen had gone).
struct CReadRun {
  std::map<std::string, std::set<CPositionKey>> positions;
  std::map<std::string, CScriptPosition> anyPosition;
  std::string skipStoppedAt;
  bool skipped = false;
};

// The player: the story from "Start"; with `firstRun` each line passed by a click at a reader's
// pace up to the line holding `stopText`, then F7 and "はい"; every choice answered at (answerX,
// answerY); after the last choice Shift on the first line that stands. Without `firstRun`, Shift
// also on the prologue's first line.
CReadRun PlayAndSkip(const std::string& userData, bool firstRun, const std::string& stopText,
                     int answerX, int answerY, int frames) {
  CPlayWatch watch;
  CReadRun run;
  enum EStep { kReading, kAsked, kToChoice, kAnswered, kSkipping, kDone };
  EStep step = kReading;
  int since = 0;
  int stood = 0;  // frames the current line or the choice has stood unchanged
  std::string standing;
  bool prologueSkipped = !firstRun;
  bool prologueShift = firstRun;
  RunLive(Arguments(userData, frames), [&](int frame, CLivePlayer& player) {
    if (frame == 2) player.Focus();
    if (frame == 58) player.Click(kStartX, kStartY);
    CPlayStage* play = watch.Play();
    if (play == nullptr || frame < 100) return;
    const int state = play->GetState();
    // The line waiting for the player, finished.
    const std::string line =
        watch.Line() != nullptr && play->IsKeyWaitShown() ? NewestLine() : "";
    const std::string seen = state == kPlayChoice ? "(choice)" : line;
    stood = seen == standing ? stood + 1 : 0;
    standing = seen;
    CScriptPosition position;
    if (state == kPlayReading && !line.empty() && play->GetRecordedStatement(position)) {
      run.positions[line].insert(Key(position));
      run.anyPosition[line] = position;
    }
    switch (step) {
      case kReading:
        if (state == kPlayChoice && stood == kSettle) {
          player.Click(answerX, answerY);
          if (!firstRun && prologueSkipped) {
            step = kAnswered;
            since = frame;
          }
        } else if (!prologueShift && state == kPlayReading && !line.empty() && stood == kSettle) {
          prologueShift = true;
          player.Key(platform::VK_SHIFT);
        } else if (firstRun && state == kPlayReading && stood == kSettle &&
                   line.find(stopText) != std::string::npos) {
          player.Key(platform::VK_F1 + 6);
          step = kAsked;
          since = frame;
        } else if (firstRun && state == kPlayReading && !line.empty() && stood == kSettle) {
          player.Click(kStorySkyX, kStorySkyY);
        }
        break;
      case kAsked:
        if (frame - since == 40) {
          player.Click(kCautionYesX, kCautionYesY);
          step = kToChoice;
        }
        break;
      case kToChoice:
        if (state == kPlayChoice && stood == kSettle) {
          player.Click(answerX, answerY);
          step = kAnswered;
          since = frame;
        }
        break;
      case kAnswered:
        if (state == kPlayReading && !line.empty() && stood == kSettle) {
          player.Key(platform::VK_SHIFT);
          step = kSkipping;
          since = frame;
        }
        break;
      case kSkipping:
        if (frame - since == kSkipFrames) {
          run.skipped = true;
          run.skipStoppedAt = state == kPlayReading ? line : "";
          step = kDone;
        }
        break;
      case kDone: break;
    }
  });
  if (step == kSkipping && !run.skipped) run.skipped = true;  // the play screen went away
  return run;
}

struct CRouteCase {
  const char* name;
  int answerX;
  int answerY;
  const char* stopLine;       // the line the first run goes back to the choice from
  const char* nextLine;       // the line after it, never shown before the skip reaches it
  const char* afterNextLine;  // the line after that, never shown in the first run
};

class DemoReadTest : public ::testing::TestWithParam<CRouteCase> {};

TEST_P(DemoReadTest, SkipStopsAtTheFirstLineNeverShownAndTheRecordHoldsEveryLineShown) {
  const CRouteCase& route = GetParam();
  test_support::CTemporaryFolder folder;
  const std::string userData = folder.File("UserData");

  const CReadRun first =
      PlayAndSkip(userData, true, route.stopLine, route.answerX, route.answerY, 4200);
  ASSERT_TRUE(first.skipped) << "the first run never reached its skip";
  EXPECT_NE(first.skipStoppedAt.find(route.nextLine), std::string::npos)
      << "after going back to the choice the skip stopped at \"" << first.skipStoppedAt
      << "\" (empty: it ran on to the end)";

  CPassData record;
  ASSERT_EQ(record.Load(CFilePath(userData + "/Passage.dat")), 0);
  ASSERT_GE(first.positions.size(), 8u) << "the lines shown had no text position";
  std::set<CPositionKey> owners;
  for (const auto& [text, positions] : first.positions) {
    EXPECT_EQ(positions.size(), 1u) << "\"" << text << "\" stood at several positions";
    EXPECT_TRUE(record.IsPassed(first.anyPosition.at(text)))
        << "\"" << text << "\" was shown but is not in the record";
    EXPECT_TRUE(owners.insert(*positions.begin()).second)
        << "\"" << text << "\" shares its position with another line";
  }

  // A restart: Shift over the read prologue, the same answer, Shift over the read route.
  const CReadRun second = PlayAndSkip(userData, false, "", route.answerX, route.answerY, 3000);
  ASSERT_TRUE(second.skipped) << "the second run never reached its skip";
  EXPECT_NE(second.skipStoppedAt.find(route.afterNextLine), std::string::npos)
      << "after a restart the skip stopped at \"" << second.skipStoppedAt
      << "\" (empty: it ran on to the end)";
  for (const auto& [text, position] : second.anyPosition) {
    if (text.find(route.afterNextLine) == std::string::npos) continue;
    EXPECT_FALSE(record.IsPassed(position)) << "a line never shown was in the record";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Routes, DemoReadTest,
    ::testing::Values(CRouteCase{"RouteA", kYesX, kYesY, "沈む夕日が", "「また明日も、",
                                 "――いつまでも、"},
                      CRouteCase{"RouteB", kNoX, kNoY, "「おーい、傘持ってきたぞ",
                                 "「いいの。", "次の日の夜。"}),
    [](const ::testing::TestParamInfo<CRouteCase>& info) { return info.param.name; });

}  // namespace
