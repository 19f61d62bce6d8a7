// The 3D picture decors: the image's quad and pivot, the number's digit cells for each
// alignment, and the animation's frames, its anchor and stretch, and what it reports.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "decor/core/decor_bound.h"
#include "decor/library/animation/animation_registry.h"
#include "scene3d/animation3d.h"
#include "scene3d/model3d.h"
#include "scene3d/number3d.h"
#include "scene3d/picture3d.h"
#include "scene3d/scene3d.h"
#include "script/values/variant.h"
#include "tests/fatal_reports.h"
#include "tests/scene3d/decors3d_support.h"
#include "tests/support/scoped_decor_bound.h"
#include "tests/support/script_packs.h"
#include "tools/mesh_writer/mesh_writer.h"

namespace {

using velmora_test::C3DStageFixture;

// A pack of its own with "digits.png" (a 200 x 24 strip of ten 20 x 24 cells), "pic.png"
// (64 x 48) and the animation definition "a.ani" of the text; the pack's folder.
std::string PackPictures(const std::string& definition = "") {
  // Counts the calls, so every pack gets a new folder and no picture or definition path is used
  // twice in a run.
  static int packs = 0;
  const std::string folder = "Pictures3D" + std::to_string(++packs);
  std::string lines;
  // The definition is passed with plain line feeds and written with CR LF line ends; an empty text
  // still gives an empty "a.ani".
  for (char c : definition) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
  velmora_test::WriteScriptPack(folder,
                                {{"digits.png", velmora_test::PngOfColour(200, 24, 0xFF102030u)},
                                 {"pic.png", velmora_test::PngOfColour(64, 48, 0xFF405060u)},
                                 {"a.ani", lines}});
  return folder;
}

// Local y points up and the top-left corner is the origin, so the 64 x 48 picture spans x 0 to 64
// and y -48 to 0, with its centre at (32, -24). The expected corners run bottom-left,
// bottom-right, top-right, top-left.
TEST(Picture3DTest, ImageQuadHangsFromItsTopLeftCornerAndTurnsAboutItsCentre) {
  C3DStageFixture f;
  const std::string folder = PackPictures();
  auto& image = f.Add(
      "i", new C3DImage(0, CFilePath(folder + "\\pic.png"), CModel3D::kRenderDefault, 1, false));
  const CModel3D& model = *image.GetModel();
  const double expected[4][2] = {{0, -48}, {64, -48}, {64, 0}, {0, 0}};
  ASSERT_EQ(model.GetVertexCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(model.Vertices()[static_cast<std::size_t>(i)].position.x, expected[i][0]);
    EXPECT_EQ(model.Vertices()[static_cast<std::size_t>(i)].position.y, expected[i][1]);
  }
  EXPECT_EQ(image.GetPivot().x, 32);
  EXPECT_EQ(image.GetPivot().y, -24);
  CVector3 low, high;
  image.GetLocalBounds(low, high);
  // The high bound is the corner opposite the origin, not the larger value on each axis: its y is
  // -48 although the quad's top is at 0.
  EXPECT_EQ(high.x, 64);
  EXPECT_EQ(high.y, -48);
}

TEST(Picture3DTest, ImageWithoutPictureIsAnEmptyQuad) {
  C3DStageFixture f;
  auto& image = f.Add(
      "i", new C3DImage(0, CFilePath("Nowhere\\none.png"), CModel3D::kRenderDefault, 1, false));
  for (const CModelVertex& vertex : image.GetModel()->Vertices()) {
    EXPECT_EQ(vertex.position.x, 0);
    EXPECT_EQ(vertex.position.y, 0);
  }
  f.Frame();
  EXPECT_EQ(f.HitPath(400, 300), "-");
}

// A digit shown by a number: the left edge of its cell and the digit.
struct SCell {
  // Index of the quad, with the last one holding the units. It does not follow from x: 42 aligned
  // left uses positions 2 and 3, drawn at 0 and 22.
  int position;
  double x;
  int digit;
};

struct SNumberCase {
  const char* name;
  int value;
  int align;
  bool fill;
  std::vector<SCell> shown;
};

TEST(Picture3DTest, NumberPlacesItsDigitCells) {
  // 4 positions of 20-unit cells 2 units apart: pitch 22.
  constexpr int kPitch = 22;
  // 42 leaves two of the four positions blank. Left alignment moves the digits back by both, 44 -
  // 44 = 0, and centre by one, 44 - 22 = 22. Zero still shows one digit, a minus sign is not
  // shown, 12345 keeps its last four digits, and filling with zeros leaves nothing to shift.
  const SNumberCase kCases[] = {
      {"right", 42, C3DNumber::kAlignRight, false, {{2, 2 * kPitch, 4}, {3, 3 * kPitch, 2}}},
      {"left", 42, C3DNumber::kAlignLeft, false, {{2, 0, 4}, {3, kPitch, 2}}},
      {"center", 42, C3DNumber::kAlignCenter, false, {{2, kPitch, 4}, {3, 2 * kPitch, 2}}},
      {"zero", 0, C3DNumber::kAlignLeft, false, {{3, 0, 0}}},
      {"zero right", 0, C3DNumber::kAlignRight, false, {{3, 3 * kPitch, 0}}},
      {"negative", -42, C3DNumber::kAlignRight, false, {{2, 2 * kPitch, 4}, {3, 3 * kPitch, 2}}},
      {"fill",
       42,
       C3DNumber::kAlignLeft,
       true,
       {{0, 0, 0}, {1, kPitch, 0}, {2, 2 * kPitch, 4}, {3, 3 * kPitch, 2}}},
      {"too long",
       12345,
       C3DNumber::kAlignRight,
       false,
       {{0, 0, 2}, {1, kPitch, 3}, {2, 2 * kPitch, 4}, {3, 3 * kPitch, 5}}},
  };
  const std::string folder = PackPictures();
  for (const SNumberCase& c : kCases) {
    C3DStageFixture f;
    auto& number = f.Add("n", new C3DNumber(0, 1, false, CFilePath(folder + "\\digits.png"),
                                            MakeStringVariant("Auto"), MakeStringVariant("Auto"),
                                            c.value, 4, c.fill, c.align, 2));
    // "Auto" takes the cell from the strip: 200 / 10 = 20 wide and the full 24 high.
    EXPECT_EQ(number.GetCellWidth(), 20);
    EXPECT_EQ(number.GetCellHeight(), 24);
    const CModel3D& model = *number.GetModel();
    std::vector<SCell> shown;
    for (int k = 0; k < 4; ++k) {
      const CModelPolygon& quad = model.Polygons()[static_cast<std::size_t>(k)];
      // Blank positions keep their quad but have it disabled, so the polygon index stays equal to
      // the position.
      if (!quad.enabled) continue;
      // The top-left corner is the quad's first; u runs over the digit's tenth of the strip.
      const CVector3& topLeft =
          model.Vertices()[static_cast<std::size_t>(quad.corners[0])].position;
      // The cells stand on the origin and reach up to their height, unlike the image, which hangs
      // below it.
      EXPECT_EQ(topLeft.y, 24) << c.name;
      EXPECT_NEAR(quad.u[1] - quad.u[0], 0.1 - 0.0001, 1e-12) << c.name;
      // The left edge of digit 4 is at about 0.4 of the strip; rounding, not truncating, gives 4
      // even if the product falls just short.
      shown.push_back({k, topLeft.x, static_cast<int>(std::lround(quad.u[0] * 10))});
    }
    // Stops here on a different count, since the loop below indexes both lists by the same i.
    ASSERT_EQ(shown.size(), c.shown.size()) << c.name;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].position, c.shown[i].position) << c.name;
      EXPECT_EQ(shown[i].x, c.shown[i].x) << c.name;
      EXPECT_EQ(shown[i].digit, c.shown[i].digit) << c.name;
    }
  }
}

TEST(Picture3DTest, NumberSizeRequestNeitherIntNorAutoIsFatal) {
  const std::string folder = PackPictures();
  struct SCase {
    CVariant width;
    CVariant height;
    const char* report;
  };
  // The word is matched by case: "auto" is refused where "Auto" is taken. The second case has a
  // valid width, so the height alone causes its report.
  const SCase kCases[] = {
      {MakeStringVariant("Wide"), MakeStringVariant("Auto"), "Internal Error 20133-228"},
      {MakeIntVariant(20), MakeStringVariant("auto"), "Internal Error 20133-234"},
  };
  for (const SCase& c : kCases) {
    C3DStageFixture f;
    auto* number = new C3DNumber(0, 1, false, CFilePath(folder + "\\digits.png"), c.width, c.height,
                                 1, 2, false, C3DNumber::kAlignRight, 0);
    // Added to the tree by hand, so that Start alone runs under FatalReports and the error is
    // shown to come from there, not from the constructor.
    f.root.AddChild("s/n", number);
    EXPECT_EQ(velmora_test::FatalReports([&] { number->Start(); }),
              (std::vector<std::string>{c.report}));
  }
}

TEST(Picture3DTest, NumberWithoutStripShowsEmptyCells) {
  // Even a cell size given in units has no strip to cut from: every cell is 0 x 0.
  for (const CVariant& width : {MakeStringVariant("Auto"), MakeIntVariant(20)}) {
    C3DStageFixture f;
    auto& number = f.Add(
        "n", new C3DNumber(0, 1, false, CFilePath("Nowhere\\digits.png"), width,
                           MakeStringVariant("Auto"), 42, 3, false, C3DNumber::kAlignRight, 0));
    EXPECT_EQ(number.GetCellWidth(), 0);
    EXPECT_EQ(number.GetCellHeight(), 0);
    // With no cell width and a gap of 0 the pitch is 0 too, so all three positions collapse onto
    // the origin.
    for (const CModelVertex& vertex : number.GetModel()->Vertices()) {
      EXPECT_EQ(vertex.position.y, 0);
      EXPECT_EQ(vertex.position.x, 0);
    }
  }
}

class Animation3DTest : public testing::Test {
 protected:
  // The stages are locals of the test bodies, so their animations are already destroyed when the
  // registry is purged.
  void TearDown() override { GetAnimationRegistry().Purge(); }

  // Three picture frames of "pic.png" anchored at (16, 8), then a blank one.
  C3DAnimation& Add(C3DStageFixture& f, int intervalMs, bool loop) {
    const std::string folder = PackPictures(
        "image \"p\", \"pic.png\", 16, 8\n"
        "action Main { image \"p\" image \"p\" image \"p\" blank 1 }\n");
    return f.Add("a", new C3DAnimation(0, CFilePath(folder + "\\a.ani"), intervalMs, loop,
                                       CModel3D::kRenderDefault, 1));
  }
};

TEST_F(Animation3DTest, FramesFollowTheVisibleTime) {
  struct SCase {
    int interval;
    bool loop;
    unsigned elapsed;  // in frames of that many ms, after the first
    int frame;
    bool running;
  };
  // The frame is the elapsed time over the interval: 250 / 100 gives 2. A single run of four
  // frames ends at exactly 400 ms and rests on frame 3, while a loop takes the remainder, 1000 - 2
  // * 400 = 200, frame 2. Intervals of 0 and -5 count as 1 ms, so 4 ms end the run.
  constexpr SCase kCases[] = {
      {100, false, 0, 0, true},    {100, false, 250, 2, true},   {100, false, 399, 3, true},
      {100, false, 400, 3, false}, {100, false, 1000, 3, false}, {100, true, 450, 0, true},
      {100, true, 1000, 2, true},  {0, false, 2, 2, true},       {-5, false, 4, 3, false},
  };
  for (const SCase& c : kCases) {
    C3DStageFixture f;
    C3DAnimation& animation = Add(f, c.interval, c.loop);
    f.Frame(0);
    if (c.elapsed > 0) f.Frame(c.elapsed);
    EXPECT_EQ(animation.GetCurrentFrame(), c.frame) << c.interval << " " << c.elapsed;
    EXPECT_EQ(animation.IsActionRunning(kChannelAll), c.running) << c.interval << " " << c.elapsed;
    // Silence hides the action from the report even while a loop is still playing.
    animation.SetSilent(true);
    EXPECT_FALSE(animation.IsActionRunning(kChannelAll));
  }
}

TEST_F(Animation3DTest, RestReportsCountDownAndLoopsAreEndless) {
  C3DStageFixture f;
  C3DAnimation& once = Add(f, 100, false);
  f.Frame(0);
  f.Frame(150);
  // Four frames of 100 ms less the 150 shown leave 250. The effect channel reports the same time,
  // the move channel none.
  EXPECT_EQ(once.GetRestActionTime(kChannelAll), 250u);
  EXPECT_EQ(once.GetRestActionTime(kChannelEffect), 250u);
  EXPECT_EQ(once.GetRestActionTime(kChannelMove), 0u);
  C3DStageFixture g;
  C3DAnimation& looping = Add(g, 100, true);
  EXPECT_EQ(looping.GetRestActionTime(kChannelAll), 0xFFFFFFFFu);
}

TEST_F(Animation3DTest, PictureAnchorSitsOnTheOriginStretchedOnceBySqrtTwo) {
  C3DStageFixture f;
  C3DAnimation& animation = Add(f, 100, false);
  // The second pass restarts the decor: a stretch applied to corners already stretched would give
  // a factor of 2 instead of the square root.
  for (int start = 0; start < 2; ++start) {
    if (start == 1) {
      animation.Stop();
      animation.Start();
      animation.Appear();
    }
    f.Frame(0);
    const auto& v = animation.GetModel()->Vertices();
    const double s = std::numbers::sqrt2;
    // x is only shifted by the anchor, 0 - 16 and 64 - 16. y runs from 8 - 48 = -40 up to 8 and is
    // then stretched. The stretch lives in the vertices, so the decor's own scale stays 1.
    EXPECT_DOUBLE_EQ(v[0].position.x, -16);
    EXPECT_DOUBLE_EQ(v[0].position.y, (8 - 48) * s);
    EXPECT_DOUBLE_EQ(v[2].position.x, 48);
    EXPECT_DOUBLE_EQ(v[2].position.y, 8 * s);
    EXPECT_EQ(animation.GetScale().y, 1);
  }
  // The blank frame empties the picture and collapses the quad.
  f.Frame(300);
  // 300 ms at 100 ms a frame reaches frame 3, the blank one.
  EXPECT_EQ(animation.GetModel()->GetTexture(0), nullptr);
  EXPECT_EQ(animation.GetModel()->Vertices()[2].position.x, 0);
}

// A model's mesh counts in the bytes decors hold as the decor builds it from its object, and the
// stage's lists as a build makes them of the shown model (a screen vertex for every vertex). A
// bound either passes ends the run with the "Script Error" box naming it, and every byte comes
// back once the stage is gone: nothing half built stays behind.
TEST(Picture3DTest, ModelsAndTheirBuildsCountInTheDecorsBytes) {
  constexpr int kPoints = 1000;
  velmora_test::WriteScriptPack("Mesh3D", {{"cloud.lwo", PointCloud(kPoints)}});
  // Taken before any stage exists, as the level each stage must return to.
  const size_t start = DecorBytes().GetHeld();
  const auto addModel = [](C3DStageFixture& f) -> C3DModel& {
    return f.Add("m", new C3DModel(0, CFilePath("Mesh3D\\cloud.lwo"), CModel3D::kRenderDefault, 1));
  };
  {
    C3DStageFixture f;
    // A frame of the empty stage first, so that what the stage itself allocates on drawing is not
    // charged to the model.
    f.Frame();
    const size_t before = DecorBytes().GetHeld();
    const C3DModel& model = addModel(f);
    ASSERT_EQ(model.GetModel()->GetVertexCount(), kPoints);
    const size_t built = DecorBytes().GetHeld();
    // A lower bound, as the model holds more than its vertices.
    EXPECT_GE(built - before, sizeof(C3DModel) + sizeof(CModel3D) + kPoints * sizeof(CModelVertex));
    f.Frame();
    EXPECT_GE(DecorBytes().GetHeld() - built, kPoints * sizeof(CScreenVertex));
  }
  EXPECT_EQ(DecorBytes().GetHeld(), start);

  const struct {
    const char* what;
    std::function<void(C3DStageFixture&)> passBound;
  } kCases[] = {
      {"the mesh",
       [&](C3DStageFixture& f) {
         // Leaves room for half of the vertices, so the mesh cannot fit. The bound ends with this
         // function, before the stage is destroyed.
         const test_support::CScopedDecorBytesBound bound(DecorBytes().GetHeld() +
                                                          kPoints * sizeof(CModelVertex) / 2);
         EXPECT_EQ(velmora_test::FatalReports([&] { addModel(f); }),
                   std::vector<std::string>{"Script Error 20036-97"});
       }},
      {"the build's lists",
       [&](C3DStageFixture& f) {
         // The model is added before the bound is set, so the mesh gets through and the lists made
         // by the next frame are what passes it.
         addModel(f);
         const test_support::CScopedDecorBytesBound bound(DecorBytes().GetHeld() +
                                                          kPoints * sizeof(CScreenVertex) / 2);
         EXPECT_EQ(velmora_test::FatalReports([&] { f.Frame(); }),
                   std::vector<std::string>{"Script Error 20036-97"});
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    {
      // The inner block destroys the stage before the held bytes are compared, including whatever
      // the failed step had allocated.
      C3DStageFixture f;
      f.Frame();
      c.passBound(f);
    }
    EXPECT_EQ(DecorBytes().GetHeld(), start);
  }
}

}  // namespace
