#pragma once
// The 3D scene graph: CNode3D, a transform node that owns its children, and CModel3D, a node
// with a polygon mesh, named surfaces and texture images. Coordinates are left-handed doubles
// (x right, y up, z into the screen); a node's world matrix is
// T(-pivot) x S(scale) x R(rotation) x T(position) x the parent's world.
//
// The 3D decors build these nodes, so what they hold counts in the bytes decors hold
// (decor/core/decor_bound.h): the nodes themselves, a model's mesh, its surfaces and their names.
// A mesh object file of a million points makes a model of tens of megabytes.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "decor/core/decor_bound.h"
#include "foundation/math3d.h"

class CFilePath;
class CSurface;
class CModel3D;

class CNode3D : public CDecorObjectBytes {
 public:
  CNode3D();
  virtual ~CNode3D();
  CNode3D(const CNode3D&) = delete;
  CNode3D& operator=(const CNode3D&) = delete;

  virtual int GetVertexCount() const { return 0; }
  virtual int GetPolygonCount() const { return 0; }
  // 1 a plain node, 2 a model (the renderer transforms and draws only models).
  virtual int GetNodeKind() const { return 1; }
  // Appends, children first, every enabled model whose screen extent (rounded outward) overlaps
  // the rectangle strictly on all four sides.
  virtual void CollectModels(int left, int top, int right, int bottom, std::vector<CModel3D*>& out);

  // Takes ownership of the child.
  void AddChild(CNode3D* child);
  // Searches the subtree depth-first; a found node is unlinked, disabled and kept in the removed
  // list of the node that held it until the next PurgeRemoved.
  bool RemoveChild(CNode3D* child);
  // Deletes the removed nodes here and in every child.
  void PurgeRemoved();

  // The local transform T(-pivot) x S(scale) x R(rotation) x T(position).
  CMatrix4 LocalMatrix() const;

  const std::vector<CNode3D*>& GetChildren() const { return m_children; }
  CNode3D* GetParent() const { return m_parent; }

  bool enabled = true;
  bool shown = false;
  CVector3 pivot;
  CVector3 position;
  CVector3 rotation;
  CVector3 scale{1, 1, 1};
  // Screen x, screen y and depth of the local origin after the last update (models only).
  CVector3 projectedOrigin;
  CMatrix4 world;
  // The node whose projected depth orders this model against others; null orders by its items.
  CNode3D* sortRoot = nullptr;
  // Compared element by element between models that share a sort root.
  std::vector<std::int32_t> sortKey{0};

 private:
  std::vector<CNode3D*> m_children;
  std::vector<CNode3D*> m_removed;
  CNode3D* m_parent = nullptr;
};

struct CModelVertex {
  CVector3 position;
  // The sum of the face normals of the polygons that use the vertex, normalised by
  // RefreshVertexNormals.
  CVector3 normal;
  std::int32_t faceCount = 0;
  // Set by the renderer's culling pass for vertices of visible polygons.
  bool used = false;
};

struct CModelPolygon {
  std::int32_t surface = 0;
  std::int32_t cornerCount = 3;
  std::int32_t corners[4] = {0, 0, 0, 0};
  CVector3 normal;
  double planeDistance = 0;
  double u[4] = {0, 0, 0, 0};
  double v[4] = {0, 0, 0, 0};
  bool enabled = true;
  bool visible = false;
};

struct CModelSurface {
  // ARGB; the alpha byte scales the polygon alpha.
  std::uint32_t colour = 0;
  double luminosity = 0;
  double diffuse = 0;
  double specular = 0;
  // Set to 1 by the picture decors; not used by the renderer.
  double fourthFactor = 0;
  double transparency = 0;
  bool textured = false;
  std::int32_t textureIndex = 0;
  // 0 planar, 1 cylindrical, 2 spherical.
  std::int32_t projection = 2;
  // 0 X, 1 Y, 2 Z.
  std::int32_t axis = 2;
  CVector3 textureSize{1, 1, 1};
  CVector3 textureCentre;
  std::string referenceObject;
};

using CModelVertexList = std::vector<CModelVertex, CDecorAllocator<CModelVertex>>;
using CModelPolygonList = std::vector<CModelPolygon, CDecorAllocator<CModelPolygon>>;
using CModelSurfaceList = std::vector<CModelSurface, CDecorAllocator<CModelSurface>>;

class CModel3D : public CNode3D {
 public:
  // Render modes: 1 the scene's, 2 to 7 points, sharp and fine wires, plane, flat and glow.
  static constexpr int kRenderDefault = 1;
  // Hit modes: 1 none, 2 by polygon shape, 3 by shape and texel alpha.
  static constexpr int kHitNone = 1;

  CModel3D();
  ~CModel3D() override;

  int GetVertexCount() const override { return static_cast<int>(m_vertices.size()); }
  int GetPolygonCount() const override { return static_cast<int>(m_polygons.size()); }
  int GetNodeKind() const override { return 2; }
  void CollectModels(int left, int top, int right, int bottom,
                     std::vector<CModel3D*>& out) override;
  // The texture slots set so far (the older mesh form numbers its images 0, 1, 2, ...).
  virtual int GetTextureCount() const { return static_cast<int>(m_textures.size()); }

  void AddVertex(double x, double y, double z);
  void SetVertexPosition(int index, double x, double y, double z);
  // Empties the vertices, and the polygons with them: they index the vertices that go.
  void ClearVertices(int reserve);
  void ClearPolygons(int reserve);
  // Append a polygon with its face normal and plane distance, count it on its corner vertices,
  // and return it for the builder to adjust. A corner index outside the vertices is a caller's
  // fault; the reader drops such polygons before calling.
  CModelPolygon& AddTriangle(int a, int b, int c);
  CModelPolygon& AddQuad(int a, int b, int c, int d);
  // Normalises the normal of every vertex that some polygon uses.
  void RefreshVertexNormals();

  // Maps the name to a new surface (a name added twice maps to the newer one).
  void AddSurface(const std::string& name);
  // A name never added is entered as surface 0 (added first when the model has none).
  CModelSurface& GetSurface(const std::string& name);
  int GetSurfaceIndex(const std::string& name);
  // The surface of an index; an index outside the surfaces reads surface 0.
  const CModelSurface& SurfaceAt(int index) const;
  int GetSurfaceCount() const { return static_cast<int>(m_surfaces.size()); }

  // Takes the picture from the image cache into the slot (growing the slots with empty ones);
  // a picture that cannot be loaded is reported and leaves the slot empty.
  void SetTexture(int index, const CFilePath& path);
  void ClearTexture(int index);
  // Null for an empty slot or an index outside the slots.
  CSurface* GetTexture(int index) const;

  // The texture coordinates of every textured polygon from its surface's projection.
  void ComputeTextureCoordinates();

  CModelVertexList& Vertices() { return m_vertices; }
  const CModelVertexList& Vertices() const { return m_vertices; }
  CModelPolygonList& Polygons() { return m_polygons; }
  const CModelPolygonList& Polygons() const { return m_polygons; }
  CModelSurfaceList& Surfaces() { return m_surfaces; }
  // Sets the surface's reference object, its characters counted with the model's names.
  void SetReferenceObject(CModelSurface& surface, const std::string& name);

  int renderMode = kRenderDefault;
  // Pixel-operator number; 1 is Normal.
  int blendMode = 1;
  bool smoothSampling = false;
  int opacity = 255;
  bool cullBackFaces = true;
  bool twoSidedLighting = false;
  // The 3D decor that built the model, for the stage's hit test; not owned.
  void* owner = nullptr;
  int hitMode = kHitNone;
  // Left, top, right, bottom of the transformed vertices in the last build.
  double extent[4] = {0, 0, 0, 0};

 private:
  CModelPolygon& AddPolygon(int count, const int* corners);
  // Grows the slots to hold the index and releases what it holds.
  void ReleaseSlot(int index);

  // Counts the characters of a name the model now holds on the heap.
  void HoldName(const std::string& name);

  CModelVertexList m_vertices;
  CModelPolygonList m_polygons;
  std::map<std::string, std::int32_t, std::less<std::string>,
           CDecorAllocator<std::pair<const std::string, std::int32_t>>>
      m_surfaceIndex;
  CModelSurfaceList m_surfaces;
  // The heap characters of the surface names and reference objects.
  CHeldBytes m_nameBytes{&DecorBytes()};
  // By slot: the mesh reader's slots are the file's clip indexes, which may be far apart.
  std::map<int, CSurface*> m_textures;
};

// The heading and pitch of a direction as the mesh object format's texture projections take
// them (y is not used by the heading).
double MeshHeading(double x, double z);
void MeshHeadingPitch(double x, double y, double z, double& heading, double& pitch);
