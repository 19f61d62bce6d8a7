// The decor tree: z order, paths, attaching and removing, hand-down of stage and context,
// walks that survive removals, the fatal tree errors, and the lifecycle of decors.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "decor/core/decor_bound.h"
#include "foundation/exception.h"
#include "platform/headless/headless_platform.h"
#include "raster/surface.h"
#include "tests/decor/core/decor_test_support.h"
#include "tests/fatal_reports.h"
#include "tests/support/scoped_decor_bound.h"

namespace {

using decor_test::CallLog;
using decor_test::CFakeAction;
using decor_test::CFakeContext;
using decor_test::CLoggingNode;

std::vector<CDecor*> ZOrder(const CDecor& decor) { return decor.GetZOrder(); }

CStage* StageToken() {
  static char token;
  return reinterpret_cast<CStage*>(&token);
}

// Equal keys keep the order of placement; re-placing a decor with its own key moves it behind
// its equals (and hands its rectangles to the parent); the last of a run stays put.
TEST(DecorTree, ZOrderByKeyStable) {
  CNode parent(0, 0, 0);
  auto* first = new CNode(0, 0, 5);
  auto* second = new CNode(0, 0, 5);
  auto* low = new CNode(0, 0, 3);
  parent.AddChild("first", first);
  parent.AddChild("second", second);
  parent.AddChild("low", low);
  EXPECT_EQ(ZOrder(parent), (std::vector<CDecor*>{low, first, second}));

  first->EndFrame();
  first->SetOrderKey(5);
  EXPECT_EQ(ZOrder(parent), (std::vector<CDecor*>{low, second, first}));
  EXPECT_TRUE(first->IsDirty());
  second->EndFrame();
  second->SetOrderKey(5);  // now the first of the run: moves behind first
  EXPECT_EQ(ZOrder(parent), (std::vector<CDecor*>{low, first, second}));
  second->EndFrame();
  second->SetOrderKey(5);  // the last of its run: nothing happens
  EXPECT_EQ(ZOrder(parent), (std::vector<CDecor*>{low, first, second}));
  EXPECT_FALSE(second->IsDirty());

  low->SetOrderKey(9);
  EXPECT_EQ(ZOrder(parent), (std::vector<CDecor*>{first, second, low}));
  EXPECT_EQ(low->GetOrderKey(), 9);
}

// "." is the decor itself, ".." its parent (a child named ".." at the root), and names are
// looked up below; FindDescendant treats both as plain names.
TEST(DecorTree, FindByPath) {
  CNode root(0, 0, 0);
  auto* a = new CNode(0, 0, 0);
  auto* x = new CNode(0, 0, 0);
  auto* dots = new CNode(0, 0, 0);
  root.AddChild("a", a);
  root.AddChild("x", x);
  root.AddChild("dots", dots);
  root.RenameChild("dots", "..");  // AddChild reads ".." as the parent
  auto* b = new CNode(0, 0, 0);
  a->AddChild("b", b);

  struct SCase {
    CDecor* from;
    const char* path;
    CDecor* found;
  };
  const SCase kCases[] = {
      {a, "", a},
      {a, "./x", a},
      {a, "../x", x},
      {b, "../../x", x},
      {&root, "..", dots},
      {&root, "a/b", b},
      {&root, "a/c", nullptr},
      {&root, "missing/b", nullptr},
      {a, "..", &root},
  };
  for (const SCase& c : kCases) EXPECT_EQ(c.from->FindByPath(c.path), c.found) << c.path;
  EXPECT_EQ(a->FindDescendant(".."), nullptr);
  EXPECT_EQ(root.FindDescendant(".."), dots);
  EXPECT_EQ(root.FindDescendant("a/b"), b);

  EXPECT_EQ(root.GetFullPath(), "");
  EXPECT_EQ(a->GetFullPath(), "a");
  EXPECT_EQ(b->GetFullPath(), "a/b");
  EXPECT_EQ(b->GetName(), "b");
  std::string path;
  EXPECT_TRUE(root.FindPathOf(b, path));
  EXPECT_EQ(path, "a/b");
  EXPECT_FALSE(a->FindPathOf(x, path));
  EXPECT_TRUE(root.IsDescendant(b));
  EXPECT_FALSE(a->IsDescendant(x));
}

// A decor attached anywhere below receives the parent's space kind, child context and stage on
// its whole subtree; a detached one keeps its children and loses parent, context and stage.
TEST(DecorTree, AttachHandsDownAndDetachTakesBack) {
  CFakeContext context;
  CNode root(0, 0, 0);
  root.SetContext(&context);
  root.SetStage(StageToken());
  root.SetSpaceKind(200);
  auto* a = new CNode(0, 0, 0);
  root.AddChild("a", a);
  auto* subtree = new CNode(0, 0, 0);
  auto* leaf = new CNode(0, 0, 0);
  subtree->AddChild("leaf", leaf);
  root.AddChild("a/sub", subtree);
  EXPECT_EQ(a->GetChild("sub"), subtree);
  for (CDecor* decor : std::vector<CDecor*>{a, subtree, leaf}) {
    EXPECT_EQ(decor->GetContext(), &context);
    EXPECT_EQ(decor->GetStage(), StageToken());
  }
  EXPECT_EQ(subtree->GetSpaceKind(), 200);

  subtree->Start();
  subtree->Appear();
  subtree->SetPosition(5, 5);
  subtree->EndFrame();  // it has now drawn somewhere (an empty area: a node draws nothing)
  std::unique_ptr<CDecor> detached(root.DetachByPath("a/sub"));
  ASSERT_EQ(detached.get(), subtree);
  EXPECT_EQ(a->GetChild("sub"), nullptr);
  EXPECT_TRUE(a->GetZOrder().empty());
  EXPECT_EQ(subtree->GetParent(), nullptr);
  EXPECT_EQ(subtree->GetChild("leaf"), leaf);
  EXPECT_EQ(leaf->GetParent(), subtree);
  EXPECT_TRUE(subtree->IsSuspended());
  for (CDecor* decor : std::vector<CDecor*>{subtree, leaf}) {
    EXPECT_EQ(decor->GetContext(), nullptr);
    EXPECT_EQ(decor->GetStage(), nullptr);
  }
  EXPECT_EQ(root.DetachByPath("a/missing"), nullptr);
  EXPECT_EQ(root.DetachByPath(""), nullptr);  // the root has no parent to leave
}

// Renaming moves a child to a new key without touching the z order; a missing old name or a
// taken new name changes nothing.
TEST(DecorTree, RenameChild) {
  CNode root(0, 0, 0);
  auto* a = new CNode(0, 0, 2);
  auto* b = new CNode(0, 0, 1);
  root.AddChild("a", a);
  root.AddChild("b", b);
  auto* c = new CNode(0, 0, 0);
  a->AddChild("c", c);
  root.RenameChild("a", "z");
  EXPECT_EQ(root.GetChild("z"), a);
  EXPECT_EQ(root.GetChild("a"), nullptr);
  EXPECT_EQ(ZOrder(root), (std::vector<CDecor*>{b, a}));
  root.RenameChild("z/c", "z/d");
  EXPECT_EQ(a->GetChild("d"), c);
  root.RenameChild("missing", "y");
  root.RenameChild("z", "b");
  EXPECT_EQ(root.GetChild("z"), a);
  EXPECT_EQ(root.GetChild("b"), b);
  // A renamed decor answers its new name, and is removed under it.
  EXPECT_EQ(a->GetName(), "z");
  EXPECT_EQ(c->GetFullPath(), "z/d");
  root.RemoveChild(a);
  EXPECT_EQ(root.GetChild("z"), nullptr);
  EXPECT_EQ(root.GetChild("b"), b);
}

// Each decor knows its own entry in its parent's names: removing siblings one by one, in any
// order, takes exactly the one asked, and a decor that is no child (detached, already removed,
// a copy not attached yet, another parent's) is left alone.
TEST(DecorTree, RemovingOneByOneTakesTheOneAsked) {
  CNode root(0, 0, 0);
  std::vector<CDecor*> leaves;
  for (int i = 0; i < 40; ++i) {
    leaves.push_back(new CNode(0, 0, i % 3));
    root.AddChild("leaf" + std::to_string(i), leaves.back());
  }
  CNode other(0, 0, 0);
  auto* stranger = new CNode(0, 0, 0);
  other.AddChild("leaf5", stranger);
  root.RemoveChild(stranger);
  EXPECT_EQ(other.GetChild("leaf5"), stranger);

  std::unique_ptr<CDecor> copy(leaves[7]->Clone());
  root.RemoveChild(copy.get());
  EXPECT_EQ(root.GetChildren().size(), 40u);

  CDecor* detached = root.DetachByPath("leaf9");
  ASSERT_EQ(detached, leaves[9]);
  EXPECT_EQ(detached->GetName(), "");
  root.RemoveChild(detached);
  delete detached;
  leaves[9] = nullptr;

  std::set<int> removed;
  for (int i : {0, 39, 20, 21, 3, 38, 11, 11, 5}) {
    if (removed.insert(i).second) {
      EXPECT_EQ(leaves[i]->GetName(), "leaf" + std::to_string(i));
    }
    root.RemoveChild(leaves[i]);
    EXPECT_EQ(root.GetChild("leaf" + std::to_string(i)), nullptr) << i;
  }
  EXPECT_EQ(root.GetChildren().size(), 31u);
  EXPECT_EQ(root.GetZOrder().size(), 31u);
  for (int i = 0; i < 40; ++i) {
    CDecor* found = root.GetChild("leaf" + std::to_string(i));
    if (found != nullptr) {
      EXPECT_EQ(found->GetName(), "leaf" + std::to_string(i));
    }
  }
  EXPECT_EQ(root.GetRemovedCount(), 8);
}

// Removals leave the siblings' order as it was, whatever mix of removals, detaches, re-keyings
// and additions comes between two looks at the z order: a random run of them is checked against
// a plain model of the rule (sorted by key, a newcomer behind its equals) after each step, and
// again with looks only now and then, so that several removals pile up between two of them.
TEST(DecorTree, ZOrderFollowsRemovalsAndReKeyings) {
  for (int lookEvery : {1, 7}) {
    SCOPED_TRACE(lookEvery);
    std::mt19937 random(77);
    CNode root(0, 0, 0);
    std::vector<CDecor*> model;
    const auto place = [&](CDecor* decor) {
      auto later = std::upper_bound(model.begin(), model.end(), decor->GetOrderKey(),
                                    [](int key, const CDecor* d) { return key < d->GetOrderKey(); });
      model.insert(later, decor);
    };
    int made = 0;
    for (int step = 0; step < 600; ++step) {
      const unsigned what = random() % 10;
      if (model.size() < 3 || what < 4) {
        auto* decor = new CNode(0, 0, static_cast<int>(random() % 4));
        root.AddChild("d" + std::to_string(made++), decor);
        place(decor);
      } else {
        const size_t index = random() % model.size();
        CDecor* decor = model[index];
        if (what < 7) {
          root.RemoveChild(decor);
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(index));
        } else if (what < 8) {
          delete root.DetachByPath(decor->GetName());
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(index));
        } else {
          // Re-placed behind its equals; the last of its run, given its own key, stays put,
          // which is the same place.
          decor->SetOrderKey(static_cast<int>(random() % 4));
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(index));
          place(decor);
        }
      }
      if (step % lookEvery == 0) {
        ASSERT_EQ(ZOrder(root), model) << "step " << step;
      }
    }
    ASSERT_EQ(ZOrder(root), model);
  }
}

// Every tree error ends the program with the internal error of file 20036 and the line of the
// failed check.
TEST(DecorTree, FatalErrorsNameTheirLine) {
  struct SCase {
    const char* what;
    std::function<void(CDecor& root, CDecor* spare)> call;
    int line;
  };
  const SCase kCases[] = {
      {"wildcard in AddChild", [](CDecor& r, CDecor* d) { r.AddChild("a*", d); }, 431},
      {"'..' at the root", [](CDecor& r, CDecor* d) { r.AddChild("../x", d); }, 439},
      {"name taken", [](CDecor& r, CDecor* d) { r.AddChild("a", d); }, 454},
      {"intermediate missing", [](CDecor& r, CDecor* d) { r.AddChild("missing/b", d); }, 488},
      {"rename to a path", [](CDecor& r, CDecor*) { r.RenameChild("a", "x/y"); }, 984},
      {"rename across branches", [](CDecor& r, CDecor*) { r.RenameChild("a/b", "x/b"); }, 998},
      {"not a child", [](CDecor& r, CDecor* d) { r.GetChildName(d); }, 1049},
      {"wildcard in a transform path",
       [](CDecor& r, CDecor*) {
         CTransform2D t;
         r.GetPathTransform("a*", t);
       },
       1208},
      {"missing in a transform path",
       [](CDecor& r, CDecor*) {
         CTransform2D t;
         r.GetPathTransform("a/x", t);
       },
       1218},
      {"wildcard in a position path",
       [](CDecor& r, CDecor*) {
         double x, y;
         r.GetPathPosition("*", x, y);
       },
       1275},
      {"missing in a position path",
       [](CDecor& r, CDecor*) {
         double x, y;
         r.GetPathPosition("x", x, y);
       },
       1285},
  };
  for (const SCase& c : kCases) {
    platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
    CNode root(0, 0, 0);
    root.AddChild("a", new CNode(0, 0, 0));
    CNode spare(0, 0, 0);
    EXPECT_THROW(c.call(root, &spare), CException_Internal) << c.what;
    const auto shown = headless.messageBoxes.Shown();
    ASSERT_EQ(shown.size(), 1u) << c.what;
    EXPECT_EQ(shown[0].caption, "Velmora! - Internal Error");
    const std::string code = "Code: KR07VX-1.0-20036-" + std::to_string(c.line) + " [00000000]";
    EXPECT_NE(shown[0].text.find(code), std::string::npos) << c.what;
    EXPECT_EQ(spare.GetParent(), nullptr) << c.what;
  }
}

// A walk that stops the children ends when the child it was to visit next has been removed
// meanwhile: that child is stopped once, by its removal, and the walk does not go on.
TEST(DecorTree, StopWalkSurvivesRemoval) {
  CallLog log;
  CNode parent(0, 0, 0);
  auto* a = new CLoggingNode(log, "a");
  auto* b = new CLoggingNode(log, "b");
  auto* c = new CLoggingNode(log, "c");
  parent.AddChild("a", a);
  parent.AddChild("b", b);
  parent.AddChild("c", c);
  a->onStop = [&] { parent.RemoveChild(b); };
  parent.StopChildren();
  EXPECT_EQ(log, (CallLog{"a stop", "b stop"}));
  EXPECT_EQ(parent.GetRemovedCount(), 1);
  EXPECT_EQ(parent.GetChild("b"), nullptr);

  // Removing everything reaches the rest, also a child a stop attaches meanwhile.
  log.clear();
  a->onStop = [&] { parent.AddChild("d", new CLoggingNode(log, "d")); };
  parent.RemoveAllChildren();
  EXPECT_EQ(log, (CallLog{"a stop", "c stop", "d stop"}));
  EXPECT_TRUE(parent.GetChildren().empty());
  EXPECT_TRUE(parent.GetZOrder().empty());
  log.clear();
  parent.PurgeRemoved();
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (CallLog{"a deleted", "b deleted", "c deleted", "d deleted"}));
}

// The tick walk survives children leaving or arriving during a child's tick: it goes on by
// name past a removed later sibling, reaches a sibling added after the next one, ends when the
// child it was to visit next was removed or renamed, and ends without touching freed memory
// when that child was detached, unless a new child took its name.
TEST(DecorTree, TickWalkSurvivesRemovals) {
  struct SCase {
    const char* what;
    std::function<void(CNode& parent, CallLog& log)> duringTickOfA;
    CallLog log;
  };
  const SCase kCases[] = {
      {"a later sibling removed",
       [](CNode& p, CallLog&) { p.RemoveByPath("c"); },
       {"a tick", "c stop", "b tick"}},
      {"the next sibling removed",
       [](CNode& p, CallLog&) { p.RemoveByPath("b"); },
       {"a tick", "b stop"}},
      {"the next sibling detached",
       [](CNode& p, CallLog&) { delete p.DetachByPath("b"); },
       {"a tick", "b deleted"}},
      {"a sibling added after the next",
       [](CNode& p, CallLog& log) { p.AddChild("bb", new CLoggingNode(log, "bb")); },
       {"a tick", "b tick", "bb tick", "c tick"}},
      {"the next sibling renamed", [](CNode& p, CallLog&) { p.RenameChild("b", "e"); }, {"a tick"}},
      {"the next sibling replaced under its name",
       [](CNode& p, CallLog& log) {
         delete p.DetachByPath("b");
         p.AddChild("b", new CLoggingNode(log, "new b"));
       },
       {"a tick", "b deleted", "new b tick", "c tick"}},
  };
  for (const SCase& c : kCases) {
    CallLog log;
    {
      CNode parent(0, 0, 0);
      auto* a = new CLoggingNode(log, "a");
      parent.AddChild("a", a);
      parent.AddChild("b", new CLoggingNode(log, "b"));
      parent.AddChild("c", new CLoggingNode(log, "c"));
      a->onTick = [&] { c.duringTickOfA(parent, log); };
      parent.Tick(5);
      EXPECT_EQ(log, c.log) << c.what;
      log.clear();
    }
  }
}

// Walks after a change see the children as they are now, in name order, and a walk nested in
// another over the same children leaves the outer one where it was.
TEST(DecorTree, WalksFollowTheChildrenAsTheyAreNow) {
  CallLog log;
  CNode parent(0, 0, 0);
  parent.AddChild("b", new CLoggingNode(log, "b"));
  parent.AddChild("d", new CLoggingNode(log, "d"));
  parent.Tick(5);
  parent.AddChild("a", new CLoggingNode(log, "a"));
  parent.AddChild("c", new CLoggingNode(log, "c"));
  parent.RemoveByPath("d");
  parent.PurgeRemoved();
  log.clear();
  parent.Tick(5);
  EXPECT_EQ(log, (CallLog{"a tick", "b tick", "c tick"}));

  // During b's tick the whole tree ticks once more and c leaves: the outer walk ends at c.
  auto* b = static_cast<CLoggingNode*>(parent.GetChild("b"));
  bool nested = false;
  b->onTick = [&] {
    if (nested) return;
    nested = true;
    parent.Tick(5);
    parent.RemoveByPath("c");
  };
  log.clear();
  parent.Tick(5);
  EXPECT_EQ(log, (CallLog{"a tick", "b tick", "a tick", "b tick", "c tick", "c stop"}));
}

// Deleting a parent deletes its children, those awaiting the purge included.
TEST(DecorTree, DeletingAParentDeletesItsSubtree) {
  CallLog log;
  {
    CNode parent(0, 0, 0);
    auto* kept = new CLoggingNode(log, "kept");
    parent.AddChild("kept", kept);
    kept->AddChild("below", new CLoggingNode(log, "below"));
    parent.AddChild("removed", new CLoggingNode(log, "removed"));
    parent.RemoveByPath("removed");
    log.clear();
  }
  std::erase_if(log, [](const std::string& line) { return !line.ends_with("deleted"); });
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (CallLog{"below deleted", "kept deleted", "removed deleted"}));
}

// A clone keeps position, scale, angle, opacity, order key, tempo and hit mode, and has no
// running actions and no children.
TEST(DecorTree, CloneCopiesStateNotActionsOrChildren) {
  CallLog log;
  CNode original(12, 34, 7);
  original.SetScale(2.0, 3.0);
  original.SetAngle(45.0);
  original.SetOpacity(0.5);
  original.SetTempo(2.0);
  original.SetHitMode(kHitRect);
  CFakeAction move(log, "move", kCategoryPosition, 1000);
  original.RunAction(move);
  original.AddChild("child", new CNode(0, 0, 0));

  std::unique_ptr<CDecor> copy(original.Clone());
  double x, y, sx, sy;
  copy->GetPosition(x, y);
  copy->GetScale(sx, sy);
  EXPECT_EQ(
      std::vector<double>({x, y, sx, sy, copy->GetAngle(), copy->GetOpacity(), copy->GetTempo()}),
      std::vector<double>({12, 34, 2, 3, 45, 0.5, 2}));
  EXPECT_EQ(copy->GetOrderKey(), 7);
  EXPECT_EQ(copy->GetHitMode(), kHitRect);
  EXPECT_EQ(copy->GetKind(), kDecorNode);
  EXPECT_FALSE(copy->IsActionRunning(kChannelAll));
  EXPECT_TRUE(original.IsActionRunning(kChannelMove));
  EXPECT_TRUE(copy->GetChildren().empty());
}

// The path transform and position map from the named decor into this decor's parent space.
TEST(DecorTree, PathTransformAndPosition) {
  CNode root(100, 50, 0);
  auto* a = new CNode(10, 20, 0);
  root.AddChild("a", a);
  a->SetScale(2.0, 2.0);
  auto* b = new CNode(3, 4, 0);
  a->AddChild("b", b);
  double x, y;
  root.GetPathPosition("a/b", x, y);
  EXPECT_DOUBLE_EQ(x, 100 + 10 + 2 * 3);
  EXPECT_DOUBLE_EQ(y, 50 + 20 + 2 * 4);
  CTransform2D t;
  root.GetPathTransform("a/b", t);
  double p[2] = {1.0, 1.0};
  t.TransformPoint(p);
  EXPECT_DOUBLE_EQ(p[0], 100 + 10 + 2 * (3 + 1));
  EXPECT_DOUBLE_EQ(p[1], 50 + 20 + 2 * (4 + 1));
}

// A run holds at most the bound's decors at once, however they are made (built, cloned): the
// decor that brings the count exactly to the bound is made, the next ends the run with a "Script
// Error" box naming the bound, and a decor deleted, with its children, gives its room back.
TEST(DecorTree, DecorsUpToTheirBound) {
  auto& headless = platform::headless::InstallHeadless();
  const size_t start = GetDecorCount();
  const test_support::CScopedDecorBound lowered(start + 3);
  {
    CNode root(0, 0, 0);
    auto* child = new CNode(0, 0, 0);
    root.AddChild("child", child);
    std::unique_ptr<CDecor> clone(child->Clone());
    EXPECT_EQ(GetDecorCount(), start + 3);
    const struct {
      const char* what;
      std::function<void()> make;
    } kPast[] = {
        {"built", [] { CNode past(0, 0, 0); }},
        {"cloned", [&clone] { std::unique_ptr<CDecor> past(clone->Clone()); }},
    };
    for (const auto& c : kPast) {
      EXPECT_EQ(velmora_test::FatalReports(c.make),
                std::vector<std::string>{"Script Error 20036-96"})
          << c.what;
      EXPECT_NE(headless.messageBoxes.Shown().back().text.find(
                    "\nmore than " + std::to_string(start + 3) + " decors at once\n"),
                std::string::npos)
          << headless.messageBoxes.Shown().back().text;
      EXPECT_EQ(GetDecorCount(), start + 3) << c.what;
    }
    clone.reset();
    auto* again = new CNode(0, 0, 0);
    child->AddChild("again", again);
    EXPECT_EQ(GetDecorCount(), start + 3);
  }
  EXPECT_EQ(GetDecorCount(), start);
}

// Decors nest down to the bound on depth (lowered here to three levels below the top): a decor
// that lies exactly at the bound's level is attached; one that would lie deeper, by itself or
// through the branch it brings along, ends the run with a "Script Error" box naming the bound,
// the tree as it was and the decor still its caller's. What counts is the level a decor comes to
// lie at, not the length of the path that names its place.
TEST(DecorTree, DecorsNestDownToTheirDepthBound) {
  auto& headless = platform::headless::InstallHeadless();
  // The bound in force before, put back however the test ends.
  struct CRestoredBound {
    size_t bound;
    ~CRestoredBound() { SetDecorDepthBound(bound); }
  } const restored{SetDecorDepthBound(3)};
  CNode root(0, 0, 0);
  root.AddChild("a", new CNode(0, 0, 0));
  root.AddChild("a/b", new CNode(0, 0, 0));
  const auto kBranch = [] {
    auto branch = std::make_unique<CNode>(0, 0, 0);
    branch->AddChild("leaf", new CNode(0, 0, 0));
    return branch;
  };
  const struct {
    const char* path;
    std::function<std::unique_ptr<CDecor>()> make;
    bool attached;
  } kCases[] = {
      {"a/b/c", [] { return std::make_unique<CNode>(0, 0, 0); }, true},
      {"a/b/c/d", [] { return std::make_unique<CNode>(0, 0, 0); }, false},
      {"a/b/c/../../e", [] { return std::make_unique<CNode>(0, 0, 0); }, true},
      {"a/b/x", kBranch, false},
      {"a/x", kBranch, true},
  };
  for (const auto& c : kCases) {
    std::unique_ptr<CDecor> decor = c.make();
    const size_t decors = GetDecorCount();
    if (c.attached) {
      CDecor* attached = decor.release();
      root.AddChild(c.path, attached);
      EXPECT_NE(attached->GetParent(), nullptr) << c.path;
      continue;
    }
    EXPECT_EQ(velmora_test::FatalReports([&] { root.AddChild(c.path, decor.get()); }),
              std::vector<std::string>{"Script Error 20036-462"})
        << c.path;
    EXPECT_NE(headless.messageBoxes.Shown().back().text.find("\ndecors nested more than 3 deep\n"),
              std::string::npos)
        << headless.messageBoxes.Shown().back().text;
    EXPECT_EQ(decor->GetParent(), nullptr) << c.path;
    EXPECT_EQ(root.FindDescendant(c.path), nullptr) << c.path;
    EXPECT_EQ(GetDecorCount(), decors) << c.path;
  }
}

}  // namespace

// What decors hold counts against the bound on their bytes where the memory is taken, and is given
// back where it is freed: a decor, a child's place and name in its parent, a picture's pixels
// (charged as they are allocated, or at once when a picture that has them is charged), a
// container's storage and a record a decor owns each fit a bound exactly their size above what is
// held; a bound one byte lower ends the run with a "Script Error" box naming it, and nothing stays
// charged.
TEST(DecorTree, DecorBytesUpToTheirBound) {
  auto& headless = platform::headless::InstallHeadless();
  const size_t start = DecorBytes().GetHeld();
  struct CRecord : CDecorObjectBytes {
    virtual ~CRecord() = default;
    char payload[40] = {};
  };
  const auto expectAllHeld = [] { EXPECT_EQ(DecorBytes().GetHeld(), DecorBytes().GetBound()); };
  const std::string longName(1000, 'n');
  const struct {
    const char* what;
    size_t bytes;
    std::function<void()> hold;
  } kCases[] = {
      {"decor", sizeof(CNode),
       [&] {
         std::unique_ptr<CNode> node(new CNode(0, 0, 0));
         expectAllHeld();
       }},
      {"named child", sizeof(CNode) + CDecor::ChildPlaceBytes(longName),
       [&] {
         CNode root(0, 0, 0);
         auto child = std::make_unique<CNode>(0, 0, 0);
         root.AddChild(longName, child.get());
         child.release();
         expectAllHeld();
         root.RenameChild(longName, "short");
         EXPECT_EQ(DecorBytes().GetHeld(), DecorBytes().GetBound() - StringHeapBytes(longName));
         root.RenameChild("short", longName);
         expectAllHeld();
       }},
      {"picture", 10 * 20 * 4,
       [&] {
         const std::unique_ptr<CSurface> picture = MakeDecorPicture();
         ASSERT_EQ(picture->CreateFilled(10, 20, 0), CSurface::kOk);
         expectAllHeld();
         picture->Free();
         EXPECT_EQ(picture->Create(20, 10), CSurface::kOk);
         expectAllHeld();
       }},
      {"picture charged once made", 10 * 20 * 4,
       [&] {
         CSurface picture;
         ASSERT_EQ(picture.Create(10, 20), CSurface::kOk);
         picture.ChargeTo(&DecorBytes());
         expectAllHeld();
       }},
      {"storage", 100 * sizeof(int),
       [&] {
         std::vector<int, CDecorAllocator<int>> storage;
         storage.reserve(100);
         expectAllHeld();
       }},
      {"record", sizeof(CRecord),
       [&] {
         const std::unique_ptr<CRecord> record(new CRecord);
         expectAllHeld();
       }},
  };
  for (const auto& c : kCases) {
    {
      const test_support::CScopedDecorBytesBound exact(start + c.bytes);
      EXPECT_EQ(velmora_test::FatalReports(c.hold), std::vector<std::string>{"no fatal error"})
          << c.what;
    }
    EXPECT_EQ(DecorBytes().GetHeld(), start) << c.what;
    {
      const test_support::CScopedDecorBytesBound under(start + c.bytes - 1);
      EXPECT_EQ(velmora_test::FatalReports(c.hold),
                std::vector<std::string>{"Script Error 20036-97"})
          << c.what;
      EXPECT_NE(headless.messageBoxes.Shown().back().text.find(
                    "past the " + std::to_string(start + c.bytes - 1) +
                    " bytes all decors may hold together\n"),
                std::string::npos)
          << headless.messageBoxes.Shown().back().text;
    }
    EXPECT_EQ(DecorBytes().GetHeld(), start) << c.what;
  }
}

// A child's place in its parent counts in the bytes decors hold besides the child itself: the
// map's entry for its name and its place in the z order, so that many children under one parent
// hold nothing uncounted. Deleting the parent gives every byte back.
TEST(DecorTree, ChildrensPlacesCountInTheDecorsBytes) {
  const size_t start = DecorBytes().GetHeld();
  constexpr size_t kChildren = 1000;
  {
    CNode root(0, 0, 0);
    for (size_t i = 0; i < kChildren; ++i)
      root.AddChild("c" + std::to_string(i), new CNode(0, 0, 0));
    EXPECT_GE(DecorBytes().GetHeld() - start,
              kChildren * (sizeof(CNode) + sizeof(std::pair<const std::string, CDecor*>) +
                           sizeof(CDecor*)));
  }
  EXPECT_EQ(DecorBytes().GetHeld(), start);
}
