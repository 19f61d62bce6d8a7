// The balloon's painters: bodies, the rim styles and where each shows, the radial bodies and
// the urchin rims, which repeat per seed.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "text/balloon/balloon_outline.h"
#include "text/balloon/balloon_tables.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlack = 0xFF000000;

// Builds and paints a tail-less balloon of 200 x 100 pixels.
class CPainted : public CBalloonOutline {
 public:
  CPainted(const std::string& shape, int rim, std::uint32_t body, std::uint32_t rimColor,
           unsigned seed = 7)
      : CPainted(CCommandValue(shape), rim, body, rimColor, seed) {}
  CPainted(const CCommandValue& shape, int rim, std::uint32_t body, std::uint32_t rimColor,
           unsigned seed = 7, int width = 200, int height = 100) {
    SetShape(shape);
    SetShapeId(CBalloonShapeTable::FindId(shape.GetName()));
    SetOutlineSize(width, height);
    SetRim(rim, body, rimColor);
    GetRandom().Seed(seed);
    BuildOutline();
    EXPECT_EQ(GetPicture().Create(width, height), CSurface::kOk);
    Paint();
  }
  std::uint32_t Alpha(int x, int y) { return GetPicture().GetPixel(x, y) >> 24; }
  bool SamePicture(CPainted& other) {
    CSurface& a = GetPicture();
    CSurface& b = other.GetPicture();
    return std::equal(a.GetPixels(), a.GetPixels() + a.GetWidth() * a.GetHeight(), b.GetPixels());
  }
  bool AllTransparent() {
    CSurface& a = GetPicture();
    return std::all_of(a.GetPixels(), a.GetPixels() + a.GetWidth() * a.GetHeight(),
                       [](std::uint32_t p) { return (p >> 24) == 0; });
  }
};

constexpr const char* kRadialShapes[] = {"PopUrchin", "HuskyUrchin", "PeakedUrchin", "Gas",
                                         "Urchin",    "Burst",       "Mist"};
constexpr int kRimStyles[] = {CBalloonOutline::kRimNone, CBalloonOutline::kRimVivide,
                              CBalloonOutline::kRimFade, CBalloonOutline::kRimShadow};

}  // namespace

// A body of alpha 0 without a rim paints nothing; the picture is transparent, also where the
// painters never reach.
TEST(BalloonPaintersTest, InvisibleBodyWithoutRimIsTransparent) {
  for (const char* shape : {"PolyRect", "Ellipse", "Urchin", "Mist"}) {
    EXPECT_TRUE(CPainted(shape, CBalloonOutline::kRimNone, 0x00FFFFFF, kBlack).AllTransparent())
        << shape;
    EXPECT_TRUE(CPainted(shape, CBalloonOutline::kRimFade, 0x00FFFFFF, 0x00000000).AllTransparent())
        << shape;
  }
  // A polygon of no vertices has no outline: nothing is painted.
  CCommandValue noVertex("Polygon");
  noVertex.AddIntParam("vertex", 0);
  CPainted none(noVertex, CBalloonOutline::kRimFade, kWhite, kBlack);
  EXPECT_FALSE(none.GetHitRegion().has_value());
  EXPECT_TRUE(none.AllTransparent());
}

// The rectangle's pixels are (18, 18) .. (181, 81); its body is opaque inside, soft (half
// coverage) along no edge, since the doubled outline lies on whole pixels.
TEST(BalloonPaintersTest, BodyFillsTheOutline) {
  CPainted body("Rectangle", CBalloonOutline::kRimNone, 0x80102030, kBlack);
  EXPECT_EQ(body.GetPicture().GetPixel(18, 18), 0x80102030u);
  EXPECT_EQ(body.GetPicture().GetPixel(181, 81), 0x80102030u);
  EXPECT_EQ(body.Alpha(17, 50), 0u);
  EXPECT_EQ(body.Alpha(182, 50), 0u);
}

// The fade rim glows outside the outline only, within its draw bounds eight pixels out (the
// means of its passes fade to nothing after about five); the shadow only to the right and below.
TEST(BalloonPaintersTest, SoftRimsShowWhereTheirStyleSays) {
  CPainted fade("Rectangle", CBalloonOutline::kRimFade, kWhite, kBlack);
  EXPECT_EQ(fade.GetPicture().GetPixel(100, 50), kWhite);  // the opaque body hides the rim
  EXPECT_EQ(fade.GetPicture().GetPixel(18, 50), kWhite);
  for (const auto& [x, y] :
       {std::pair{17, 50}, {182, 50}, {100, 17}, {100, 82}, {13, 50}, {186, 50}}) {
    EXPECT_GT(fade.Alpha(x, y), 0u) << x << "," << y;
    EXPECT_EQ(fade.GetPicture().GetPixel(x, y) & 0xFFFFFF, 0u);
  }
  for (const auto& [x, y] : {std::pair{9, 50}, {191, 50}, {100, 9}, {100, 91}, {2, 2}}) {
    EXPECT_EQ(fade.Alpha(x, y), 0u) << x << "," << y;
  }
  EXPECT_GT(fade.Alpha(17, 50), fade.Alpha(13, 50));

  CPainted shadow("Rectangle", CBalloonOutline::kRimShadow, kWhite, kBlack);
  EXPECT_GT(shadow.Alpha(182, 50), 0u);
  EXPECT_GT(shadow.Alpha(100, 82), 0u);
  EXPECT_EQ(shadow.Alpha(17, 50), 0u);
  EXPECT_EQ(shadow.Alpha(100, 17), 0u);

  // Around an invisible body the half-coverage edge line shows.
  CPainted ring("Rectangle", CBalloonOutline::kRimFade, 0x00FFFFFF, kBlack);
  EXPECT_NEAR(ring.Alpha(18, 50), 128u, 1u);
  EXPECT_EQ(ring.Alpha(100, 50), 0u);
}

// "Vivide" frames the inside of the outline with the rim colour, one picture pixel wide, and
// mixes it with the body's colour and alpha there.
TEST(BalloonPaintersTest, VividRimFramesTheInside) {
  CPainted both("Rectangle", CBalloonOutline::kRimVivide, 0x80FFFFFF, 0xFF0000FF);
  EXPECT_EQ(both.GetPicture().GetPixel(18, 50), 0xFF0000FFu);
  EXPECT_EQ(both.GetPicture().GetPixel(19, 50), 0x80FFFFFFu);
  EXPECT_EQ(both.Alpha(17, 50), 0u);
  CPainted rimOnly("Rectangle", CBalloonOutline::kRimVivide, 0x00FFFFFF, 0xFF0000FF);
  EXPECT_EQ(rimOnly.GetPicture().GetPixel(181, 50), 0xFF0000FFu);
  EXPECT_EQ(rimOnly.Alpha(100, 50), 0u);
}

// A rim colour of alpha 0 paints no rim in any style, for every shape, as "None" does.
TEST(BalloonPaintersTest, InvisibleRimColourPaintsNoRim) {
  for (const char* shape : {"PolyRect", "Ellipse", "PopUrchin", "HuskyUrchin", "PeakedUrchin",
                            "Gas", "Urchin", "Burst", "Mist"}) {
    CPainted plain(shape, CBalloonOutline::kRimNone, 0xC0808080, kBlack);
    for (const int rim : kRimStyles) {
      CPainted clear(shape, rim, 0xC0808080, 0x00FF0000);
      EXPECT_TRUE(clear.SamePicture(plain)) << shape << " " << rim;
    }
  }
}

// The urchin rims repeat for one seed and differ between seeds; their rim style only says
// whether there is a rim, and "Mist" never has one.
TEST(BalloonPaintersTest, UrchinRimsRepeatPerSeed) {
  for (const char* shape : kRadialShapes) {
    CPainted first(shape, CBalloonOutline::kRimFade, kWhite, kBlack, 7);
    CPainted again(shape, CBalloonOutline::kRimFade, kWhite, kBlack, 7);
    EXPECT_TRUE(first.SamePicture(again)) << shape;
    CPainted vivid(shape, CBalloonOutline::kRimVivide, kWhite, kBlack, 7);
    EXPECT_TRUE(first.SamePicture(vivid)) << shape;
    CPainted plain(shape, CBalloonOutline::kRimNone, kWhite, kBlack, 7);
    const std::string name = shape;
    const bool drawsRandomly = name != "PopUrchin" && name != "Mist";
    CPainted other(shape, CBalloonOutline::kRimFade, kWhite, kBlack, 8);
    EXPECT_EQ(first.SamePicture(other), !drawsRandomly) << shape;
    EXPECT_EQ(first.SamePicture(plain), name == "Mist") << shape;
  }
}

// The radial body is opaque in the middle and fades to nothing at the reach's ellipse.
TEST(BalloonPaintersTest, RadialBodyFadesOutward) {
  CPainted mist("Mist", CBalloonOutline::kRimNone, 0xFF204060, kBlack);
  EXPECT_EQ(mist.GetPicture().GetPixel(100, 50), 0xFF204060u);
  EXPECT_LT(mist.Alpha(10, 50), mist.Alpha(50, 50));
  EXPECT_EQ(mist.Alpha(0, 0), 0u);
  CPainted peaked("PeakedUrchin", CBalloonOutline::kRimNone, kWhite, kBlack);
  // Reach 0.65: transparent well inside the picture's edge.
  EXPECT_EQ(peaked.Alpha(100, 5), 0u);
  EXPECT_EQ(peaked.Alpha(100, 50), 255u);
}
