#pragma once
// CScene3D: the software 3D renderer. Each build walks the node tree, culls back faces,
// transforms the vertices of visible polygons and makes draw items (points, lines, or flat- or
// smooth-lit, optionally textured triangles and quads) in screen coordinates, sorted back to
// front by a painter's sort (there is no depth buffer). Draw hands the items to the raster
// fills; HitTest finds the model under a screen point.
//
// The lists of a build count in the bytes decors hold, as the models they are made from do: a
// stage holds them, and each shown model adds a screen vertex for every vertex it has.
//
// There is no near plane: a vertex at w below kNearW (at or behind the eye) has no screen
// position, and no item that uses one is made, so it is neither drawn nor hit.

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "decor/core/decor_bound.h"
#include "foundation/math3d.h"
#include "scene3d/model3d.h"

class CSurface;
struct CIntRect;

// The smallest homogeneous w a vertex may have to be projected.
inline constexpr double kNearW = 1e-6;

// Render modes (a model's own, or the scene's for models of mode 1).
enum : int {
  kRender3DPoint = 2,
  kRender3DSharpWire = 3,
  kRender3DFineWire = 4,
  kRender3DPlane = 5,
  kRender3DFlat = 6,
  kRender3DGlow = 7,
};

// Colour arithmetic on 0xAARRGGBB: each channel scaled by f (0..1), alpha 0; channels added
// and saturated, alpha 0; all four channels multiplied (a x b / 255).
std::uint32_t ScaleColour3D(std::uint32_t c, double f);
std::uint32_t AddColourSaturated3D(std::uint32_t a, std::uint32_t b);
std::uint32_t ModulateColour3D(std::uint32_t a, std::uint32_t b);

struct CScreenVertex {
  // Homogeneous x, y, z after the model's full transform (not divided by w), and w.
  CVector3 position;
  double w = 0;
  CVector3 normal;
  // 16.16 fixed point: x/w and y/w times 65536, truncated and kept to the int32 range.
  std::int32_t screenX = 0;
  std::int32_t screenY = 0;
  CModel3D* model = nullptr;
  // True when w was at least kNearW, so the screen position is meaningful.
  bool projected = false;
};

struct CDrawItem3D {
  virtual ~CDrawItem3D() = default;
  // 1 point, 2 line, 3 polygon.
  virtual int GetItemKind() const = 0;
  // Larger is farther.
  double depth = 0;
  CModel3D* model = nullptr;
};

struct CPointItem3D : CDrawItem3D {
  int GetItemKind() const override { return 1; }
  std::int32_t vertex = 0;
};

struct CLineItem3D : CDrawItem3D {
  int GetItemKind() const override { return 2; }
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::uint32_t colourA = 0xFF0000;
  std::uint32_t colourB = 0xFF0000;
};

struct CPolygonItem3D : CDrawItem3D {
  int GetItemKind() const override { return 3; }
  std::int32_t cornerCount = 3;
  std::int32_t corners[4] = {0, 0, 0, 0};
  std::uint32_t surfaceColour = 0;
  // RGB of the flat-lit colour; the alpha byte is the polygon's alpha.
  std::uint32_t litColour = 0;
  // Smooth shading only.
  std::uint32_t cornerColours[4] = {0, 0, 0, 0};
  bool textured = false;
  CSurface* texture = nullptr;
  // Texel coordinates in 16.16.
  double sourceU[4] = {0, 0, 0, 0};
  double sourceV[4] = {0, 0, 0, 0};
  std::int32_t polygon = 0;
};

class CScene3D {
 public:
  template <class T>
  using CList = std::vector<T, CDecorAllocator<T>>;
  template <class T>
  using CSet = std::unordered_set<T, std::hash<T>, std::equal_to<T>, CDecorAllocator<T>>;

  CScene3D();
  virtual ~CScene3D();
  CScene3D(const CScene3D&) = delete;
  CScene3D& operator=(const CScene3D&) = delete;

  CNode3D& Root() { return m_root; }

  void ClearLists();
  void ReserveLists();
  void SetLightDirection(const CVector3& direction) { m_lightDirection = direction; }
  void SetLightColour(std::uint32_t colour) { m_lightColour = colour; }
  void SetAmbientColour(std::uint32_t colour) { m_ambientColour = colour; }
  void SetRenderMode(int mode) { m_renderMode = mode; }
  void SetViewport(int x, int y, int width, int height);
  void SetPerspective(double nearZ, double farZ, double fov, double aspect);
  void SetOrthographic(double width, double height, double nearZ, double farZ);
  void SetLookAt(const CVector3& eye, const CVector3& target, const CVector3& up);

  // Purges removed nodes, then culls, transforms and makes the sorted draw list.
  void Build();
  // World matrices and projected origins of every node, shown or not; no items.
  void UpdateNodes();
  void Draw(CSurface& target, const CIntRect* clipRect) const;
  // The model and polygon drawn on top at the screen point; force tests every enabled model of
  // opacity above 63 and always asks the texel.
  bool HitTest(double x, double y, CModel3D*& model, int& polygon, bool force) const;
  // Left, top, right, bottom of the transformed vertices of the last build.
  const double* GetExtent() const { return m_extent; }

  const CList<CDrawItem3D*>& GetDrawList() const { return m_drawList; }
  const CList<CScreenVertex>& GetScreenVertices() const { return m_screenVertices; }
  int GetTransformedCount() const { return m_transformedCount; }

 private:
  void PrepareFrame();
  void Walk(CNode3D& node, const CMatrix4& parentWorld, bool shown, bool build);
  void Cull(CModel3D& model) const;
  void TransformVertices(CModel3D& model, const CMatrix4& full, int base);
  void MakeItems(CModel3D& model, int base);
  void MakePolygonItem(CModel3D& model, int base, int index, int mode, const CVector3& light);
  bool Projected(int vertex) const {
    return m_screenVertices[static_cast<size_t>(vertex)].projected;
  }
  void DrawItem(const CDrawItem3D& item, CSurface& target, const CIntRect* clipRect) const;
  bool PassesTexel(const CPolygonItem3D& item, double px, double py) const;

  CNode3D m_root;
  CVector3 m_lightDirection{-1, 1, 0};
  std::uint32_t m_lightColour = 0xFFFFFF;
  std::uint32_t m_ambientColour = 0x7D8080;
  CVector3 m_unitLight;
  int m_renderMode = kRender3DFlat;
  CList<CScreenVertex> m_screenVertices;
  CList<CPointItem3D> m_points;
  CList<CLineItem3D> m_lines;
  CList<CPolygonItem3D> m_polygons;
  CList<CDrawItem3D*> m_drawList;
  // The vertices with a point item and the edges (lower index in the high half) with a line item
  // in this build, so each is made once.
  CSet<std::int32_t> m_pointVertices;
  CSet<std::uint64_t> m_lineEdges;
  double m_extent[4] = {0, 0, 0, 0};
  int m_transformedCount = 0;
  CMatrix4 m_viewport;
  CMatrix4 m_projection;
  CMatrix4 m_view;
  CMatrix4 m_combined;
};
