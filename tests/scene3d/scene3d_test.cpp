// The software renderer with the default camera (eye (0, 0, -1), 90 degrees, an 800 x 600 view
// with its origin at (400, 300)): projection and fill, culling, item de-duplication, lighting,
// the depth order of sort keys, hit tests and polygons at or behind the eye.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "scene3d/scene3d.h"
#include "tests/support/script_packs.h"

namespace {

void SetDefaultCamera(CScene3D& scene) {
  scene.SetViewport(0, 0, 800, 600);
  scene.SetPerspective(0, 10000, std::numbers::pi / 2, 800.0 / 600.0);
  scene.SetLookAt(CVector3(0, 0, -1), CVector3(0, 0, 0), CVector3(0, 1, 0));
}

class Scene3DTest : public testing::Test {
 protected:
  Scene3DTest() {
    SetDefaultCamera(m_scene);
    m_scene.SetAmbientColour(0x808080);
  }

  // A shown model of one surface (colour, diffuse 0.8) with the corners given, as one quad or,
  // when split, as the triangles (0, 1, 2) and (0, 2, 3).
  CModel3D& AddModel(const std::vector<CVector3>& corners, std::uint32_t colour = 0xFFFF0000u,
                     bool split = false, CNode3D* parent = nullptr) {
    auto* model = new CModel3D;
    for (const CVector3& p : corners) model->AddVertex(p.x, p.y, p.z);
    if (split) {
      model->AddTriangle(0, 1, 2);
      model->AddTriangle(0, 2, 3);
    } else {
      model->AddQuad(0, 1, 2, 3);
    }
    model->RefreshVertexNormals();
    model->AddSurface("S");
    model->GetSurface("S").colour = colour;
    model->GetSurface("S").diffuse = 0.8;
    model->shown = true;
    (parent != nullptr ? *parent : m_scene.Root()).AddChild(model);
    return *model;
  }
  // A square of the given half size facing the eye at depth z (top-left, top-right,
  // bottom-right, bottom-left).
  static std::vector<CVector3> Square(double half, double z) {
    return {CVector3(-half, half, z), CVector3(half, half, z), CVector3(half, -half, z),
            CVector3(-half, -half, z)};
  }

  CScene3D m_scene;
};

TEST_F(Scene3DTest, SquareAtDepth199FillsItsProjection) {
  AddModel(Square(100, 199)).renderMode = kRender3DPlane;
  m_scene.Build();
  CSurface target;
  target.CreateFilled(800, 600, 0);
  m_scene.Draw(target, nullptr);
  int left = 800, top = 600, right = -1, bottom = -1;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      if (target.GetPixel(x, y) == 0) continue;
      EXPECT_EQ(target.GetPixel(x, y) & 0xFFFFFF, 0xFF0000u);
      left = std::min(left, x), top = std::min(top, y);
      right = std::max(right, x), bottom = std::max(bottom, y);
    }
  }
  EXPECT_EQ(left, 250);
  EXPECT_EQ(top, 150);
  EXPECT_EQ(right + 1, 550);
  EXPECT_EQ(bottom + 1, 450);
}

TEST_F(Scene3DTest, EdgeOnPolygonIsCulled) {
  AddModel({CVector3(0, 100, 100), CVector3(0, 100, 300), CVector3(0, -100, 300),
            CVector3(0, -100, 100)});
  m_scene.Build();
  EXPECT_TRUE(m_scene.GetDrawList().empty());
  EXPECT_EQ(m_scene.GetTransformedCount(), 0);
}

TEST_F(Scene3DTest, SharedEdgeAndVertexAreMadeOnce) {
  for (int mode : {kRender3DPoint, kRender3DSharpWire, kRender3DFineWire}) {
    SCOPED_TRACE(mode);
    CScene3D& scene = m_scene;
    scene.ClearLists();
    CModel3D& model = AddModel(Square(100, 199), 0xFFFF0000u, true);
    model.renderMode = mode;
    scene.Build();
    EXPECT_EQ(scene.GetDrawList().size(), mode == kRender3DPoint ? 4u : 5u);
    scene.Root().RemoveChild(&model);
  }
}

// Flat red of diffuse 0.8 under white light and ambient 0x808080: min(255, 128 +
// trunc(0.8 (n.L) 255)) on lit faces, 128 on faces turned away.
TEST_F(Scene3DTest, FlatLightingOfARedFace) {
  struct CCase {
    CVector3 light;
    std::uint32_t red;
  };
  const CCase cases[] = {{CVector3(0, 0, -1), 255},
                         {CVector3(0, std::sqrt(3.0) / 2, -0.5), 128 + 102},
                         {CVector3(0, 0, 1), 128}};
  for (const CCase& c : cases) {
    m_scene.ClearLists();
    m_scene.SetLightDirection(c.light);
    CModel3D& model = AddModel(Square(100, 199));
    m_scene.Build();
    ASSERT_EQ(m_scene.GetDrawList().size(), 1u);
    const auto& item = static_cast<const CPolygonItem3D&>(*m_scene.GetDrawList()[0]);
    EXPECT_EQ(item.litColour, 0xFF000000u | c.red << 16);
    m_scene.Root().RemoveChild(&model);
  }
}

TEST_F(Scene3DTest, SortKeysOrderModelsOfOneSortRoot) {
  struct CCase {
    std::vector<std::int32_t> first, second;
  };
  const CCase cases[] = {{{0, 2}, {0, 5}}, {{0}, {0, 1}}};
  for (const CCase& c : cases) {
    CScene3D scene;
    SetDefaultCamera(scene);
    auto* root = new CNode3D;
    root->shown = true;
    scene.Root().AddChild(root);
    // Added in the opposite order, so the list order alone would put the second first.
    CModel3D* models[2];
    for (int i = 1; i >= 0; --i) {
      auto* model = new CModel3D;
      for (const CVector3& p : Square(50, 100)) model->AddVertex(p.x, p.y, p.z);
      model->AddQuad(0, 1, 2, 3);
      model->shown = true;
      model->sortRoot = root;
      model->sortKey = i == 0 ? c.first : c.second;
      root->AddChild(model);
      models[i] = model;
    }
    scene.Build();
    ASSERT_EQ(scene.GetDrawList().size(), 2u);
    EXPECT_EQ(scene.GetDrawList()[0]->model, models[0]);
  }
}

TEST_F(Scene3DTest, OpacityAbove63AndAlphaZeroAreHit) {
  for (int opacity : {63, 64}) {
    m_scene.ClearLists();
    CModel3D& model = AddModel(Square(100, 199), 0x00FF0000u);
    model.hitMode = 2;
    model.opacity = opacity;
    m_scene.Build();
    CModel3D* hit = nullptr;
    int polygon = -1;
    EXPECT_EQ(m_scene.HitTest(400, 300, hit, polygon, false), opacity == 64);
    if (opacity == 64) {
      EXPECT_EQ(hit, &model);
      EXPECT_EQ(polygon, 0);
      EXPECT_FALSE(m_scene.HitTest(200, 300, hit, polygon, false));
      // Its alpha is 0: hit, but nothing drawn.
      CSurface target;
      target.CreateFilled(800, 600, 0);
      m_scene.Draw(target, nullptr);
      EXPECT_EQ(target.GetPixel(400, 300), 0u);
    }
    m_scene.Root().RemoveChild(&model);
  }
}

// A polygon with a corner behind or at the eye is neither made nor hit; nothing overflows.
TEST_F(Scene3DTest, PolygonsAcrossAndBehindTheEyeAreNotDrawn) {
  const std::vector<CVector3> shapes[] = {
      {CVector3(-100, 100, -5), CVector3(100, 100, 199), CVector3(100, -100, 199),
       CVector3(-100, -100, 199)},
      Square(100, -50),
      {CVector3(-100, 100, -1), CVector3(100, 100, 199), CVector3(100, -100, 199),
       CVector3(-100, -100, 199)},
      Square(1e12, 0.5),
  };
  for (const auto& shape : shapes) {
    for (bool cull : {true, false}) {
      m_scene.ClearLists();
      CModel3D& model = AddModel(shape);
      model.cullBackFaces = cull;
      model.hitMode = 2;
      m_scene.Build();
      CSurface target;
      target.CreateFilled(80, 60, 0);
      m_scene.Draw(target, nullptr);
      CModel3D* hit = nullptr;
      int polygon = 0;
      if (&shape != &shapes[3]) {
        EXPECT_TRUE(m_scene.GetDrawList().empty());
        EXPECT_FALSE(m_scene.HitTest(400, 300, hit, polygon, true));
      }
      m_scene.Root().RemoveChild(&model);
    }
  }
}

// Factors read from a damaged file may be anything; the colours stay bytes.
TEST_F(Scene3DTest, DamagedSurfaceFactorsAreKeptInRange) {
  for (int mode : {kRender3DFlat, kRender3DGlow}) {
    for (double factor : {std::nan(""), -3.0, 1e300}) {
      m_scene.ClearLists();
      CModel3D& model = AddModel(Square(100, 199));
      model.renderMode = mode;
      model.GetSurface("S").diffuse = factor;
      model.GetSurface("S").transparency = factor;
      m_scene.SetLightDirection(CVector3(0, 0, -1));
      m_scene.Build();
      ASSERT_EQ(m_scene.GetDrawList().size(), 1u);
      const auto& item = static_cast<const CPolygonItem3D&>(*m_scene.GetDrawList()[0]);
      const std::uint32_t red = (mode == kRender3DFlat ? item.litColour : item.cornerColours[0]) >> 16 & 0xFF;
      EXPECT_GE(red, 128u);
      m_scene.Root().RemoveChild(&model);
    }
  }
}

// Hit mode 3 asks the texel under the point: a clear texel is not hit, an opaque one is.
TEST_F(Scene3DTest, TexelAlphaDecidesTheHit) {
  CSurface picture;
  picture.CreateFilled(2, 1, 0xFFFF0000u);
  picture.GetRow(0)[0] = 0x00FF0000u;
  picture.SetHasAlpha(true);
  std::vector<unsigned char> png;
  EncodePng(picture, png);
  velmora_test::WriteScriptPack("Texel", {{"t.png", std::string(png.begin(), png.end())}});
  CModel3D& model = AddModel(Square(100, 199));
  model.hitMode = 3;
  model.SetTexture(0, CFilePath("Texel\\t.png"));
  ASSERT_NE(model.GetTexture(0), nullptr);
  ASSERT_TRUE(model.GetTexture(0)->HasAlpha());
  model.GetSurface("S").textured = true;
  CModelPolygon& polygon = model.Polygons()[0];
  const double u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
  std::copy(u, u + 4, polygon.u);
  std::copy(v, v + 4, polygon.v);
  m_scene.Build();
  CModel3D* hit = nullptr;
  int index = -1;
  EXPECT_FALSE(m_scene.HitTest(300, 300, hit, index, false));
  EXPECT_TRUE(m_scene.HitTest(500, 300, hit, index, false));
  // Shape only: the clear half is hit too.
  model.hitMode = 2;
  EXPECT_TRUE(m_scene.HitTest(300, 300, hit, index, false));
}

}  // namespace
