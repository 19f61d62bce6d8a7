// The mesh object reader on cubes written by the test in both forms, and on damaged files:
// each loads what was complete and sound.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "scene3d/mesh_object_reader.h"
#include "scene3d/model3d.h"
#include "tests/support/script_packs.h"
#include "tools/mesh_writer/mesh_writer.h"

namespace {

// An LWO2 object: the cube tagged "Red", with a colour image block on clip imageClip.
CMeshWriter Lwo2Cube(std::uint32_t imageClip, std::uint32_t clipIndex = 1,
                     const std::string& surfaceName = "Red") {
  CMeshWriter w;
  w.Form("LWO2");
  w.Open("TAGS");
  w.S0("Red");
  w.S0("Green");
  w.Close();
  CubePoints(w);
  w.Open("POLS");
  w.Id("FACE");
  for (const auto& face : kCubeFaces) {
    w.U2(4);
    for (int index : face) w.VX(static_cast<std::uint32_t>(index));
  }
  w.Close();
  w.Open("PTAG");
  w.Id("SURF");
  for (int i = 0; i < 6; ++i) w.VX(static_cast<std::uint32_t>(i)), w.U2(i < 3 ? 1 : 0);
  w.VX(6), w.U2(1);
  w.Close();
  w.Open("CLIP");
  w.U4(clipIndex);
  w.Open("STIL", true);
  w.S0("Images\\wood.png");
  w.Close();
  w.Close();
  w.Open("SURF");
  w.S0(surfaceName);
  w.S0("");
  w.Open("COLR", true);
  w.Vec(0.5f, 1, 0), w.VX(0);
  w.Close();
  w.Open("DIFF", true);
  w.F4(0.8f), w.VX(0);
  w.Close();
  w.Open("BLOK", true);
  w.Open("IMAP", true);
  w.S0("\x80");
  w.Close();
  w.Open("PROJ", true);
  w.U2(0);
  w.Close();
  w.Open("IMAG", true);
  w.VX(imageClip);
  w.Close();
  w.Close();
  w.Close();
  return w;
}

class MeshObjectReaderTest : public testing::Test {
 protected:
  // Closes the writer's outermost open chunk (the FORM), packs the object with a 4 x 4 picture
  // "wood.png" beside it in a folder of its own, and loads it.
  int Load(CMeshWriter& writer, CModel3D& model) {
    writer.Close();
    CSurface picture;
    picture.CreateFilled(4, 4, 0xFF804020u);
    std::vector<unsigned char> png;
    EncodePng(picture, png);
    static int packs = 0;
    m_folder = "Mesh" + std::to_string(++packs);
    velmora_test::WriteScriptPack(m_folder, {{"object.lwo", writer.Bytes()},
                                             {"wood.png", std::string(png.begin(), png.end())}});
    return CMeshObjectReader().Load(model, CFilePath(m_folder + "\\object.lwo"));
  }

  std::string m_folder;
};

TEST_F(MeshObjectReaderTest, OlderFormCube) {
  CMeshWriter w = LwobCube({{0, 1, 2}, {0, 6, 1}, {0, 1, 2, 3, 4, 1}, {4, 5, 6, -3}, {1, 2, 3, 0}});
  CModel3D model;
  ASSERT_EQ(Load(w, model), 0);
  EXPECT_EQ(model.GetVertexCount(), 8);
  // Six faces, a triangle, a degenerate triangle; the 5-corner polygon is dropped with its
  // surface number, so the two after it parse right.
  ASSERT_EQ(model.GetPolygonCount(), 10);
  const CModelPolygon& line = model.Polygons()[7];
  EXPECT_EQ(line.cornerCount, 3);
  EXPECT_EQ(line.corners[1], line.corners[2]);
  EXPECT_EQ(model.Polygons()[0].surface, 0);
  EXPECT_EQ(model.Polygons()[8].surface, 2);
  EXPECT_EQ(model.Polygons()[8].corners[0], 4);
  // Surface number 0 names no surface: it selects surface 0.
  EXPECT_EQ(model.Polygons()[9].surface, 0);
  EXPECT_EQ(model.GetSurface("Red").colour, 0xFFFF0000u);
  EXPECT_DOUBLE_EQ(model.GetSurface("Red").diffuse, 0.8);
}

TEST_F(MeshObjectReaderTest, NewerFormCubeFindsItsTextureBesideTheObject) {
  CMeshWriter w = Lwo2Cube(1);
  CModel3D model;
  ASSERT_EQ(Load(w, model), 0);
  EXPECT_EQ(model.GetVertexCount(), 8);
  ASSERT_EQ(model.GetPolygonCount(), 6);
  EXPECT_EQ(model.Polygons()[0].surface, 1);
  EXPECT_EQ(model.Polygons()[5].surface, 0);
  const CModelSurface& red = model.GetSurface("Red");
  EXPECT_EQ(red.colour, 0xFF7FFF00u);
  EXPECT_FLOAT_EQ(static_cast<float>(red.diffuse), 0.8f);
  EXPECT_TRUE(red.textured);
  EXPECT_EQ(red.projection, 0);
  ASSERT_EQ(model.GetTextureCount(), 1);
  ASSERT_NE(model.GetTexture(red.textureIndex), nullptr);
  EXPECT_EQ(model.GetTexture(red.textureIndex)->GetWidth(), 4);
  // Planar on z: corner (-1,-1,-1) maps to (-0.5, -0.5).
  EXPECT_DOUBLE_EQ(model.Polygons()[3].u[1], -0.5);
}

TEST_F(MeshObjectReaderTest, ImageZeroLeavesTheSurfaceUntextured) {
  CMeshWriter w = Lwo2Cube(0);
  CModel3D model;
  Load(w, model);
  EXPECT_FALSE(model.GetSurface("Red").textured);
}

TEST_F(MeshObjectReaderTest, UnlistedSurfaceUsesSurfaceZero) {
  CMeshWriter w = Lwo2Cube(1, 1, "Purple");
  CModel3D model;
  Load(w, model);
  EXPECT_EQ(model.GetSurfaceCount(), 2);
  EXPECT_TRUE(model.Surfaces()[0].textured);
  EXPECT_EQ(model.GetSurfaceIndex("Purple"), 0);
}

// The older form's colour texture: "(none)" adds no slot; a name's folder is not used.
TEST_F(MeshObjectReaderTest, OlderFormTextureImages) {
  for (const char* name : {"(none)", "D:\\Art\\Maps\\wood.png"}) {
    SCOPED_TRACE(name);
    CMeshWriter w = LwobCube();
    w.Open("SURF");
    w.S0("Green");
    w.Open("CTEX", true);
    w.S0("Cylindrical Image Map");
    w.Close();
    w.Open("TFLG", true);
    w.U2(2);
    w.Close();
    w.Open("TIMG", true);
    w.S0(name);
    w.Close();
    w.Close();
    CModel3D model;
    Load(w, model);
    const CModelSurface& green = model.GetSurface("Green");
    EXPECT_EQ(green.projection, 1);
    EXPECT_EQ(green.axis, 1);
    const bool none = std::string(name) == "(none)";
    EXPECT_EQ(green.textured, !none);
    EXPECT_EQ(model.GetTextureCount(), none ? 0 : 1);
    if (!none) {
      EXPECT_NE(model.GetTexture(0), nullptr);
    }
  }
}

TEST_F(MeshObjectReaderTest, NotAFormLoadsNothing) {
  CMeshWriter other;
  other.Form("ILBM");
  CModel3D model;
  EXPECT_EQ(Load(other, model), 2);
  CMeshWriter plain;
  plain.Id("JUNK");
  plain.Open("PNTS");
  EXPECT_EQ(Load(plain, model), 0);
  EXPECT_EQ(model.GetVertexCount(), 0);
  EXPECT_EQ(CMeshObjectReader().Load(model, CFilePath(m_folder + "\\missing.lwo")), 1);
}

// Damaged files: each keeps what was complete and sound.
TEST_F(MeshObjectReaderTest, IndexPastThePointsDropsThePolygon) {
  CMeshWriter w = LwobCube({{0, 99, 1, 1}, {0, 1, 2, 1}});
  CModel3D model;
  Load(w, model);
  ASSERT_EQ(model.GetPolygonCount(), 7);
  EXPECT_EQ(model.Polygons()[6].corners[2], 2);
}

// A point list after the polygons replaces the points they index: the polygons go with them, in
// both forms, so nothing indexes past the one point left.
TEST_F(MeshObjectReaderTest, LaterPointListDropsThePolygonsBeforeIt) {
  for (const char* form : {"LWOB", "LWO2"}) {
    CMeshWriter w;
    w.Form(form);
    w.Points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    w.Open("POLS");
    if (form[3] == '2') w.Id("FACE");
    w.U2(3), w.U2(0), w.U2(1), w.U2(2);
    if (form[3] == 'B') w.I2(1);
    w.Close();
    w.Points({5, 5, 5});
    CModel3D model;
    Load(w, model);
    EXPECT_EQ(model.GetVertexCount(), 1) << form;
    EXPECT_EQ(model.GetPolygonCount(), 0) << form;
  }
}

// An image block's texture is the slot of its clip's own index: IMAG 3 names the clip given as
// 3, the only one, in slot 3. A huge clip index takes one slot however large; an image naming a
// clip that was never given has an empty slot.
TEST_F(MeshObjectReaderTest, TextureSlotIsTheClipIndex) {
  struct CCase {
    std::uint32_t image, clip;
  };
  constexpr CCase kCases[] = {{3, 3}, {0x7FFFFF, 0x7FFFFFFF}};
  for (const CCase& c : kCases) {
    CMeshWriter w = Lwo2Cube(c.image, c.clip);
    CModel3D model;
    Load(w, model);
    EXPECT_EQ(model.GetTextureCount(), 1) << c.clip;
    EXPECT_NE(model.GetTexture(static_cast<int>(c.clip)), nullptr) << c.clip;
    EXPECT_EQ(model.GetSurface("Red").textureIndex, static_cast<int>(c.image)) << c.clip;
    EXPECT_EQ(model.GetTexture(model.GetSurface("Red").textureIndex) != nullptr, c.image == c.clip)
        << c.clip;
  }
}

TEST_F(MeshObjectReaderTest, LongNameIsRead) {
  const std::string name(300, 'n');
  CMeshWriter w = Lwo2Cube(1, 1, name);
  // The name is not among the tags: surface 0 takes the colour; the block after it parsed.
  CModel3D model;
  Load(w, model);
  EXPECT_EQ(model.Surfaces()[0].colour, 0xFF7FFF00u);
  EXPECT_TRUE(model.Surfaces()[0].textured);
}

TEST_F(MeshObjectReaderTest, ChunkPastTheEndKeepsWhatWasComplete) {
  CMeshWriter w;
  w.Form("LWOB");
  CubePoints(w);
  w.Open("POLS", false, 1000);
  for (int i = 0; i < 2; ++i) {
    w.U2(4);
    for (int index : kCubeFaces[i]) w.U2(static_cast<unsigned>(index));
    w.I2(1);
  }
  w.U2(4), w.U2(0);
  w.Close();
  CModel3D model;
  Load(w, model);
  EXPECT_EQ(model.GetVertexCount(), 8);
  EXPECT_EQ(model.GetPolygonCount(), 2);
  EXPECT_DOUBLE_EQ(model.Vertices()[0].normal.z, -1);
}

TEST_F(MeshObjectReaderTest, DetailPolygonsAreReadPast) {
  CMeshWriter w;
  w.Form("LWOB");
  CubePoints(w);
  w.Open("POLS");
  w.U2(3), w.U2(0), w.U2(1), w.U2(2), w.I2(-1), w.U2(2);
  w.U2(3), w.U2(4), w.U2(5), w.U2(6), w.I2(-1), w.U2(1);
  w.U2(3), w.U2(7), w.U2(6), w.U2(5), w.I2(1);
  w.U2(3), w.U2(3), w.U2(2), w.U2(1), w.I2(1);
  w.U2(4), w.U2(0), w.U2(4), w.U2(7), w.U2(3), w.I2(1);
  w.Close();
  CModel3D model;
  Load(w, model);
  // The first triangle and the quad; its three details (one with a detail of its own) are not.
  ASSERT_EQ(model.GetPolygonCount(), 2);
  EXPECT_EQ(model.Polygons()[1].cornerCount, 4);
  EXPECT_EQ(model.Polygons()[1].corners[1], 4);
}

}  // namespace
