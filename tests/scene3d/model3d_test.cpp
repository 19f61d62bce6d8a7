// The mesh model: face normals, surfaces by name, the texture projections on each axis, and the
// node tree's removal.

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <vector>

#include "scene3d/model3d.h"

namespace {

// A repeated corner leaves the triangle without area, so its normal must be zero, not a division
// by zero length.
TEST(Model3DTest, TwoCornerTriangleHasNoNormal) {
  CModel3D model;
  model.AddVertex(0, 0, 0);
  model.AddVertex(1, 0, 0);
  model.AddVertex(0, 1, 0);
  // Kept as a copy, so its values do not hang on the model's storage when the next triangle is
  // added.
  const CModelPolygon degenerate = model.AddTriangle(0, 1, 1);
  EXPECT_EQ(degenerate.normal.x, 0);
  EXPECT_EQ(degenerate.normal.y, 0);
  EXPECT_EQ(degenerate.normal.z, 0);
  // (1,0,0) then (-1,1,0): the normal points along +z.
  const CModelPolygon& face = model.AddTriangle(0, 1, 2);
  EXPECT_DOUBLE_EQ(face.normal.z, 1);
  model.AddVertex(5, 5, 5);
  model.RefreshVertexNormals();
  // Vertex 0 is a corner of both triangles, and the one without area counts too. Vertex 2 takes
  // the normal of the good face; vertex 3 is on no face and stays zero.
  EXPECT_EQ(model.Vertices()[0].faceCount, 2);
  EXPECT_DOUBLE_EQ(model.Vertices()[2].normal.z, 1);
  EXPECT_EQ(model.Vertices()[3].normal.z, 0);
}

TEST(Model3DTest, UnknownSurfaceMapsToZero) {
  CModel3D model;
  model.AddSurface("Red");
  model.AddSurface("Blue");
  model.GetSurface("Blue").colour = 0xFF0000FFu;
  EXPECT_EQ(model.GetSurfaceIndex("Blue"), 1);
  // Looking up an unknown name adds no surface: it falls back to "Red", so index 0 does not tell
  // found from not found.
  EXPECT_EQ(&model.GetSurface("Green"), &model.Surfaces()[0]);
  EXPECT_EQ(model.GetSurfaceIndex("Green"), 0);
  EXPECT_EQ(model.GetSurfaceCount(), 2);
  // An index outside the surfaces reads surface 0.
  EXPECT_EQ(&model.SurfaceAt(7), &model.Surfaces()[0]);
  EXPECT_EQ(&model.SurfaceAt(-1), &model.Surfaces()[0]);
}

// x, y, z are offsets from the texture centre. u and v may pass 1: x = 1 with projection 0 and
// axis 1 expects u = 0.5 + 1 = 1.5.
struct CProjectionCase {
  int projection;
  int axis;
  double x, y, z;
  double u, v;
};

// Worked by hand from the heading and pitch of each axis's argument order.
constexpr CProjectionCase kProjections[] = {
    {0, 0, 1, 0, 0, 0.5, 0.5},  {0, 1, 1, 0, 0, 1.5, 0.5},  {0, 2, 1, 0, 0, 1.5, 0.5},
    {1, 1, 1, 0, 0, 0.75, 0.5}, {1, 0, 0, 0, 1, 1.25, 0.5}, {1, 2, 0, 1, 0.25, 0.5, 0.25},
    {2, 1, 0, 1, 0, 1, 0},      {2, 2, 0, 0, 0, 1, 0.5},    {2, 0, 1, 0, 1, 1.25, 0.25},
    {1, 7, 1, 1, 1, 1, 0},      {5, 0, 1, 1, 1, 0, 0},
};

TEST(Model3DTest, ProjectionsOnEachAxis) {
  for (const CProjectionCase& c : kProjections) {
    SCOPED_TRACE(testing::Message() << "projection " << c.projection << " axis " << c.axis);
    CModel3D model;
    model.AddSurface("S");
    CModelSurface& surface = model.GetSurface("S");
    surface.textured = true;
    surface.projection = c.projection;
    surface.axis = c.axis;
    // The centre is away from the origin and the vertex moves with it, so a mapping that ignored
    // the centre would fail.
    surface.textureCentre.Set(1, 1, 1);
    model.AddVertex(c.x + 1, c.y + 1, c.z + 1);
    model.AddTriangle(0, 0, 0);
    model.ComputeTextureCoordinates();
    EXPECT_NEAR(model.Polygons()[0].u[0], c.u, 1e-12);
    EXPECT_NEAR(model.Polygons()[0].v[0], c.v, 1e-12);
  }
}

TEST(Model3DTest, RemovedNodesLiveUntilPurged) {
  CNode3D root;
  auto* group = new CNode3D;
  auto* leaf = new CModel3D;
  root.AddChild(group);
  group->AddChild(leaf);
  CNode3D stranger;
  EXPECT_FALSE(root.RemoveChild(&stranger));
  // The leaf is a grandchild, so the removal must search below the root's own children. It is
  // still readable here, but not to be touched after the purge.
  EXPECT_TRUE(root.RemoveChild(leaf));
  EXPECT_FALSE(leaf->enabled);
  EXPECT_TRUE(group->GetChildren().empty());
  root.PurgeRemoved();
  EXPECT_EQ(root.GetChildren().size(), 1u);
}

// The extent rounded outward must overlap the rectangle strictly on every side; a disabled model
// is never collected.
TEST(Model3DTest, CollectModelsByRoundedExtent) {
  CNode3D root;
  auto* model = new CModel3D;
  root.AddChild(model);
  // Rounded outward this is (10, 20, 31, 41), as left, top, right, bottom.
  const double extent[4] = {10.2, 20.5, 30.1, 40.9};
  std::copy(extent, extent + 4, model->extent);
  struct CCase {
    int left, top, right, bottom;
    bool collected;
  };
  // Pairs one unit apart at each side: a left of 30 is below 31 and overlaps, while 31 merely
  // touches.
  constexpr CCase kCases[] = {{30, 0, 50, 50, true},  {31, 0, 50, 50, false},
                              {0, 0, 11, 50, true},   {0, 0, 10, 50, false},
                              {0, 40, 50, 60, true},  {0, 41, 50, 60, false},
                              {0, 0, 50, 21, true},   {0, 0, 50, 20, false}};
  for (const CCase& c : kCases) {
    std::vector<CModel3D*> out;
    root.CollectModels(c.left, c.top, c.right, c.bottom, out);
    EXPECT_EQ(out.size(), c.collected ? 1u : 0u) << c.left << " " << c.top << " " << c.right << " " << c.bottom;
  }
  model->enabled = false;
  std::vector<CModel3D*> out;
  root.CollectModels(0, 0, 100, 100, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
