// The 3D actions and the alignment of 3D images: the end vectors of Move3D, Rotate3D and Zoom3D
// (absolute, relative, "Intact"), their eased steps, the refused targets, and where each
// alignment puts a 3D image's pivot.

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "actions/actions3d.h"
#include "scene3d/model3d.h"
#include "scene3d/picture3d.h"
#include "tests/fatal_reports.h"
#include "tests/scene3d/decors3d_support.h"
#include "tests/support/script_packs.h"

namespace {

using velmora_test::C3DStageFixture;

// A plain aggregate, so expected vectors can stand in constexpr case tables and in brace lists.
struct SVector {
  double x, y, z;
};

// Each axis may differ by at most four units in the last place, so expected values must be exact
// results and not rounded ones.
void ExpectVector(const CVector3& v, const SVector& expected, const std::string& what) {
  EXPECT_DOUBLE_EQ(v.x, expected.x) << what;
  EXPECT_DOUBLE_EQ(v.y, expected.y) << what;
  EXPECT_DOUBLE_EQ(v.z, expected.z) << what;
}

// Runs the action on a started 3D node whose vectors all start at `start`, for its whole time.
C3DNode& RunOn(C3DStageFixture& f, CAction& action, const CVector3& start) {
  // The node is handed to the fixture and not deleted here, so the returned reference should be
  // used only while the fixture lives.
  auto* node = new C3DNode(0);
  node->SetPosition(start);
  node->SetRotation(start);
  node->SetScale(start);
  f.Add("n", node);
  // A relative or "Intact" target is worked out from the node's present vectors, so these have to
  // be set before the action runs.
  node->RunAction(action);
  // One step of 1000 ms outlasts the 500 ms and 300 ms actions passed in; a longer action would
  // still be under way on return.
  f.Frame(1000);
  return *node;
}

TEST(Actions3DTest, MoveTakesIntactIntAndFloatTargets) {
  struct SCase {
    const char* name;
    bool relative;
    SVector end;
  };
  // From (10, 20, 30), "Intact" keeps x at 10 in both modes. Relative adds the numbers, 20 + 100 =
  // 120 and 30 + 1.5 = 31.5, while absolute takes them as they are.
  constexpr SCase kCases[] = {{"relative", true, {10, 120, 31.5}},
                              {"absolute", false, {10, 100, 1.5}}};
  for (const SCase& c : kCases) {
    C3DStageFixture f;
    CMove3DAction move(500, MakeStringVariant("Intact"), MakeIntVariant(100), MakeFloatVariant(1.5),
                       c.relative, nullptr);
    C3DNode& node = RunOn(f, move, CVector3(10, 20, 30));
    ExpectVector(node.GetPosition(), c.end, c.name);
    EXPECT_FALSE(node.IsActionRunning(kChannelMove));
  }
}

TEST(Actions3DTest, RotateAndZoomEndVectors) {
  const double pi = std::numbers::pi;
  struct SCase {
    const char* name;
    bool rotate;
    double target;
    bool relative;
    double start;
    double end;
  };
  // Rotation targets are in degrees but the node holds radians: 180 is pi, and relative to pi / 2
  // it ends at 3 * pi / 2. Relative zoom adds and does not multiply, so 1 and 2 give 3.
  const SCase kCases[] = {
      {"rotate", true, 180, false, pi / 2, pi},
      {"rotate relative", true, 180, true, pi / 2, 3 * pi / 2},
      {"zoom", false, 2, false, 1, 2},
      {"zoom relative", false, 2, true, 1, 3},
  };
  for (const SCase& c : kCases) {
    C3DStageFixture f;
    std::unique_ptr<CAction> action;
    if (c.rotate) {
      action = std::make_unique<CRotate3DAction>(300, 0, c.target, 0, c.relative, nullptr);
    } else {
      action =
          std::make_unique<CZoom3DAction>(300, c.target, c.target, c.target, c.relative, nullptr);
    }
    // Only y has a start value. For zoom, x and z begin at 0, so both modes end them at the target
    // itself, which is why the check below expects c.target there.
    C3DNode& node = RunOn(f, *action, CVector3(0, c.start, 0));
    if (c.rotate) {
      // The conversion from degrees may round, hence a tolerance instead of the near-exact
      // comparison used for zoom.
      EXPECT_NEAR(node.GetRotation().y, c.end, 1e-12) << c.name;
    } else {
      ExpectVector(node.GetScale(), {c.target, c.end, c.target}, c.name);
    }
  }
}

TEST(Actions3DTest, StepsEaseTheWholeVectorAndZeroTimeEndsAtOnce) {
  C3DStageFixture f;
  auto* node = new C3DNode(0);
  f.Add("n", node);
  CMove3DAction move(100, MakeIntVariant(100), MakeIntVariant(-50), MakeIntVariant(10), false,
                     nullptr);
  node->RunAction(move);
  f.Frame(25);
  // After 25 of 100 ms, with no easing given, each axis has gone a quarter of its way from 0: 100
  // gives 25, -50 gives -12.5 and 10 gives 2.5.
  ExpectVector(node->GetPosition(), {25, -12.5, 2.5}, "a quarter");
  EXPECT_EQ(node->GetRestActionTime(kChannelMove), 75u);
  CZoom3DAction zoom(0, 3, 3, 3, false, nullptr);
  node->RunAction(zoom);
  // No frame runs between RunAction and this check, so a zero-time action must set its end values
  // and free its channel inside RunAction.
  ExpectVector(node->GetScale(), {3, 3, 3}, "at once");
  EXPECT_FALSE(node->IsActionRunning(kChannelZoom));
}

TEST(Actions3DTest, MoveRefusesOtherTargets) {
  struct SCase {
    int axis;
    CVariant value;
    const char* report;
  };
  // Each axis reports its own code, so a case spoils one axis and leaves the other two at a valid
  // 0.
  const SCase kCases[] = {
      {0, MakeStringVariant("Keep"), "Internal Error 20146-75"},
      {1, MakePercentVariant(50), "Internal Error 20146-84"},
      {2, MakeStringVariant(""), "Internal Error 20146-93"},
  };
  for (const SCase& c : kCases) {
    C3DStageFixture f;
    CVariant targets[3] = {MakeIntVariant(0), MakeIntVariant(0), MakeIntVariant(0)};
    targets[c.axis] = c.value;
    CMove3DAction move(10, targets[0], targets[1], targets[2], false, nullptr);
    C3DNode& node = f.Add("n", new C3DNode(0));
    // The action is built outside the capture: the refusal belongs to running it, and exactly one
    // report is expected.
    EXPECT_EQ(velmora_test::FatalReports([&] { node.RunAction(move); }),
              (std::vector<std::string>{c.report}));
  }
}

TEST(Actions3DTest, AlignmentSetsTheImagePivotInsideItsBox) {
  struct SCase {
    const char* name;
    CVariant horizontal;
    CVariant vertical;
    SVector pivot;
  };
  // The picture is 200 by 100 and y runs downwards as negative, so "Right" and "Bottom" give (200,
  // -100) and 50% matches the centre. Plain numbers are taken as the pivot itself. The intact case
  // expects the centre, not the 0, 0 passed to SetPivot; z stays 7 throughout.
  const SCase kCases[] = {
      {"centre", MakeStringVariant("Center"), MakeStringVariant("Middle"), {100, -50, 7}},
      {"far", MakeStringVariant("Right"), MakeStringVariant("Bottom"), {200, -100, 7}},
      {"near", MakeStringVariant("Left"), MakeStringVariant("Top"), {0, 0, 7}},
      {"percent", MakePercentVariant(50), MakePercentVariant(50), {100, -50, 7}},
      {"numbers", MakeIntVariant(3), MakeFloatVariant(-4.5), {3, -4.5, 7}},
      {"intact", MakeStringVariant("Intact"), MakeStringVariant("Intact"), {100, -50, 7}},
  };
  // The count gives a repeated run of this test in the same process a fresh folder.
  static int packs = 0;
  const std::string folder = "Align3D" + std::to_string(++packs);
  velmora_test::WriteScriptPack(folder,
                                {{"pic.png", velmora_test::PngOfColour(200, 100, 0xFF808080u)}});
  for (const SCase& c : kCases) {
    C3DStageFixture f;
    auto* image =
        new C3DImage(0, CFilePath(folder + "\\pic.png"), CModel3D::kRenderDefault, 1, false);
    image->SetPivot(CVector3(0, 0, 7));
    f.Add("i", image);
    CAlign3DImageInstruction align(c.horizontal, c.vertical, false);
    image->RunAction(align);
    ExpectVector(image->GetPivot(), c.pivot, c.name);
    // With the save flag off, only the pivot may change; the position stays at the origin.
    ExpectVector(image->GetPosition(), {0, 0, 0}, c.name);
  }
}

TEST(Actions3DTest, AlignmentWithSaveKeepsThePictureInPlace) {
  C3DStageFixture f;
  const std::string folder = "AlignSave3D";
  velmora_test::WriteScriptPack(folder,
                                {{"pic.png", velmora_test::PngOfColour(200, 100, 0xFF808080u)}});
  auto& image = f.Add(
      "i", new C3DImage(0, CFilePath(folder + "\\pic.png"), CModel3D::kRenderDefault, 1, false));
  image.SetPosition(CVector3(0, 0, 199));
  f.Frame();
  // The four values are copied because GetExtent gives a pointer, and the later frame could change
  // what it points to.
  const std::vector<double> before(f.stage->GetScene().GetExtent(),
                                   f.stage->GetScene().GetExtent() + 4);
  CAlign3DImageInstruction align(MakeStringVariant("Right"), MakeStringVariant("Bottom"), true);
  image.RunAction(align);
  // The pivot goes from the centre (100, -50) to (200, -100). Adding that difference of (100, -50)
  // to the position cancels the shift, so the extents before and after must be equal.
  ExpectVector(image.GetPosition(), {100, -50, 199}, "moved by the pivot's change");
  f.Frame();
  const std::vector<double> after(f.stage->GetScene().GetExtent(),
                                  f.stage->GetScene().GetExtent() + 4);
  EXPECT_EQ(before, after);
}

TEST(Actions3DTest, AlignmentRefusalsAndTwoDimensionalDecors) {
  struct SCase {
    CVariant horizontal;
    CVariant vertical;
    const char* report;
  };
  // "Middle" is a vertical word and "Center" a horizontal one, so each is refused on the other
  // axis. Values of an unusable type get a different code from unknown words. The node holds no
  // picture, yet its arguments are still checked.
  const SCase kCases[] = {
      {MakeStringVariant("Middle"), MakeStringVariant("Top"), "Internal Error 20157-71"},
      {MakeBoolVariant(true), MakeStringVariant("Top"), "Internal Error 20157-78"},
      {MakeStringVariant("Left"), MakeStringVariant("Center"), "Internal Error 20157-107"},
      {MakeStringVariant("Left"), MakeColorVariant(0), "Internal Error 20157-114"},
  };
  for (const SCase& c : kCases) {
    C3DStageFixture f;
    C3DNode& node = f.Add("n", new C3DNode(0));
    CAlign3DImageInstruction align(c.horizontal, c.vertical, false);
    EXPECT_EQ(velmora_test::FatalReports([&] { node.RunAction(align); }),
              (std::vector<std::string>{c.report}));
  }
  // A 2D decor keeps its state, even for values the alignment would refuse.
  CNode plain(5, 6, 0);
  // Saving is the mode that also moves the position, so an unchanged 5, 6 shows that this decor
  // was passed over.
  CAlign3DImageInstruction align(MakeStringVariant("Nowhere"), MakeStringVariant("Nowhere"), true);
  plain.RunAction(align);
  double x = 0, y = 0;
  plain.GetPosition(x, y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
}

}  // namespace
