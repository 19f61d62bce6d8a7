// Feeds arbitrary bytes to the mesh object reader. Whatever it keeps must be a model the
// renderer can walk: every corner names a vertex and every surface number a surface (or 0 on a
// model without surfaces). The model is then built, drawn and hit-tested in a small view in
// every render mode, so hostile coordinates (NaN, huge, behind the eye) reach the renderer.
// Texture images named by the bytes are not there; their load errors are answered on the
// headless platform.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "platform/headless/headless_platform.h"
#include "raster/surface.h"
#include "scene3d/mesh_object_reader.h"
#include "scene3d/model3d.h"
#include "scene3d/scene3d.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    platform::headless::InstallHeadless();
    return true;
  }();
  (void)ready;
  if (size > (1u << 20)) return 0;
  CScene3D scene;
  auto* owned = new CModel3D;
  scene.Root().AddChild(owned);
  CModel3D& model = *owned;
  try {
    CMeshObjectReader().Parse(model, CFilePath("Fuzz\\object.lwo"),
                              reinterpret_cast<const char*>(data),
                              static_cast<std::uint32_t>(size));
  } catch (const CException&) {
    // A spherical projection on an unknown axis is a fatal report by design.
    return 0;
  }
  for (const CModelPolygon& polygon : model.Polygons()) {
    if (polygon.cornerCount != 3 && polygon.cornerCount != 4) abort();
    for (int i = 0; i < polygon.cornerCount; ++i) {
      if (polygon.corners[i] < 0 || polygon.corners[i] >= model.GetVertexCount()) abort();
    }
    if (polygon.surface < 0 || (polygon.surface > 0 && polygon.surface >= model.GetSurfaceCount()))
      abort();
  }
  scene.SetViewport(0, 0, 64, 48);
  scene.SetPerspective(0, 1000, 1.5, 64.0 / 48.0);
  scene.SetLookAt(CVector3(0, 0, -2), CVector3(0, 0, 0), CVector3(0, 1, 0));
  model.shown = true;
  model.hitMode = 3;
  CSurface target;
  target.CreateFilled(64, 48, 0);
  for (int mode = 2; mode <= 7; ++mode) {
    scene.ClearLists();
    model.renderMode = mode;
    model.cullBackFaces = mode % 2 == 0;
    scene.Build();
    scene.Draw(target, nullptr);
    CModel3D* hit = nullptr;
    int polygon = 0;
    scene.HitTest(32, 24, hit, polygon, mode == 7);
  }
  return 0;
}
