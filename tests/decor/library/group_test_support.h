#pragma once
// Helpers of the tests of the decors that draw other decors: a frame as a stage runs it, a screen
// whose root carries a script context, colour rectangles that count their draws, and mask
// pictures written as PNG files into a pack archive.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "decor/library/color.h"
#include "tests/decor/core/decor_test_support.h"
#include "tests/raster/picture_fixtures.h"

namespace group_test {

inline constexpr std::uint32_t kBlack = 0xFF000000u;
inline constexpr std::uint32_t kBlue = 0xFF0000FFu;
inline constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// One stage frame: the transforms handed down the tree, then the changed areas redrawn.
std::vector<CIntRect> RunFrame(decor_test::CTestScreen& screen);

// The test screen with a script context on its root, from whose root decor paths resolve.
class CContextScreen : public decor_test::CTestScreen {
 public:
  CContextScreen();
  decor_test::CFakeContext context;
};

// An opaque colour rectangle (Normal blend) that counts how often it is drawn.
class CCountingColor : public CColor {
 public:
  CCountingColor(int x, int y, int orderKey, int width, int height, std::uint32_t colour)
      : CColor(x, y, orderKey, width, height, colour, 1) {}
  void DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) override {
    ++draws;
    CColor::DrawSelf(target, transform, clip);
  }
  int draws = 0;
};

// Adds a shown colour rectangle under the path.
CColor* AddColor(CDecor& parent, const std::string& path, int x, int y, int width, int height,
                 std::uint32_t colour, int orderKey = 0);

// A PNG of width x height, each pixel 0xAARRGGBB from pixel(x, y); with alpha an RGBA file,
// else an RGB one (the alpha byte ignored).
picture_fixtures::Bytes MakeColourPng(int width, int height, bool alpha,
                                      const std::function<std::uint32_t(int, int)>& pixel);

}  // namespace group_test
