// The window decor: its children are drawn, hit and repainted only inside its rectangle, and a
// rotated window shows none of them.

#include <gtest/gtest.h>

#include "decor/library/color.h"
#include "decor/library/window_decor.h"
#include "tests/decor/core/decor_test_support.h"

namespace {

using decor_test::AddShown;
using decor_test::CTestScreen;

constexpr std::uint32_t kRed = CTestScreen::kRed;
constexpr std::uint32_t kWhite = CTestScreen::kWhite;

// A 100 x 100 window at (100, 100) holding a 60 x 60 red square at (70, 70), so that only its
// 30 x 30 top-left quarter lies inside.
struct SWindowScene {
  SWindowScene() {
    window = AddShown(*screen.root, "win", new CWindow(100, 100, 0, 100, 100));
    square = AddShown(*window, "square", new CColor(70, 70, 0, 60, 60, kRed, 1));
  }
  CTestScreen screen;
  CWindow* window;
  CColor* square;
};

}  // namespace

// The whole draw cuts the child at the window's edge.
TEST(WindowTest, ChildIsDrawnOnlyInside) {
  SWindowScene scene;
  CSurface target;
  target.CreateFilled(300, 300, kWhite);
  scene.window->Draw(target, CTransform2D(), nullptr);
  EXPECT_EQ(target.GetPixel(170, 170), kRed);
  EXPECT_EQ(target.GetPixel(199, 199), kRed);
  EXPECT_EQ(target.GetPixel(200, 199), kWhite);
  EXPECT_EQ(target.GetPixel(199, 200), kWhite);
  EXPECT_EQ(target.GetPixel(229, 229), kWhite);

  scene.screen.Frame();
  EXPECT_EQ(scene.screen.Differences({{{0, 0, 800, 600}, kWhite}, {{170, 170, 200, 200}, kRed}}),
            "");
}

// Hits reach the child only inside the window.
TEST(WindowTest, ChildIsHitOnlyInside) {
  SWindowScene scene;
  struct SPoint {
    double x, y;
    const char* path;
  };
  constexpr SPoint kPoints[] = {
      {171.0, 171.0, "win/square"}, {199.5, 199.5, "win/square"}, {200.5, 180.0, ""},
      {180.0, 200.5, ""},           {220.0, 220.0, ""},
  };
  for (const SPoint& p : kPoints) {
    std::string path;
    const bool hit = scene.screen.root->HitTestPath(p.x, p.y, CTransform2D(), false, path);
    EXPECT_EQ(hit ? path : std::string(), p.path) << p.x << ", " << p.y;
  }
}

// A child moving inside the window repaints its old and new places, cut to the window, and
// nothing outside it.
TEST(WindowTest, MovingChildRepaintsOnlyInside) {
  SWindowScene scene;
  scene.screen.Frame();
  scene.square->SetPosition(60, 50);
  scene.screen.Frame();
  EXPECT_EQ(
      scene.screen.Differences({{{170, 170, 200, 200}, kWhite}, {{160, 150, 200, 200}, kRed}}), "");
}

// A window turned by one degree shows nothing and is never hit.
TEST(WindowTest, RotatedWindowShowsNothing) {
  SWindowScene scene;
  scene.window->SetAngle(1.0);
  CSurface target;
  target.CreateFilled(300, 300, kWhite);
  scene.window->Draw(target, CTransform2D(), nullptr);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 300; ++x) ASSERT_EQ(target.GetPixel(x, y), kWhite) << x << ", " << y;
  }
  EXPECT_FALSE(scene.window->HitTest(171.0, 171.0, CTransform2D(), true));
  scene.screen.Frame();
  EXPECT_EQ(scene.screen.Differences({{{0, 0, 800, 600}, kWhite}}), "");
}
