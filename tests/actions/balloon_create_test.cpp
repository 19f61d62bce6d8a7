// CreateBalloon: its refusals when the script compiles, the keywords that reach the balloon and
// its text, the text's origin after the balloon's own instructions; and the demo's balloon
// scene, packed as the build packs it, run on a stage to its end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/origin_command.h"
#include "decor/core/stage.h"
#include "platform/headless/headless_platform.h"
#include "tests/actions/action_test_support.h"
#include "tests/support/script_packs.h"
#include "tests/support/stage_runner.h"
#include "text/balloon/balloon.h"
#include "text/balloon/balloon_tables.h"

namespace balloon_create_tests {
namespace {

// Starts a stage whose Main runs the body; the "System" pack holds an empty padding file.
CStage& StartBalloonScene(velmora_test::CStageRunner& runner, const std::string& body) {
  velmora_test::WriteScriptPack("System", {{"BalloonPadding.def", ""}});
  return runner.Start(velmora_test::ScriptStage("motion Main() { " + body + " }"));
}

CBalloon& BalloonOf(CStage& stage, const char* name) {
  CDecor* decor = stage.GetRootDecor()->FindByPath(name);
  EXPECT_NE(decor, nullptr) << name;
  EXPECT_EQ(decor->GetKind(), kDecorBalloon);
  return static_cast<CBalloon&>(*decor);
}

}  // namespace

TEST(BalloonCreateTest, RefusedWords) {
  struct CCase {
    const char* arguments;
    const char* report;
  };
  constexpr CCase kCases[] = {
      {"shape = \"Square\"", "Sintax Error 20508-614"},
      {"shape = \"rectangle\"", "Sintax Error 20508-614"},
      {"shape = 5", "Sintax Error 20508-611"},
      {"rim_shape = \"Soft\"", "Sintax Error 20508-619"},
      {"text_enter = \"Later\"", "Sintax Error 20508-642"},
      {"tail = \"Up\"", "Sintax Error 20508-623"},
      {"tail = \"Random\"", "Sintax Error 20508-623"},
      {"seed = \"None\"", "Sintax Error 20508-646"},
      {"seed = \"Fixed\"", "Sintax Error 20508-646"},
      {"padding = \"1,2,3\"", "Sintax Error 20508-651"},
      {"padding = \"1,x\"", "Sintax Error 20508-651"},
      {"w = \"auto\"", "Sintax Error 20508-628"},
      {"text_h_align = \"Middle\"", "Sintax Error 20508-1101"},
      {"w = -1", "Internal Error 20815-118"},
      {"tail = 90, seed = 3, padding = \"1,2,3,4\", shape = @Polygon(vertex = 5)",
       "no fatal error"},
      {"tail = \"None\", seed = \"Random\", padding = \"\", w = 300, h = \"Auto\"",
       "no fatal error"},
  };
  for (const CCase& c : kCases) {
    EXPECT_EQ(velmora_test::FirstCompileReport(std::string("CreateBalloon(name = \"b\", ") +
                                               c.arguments + ");"),
              c.report)
        << c.arguments;
  }
}

// Shapes whose outlines this engine cannot draw yet are refused by name when the script
// compiles.
TEST(BalloonCreateTest, ShapesWithoutOutlineAreRefused) {
  for (const auto& [name, id] : CBalloonShapeTable::GetEntries()) {
    const std::string report =
        velmora_test::FirstCompileReport("CreateBalloon(name = \"b\", shape = \"" + name + "\");");
    EXPECT_EQ(report, CBalloonOutline::HasBuilder(id) ? "no fatal error" : "Sintax Error 20508-616")
        << name;
  }
}

// The keywords reach the balloon; padding "10,20" is left and right 10, top and bottom 20;
// "text_enter" = "None" never shows the text, though the balloon appears.
TEST(BalloonCreateTest, KeywordsReachTheBalloon) {
  velmora_test::CStageRunner runner;
  CStage& stage = StartBalloonScene(
      runner,
      "CreateBalloon(name = \"a\", shape = \"Rectangle\", tail = 450, seed = 7, padding = "
      "\"10,20\", text = \"A\"); CreateBalloon(name = \"b\", text_enter = \"None\", padding = "
      "\"1,2,3,4\", text = \"A\"); Enter(to = \"a\"); Enter(to = \"b\");");
  CBalloon& a = BalloonOf(stage, "a");
  EXPECT_EQ(a.GetPadding(), (CBalloonPadding{10, 20, 10, 20}));
  EXPECT_TRUE(a.HasSeed());
  EXPECT_EQ(a.GetSeed(), 7);
  EXPECT_EQ(a.GetShapeId(), 9);
  ASSERT_NE(a.FindTextChild(), nullptr);
  EXPECT_TRUE(a.FindTextChild()->IsShown());
  CBalloon& b = BalloonOf(stage, "b");
  EXPECT_EQ(b.GetPadding(), (CBalloonPadding{1, 3, 2, 4}));
  EXPECT_EQ(b.GetShapeId(), 16);  // "PolyRect" by default
  ASSERT_NE(b.FindTextChild(), nullptr);
  runner.RunFrames(16, 10);
  EXPECT_FALSE(b.FindTextChild()->IsShown());
  runner.manager.Shutdown();
}

// "text_ox" adds a SetOrigin of "<name>/Text", kept in place, after the balloon's own trailing
// instructions.
TEST(BalloonCreateTest, TextOriginFollowsTheBalloon) {
  velmora_test::CStageRunner runner;
  CStage& stage = StartBalloonScene(
      runner, "CreateBalloon(name = \"b\", x = 40, text = \"AB\", text_ox = \"Right\");");
  CText* text = BalloonOf(stage, "b").FindTextChild();
  ASSERT_NE(text, nullptr);
  int width = 0;
  int height = 0;
  text->GetSize(width, height);
  double ox = 0.0, oy = 0.0;
  text->GetOrigin(ox, oy);
  EXPECT_EQ(ox, width - 1);
  EXPECT_EQ(oy, 0.0);
  runner.manager.Shutdown();
}

// The demo's balloon scene runs to its end without a box: the balloon appears with its text,
// which types out, and a key ends the scene.
TEST(BalloonCreateTest, DemoBalloonScene) {
  auto& boxes = platform::headless::InstallHeadless().messageBoxes;
  boxes.Clear();
  velmora_test::WriteScriptPack("System", {{"BalloonPadding.def", "\"*Rect\", 4, 4, 2, 2"}});
  CBalloonPaddingTable::Load(CFilePath("System\\BalloonPadding.def"));
  velmora_test::CStageRunner runner;
  CStage& stage =
      runner.Start(velmora_test::ScriptStage(velmora_test::PackedDemoScene("balloon.txt")));
  CBalloon& balloon = BalloonOf(stage, "Balloon");
  EXPECT_EQ(balloon.GetSeed(), 7);
  EXPECT_EQ(balloon.GetShapeId(), 16);
  ASSERT_NE(balloon.FindTextChild(), nullptr);
  EXPECT_TRUE(balloon.FindTextChild()->IsShown());
  runner.RunFrames(16, 200);
  EXPECT_EQ(balloon.FindTextChild()->GetTypingState(), kTextTypedOut);
  runner.PressKey(0x0D);
  runner.RunFrames(16, 2);
  EXPECT_TRUE(boxes.Shown().empty());
  runner.manager.Shutdown();
  CBalloonPaddingTable::Clear();
}

}  // namespace balloon_create_tests
