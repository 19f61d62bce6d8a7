// The commands that change a decor's state at once and the picture parameter objects, run by
// stage and object scripts on a running stage.

#include <gtest/gtest.h>

#include "actions/decor_state_commands.h"
#include "decor/core/decor.h"
#include "decor/core/node.h"
#include "decor/core/picture_decor.h"
#include "decor/library/controls/control.h"
#include "decor/library/image.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/fatal_reports.h"
#include "tests/support/stage_runner.h"

namespace {

using CLines = std::vector<std::string>;

// Starts a stage whose Main creates the 256 x 64 pictures "a", "b" and "c" (all at depth 0, in
// that order) and then runs the body; classes follow the motion.
CDecor& StartScene(velmora_test::CStageRunner& runner, const std::string& body,
                   const std::string& classes = {}) {
  CSurface sheet;
  sheet.CreateFilled(256, 64, 0xFF204080u);
  std::vector<unsigned char> png;
  EncodePng(sheet, png);
  CStage& stage = runner.Start(velmora_test::ScriptStage(
      "motion Main() { CreateImage(name = \"a\", image = \"P.png\"); CreateImage(name = \"b\", "
      "image = \"P.png\"); CreateImage(name = \"c\", image = \"P.png\"); " +
          body + " } " + classes,
      {{"P.png", std::string(png.begin(), png.end())}}));
  return *stage.GetRootDecor();
}

std::vector<std::string> ZOrder(CDecor& root) {
  std::vector<std::string> names;
  for (CDecor* child : root.GetZOrder()) names.push_back(child->GetName());
  return names;
}

CFlipInterface& Flip(CDecor& root, const char* name) {
  return *root.FindByPath(name)->GetFlipInterface();
}

}  // namespace

// SetDepth: the same depth (relative 0) brings a decor to the front of its depth group; a
// higher depth puts it behind every decor of a lower or equal one.
TEST(StateCommandsTest, SetDepthOrders) {
  struct CCase {
    const char* body;
    CLines order;
  };
  const CCase kCases[] = {
      {"", {"a", "b", "c"}},
      {"SetDepth(to = \"a\", relative = true);", {"b", "c", "a"}},
      {"SetDepth(to = \"a\", z = 5); SetDepth(to = \"b\", z = -1, relative = true);",
       {"b", "c", "a"}},
      {"SetDepth(to = \"c\", z = -2);", {"c", "a", "b"}},
  };
  for (const CCase& c : kCases) {
    velmora_test::CStageRunner runner;
    EXPECT_EQ(ZOrder(StartScene(runner, c.body)), c.order) << c.body;
  }
}

// SetFlip sets only the axes given a bool; "Intact" or leaving one out keeps it. Any other
// value is refused when the script compiles.
TEST(StateCommandsTest, SetFlipAxes) {
  velmora_test::CStageRunner runner;
  CDecor& root = StartScene(
      runner,
      "SetFlip(to = \"a\", flip_h = true, flip_v = true); SetFlip(to = \"a\", flip_h = false); "
      "SetFlip(to = \"b\", flip_v = true, flip_h = \"Intact\");");
  EXPECT_FALSE(Flip(root, "a").GetFlipH());
  EXPECT_TRUE(Flip(root, "a").GetFlipV());
  EXPECT_FALSE(Flip(root, "b").GetFlipH());
  EXPECT_TRUE(Flip(root, "b").GetFlipV());
}

// Delete "*" removes every child of the script's decor; in an object's method without "to"
// it removes the object itself. Rename onto a taken name changes nothing.
TEST(StateCommandsTest, DeleteAndRename) {
  {
    velmora_test::CStageRunner runner;
    CDecor& root = StartScene(runner, "CreateObject(name = \"o\", class = @Box());",
                              "class Box { method Box() {} method Go() { Delete(); } }");
    ASSERT_NE(root.FindDescendant("o"), nullptr);
    root.SendMessageTo("o", NamedMessage("Go"));
    EXPECT_EQ(root.FindDescendant("o"), nullptr);
  }
  {
    velmora_test::CStageRunner runner;
    EXPECT_TRUE(ZOrder(StartScene(runner, "Delete(to = \"*\");")).empty());
  }
  velmora_test::CStageRunner runner;
  CDecor& root = StartScene(runner,
                            "Rename(old = \"a\", new = \"b\"); "
                            "Rename(old = \"c\", new = \"d\"); Delete(to = \"b\");");
  EXPECT_EQ(ZOrder(root), CLines({"a", "d"}));
}

// SetSource builds the rectangle from x, y, w, h and the image shows that cell; SetChip moves
// a 64 x 32 cell to column 2, row 1.
TEST(StateCommandsTest, SourceAndChip) {
  velmora_test::CStageRunner runner;
  CDecor& root = StartScene(
      runner,
      "SetSource(to = \"a\", x = 10, y = 20, w = 30, h = 40); SetSource(to = \"b\", w = 64, "
      "h = 32); SetChip(to = \"b\", x = 2, y = 1);");
  const CIntRect a = static_cast<CImage*>(root.FindByPath("a"))->GetCell();
  EXPECT_EQ(CLines({std::to_string(a.left), std::to_string(a.top), std::to_string(a.right),
                    std::to_string(a.bottom)}),
            CLines({"10", "20", "40", "60"}));
  const CIntRect b = static_cast<CImage*>(root.FindByPath("b"))->GetCell();
  EXPECT_EQ(CLines({std::to_string(b.left), std::to_string(b.top), std::to_string(b.right),
                    std::to_string(b.bottom)}),
            CLines({"128", "32", "192", "64"}));
}

// FlipDirection follows the watched decor's direction of motion every step: mirrored while it
// moves left, upside down while it moves down (straight left, -180 or 180, is not down); a
// target that does not exist stops the script.
TEST(StateCommandsTest, FlipDirectionFollowsMotion) {
  velmora_test::CStageRunner runner;
  CDecor& root =
      StartScene(runner,
                 "FlipDirection(to = \"a\", target = \"a\", flip_h = true, flip_v = true); "
                 "Move(to = \"a\", x = -100, time = 100);");
  runner.RunFrame(10);
  EXPECT_TRUE(Flip(root, "a").GetFlipH());
  EXPECT_FALSE(Flip(root, "a").GetFlipV());
  struct CCase {
    double direction;
    bool flipH;
    bool flipV;
  };
  constexpr CCase kCases[] = {{0, false, false},  {90, false, false},  {90.5, true, false},
                              {180, true, false}, {-180, true, false}, {-1, false, true},
                              {-90, false, true}, {-90.5, true, true}};
  for (const CCase& c : kCases) {
    root.FindByPath("a")->SetMoveDirection(c.direction);
    runner.RunFrame(10);
    EXPECT_EQ(Flip(root, "a").GetFlipH(), c.flipH) << c.direction;
    EXPECT_EQ(Flip(root, "a").GetFlipV(), c.flipV) << c.direction;
  }
  EXPECT_EQ(velmora_test::FatalReports([&] {
              root.RunActionOn("b",
                               *std::make_unique<CFlipDirectionParameter>("missing", true, false));
            }),
            CLines{"Internal Error 20350-35"});
}

// SetHitMode with an unknown word is refused at compile time; SetBlend on a node (no blend
// interface) is ignored.
TEST(StateCommandsTest, CompileChecksAndIgnoredRequests) {
  const CLines reports = velmora_test::FatalReports([] {
    velmora_test::CStageRunner runner;
    StartScene(runner, "SetHitMode(to = \"a\", hit = \"Box\");");
  });
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front(), "Sintax Error 20505-1406");
  CNode node(0, 0, 0);
  CSetBlendInstruction blend(3);
  node.RunAction(blend);
  EXPECT_EQ(node.GetBlendInterface(), nullptr);
}
