// Feeds arbitrary bytes to the mesh object reader. Whatever it keeps must be a model the
// renderer can walk: every corner names a vertex and every surface number a surface (or 0 on a
// model without surfaces). Texture images named by the bytes are not there; their load errors
// are answered on the headless platform.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "platform/headless/headless_platform.h"
#include "scene3d/mesh_object_reader.h"
#include "scene3d/model3d.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    platform::headless::InstallHeadless();
    return true;
  }();
  (void)ready;
  if (size > (1u << 20)) return 0;
  CModel3D model;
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
  return 0;
}
