// The picture effects per frame on an 800 x 600 picture.
//
// Map warp: a 16 x 12 node grid whose nodes move on a wave, drawn smooth half way through the
// warp. Ours: CMapTransformAction::DrawPicture, one bilinear textured quad per cell. pixman: each
// cell composited with the affine transform of its top-left, top-right and bottom-left corners
// and PIXMAN_FILTER_BILINEAR over the cell's bounding box.
//
// Transform: "Mosaic", "Wave" and "BlindDown" at 0.5. Ours: a picture decor drawing through
// CTransformAction. Bare: the transition renderer's own call on the same picture.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "actions/map_transform_action.h"
#include "actions/transform_action.h"
#include "bench/bench_report.h"
#include "bench/pixman_pictures.h"
#include "decor/core/decor_kind.h"
#include "decor/core/node.h"
#include "decor/core/picture_decor.h"
#include "foundation/math2d.h"
#include "platform/headless/headless_platform.h"
#include "raster/draw_image.h"
#include "raster/surface.h"
#include "raster/transition_renderer.h"
#include "tests/support/script_packs.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// These count nodes, not cells: 16 x 12 nodes enclose 15 x 11 = 165 cells, hence the divisions by
// kColumns - 1 and kRows - 1 below.
constexpr int kColumns = 16;
constexpr int kRows = 12;
// Each name goes both to CTransformAction and to FindTransition, so it must be spelled as the
// transition table knows it.
constexpr const char* kEffects[] = {"Mosaic", "Wave", "BlindDown"};

// The displacement of node (row, column) in the second map: a wave of up to 12 pixels.
CIntPoint Displacement(int row, int column) {
  // The x shift depends on the row alone and the y shift on the column alone, both cut toward
  // zero. Node (1, 0) gets 12 * sin(0.9) = 9.4, so 9, and 12 * cos(0) = 12.
  return CIntPoint(static_cast<int>(12.0 * std::sin(row * 0.9)),
                   static_cast<int>(12.0 * std::cos(column * 0.7)));
}

// A map of the grid: still, or displaced by the wave.
std::string MapText(bool displaced) {
  // Nodes are written row by row; the displaced map begins "map 16, 12 { (0,12) (0,9)".
  std::string text = "map " + std::to_string(kColumns) + ", " + std::to_string(kRows) + " {";
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const CIntPoint d = displaced ? Displacement(row, column) : CIntPoint();
      text += " (" + std::to_string(d.x) + "," + std::to_string(d.y) + ")";
    }
  }
  return text + " }";
}

CSurface& Picture() {
  static CSurface picture;
  // Filled on first use and then shared, so both sides of a comparison read the same pixels.
  if (!picture.IsAllocated()) {
    MakeRandomPicture(
        picture, kWidth, kHeight, [](int, int) { return 255u; }, 7u);
  }
  return picture;
}

void MapWarpOurs(benchmark::State& state) {
  platform::headless::InstallHeadless();
  velmora_test::WriteScriptPack("WarpBench",
                                {{"still.map", MapText(false)}, {"wave.map", MapText(true)}});
  CMapTransformAction warp(CFilePath("WarpBench\\still.map"), CFilePath("WarpBench\\wave.map"),
                           1000, nullptr);
  CNode decor(0, 0, 0);
  warp.Begin(decor);
  // 500 of the 1000 ms puts the warp half way. Nothing steps it again, so every iteration draws
  // the same frame.
  warp.Step(decor, 500);
  CSurface target;
  target.CreateFilled(kWidth, kHeight, 0xFF000000u);
  const CTransform2D identity;
  for (auto _ : state) {
    warp.DrawPicture(target, Picture(), identity, nullptr, nullptr, 1, true, kNoTint);
    benchmark::DoNotOptimize(target.GetPixels());
  }
  warp.End(decor);
}

// The node (row, column) half way, where the warp draws it.
void NodeAt(int row, int column, double& x, double& y) {
  const CIntPoint d = Displacement(row, column);
  // The grid position is an integer division, done before the half displacement is added. Node (1,
  // 0), displaced by (9, 12), lands at x = trunc(4.5 + 0) = 4 and y = trunc(6 + 54) = 60.
  x = std::trunc(0.5 * d.x + column * kWidth / (kColumns - 1));
  y = std::trunc(0.5 * d.y + row * kHeight / (kRows - 1));
}

void MapWarpPixman(benchmark::State& state) {
  CSurface target;
  target.CreateFilled(kWidth, kHeight, 0xFF000000u);
  pixman_image_t* source = WrapForPixman(Picture(), PIXMAN_x8r8g8b8);
  pixman_image_t* destination = WrapForPixman(target, PIXMAN_x8r8g8b8);
  pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  struct CCell {
    pixman_transform_t transform;
    int left, top, width, height;
  };
  // The cells' transforms and boxes are worked out before the timed loop, which then measures only
  // setting the transform and compositing.
  std::vector<CCell> cells;
  for (int r = 0; r + 1 < kRows; ++r) {
    for (int c = 0; c + 1 < kColumns; ++c) {
      double x00, y00, x01, y01, x10, y10, x11, y11;
      NodeAt(r, c, x00, y00);
      NodeAt(r, c + 1, x01, y01);
      NodeAt(r + 1, c, x10, y10);
      NodeAt(r + 1, c + 1, x11, y11);
      // The same integer divisions as in NodeAt, so these are the undisplaced nodes. Cells come
      // out 53 or 54 pixels wide and 54 or 55 high, so the divisors below are never zero.
      const double sx0 = c * kWidth / (kColumns - 1);
      const double sx1 = (c + 1) * kWidth / (kColumns - 1);
      const double sy0 = r * kHeight / (kRows - 1);
      const double sy1 = (r + 1) * kHeight / (kRows - 1);
      // Source to destination: d = A s + b; pixman wants destination to source.
      CMatrix3 forward;
      // Three corners fix the affine map; the fourth only widens the box below. For the first
      // cell, (0, 0) goes to (0, 6), (53, 0) to (53, 4) and (0, 54) to (4, 60), so m00 = 1, m01 =
      // -2/53, m10 = 4/54 and m11 = 1.
      forward.m00 = (x01 - x00) / (sx1 - sx0);
      forward.m01 = (y01 - y00) / (sx1 - sx0);
      forward.m10 = (x10 - x00) / (sy1 - sy0);
      forward.m11 = (y10 - y00) / (sy1 - sy0);
      // The translation is whatever remains once the linear part has moved the top-left source
      // corner, so that this corner lands exactly on its node.
      forward.m20 = x00 - forward.m00 * sx0 - forward.m10 * sy0;
      forward.m21 = y00 - forward.m01 * sx0 - forward.m11 * sy0;
      forward.m02 = forward.m12 = 0.0;
      forward.m22 = 1.0;
      CMatrix3 back;
      back.SetInverseOf(forward);
      CCell cell;
      pixman_f_transform_t f;
      // CMatrix3 is filled here with the translation in its third row, while pixman multiplies
      // column vectors and wants it in the third column, so the matrix is transposed.
      f.m[0][0] = back.m00, f.m[0][1] = back.m10, f.m[0][2] = back.m20;
      f.m[1][0] = back.m01, f.m[1][1] = back.m11, f.m[1][2] = back.m21;
      f.m[2][0] = 0.0, f.m[2][1] = 0.0, f.m[2][2] = 1.0;
      // The conversion to pixman's fixed-point numbers fails when a value does not fit; stopping
      // here avoids timing a wrong picture.
      if (!pixman_transform_from_pixman_f_transform(&cell.transform, &f)) std::abort();
      // The box encloses all four corners: the first cell, whose fourth corner is at (57, 58),
      // gets left 0, top 4, width 57 and height 56. Boxes of neighbours can overlap, and there the
      // later cell overwrites the earlier.
      cell.left = static_cast<int>(std::floor(std::min({x00, x01, x10, x11})));
      cell.top = static_cast<int>(std::floor(std::min({y00, y01, y10, y11})));
      cell.width = static_cast<int>(std::ceil(std::max({x00, x01, x10, x11}))) - cell.left;
      cell.height = static_cast<int>(std::ceil(std::max({y00, y01, y10, y11}))) - cell.top;
      cells.push_back(cell);
    }
  }
  for (auto _ : state) {
    for (CCell& cell : cells) {
      // The transform belongs to the source image, not to the call, so it has to be set again
      // before each cell.
      pixman_image_set_transform(source, &cell.transform);
      // The source origin repeats the destination's left and top because pixman applies the
      // transform to source coordinates counted from that origin. With 0, 0 there, each cell would
      // be sampled as if its box began at the picture's corner.
      pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, destination, cell.left, cell.top, 0,
                               0, cell.left, cell.top, cell.width, cell.height);
    }
    benchmark::DoNotOptimize(target.GetPixels());
  }
  pixman_image_unref(source);
  pixman_image_unref(destination);
}

// A picture decor of the benchmark's picture.
class CBenchPicture : public CPictureDecor {
 public:
  CBenchPicture() : CPictureDecor(0, 0, 0, 1, 0) {}
  // Points at the shared static picture, so clones use the same pixels and the decor must not free
  // them.
  CSurface* GetSurface() override { return &Picture(); }
  const CIntRect* GetSourceRect() override { return nullptr; }
  CDecor* Clone() const override { return new CBenchPicture(*this); }
  int GetKind() const override { return kDecorImageBase; }
};

void TransformOurs(benchmark::State& state, const char* effect) {
  CNode root(0, 0, 0);
  root.Start();
  root.Appear();
  auto* picture = new CBenchPicture();
  root.AddChild("picture", picture);
  picture->Start();
  picture->Appear();
  // With 0.5 given twice and no tick in the loop, the effect stays at one point and each iteration
  // repeats the same drawing.
  CTransformAction half(0, effect, 0.5, 0.5, nullptr);
  picture->RunAction(half);
  CSurface target;
  target.CreateFilled(kWidth, kHeight, 0xFF000000u);
  const CTransform2D identity;
  for (auto _ : state) {
    picture->Draw(target, identity, nullptr);
    benchmark::DoNotOptimize(target.GetPixels());
  }
}

void TransformBare(benchmark::State& state, const char* effect) {
  // The lookup and the renderer's construction stay outside the loop, leaving the bare drawing
  // call to be timed against the decor's whole Draw.
  const CTransitionEntry* entry = FindTransition(effect);
  CTransitionRenderer renderer(1u);
  CSurface target;
  target.CreateFilled(kWidth, kHeight, 0xFF000000u);
  const CTransform2D identity;
  for (auto _ : state) {
    (renderer.*(entry->function))(target, identity, &Picture(), nullptr, nullptr, 0.5, 1, false,
                                  kNoTint, 255);
    benchmark::DoNotOptimize(target.GetPixels());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("Ours/MapWarp16x12", MapWarpOurs)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Pixman/MapWarp16x12", MapWarpPixman)->Unit(benchmark::kMillisecond);
  std::vector<CComparisonRow> transforms;
  for (const char* effect : kEffects) {
    const std::string ours = std::string("Decor/") + effect;
    const std::string bare = std::string("Renderer/") + effect;
    benchmark::RegisterBenchmark(ours.c_str(), TransformOurs, effect)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(bare.c_str(), TransformBare, effect)
        ->Unit(benchmark::kMillisecond);
    // The row keeps the very names registered above, because the reporter finds times by name. A
    // name without a finished run, for instance one left out by a filter, yields 0 and its row is
    // not printed.
    transforms.push_back({std::string("Transform ") + effect + " at 0.5", ours, bare});
  }
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nAn 800 x 600 picture under a 16 x 12 map warp, smooth, per frame:\n");
  PrintComparisonTable(reporter, {{"map warp", "Ours/MapWarp16x12", "Pixman/MapWarp16x12"}},
                       "pixman", 1e6, "milliseconds");
  std::printf("\nAn 800 x 600 picture under Transform, per frame (target: within 1.05):\n");
  // 1e6 nanoseconds make one millisecond: 2,100,000 against 2,000,000 prints 2.100, 2.000 and the
  // ratio 1.05.
  PrintComparisonTable(reporter, transforms, "renderer", 1e6, "milliseconds");
  return 0;
}
