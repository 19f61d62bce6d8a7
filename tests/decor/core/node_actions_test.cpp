// The node's action channels: taking requests by category, replacing, stepping with tempo,
// queries through the subtree, and release.

#include <gtest/gtest.h>

#include "tests/decor/core/decor_test_support.h"

namespace {

using decor_test::CallLog;
using decor_test::CFakeAction;
using decor_test::CFakeContext;
using decor_test::CLoggingNode;

// A second Move ends the first (its End runs, the context is told channel 2 ended) and deletes
// it before the new one begins.
TEST(NodeActions, SecondMoveEndsTheFirstBeforeItBegins) {
  CallLog log;
  CFakeContext context;
  CNode decor(0, 0, 0);
  decor.SetContext(&context);
  CFakeAction first(log, "first", kCategoryPosition, 500);
  CFakeAction second(log, "second", kCategoryPosition, 500);
  decor.RunAction(first);
  decor.RunAction(second);
  EXPECT_EQ(log, (CallLog{"first begin", "first step 0", "first end", "first delete",
                          "second begin", "second step 0"}));
  EXPECT_EQ(context.endedChannels, std::vector<int>{kChannelMove});
  EXPECT_TRUE(decor.IsActionRunning(kChannelMove));
  EXPECT_EQ(decor.GetRestActionTime(kChannelMove), 500u);
}

// An action that finishes within its first step leaves its channel empty.
TEST(NodeActions, ZeroDurationLeavesChannelEmpty) {
  CallLog log;
  CNode decor(0, 0, 0);
  CFakeAction instant(log, "zoom", kCategoryScale, 0);
  decor.RunAction(instant);
  EXPECT_EQ(log, (CallLog{"zoom begin", "zoom step 0", "zoom end", "zoom delete"}));
  EXPECT_FALSE(decor.IsActionRunning(kChannelZoom));
  EXPECT_EQ(decor.GetRestActionTime(kChannelAll), 0u);
}

// Tempo 0.5 at 33 ms: the tempo action steps 33 ms, the children and the decor's own actions
// 17 ms (16.5 rounded), children first.
TEST(NodeActions, TempoScalesChildrenAndOwnActions) {
  CallLog log;
  CNode decor(0, 0, 0);
  decor.SetTempo(0.5);
  auto* child = new CNode(0, 0, 0);
  decor.AddChild("child", child);
  CFakeAction tempo(log, "tempo", kCategoryTempo, 1000);
  CFakeAction own(log, "own", kCategoryAngle, 1000);
  CFakeAction childMove(log, "child", kCategoryPosition, 1000);
  decor.RunAction(tempo);
  decor.RunAction(own);
  child->RunAction(childMove);
  log.clear();
  decor.Tick(33);
  EXPECT_EQ(log, (CallLog{"tempo step 33", "child step 17", "own step 17"}));
  // Tempos multiply down the tree: a child of tempo 0.5 steps 9 ms (17 x 0.5, rounded).
  child->SetTempo(0.5);
  log.clear();
  decor.Tick(33);
  EXPECT_EQ(log, (CallLog{"tempo step 33", "child step 9", "own step 17"}));
}

// At tempo 1 the decor's own actions and its children step the real time as it is, up to
// INT_MAX milliseconds; a longer step is clamped there, as at any other tempo.
TEST(NodeActions, TempoOneStepsTheRealTimeUpToTheIntLimit) {
  struct SCase {
    unsigned elapsedMs;
    const char* childStep;
    const char* ownStep;
  };
  constexpr SCase kCases[] = {
      {0, "child step 0", "own step 0"},
      {16, "child step 16", "own step 16"},
      {2147483647u, "child step 2147483647", "own step 2147483647"},
      {2147483648u, "child step 2147483647", "own step 2147483647"},
      {4294967295u, "child step 2147483647", "own step 2147483647"},
  };
  for (const SCase& c : kCases) {
    CallLog log;
    CNode decor(0, 0, 0);
    auto* child = new CNode(0, 0, 0);
    decor.AddChild("child", child);
    CFakeAction own(log, "own", kCategoryAngle, 0xFFFFFFFFu);
    CFakeAction childMove(log, "child", kCategoryPosition, 0xFFFFFFFFu);
    decor.RunAction(own);
    child->RunAction(childMove);
    log.clear();
    decor.Tick(c.elapsedMs);
    EXPECT_EQ(log, (CallLog{c.childStep, c.ownStep})) << c.elapsedMs;
  }
}

// The own actions step in the order Move, Zoom, Opaque, Rotate, Effect; one that stops running
// is ended and deleted in the same step, and the context hears of its channel.
TEST(NodeActions, StepOrderAndFinishing) {
  CallLog log;
  CFakeContext context;
  CNode decor(0, 0, 0);
  decor.SetContext(&context);
  CFakeAction effect(log, "effect", kCategoryShowHidePreset, 100);
  CFakeAction rotate(log, "rotate", kCategoryAngle, 100);
  CFakeAction opaque(log, "opaque", kCategoryOpacity, 20);
  CFakeAction zoom(log, "zoom", kCategoryScale, 100);
  CFakeAction move(log, "move", kCategoryPosition, 100);
  for (CFakeAction* action : {&effect, &rotate, &opaque, &zoom, &move}) decor.RunAction(*action);
  log.clear();
  decor.Tick(16);
  EXPECT_EQ(log, (CallLog{"move step 16", "zoom step 16", "opaque step 16", "rotate step 16",
                          "effect step 16"}));
  log.clear();
  decor.Tick(16);
  EXPECT_EQ(log[2], "opaque step 16");
  EXPECT_EQ(log[3], "opaque end");
  EXPECT_EQ(log[4], "opaque delete");
  EXPECT_FALSE(decor.IsActionRunning(kChannelOpaque));
  EXPECT_TRUE(decor.IsActionRunning(kChannelAll));
  EXPECT_EQ(context.endedChannels, std::vector<int>{kChannelOpaque});
}

// Channel queries include the subtree: a fading child makes its parent answer for channel 5;
// channels outside 1..7 answer false and 0 everywhere.
TEST(NodeActions, QueriesReachTheSubtree) {
  CallLog log;
  CNode parent(0, 0, 0);
  auto* child = new CNode(0, 0, 0);
  parent.AddChild("child", child);
  CFakeAction fade(log, "fade", kCategoryOpacity, 300);
  CFakeAction move(log, "move", kCategoryPosition, 700);
  child->RunAction(fade);
  parent.RunAction(move);
  struct SCase {
    int channel;
    bool running;
    unsigned rest;
  };
  constexpr SCase kCases[] = {
      {kChannelAll, true, 700},
      {kChannelMove, true, 700},
      {kChannelOpaque, true, 300},
      {kChannelZoom, false, 0},
      {0, false, 0},
      {8, false, 0},
  };
  for (const SCase& c : kCases) {
    EXPECT_EQ(parent.IsActionRunning(c.channel), c.running) << c.channel;
    EXPECT_EQ(parent.GetRestActionTime(c.channel), c.rest) << c.channel;
  }
}

// A refused Exit (the copy's Begin answers false) is deleted without End and leaves the
// Effect channel's running action in place; an accepted one replaces it.
TEST(NodeActions, RefusedExitKeepsTheEffectChannel) {
  CallLog log;
  CNode decor(0, 0, 0);
  CFakeAction enter(log, "enter", kCategoryShowHidePreset, 400);
  CFakeAction exit(log, "exit", kCategoryShowHidePreset, 400);
  decor.RunAction(enter);
  exit.RefuseBegin();
  log.clear();
  decor.RunAction(exit);
  EXPECT_EQ(log, (CallLog{"exit refuse", "exit delete"}));
  EXPECT_EQ(decor.GetRestActionTime(kChannelEffect), 400u);

  CFakeAction accepted(log, "accepted", kCategoryShowHidePreset, 200);
  log.clear();
  decor.RunAction(accepted);
  EXPECT_EQ(log, (CallLog{"accepted begin", "enter end", "enter delete", "accepted step 0"}));
  EXPECT_EQ(decor.GetRestActionTime(kChannelEffect), 200u);
}

// Category 2 applies at once and stays the caller's; categories a plain node has no channel
// for are ignored.
TEST(NodeActions, ApplyAtOnceAndIgnoredCategories) {
  CallLog log;
  CNode decor(0, 0, 0);
  CFakeAction apply(log, "apply", kCategoryApplyAtOnce, 0);
  decor.RunAction(apply);
  decor.RunAction(apply);
  EXPECT_EQ(log, (CallLog{"apply execute", "apply execute"}));
  log.clear();
  for (int category : {kCategoryPictureEffect, kCategoryColor, kCategoryPictureParameter, 12, 23}) {
    CFakeAction other(log, "other", category, 100);
    decor.RunAction(other);
  }
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(decor.IsActionRunning(kChannelAll));
}

// Release ends every channel in the order Move, Zoom, Opaque, Rotate, Effect, Tempo, clears
// started and suspended, and deletes all children at once.
TEST(NodeActions, ReleaseEndsEveryChannelInOrder) {
  CallLog log;
  CNode decor(0, 0, 0);
  decor.Start();
  decor.Suspend();
  decor.AddChild("child", new decor_test::CLoggingNode(log, "child"));
  const int categories[] = {kCategoryTempo,   kCategoryShowHidePreset, kCategoryAngle,
                            kCategoryOpacity, kCategoryScale,          kCategoryPosition};
  std::vector<std::unique_ptr<CFakeAction>> requests;
  for (int category : categories) {
    requests.push_back(std::make_unique<CFakeAction>(log, std::to_string(category), category, 100));
    decor.RunAction(*requests.back());
  }
  log.clear();
  decor.ReleaseActions();
  std::erase_if(log, [](const std::string& line) { return line.ends_with("delete"); });
  EXPECT_EQ(log, (CallLog{"6 end", "5 end", "4 end", "7 end", "8 end", "10 end", "child stop",
                          "child deleted"}));
  EXPECT_FALSE(decor.IsStarted());
  EXPECT_FALSE(decor.IsSuspended());
  EXPECT_TRUE(decor.GetChildren().empty());
  EXPECT_EQ(decor.GetRemovedCount(), 0);
}

// A frame ticks only the decors that can change: plain nodes without actions settle, an action
// marks the path down to its decor until it ends, a class that ticks on its own is ticked every
// frame, and an action started during a tick on a decor the frame already passed, or a decor
// added to a settled tree, is stepped from the next frame on.
TEST(NodeActions, FramesTickOnlyWhatCanChange) {
  CallLog log;
  CNode root(0, 0, 0);
  auto* a = new CNode(0, 0, 0);
  auto* b = new CNode(0, 0, 0);
  auto* x = new CNode(0, 0, 0);
  auto* y = new CNode(0, 0, 0);
  root.AddChild("a", a);
  root.AddChild("b", b);
  a->AddChild("x", x);
  a->AddChild("y", y);
  root.Tick(16);
  for (const CNode* decor : {&root, a, b, x, y}) EXPECT_FALSE(decor->NeedsTicking());

  CFakeAction move(log, "move", kCategoryPosition, 40);
  y->RunAction(move);
  EXPECT_TRUE(y->NeedsTicking() && a->NeedsTicking() && root.NeedsTicking());
  EXPECT_FALSE(x->NeedsTicking() || b->NeedsTicking());
  log.clear();
  for (int frame = 0; frame < 4; ++frame) root.Tick(16);
  EXPECT_EQ(log,
            (CallLog{"move step 16", "move step 16", "move step 16", "move end", "move delete"}));
  EXPECT_FALSE(root.NeedsTicking() || a->NeedsTicking() || y->NeedsTicking());

  // "c" ticks after "a" and "b" by name; during its tick it starts an action on a/x, which the
  // frame has passed by.
  auto* starter = new CLoggingNode(log, "c");
  CFakeAction late(log, "late", kCategoryAngle, 100);
  starter->onTick = [&] {
    if (!x->IsActionRunning(kChannelRotate)) x->RunAction(late);
  };
  root.AddChild("c", starter);
  EXPECT_TRUE(root.NeedsTicking());
  log.clear();
  root.Tick(16);
  root.Tick(16);
  EXPECT_EQ(log, (CallLog{"c tick", "late begin", "late step 0", "late step 16", "c tick"}));
  EXPECT_TRUE(starter->NeedsTicking() && x->NeedsTicking() && a->NeedsTicking());

  // A node added under a settled group marks it until the next tick finds nothing there.
  auto* z = new CNode(0, 0, 0);
  EXPECT_FALSE(b->NeedsTicking());
  b->AddChild("z", z);
  EXPECT_TRUE(z->NeedsTicking() && b->NeedsTicking());
  root.Tick(16);
  EXPECT_FALSE(z->NeedsTicking() || b->NeedsTicking());
}

}  // namespace
