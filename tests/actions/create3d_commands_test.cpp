// The Create commands of the 3D stage and its decors: what each builds by default, what each
// refuses when compiled, and the 3D actions' commands run on a stage.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "decor/core/stage.h"
#include "scene3d/node3d_decor.h"
#include "scene3d/picture3d.h"
#include "scene3d/stage3d.h"
#include "tests/actions/effect_command_refusals.h"
#include "tests/support/stage_runner.h"

using effect_test::CompileLine;

namespace {

// A stage with its defaults: 800 x 600, perspective, "Flat", its origin in the middle; "w" 801
// halves to 400.
TEST(Create3DCommands, StageDefaults) {
  // One Create3DStage line and what its prototype must answer. Only the values that differ between
  // the lines have a field; the height and the hit mode are the same for all three and stand as
  // constants in the loop.
  struct SCase {
    const char* line;
    int width;
    int originX;
    int originY;
    bool orthographic;
    int render;
  };
  // Without "origin_x" the origin follows the width: 801 / 2 is 400 in whole numbers, the same as
  // for the default 800. The last line gives both origins, so 7 and 9 stand in place of the
  // halves.
  constexpr SCase kCases[] = {
      {R"(Create3DStage(name = "s");)", 800, 400, 300, false, kRender3DFlat},
      {R"(Create3DStage(name = "s", w = 801);)", 801, 400, 300, false, kRender3DFlat},
      {R"(Create3DStage(name = "s", origin_x = 7, origin_y = 9, proj = "Ortho", render = "Glow");)",
       800, 7, 9, true, kRender3DGlow},
  };
  for (const SCase& c : kCases) {
    const effect_test::CCompiledLine compiled = CompileLine(c.line);
    // The refusal is checked before the prototype, so a line that does not compile fails with its
    // report in the message. An ASSERT leaves the whole test, so the lines after it are not tried.
    ASSERT_EQ(compiled.refusal, "") << c.line;
    ASSERT_NE(compiled.prototype, nullptr) << c.line;
    // The kind has to be settled first: the static_cast below checks nothing at run time.
    ASSERT_EQ(compiled.prototype->GetKind(), kDecor3DStage);
    auto& stage = static_cast<C3DStage&>(*compiled.prototype);
    int width = 0, height = 0;
    stage.GetSize(width, height);
    EXPECT_EQ(width, c.width) << c.line;
    EXPECT_EQ(height, 600) << c.line;
    EXPECT_EQ(stage.GetOriginX(), c.originX) << c.line;
    EXPECT_EQ(stage.GetOriginY(), c.originY) << c.line;
    EXPECT_EQ(stage.IsOrthographic(), c.orthographic) << c.line;
    EXPECT_EQ(stage.GetRenderMode(), c.render) << c.line;
    EXPECT_EQ(stage.GetHitMode(), kHitDetail) << c.line;
  }
}

// Near pairs of lines show where each limit lies: "Default" is a render word for an image but not
// for a stage, and a colour's sizes pass as 100.0 and 50.0 while the int 100 is refused.
TEST(Create3DCommands, Refusals) {
  struct SCase {
    const char* line;
    const char* refusal;  // "" accepted; a prefix of the report otherwise
  };
  constexpr SCase kCases[] = {
      {R"(Create3DStage(name = "s", render = "Default");)", "Sintax Error 20508-"},
      {R"(Create3DStage(name = "s", render = "Wire");)", "Sintax Error 20508-"},
      {R"(Create3DStage(name = "s", proj = "Flat");)", "Sintax Error 20508-"},
      {R"(Create3DStage(name = "s", origin_x = "Middle");)", "Sintax Error 20508-"},
      {R"(Create3DStage(name = "s", origin_y = 1.5);)", "Sintax Error 20508-"},
      {R"(Create3DImage(name = "s/i", render = "Default");)", ""},
      {R"(Create3DImage(name = "s/i", render = "Shaded");)", "Sintax Error 20508-"},
      {R"(Create3DColor(name = "s/c", w = 100);)", "Sintax Error"},
      {R"(Create3DColor(name = "s/c", w = 100.0, h = 50.0);)", ""},
      {R"(Create3DNode(name = "s/n", sort = 3);)", ""},
      {R"(Create3DNode(name = "s/n", sort = "Yes");)", "Sintax Error 20508-"},
      {R"(Create3DNode(name = "s/n", hit = "Rect");)", "Sintax Error 20508-"},
      {R"(Create3DNode(name = "s/n", x = 10);)", "Sintax Error"},
      {R"(Create3DNode(x = 1.0);)", "Internal Error"},
      {R"(Create3DNumber(name = "s/d", align = "Middle");)", "Sintax Error 20508-"},
      {R"(Create3DAnimation(name = "s/a", sampling = "BieLinear");)", ""},
      {R"(Create3DAnimation(name = "s/a", sampling = "Linear");)", "Sintax Error"},
  };
  for (const SCase& c : kCases) {
    const std::string refusal = CompileLine(c.line).refusal;
    // An accepted line needs a comparison of its own: the empty string is a prefix of every
    // report, so the prefix test below would pass for a refused line too.
    if (c.refusal[0] == '\0') {
      EXPECT_EQ(refusal, "") << c.line;
    } else {
      // rfind from position 0 can match only at the start, which makes it a prefix test. "Sintax
      // Error 20508-" leaves the number after the dash open, and a line that compiled gives npos
      // and fails.
      EXPECT_EQ(refusal.rfind(c.refusal, 0), 0u) << c.line << ": " << refusal;
    }
  }
}

TEST(Create3DCommands, DecorDefaultsAndCommonValues) {
  // A 3D decor is hit by nothing and unsorted unless asked, unlike the 2D default "Detail".
  const effect_test::CCompiledLine plain = CompileLine(R"(Create3DNode(name = "s/n");)");
  ASSERT_NE(plain.prototype, nullptr);
  auto& node = static_cast<C3DNode&>(*plain.prototype);
  EXPECT_EQ(node.Get3DHitMode(), kHit3DNone);
  // The method's own closing instructions come on top of what a line leaves.
  const int closing = CompileLine("").instructions;
  // The difference is the create instruction alone; a node without further keywords needs nothing
  // after it.
  EXPECT_EQ(plain.instructions - closing, 1);

  // Percentages arrive as factors (50% is 0.5, 200% is 2) and angles given in degrees arrive in
  // radians (90.0 is pi / 2). All are read from the prototype itself.
  const effect_test::CCompiledLine set = CompileLine(
      "Create3DColor(name = \"s/c\", x = 1.0, y = 2.0, z = 3.0, sx = 50%, sy = 200%, "
      "sz = 100%, rx = 90.0, alpha = 25%, sort = 4, hit = \"Normal\", w = 10.0, h = 10.0);");
  ASSERT_NE(set.prototype, nullptr);
  ASSERT_EQ(set.prototype->GetKind(), kDecor3DColor);
  auto& colour = static_cast<C3DNode&>(*set.prototype);
  EXPECT_EQ(colour.GetPosition().z, 3);
  EXPECT_EQ(colour.GetScale().x, 0.5);
  EXPECT_EQ(colour.GetScale().y, 2);
  // Compared with a tolerance because the conversion to radians rounds; 0.5, 2 and 0.25 have exact
  // binary values.
  EXPECT_DOUBLE_EQ(colour.GetRotation().x, std::numbers::pi / 2);
  EXPECT_EQ(colour.GetOpacity(), 0.25);
  EXPECT_EQ(colour.Get3DHitMode(), kHit3DShape);
}

TEST(Create3DCommands, ImageRenderDefaultAndItsAlignment) {
  const effect_test::CCompiledLine image =
      CompileLine(R"(Create3DImage(name = "s/i", render = "Default", back = true);)");
  ASSERT_NE(image.prototype, nullptr);
  ASSERT_EQ(image.prototype->GetKind(), kDecor3DImage);
  auto& decor = static_cast<C3DImage&>(*image.prototype);
  EXPECT_EQ(decor.GetRenderMode(), 1);
  // "back = true" shows the back faces, so culling them must be off.
  EXPECT_FALSE(decor.GetCullBackFaces());
  // The create instruction and the alignment.
  EXPECT_EQ(image.creations, 1);
  // The alignment is appended even though this line has no "align", so an image counts 2 where the
  // plain node counts 1.
  EXPECT_EQ(image.instructions - CompileLine("").instructions, 2);
}

// Runs the script's Main on a stage and returns the named 3D decor below its root.
C3DNode& DecorOf(CStage& stage, const char* path) {
  CDecor* decor = stage.GetRootDecor()->FindDescendant(path);
  // An EXPECT, since an ASSERT can only be used in a function returning void. The test goes on
  // after a failure, so the path must name a decor that exists.
  EXPECT_NE(decor, nullptr) << path;
  EXPECT_TRUE(decor->Is3DNode()) << path;
  return static_cast<C3DNode&>(*decor);
}

TEST(Create3DCommands, ActionsRunOnTheStage) {
  velmora_test::CStageRunner runner;
  CStage& stage = runner.Start(velmora_test::ScriptStage(
      "motion Main() { Create3DStage(name = \"s\");"
      " Create3DNode(name = \"s/m\", x = 10.0, y = 20.0, z = 30.0, ry = 90.0);"
      " Create3DNode(name = \"s/r\", ry = 90.0);"
      " Move3D(to = \"s/m\", x = \"Intact\", y = 100, z = 1.5, relative = true, time = 100);"
      " Rotate3D(to = \"s/m\", ry = 180.0);"
      " Rotate3D(to = \"s/r\", ry = 180.0, relative = true);"
      " Zoom3D(to = \"s/m\", sx = 200%, sy = 200%, sz = 200%, time = 50); }"));
  // 110 ms in all, past the 100 ms of the move and the 50 ms of the zoom, so the end values are
  // read.
  runner.RunFrames(10, 11);
  const C3DNode& moved = DecorOf(stage, "s/m");
  // "Intact" keeps the 10 even though the move is relative; the other axes add to their start: 20
  // + 100 and 30 + 1.5.
  EXPECT_EQ(moved.GetPosition().x, 10);
  EXPECT_EQ(moved.GetPosition().y, 120);
  EXPECT_DOUBLE_EQ(moved.GetPosition().z, 31.5);
  // Not relative, so 180 degrees replaces the 90 the node was created with.
  EXPECT_DOUBLE_EQ(moved.GetRotation().y, std::numbers::pi);
  EXPECT_EQ(moved.GetScale().x, 2);
  EXPECT_EQ(moved.GetScale().z, 2);
  // Relative: 90 + 180 is 270 degrees, or 3 pi / 2.
  EXPECT_DOUBLE_EQ(DecorOf(stage, "s/r").GetRotation().y, 3 * std::numbers::pi / 2);
}

}  // namespace
