#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include "platform/text_encoding.h"

namespace {

using platform::MessageBoxAnswer;
using platform::MessageBoxButtons;

// The recorder keeps every box and answers from its queue, then by the default rule.
TEST(HeadlessPlatform, MessageBoxesAnswerFromTheQueueThenByDefault) {
  auto& headless = platform::headless::InstallHeadless();
  headless.messageBoxes.QueueAnswer(MessageBoxAnswer::No);
  auto& boxes = platform::MessageBoxes();
  EXPECT_EQ(boxes.Show({nullptr, "c1", "t1", MessageBoxButtons::YesNo}), MessageBoxAnswer::No);
  EXPECT_EQ(boxes.Show({nullptr, "c2", "t2", MessageBoxButtons::YesNo}), MessageBoxAnswer::Yes);
  EXPECT_EQ(boxes.Show({nullptr, "c3", "t3", MessageBoxButtons::Ok}), MessageBoxAnswer::Ok);
  auto shown = headless.messageBoxes.Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].caption, "c1");
  EXPECT_EQ(shown[2].text, "t3");
}

// Sleeping on the virtual clock moves it by exactly the time slept; nothing else moves it.
TEST(HeadlessPlatform, VirtualClockMovesOnlyWhenTold) {
  auto& headless = platform::headless::InstallHeadless();
  auto& clock = platform::Clock();
  EXPECT_EQ(clock.NowMicroseconds(), 0u);
  clock.SleepMilliseconds(16);
  headless.clock.AdvanceMicroseconds(500);
  EXPECT_EQ(clock.NowMicroseconds(), 16500u);
}

TEST(HeadlessPlatform, TextConvertsShiftJisAndMarksBrokenBytes) {
  EXPECT_EQ(platform::Utf8FromShiftJis("\x83\x65\x83\x58\x83\x67"), "テスト");
  EXPECT_EQ(platform::Utf8FromShiftJis("ab\x83"), "ab?");
}

}  // namespace
