#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "foundation/easing.h"
#include "foundation/exception.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/temporary_folder.h"

namespace {

// Every curve at 0.25 and 0.5, from its formula; the codes and names as saved and scripted.
TEST(Easing, CurvesMatchTheirFormulasAndCodes) {
  struct Case {
    const char* name;
    int code;
    double at25;
    double at50;
  };
  constexpr Case kCases[] = {
      {"Linear", 100, 0.25, 0.5},
      {"AccSin", 200, 0.07612046748871326, 0.2928932188134524},
      {"Acc2", 201, 0.0625, 0.25},
      {"Acc3", 202, 0.015625, 0.125},
      {"Acc4", 203, 0.00390625, 0.0625},
      {"Acc5", 204, 0.0009765625, 0.03125},
      {"DecSin", 300, 0.3826834323650898, 0.7071067811865476},
      {"Dec2", 301, 0.4375, 0.75},
      {"Dec3", 302, 0.578125, 0.875},
      {"Dec4", 303, 0.68359375, 0.9375},
      {"Dec5", 304, 0.7626953125, 0.96875},
      {"AccSig", 400, 0.1464466094067262, 0.5},
      {"AccDec2", 401, 0.125, 0.5},
      {"AccDec3", 402, 0.0625, 0.5},
      {"AccDec4", 403, 0.03125, 0.5},
      {"AccDec5", 404, 0.015625, 0.5},
      {"DecSig", 500, 0.3535533905932738, 0.5},
      {"DecAcc2", 501, 0.375, 0.5},
      {"DecAcc3", 502, 0.4375, 0.5},
      {"DecAcc4", 503, 0.46875, 0.5},
      {"DecAcc5", 504, 0.484375, 0.5},
  };
  ASSERT_EQ(EasingTable().size(), std::size(kCases));
  for (const Case& c : kCases) {
    EaseFunction f = FindEasingByName(c.name);
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_NEAR(f(0.25), c.at25, 1e-15) << c.name;
    EXPECT_NEAR(f(0.5), c.at50, 1e-15) << c.name;
    EXPECT_NEAR(f(0.0), 0.0, 1e-15) << c.name;
    EXPECT_NEAR(f(1.0), 1.0, 1e-15) << c.name;
    EXPECT_EQ(EasingToCode(f), c.code) << c.name;
    EXPECT_EQ(CodeToEasing(c.code), f) << c.name;
  }
  EXPECT_EQ(FindEasingByName("linear"), nullptr);  // names are exact
  EXPECT_EQ(EasingToCode(nullptr), 0);
  for (int unknown : {0, 205, 999, -1}) EXPECT_EQ(CodeToEasing(unknown), easing::Linear) << unknown;
}

TEST(Tween, ProgressIsQuantisedAndClamped) {
  CTween none;
  EXPECT_FALSE(none.IsRunning());
  EXPECT_EQ(none.GetProgress(), 1.0);
  EXPECT_EQ(none.InterpolateInt(3, 9), 9);
  EXPECT_EQ(none.InterpolateReal(3, 9.5), 9.5);

  // Step 100 of 1000 ms: ten jumps; 250 ms reads as 200.
  CTween stepped(1000, nullptr, 100);
  stepped.Advance(250);
  EXPECT_DOUBLE_EQ(stepped.GetProgress(), 0.2);
  EXPECT_EQ(stepped.InterpolateInt(0, 1000), 200);
  int jumps = 0;
  double last = stepped.InterpolateReal(0, 1);
  while (stepped.IsRunning()) {
    stepped.Advance(1);
    double now = stepped.InterpolateReal(0, 1);
    jumps += now != last;
    last = now;
  }
  EXPECT_EQ(jumps, 8);  // 0.2 -> 0.3 ... -> 0.9 -> 1.0
  EXPECT_EQ(stepped.GetRemaining(), 0u);
  EXPECT_EQ(stepped.GetElapsed(), 1000u);

  // Past the end clamps exactly, even when the sum would wrap the 32-bit counter.
  CTween nearEnd(0xFFFFFFF0u, easing::Acc2, 1);
  nearEnd.Advance(0xFFFFFF00u);
  nearEnd.Advance(0x1000u);
  EXPECT_EQ(nearEnd.GetElapsed(), 0xFFFFFFF0u);
  EXPECT_FALSE(nearEnd.IsRunning());
}

TEST(Tween, InterpolationRoundsHalvesUp) {
  CTween linear(1000, easing::Linear, 1);
  linear.Advance(250);
  EXPECT_EQ(linear.InterpolateInt(0, 10), 3);  // RoundToInt(2.5)
  EXPECT_EQ(linear.InterpolateInt(10, 0), 8);  // RoundToInt(7.5)
  EXPECT_DOUBLE_EQ(linear.InterpolateReal(-4, 4), -2);
  CTween plain(1000, nullptr, 1);
  plain.Advance(250);
  EXPECT_EQ(plain.InterpolateInt(0, 10), 3);
  EXPECT_EQ(plain.GetRemaining(), 750u);
  CTween eased(1000, easing::Dec2, 1);
  eased.Advance(500);
  EXPECT_EQ(eased.InterpolateInt(0, 100), 75);
  EXPECT_DOUBLE_EQ(eased.GetProgress(), 0.75);
  // Extreme ends do not overflow the difference.
  EXPECT_EQ(linear.InterpolateInt(-2147483647 - 1, 2147483647), -1073741824);
}

// A step below 1 is an internal error: the fatal box names the source and line, then it throws.
TEST(Tween, StepBelowOneIsFatal) {
  auto& headless = platform::headless::InstallHeadless();
  EXPECT_THROW(CTween(100, nullptr, 0), CException_Internal);
  CTween tween;
  EXPECT_THROW(tween.Restart(100, nullptr, -5), CException_Internal);
  auto shown = headless.messageBoxes.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].text.find("10216-56"), std::string::npos);
  EXPECT_NE(shown[1].text.find("10216-94"), std::string::npos);
  EXPECT_EQ(tween.GetStep(), 1u);  // nothing changed
}

class TweenStorage : public testing::Test {
 protected:
  void SetUp() override { platform::headless::InstallHeadless(); }
  std::string File() const { return m_folder.File("tween.bin"); }
  // The engine's own form of the file's path.
  std::string InternalFile() const {
    std::string name = File();
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
  }
  // Writes bytes as the file and reads a tween back from it.
  CTween Load(const std::vector<char>& bytes) {
    EXPECT_EQ(
        CSerialStream::WriteWholeFile(CFilePath(InternalFile()), bytes.data(), int(bytes.size())),
        0);
    CSerialStream reader(false);
    EXPECT_EQ(reader.LoadFromFile(CFilePath(InternalFile()), true), 0);
    CTween loaded;
    loaded.Serialize(reader);
    return loaded;
  }

  test_support::CTemporaryFolder m_folder{"velmora-tween"};
};

// The saved form is 16 bytes: duration, elapsed, step, curve code; loading restores the curve.
TEST_F(TweenStorage, SavesAndLoadsWithItsCode) {
  CTween tween(1000, easing::Dec3, 10);
  tween.Advance(333);
  CSerialStream writer(true);
  tween.Serialize(writer);
  const std::vector<char> expected = {'\xE8', 3, 0, 0, 77, 1, 0, 0, 10, 0, 0, 0, 46, 1, 0, 0};
  EXPECT_EQ(writer.GetBytes(), expected);

  CTween loaded = Load(writer.GetBytes());
  EXPECT_EQ(loaded.GetEase(), easing::Dec3);
  EXPECT_EQ(loaded.GetDuration(), 1000u);
  EXPECT_EQ(loaded.GetElapsed(), 333u);
  EXPECT_EQ(loaded.GetStep(), 10u);
  EXPECT_EQ(loaded.GetProgress(), tween.GetProgress());
}

// No curve saves code 0 and loads as Linear; damaged data with step 0 loads with step 1.
TEST_F(TweenStorage, UnknownCodesLoadLinearAndAZeroStepIsRepaired) {
  CTween plain(100, nullptr, 1);
  CSerialStream writer(true);
  plain.Serialize(writer);
  EXPECT_EQ(std::vector<char>(writer.GetBytes().end() - 4, writer.GetBytes().end()),
            std::vector<char>(4, 0));
  EXPECT_EQ(Load(writer.GetBytes()).GetEase(), easing::Linear);

  const std::vector<char> damaged = {100, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0, char(205), 0, 0, 0};
  CTween loaded = Load(damaged);
  EXPECT_EQ(loaded.GetEase(), easing::Linear);
  EXPECT_EQ(loaded.GetStep(), 1u);
  EXPECT_DOUBLE_EQ(loaded.GetProgress(), 0.5);
}

}  // namespace
