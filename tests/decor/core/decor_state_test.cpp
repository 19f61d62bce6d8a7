// The decor's state: clamped opacity, scale by space kind, tempo, the three transforms with
// origin and propagation, visibility and effective visibility.

#include <gtest/gtest.h>

#include "foundation/instance_number.h"
#include "tests/decor/core/decor_test_support.h"

namespace {

using decor_test::CallLog;
using decor_test::CLoggingNode;

CPoint2 MapThrough(const CTransform2D& t, double x, double y) {
  double p[2] = {x, y};
  t.TransformPoint(p);
  return CPoint2(p[0], p[1]);
}

// Opacity is clamped to 0..1, and storing the value it already has redraws nothing.
TEST(DecorState, OpacityIsClampedAndUnchangedValuesRedrawNothing) {
  struct SCase {
    double set, stored;
  };
  constexpr SCase kCases[] = {{1.5, 1.0}, {-0.2, 0.0}, {0.25, 0.25}, {1.0, 1.0}};
  for (const SCase& c : kCases) {
    CNode decor(0, 0, 0);
    decor.SetOpacity(0.5);
    decor.EndFrame();
    decor.SetOpacity(c.set);
    EXPECT_EQ(decor.GetOpacity(), c.stored) << c.set;
    EXPECT_TRUE(decor.IsDirty()) << c.set;
    decor.EndFrame();
    decor.SetOpacity(c.set);
    EXPECT_FALSE(decor.IsDirty()) << c.set;
  }
}

// Negative scale factors become 0 below space kind 500 and are kept from 500 on; a negative
// tempo becomes 0.
TEST(DecorState, ScaleBySpaceKindAndTempo) {
  CNode game(0, 0, 0);
  game.SetSpaceKind(200);
  game.SetScale(-1.0, 2.0);
  double sx, sy;
  game.GetScale(sx, sy);
  EXPECT_EQ(sx, 0.0);
  EXPECT_EQ(sy, 2.0);
  CNode engine(0, 0, 0);
  engine.SetScale(-1.0, 2.0);
  engine.GetScale(sx, sy);
  EXPECT_EQ(sx, -1.0);
  engine.SetTempo(-3.0);
  EXPECT_EQ(engine.GetTempo(), 0.0);
}

// Setting the origin to (10, 20) moves the decor's own content and every child by (-10, -20);
// the transform handed to the children does not contain the origin.
TEST(DecorState, OriginShiftsContentAndChildren) {
  CNode parent(100, 100, 0);
  auto* child = new CNode(30, 40, 0);
  parent.AddChild("child", child);
  parent.SetOrigin(10, 20);
  double ox, oy;
  parent.GetOrigin(ox, oy);
  EXPECT_EQ(ox, 10);
  EXPECT_EQ(oy, 20);
  CTransform2D content;
  parent.GetContentTransform(content);
  CPoint2 corner = MapThrough(content, 0, 0);
  EXPECT_EQ(corner.x, 90);
  EXPECT_EQ(corner.y, 80);
  double x, y;
  child->GetPosition(x, y);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 20);
  CPoint2 childOnScreen;
  child->GetGlobalPosition(childOnScreen);
  EXPECT_EQ(childOnScreen.x, 120);
  EXPECT_EQ(childOnScreen.y, 120);
  parent.SetOrigin(0, 0);
  child->GetPosition(x, y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
}

// With the propagation flags off a decor hands its children the identity (they stand at their
// own positions in the parent's space, fully opaque) while its own content keeps its place.
TEST(DecorState, PropagationOffHandsDownTheIdentity) {
  CNode parent(0, 0, 0);
  auto* decor = new CNode(50, 60, 0);
  parent.AddChild("decor", decor);
  decor->SetOpacity(0.5);
  auto* child = new CNode(5, 6, 0);
  decor->AddChild("child", child);
  decor->SetPropagation(true, true, false, true);
  EXPECT_FALSE(decor->HasFullTransform());
  CTransform2D content, global;
  decor->GetContentTransform(content);
  EXPECT_EQ(MapThrough(content, 0, 0).x, 50);
  EXPECT_EQ(content.alpha, 0.5);
  child->ComputeGlobalTransform(global);
  EXPECT_EQ(MapThrough(global, 0, 0).x, 5);
  EXPECT_EQ(global.alpha, 1.0);
  decor->SetPropagation(true, true, true, true);
  child->ComputeGlobalTransform(global);
  EXPECT_EQ(MapThrough(global, 0, 0).x, 55);
  EXPECT_EQ(global.alpha, 0.5);
}

// The extra matrix takes part in both transforms only while enabled, and applies before the
// decor's own transform.
TEST(DecorState, ExtraMatrixAppliesFirstWhileEnabled) {
  CNode decor(100, 0, 0);
  decor.SetScale(2.0, 2.0);
  CTransform2D extra;
  extra.matrix.Translate(5, 0);
  decor.SetExtraTransform(extra);
  CTransform2D local;
  decor.GetLocalTransform(local);
  EXPECT_EQ(MapThrough(local, 0, 0).x, 100);
  decor.EnableExtraTransform(true);
  decor.GetLocalTransform(local);
  EXPECT_EQ(MapThrough(local, 0, 0).x, 110);
}

// A decor under a parent of opacity 0 is not effectively visible though it is shown; hiding a
// hidden decor recursively still hides its descendants; Appear shows at once with the Enter
// hooks, and does nothing on a shown decor.
TEST(DecorState, Visibility) {
  CallLog log;
  CNode parent(0, 0, 0);
  parent.Start();
  parent.Appear();
  auto* decor = new CLoggingNode(log, "decor");
  parent.AddChild("decor", decor);
  decor->Start();
  auto* below = new CNode(0, 0, 0);
  decor->AddChild("below", below);
  below->Start();
  EXPECT_FALSE(decor->IsEffectivelyVisible());  // started, not yet shown

  decor->Appear();
  EXPECT_EQ(log, (CallLog{"decor shown", "decor enter 0", "decor enter end 0"}));
  decor->Appear();
  EXPECT_EQ(log.size(), 3u);
  EXPECT_TRUE(decor->IsEffectivelyVisible());
  EXPECT_FALSE(below->IsEffectivelyVisible());
  below->SetVisible(true, false);
  EXPECT_TRUE(below->IsEffectivelyVisible());

  parent.SetOpacity(0.0);
  EXPECT_TRUE(decor->IsShown());
  EXPECT_FALSE(decor->IsEffectivelyVisible());
  parent.SetOpacity(1.0);

  decor->SetVisible(false, false);
  EXPECT_FALSE(below->IsEffectivelyVisible());
  EXPECT_TRUE(below->IsShown());
  decor->SetVisible(false, true);  // already hidden: still hides every descendant
  EXPECT_FALSE(below->IsShown());
  EXPECT_EQ(log.back(), "decor hidden");
  decor->SetVisible(true, true);
  EXPECT_TRUE(below->IsEffectivelyVisible());
}

// Start clears visibility, motion and redraw state but keeps the values a clone carries.
TEST(DecorState, StartResetsDrawStateKeepsValues) {
  CNode decor(7, 8, 0);
  decor.SetAngle(30.0);
  decor.SetExiting(true);
  decor.SetMoveDirection(90.0);
  decor.EnableExtraTransform(true);
  decor.Start();
  EXPECT_TRUE(decor.IsStarted());
  EXPECT_FALSE(decor.IsShown());
  EXPECT_FALSE(decor.IsExiting());
  EXPECT_FALSE(decor.IsExtraTransformEnabled());
  EXPECT_EQ(decor.GetMoveDirection(), 0.0);
  EXPECT_EQ(decor.GetAngle(), 30.0);
  EXPECT_TRUE(decor.IsDirty());
}

// Every decor built or cloned takes the next number of the run-wide count; the count can be set,
// and goes on from there.
TEST(DecorState, InstanceNumbersAtConstructionAndClone) {
  SetNextInstanceNumber(100);
  CNode first(0, 0, 0);
  CNode second(0, 0, 0);
  std::unique_ptr<CDecor> copy(first.Clone());
  EXPECT_EQ(first.GetInstanceNumber(), 100u);
  EXPECT_EQ(second.GetInstanceNumber(), 101u);
  EXPECT_EQ(copy->GetInstanceNumber(), 102u);
  EXPECT_EQ(PeekNextInstanceNumber(), 103u);
  SetNextInstanceNumber(7);
  EXPECT_EQ(CNode(0, 0, 0).GetInstanceNumber(), 7u);
  EXPECT_EQ(NextInstanceNumber(), 8u);
}

}  // namespace
