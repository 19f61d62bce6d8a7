// The blit, add, bilinear and rectangle kernels: the numbers each operation must give, and every
// vector form writing exactly the bytes of the plain form.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/system_probe.h"
#include "kernel_test_support.h"
#include "raster/bilinear.h"
#include "raster/blit_kernels.h"
#include "raster/rect_ops.h"

namespace kernel_tests {
namespace {

// The scaled member of a straight kernel's family and weight ("BlitSubAlpha" ->
// "BlitSubScaledAlpha"), or an empty name for the Half members, which have none.
std::string ScaledName(const std::string& straight) {
  if (straight.find("Half") != std::string::npos) return {};
  for (const char* family : {"Normal", "Sub", "Multiply", "Screen", "Overlay", "Add"}) {
    const std::string prefix = std::string("Blit") + family;
    if (straight.compare(0, prefix.size(), prefix) == 0)
      return prefix + "Scaled" + straight.substr(prefix.size());
  }
  return {};
}

struct CPixelCase {
  const char* kernel;
  uint32_t src;
  uint32_t dst;
  int opacity;
  uint32_t expected;
};

// Each case runs on a row of identical pixels wide enough for whole vector steps, in every form,
// and through the scaled member of the same weight at 1:1.
constexpr CPixelCase kPixelCases[] = {
    {"BlitAddHalf", 0xFFFFFFFF, 0x40000000, 255, 0x407F7F7F},        // 255 adds 127
    {"BlitMultiply", 0xFFFFFFFF, 0x80FF8001, 255, 0x80FE7F00},       // white lowers by one level
    {"BlitMultiplyAlpha", 0x00123456, 0x80FF8001, 255, 0x80FE7F00},  // transparent acts as white
    {"BlitMultiplyHalf", 0xFF000000, 0x11C8C8C8, 255, 0x11646464},
    {"BlitScreenOpacity", 0xFF000000, 0x7F102030, 100, 0x00102030},  // black changes nothing
    {"BlitScreen", 0xFF808080, 0xFF808080, 255, 0x00C0C0C0},
    {"BlitOverlay", 0xFF4080C0, 0xFF808080, 255, 0x004080C0},  // d = 128 gives s
    {"BlitOverlayOpacity", 0xFF0000FF, 0xFF404040, 128, 0x0020205F},
    {"BlitNormalAlpha", 0xFF112233, 0x7F445566, 255, 0xFF112233},  // a = 255 copies alpha too
    {"BlitNormalAlpha", 0x00112233, 0x7F445566, 255, 0x7F445566},  // a = 0 leaves the pixel
    {"BlitNormalAlpha", 0x80FF0000, 0xFF0000FF, 255, 0x007F007F},
    {"BlitNormalAlphaOpacity", 0x00FFFFFF, 0x7F445566, 254, 0x7F445566},  // ((0 + 1) * o) >> 8 = 0
    {"BlitNormalOpacity", 0xFFFF0000, 0xFF000000, 64, 0x003F0000},
    {"BlitNormalHalf", 0xFF0A0B0C, 0xFF000000, 255, 0x00050506},
    {"BlitSubHalf", 0xFF030303, 0x80101010, 255, 0x800F0F0F},  // odd s subtracts s >> 1
    {"BlitSubAlpha", 0x80FFFFFF, 0x22FFFFFF, 255, 0x22808080},
    {"BlitAdd", 0x10FFFFFF, 0x80123456, 255, 0x80FFFFFF},  // alpha byte kept
    {"BlitAddAlpha", 0x00FFFFFF, 0x80010203, 255, 0x80010203},
    {"BlitAddAlpha", 0xFF102030, 0x80010203, 255, 0x80112233},
    {"BlitAddAlphaOpacity", 0x00FFFFFF, 0x80010203, 200, 0x80010203},
    {"BlitAddOpacity", 0xFFFFFFFF, 0x22000000, 128, 0x227F7F7F},
    {"BlitSubOpacity", 0xFFFFFFFF, 0x11FFFFFF, 128, 0x11808080},
    {"BlitSubAlphaOpacity", 0x00FFFFFF, 0x11FFFFFF, 200, 0x11FFFFFF},
    {"BlitSubAlphaOpacity", 0xFFFFFFFF, 0x11FFFFFF, 128, 0x11808080},
    {"BlitNormalAlphaOpacity", 0x80FFFFFF, 0xFF000000, 128, 0x003F3F3F},
    {"BlitMultiplyOpacity", 0xFF000000, 0x33C8C8C8, 128, 0x33646464},
    {"BlitMultiplyAlphaOpacity", 0x80000000, 0x33C8C8C8, 128, 0x33969696},
    {"BlitScreenAlpha", 0x80FFFFFF, 0xFF000000, 255, 0x007F7F7F},
    {"BlitScreenAlphaOpacity", 0x80FFFFFF, 0xFF000000, 128, 0x003F3F3F},
    {"BlitOverlayOpacity", 0xFFFFFFFF, 0xFFC8C8C8, 128, 0x00E4E4E4},  // light side
    {"BlitOverlayHalf", 0xFF000000, 0xFF40C840, 255, 0x0020AD20},
    {"BlitOverlayAlpha", 0x80FFFFFF, 0xFF404040, 255, 0x005F5F5F},
    {"BlitOverlayAlphaOpacity", 0x80FFFFFF, 0xFF404040, 128, 0x004F4F4F},
};

TEST(BlitKernelsTest, OperationsGiveTheirNumbersInEveryForm) {
  constexpr int kWidth = 19;  // two 256-bit steps and a remainder
  for (const CPixelCase& c : kPixelCases) {
    for (const std::string& name : {std::string(c.kernel), ScaledName(c.kernel)}) {
      if (name.empty()) continue;
      for (EKernelForm form : AvailableForms()) {
        CFormScope scope(form);
        CSurface src, dst;
        Fill(src, kWidth, 2, [&](int, int) { return c.src; });
        Fill(dst, kWidth, 2, [&](int, int) { return c.dst; });
        CDraw draw;
        draw.opacity = static_cast<uint8_t>(c.opacity);
        draw.dstRect = CDoubleRect(0, 0, kWidth, 2);
        FindKernel(name.c_str()).call(dst, src, draw);
        for (uint32_t p : Pixels(dst)) {
          ASSERT_EQ(p, c.expected)
              << name << " " << FormName(form) << std::hex << " src " << c.src << " dst " << c.dst;
        }
      }
    }
  }
}

TEST(BlitKernelsTest, NearestScaledDoublesEachColumnAndRow) {
  CSurface src, dst;
  Fill(src, 4, 2, [](int x, int y) { return 0xFF000000u | (y << 8) | x; });
  Fill(dst, 10, 4, [](int, int) { return 0u; });
  BlitNormalScaled(dst, CDoubleRect(1, 0, 9, 4), src, nullptr, nullptr);
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(dst.GetPixel(0, y), 0u);
    EXPECT_EQ(dst.GetPixel(9, y), 0u);
    for (int x = 1; x < 9; ++x)
      EXPECT_EQ(dst.GetPixel(x, y), 0xFF000000u | ((y / 2) << 8) | ((x - 1) / 2)) << x << "," << y;
  }
}

TEST(BlitKernelsTest, EmptyClippedAreaWritesNothing) {
  CSurface src, dst, sizeOnly;
  Fill(src, 8, 8, [](int, int) { return 0xFFFFFFFFu; });
  Fill(dst, 8, 8, [](int, int) { return 0x12345678u; });
  const std::vector<uint32_t> before = Pixels(dst);
  const CIntRect zeroWide{3, 0, 3, 8};
  sizeOnly.SetSizeOnly(8, 8);  // bounds without pixels
  for (const CNamedKernel& k : AllKernels()) {
    if (!k.usesSource) continue;
    CDraw outside;
    outside.x = 8;
    outside.dstRect = CDoubleRect(8, 0, 16, 8);
    k.call(dst, src, outside);
    CDraw clipped;
    clipped.hasClip = true;
    clipped.clip = zeroWide;
    clipped.dstRect = CDoubleRect(0, 0, 8, 8);
    k.call(dst, src, clipped);
    k.call(dst, sizeOnly, CDraw{});
    EXPECT_EQ(Pixels(dst), before) << k.name;
  }
}

// Destination rectangles of infinite or undefined size draw inside the rectangle or not at all:
// every pixel the rectangle does not cover keeps its colour (a NaN edge covers nothing).
TEST(BlitKernelsTest, AbsurdDestinationRectanglesStayInside) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const CDoubleRect kRects[] = {
      {0, 0, kInf, 10},  {-kInf, -kInf, kInf, kInf}, {kNaN, 0, 10, 10}, {0, 0, 1e300, 1e300},
      {-1e300, 2, 3, 4}, {1e-300, 0, 2e-300, 5},     {4, 3, 1e300, 9},  {-1e300, 5, 7, 1e300}};
  constexpr uint32_t kUntouched = 0x11223344u;
  CSurface src;
  Fill(src, 16, 16, [](int x, int y) { return 0x80000000u | (x << 8) | y; });
  for (const CDoubleRect& rect : kRects) {
    const auto covered = [&rect](int x, int y) {
      return x + 1 > rect.left && x < rect.right && y + 1 > rect.top && y < rect.bottom;
    };
    for (EKernelForm form : AvailableForms()) {
      CFormScope scope(form);
      for (const bool smooth : {false, true}) {
        CSurface dst;
        Fill(dst, 24, 24, [](int, int) { return kUntouched; });
        if (smooth) {
          BlitNormalScaledSmoothAlpha(dst, rect, src, nullptr, nullptr);
        } else {
          BlitNormalScaled(dst, rect, src, nullptr, nullptr);
        }
        for (int y = 0; y < 24; ++y) {
          for (int x = 0; x < 24; ++x) {
            if (!covered(x, y)) {
              ASSERT_EQ(dst.GetRow(y)[x], kUntouched)
                  << "(" << x << ", " << y << ") outside {" << rect.left << ", " << rect.top << ", "
                  << rect.right << ", " << rect.bottom << "} " << FormName(form)
                  << (smooth ? " smooth" : "");
            }
          }
        }
      }
    }
  }
}

// Bilinear sampling at the source's size and a whole-pixel position reproduces the picture.
TEST(BilinearTest, WholePixelPlacementReproducesTheSource) {
  for (EKernelForm form : AvailableForms()) {
    CFormScope scope(form);
    CSurface src, dst;
    Fill(src, 21, 9,
         [](int x, int y) { return static_cast<uint32_t>(x * 0x01030507u + y * 0x11100F0Du); });
    Fill(dst, 40, 20, [](int, int) { return 0xDEADBEEFu; });
    BlitNormalScaledSmooth(dst, CDoubleRect(7, 3, 28, 12), src, nullptr, nullptr);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool inside = x >= 7 && x < 28 && y >= 3 && y < 12;
        ASSERT_EQ(dst.GetPixel(x, y), inside ? src.GetPixel(x - 7, y - 3) : 0xDEADBEEFu)
            << FormName(form) << x << "," << y;
      }
  }
}

// Doubling a row of alternating black and grey: every destination pixel mixes its two nearest
// source pixels a quarter and three quarters; the outer two lie beyond the edge pixels' centres and
// take those alone.
TEST(BilinearTest, DoublingMixesNeighboursByQuarters) {
  constexpr uint32_t kLevels[] = {0,   50,  150, 150, 50,  50,  150, 150, 50,  50,
                                  150, 150, 50,  50,  150, 150, 50,  50,  150, 200};
  for (EKernelForm form : AvailableForms()) {
    CFormScope scope(form);
    CSurface src, dst;
    Fill(src, 10, 1, [](int x, int) { return x % 2 == 0 ? 0xFF000000u : 0xFFC8C8C8u; });
    Fill(dst, 20, 1, [](int, int) { return 0u; });
    BlitNormalScaledSmooth(dst, CDoubleRect(0, 0, 20, 1), src, nullptr, nullptr);
    for (int x = 0; x < 20; ++x)
      EXPECT_EQ(dst.GetPixel(x, 0), 0xFF000000u | kLevels[x] * 0x010101u) << FormName(form) << x;
  }
}

// A source rectangle ending inside the image bounds the mixes; one reaching the right edge uses the
// whole image, so an enlarged draw mixes the column and row before it into its first samples.
TEST(BilinearTest, SourceRectangleBoundsTheSamples) {
  CSurface src;
  Fill(src, 100, 100, [](int x, int y) {
    return x >= 10 && y >= 10 && x < 20 && y < 20 ? 0xFF00FF00u : 0xFFFF0000u;
  });
  for (EKernelForm form : AvailableForms()) {
    CFormScope scope(form);
    CSurface dst;
    Fill(dst, 30, 30, [](int, int) { return 0u; });
    const CIntRect inner{10, 10, 20, 20};
    BlitNormalScaledSmooth(dst, CDoubleRect(0, 0, 30, 30), src, &inner, nullptr);
    for (uint32_t p : Pixels(dst)) ASSERT_EQ(p, 0xFF00FF00u) << FormName(form);

    const CIntRect toEdge{10, 10, 100, 100};
    BlitNormalScaledSmooth(dst, CDoubleRect(0, 0, 270, 270), src, &toEdge, nullptr);
    EXPECT_NE(dst.GetPixel(0, 0) & 0x00FF0000u, 0u) << FormName(form);
    EXPECT_EQ(dst.GetPixel(15, 15), 0xFF00FF00u) << FormName(form);
  }
}

// A source rectangle reaching outside the image never samples outside it.
TEST(BilinearTest, SourceRectangleOutsideTheImageStaysInside) {
  CSurface src, dst;
  Fill(src, 16, 16, [](int, int) { return 0xFF336699u; });
  Fill(dst, 64, 64, [](int, int) { return 0u; });
  const CIntRect beyond{-8, -8, 12, 12};
  BlitNormalScaledSmooth(dst, CDoubleRect(0, 0, 64, 64), src, &beyond, nullptr);
  EXPECT_EQ(dst.GetPixel(40, 40), 0xFF336699u);
  EXPECT_EQ(dst.GetPixel(0, 0), 0u);  // the part of the rectangle left of the image is not drawn
}

// ---- Every fast form against the plain form ----

uint32_t Mix(uint32_t v) {
  v ^= v >> 16;
  v *= 0x7FEB352Du;
  v ^= v >> 15;
  v *= 0x846CA68Bu;
  return v ^ (v >> 16);
}

// Source: B sweeps x, G sweeps y, R is noise; alpha has rows of 0 and 255 and then every value.
void MakeSweepSource(CSurface& src) {
  Fill(src, 256, 256, [](int x, int y) {
    const uint32_t a = y < 16 ? 0u : y < 32 ? 255u : static_cast<uint32_t>((x * 37 + y * 11) & 255);
    return (a << 24) | ((Mix(x * 256 + y) & 0xFF) << 16) | (y << 8) | x;
  });
}
// Destination: B sweeps y and G sweeps x, so B and G meet every source value with every destination
// value.
void MakeSweepDestination(CSurface& dst) {
  Fill(dst, 256, 256,
       [](int x, int y) { return (Mix(y * 256 + x + 99) & 0xFFFF0000u) | (x << 8) | y; });
}

TEST(KernelFormsTest, SweepsOfChannelAlphaAndOpacityMatchThePlainForm) {
  constexpr int kOpacities[] = {1, 77, 128, 129, 200, 254, 255};
  constexpr uint32_t kColours[] = {0x00FFFFFF, 0x01808080, 0x7F10E080, 0x80FF00FF,
                                   0xFE000000, 0xFFFFFFFF, 0xFF7F8081};
  CSurface src;
  MakeSweepSource(src);
  for (const CNamedKernel& k : AllKernels()) {
    for (int i = 0; i < 7; ++i) {
      CDraw draw;
      draw.opacity = static_cast<uint8_t>(kOpacities[i]);
      draw.colour = kColours[i];
      draw.level = 64 * i;
      draw.rect = CIntRect(0, 0, 256, 256);
      draw.dstRect =
          i % 2 == 0 ? CDoubleRect(0, 0, 256, 256) : CDoubleRect(-0.3, 0.6, 300.2, 255.1);
      std::vector<uint32_t> reference;
      for (EKernelForm form : AvailableForms()) {
        CFormScope scope(form);
        CSurface dst;
        MakeSweepDestination(dst);
        k.call(dst, src, draw);
        if (form == EKernelForm::Plain) {
          reference = Pixels(dst);
        } else {
          ASSERT_EQ(Pixels(dst), reference) << k.name << " " << FormName(form) << " case " << i;
        }
      }
    }
  }
}

// Random placements, clips, scales, weights and colours, accumulated onto one destination; the
// fast forms must end with the plain form's picture.
TEST(KernelFormsTest, RandomCompositesMatchThePlainForm) {
  CSurface sources[2];
  std::mt19937 picture(7);
  auto randomPixel = [&picture](int, int) {
    const uint32_t v = picture();
    const uint32_t a = (v & 3) == 0 ? 0u : (v & 3) == 1 ? 255u : v >> 24;
    return (a << 24) | (v & 0xFFFFFF);
  };
  Fill(sources[0], 61, 47, randomPixel);
  Fill(sources[1], 9, 300, randomPixel);

  std::vector<uint32_t> reference;
  for (EKernelForm form : AvailableForms()) {
    CFormScope scope(form);
    CSurface dst;
    std::mt19937 rng(12345);
    Fill(dst, 133, 97, [&rng](int, int) { return static_cast<uint32_t>(rng()); });
    const std::vector<CNamedKernel>& kernels = AllKernels();
    for (int n = 0; n < 3000; ++n) {
      auto uniform = [&rng](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
      };
      auto real = [&rng](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
      };
      const CNamedKernel& k = kernels[uniform(0, static_cast<int>(kernels.size()) - 1)];
      const CSurface& src = sources[uniform(0, 1)];
      CDraw draw;
      draw.x = uniform(-70, 140);
      draw.y = uniform(-70, 100);
      draw.hasSrcRect = uniform(0, 1) == 1;
      const int sl = uniform(-10, 60);
      const int st = uniform(-10, 60);
      draw.srcRect = CIntRect(sl, st, sl + uniform(0, 70), st + uniform(0, 70));
      draw.hasClip = uniform(0, 1) == 1;
      const int cl = uniform(-10, 120);
      const int ct = uniform(-10, 90);
      draw.clip = CIntRect(cl, ct, cl + uniform(0, 140), ct + uniform(0, 100));
      const double dl = real(-60, 130);
      const double dt = real(-60, 90);
      draw.dstRect = CDoubleRect(dl, dt, dl + real(0.2, 200), dt + real(0.2, 150));
      draw.opacity = static_cast<uint8_t>(uniform(1, 254));
      draw.colour = static_cast<uint32_t>(rng());
      draw.level = uniform(0, 255);
      draw.rect =
          CIntRect(uniform(-20, 130), uniform(-20, 90), uniform(-20, 150), uniform(-20, 110));
      if (std::string(k.name) == "FillImage") continue;  // would wipe the history
      k.call(dst, src, draw);
    }
    if (form == EKernelForm::Plain) {
      reference = Pixels(dst);
    } else {
      EXPECT_EQ(Pixels(dst), reference) << FormName(form);
    }
  }
}

// Sprite-like pictures: random runs of transparent, opaque and partly transparent pixels, so that
// vector steps are wholly clear (skipped without touching the destination), wholly opaque, wholly
// partial or any mix of the three. Every kernel that reads a source, drawn at offsets that move
// the runs across the step boundaries onto a destination of random bytes, writes the plain form's
// bytes in every fast form.
TEST(KernelFormsTest, SpriteLikeRunsMatchThePlainForm) {
  std::mt19937 rng(68);
  uint32_t runAlpha = 0;
  int runLeft = 0;
  CSurface src;
  Fill(src, 101, 23, [&](int, int) {
    if (runLeft-- == 0) {
      runLeft = static_cast<int>(rng() % 40);
      const uint32_t kind = rng() % 3;
      runAlpha = kind == 0 ? 0u : kind == 1 ? 255u : 1 + rng() % 254;
    }
    const uint32_t a = runAlpha == 0 || runAlpha == 255 ? runAlpha : 1 + rng() % 254;
    return (a << 24) | (static_cast<uint32_t>(rng()) & 0xFFFFFF);
  });
  for (const CNamedKernel& k : AllKernels()) {
    if (!k.usesSource) continue;
    for (int x : {0, 3, -5}) {
      CDraw draw;
      draw.x = x;
      draw.y = x / 2;
      draw.opacity = static_cast<uint8_t>(x == 0 ? 255 : 90 + x);
      draw.dstRect = CDoubleRect(x, 0, x + 101, 23);
      std::vector<uint32_t> reference;
      for (EKernelForm form : AvailableForms()) {
        CFormScope scope(form);
        std::mt19937 bytes(99);
        CSurface dst;
        Fill(dst, 104, 24, [&bytes](int, int) { return static_cast<uint32_t>(bytes()); });
        k.call(dst, src, draw);
        if (form == EKernelForm::Plain) {
          reference = Pixels(dst);
        } else {
          ASSERT_EQ(Pixels(dst), reference) << k.name << " " << FormName(form) << " at " << x;
        }
      }
    }
  }
}

// Stretching a whole picture onto a destination surface, as the window's scaled presentation and
// the stretched-line transitions do: a picture, one of its columns and one of its rows, enlarged
// by whole and fractional factors, at 1:1, shrunk, and stretched one way only, over the whole
// destination and through clips that start and end off every vector step. Each fast form (which
// keeps bilinear source rows' horizontal mixes from one destination row to the next, picks a
// step's source columns from whole loads of the row around them, and fills or
// copies runs of nearest samples reading one pixel or neighbouring pixels) writes the plain form's
// bytes, for the bilinear kernels of every weight and the nearest ones with and without alpha.
TEST(KernelFormsTest, StretchesMatchThePlainForm) {
  std::mt19937 picture(31);
  const auto randomPixel = [&picture](int, int) { return static_cast<uint32_t>(picture()); };
  CSurface sources[3];
  Fill(sources[0], 80, 60, randomPixel);
  Fill(sources[1], 1, 60, randomPixel);
  Fill(sources[2], 80, 1, randomPixel);
  // Enlargements, 1:1, shrinks to 0.8, a half, under a half, a quarter (the most a vector step
  // reads by whole loads) and below it, and stretches one way only.
  constexpr int kSizes[][2] = {{160, 120}, {102, 77}, {128, 96}, {80, 60},  {64, 48}, {40, 30},
                               {37, 29},   {20, 15},  {13, 9},   {80, 200}, {203, 60}};
  const CIntRect kClips[] = {{0, 0, 1000, 1000}, {31, 23, 45, 36}, {3, 5, 36, 6}, {9, 0, 10, 90}};
  using Stretch = void (*)(CSurface&, const CDoubleRect&, const CSurface&, const CIntRect*);
  const Stretch kStretches[] = {
      [](CSurface& d, const CDoubleRect& r, const CSurface& s, const CIntRect* c) {
        BlitNormalScaledSmooth(d, r, s, nullptr, c);
      },
      [](CSurface& d, const CDoubleRect& r, const CSurface& s, const CIntRect* c) {
        BlitNormalScaledSmoothOpacity(d, r, s, nullptr, 97, c);
      },
      [](CSurface& d, const CDoubleRect& r, const CSurface& s, const CIntRect* c) {
        BlitNormalScaledSmoothAlpha(d, r, s, nullptr, c);
      },
      [](CSurface& d, const CDoubleRect& r, const CSurface& s, const CIntRect* c) {
        BlitNormalScaledSmoothAlphaOpacity(d, r, s, nullptr, 200, c);
      },
      [](CSurface& d, const CDoubleRect& r, const CSurface& s, const CIntRect* c) {
        BlitNormalScaled(d, r, s, nullptr, c);
      },
      [](CSurface& d, const CDoubleRect& r, const CSurface& s, const CIntRect* c) {
        BlitNormalScaledAlpha(d, r, s, nullptr, c);
      }};
  for (const CSurface& src : sources) {
    for (const auto& size : kSizes) {
      for (const CIntRect& clip : kClips) {
        for (std::size_t k = 0; k < std::size(kStretches); ++k) {
          std::vector<uint32_t> reference;
          for (EKernelForm form : AvailableForms()) {
            CFormScope scope(form);
            CSurface dst;
            Fill(dst, size[0], size[1], [](int x, int y) { return 0x80402010u + x * 3 + y * 5; });
            kStretches[k](dst, CDoubleRect(dst.GetBounds()), src, &clip);
            if (form == EKernelForm::Plain) {
              reference = Pixels(dst);
            } else {
              ASSERT_EQ(Pixels(dst), reference)
                  << FormName(form) << " from " << src.GetWidth() << "x" << src.GetHeight()
                  << " to " << size[0] << "x" << size[1] << " clip " << clip.left << "," << clip.top
                  << " kernel " << k;
            }
          }
        }
      }
    }
  }
}

// A smooth draw of a picture's area (empty: the whole picture) scaled and placed at (x, y).
struct CSmoothDraw {
  CIntRect srcRect;
  double scale;
  double x;
  double y;
  CIntRect clip;
};
constexpr CIntRect kNoClip{0, 0, 1000, 1000};

// Each draw at full weight and at opacity 131 onto a patterned width x height destination, in
// every form: the fast forms must write the plain form's bytes.
void ExpectSmoothDrawsMatchThePlainForm(const CSurface& src, const std::vector<CSmoothDraw>& draws,
                                        int width, int height) {
  for (const CSmoothDraw& c : draws) {
    const bool whole = c.srcRect.IsEmpty();
    const CIntRect area = whole ? src.GetBounds() : c.srcRect;
    const CDoubleRect placed(c.x, c.y, c.x + area.Width() * c.scale, c.y + area.Height() * c.scale);
    for (uint8_t opacity : {uint8_t{255}, uint8_t{131}}) {
      std::vector<uint32_t> reference;
      for (EKernelForm form : AvailableForms()) {
        CFormScope scope(form);
        CSurface dst;
        Fill(dst, width, height, [](int x, int y) { return 0x80402010u + x * 3 + y * 5; });
        if (opacity == 255) {
          BlitNormalScaledSmooth(dst, placed, src, whole ? nullptr : &c.srcRect, &c.clip);
        } else {
          BlitNormalScaledSmoothAlphaOpacity(dst, placed, src, whole ? nullptr : &c.srcRect,
                                             opacity, &c.clip);
        }
        if (form == EKernelForm::Plain) {
          reference = Pixels(dst);
        } else {
          ASSERT_EQ(Pixels(dst), reference)
              << FormName(form) << " source " << area.left << "," << area.top << " scale "
              << c.scale << " at " << c.x << "," << c.y << " opacity " << int{opacity};
        }
      }
    }
  }
}

// A shrink to exactly half, sampled at the pixels' centres, averages each two-by-two block of the
// source; the fast forms take those steps four pixels at a time. They write the plain form's
// bytes for the whole picture, through source rectangles whose bounds cut the last pairs, at
// placements a fraction of a pixel off (unequal weights one way or both), and through clips that
// start on odd columns and rows, with and without a weight.
TEST(KernelFormsTest, HalvingMatchesThePlainForm) {
  std::mt19937 picture(57);
  CSurface src;
  Fill(src, 134, 58, [&picture](int, int) { return static_cast<uint32_t>(picture()); });
  ExpectSmoothDrawsMatchThePlainForm(src,
                                     {
                                         {{}, 0.5, 0, 0, kNoClip},
                                         {{0, 0, 133, 57}, 0.5, 0, 0, kNoClip},
                                         {{5, 3, 105, 43}, 0.5, 0, 0, kNoClip},
                                         {{}, 0.5, 0.5, 0, kNoClip},
                                         {{}, 0.5, 0, 0.25, kNoClip},
                                         {{}, 0.5, 3.75, 1.5, kNoClip},
                                         {{}, 0.5, 0, 0, {7, 3, 61, 26}},
                                         {{5, 3, 105, 43}, 0.5, 2, 1, {3, 5, 40, 19}},
                                     },
                                     72, 34);
}

// Shrinks by factors between a half and a quarter, which the fast forms may sample vertically
// first (each source column's two rows mixed once, then each pixel's pair of columns), write the
// plain form's bytes: whole pictures and source rectangles whose bounds clamp the first and last
// columns and rows, placed a fraction of a pixel off and through clips that start and end off
// every vector step, with and without a weight; and a shrink below a quarter, which is sampled
// horizontally first.
TEST(KernelFormsTest, ShrinksMatchThePlainForm) {
  std::mt19937 picture(73);
  CSurface src;
  Fill(src, 337, 211, [&picture](int, int) { return static_cast<uint32_t>(picture()); });
  ExpectSmoothDrawsMatchThePlainForm(src,
                                     {
                                         {{}, 0.488, 0, 0, kNoClip},
                                         {{}, 0.506, 0.3, 0.7, kNoClip},
                                         {{}, 0.3, 0, 0, kNoClip},
                                         {{}, 0.26, 1.5, 0.25, kNoClip},
                                         {{}, 0.24, 0, 0, kNoClip},
                                         {{3, 2, 330, 200}, 0.488, 0.5, 0.5, kNoClip},
                                         {{17, 9, 319, 203}, 0.3, 2.25, 1.75, kNoClip},
                                         {{0, 0, 337, 150}, 0.41, 0, 0, kNoClip},
                                         {{}, 0.488, -3.5, -2.5, {5, 3, 141, 77}},
                                         {{40, 30, 46, 200}, 0.45, 0, 0, kNoClip},
                                     },
                                     170, 110);
}

// A fill of every width from every start alignment writes its pixels and not one beside them,
// in every form (the vector forms store whole, partly overlapping steps).
TEST(KernelFormsTest, FillWritesExactlyItsRectangleAtEveryAlignment) {
  constexpr int kWidth = 100;
  constexpr uint32_t kColour = 0xFF336699;
  const auto background = [](int x, int y) { return 0x01000000u * static_cast<uint32_t>(y) + x; };
  for (EKernelForm form : AvailableForms()) {
    CFormScope scope(form);
    for (int left = 0; left <= 16; ++left) {
      for (int width = 0; left + width <= kWidth; ++width) {
        CSurface dst;
        Fill(dst, kWidth, 3, background);
        FillRectColor(dst, CIntRect(left, 1, left + width, 2), kColour, nullptr);
        for (int y = 0; y < 3; ++y) {
          for (int x = 0; x < kWidth; ++x) {
            const bool inside = y == 1 && x >= left && x < left + width;
            ASSERT_EQ(dst.GetRow(y)[x], inside ? kColour : background(x, y))
                << FormName(form) << " left " << left << " width " << width << " at " << x << ","
                << y;
          }
        }
      }
    }
  }
}

// A fill of whole rows of the surface is one run, filled by string stores from 65,536 pixels on:
// at that size and one row short of it, and with a column left out (rows that do not touch), the
// rectangle's pixels change and the rows and column around them do not, in every form.
TEST(KernelFormsTest, FillOfWholeRowsWritesExactlyItsRows) {
  constexpr int kWidth = 256;
  constexpr uint32_t kColour = 0xFF336699;
  struct CCase {
    int left;
    int rows;
  };
  constexpr CCase kCases[] = {{0, 256}, {0, 255}, {1, 256}};
  const auto background = [](int x, int y) { return 0x01000000u * static_cast<uint32_t>(y) + x; };
  for (EKernelForm form : AvailableForms()) {
    CFormScope scope(form);
    for (const CCase& c : kCases) {
      CSurface dst;
      Fill(dst, kWidth, c.rows + 2, background);
      FillRectColor(dst, CIntRect(c.left, 1, kWidth, c.rows + 1), kColour, nullptr);
      for (int y = 0; y < c.rows + 2; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const bool inside = y >= 1 && y <= c.rows && x >= c.left;
          ASSERT_EQ(dst.GetRow(y)[x], inside ? kColour : background(x, y))
              << FormName(form) << " left " << c.left << " rows " << c.rows << " at " << x << ","
              << y;
        }
      }
    }
  }
}

TEST(KernelSwitchesTest, FormFollowsTheSwitchesAndTheProcessor) {
  struct Case {
    bool useMmx, useSse, mmx, sse, sse2, avx2;
    EKernelForm form;
  };
  constexpr Case kCases[] = {
      {true, true, true, true, true, true, EKernelForm::Avx2},
      {true, false, true, true, true, true, EKernelForm::Sse2},
      {false, true, true, true, true, true, EKernelForm::Plain},
      {true, true, true, true, true, false, EKernelForm::Sse2},
      {true, true, true, false, true, true, EKernelForm::Sse2},
      {true, true, false, true, true, true, EKernelForm::Avx2},
      {true, true, false, false, false, false, EKernelForm::Plain},
  };
  const bool mmxBefore = IsUseMMX();
  const bool sseBefore = IsUseSSE();
  for (const Case& c : kCases) {
    CCpuInfo info;
    info.mmx = c.mmx;
    info.sse = c.sse;
    info.sse2 = c.sse2;
    info.avx2 = c.avx2;
    SetCpuInfoForTesting(info);
    SetUseMMX(c.useMmx);
    SetUseSSE(c.useSse);
    EXPECT_EQ(ChooseKernelForm(), c.form);
  }
  ClearCpuInfoForTesting();
  SetUseMMX(mmxBefore);
  SetUseSSE(sseBefore);
  EXPECT_TRUE(IsUseMMX());  // both switches start on
  EXPECT_TRUE(IsUseSSE());
}

}  // namespace
}  // namespace kernel_tests
