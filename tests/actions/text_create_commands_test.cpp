// CreateText: what it builds, what it refuses at compile time, and the demo's text scene typed
// out on a stage frame by frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decor/core/decor_kind.h"
#include "foundation/text_encoding.h"
#include "tests/actions/action_test_support.h"
#include "tests/actions/effect_command_refusals.h"
#include "tests/support/stage_runner.h"
#include "tests/text/text_fixture.h"
#include "text/decors/text.h"
#include "text/fonts/text_style.h"

namespace {

using effect_test::CompileLine;

class CreateTextTest : public text_fixture::CTextTest {};

// With a name alone the command emits the create instruction only; the prototype holds the
// defaults of the command, not of the decor, and nothing parsed.
TEST_F(CreateTextTest, NameOnly) {
  const effect_test::CCompiledLine compiled = CompileLine(R"(CreateText(name = "t");)");
  EXPECT_EQ(compiled.refusal, "");
  EXPECT_EQ(compiled.creations, 1);
  ASSERT_NE(compiled.prototype, nullptr);
  ASSERT_EQ(compiled.prototype->GetKind(), kDecorText);
  auto& text = static_cast<CText&>(*compiled.prototype);
  EXPECT_TRUE(text.GetItems().empty());
  EXPECT_FALSE(text.IsFixedWidth());
  EXPECT_EQ(text.GetLogBracket(), kLogBracketKey);
  EXPECT_EQ(text.GetHAlign(), kTextAlignBaseLine);
  EXPECT_EQ(text.GetBaseStyle().size, 16);
  EXPECT_EQ(text.GetBaseStyle().interval, 100u);
  EXPECT_EQ(text.GetBaseStyle().speed, 200u);
  EXPECT_EQ(text.GetHitMode(), kHitDetail);
}

// Words outside their lists, a box that is neither an int nor "Auto", an unknown style and a
// markup error stop the compile.
TEST_F(CreateTextTest, CompileTimeRefusals) {
  struct CCase {
    const char* line;
    bool refused;
  };
  const CCase kCases[] = {
      {R"(CreateText(name = "t", w = 100, h = "Auto", h_align = "Center", v_align = "Top", )"
       R"(direction = "Vertical", voice_flow = "Repeat", log_bracket = "DQuote");)",
       false},
      {R"(CreateText(name = "t", w = "auto");)", true},
      {R"(CreateText(name = "t", h = 50%);)", true},
      {R"(CreateText(name = "t", h_align = "center");)", true},
      {R"(CreateText(name = "t", v_align = "Center");)", true},
      {R"(CreateText(name = "t", direction = "Horizontal");)", true},
      {R"(CreateText(name = "t", voice_flow = "Loop");)", true},
      {R"(CreateText(name = "t", log_bracket = "Brace");)", true},
      {R"(CreateText(name = "t", style = "Nope");)", true},
      {R"(CreateText(name = "t", text = "<FOO>");)", true},
      {R"x(CreateText(name = "t", text = "a(b)");)x", true},
      {R"(CreateText(name = "t", text_base = "<B>", text = "x</B>");)", false},
  };
  for (const CCase& c : kCases) {
    const std::string refusal = CompileLine(c.line).refusal;
    EXPECT_EQ(refusal.empty(), !c.refused) << c.line << ": " << refusal;
    if (c.refused) {
      EXPECT_EQ(refusal.rfind("Sintax Error", 0), 0u) << c.line;
    }
  }
}

// A named style gives its colour, but the size comes from base_size (16 by default), and an int
// "w" fixes the width.
TEST_F(CreateTextTest, StyleKeepsItsColourNotItsSize) {
  text_fixture::WriteSystemPack(
      {{"TextStyle.def", "style Big { size = 40, color = #0000FF, interval = 7 }\r\n"}});
  CTextStyleTable::Load(CFilePath("System\\TextStyle.def"));
  const effect_test::CCompiledLine compiled =
      CompileLine(R"(CreateText(name = "t", style = "Big", w = 120, voice_volume = 50%);)");
  ASSERT_NE(compiled.prototype, nullptr);
  auto& text = static_cast<CText&>(*compiled.prototype);
  EXPECT_EQ(text.GetBaseStyle().size, 16);
  EXPECT_EQ(text.GetBaseStyle().color, 0xFF0000FFu);
  EXPECT_EQ(text.GetBaseStyle().interval, 100u);
  EXPECT_TRUE(text.IsFixedWidth());
  EXPECT_FLOAT_EQ(text.GetVoiceVolume(), 0.5f);
}

// A stage that records what its text decors report.
class CTextReportStage : public CStage {
 public:
  using CStage::CStage;
  void OnTextLogged(const std::string& key, const std::string& markup, const CFilePath& voice,
                    bool bracketed, bool sameKey) override {
    reports.push_back("logged " + key + " " + Utf8FromShiftJis(markup) +
                      " voice=" + voice.GetRawName() + " " + std::to_string(bracketed) + " " +
                      std::to_string(sameKey));
  }
  void OnTextEnd(CDecor* decor, const CIntPoint& end, int characters) override {
    reports.push_back("end " + decor->GetName() + " " + std::to_string(end.x) + "," +
                      std::to_string(end.y) + " " + std::to_string(characters));
  }
  std::vector<std::string> reports;
};

// The characters of the text the typing has reached: those inside the drawn bounds.
int ReachedCharacters(CText& text) {
  CIntRect bounds;
  text.GetDrawBounds(bounds);
  if (bounds.IsEmpty()) return 0;
  int reached = 0;
  for (const auto& item : text.GetItems()) {
    if (IsPlacedTextItem(*item) &&
        static_cast<const CTextPlacedItem&>(*item).rect.right <= bounds.right)
      ++reached;
  }
  return reached;
}

// The demo's text scene on 10 ms frames: character k appears at k x 100 ms, the reading over
// the first word types at 0, 50 and 100 ms, the decor's actions run until 700 ms, and then the
// text is logged once and its end reported.
TEST_F(CreateTextTest, DemoTextSceneTypesOut) {
  velmora_test::CStageRunner runner;
  CTextReportStage& stage = runner.Start(
      velmora_test::ScriptStage<CTextReportStage>(velmora_test::PackedDemoScene("text.txt")));
  CDecor* decor = stage.GetRootDecor()->FindDescendant("t");
  ASSERT_NE(decor, nullptr);
  ASSERT_EQ(decor->GetKind(), kDecorText);
  auto& text = static_cast<CText&>(*decor);
  auto* ruby = static_cast<CText*>(text.GetChild("RUBY0000"));
  ASSERT_NE(ruby, nullptr);

  std::vector<int> firstDrawn;
  std::vector<int> rubyDrawn;
  int lastRunning = -1;
  for (int ms = 0; ms <= 800; ms += 10) {
    if (ms > 0) runner.RunFrame(10);
    if (text.GetTypingState() == kTextTyping) {
      while (static_cast<int>(firstDrawn.size()) < ReachedCharacters(text))
        firstDrawn.push_back(ms);
    }
    if (ruby->GetTypingState() == kTextTyping) {
      while (static_cast<int>(rubyDrawn.size()) < ReachedCharacters(*ruby)) rubyDrawn.push_back(ms);
    }
    if (text.IsActionRunning(kChannelAll)) lastRunning = ms;
    if (ms == 690) {
      EXPECT_TRUE(stage.reports.empty());
    }
  }
  EXPECT_EQ(firstDrawn, (std::vector<int>{0, 100, 200, 300, 400, 500}));
  EXPECT_EQ(rubyDrawn, (std::vector<int>{0, 50, 100}));
  EXPECT_EQ(lastRunning, 690);
  const std::vector<std::string> expected = {
      "logged L1 「<RUBY text='にほん'>日本</RUBY>の赤い字」 voice= 1 0", "end t 96,8 6"};
  EXPECT_EQ(stage.reports, expected);
  runner.manager.Shutdown();
}

}  // namespace
