// The value actions of the sub-stages, on a running stage of 10 ms frames.

#include <gtest/gtest.h>

#include <vector>

#include "actions/sub_stage_actions.h"
#include "decor/core/stage.h"
#include "tests/support/stage_runner.h"

namespace {

class SubStageActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CStage& stage = runner.Start(velmora_test::ScriptStage(
        "motion Main() { CreateSubStage(name = \"s\", script = \"Sub.txt\"); }",
        {{"Sub.txt", "motion Main() { }"}}));
    subStage = static_cast<CSubStage*>(stage.GetRootDecor()->FindDescendant("s"));
    ASSERT_NE(subStage, nullptr);
  }
  velmora_test::CStageRunner runner;
  CSubStage* subStage = nullptr;
};

}  // namespace

// A 300 ms tween from 0 to 1 is half way at 150 ms and exactly at 1 at 300, then gone; the text
// scale tween moves the shared scale the same way.
TEST_F(SubStageActionsTest, ValueTweens) {
  subStage->SetAnimatedValue(0.0);
  CValueTweenAction tween(300, 1.0, nullptr);
  subStage->RunAction(tween);
  runner.RunFrames(10, 15);
  EXPECT_DOUBLE_EQ(subStage->GetAnimatedValue(), 0.5);
  runner.RunFrames(10, 14);
  EXPECT_LT(subStage->GetAnimatedValue(), 1.0);
  runner.RunFrame(10);
  EXPECT_EQ(subStage->GetAnimatedValue(), 1.0);

  CValueTween2Action scale(100, 3.0, nullptr);
  subStage->RunAction(scale);
  runner.RunFrames(10, 5);
  EXPECT_DOUBLE_EQ(subStage->GetSharedTextScale()->Get(), 2.0);
  runner.RunFrames(10, 5);
  EXPECT_EQ(subStage->GetSharedTextScale()->Get(), 3.0);
}

// A 1000 ms switch holds the script: at tempo 2 with the tempo flag it lets go after 500 ms of
// frames, without the flag after 1000, at tempo 0 never; stopped after it let go, it lets go of
// nothing more.
TEST_F(SubStageActionsTest, TimedSwitch) {
  struct CCase {
    double tempo;
    bool followsTempo;
    int framesHeld;  // the last frame of 10 ms after which the script is still held
  };
  constexpr CCase kCases[] = {{2.0, true, 49}, {2.0, false, 99}, {1.0, true, 99}, {0.0, true, 300}};
  for (const CCase& c : kCases) {
    subStage->SetTempo(c.tempo);
    subStage->SetTempoTimedSwitch(c.followsTempo);
    CTimedSwitchAction hold(1000);
    subStage->RunAction(hold);
    EXPECT_FALSE(subStage->IsRunning());
    runner.RunFrames(10, c.framesHeld);
    EXPECT_FALSE(subStage->IsRunning()) << c.tempo << " " << c.followsTempo;
    EXPECT_EQ(subStage->IsValueAnimationRunning(), true);
    if (c.tempo == 0.0) {
      subStage->StopValueAnimation();
      EXPECT_TRUE(subStage->IsRunning());
      continue;
    }
    runner.RunFrame(10);
    EXPECT_TRUE(subStage->IsRunning()) << c.tempo << " " << c.followsTempo;
    EXPECT_FALSE(subStage->IsValueAnimationRunning());
  }
  // Stopping a switch that let go already lets go of nothing.
  subStage->SetTempo(1.0);
  CTimedSwitchAction instant(0);
  subStage->RunAction(instant);
  EXPECT_TRUE(subStage->IsRunning());
  subStage->SetRunning(false);
  subStage->StopValueAnimation();
  EXPECT_FALSE(subStage->IsRunning());
}

namespace {

// A stage that logs the channels of the action ends its decors report.
class CEndLoggingStage : public CStage {
 public:
  using CStage::CStage;
  void NotifyWait(int channel) override {
    ended.push_back(channel);
    CStage::NotifyWait(channel);
  }
  std::vector<int> ended;
};

}  // namespace

// The value tweens end as Effect actions for the waits of the sub-stage's owner; the timed
// switch is never ended.
TEST(SubStageActionEndsTest, TweensReportTheEffectChannel) {
  velmora_test::CStageRunner runner;
  auto& stage = runner.Start(velmora_test::ScriptStage<CEndLoggingStage>(
      "motion Main() { CreateSubStage(name = \"s\", script = \"Sub.txt\"); }",
      {{"Sub.txt", "motion Main() { }"}}));
  auto* subStage = static_cast<CSubStage*>(stage.GetRootDecor()->FindDescendant("s"));
  ASSERT_NE(subStage, nullptr);
  stage.ended.clear();
  CValueTweenAction tween(30, 0.5, nullptr);
  CValueTween2Action scale(30, 2.0, nullptr);
  CTimedSwitchAction hold(30);
  subStage->RunAction(tween);
  subStage->RunAction(scale);
  subStage->RunAction(hold);
  runner.RunFrames(10, 2);
  EXPECT_EQ(stage.ended, std::vector<int>{});
  runner.RunFrame(10);
  EXPECT_EQ(stage.ended, (std::vector<int>{kChannelEffect, kChannelEffect}));
}
