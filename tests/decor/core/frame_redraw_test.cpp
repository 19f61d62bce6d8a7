// The frame redraw over a real tree: what a frame repaints on an 800 x 600 screen and which
// rectangles it presents, opaque decors hiding what lies below them, and far-away positions.

#include "decor/core/frame_redraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "decor/core/decor_bound.h"
#include "tests/decor/core/decor_test_support.h"

namespace {

using decor_test::AddShown;
using decor_test::CTestPicture;
using decor_test::CTestScreen;

constexpr std::uint32_t kWhite = CTestScreen::kWhite;
constexpr std::uint32_t kRed = CTestScreen::kRed;

struct SMoveCase {
  const char* name;
  int fromX, fromY, toX, toY;
  std::vector<CTestScreen::SPainted> painted;
  std::vector<CIntRect> presented;
};

const std::vector<SMoveCase>& MoveCases() {
  static const std::vector<SMoveCase> cases = {
      {"far move",
       10,
       10,
       300,
       200,
       {{{10, 10, 50, 50}, kWhite}, {{300, 200, 340, 240}, kRed}},
       {{10, 10, 50, 50}, {300, 200, 340, 240}}},
      {"overlapping move",
       10,
       10,
       20,
       10,
       {{{10, 10, 20, 50}, kWhite}, {{20, 10, 60, 50}, kRed}},
       {{10, 10, 60, 50}}},
      {"move across a cell edge",
       80,
       20,
       90,
       20,
       {{{80, 20, 90, 60}, kWhite}, {{90, 20, 130, 60}, kRed}},
       {{80, 20, 130, 60}}},
      {"no move", 10, 10, 10, 10, {}, {}},
  };
  return cases;
}

// How the frame before the checked one redrew the whole screen: the first frame of a stage, or
// a frame after the root was invalidated.
enum class EWholeScreen { FirstFrame, AfterInvalidate };

class MoveRedraw : public testing::TestWithParam<std::tuple<int, EWholeScreen>> {};

// A moved 40 x 40 child repaints exactly its old area (white) and its new one (red), and only
// those are presented, even when the frame before painted the whole screen: a child that was
// skipped while everything was due must still remember where it stood, or its old place stays
// red (the ghost image).
TEST_P(MoveRedraw, RepaintsOldAndNewPlaceOnly) {
  const SMoveCase& move = MoveCases()[std::get<0>(GetParam())];
  CTestScreen screen;
  CTestPicture* child = AddShown(
      *screen.root, "child", new CTestPicture(move.fromX, move.fromY, 0, screen.redPicture.get()));
  std::vector<CIntRect> presented = screen.Frame();
  ASSERT_EQ(presented, std::vector<CIntRect>{CIntRect(0, 0, 800, 600)});
  if (std::get<1>(GetParam()) == EWholeScreen::AfterInvalidate) {
    screen.root->InvalidateTree();
    ASSERT_EQ(screen.Frame(), std::vector<CIntRect>{CIntRect(0, 0, 800, 600)});
  }

  child->SetPosition(move.toX, move.toY);
  EXPECT_EQ(screen.Frame(), move.presented) << move.name;
  EXPECT_EQ(screen.Differences(move.painted), "") << move.name;

  // The next frame without change repaints nothing.
  EXPECT_EQ(screen.Frame(), std::vector<CIntRect>{}) << move.name;
  EXPECT_EQ(screen.Differences({}), "") << move.name;
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveRedraw,
                         testing::Combine(testing::Range(0, 4),
                                          testing::Values(EWholeScreen::FirstFrame,
                                                          EWholeScreen::AfterInvalidate)));

// The same holds when collection stops because an opaque decor covers every cell: a child
// that moved under it still learns its new area, so that its next move, once uncovered,
// repaints where it stood.
TEST(FrameRedraw, MoveUnderAFullCoverIsRemembered) {
  CTestScreen screen;
  auto blue = decor_test::MakeSurface(800, 600, 0xFF0000FFu);
  CTestPicture* child =
      AddShown(*screen.root, "child", new CTestPicture(10, 10, 0, screen.redPicture.get()));
  CTestPicture* cover = AddShown(*screen.root, "cover", new CTestPicture(0, 0, 10, blue.get()));
  screen.Frame();
  child->SetPosition(300, 200);
  EXPECT_EQ(screen.Frame(), std::vector<CIntRect>{});
  cover->SetVisible(false, false);
  EXPECT_EQ(screen.Frame(), std::vector<CIntRect>{CIntRect(0, 0, 800, 600)});
  child->SetPosition(500, 400);
  EXPECT_EQ(screen.Frame(), (std::vector<CIntRect>{{300, 200, 340, 240}, {500, 400, 540, 440}}));
  EXPECT_EQ(screen.Differences({{{300, 200, 340, 240}, kWhite}, {{500, 400, 540, 440}, kRed}}), "");
}

// As deep a tree as decors may make, a 40 x 40 picture at each level one pixel right of and below
// the one above it: a frame draws every level (the pixel at each picture's lower left corner is
// its own, the one right of its upper right corner no picture's), a hit test finds the deepest by
// its whole path, and the tree is deleted whole, all within the program's stack.
TEST(FrameRedraw, TheDeepestTreeIsDrawnHitAndDeleted) {
  CTestScreen screen;
  CDecor* parent = screen.root.get();
  std::string path;
  const int depth = static_cast<int>(kMaxDecorDepth);
  for (int level = 1; level <= depth; ++level) {
    parent = AddShown(*parent, "p", new CTestPicture(1, 1, 0, screen.redPicture.get()));
    path += path.empty() ? "p" : "/p";
  }
  screen.Frame();
  for (int level = 1; level <= depth; ++level) {
    EXPECT_EQ(screen.screen.GetPixel(level, level + 39), kRed) << level;
    EXPECT_EQ(screen.screen.GetPixel(level + 40, level), kWhite) << level;
  }
  std::string hit;
  EXPECT_TRUE(screen.root->HitTestPath(depth + 39, depth + 39, CTransform2D(), false, hit));
  EXPECT_EQ(hit, path);
  screen.root.reset();
}

// A 40 x 40 decor at (50, 50) fades below an opaque 200 x 150 picture: nothing is repainted
// or presented. Below a 70 x 150 one only the part to its right, (70, 50, 90, 90), is.
TEST(FrameRedraw, OpaqueDecorsHideWhatChangesBelowThem) {
  struct SCase {
    int coverWidth;
    std::vector<CIntRect> presented;
  };
  const SCase kCases[] = {{200, {}}, {70, {{70, 50, 90, 90}}}};
  for (const SCase& c : kCases) {
    CTestScreen screen;
    auto cover = decor_test::MakeSurface(c.coverWidth, 150, 0xFF0000FFu);
    CTestPicture* fading =
        AddShown(*screen.root, "fading", new CTestPicture(50, 50, 0, screen.redPicture.get()));
    AddShown(*screen.root, "cover", new CTestPicture(0, 0, 10, cover.get()));
    screen.Frame();
    fading->SetOpacity(0.5);
    EXPECT_EQ(screen.Frame(), c.presented) << c.coverWidth;
    if (c.presented.empty()) {
      EXPECT_EQ(screen.Differences({}), "");
      continue;
    }
    // Half-transparent red over the white root, in the uncovered part only.
    const std::uint32_t blended = screen.screen.GetPixel(80, 70);
    EXPECT_EQ(blended >> 16 & 0xFF, 0xFFu);
    EXPECT_NEAR(blended >> 8 & 0xFF, 0x80, 1);
    EXPECT_EQ(screen.Differences({{{70, 50, 90, 90}, blended}}), "");
  }
}

// Hiding a decor repaints its last area; a removed child's area is repainted through its
// parent's pending rectangles; a decor started but never shown draws nothing.
TEST(FrameRedraw, HiddenAndRemovedDecorsRepaintWhereTheyWere) {
  CTestScreen screen;
  CTestPicture* hidden =
      AddShown(*screen.root, "hidden", new CTestPicture(100, 100, 0, screen.redPicture.get()));
  AddShown(*screen.root, "removed", new CTestPicture(400, 300, 0, screen.redPicture.get()));
  auto* neverShown = new CTestPicture(600, 400, 0, screen.redPicture.get());
  screen.root->AddChild("neverShown", neverShown);
  neverShown->Start();
  screen.Frame();
  EXPECT_EQ(screen.screen.GetPixel(610, 410), kWhite);

  hidden->SetVisible(false, false);
  EXPECT_EQ(screen.Frame(), (std::vector<CIntRect>{{100, 100, 140, 140}}));
  EXPECT_EQ(screen.Differences({{{100, 100, 140, 140}, kWhite}}), "");
  screen.root->RemoveByPath("removed");
  EXPECT_EQ(screen.Frame(), (std::vector<CIntRect>{{400, 300, 440, 340}}));
  EXPECT_EQ(screen.Differences({{{400, 300, 440, 340}, kWhite}}), "");
  EXPECT_FALSE(neverShown->HitTest(610, 410, CTransform2D(), true));
}

// A hit answers the path of the hit decor relative to the one asked: a/b for a grandchild, ""
// for the decor itself; a parent of opacity 0 hides its children from every test.
TEST(FrameRedraw, HitTestPath) {
  auto picture = decor_test::MakeSurface(40, 40, 0xFFFFFFFFu);
  CNode stage(0, 0, 0);
  stage.Start();
  stage.Appear();
  CTestPicture* parent = AddShown(stage, "parent", new CTestPicture(0, 0, 0, picture.get()));
  auto* a = AddShown(*parent, "a", new CNode(100, 0, 0));
  AddShown(*a, "b", new CTestPicture(0, 0, 0, picture.get()));
  const CTransform2D identity;
  std::string path = "stale";
  EXPECT_TRUE(parent->HitTestPath(110, 10, identity, false, path));
  EXPECT_EQ(path, "a/b");
  EXPECT_TRUE(parent->HitTestPath(10, 10, identity, false, path));
  EXPECT_EQ(path, "");
  EXPECT_TRUE(stage.HitTestPath(110, 10, identity, false, path));
  EXPECT_EQ(path, "parent/a/b");
  EXPECT_FALSE(parent->HitTestPath(60, 10, identity, false, path));

  parent->SetOpacity(0.0);
  EXPECT_FALSE(stage.HitTest(110, 10, identity, true));
  EXPECT_FALSE(stage.HitTest(10, 10, identity, true));
}

// The bounds of a subtree: what it draws (through the content transforms, hidden decors
// left out) and the local rectangles of all its decors in the parent's space.
TEST(FrameRedraw, SubtreeBounds) {
  auto picture = decor_test::MakeSurface(40, 40, 0xFFFFFFFFu);
  CNode stage(0, 0, 0);
  stage.Start();
  stage.Appear();
  CTestPicture* parent = AddShown(stage, "parent", new CTestPicture(100, 100, 0, picture.get()));
  parent->SetOrigin(10, 10);
  CTestPicture* child = AddShown(*parent, "child", new CTestPicture(50, 0, 0, picture.get()));
  parent->SetScale(2.0, 2.0);
  CIntRect drawn;
  parent->GetDrawnBounds(drawn, CTransform2D());
  // Its own content: (0, 0, 40, 40) less the origin, doubled, at (100, 100); the child, attached
  // after the origin was set, at 100 + 2 x (50, 0).
  EXPECT_EQ(drawn, CIntRect(80, 80, 280, 180));
  CIntRect subtree;
  parent->GetSubtreeBounds(subtree);
  EXPECT_EQ(subtree, drawn);
  EXPECT_TRUE(parent->HasContentInTree(CTransform2D()));
  child->SetVisible(false, false);
  drawn = CIntRect();
  parent->GetDrawnBounds(drawn, CTransform2D());
  EXPECT_EQ(drawn, CIntRect(80, 80, 160, 160));
}

// A decor keeps whether the opacities above it leave it visible from frame to frame; every
// change that answer depends on, made on the decor's parent or grandparent, must reach it: the
// frame after the change repaints the red child where the change puts it (or the white screen
// where it no longer shows), and the frame after undoing the change brings it back.
TEST(FrameRedraw, ChangesAboveADecorReachItsKeptVisibility) {
  struct SCase {
    const char* name;
    // Makes the change on the parent and grandparent of the child; the undo takes it back.
    void (*change)(CDecor& parent, CDecor& grandparent);
    void (*undo)(CDecor& parent, CDecor& grandparent);
    // What the frame after the change repaints; the one after the undo repaints these places
    // again, the child red at its first place.
    std::vector<CTestScreen::SPainted> painted;
  };
  const SCase kCases[] = {
      {"parent's opacity 0",
       [](CDecor& p, CDecor&) { p.SetOpacity(0.0); },
       [](CDecor& p, CDecor&) { p.SetOpacity(1.0); },
       {{{100, 100, 140, 140}, kWhite}}},
      {"grandparent's opacity 0",
       [](CDecor&, CDecor& g) { g.SetOpacity(0.0); },
       [](CDecor&, CDecor& g) { g.SetOpacity(1.0); },
       {{{100, 100, 140, 140}, kWhite}}},
      {"an opacity below the threshold only together",
       [](CDecor& p, CDecor& g) {
         p.SetOpacity(1e-4);
         g.SetOpacity(1e-4);
       },
       [](CDecor& p, CDecor& g) {
         p.SetOpacity(1.0);
         g.SetOpacity(1.0);
       },
       {{{100, 100, 140, 140}, kWhite}}},
      {"parent's extra matrix of opacity 0",
       [](CDecor& p, CDecor&) {
         CTransform2D extra;
         extra.alpha = 0.0;
         p.SetExtraTransform(extra);
         p.EnableExtraTransform(true);
       },
       [](CDecor& p, CDecor&) { p.EnableExtraTransform(false); },
       {{{100, 100, 140, 140}, kWhite}}},
      {"parent moves",
       [](CDecor& p, CDecor&) { p.SetPosition(300, 200); },
       [](CDecor& p, CDecor&) { p.SetPosition(0, 0); },
       {{{100, 100, 140, 140}, kWhite}, {{400, 300, 440, 340}, kRed}}},
  };
  for (const SCase& c : kCases) {
    CTestScreen screen;
    auto* grandparent = AddShown(*screen.root, "grandparent", new CNode(0, 0, 0));
    auto* parent = AddShown(*grandparent, "parent", new CNode(0, 0, 0));
    CTestPicture* child =
        AddShown(*parent, "child", new CTestPicture(100, 100, 0, screen.redPicture.get()));
    screen.Frame();
    ASSERT_TRUE(child->IsEffectivelyVisible()) << c.name;
    c.change(*parent, *grandparent);
    screen.Frame();
    EXPECT_EQ(screen.Differences(c.painted), "") << c.name;
    c.undo(*parent, *grandparent);
    screen.Frame();
    EXPECT_TRUE(child->IsEffectivelyVisible()) << c.name;
    std::vector<CTestScreen::SPainted> undone;
    for (const CTestScreen::SPainted& place : c.painted) undone.push_back({place.rect, kWhite});
    undone.front().colour = kRed;
    EXPECT_EQ(screen.Differences(undone), "") << c.name;
  }
}

// The kept answer follows the decor to a new parent, and the parent's propagation flags, which
// decide whether its opacity reaches the children at all.
TEST(FrameRedraw, KeptVisibilityFollowsParentAndPropagation) {
  CNode root(0, 0, 0);
  root.Start();
  root.Appear();
  auto* faded = AddShown(root, "faded", new CNode(0, 0, 0));
  auto* plain = AddShown(root, "plain", new CNode(0, 0, 0));
  faded->SetOpacity(0.0);
  auto* child = AddShown(*plain, "child", new CNode(0, 0, 0));
  ASSERT_TRUE(child->IsEffectivelyVisible());

  CDecor* moved = root.DetachByPath("plain/child");
  ASSERT_EQ(moved, child);
  faded->AddChild("child", moved);
  EXPECT_FALSE(child->IsEffectivelyVisible());

  // Without full propagation the parent hands down the identity, its opacity included.
  faded->SetPropagation(true, true, false, true);
  EXPECT_TRUE(child->IsEffectivelyVisible());
  faded->SetPropagation(true, true, true, true);
  EXPECT_FALSE(child->IsEffectivelyVisible());
}

// Each decor keeps where it lands on the screen from one frame to the next, so the kept box must
// follow its content and the transforms above it. A 40 x 40 red picture under a group shows a
// 10 x 10 corner, then grows back to the whole (marked dirty, as changed content is), then its
// group moves it, then it shrinks again unmarked; each frame paints the picture whole where it
// now stands.
TEST(FrameRedraw, KeptScreenBoxFollowsContentAndAncestors) {
  CTestScreen screen;
  CDecor* group = AddShown(*screen.root, "group", new CNode(0, 0, 0));
  CTestPicture* child =
      AddShown(*group, "child", new CTestPicture(100, 100, 0, screen.redPicture.get()));
  child->SetSourceRect(CIntRect(0, 0, 10, 10));
  screen.Frame();
  child->SetPosition(101, 100);
  screen.Frame();
  ASSERT_TRUE(child->IsScreenBoxKept());

  child->SetSourceRect(CIntRect());
  child->MarkDirty();
  EXPECT_EQ(screen.Frame(), std::vector<CIntRect>{CIntRect(101, 100, 141, 140)});
  EXPECT_EQ(screen.Differences({{{101, 100, 141, 140}, kRed}}), "");

  // Both places lie in one cell, which repaints their union.
  group->SetPosition(50, 0);
  screen.Frame();
  EXPECT_EQ(screen.Differences({{{101, 100, 191, 140}, kWhite}, {{151, 100, 191, 140}, kRed}}), "");

  // Draw bounds may also change without the decor being dirtied, where a decor class repaints
  // through rectangles of its own (typing text): here the whole screen is repainted.
  // It stays wide enough to cover what lies below it.
  child->SetSourceRect(CIntRect(0, 0, 40, 10));
  screen.root->MarkDirty();
  screen.Frame();
  EXPECT_EQ(screen.Differences({{{0, 0, 800, 600}, kWhite}, {{151, 100, 191, 110}, kRed}}), "");
}

// Positions a script can reach far off the screen give clamped rectangles: frames with them run
// without overflow and repaint only what lies on the screen.
TEST(FrameRedraw, FarPositionsAreClamped) {
  CTestScreen screen;
  CTestPicture* child =
      AddShown(*screen.root, "child", new CTestPicture(10, 10, 0, screen.redPicture.get()));
  screen.Frame();
  const double kFar[][2] = {{1e9, 0}, {3e9, 3e9}, {-3e9, -1e12}, {2147483647.0 - 20, 10}};
  for (const auto& position : kFar) {
    child->SetPosition(position[0], position[1]);
    screen.Frame();
    const CIntRect& area = child->GetPreviousRect();
    EXPECT_LE(area.left, area.right);
    EXPECT_LE(area.top, area.bottom);
  }
  child->SetPosition(1e9, 0);
  screen.Frame();
  EXPECT_EQ(child->GetPreviousRect(), CIntRect(1000000000, 0, 1000000040, 40));
  child->SetPosition(20, 20);
  EXPECT_EQ(screen.Frame(), (std::vector<CIntRect>{{20, 20, 60, 60}}));
  EXPECT_EQ(screen.Differences({{{20, 20, 60, 60}, kRed}}), "");
}

}  // namespace

// A picture whose Tick steps only its node channels, as long as no picture effect, parameter or
// colour action runs on it (none does here): it settles when still, so that the frames leave it
// out of the tick.
class CStillPicture : public CTestPicture {
 public:
  using CTestPicture::CTestPicture;
  CDecor* Clone() const override { return new CStillPicture(*this); }
  bool TicksOnlyThroughActions() override { return true; }
};

// A move over several frames: the decor glides by (dx, dy) in durationMs.
class CGlide : public CAction {
 public:
  CGlide(int dx, int dy, unsigned durationMs) : m_dx(dx), m_dy(dy), m_duration(durationMs) {}
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CGlide>(*this);
  }
  std::unique_ptr<CAction> CloneAction() const override { return std::make_unique<CGlide>(*this); }
  int GetCategory() const override { return kCategoryPosition; }
  int GetKind() const override { return 20001; }
  void Serialize(CSerialStream&) override {}
  bool Begin(CDecor& decor) override {
    decor.GetPosition(m_x, m_y);
    return true;
  }
  void Step(CDecor& decor, unsigned elapsedMs) override {
    m_elapsed = std::min(m_duration, m_elapsed + elapsedMs);
    const double done = static_cast<double>(m_elapsed) / m_duration;
    decor.SetPosition(std::round(m_x + m_dx * done), std::round(m_y + m_dy * done));
  }
  bool IsRunning() const override { return m_elapsed < m_duration; }
  unsigned GetRestTime() const override { return m_duration - m_elapsed; }

 private:
  int m_dx, m_dy;
  unsigned m_duration;
  unsigned m_elapsed = 0;
  double m_x = 0, m_y = 0;
};

// No decor of the subtree keeps a mark or an update rectangle past the end of a frame.
void ExpectSettledAfterFrame(CDecor& decor, int frame) {
  EXPECT_FALSE(decor.HasChangeInTree()) << "frame " << frame;
  EXPECT_FALSE(decor.HasDrawShareInTree()) << "frame " << frame;
  EXPECT_TRUE(decor.GetUpdateRects().IsEmpty()) << "frame " << frame;
  for (CDecor* child : decor.GetZOrder()) ExpectSettledAfterFrame(*child, frame);
}

// A frame walks only the subtrees where something changed, and ticks only the decors that can
// change, so every change deep in a tree of still decors must still reach the screen. Random
// changes to leaves and groups three levels down (moves at once and over several frames through
// actions, opacity, hiding, order, removal, new decors, opaque covers among them) over many
// frames: what the frames present, copied to a window as a stage presents it, always equals a
// fresh full draw of the tree, and after each frame no decor is left marked as changed or with
// rectangles to draw.
TEST(FrameRedraw, DeepChangesAmongStillDecorsReachTheWindow) {
  CTestScreen screen;
  std::vector<std::unique_ptr<CSurface>> pictures;
  const std::uint32_t kColours[] = {0xFF00FF00u, 0xFF0000FFu, 0xFFFF00FFu, 0xFF808000u};
  for (std::uint32_t colour : kColours) pictures.push_back(decor_test::MakeSurface(30, 30, colour));
  // A half transparent one, which covers nothing.
  pictures.push_back(decor_test::MakeSurface(30, 30, 0x80FF8000u, true));
  std::mt19937 random(69);
  auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
  std::vector<CDecor*> groups;
  std::vector<CStillPicture*> leaves;
  int made = 0;
  auto addLeaf = [&](CDecor& group) {
    const CSurface* picture = pictures[pick(static_cast<int>(pictures.size()))].get();
    leaves.push_back(AddShown(group, "leaf" + std::to_string(made++),
                              new CStillPicture(pick(760), pick(560), pick(4), picture)));
  };
  for (int g = 0; g < 3; ++g) {
    CDecor* group = AddShown(*screen.root, "g" + std::to_string(g), new CNode(0, 0, g));
    groups.push_back(group);
    for (int s = 0; s < 3; ++s) {
      CDecor* sub = AddShown(*group, "s" + std::to_string(s), new CNode(0, 0, s));
      groups.push_back(sub);
      for (int i = 0; i < 8; ++i) addLeaf(*sub);
    }
  }
  CSurface window;
  window.Create(800, 600);
  CSurface expected;
  expected.Create(800, 600);
  const CTransform2D identity;
  // The last frames change nothing: every glide has ended by the end.
  for (int frame = 0; frame < 100; ++frame) {
    const int changes = frame == 0 || frame >= 90 ? 0 : 1 + pick(3);
    for (int c = 0; c < changes; ++c) {
      const int leafIndex = pick(static_cast<int>(leaves.size()));
      CStillPicture* leaf = leaves[leafIndex];
      switch (pick(11)) {
        case 10:
          // The picture shows a corner of itself, or the whole again: its size shrinks or grows,
          // and it marks itself dirty as a decor whose content changes does.
          leaf->SetSourceRect(leaf->GetSourceRect() != nullptr
                                  ? CIntRect()
                                  : CIntRect(0, 0, 5 + pick(20), 5 + pick(20)));
          leaf->MarkDirty();
          break;
        case 8: {
          CGlide glide(pick(81) - 40, pick(81) - 40, 16 * (1 + pick(6)));
          leaf->RunAction(glide);
          break;
        }
        case 9: {
          CGlide glide(pick(21) - 10, pick(21) - 10, 16 * (1 + pick(4)));
          groups[pick(static_cast<int>(groups.size()))]->RunAction(glide);
          break;
        }
        case 0:
        case 1: leaf->SetPosition(pick(760), pick(560)); break;
        case 2: leaf->SetOpacity(pick(2) == 0 ? 0.0 : 1.0); break;
        case 3: leaf->SetVisible(!leaf->IsShown(), false); break;
        case 4: leaf->SetOrderKey(pick(4)); break;
        case 5:
          leaf->GetParent()->RemoveChild(leaf);
          leaves.erase(leaves.begin() + leafIndex);
          addLeaf(*groups[3 + pick(6)]);
          break;
        case 6:
          groups[pick(static_cast<int>(groups.size()))]->SetPosition(pick(41) - 20, pick(41) - 20);
          break;
        default:
          groups[pick(static_cast<int>(groups.size()))]->SetVisible(pick(4) != 0, false);
          break;
      }
    }
    screen.root->Tick(16);
    for (const CIntRect& rect : screen.Frame()) {
      for (int y = rect.top; y < rect.bottom; ++y) {
        std::copy(screen.screen.GetRow(y) + rect.left, screen.screen.GetRow(y) + rect.right,
                  window.GetRow(y) + rect.left);
      }
    }
    screen.root->PurgeRemoved();
    expected.FillRect(CTestScreen::kSentinel, nullptr);
    screen.root->Draw(expected, identity, nullptr);
    ExpectSettledAfterFrame(*screen.root, frame);
    for (int y = 0; y < 600; ++y) {
      const std::uint32_t* shown = window.GetRow(y);
      const std::uint32_t* drawn = expected.GetRow(y);
      for (int x = 0; x < 800; ++x) {
        ASSERT_EQ(shown[x], drawn[x]) << "frame " << frame << ", pixel (" << x << ", " << y << ")";
      }
    }
  }
  EXPECT_FALSE(screen.root->IsActionRunning(kChannelAll));
}
