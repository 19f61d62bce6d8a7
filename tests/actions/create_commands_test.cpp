// The Create commands' common part: what CreateImage appends, the values they refuse, and the
// creation instructions at run time.

#include <gtest/gtest.h>

#include "actions/create_instructions.h"
#include "actions/move_action.h"
#include "actions/tween_actions.h"
#include "decor/core/node.h"
#include "decor/library/image.h"
#include "platform/headless/headless_platform.h"
#include "script/compiler/code_block.h"
#include "script/compiler/module_cache.h"
#include "tests/fatal_reports.h"
#include "tests/support/script_packs.h"
#include "tests/support/stage_shell.h"

namespace {

using CLines = std::vector<std::string>;

// Compiles "motion Main() { <body> }" in a pack of its own (no host: compiler mode 0).
const CCodeBlock& CompileMain(CModuleTable& table, const std::string& body) {
  static int packs = 0;
  const std::string folder = "Create" + std::to_string(++packs);
  velmora_test::WriteScriptPack(folder, {{"Main.txt", "motion Main() { " + body + " }"}});
  return *table.GetModule(CFilePath(folder + "\\Main.txt"))->GetGlobalScope().GetMethod("Main");
}

// The first box a compile that must fail shows ("Sintax Error 20508-212").
std::string FirstRefusal(const std::string& body) {
  CModuleTable table;
  const CLines reports = velmora_test::FatalReports([&] { CompileMain(table, body); });
  return reports.empty() ? std::string() : reports.front();
}

class CreateCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::headless::InstallHeadless(); }
  velmora_test::CStageTestEnvironment environment;
};

}  // namespace

// A line with a name and an image appends the create instruction alone; an x other than the
// int 0 (a float 0 too) adds a Move aimed at the new decor's name. The prototype is a CImage
// that holds no picture.
TEST_F(CreateCommandsTest, CreateImageAppendsItsInstructions) {
  CModuleTable table;
  // A motion's body stands between the instructions of its frame.
  const int frame = CompileMain(table, "").GetInstructionCount();
  const int first = frame / 2;
  const CCodeBlock& plain = CompileMain(table, "CreateImage(name = \"a\", image = \"p.png\");");
  ASSERT_EQ(plain.GetInstructionCount(), frame + 1);
  EXPECT_EQ(plain.GetEntry(first).GetInstruction()->GetKind(), kKindCreateDecor);
  EXPECT_EQ(plain.GetEntry(first).GetTarget(), "");
  const auto& create =
      static_cast<const CCreateDecorInstruction&>(*plain.GetEntry(first).GetInstruction());
  EXPECT_EQ(create.GetName(), "a");
  EXPECT_EQ(create.GetPrototype().GetKind(), kDecorImage);
  EXPECT_EQ(static_cast<const CImage&>(create.GetPrototype()).GetHeldPicture(), nullptr);

  for (const char* x : {"10", "0.0"}) {
    const CCodeBlock& placed = CompileMain(
        table, std::string("CreateImage(name = \"a/b\", image = \"p.png\", x = ") + x + ");");
    ASSERT_EQ(placed.GetInstructionCount(), frame + 2) << x;
    EXPECT_EQ(placed.GetEntry(first + 1).GetInstruction()->GetKind(), kKindMoveAction);
    EXPECT_EQ(placed.GetEntry(first + 1).GetTarget(), "a/b");
  }
  // Scale, angle and tempo other than their defaults (an int 100 and a float 0 are not) each add
  // their tween of no time.
  struct CTrailing {
    const char* keyword;
    int kind;
  };
  constexpr CTrailing kTrailing[] = {
      {"sx = 100", kKindZoomAction},
      {"angle = 0.0", kKindRotateAction},
      {"tempo = 50%", kKindTempoAction},
  };
  for (const CTrailing& t : kTrailing) {
    const CCodeBlock& tweened = CompileMain(
        table, std::string("CreateImage(name = \"a\", image = \"p.png\", ") + t.keyword + ");");
    ASSERT_EQ(tweened.GetInstructionCount(), frame + 2) << t.keyword;
    EXPECT_EQ(tweened.GetEntry(first + 1).GetInstruction()->GetKind(), t.kind) << t.keyword;
    EXPECT_EQ(tweened.GetEntry(first + 1).GetTarget(), "a");
  }
}

// The values the Create commands refuse, each at the site of its check; the placing
// instructions not built yet are refused by name.
TEST_F(CreateCommandsTest, RefusedValues) {
  struct CCase {
    const char* line;
    const char* refusal;
  };
  const CCase kCases[] = {
      {"CreateImage(image = \"p.png\");", "Sintax Error 20508-212"},
      {"CreateImage(name = \"a\");", "Sintax Error 20508-402"},
      {"CreateImage(name = \"a\", image = \"p.png\", x = \"Left\");", "Sintax Error 20228-291"},
      {"CreateImage(name = \"a\", image = \"p.png\", y = true);", "Sintax Error 20228-325"},
      {"CreateImage(name = \"a\", image = \"p.png\", alpha = 100);", "Sintax Error 20235-129"},
      {"CreateImage(name = \"a\", image = \"p.png\", angle = \"Up\");", "Sintax Error 20242-88"},
      {"CreateImage(name = \"a\", image = \"p.png\", ox = \"Middle\");", "Sintax Error 20206-52"},
      {"CreateImage(name = \"a\", image = \"p.png\", hit = \"Box\");", "Sintax Error 20508-257"},
      {"CreateImage(name = \"a\", image = \"p.png\", propagation = 1);", "Sintax Error 20508-241"},
      {"Move(relative = \"z\");", "Sintax Error 20505-118"},
      {"Move(relative = 1);", "Sintax Error 20505-118"},
      {"Enter(effect = \"fade\");", "Sintax Error 20505-301"},
      {"Exit(effect = \"Push\");", "Sintax Error 20505-331"},
      {"Exit(subject = \"All\");", "Sintax Error 20505-309"},
      {"Enter(subject = \"All\");", "Sintax Error 20505-309"},
  };
  for (const CCase& c : kCases) EXPECT_EQ(FirstRefusal(c.line), c.refusal) << c.line;
}

// Each run of a create instruction attaches a fresh clone and starts it; a second run under the
// same name is the tree's internal error. An attach instruction hands its decor over once, and
// its copy made afterwards holds none.
TEST_F(CreateCommandsTest, CreationInstructionsAtRunTime) {
  CNode target(0, 0, 0);
  target.Start();
  CCreateDecorInstruction create("n", std::make_unique<CNode>(0, 0, 0));
  create.Execute(target);
  ASSERT_NE(target.GetChild("n"), nullptr);
  EXPECT_TRUE(target.GetChild("n")->IsStarted());
  EXPECT_EQ(velmora_test::FatalReports([&] { create.Execute(target); }),
            CLines{"Internal Error 20036-454"});

  CAttachDecorInstruction attach("m", std::make_unique<CNode>(0, 0, 0));
  attach.Execute(target);
  attach.Execute(target);
  EXPECT_NE(target.GetChild("m"), nullptr);
  EXPECT_EQ(target.GetChildren().size(), 2u);
  EXPECT_FALSE(static_cast<const CAttachDecorInstruction&>(*attach.Clone()).HoldsDecor());
  EXPECT_EQ(velmora_test::FatalReports(
                [] { CCreateDecorInstruction("", std::make_unique<CNode>(0, 0, 0)); }),
            CLines{"Internal Error 20184-31"});
}
