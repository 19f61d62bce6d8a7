/*
 * Keeps a tree of 3D nodes and the meshes in it, and prepares each mesh for drawing. Vertices go
 * in first, because adding a polygon reads their positions for its face normal; one later pass
 * normalises the summed vertex normals. Texture coordinates are worked out from the positions and
 * surface settings of that moment. Nodes taken out of the tree live on until a purge, and pictures
 * go back to the shared image cache.
 */
#include "scene3d/model3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/error_dialogs.h"
#include "foundation/file_path.h"
#include "foundation/text_encoding.h"
#include "raster/image_cache.h"

namespace {

constexpr int kModelFileId = 10092;
constexpr int kLineTextureLoad = 209;
constexpr int kLineSphericalAxis = 345;

}  // namespace

CNode3D::CNode3D() = default;

CNode3D::~CNode3D() {
  for (CNode3D* child : m_children) delete child;
  for (CNode3D* node : m_removed) delete node;
}

void CNode3D::CollectModels(int left, int top, int right, int bottom, std::vector<CModel3D*>& out) {
  for (CNode3D* child : m_children) child->CollectModels(left, top, right, bottom, out);
}

void CNode3D::AddChild(CNode3D* child) {
  child->m_parent = this;
  m_children.push_back(child);
}

bool CNode3D::RemoveChild(CNode3D* child) {
  for (auto it = m_children.begin(); it != m_children.end(); ++it) {
    if (*it == child) {
      // The return below must follow the erase, which has invalidated the iterator. The child is
      // not deleted yet, so pointers to it stay good until this node purges.
      m_children.erase(it);
      child->enabled = false;
      m_removed.push_back(child);
      return true;
    }
    if ((*it)->RemoveChild(child)) return true;
  }
  return false;
}

void CNode3D::PurgeRemoved() {
  for (CNode3D* node : m_removed) delete node;
  m_removed.clear();
  for (CNode3D* child : m_children) child->PurgeRemoved();
}

CMatrix4 CNode3D::LocalMatrix() const {
  CMatrix4 local;
  // The pivot ends up exactly at position. With pivot x 1, scale 2, no rotation and position x 5,
  // a point at x 3 goes to 2, then 4, then 9.
  local.Translate(-pivot);
  local.Scale(scale);
  local.Rotate(rotation);
  local.Translate(position);
  return local;
}

CModel3D::CModel3D() = default;

CModel3D::~CModel3D() {
  for (const auto& [slot, texture] : m_textures) {
    if (texture != nullptr) GetImageCache().ReleaseImage(texture);
  }
}

void CModel3D::CollectModels(int left, int top, int right, int bottom,
                             std::vector<CModel3D*>& out) {
  // Runs before the enabled test, so a disabled model still lets its children be collected.
  CNode3D::CollectModels(left, top, right, bottom, out);
  if (!enabled) return;
  const double l = std::floor(extent[0]), t = std::floor(extent[1]);
  const double r = std::ceil(extent[2]), b = std::ceil(extent[3]);
  if (l < right && r > left && t < bottom && b > top) out.push_back(this);
}

void CModel3D::AddVertex(double x, double y, double z) {
  CModelVertex vertex;
  vertex.position.Set(x, y, z);
  m_vertices.push_back(vertex);
}

// Moves the vertex only: normals and plane distances of polygons already added keep their values.
void CModel3D::SetVertexPosition(int index, double x, double y, double z) {
  m_vertices[static_cast<size_t>(index)].position.Set(x, y, z);
}

void CModel3D::ClearVertices(int reserve) {
  m_polygons.clear();
  m_vertices.clear();
  m_vertices.reserve(static_cast<size_t>(std::max(reserve, 0)));
}

void CModel3D::ClearPolygons(int reserve) {
  m_polygons.clear();
  m_polygons.reserve(static_cast<size_t>(std::max(reserve, 0)));
}

CModelPolygon& CModel3D::AddTriangle(int a, int b, int c) {
  const int corners[3] = {a, b, c};
  return AddPolygon(3, corners);
}

CModelPolygon& CModel3D::AddQuad(int a, int b, int c, int d) {
  const int corners[4] = {a, b, c, d};
  return AddPolygon(4, corners);
}

CModelPolygon& CModel3D::AddPolygon(int count, const int* corners) {
  CModelPolygon polygon;
  polygon.cornerCount = count;
  std::copy(corners, corners + count, polygon.corners);
  const CVector3& p0 = m_vertices[static_cast<size_t>(corners[0])].position;
  const CVector3& p1 = m_vertices[static_cast<size_t>(corners[1])].position;
  const CVector3& p2 = m_vertices[static_cast<size_t>(corners[2])].position;
  // The first three corners decide the normal; a quad's fourth has no say. Corners (0,0,0),
  // (0,1,0), (1,1,0) give edges (0,1,0) and (1,0,0) and the normal (0,0,-1), towards the viewer,
  // so front faces run clockwise.
  polygon.normal = (p1 - p0).Cross(p2 - p1);
  polygon.normal.Normalize();
  polygon.planeDistance = polygon.normal.Dot(p0);
  for (int i = 0; i < count; ++i) {
    CModelVertex& vertex = m_vertices[static_cast<size_t>(corners[i])];
    // Unit normals are summed, so a large face weighs no more than a small one.
    vertex.normal += polygon.normal;
    ++vertex.faceCount;
  }
  m_polygons.push_back(polygon);
  // The reference holds only until the polygon list next changes, since growing it may move the
  // elements.
  return m_polygons.back();
}

void CModel3D::RefreshVertexNormals() {
  for (CModelVertex& vertex : m_vertices) {
    if (vertex.faceCount != 0) vertex.normal.Normalize();
  }
}

void CModel3D::HoldName(const std::string& name) {
  m_nameBytes.Hold(m_nameBytes.GetBytes() + StringHeapBytes(name));
}

void CModel3D::AddSurface(const std::string& name) {
  // Adding "A", "B", "A" makes surfaces 0, 1 and 2 with "A" mapped to 2; surface 0 stays in place
  // for polygons that already use it.
  m_surfaces.emplace_back();
  const auto [entry, added] =
      m_surfaceIndex.insert_or_assign(name, static_cast<std::int32_t>(m_surfaces.size() - 1));
  if (added) HoldName(entry->first);
}

int CModel3D::GetSurfaceIndex(const std::string& name) {
  // Surface 0 always exists once a name is looked up, so every index handed out is valid.
  if (m_surfaces.empty()) m_surfaces.emplace_back();
  // A known name keeps its index. An unknown one is stored with 0, and a later AddSurface of that
  // name points it to the new surface.
  const auto [entry, added] = m_surfaceIndex.try_emplace(name, 0);
  if (added) HoldName(entry->first);
  return entry->second;
}

void CModel3D::SetReferenceObject(CModelSurface& surface, const std::string& name) {
  // The new characters are charged before they are taken, the old ones given back after.
  const size_t old = StringHeapBytes(surface.referenceObject);
  HoldName(name);
  surface.referenceObject = name;
  m_nameBytes.Hold(m_nameBytes.GetBytes() - old);
}

CModelSurface& CModel3D::GetSurface(const std::string& name) {
  return m_surfaces[static_cast<size_t>(GetSurfaceIndex(name))];
}

const CModelSurface& CModel3D::SurfaceAt(int index) const {
  static const CModelSurface kNone;
  if (index >= 0 && index < GetSurfaceCount()) return m_surfaces[static_cast<size_t>(index)];
  return m_surfaces.empty() ? kNone : m_surfaces[0];
}

void CModel3D::ReleaseSlot(int index) {
  // Indexing the map creates a missing slot as null, so even clearing an unused index adds to the
  // texture count.
  CSurface*& slot = m_textures[index];
  if (slot != nullptr) GetImageCache().ReleaseImage(slot);
  slot = nullptr;
}

void CModel3D::SetTexture(int index, const CFilePath& path) {
  if (index < 0) return;
  ReleaseSlot(index);
  m_textures[index] = GetImageCache().GetOrReport(path, true, CImageCache::kDefaultPriority,
                                                  kModelFileId, kLineTextureLoad);
}

void CModel3D::ClearTexture(int index) {
  if (index >= 0) ReleaseSlot(index);
}

CSurface* CModel3D::GetTexture(int index) const {
  const auto found = m_textures.find(index);
  return found != m_textures.end() ? found->second : nullptr;
}

// Zero along +z, growing towards -x, from -pi/2 at +x up to just under 3pi/2. For (1, 1) the
// result is -pi/4; for (1, -1) atan gives -pi/4 and the result is 5pi/4.
double MeshHeading(double x, double z) {
  if (x == 0 && z == 0) return 0;
  if (z == 0) return x < 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
  const double a = std::atan(x / z);
  return z > 0 ? -a : std::numbers::pi - a;
}

void MeshHeadingPitch(double x, double y, double z, double& heading, double& pitch) {
  if (x == 0 && z == 0) {
    heading = 0;
    pitch = y == 0 ? 0 : (y < 0 ? -std::numbers::pi / 2 : std::numbers::pi / 2);
    return;
  }
  heading = MeshHeading(x, z);
  const double r = std::sqrt(x * x + z * z);
  // r can be 0 here although x or z is not, when their squares underflow.
  pitch = r != 0 ? std::atan(y / r) : (y < 0 ? -std::numbers::pi / 2 : std::numbers::pi / 2);
}

void CModel3D::ComputeTextureCoordinates() {
  constexpr double kTurn = 2 * std::numbers::pi;
  for (CModelPolygon& polygon : m_polygons) {
    const CModelSurface& surface = SurfaceAt(polygon.surface);
    if (!surface.textured) continue;
    for (int i = 0; i < polygon.cornerCount; ++i) {
      const CVector3 d =
          m_vertices[static_cast<size_t>(polygon.corners[i])].position - surface.textureCentre;
      // The projection's argument order and its height coordinate for each axis.
      double x = 0, y = 0, z = 0, t = 0;
      const bool axisKnown = surface.axis >= 0 && surface.axis <= 2;
      // The coordinate along the texture axis becomes y, the other two become x and z. t falls
      // from 1 to 0 as that coordinate rises from -0.5 to 0.5.
      if (surface.axis == 0) x = d.z, y = d.x, z = -d.y, t = 0.5 - d.x;
      if (surface.axis == 1) x = -d.x, y = d.y, z = d.z, t = 0.5 - d.y;
      if (surface.axis == 2) x = -d.x, y = d.z, z = -d.y, t = 0.5 - d.z;
      switch (surface.projection) {
        // The centre lands on (0.5, 0.5). An axis outside 0 to 2 is projected like Z.
        case 0:
          polygon.u[i] = (surface.axis == 0 ? d.z : d.x) + 0.5;
          polygon.v[i] = (surface.axis == 1 ? d.z : d.y) + 0.5;
          break;
        case 1:
          // With axis 1 and an offset of (1, 0.25, 0), x is -1 and z is 0, the heading is pi/2,
          // and the result is u 0.75, v 0.25.
          polygon.u[i] = axisKnown ? 1 - MeshHeading(x, z) / kTurn : 1;
          polygon.v[i] = axisKnown ? t : 0;
          break;
        case 2: {
          if (!axisKnown) {
            RaiseFatalError(kModelFileId, kLineSphericalAxis, 0, "Internal Error",
                            ShiftJisFromUtf8("内部で不正な処理を行いました"));
          }
          double heading = 0, pitch = 0;
          MeshHeadingPitch(x, y, z, heading, pitch);
          polygon.u[i] = 1 - heading / kTurn;
          // Straight up along the axis gives v 0, the equator 0.5 and straight down 1.
          polygon.v[i] = 0.5 - pitch / std::numbers::pi;
          break;
        }
        default: break;
      }
    }
  }
}
