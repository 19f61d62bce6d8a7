// Tests of the quad drawers: which loop each mode and opacity reaches, the tinted Normal loop,
// triangles, and texture coordinates outside the texture.
#include "raster/quads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>

#include "effects_test_support.h"
#include "raster/affine_kernels.h"
#include "raster/layer_composite.h"
#include "raster/pixel_operator.h"
#include "raster/surface.h"

using effect_tests::MakeFilled;

namespace {

CIntPoint P(double x, double y) {
  return CIntPoint(static_cast<int>(x * 65536), static_cast<int>(y * 65536));
}

// A 16 x 16 destination quad showing the source rectangle (sx0, sy0)..(sx1, sy1).
struct SQuad {
  CIntPoint d[4] = {P(2, 1), P(18, 1), P(18, 17), P(2, 17)};
  CIntPoint s[4];
  SQuad(double sx0, double sy0, double sx1, double sy1) {
    s[0] = P(sx0, sy0), s[1] = P(sx1, sy0), s[2] = P(sx1, sy1), s[3] = P(sx0, sy1);
  }
  CTexturedQuad For(CSurface& dst, const CSurface& src) const {
    CTexturedQuad q;
    q.dst = &dst;
    q.src = &src;
    std::memcpy(q.dstCorners, d, sizeof d);
    std::memcpy(q.srcCorners, s, sizeof s);
    return q;
  }
};

void MakeTexture(CSurface& src, bool alpha) {
  effect_tests::MakeSheetPicture(src, 16, 16);
  src.SetHasAlpha(alpha);
  if (alpha) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        src.GetRow(y)[x] = (src.GetRow(y)[x] & 0xFFFFFF) | ((x * 17u) << 24);
  }
}

bool Same(const CSurface& a, const CSurface& b) {
  return std::memcmp(a.GetPixels(), b.GetPixels(),
                     static_cast<std::size_t>(a.GetWidth()) * a.GetHeight() * 4) == 0;
}

using DrawWithQuad = std::function<void(CSurface&, const SQuad&)>;

}  // namespace

// Modes 1 to 6 take their affine kernel member by opacity and alpha; other modes the
// operator loop even at full opacity.
TEST(Quads, TexturedDispatch) {
  CSurface src;
  MakeTexture(src, false);
  const SQuad quad(0, 0, 16, 16);
  struct SCase {
    int mode;
    int opacity;
    std::function<void(const CTexturedQuad&)> expected;
  };
  const SCase cases[] = {
      {2, 255, [](const CTexturedQuad& q) { BlitAddAffine(q); }},
      {2, 254, [](const CTexturedQuad& q) { BlitAddAffineOpacity(q, 254); }},
      {4, 100, [](const CTexturedQuad& q) { BlitMultiplyAffineOpacity(q, 100); }},
      {9, 255,
       [](const CTexturedQuad& q) {
         ComposeAffine(GetOpacitySource(false, 255), GetPixelOperator(9), q);
       }},
  };
  for (const SCase& c : cases) {
    CSurface a, b;
    MakeFilled(a, 20, 20, 0xFF406080u);
    MakeFilled(b, 20, 20, 0xFF406080u);
    DrawTexturedQuad(a, quad.d[0], quad.d[1], quad.d[2], quad.d[3], nullptr, src, quad.s[0],
                     quad.s[1], quad.s[2], quad.s[3], c.opacity, c.mode);
    c.expected(quad.For(b, src));
    EXPECT_TRUE(Same(a, b)) << c.mode << " " << c.opacity;
  }
}

// Tint 0x80FFFFFF in Normal mode over a source without alpha blends at weight 128 after
// (t x 255) >> 8; an opaque tint takes the affine tinted kernel.
TEST(Quads, TintedNormal) {
  // Four flat quarters; over black each channel c becomes (((c x 255) >> 8) x 128) >> 8:
  // 255 -> 127, 224 -> 111, 128 -> 63, 64 -> 31, 32 -> 15, 16 -> 7, 0 -> 0.
  struct CQuarter {
    std::uint32_t texel;
    std::uint32_t drawn;
  };
  constexpr CQuarter kQuarters[4] = {{0xFFFFFFFFu, 0xFF7F7F7Fu},
                                     {0xFF000000u, 0xFF000000u},
                                     {0xFF804020u, 0xFF3F1F0Fu},
                                     {0xFF10E0FFu, 0xFF076F7Fu}};
  const auto quarter = [](int x, int y) { return (x >= 8 ? 1 : 0) + (y >= 8 ? 2 : 0); };
  CSurface quarters;
  MakeFilled(quarters, 16, 16, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) quarters.GetRow(y)[x] = kQuarters[quarter(x, y)].texel;
  const SQuad quad(0, 0, 16, 16);
  CSurface dst;
  MakeFilled(dst, 20, 20, 0xFF000000u);
  DrawTexturedQuadTinted(dst, quad.d[0], quad.d[1], quad.d[2], quad.d[3], nullptr, quarters,
                         quad.s[0], quad.s[1], quad.s[2], quad.s[3], 0x80FFFFFFu, 1);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      ASSERT_EQ(dst.GetRow(y + 1)[x + 2], kQuarters[quarter(x, y)].drawn) << x << "," << y;
    }

  CSurface src;
  MakeTexture(src, false);
  CSurface a, b;
  MakeFilled(a, 20, 20, 0xFF336699u);
  MakeFilled(b, 20, 20, 0xFF336699u);
  DrawTexturedQuadTinted(a, quad.d[0], quad.d[1], quad.d[2], quad.d[3], nullptr, src, quad.s[0],
                         quad.s[1], quad.s[2], quad.s[3], 0xFF808080u, 1);
  BlitNormalAffineTinted(quad.For(b, src), 0xFF808080u);
  EXPECT_TRUE(Same(a, b));
}

// A triangle given with a repeated corner draws the triangle.
TEST(Quads, TriangleWithRepeatedCorner) {
  CSurface dst;
  MakeFilled(dst, 20, 20, 0);
  FillQuad(dst, P(0, 0), P(16, 0), P(0, 16), P(0, 16), nullptr, 0xFFFFFFFFu, 1);
  int drawn = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool lit = dst.GetRow(y)[x] != 0;
      drawn += lit ? 1 : 0;
      if (x + y <= 13) {
        EXPECT_TRUE(lit) << x << "," << y;
      }
      if (x + y >= 17) {
        EXPECT_FALSE(lit) << x << "," << y;
      }
    }
  EXPECT_NEAR(drawn, 128, 16);
  // Gouraud corners of one colour fill like the solid quad (up to the rounding of the 8.16
  // interpolation).
  CSurface solid, shaded;
  MakeFilled(solid, 20, 20, 0xFF000000u);
  MakeFilled(shaded, 20, 20, 0xFF000000u);
  FillQuad(solid, P(1, 1), P(15, 1), P(15, 15), P(1, 15), nullptr, 0xFFFF8000u, 1);
  FillQuadGouraud(shaded, P(1, 1), P(15, 1), P(15, 15), P(1, 15), nullptr, 0xFFFF8000u, 0xFFFF8000u,
                  0xFFFF8000u, 0xFFFF8000u, 255, 1);
  for (int c = 0; c < 3; ++c) {
    const int a = static_cast<int>((shaded.GetRow(8)[8] >> (8 * c)) & 0xFF);
    const int b = static_cast<int>((solid.GetRow(8)[8] >> (8 * c)) & 0xFF);
    EXPECT_NEAR(a, b, 2) << c;
  }
}

// Texture coordinates beyond the texture read its edge texels: a quad whose source lies
// entirely right of a 16-pixel texture draws exactly what the quad over the right half of its
// last column draws (where bilinear samples meet no second column either).
TEST(Quads, TextureCoordinatesOutsideAreClamped) {
  const DrawWithQuad drawers[] = {
      [](CSurface& dst, const SQuad& q) {
        static CSurface src;
        MakeTexture(src, true);
        DrawTexturedQuad(dst, q.d[0], q.d[1], q.d[2], q.d[3], nullptr, src, q.s[0], q.s[1], q.s[2],
                         q.s[3], 200, 1);
        DrawTexturedQuad(dst, q.d[0], q.d[1], q.d[2], q.d[3], nullptr, src, q.s[0], q.s[1], q.s[2],
                         q.s[3], 255, 9);
      },
      [](CSurface& dst, const SQuad& q) {
        static CSurface src;
        MakeTexture(src, false);
        DrawTexturedQuadSmooth(dst, q.d[0], q.d[1], q.d[2], q.d[3], nullptr, src, q.s[0], q.s[1],
                               q.s[2], q.s[3], 255, 1);
        DrawTexturedQuadSmooth(dst, q.d[0], q.d[1], q.d[2], q.d[3], nullptr, src, q.s[0], q.s[1],
                               q.s[2], q.s[3], 90, 12);
      },
      [](CSurface& dst, const SQuad& q) {
        static CSurface src;
        MakeTexture(src, true);
        DrawTexturedQuadGouraud(dst, q.d[0], q.d[1], q.d[2], q.d[3], nullptr, src, q.s[0], q.s[1],
                                q.s[2], q.s[3], 0xFFFFFFFFu, 0xFF808080u, 0xFFFFFFFFu, 0xFF808080u,
                                255, 1);
      },
      [](CSurface& dst, const SQuad& q) {
        static CSurface src;
        MakeTexture(src, false);
        DrawTexturedQuadTinted(dst, q.d[0], q.d[1], q.d[2], q.d[3], nullptr, src, q.s[0], q.s[1],
                               q.s[2], q.s[3], 0x80FF8040u, 1);
        DrawTexturedQuadTinted(dst, q.d[0], q.d[1], q.d[2], q.d[3], nullptr, src, q.s[0], q.s[1],
                               q.s[2], q.s[3], 0xFFFF8040u, 1);
        DrawTexturedQuadTinted(dst, q.d[0], q.d[1], q.d[2], q.d[3], nullptr, src, q.s[0], q.s[1],
                               q.s[2], q.s[3], 0xC0FF8040u, 5);
      },
  };
  int index = 0;
  for (const DrawWithQuad& draw : drawers) {
    CSurface outside, edge;
    MakeFilled(outside, 20, 20, 0xFF204060u);
    MakeFilled(edge, 20, 20, 0xFF204060u);
    draw(outside, SQuad(40, 0, 900, 16));
    draw(edge, SQuad(15.5, 0, 15.98, 16));
    EXPECT_TRUE(Same(outside, edge)) << "drawer " << index;
    CSurface far;
    MakeFilled(far, 20, 20, 0xFF204060u);
    draw(far, SQuad(-30000, -30000, 30000, 30000));  // reads stay inside the texture
    ++index;
  }
}
