// The 3D node decor and the 3D stage: where a started decor's node goes and what it keeps, depth
// sort keys, opacity handed down to models, the camera rebuild, the hit path, the 3D action
// slots, the collision mode's fixed steps and its overlap test.

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "decor/core/action.h"
#include "scene3d/model3d.h"
#include "scene3d/node3d_decor.h"
#include "scene3d/picture3d.h"
#include "tests/fatal_reports.h"
#include "tests/scene3d/decors3d_support.h"

namespace {

using velmora_test::C3DStageFixture;

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kGreen = 0xFF00FF00u;

// A vector as its three components, for comparisons.
struct Xyz {
  double x, y, z;
  Xyz(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}
  explicit Xyz(const CVector3& v) : x(v.x), y(v.y), z(v.z) {}
  friend bool operator==(const Xyz&, const Xyz&) = default;
};

C3DColor* NewColour(double size, const CVector3& position) {
  auto* colour = new C3DColor(0, size, size, kGreen, CModel3D::kRenderDefault, 1);
  colour->SetPosition(position);
  return colour;
}

TEST(Stage3DTest, ColourSquareFillsItsProjectionWithTheDefaultCamera) {
  // At 200 units from the eye a 90-degree view of 600 pixels shows 1.5 pixels a unit.
  C3DStageFixture f;
  f.Add("c", NewColour(200, CVector3(0, 0, 199)));
  f.Frame();
  const CSurface& screen = f.Draw();
  EXPECT_NE(screen.GetPixel(250, 150), kWhite);
  EXPECT_NE(screen.GetPixel(549, 449), kWhite);
  EXPECT_EQ(screen.GetPixel(249, 300), kWhite);
  EXPECT_EQ(screen.GetPixel(400, 149), kWhite);
  EXPECT_EQ(screen.GetPixel(550, 300), kWhite);
  EXPECT_EQ(screen.GetPixel(400, 450), kWhite);
}

TEST(Stage3DTest, ColourIsSeenAndLitAlikeFromBothSides) {
  std::uint32_t seen[2] = {0, 0};
  for (int side = 0; side < 2; ++side) {
    C3DStageFixture f;
    C3DColor& colour = f.Add("c", NewColour(200, CVector3(0, 0, 199)));
    colour.SetRotation(CVector3(0, side * std::numbers::pi, 0));
    f.Frame();
    seen[side] = f.Draw().GetPixel(400, 300);
  }
  EXPECT_NE(seen[0], kWhite);
  EXPECT_EQ(seen[0], seen[1]);
}

TEST(Stage3DTest, DecorOutsideAStageIsFatal) {
  CNode root(0, 0, 0);
  root.Start();
  auto* node = new C3DNode(0);
  root.AddChild("n", node);
  EXPECT_EQ(velmora_test::FatalReports([&] { node->Start(); }),
            (std::vector<std::string>{"Internal Error 20131-84"}));
}

TEST(Stage3DTest, RestartedDecorComesBackToItsRememberedPlace) {
  // Setters of a started decor write the node; the decor keeps the values it was started with.
  C3DStageFixture f;
  auto* node = new C3DNode(0);
  node->SetPosition(CVector3(10, 20, 30));
  f.Add("n", node);
  node->SetPosition(CVector3(1, 2, 3));
  EXPECT_EQ(Xyz(node->GetPosition()), (Xyz{1, 2, 3}));
  EXPECT_EQ(Xyz(node->GetNode3D()->position), (Xyz{1, 2, 3}));
  node->Stop();
  EXPECT_EQ(node->GetNode3D(), nullptr);
  node->Start();
  EXPECT_EQ(Xyz(node->GetPosition()), (Xyz{10, 20, 30}));
}

TEST(Stage3DTest, SortedChildTakesItsParentsKeyAndSortRoot) {
  C3DStageFixture f;
  auto* parent = new C3DNode(0);
  parent->SetSorted(true);
  parent->SetSortNumber(2);
  f.Add("p", parent);
  // Not asked to sort: a child of a sorted node is sorted too.
  auto* child = new C3DNode(0);
  child->SetSortNumber(5);
  f.Add("p/c", child);
  CNode3D& root = f.stage->GetScene().Root();
  EXPECT_EQ(parent->GetNode3D()->sortKey, (std::vector<std::int32_t>{0, 2}));
  EXPECT_EQ(parent->GetNode3D()->sortRoot, &root);
  EXPECT_EQ(child->GetNode3D()->sortKey, (std::vector<std::int32_t>{0, 2, 5}));
  EXPECT_EQ(child->GetNode3D()->sortRoot, &root);
  EXPECT_EQ(child->GetNode3D()->GetParent(), parent->GetNode3D());
  child->SetSortNumber(7);
  EXPECT_EQ(child->GetNode3D()->sortKey, (std::vector<std::int32_t>{0, 2, 7}));
  child->SetSorted(false);
  EXPECT_EQ(child->GetNode3D()->sortRoot, nullptr);
}

TEST(Stage3DTest, HalfOpaqueParentAndModelGiveOpacity63AndNoHit) {
  // 255 x 0.5 x 0.5 = 63.75: a model at 63 or below is never hit.
  struct SCase {
    double parentOpacity;
    int modelOpacity;
    const char* hit;
  };
  constexpr SCase kCases[] = {{0.5, 63, "-"}, {1.0, 127, "p/c"}};
  for (const SCase& c : kCases) {
    C3DStageFixture f;
    auto* parent = new C3DNode(0);
    parent->SetOpacity(c.parentOpacity);
    f.Add("p", parent);
    C3DColor& colour = f.Add("p/c", NewColour(200, CVector3(0, 0, 199)));
    colour.SetOpacity(0.5);
    colour.Set3DHitMode(kHit3DShape);
    f.Frame();
    EXPECT_EQ(colour.GetModel()->opacity, c.modelOpacity);
    EXPECT_EQ(f.HitPath(400, 300), c.hit) << c.parentOpacity;
  }
}

TEST(Stage3DTest, HitPathNamesTheDecorOnTopUnlessItsHitModeIsNone) {
  C3DStageFixture f;
  C3DColor& back = f.Add("back", NewColour(400, CVector3(0, 0, 299)));
  back.Set3DHitMode(kHit3DShape);
  C3DColor& front = f.Add("front", NewColour(100, CVector3(0, 0, 199)));
  front.Set3DHitMode(kHit3DShape);
  f.Frame();
  EXPECT_EQ(f.HitPath(400, 300), "front");
  EXPECT_EQ(f.HitPath(250, 300), "back");
  EXPECT_EQ(f.HitPath(10, 10), "-");
  // A stopped decor's model stays in the draw list until the next build, but is not hit.
  front.Stop();
  EXPECT_EQ(f.HitPath(400, 300), "back");
}

TEST(Stage3DTest, MovingTheCameraRedrawsTheWholeStage) {
  C3DStageFixture f;
  auto* camera = new C3DNode(0);
  camera->SetPosition(CVector3(0, 0, -1));
  f.Add("Camera", camera);
  C3DColor& colour = f.Add("c", NewColour(200, CVector3(0, 0, 199)));
  f.Frame();
  f.root.EndFrame();
  f.Frame();
  EXPECT_FALSE(colour.IsDirty());
  camera->SetPosition(CVector3(0, 0, -201));
  f.Frame();
  EXPECT_TRUE(colour.IsDirty());
  // Twice the distance: half the size.
  const double* extent = f.stage->GetScene().GetExtent();
  EXPECT_DOUBLE_EQ(extent[0], 325);
  EXPECT_DOUBLE_EQ(extent[2], 475);
}

TEST(Stage3DTest, TwoDimensionalCameraIsIgnored) {
  C3DStageFixture f;
  f.root.AddChild("s/Camera", new CNode(0, 0, 0));
  f.Add("c", NewColour(200, CVector3(0, 0, 199)));
  f.Frame();
  EXPECT_DOUBLE_EQ(f.stage->GetScene().GetExtent()[0], 250);
}

// A 3D action of a category that lasts durationMs and counts its steps.
class CCounting3DAction : public CAction {
 public:
  CCounting3DAction(int category, unsigned durationMs)
      : m_category(category), m_duration(durationMs) {}
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CCounting3DAction>(*this);
  }
  int GetCategory() const override { return m_category; }
  int GetKind() const override { return 29999; }
  void Serialize(CSerialStream&) override {}
  std::unique_ptr<CAction> CloneAction() const override {
    return std::make_unique<CCounting3DAction>(*this);
  }
  void Step(CDecor&, unsigned elapsedMs) override { m_elapsed += elapsedMs; }
  bool IsRunning() const override { return m_elapsed < m_duration; }
  unsigned GetRestTime() const override { return m_duration - m_elapsed; }

 private:
  int m_category;
  unsigned m_duration;
  unsigned m_elapsed = 0;
};

TEST(Stage3DTest, ThreeDimensionalActionsRunInTheirOwnChannels) {
  struct SCase {
    int category;
    int channel;
  };
  constexpr SCase kCases[] = {{kCategory3DPosition, kChannelMove},
                              {kCategory3DScale, kChannelZoom},
                              {kCategory3DRotation, kChannelRotate}};
  for (const SCase& c : kCases) {
    C3DStageFixture f;
    C3DNode& node = f.Add("n", new C3DNode(0));
    CCounting3DAction request(c.category, 100);
    node.RunAction(request);
    EXPECT_TRUE(node.IsActionRunning(c.channel));
    EXPECT_TRUE(node.IsActionRunning(kChannelAll));
    EXPECT_FALSE(node.IsActionRunning(c.channel == kChannelMove ? kChannelZoom : kChannelMove));
    f.Frame(60);
    EXPECT_EQ(node.GetRestActionTime(c.channel), 40u);
    EXPECT_EQ(node.GetRestActionTime(kChannelAll), 40u);
    f.Frame(40);
    EXPECT_FALSE(node.IsActionRunning(kChannelAll));
    // An action over with its first step is gone at once.
    CCounting3DAction instant(c.category, 0);
    node.RunAction(instant);
    EXPECT_FALSE(node.IsActionRunning(c.channel));
  }
}

// A 3D node that counts its ticks and the collisions it is told about.
class CProbeNode : public C3DNode {
 public:
  explicit CProbeNode(std::vector<std::string>& log, std::string name)
      : C3DNode(0), m_log(&log), m_name(std::move(name)) {}
  void TickContent(unsigned scaledMs) override {
    C3DNode::TickContent(scaledMs);
    m_log->push_back(m_name + " tick " + std::to_string(scaledMs));
  }
  void OnCollision(C3DNode& other) override {
    m_log->push_back(m_name + " hits " + other.GetName());
  }

 private:
  std::vector<std::string>* m_log;
  std::string m_name;
};

TEST(Stage3DTest, CollisionModeTicksInSeventeenMillisecondSteps) {
  // A step runs once 18 ms are carried, and again while more than 17 remain.
  struct SCase {
    std::vector<unsigned> frames;
    int steps;
    int carry;
  };
  const SCase kCases[] = {
      {{10}, 0, 10}, {{10, 10}, 1, 3}, {{17}, 0, 17}, {{18}, 1, 1},
      {{34}, 1, 17}, {{35}, 2, 1},     {{0}, 0, 0},
  };
  for (const SCase& c : kCases) {
    C3DStageFixture f;
    std::vector<std::string> log;
    f.Add("n", new CProbeNode(log, "n"));
    f.stage->SetCollisionMode(true);
    for (unsigned ms : c.frames) f.Frame(ms);
    EXPECT_EQ(log, std::vector<std::string>(static_cast<std::size_t>(c.steps), "n tick 17"))
        << c.frames.size() << " frames, first " << c.frames[0];
    EXPECT_EQ(f.stage->GetTimeCarry(), c.carry);
  }
}

TEST(Stage3DTest, CollisionPassNotifiesStrictlyOverlappingPairs) {
  struct SCase {
    double bx;  // x of the second box; both are 10 units wide
    bool hits;
  };
  constexpr SCase kCases[] = {{9.5, true}, {10, false}, {-9.5, true}, {-10, false}};
  for (const SCase& c : kCases) {
    C3DStageFixture f;
    std::vector<std::string> log;
    auto* a = new CProbeNode(log, "a");
    auto* b = new CProbeNode(log, "b");
    for (CProbeNode* node : {a, b}) {
      node->SetLocalBounds(CVector3(0, 0, 0), CVector3(10, 10, 10));
      node->SetCollisionGroup(node == a ? 0 : 1);
    }
    b->SetPosition(CVector3(c.bx, 0, 0));
    f.Add("a", a);
    f.Add("b", b);
    f.stage->AddCollisionPair(0, 1);
    f.stage->SetCollisionMode(true);
    f.Frame(18);
    std::vector<std::string> expected = {"a tick 17", "b tick 17"};
    if (c.hits) expected.insert(expected.end(), {"a hits b", "b hits a"});
    EXPECT_EQ(log, expected) << c.bx;
  }
}

}  // namespace
