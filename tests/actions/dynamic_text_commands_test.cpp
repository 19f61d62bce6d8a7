// CreateDynamicText, TextAdd and TextClear: what they compile to, what they refuse at compile
// time and at run time, and a message window on a stage typed out frame by frame, fed by
// TextAdd, and the demo's message window scene.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/text_feed_commands.h"
#include "decor/core/decor_kind.h"
#include "foundation/text_encoding.h"
#include "script/values/variant.h"
#include "tests/actions/action_test_support.h"
#include "tests/actions/effect_command_refusals.h"
#include "tests/fatal_reports.h"
#include "tests/support/stage_runner.h"
#include "tests/text/text_fixture.h"
#include "text/decors/dynamic_text.h"

namespace {

using effect_test::CompileLine;

std::string Sjis(const std::string& utf8) { return ShiftJisFromUtf8(utf8); }

class DynamicTextCommandsTest : public text_fixture::CTextTest {};

// With a name alone the command emits the create instruction and the text-add instruction;
// the prototype has the command's defaults and no text yet.
TEST_F(DynamicTextCommandsTest, NameOnly) {
  const effect_test::CCompiledLine compiled = CompileLine(R"(CreateDynamicText(name = "m");)");
  EXPECT_EQ(compiled.refusal, "");
  EXPECT_EQ(compiled.creations, 1);
  EXPECT_EQ(compiled.instructions - CompileLine("").instructions, 2);
  ASSERT_NE(compiled.prototype, nullptr);
  ASSERT_EQ(compiled.prototype->GetKind(), kDecorDynamicText);
  auto& text = static_cast<CDynamicText&>(*compiled.prototype);
  EXPECT_TRUE(text.GetElements().empty());
  EXPECT_EQ(text.GetBaseStyle().size, 16);
  EXPECT_EQ(text.GetBaseStyle().interval, 100u);
  EXPECT_EQ(text.GetBaseStyle().speed, 200u);
  EXPECT_EQ(text.GetBaseStyle().effect, 1);
  EXPECT_EQ(text.GetTypingState(), kTypingMade);

  const auto add =
      velmora_test::FirstCompiledOfCategory(R"(CreateDynamicText(name = "m");)", kCategoryTextAdd);
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->GetKind(), kTextAddParameterKind);
  EXPECT_EQ(static_cast<CTextAddInstruction&>(*add).GetText(), "");
}

// Words outside their lists and a box that is neither an int nor "Auto" stop the compile; a
// markup error does not (the decor reads its text when the line runs).
TEST_F(DynamicTextCommandsTest, CompileTimeRefusals) {
  struct CCase {
    const char* line;
    bool refused;
  };
  const CCase kCases[] = {
      {R"(CreateDynamicText(name = "m", w = 720, h = "Auto", h_align = "Center", )"
       R"(v_align = "Top", direction = "Vertical", shadow = #FF000000, shadow_blend = "Add");)",
       false},
      {R"(CreateDynamicText(name = "m", direction = "Horizontal");)", true},
      {R"(CreateDynamicText(name = "m", w = "auto");)", true},
      {R"(CreateDynamicText(name = "m", h = 50%);)", true},
      {R"(CreateDynamicText(name = "m", h_align = "Middle");)", true},
      {R"(CreateDynamicText(name = "m", style = "Nope");)", true},
      {R"(CreateDynamicText(name = "m", text = "<FOO>");)", false},
      {R"(TextAdd(to = "m", text = "a", id = "k");)", false},
      {R"(TextClear(to = "m");)", false},
  };
  for (const CCase& c : kCases) {
    const std::string refusal = CompileLine(c.line).refusal;
    EXPECT_EQ(refusal.empty(), !c.refused) << c.line << ": " << refusal;
    if (c.refused) {
      EXPECT_EQ(refusal.rfind("Sintax Error", 0), 0u) << c.line;
    }
  }
}

// A stage that records what its text decors report, with the time of the frame.
class CMessageStage : public CStage {
 public:
  using CStage::CStage;
  void OnTextLogged(const std::string& key, const std::string& markup, const CFilePath& voice,
                    bool bracketed, bool sameKey) override {
    reports.push_back(std::to_string(now) + " logged " + key + " " + Utf8FromShiftJis(markup) +
                      " voice=" + voice.GetRawName() + " " + std::to_string(bracketed) + " " +
                      std::to_string(sameKey));
  }
  std::vector<std::string> reports;
  int now = 0;
};

// A message window on 10 ms frames: it waits at the click wait from 400 ms; "Next" (a
// Request) at 1000 ms types the second line from 1000 (its third character at 1200) to
// 1400; TextAdd at 2000 types from 2000 and logs at 2300; the same key again logs with the
// repeat flag; a TextAdd typed out at once logs in the same frame.
TEST_F(DynamicTextCommandsTest, MessageWindowOnAStage) {
  velmora_test::CStageRunner runner;
  CMessageStage& stage = runner.Start(velmora_test::ScriptStage<CMessageStage>(Sjis(
      "motion Main()\r\n{\r\n"
      "\tCreateDynamicText(name = \"m\", w = 720, h = \"Auto\", text = \"一行目.<W>二行目\");\r\n"
      "\tEnter(to = \"m\");\r\n"
      "\tWait(time = 1000);\r\n"
      "\tRequest(to = \"m\", order = @Next());\r\n"
      "\tWait(time = 1000);\r\n"
      "\tTextAdd(to = \"m\", text = \"続き\", id = \"L2\");\r\n"
      "\tWait(time = 500);\r\n"
      "\tTextAdd(to = \"m\", text = \"続き\", id = \"L2\");\r\n"
      "\tWait(time = 500);\r\n"
      "\tTextAdd(to = \"m\", text = \"最後\", id = \"L3\");\r\n"
      "\tWaitKey();\r\n}\r\n")));
  CDecor* decor = stage.GetRootDecor()->FindDescendant("m");
  ASSERT_NE(decor, nullptr);
  ASSERT_EQ(decor->GetKind(), kDecorDynamicText);
  auto& text = static_cast<CDynamicText&>(*decor);

  int waitingFrom = -1;
  std::vector<int> started;  // the time each character first counts as started
  int doneAt = -1;
  for (int ms = 0; ms <= 3000; ms += 10) {
    stage.now = ms;
    if (ms > 0) runner.RunFrame(10);
    if (waitingFrom < 0 && text.GetTypingState() == kTypingClickWait) waitingFrom = ms;
    while (static_cast<int>(started.size()) < text.CountStartedElements()) started.push_back(ms);
    if (doneAt < 0 && ms < 2000 && text.GetTypingState() == kTypingDone) doneAt = ms;
    if (ms == 3000) {
      // The third addition, typed out in the frame it was added in.
      text.ReceiveMessage(MakeStringVariant("TypeOut"));
    }
  }
  EXPECT_EQ(waitingFrom, 400);
  ASSERT_GE(started.size(), 8u);
  EXPECT_EQ(started[3], 1000);
  EXPECT_EQ(started[5], 1200);
  EXPECT_EQ(doneAt, 1400);
  EXPECT_EQ(started[6], 2000);
  const std::vector<std::string> expected = {"2300 logged L2 続き voice= 0 0",
                                             "2800 logged L2 続き voice= 0 1",
                                             "3000 logged L3 最後 voice= 0 0"};
  EXPECT_EQ(stage.reports, expected);
  runner.manager.Shutdown();
}

// A markup error in "text" shows when the line runs, as the "Sintax Error" box.
TEST_F(DynamicTextCommandsTest, MarkupErrorsShowWhenTheLineRuns) {
  velmora_test::CStageRunner runner;
  const std::vector<std::string> reports = velmora_test::FatalReports([&] {
    runner.Start(velmora_test::ScriptStage(
        "motion Main()\r\n{\r\n\tCreateDynamicText(name = \"m\", text = \"<FOO>\");\r\n"
        "\tWaitKey();\r\n}\r\n"));
    runner.RunFrame(10);
  });
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front().rfind("Sintax Error", 0), 0u) << reports.front();
  runner.manager.Shutdown();
}

// The base text's open tags go on in every addition, after a clear too; a hidden decor given
// text stays erased.
TEST_F(DynamicTextCommandsTest, BaseTextAndTextClear) {
  velmora_test::CStageRunner runner;
  CStage& stage = runner.Start(velmora_test::ScriptStage(
      "motion Main()\r\n{\r\n"
      "\tCreateDynamicText(name = \"m\", base = \"<FONT color=red>\", text = \"a\");\r\n"
      "\tWait(time = 100);\r\n"
      "\tTextClear(to = \"m\");\r\n"
      "\tTextAdd(to = \"m\", text = \"b\");\r\n"
      "\tWaitKey();\r\n}\r\n"));
  auto* text = static_cast<CDynamicText*>(stage.GetRootDecor()->FindDescendant("m"));
  ASSERT_NE(text, nullptr);
  runner.RunFrame(10);
  EXPECT_EQ(text->GetTypingState(), kTypingErased);
  EXPECT_EQ(text->GetCurrentStyle().color, 0xFFFF0000u);
  runner.RunFrames(10, 15);
  EXPECT_EQ(text->GetTypingState(), kTypingErased);
  EXPECT_EQ(text->CountStartedElements(), 0);
  // The base's start, style, open FONT and end, then the addition of "b".
  ASSERT_EQ(text->NextPositionedElement(-1), 6);
  EXPECT_EQ(static_cast<const CTextCharElement&>(*text->GetElements()[6]).character, "b");
  EXPECT_EQ(text->GetCurrentStyle().color, 0xFFFF0000u);
  text->Appear();
  EXPECT_EQ(text->GetTypingState(), kTypingRunning);
  runner.manager.Shutdown();
}

// The demo's message window: its first line types and stops at the click wait; a key passes
// it, and the line TextAdd brings types after it and is logged.
TEST_F(DynamicTextCommandsTest, DemoMessageWindowScene) {
  velmora_test::CStageRunner runner;
  CMessageStage& stage = runner.Start(
      velmora_test::ScriptStage<CMessageStage>(velmora_test::PackedDemoScene("dynamic_text.txt")));
  auto* text = static_cast<CDynamicText*>(stage.GetRootDecor()->FindDescendant("Message"));
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->GetKind(), kDecorDynamicText);
  runner.RunFrames(10, 150);
  EXPECT_EQ(text->GetTypingState(), kTypingClickWait);
  EXPECT_EQ(text->CountStartedElements(), 12);
  stage.now = 1500;
  runner.PressKey(platform::VK_RETURN);
  runner.RunFrames(10, 30);
  EXPECT_EQ(text->GetTypingState(), kTypingRunning);
  runner.RunFrames(10, 300);
  EXPECT_EQ(text->GetTypingState(), kTypingDone);
  EXPECT_EQ(text->CountStartedElements(), 12 + 17);
  ASSERT_EQ(stage.reports.size(), 1u);
  EXPECT_NE(stage.reports[0].find("logged L2 <BR>二行目は"), std::string::npos) << stage.reports[0];
  runner.manager.Shutdown();
}

}  // namespace
