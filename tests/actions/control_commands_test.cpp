// The Create commands of the script-run and interactive decors, the control-group commands, the
// opacity tween with the Create commands' "alpha", and the demo's button scene.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "actions/create_instructions.h"
#include "decor/core/action.h"
#include "decor/core/node.h"
#include "decor/core/stage.h"
#include "decor/library/controls/button.h"
#include "decor/library/controls/button_ex.h"
#include "decor/library/controls/slider.h"
#include "decor/library/opaque_action.h"
#include "platform/window_messages.h"
#include "raster/surface.h"
#include "script/compiler/code_block.h"
#include "script/compiler/module_cache.h"
#include "script/compiler/module_scope.h"
#include "script/compiler/statement_instructions.h"
#include "tests/decor/library/control_scenes.h"
#include "tests/fatal_reports.h"
#include "tests/support/script_packs.h"
#include "tests/support/stage_runner.h"

namespace {

using CLines = std::vector<std::string>;

// Compiles the module text (LF line ends) in a pack of its own; the boxes a failing compile
// shows, or {"no fatal error"}.
CLines ModuleReports(const std::string& text) {
  static int packs = 0;
  const std::string folder = "Controls" + std::to_string(++packs);
  velmora_test::WriteScriptPack(folder, {{"Main.txt", velmora_test::WithCrLf(text)}});
  CModuleTable table;
  return velmora_test::FatalReports([&] { table.GetModule(CFilePath(folder + "\\Main.txt")); });
}

// The prototype the first create instruction of "motion Main() { <body> }" holds.
template <class Decor>
void WithPrototype(const std::string& body, const std::function<void(const Decor&)>& check) {
  static int packs = 0;
  const std::string folder = "ControlProto" + std::to_string(++packs);
  velmora_test::WriteScriptPack(folder, {{"Main.txt", "motion Main() { " + body + " }"}});
  CModuleTable table;
  const CCodeBlock& block =
      *table.GetModule(CFilePath(folder + "\\Main.txt"))->GetGlobalScope().GetMethod("Main");
  for (int i = 0; i < block.GetInstructionCount(); ++i) {
    const CInstructionRoot* instruction = block.GetEntry(i).GetInstruction();
    if (instruction != nullptr && instruction->GetKind() == kKindCreateDecor) {
      check(static_cast<const Decor&>(
          static_cast<const CCreateDecorInstruction&>(*instruction).GetPrototype()));
      return;
    }
  }
  ADD_FAILURE() << "no create instruction in " << body;
}

class ControlCommandsTest : public ::testing::Test {
 protected:
  velmora_test::CStageRunner runner;
};

}  // namespace

// What the commands refuse when they are compiled: a "tab" word other than "Invalid", a Hit
// without its size (the percent defaults are no size), a slider "direction" other than the two
// words (the horizontal one spelled "Horizonal"), and the context commands inside a class
// constructor, which may not act on the context.
TEST_F(ControlCommandsTest, CompileRefusals) {
  struct CCase {
    const char* module;
    const char* report;
  };
  const CCase kCases[] = {
      {"motion Main() { CreateButton(name = \"b\", tab = \"None\"); }", "Sintax Error 20512-595"},
      {"motion Main() { CreateButton(name = \"b\", tab = 1.5); }", "Sintax Error 20512-602"},
      {"motion Main() { CreateHit(name = \"h\"); }", "Sintax Error 20508-563"},
      {"motion Main() { CreateHit(name = \"h\", w = 10); }", "Sintax Error 20508-566"},
      {"motion Main() { CreateHit(name = \"h\", w = 10, h = 50%); }", "Sintax Error 20508-566"},
      {"motion Main() { CreateButtonEx(name = \"b\", tab = \"None\"); }", "Sintax Error 20512-595"},
      {"motion Main() { CreateSlider(name = \"s\", tab = \"None\"); }", "Sintax Error 20512-595"},
      {"motion Main() { CreateSlider(name = \"s\", direction = \"Horizontal\"); }",
       "Sintax Error 20508-612"},
      {"motion Main() { CreateSlider(name = \"s\", direction = \"vertical\"); }",
       "Sintax Error 20508-612"},
      {"class C { method C() { Request(to = \"x\"); } }", "Sintax Error 20510-257"},
      {"class C { method C() { Focus(to = \"x\"); } }", "Sintax Error 20510-257"},
  };
  for (const CCase& c : kCases) {
    const CLines reports = ModuleReports(c.module);
    EXPECT_EQ(reports.empty() ? std::string() : reports.front(), c.report) << c.module;
  }
  EXPECT_EQ(ModuleReports("motion Main() { CreateHit(name = \"h\", w = 10, h = 5); }"),
            CLines{"no fatal error"});
}

// "tab": an int places the button in the tab order, "Invalid" keeps it out (index 0).
TEST_F(ControlCommandsTest, TabValues) {
  WithPrototype<CButton>("CreateButton(name = \"b\", tab = \"Invalid\");", [](const CButton& b) {
    EXPECT_FALSE(b.IsTabValid());
    EXPECT_EQ(const_cast<CButton&>(b).GetTabIndex(), 0);
  });
  WithPrototype<CButton>("CreateButton(name = \"b\", tab = 7, group = \"g\");",
                         [](const CButton& b) {
                           EXPECT_TRUE(b.IsTabValid());
                           EXPECT_EQ(const_cast<CButton&>(b).GetTabIndex(), 7);
                           EXPECT_EQ(b.GetGroups(), "g");
                         });
}

// A slider "direction" word in a line with a variable is checked only when the line runs: the
// module compiles, and the run ends with the error a line of constants gives (then the report of
// the run that it ended).
TEST_F(ControlCommandsTest, SliderDirectionOfAVariableLineFailsWhenRun) {
  const std::string script =
      "motion Main() { int $top = 100; wait 10;"
      " CreateSlider(name = \"s\", max = $top, direction = \"Horizontal\"); }";
  EXPECT_EQ(ModuleReports(script), CLines{"no fatal error"});
  velmora_test::CStageRunner local;
  local.Start(velmora_test::ScriptStage(script));
  const CLines reports = velmora_test::FatalReports([&] { local.RunFrames(10, 2); });
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front(), "Sintax Error 20508-612");
}

// Every keyword of CreateSlider reaches the prototype; "Vertical" makes it vertical. Without
// keywords it is a horizontal slider over 0..0 with pitch 1.
TEST_F(ControlCommandsTest, SliderKeywords) {
  WithPrototype<CSlider>(
      "CreateSlider(name = \"s\", tab = 3, group = \"g\", notify = \"..,a/*\", min = -5,"
      " max = 50, init = 7, pitch = 2, snap = 10, page = 4, reverse = true,"
      " direction = \"Vertical\", length = 120);",
      [](const CSlider& slider) {
        const CSliderRange& range = slider.GetRange();
        EXPECT_EQ(slider.GetKind(), 3015);
        EXPECT_EQ(const_cast<CSlider&>(slider).GetTabIndex(), 3);
        EXPECT_EQ(slider.GetGroups(), "g");
        EXPECT_EQ(slider.GetNotify(), "..,a/*");
        EXPECT_EQ((std::vector<int>{range.min, range.max, range.init, range.pitch, range.page,
                                    range.snap, range.length}),
                  (std::vector<int>{-5, 50, 7, 2, 4, 10, 120}));
        EXPECT_TRUE(slider.IsVertical());
        EXPECT_TRUE(slider.IsReverse());
      });
  WithPrototype<CSlider>("CreateSlider(name = \"s\");", [](const CSlider& slider) {
    const CSliderRange& range = slider.GetRange();
    EXPECT_EQ((std::vector<int>{range.min, range.max, range.init, range.pitch, range.page,
                                range.snap, range.length}),
              (std::vector<int>{0, 0, 0, 1, 0, 0, 0}));
    EXPECT_FALSE(slider.IsVertical());
    EXPECT_FALSE(slider.IsReverse());
    EXPECT_TRUE(slider.IsTabValid());
  });
}

// Every keyword of CreateButtonEx reaches the prototype: the Button's, the four pictures and the
// sound (resolved as files), the target and the order with its arguments.
TEST_F(ControlCommandsTest, ButtonExKeywords) {
  WithPrototype<CButtonEx>(
      "CreateButtonEx(name = \"b\", tab = \"Invalid\", group = \"m\", press_begin = 500,"
      " press_cycle = 100, normal = \"n.png\", focus = \"f.png\", down = \"d.png\","
      " invalid = \"i.png\", sound = \"c.wav\", target = \"menu/*\","
      " order = @Go(to = 3));",
      [](const CButtonEx& button) {
        const CButtonExLooks& looks = button.GetLooks();
        EXPECT_EQ(button.GetKind(), 3006);
        EXPECT_FALSE(button.IsTabValid());
        EXPECT_EQ(button.GetGroups(), "m");
        EXPECT_EQ(button.GetPressBegin(), 500);
        EXPECT_EQ(button.GetPressCycle(), 100);
        const std::vector<std::string> names = {looks.normal.GetRawName(), looks.focus.GetRawName(),
                                                looks.down.GetRawName(), looks.invalid.GetRawName(),
                                                looks.sound.GetRawName()};
        for (size_t i = 0; i < names.size(); ++i) {
          static const char* const kEnds[] = {"n.png", "f.png", "d.png", "i.png", "c.wav"};
          const std::string end = kEnds[i];
          EXPECT_TRUE(names[i].size() >= end.size() &&
                      names[i].compare(names[i].size() - end.size(), end.size(), end) == 0)
              << names[i];
        }
        EXPECT_EQ(button.GetTarget(), "menu/*");
        EXPECT_EQ(button.GetOrder().ToString(), "@Go(to=3)");
      });
  // Without keywords: no pictures, no sound, no order.
  WithPrototype<CButtonEx>("CreateButtonEx(name = \"b\");", [](const CButtonEx& button) {
    EXPECT_TRUE(button.GetLooks().normal.GetRawName().empty());
    EXPECT_TRUE(button.GetLooks().sound.GetRawName().empty());
    EXPECT_TRUE(button.GetOrder().GetName().empty());
    EXPECT_EQ(button.GetPressBegin(), 0);
  });
}

// A sub-stage created without "begin" runs its script from "Main".
TEST_F(ControlCommandsTest, SubStageStartsAtMain) {
  runner.Start(velmora_test::ScriptStage(
      "motion Main() { CreateSubStage(name = \"s\", script = \"Sub.txt\"); }",
      {{"Sub.txt",
        "motion Main() { Note(v = \"sub\"); } motion Other() { Note(v = \"other\"); }"}}));
  runner.RunFrame(16);
  ASSERT_FALSE(runner.notes.empty());
  EXPECT_EQ(velmora_test::NoteNames(runner.notes).front(), "sub");
}

// The buttons of "menu" take input only while "menu" is a current group: another group set
// leaves them out, pushing "menu" brings them in, popping restores the group before. A pop
// with nothing pushed changes nothing. Regrouping a started button follows the current group.
TEST_F(ControlCommandsTest, ControlGroups) {
  CStage& stage = runner.Start(velmora_test::ControlScene(
      "CreateButton(name = \"m\", group = \"menu\", class = @LogButton());"
      " Enter(to = \"m\", subject = \"Group\");"
      " SetControlGroup(group = \"menu\"); PopControlGroup(); wait 100;"
      " SetControlGroup(group = \"game\"); wait 100;"
      " PushControlGroup(group = \"menu\"); wait 100;"
      " PopControlGroup();"));
  auto& button = static_cast<CButton&>(*stage.GetRootDecor()->FindDescendant("m"));
  std::vector<bool> pressable;
  for (int step = 0; step < 4; ++step) {
    const int pressed = runner.Click(120, 110);
    runner.SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(120, 110));
    pressable.push_back(pressed == 1 && !button.IsGroupInactive());
    runner.RunFrame(100);
  }
  EXPECT_EQ(pressable, (std::vector<bool>{true, false, true, false}));
  // A started button moved into the current group ("game") takes input again, and out of it
  // no longer.
  button.SetGroups("x, game");
  EXPECT_FALSE(button.IsGroupInactive());
  button.SetGroups("menu");
  EXPECT_TRUE(button.IsGroupInactive());
}

// An opacity tween of 0 ms sets its end as the decor takes it and leaves nothing running; a
// timed one runs its time, a relative one adds to the start (clamped by the decor).
TEST(OpaqueActionTest, Tweens) {
  struct CCase {
    unsigned time;
    double start;
    double alpha;
    bool relative;
    unsigned stepped;
    double opacity;
    bool running;
  };
  constexpr CCase kCases[] = {
      {0, 1.0, 0.5, false, 0, 0.5, false},     {100, 1.0, 0.5, false, 50, 0.75, true},
      {100, 1.0, 0.5, false, 100, 0.5, false}, {100, 0.8, 0.5, true, 100, 1.0, false},
      {100, 0.8, 0.5, true, 99, 1.0, true},
  };
  for (const CCase& c : kCases) {
    CNode decor(0, 0, 0);
    decor.Start();
    decor.SetOpacity(c.start);
    COpaqueAction fade(c.time, c.alpha, c.relative, nullptr);
    decor.RunAction(fade);
    if (c.stepped > 0) decor.StepActions(c.stepped);
    EXPECT_DOUBLE_EQ(decor.GetOpacity(), c.opacity) << c.time << " " << c.stepped;
    EXPECT_EQ(decor.IsActionRunning(kChannelOpaque), c.running) << c.time << " " << c.stepped;
  }
  // "Intact" keeps the opacity and still takes its time.
  CNode decor(0, 0, 0);
  decor.Start();
  decor.SetOpacity(0.3);
  CVariant intact;
  intact.SetString("Intact");
  COpaqueAction keep(200, nullptr, intact, false);
  decor.RunAction(keep);
  decor.StepActions(100);
  EXPECT_DOUBLE_EQ(decor.GetOpacity(), 0.3);
  EXPECT_EQ(decor.GetRestActionTime(kChannelOpaque), 100u);
}

// A picture created with "alpha" 50 % is drawn half transparent from its first frame.
TEST_F(ControlCommandsTest, CreateImageAlpha) {
  CStage& stage = runner.Start(velmora_test::ControlScene(
      "CreateImage(name = \"p\", image = \"b.png\", x = 100, y = 100, alpha = 50%);"
      " Enter(to = \"p\");"));
  EXPECT_DOUBLE_EQ(stage.GetRootDecor()->FindDescendant("p")->GetOpacity(), 0.5);
  EXPECT_FALSE(stage.GetRootDecor()->FindDescendant("p")->IsActionRunning(kChannelOpaque));
  CSurface screen;
  ASSERT_EQ(screen.CreateFilled(800, 600, 0), CSurface::kOk);
  runner.DrawFrame(screen);
  // Black at half opacity over the white stage.
  const uint32_t pixel = screen.GetPixel(150, 120);
  EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0x80, 1);
  EXPECT_EQ(screen.GetPixel(50, 50) & 0xFFFFFFu, 0xFFFFFFu);
}

// The demo's button scene: clicking its button (press and release on it) ends the program.
TEST_F(ControlCommandsTest, DemoButtonScene) {
  std::ifstream file(VELMORA_TEST_SOURCE_DIR "/../demo/scenes/button.txt", std::ios::binary);
  ASSERT_TRUE(file.good());
  std::stringstream text;
  text << file.rdbuf();
  int stops = 0;
  const CStopRequestHook kept = SetStopRequestHook([&stops] { ++stops; });
  runner.Start(velmora_test::ScriptStage(velmora_test::WithCrLf(text.str()),
                                         {{"Button.png", velmora_test::OpaquePng(100, 40)}}));
  runner.RunFrame(16);
  runner.shell.cursorX = 400;
  runner.shell.cursorY = 300;
  runner.SendMessage(platform::WM_MOUSEMOVE, 0, platform::MakeLParam(400, 300));
  EXPECT_EQ(runner.Click(400, 300), 1);
  EXPECT_EQ(stops, 0);
  runner.SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(400, 300));
  EXPECT_EQ(stops, 1);
  SetStopRequestHook(kept);
}

// The demo's ButtonEx scene, from "Main" as the packed-script tests run it and from "TitleMain"
// as a game's title menu: the highlight fades in under the pointer, a click beside the button does
// nothing, a click on it ends the program.
TEST_F(ControlCommandsTest, DemoButtonExScene) {
  // Pictures stored plain, as the game's packer stores them: the state pictures read their size
  // from a stream of the member, which takes the bytes as stored.
  velmora_test::WriteScriptPack(
      "ButtonExScene",
      {{"Main.txt",
        velmora_test::PackedScriptText(VELMORA_TEST_SOURCE_DIR "/../demo/scenes/button_ex.txt")},
       {"Normal.png", velmora_test::OpaquePng(100, 40)},
       {"Highlight.png", velmora_test::OpaquePng(100, 40)}},
      false);
  for (const char* entry : {"Main", "TitleMain"}) {
    SCOPED_TRACE(entry);
    velmora_test::CStageRunner scene;
    int stops = 0;
    const CStopRequestHook kept = SetStopRequestHook([&stops] { ++stops; });
    CStage& stage = scene.Start(
        std::make_unique<CStage>(CFilePath("ButtonExScene\\Main.txt"), CCommandValue(entry)));
    scene.RunFrame(10);
    CDecor* highlight = stage.GetRootDecor()->FindDescendant("Quit/Highlight");
    ASSERT_NE(highlight, nullptr);
    scene.shell.cursorX = 400;
    scene.shell.cursorY = 300;
    scene.SendMessage(platform::WM_MOUSEMOVE, 0, platform::MakeLParam(400, 300));
    scene.RunFrames(10, 10);
    EXPECT_DOUBLE_EQ(highlight->GetOpacity(), 1.0);
    EXPECT_EQ(scene.Click(300, 300), 0);
    scene.SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(300, 300));
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(scene.Click(400, 300), 1);
    scene.SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(400, 300));
    EXPECT_EQ(stops, 1);
    SetStopRequestHook(kept);
  }
}
