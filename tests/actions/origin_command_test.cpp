// SetOrigin: numbers, percents and the alignment words on each axis, the saved position, the
// refusal of a word of the other axis when it runs, and the origin a Create command gives its
// decor.

#include <gtest/gtest.h>

#include "actions/origin_command.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/fatal_reports.h"
#include "tests/support/sized_node.h"
#include "tests/support/stage_runner.h"

namespace origin_tests {
namespace {

using velmora_test::CSizedNode;

CVariant Int(int v) {
  CVariant value;
  value.SetInt(v);
  return value;
}
CVariant Float(double v) {
  CVariant value;
  value.SetFloat(v);
  return value;
}
CVariant Percent(double v) {
  CVariant value;
  value.SetPercent(v);
  return value;
}
CVariant OriginWord(const char* word) {
  CVariant value;
  value.SetString(word);
  return value;
}

}  // namespace

TEST(OriginCommandTest, ValuesResolveAgainstTheSize) {
  struct CCase {
    int width;
    int height;
    CVariant ox;
    CVariant oy;
    double x;
    double y;
  };
  const CCase cases[] = {
      {100, 40, OriginWord("Right"), OriginWord("Bottom"), 99.0, 39.0},
      {100, 40, OriginWord("EvenCenter"), OriginWord("EvenMiddle"), 50.0, 20.0},
      {100, 40, OriginWord("Center"), OriginWord("Middle"), 50.0, 20.0},
      {101, 41, OriginWord("EvenCenter"), OriginWord("EvenMiddle"), 50.0, 20.0},
      {101, 41, OriginWord("Center"), OriginWord("Middle"), 50.5, 20.5},
      {0, 0, OriginWord("Right"), OriginWord("Bottom"), 0.0, 0.0},
      {100, 40, OriginWord("Left"), OriginWord("Top"), 0.0, 0.0},
      {100, 40, Int(-3), Float(2.25), -3.0, 2.25},
      {100, 40, Percent(25.0), Percent(150.0), 25.0, 60.0},
      {100, 40, OriginWord("Intact"), OriginWord("Intact"), 7.0, 8.0},
  };
  for (const CCase& c : cases) {
    CSizedNode node(0, 0, c.width, c.height);
    node.SetOrigin(7.0, 8.0);
    CSetOriginInstruction(c.ox, c.oy, false).Apply(node);
    double x = 0.0;
    double y = 0.0;
    node.GetOrigin(x, y);
    EXPECT_EQ(x, c.x) << c.width;
    EXPECT_EQ(y, c.y) << c.height;
  }
}

// With save the decor moves by the change of origin, so its picture stays on the screen.
TEST(OriginCommandTest, SaveKeepsThePictureInPlace) {
  for (const bool save : {true, false}) {
    CSizedNode node(0, 0, 100, 40);
    node.SetPosition(10.0, 20.0);
    node.SetOrigin(4.0, 0.0);
    CSetOriginInstruction(OriginWord("Center"), Int(10), save).Apply(node);
    double x = 0.0;
    double y = 0.0;
    node.GetPosition(x, y);
    EXPECT_EQ(x, save ? 56.0 : 10.0);
    EXPECT_EQ(y, save ? 30.0 : 20.0);
  }
}

// A word of the other axis, or a value of another kind, stops the script when it runs.
TEST(OriginCommandTest, WrongValuesFailWhenApplied) {
  CSizedNode node(0, 0, 100, 40);
  CVariant flag;
  flag.SetBool(true);
  EXPECT_EQ(velmora_test::FatalReports(
                [&] { CSetOriginInstruction(OriginWord("Middle"), Int(0), true).Apply(node); }),
            std::vector<std::string>{"Internal Error 20206-131"});
  EXPECT_EQ(
      velmora_test::FatalReports([&] { CSetOriginInstruction(Int(0), flag, true).Apply(node); }),
      std::vector<std::string>{"Internal Error 20206-120"});
}

// The origin keywords of a Create command set the new decor's origin without moving it; the
// SetOrigin command saves the position unless told not to; "ox" = "Middle" is refused when the
// script compiles.
TEST(OriginCommandTest, CreateCommandsAndTheCommandSetTheOrigin) {
  CSurface sheet;
  sheet.CreateFilled(101, 40, 0xFF204080u);
  std::vector<unsigned char> png;
  EncodePng(sheet, png);
  velmora_test::CStageRunner runner;
  CStage& stage = runner.Start(velmora_test::ScriptStage(
      "motion Main() { CreateImage(name = \"a\", image = \"P.png\", x = 5, ox = \"Center\", oy "
      "= \"Bottom\"); CreateImage(name = \"b\", image = \"P.png\"); SetOrigin(to = \"b\", ox = "
      "\"Right\"); CreateImage(name = \"c\", image = \"P.png\"); SetOrigin(to = \"c\", ox = 3, "
      "oy = 4, save = false); }",
      {{"P.png", std::string(png.begin(), png.end())}}));
  struct CCase {
    const char* name;
    double ox, oy, x, y;
  };
  constexpr CCase kCases[] = {
      {"a", 50.5, 39.0, 5.0, 0.0}, {"b", 100.0, 0.0, 100.0, 0.0}, {"c", 3.0, 4.0, 0.0, 0.0}};
  for (const CCase& c : kCases) {
    CDecor* decor = stage.GetRootDecor()->FindByPath(c.name);
    ASSERT_NE(decor, nullptr) << c.name;
    double ox = 0, oy = 0, x = 0, y = 0;
    decor->GetOrigin(ox, oy);
    decor->GetPosition(x, y);
    EXPECT_EQ(ox, c.ox) << c.name;
    EXPECT_EQ(oy, c.oy) << c.name;
    EXPECT_EQ(x, c.x) << c.name;
    EXPECT_EQ(y, c.y) << c.name;
  }
}

}  // namespace origin_tests
