// The red cube (diffuse 0.8) turned 30 degrees about x and 45 about y, drawn in each render
// mode and compared with its golden picture; the flat colours are also checked against the
// lighting rule: min(255, 128 + trunc(0.8 (n.L) 255)) red on lit faces, (128, 0, 0) on dark ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "raster/surface.h"
#include "scene3d/scene3d.h"
#include "tests/support/golden_pictures.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// The unit cube's corners and its faces, wound clockwise as seen from outside.
constexpr double kCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                   {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
constexpr int kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                              {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};

// The scene of the cube 4 units in front of the eye, built in the mode.
CModel3D& BuildCube(CScene3D& scene, int mode) {
  scene.SetViewport(0, 0, kWidth, kHeight);
  scene.SetPerspective(0, 1000, std::numbers::pi / 2, static_cast<double>(kWidth) / kHeight);
  scene.SetLookAt(CVector3(0, 0, -1), CVector3(0, 0, 0), CVector3(0, 1, 0));
  scene.SetAmbientColour(0x808080);
  auto* cube = new CModel3D;
  for (const auto& p : kCorners) cube->AddVertex(p[0], p[1], p[2]);
  for (const auto& f : kFaces) cube->AddQuad(f[0], f[1], f[2], f[3]);
  cube->RefreshVertexNormals();
  cube->AddSurface("Red");
  cube->GetSurface("Red").colour = 0xFFFF0000u;
  cube->GetSurface("Red").diffuse = 0.8;
  cube->renderMode = mode;
  cube->shown = true;
  cube->position.Set(0, 0, 3);
  cube->rotation.Set(30 * std::numbers::pi / 180, 45 * std::numbers::pi / 180, 0);
  scene.Root().AddChild(cube);
  scene.Build();
  return *cube;
}

TEST(Scene3DGoldenTest, RedCubeInEachMode) {
  const char* names[] = {"point", "sharp_wire", "fine_wire", "plane", "flat", "glow"};
  for (int mode = kRender3DPoint; mode <= kRender3DGlow; ++mode) {
    SCOPED_TRACE(names[mode - 2]);
    CScene3D scene;
    BuildCube(scene, mode);
    CSurface picture;
    picture.CreateFilled(kWidth, kHeight, 0xFF000000u);
    scene.Draw(picture, nullptr);
    EXPECT_EQ(velmora_test::CompareWithGolden(
                  picture, std::string("scene3d/goldens/red_cube_") + names[mode - 2] + ".png"),
              "");
  }
}

TEST(Scene3DGoldenTest, FlatColoursFollowTheLight) {
  CScene3D scene;
  CModel3D& cube = BuildCube(scene, kRender3DFlat);
  CVector3 light(-1, 1, 0);
  light.Normalize();
  // Three faces of a cube face the eye.
  ASSERT_EQ(scene.GetDrawList().size(), 3u);
  int lit = 0;
  for (const CDrawItem3D* item : scene.GetDrawList()) {
    const auto& polygon = static_cast<const CPolygonItem3D&>(*item);
    // The face normal in the world (the cube is only turned and moved).
    const CVector3& n = cube.Polygons()[static_cast<size_t>(polygon.polygon)].normal;
    const CMatrix4& w = cube.world;
    const CVector3 turned(n.x * w.m[0][0] + n.y * w.m[1][0] + n.z * w.m[2][0],
                          n.x * w.m[0][1] + n.y * w.m[1][1] + n.z * w.m[2][1],
                          n.x * w.m[0][2] + n.y * w.m[1][2] + n.z * w.m[2][2]);
    const double nl = turned.Dot(light);
    const std::uint32_t red =
        nl > 0 ? std::min(255u, 128u + static_cast<std::uint32_t>(0.8 * nl * 255)) : 128u;
    lit += nl > 0;
    EXPECT_EQ(polygon.litColour, 0xFF000000u | red << 16) << "face " << polygon.polygon;
  }
  EXPECT_GE(lit, 1);
  EXPECT_LE(lit, 2);
}

}  // namespace
