// The snapshot decor: nothing before "Snapshot", the whole stage as presented, one named decor
// in its parent's space, a still kept until the next "Snapshot", and a missing target.

#include <gtest/gtest.h>

#include "decor/library/snapshot.h"
#include "script/values/command_value.h"
#include "tests/decor/library/group_test_support.h"
#include "tests/fatal_reports.h"
#include "tests/support/golden_pictures.h"

using decor_test::AddShown;
using decor_test::CTestScreen;
using group_test::CContextScreen;
using group_test::RunFrame;

namespace {

CVariant SnapshotMessage(const std::string& target = std::string()) {
  CCommandValue command("Snapshot");
  if (!target.empty()) command.AddStringParam("target", target);
  CVariant message;
  message.SetCommand(command);
  return message;
}

}  // namespace

// Before "Snapshot" the decor shows nothing; without a target it captures the stage as it was
// presented (itself left out) and keeps that still while the stage changes, until the next
// "Snapshot".
TEST(SnapshotTest, CapturesThePresentedStage) {
  CContextScreen screen;
  CColor* colour = group_test::AddColor(*screen.root, "colour", 100, 50, 60, 40, CTestScreen::kRed);
  CSnapshot* snapshot = AddShown(*screen.root, "snapshot", new CSnapshot(0, 0, 5, 1, 0));
  RunFrame(screen);
  CIntRect bounds(1, 1, 2, 2);
  snapshot->GetDrawBounds(bounds);
  EXPECT_TRUE(bounds.IsEmpty());
  EXPECT_EQ(screen.Differences({{CIntRect(0, 0, 800, 600), CTestScreen::kWhite},
                                {CIntRect(100, 50, 160, 90), CTestScreen::kRed}}),
            "");

  snapshot->ReceiveMessage(SnapshotMessage());
  EXPECT_EQ(snapshot->GetCaptureRect(), CIntRect(0, 0, 800, 600));
  const CSurface& picture = *snapshot->GetSurface();
  EXPECT_EQ(velmora_test::PictureDifference(picture, screen.screen, 0x00FFFFFFu), "");

  colour->SetPosition(300, 300);
  snapshot->SetVisible(false, false);
  RunFrame(screen);
  EXPECT_EQ(picture.GetPixel(110, 60), CTestScreen::kRed);
  EXPECT_EQ(picture.GetPixel(310, 310), CTestScreen::kWhite);
  snapshot->ReceiveMessage(SnapshotMessage());
  EXPECT_EQ(picture.GetPixel(110, 60), CTestScreen::kWhite);
  EXPECT_EQ(picture.GetPixel(310, 310), CTestScreen::kRed);
}

// A shown snapshot draws its still at its own place; the capture of a named decor is drawn in
// that decor's parent's space, over what the picture held before.
TEST(SnapshotTest, ShowsANamedDecorInItsParentsSpace) {
  CContextScreen screen;
  CDecor* group = AddShown(*screen.root, "group", new CNode(300, 300, 0));
  group_test::AddColor(*group, "child", 10, 10, 20, 20, CTestScreen::kRed);
  CSnapshot* snapshot = AddShown(*screen.root, "snapshot", new CSnapshot(500, 0, 5, 1, 0));
  snapshot->ReceiveMessage(SnapshotMessage("group/child"));
  const CSurface& picture = *snapshot->GetSurface();
  EXPECT_EQ(picture.GetPixel(15, 15) & 0x00FFFFFFu, 0xFF0000u);
  EXPECT_EQ(picture.GetPixel(5, 5), 0u);
  EXPECT_EQ(picture.GetPixel(315, 315), 0u);
  RunFrame(screen);
  EXPECT_EQ(screen.screen.GetPixel(515, 15), CTestScreen::kRed);
  EXPECT_EQ(screen.screen.GetPixel(505, 5) & 0x00FFFFFFu, 0u);
}

// A named target that cannot be found is the "Internal Error"; other messages are ignored.
TEST(SnapshotTest, MissingTarget) {
  CContextScreen screen;
  CSnapshot* snapshot = AddShown(*screen.root, "snapshot", new CSnapshot(0, 0, 0, 1, 0));
  CVariant other;
  other.SetCommand(CCommandValue("Other"));
  snapshot->ReceiveMessage(other);
  EXPECT_TRUE(snapshot->GetCaptureRect().IsEmpty());
  EXPECT_EQ(
      velmora_test::FatalReports([&] { snapshot->ReceiveMessage(SnapshotMessage("missing")); }),
      (std::vector<std::string>{"Internal Error 20336-74"}));
}
