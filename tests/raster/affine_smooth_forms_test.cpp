// The bilinear affine members: the interior run that skips the edge rule is exactly the samples
// whose four neighbours lie inside, and the wide form writes the plain form's bytes over long
// spans of turned, scaled and mirrored pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "compositing_test_support.h"
#include "raster/affine_kernels.h"
#include "raster/affine_kernels_sampling.h"
#include "raster/layer_composite.h"
#include "tests/support/golden_pictures.h"

namespace {

using compositing_tests::FillRandom;
using compositing_tests::Placement;
using kernel_tests::CFormScope;
using kernel_tests::Fill;
using velmora_test::PictureDifference;
using Pixel = std::uint32_t;

// True when the sample at (u, v) reads all four neighbours inside the bounds.
bool NeedsNoEdgeRule(const sampling::CSampleBounds& b, std::int64_t u, std::int64_t v) {
  const std::int64_t x = u >> 16;
  const std::int64_t y = v >> 16;
  return x >= b.left && x + 1 <= b.right && y >= b.top && y + 1 <= b.bottom;
}

// The run against every sample tested one by one: steps of both signs, zero steps, positions
// starting outside on either side, bounds one pixel wide, and a few at the top of the int range.
TEST(AffineSmoothForms, InteriorRunIsExactlyTheSamplesInside) {
  std::mt19937 random(5);
  const auto pick = [&](int lo, int hi) { return lo + static_cast<int>(random() % (hi - lo + 1)); };
  for (int round = 0; round < 4000; ++round) {
    sampling::CSampleBounds b;
    b.left = pick(0, 6);
    b.top = pick(0, 6);
    b.right = b.left + pick(0, 12);
    b.bottom = b.top + pick(0, 12);
    std::int64_t u = std::int64_t{pick(-8, 24)} << 16 | pick(0, 0xFFFF);
    std::int64_t v = std::int64_t{pick(-8, 24)} << 16 | pick(0, 0xFFFF);
    int du = round % 7 == 0 ? 0 : pick(-3 << 16, 3 << 16);
    int dv = round % 11 == 0 ? 0 : pick(-3 << 16, 3 << 16);
    if (round % 13 == 0) {
      b = {0, 0, 32766, 4};
      u = (std::int64_t{32760} << 16) + pick(0, 0xFFFF);
      v = 1 << 16;
      du = pick(1, 0x40000);
      dv = 0;
    }
    const int n = pick(0, 40);
    const sampling::CStepRange run = sampling::BilinearInterior(b, u, v, du, dv, n);
    ASSERT_LE(run.first, run.last);
    ASSERT_LE(run.last, n);
    for (int i = 0; i < n; ++i) {
      const bool inside = NeedsNoEdgeRule(b, u + std::int64_t{du} * i, v + std::int64_t{dv} * i);
      ASSERT_EQ(inside, i >= run.first && i < run.last)
          << "round " << round << " sample " << i << " of " << n;
    }
  }
}

// A picture of flat random blocks, so that many samples mix four equal alphas and meet the
// 0 and 255 shortcuts, with the partial alphas of the block edges between them.
void FillBlocks(CSurface& surface, int width, int height, std::mt19937& random) {
  CSurface palette;
  FillRandom(palette, width / 5 + 1, height / 5 + 1, random, true);
  Fill(surface, width, height, [&](int x, int y) { return palette.GetRow(y / 5)[x / 5]; });
  surface.SetHasAlpha(true);
}

struct CSmoothMember {
  const char* name;
  std::function<void(const CTexturedQuad&, int)> draw;
};

const CSmoothMember kMembers[] = {
    {"Smooth", [](const CTexturedQuad& q, int) { BlitNormalAffineSmooth(q); }},
    {"SmoothOpacity", [](const CTexturedQuad& q, int o) { BlitNormalAffineSmoothOpacity(q, o); }},
    {"SmoothAlpha", [](const CTexturedQuad& q, int) { BlitNormalAffineSmoothAlpha(q); }},
    {"SmoothAlphaOpacity",
     [](const CTexturedQuad& q, int o) { BlitNormalAffineSmoothAlphaOpacity(q, o); }},
};

// Long spans over random placements: every form of every member gives the plain form's bytes.
TEST(AffineSmoothForms, EveryFormEqualsThePlainFormOnLongSpans) {
  std::mt19937 random(2024);
  for (int round = 0; round < 40; ++round) {
    CSurface src;
    FillBlocks(src, 9 + static_cast<int>(random() % 140), 9 + static_cast<int>(random() % 110),
               random);
    CSurface background;
    FillRandom(background, 160, 120, random, round % 2 == 0);
    const double degrees =
        round % 4 == 0 ? 90.0 * (random() % 4) : static_cast<double>(random() % 3600) / 10;
    const double scale = 0.4 + (random() % 260) / 100.0;
    const double scaleY = scale * (random() % 3 == 0 ? -1 : 1);
    const CTransform2D transform =
        Placement(static_cast<double>(random() % 120), static_cast<double>(random() % 90), scale,
                  scaleY, degrees);
    const CIntRect clip{static_cast<int>(random() % 20), static_cast<int>(random() % 20),
                        140 + static_cast<int>(random() % 20),
                        100 + static_cast<int>(random() % 20)};
    const bool clipped = random() % 2 == 0;
    const int opacity = 1 + static_cast<int>(random() % 254);
    CTexturedQuad quad;
    quad.src = &src;
    quad.clipRect = clipped ? &clip : nullptr;
    int unused = 0;
    ASSERT_TRUE(SetUpAffineBlitSmooth(src, transform, nullptr, random() % 2 == 0, random() % 2 == 0,
                                      quad.srcCorners, quad.dstCorners, unused));
    for (const CSmoothMember& member : kMembers) {
      CSurface plain;
      for (EKernelForm form : kernel_tests::AvailableForms()) {
        CSurface dst;
        Fill(dst, 160, 120, [&](int x, int y) { return background.GetRow(y)[x]; });
        quad.dst = &dst;
        const CFormScope scope(form);
        member.draw(quad, opacity);
        if (form == EKernelForm::Plain) {
          Fill(plain, 160, 120, [&](int x, int y) { return dst.GetRow(y)[x]; });
        } else {
          EXPECT_EQ(PictureDifference(dst, plain), "")
              << member.name << " " << kernel_tests::FormName(form) << " round " << round;
        }
      }
    }
  }
}

}  // namespace
