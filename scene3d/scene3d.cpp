/*
 * Turns a tree of 3D nodes into a sorted list of screen-space points, lines and polygons, paints
 * that list through the raster fills and finds the polygon under a screen point. Build walks the
 * tree parent first; for a visible model it culls, transforms vertices and makes items, then sorts
 * pointers to them back to front. The steps share flags on the model's vertices and polygons, and
 * items refer to vertices by index into one screen vertex list. Build appends to the lists, so
 * ClearLists has to run before it. Items keep bare pointers to models and textures, which must
 * stay alive while the draw list is in use.
 */
#include "scene3d/scene3d.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/error_dialogs.h"
#include "foundation/text_encoding.h"
#include "raster/curve_drawing.h"
#include "raster/geometry.h"
#include "raster/quads.h"
#include "raster/surface.h"

namespace {

constexpr int kSceneFileId = 10096;
constexpr int kLineTooManyCorners = 872;

// Opacity at or below which a model is never hit, and the texel alpha a hit must exceed.
constexpr int kHitOpacityFloor = 63;
constexpr int kHitTexelFloor = 64;

std::uint32_t Channel(std::uint32_t c, int shift) { return c >> shift & 0xFF; }

// A value truncated to an int32, kept to its range (a NaN from a damaged model is 0).
std::int32_t ClampToInt(double value) {
  // Only a NaN differs from itself. It is caught first because std::clamp would pass it on and
  // converting it to an integer is undefined.
  if (!(value == value)) return 0;
  constexpr double kLow = std::numeric_limits<std::int32_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
  // Clamping comes before the cast because converting an out-of-range double is undefined. In
  // 16.16 the int32 range spans about -32768 to 32768 pixels, so an x of 40000 ends up at the
  // upper limit.
  return static_cast<std::int32_t>(std::clamp(value, kLow, kHigh));
}

// A screen coordinate in 16.16.
std::int32_t ToFixed(double value) { return ClampToInt(value * 65536); }

// A factor kept to 0..1; a NaN from a damaged model is 0.
double UnitFactor(double value) { return value > 0 ? std::min(value, 1.0) : 0.0; }

void GrowExtent(double extent[4], double x, double y) {
  // An extent without area counts as empty, so the first point replaces it with a 1 x 1 box. From
  // zeros, (10, 20) gives 10, 20, 11, 21; adding (5, 30) then gives 5, 20, 11, 30.
  if (extent[0] >= extent[2] || extent[1] >= extent[3]) {
    extent[0] = x, extent[1] = y, extent[2] = x + 1, extent[3] = y + 1;
    return;
  }
  if (x < extent[0]) {
    extent[0] = x;
  } else if (x > extent[2]) {
    extent[2] = x;
  }
  if (y < extent[1]) {
    extent[1] = y;
  } else if (y > extent[3]) {
    extent[3] = y;
  }
}

// The light term of a normal: its dot with the light, negative values taken by magnitude with
// two-sided lighting and as 0 otherwise, times the diffuse factor, within 0..1.
double LightTerm(const CVector3& normal, const CVector3& light, bool twoSided, double diffuse) {
  double l = normal.Dot(light);
  // With a dot of -0.5 and a diffuse factor of 0.8 the result is 0.4 with two-sided lighting and 0
  // without.
  if (l < 0) l = twoSided ? -l : 0;
  return UnitFactor(l * diffuse);
}

CIntPoint CornerOf(const CScreenVertex& v) { return CIntPoint(v.screenX, v.screenY); }

// The model's render mode, or the scene's for the models that use it.
int ModeOf(const CModel3D& model, int sceneMode) {
  return model.renderMode == CModel3D::kRenderDefault ? sceneMode : model.renderMode;
}

// Whether a model orders before another at equal depth: by its sort root's identity when the
// roots differ, else by sort key, element by element, a prefix first.
bool KeyOrders(const CModel3D& a, const CModel3D& b, bool& decided) {
  decided = true;
  // std::less gives unrelated pointers a total order, which a plain < does not promise.
  if (a.sortRoot != b.sortRoot) return std::less<const CNode3D*>()(a.sortRoot, b.sortRoot);
  if (a.sortRoot != nullptr && a.sortKey != b.sortKey) return a.sortKey < b.sortKey;
  // Same root and same key, or no root on either side: the caller treats the two as equal and the
  // stable sort keeps them in list order.
  decided = false;
  return false;
}

// Items below a sort root all take the depth of the root's origin, so they sort against other
// models as one group. Both depths are z before the division by w, which makes them comparable.
double OrderDepth(const CDrawItem3D& item) {
  return item.model->sortRoot != nullptr ? item.model->sortRoot->projectedOrigin.z : item.depth;
}

// Farther items come first, so nearer ones paint over them. Items of one model compare by their
// own depth even when the model has a sort root; the root's depth only places the model among
// others.
bool DrawsBefore(const CDrawItem3D* a, const CDrawItem3D* b) {
  if (a->model == b->model) return a->depth > b->depth;
  const double da = OrderDepth(*a), db = OrderDepth(*b);
  if (da != db) return da > db;
  bool decided = false;
  const bool before = KeyOrders(*a->model, *b->model, decided);
  return decided && before;
}

}  // namespace

// The product is truncated, so 0.5 of 255 is 127. A factor above 1 would let a channel spill into
// the one above it; LightTerm keeps its result within 0..1 for this.
std::uint32_t ScaleColour3D(std::uint32_t c, double f) {
  const auto scale = [&](int shift) {
    return static_cast<std::uint32_t>(f * Channel(c, shift)) << shift;
  };
  return scale(16) | scale(8) | scale(0);
}

// Channels are added one at a time and capped at 255, so a bright channel cannot carry into its
// neighbour: 200 + 100 gives 255.
std::uint32_t AddColourSaturated3D(std::uint32_t a, std::uint32_t b) {
  const auto add = [&](int shift) {
    return std::min<std::uint32_t>(255, Channel(a, shift) + Channel(b, shift)) << shift;
  };
  return add(16) | add(8) | add(0);
}

// A channel of 255 leaves the other operand unchanged, and 128 x 128 / 255 truncates to 64.
std::uint32_t ModulateColour3D(std::uint32_t a, std::uint32_t b) {
  const auto mul = [&](int shift) { return Channel(a, shift) * Channel(b, shift) / 255 << shift; };
  return mul(24) | mul(16) | mul(8) | mul(0);
}

// Walk shows a node only if its parents are shown too, so a hidden root would hide the whole tree.
CScene3D::CScene3D() { m_root.shown = true; }

CScene3D::~CScene3D() = default;

// Swapping with an empty list gives the memory back, which clear() would not do. The draw list has
// to be emptied along with the item lists because it points into them. Zeroing the extent marks it
// empty for GrowExtent.
void CScene3D::ClearLists() {
  std::fill(m_extent, m_extent + 4, 0.0);
  CList<CScreenVertex>().swap(m_screenVertices);
  CList<CPointItem3D>().swap(m_points);
  CList<CLineItem3D>().swap(m_lines);
  CList<CPolygonItem3D>().swap(m_polygons);
  m_drawList.clear();
  m_pointVertices.clear();
  m_lineEdges.clear();
  m_transformedCount = 0;
}

// Empties only the vertex, polygon and draw lists and sets aside room for 1024 vertices and
// polygons; points, lines, the extent and the count are reset by ClearLists.
void CScene3D::ReserveLists() {
  m_screenVertices.clear();
  m_polygons.clear();
  m_drawList.clear();
  m_screenVertices.reserve(1024);
  m_polygons.reserve(1024);
}

// Maps -1..1 in x and y to the pixel rectangle and flips y, since screen y grows downwards. For 0,
// 0, 640, 480 the point (-1, 1) lands on (0, 0) and (1, -1) on (640, 480). z passes through
// unchanged, so it still serves as the sort depth.
void CScene3D::SetViewport(int x, int y, int width, int height) {
  m_viewport = CMatrix4(width / 2.0, 0, 0, 0, 0, -height / 2.0, 0, 0, 0, 0, 1, 0, x + width / 2.0,
                        y + height / 2.0, 0, 1);
}

// The field of view is the full vertical angle in radians and aspect is width over height. The
// matrix puts view z into w, and z / w runs from 0 at nearZ to 1 at farZ. nearZ and farZ must
// differ, and they only shape the depth: nothing is clipped against them.
void CScene3D::SetPerspective(double nearZ, double farZ, double fov, double aspect) {
  const double ys = 1 / std::tan(fov / 2);
  const double xs = ys / aspect;
  const double depth = farZ / (farZ - nearZ);
  m_projection = CMatrix4(xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, depth, 1, 0, 0, -nearZ * depth, 0);
}

// w is left as it was, so size does not shrink with distance; z maps linearly from 0 at nearZ to 1
// at farZ. Width, height and the depth range must not be zero.
void CScene3D::SetOrthographic(double width, double height, double nearZ, double farZ) {
  m_projection = CMatrix4(2 / width, 0, 0, 0, 0, 2 / height, 0, 0, 0, 0, 1 / (farZ - nearZ), 0, 0,
                          0, nearZ / (nearZ - farZ), 1);
}

// Builds a left-handed camera basis with z towards the target; the last row moves the eye to the
// origin. The eye must differ from the target and up must not be parallel to the view direction,
// or an axis has no direction. y needs no normalizing, being the cross product of two
// perpendicular unit vectors.
void CScene3D::SetLookAt(const CVector3& eye, const CVector3& target, const CVector3& up) {
  CVector3 z = target - eye;
  z.Normalize();
  CVector3 x = up.Cross(z);
  x.Normalize();
  const CVector3 y = z.Cross(x);
  m_view = CMatrix4(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -x.Dot(eye), -y.Dot(eye),
                    -z.Dot(eye), 1);
}

// Vectors are rows, so the matrices apply left to right: view, projection, viewport. Changes to
// the camera or light take effect here, at the next Build or UpdateNodes.
void CScene3D::PrepareFrame() {
  m_unitLight = m_lightDirection;
  m_unitLight.Normalize();
  m_combined = m_view;
  m_combined.PostMultiply(m_projection);
  m_combined.PostMultiply(m_viewport);
}

// Refreshes matrices without touching the lists, so Draw and HitTest go on using the items and
// screen positions of the last Build.
void CScene3D::UpdateNodes() {
  PrepareFrame();
  Walk(m_root, CMatrix4(), true, false);
}

void CScene3D::Build() {
  // Removed nodes go first, so the walk makes no items for them.
  m_root.PurgeRemoved();
  PrepareFrame();
  m_pointVertices.clear();
  m_lineEdges.clear();
  Walk(m_root, CMatrix4(), true, true);
  m_drawList.clear();
  m_drawList.reserve(m_polygons.size() + m_lines.size() + m_points.size());
  // Pointers are collected only after the walk, because the item lists may move their elements
  // while they grow. Adding to those lists later would leave the draw list dangling.
  for (CPolygonItem3D& item : m_polygons) m_drawList.push_back(&item);
  for (CLineItem3D& item : m_lines) m_drawList.push_back(&item);
  for (CPointItem3D& item : m_points) m_drawList.push_back(&item);
  // Stability settles ties: items that compare equal stay in the order polygons, lines, points,
  // and within a kind in the order of the walk.
  std::stable_sort(m_drawList.begin(), m_drawList.end(), DrawsBefore);
}

// A node's world matrix is its local one followed by its parent's, so parents are handled before
// children. Hidden nodes are still walked to keep the matrices of their subtree current, but they
// make no items.
void CScene3D::Walk(CNode3D& node, const CMatrix4& parentWorld, bool shown, bool build) {
  CMatrix4 world;
  MultiplyMatrix4(world, node.LocalMatrix(), parentWorld);
  node.world = world;
  CMatrix4 full;
  MultiplyMatrix4(full, world, m_combined);
  const double origin[4] = {0, 0, 0, 1};
  double h[4];
  TransformHomogeneous(h, origin, full);
  // A sort root may be a plain node, so a build projects every origin.
  if (build || node.GetNodeKind() == 2) node.projectedOrigin.Set(h[0] / h[3], h[1] / h[3], h[2]);
  const bool visible = shown && node.shown;
  if (build && visible && node.GetNodeKind() == 2) {
    auto& model = static_cast<CModel3D&>(node);
    // The model's vertices start at this index, so it must be read before TransformVertices
    // enlarges the list. The three calls depend on their order: Cull sets the used and visible
    // flags, TransformVertices consumes the used ones and fills the screen vertices, and MakeItems
    // reads both those vertices and the visible flags.
    const int base = static_cast<int>(m_screenVertices.size());
    Cull(model);
    TransformVertices(model, full, base);
    MakeItems(model, base);
  }
  for (CNode3D* child : node.GetChildren()) Walk(*child, world, visible, build);
}

void CScene3D::Cull(CModel3D& model) const {
  CModelVertexList& vertices = model.Vertices();
  // Without culling the polygons all count as visible, including those reaching behind the eye;
  // MakeItems drops those by its projected check.
  if (!model.cullBackFaces) {
    for (CModelPolygon& polygon : model.Polygons()) {
      polygon.visible = true;
      for (int i = 0; i < polygon.cornerCount; ++i)
        vertices[static_cast<size_t>(polygon.corners[i])].used = true;
    }
    return;
  }
  // The viewport is left out on purpose of the sign test below: its y flip would reverse the
  // winding.
  CMatrix4 m;
  MultiplyMatrix4(m, model.world, m_view);
  m.PostMultiply(m_projection);
  for (CModelPolygon& polygon : model.Polygons()) {
    CVector3 c[3];
    bool behind = false;
    for (int i = 0; i < 3; ++i) {
      const CVector3& p = vertices[static_cast<size_t>(polygon.corners[i])].position;
      const double in[4] = {p.x, p.y, p.z, 1};
      double h[4];
      TransformHomogeneous(h, in, m);
      // A corner at or behind the eye has no projection; the polygon is not made.
      if (!(h[3] >= kNearW)) behind = true;
      c[i].Set(h[0] / h[3], h[1] / h[3], h[2]);
    }
    const CVector3 e1 = c[1] - c[0], e2 = c[2] - c[1];
    // With y up, a negative z of the cross product means the corners run clockwise, which is the
    // front. For (0, 0), (0, 1), (1, 1) it is -1, so the polygon is kept. Edge-on polygons give 0
    // and are dropped. Only the first three corners decide, so a quad should be flat.
    if (behind || !(e1.Cross(e2).z < 0)) continue;
    polygon.visible = true;
    for (int i = 0; i < polygon.cornerCount; ++i)
      vertices[static_cast<size_t>(polygon.corners[i])].used = true;
  }
}

void CScene3D::TransformVertices(CModel3D& model, const CMatrix4& full, int base) {
  // Unused vertices get a slot as well, so a corner index plus base finds its vertex directly:
  // with base 100, corner 7 is slot 107. Their slots stay unprojected.
  m_screenVertices.resize(static_cast<size_t>(base + model.GetVertexCount()));
  CModelVertexList& vertices = model.Vertices();
  for (size_t i = 0; i < vertices.size(); ++i) {
    CModelVertex& vertex = vertices[i];
    if (!vertex.used) continue;
    // Cleared at once so that the next build starts from Cull's new marks.
    vertex.used = false;
    const double in[4] = {vertex.position.x, vertex.position.y, vertex.position.z, 1};
    double h[4];
    TransformHomogeneous(h, in, full);
    CScreenVertex& out = m_screenVertices[static_cast<size_t>(base) + i];
    out.position.Set(h[0], h[1], h[2]);
    out.w = h[3];
    // The normal stays in model space; MakeItems brings the light there instead, which costs one
    // transform per model rather than one per normal.
    out.normal = vertex.normal;
    out.model = &model;
    ++m_transformedCount;
    // The negated test also rejects a NaN. Such a vertex stays unprojected and leaves both extents
    // alone.
    if (!(h[3] >= kNearW)) continue;
    out.projected = true;
    const double x = h[0] / h[3], y = h[1] / h[3];
    out.screenX = ToFixed(x);
    out.screenY = ToFixed(y);
    GrowExtent(model.extent, x, y);
    GrowExtent(m_extent, x, y);
  }
}

void CScene3D::MakeItems(CModel3D& model, int base) {
  CVector3 light = m_unitLight;
  light.InverseTransformDirection(model.world);
  // The world matrix may scale, which changes the length of the direction; LightTerm needs a unit
  // light.
  light.Normalize();
  const int mode = ModeOf(model, m_renderMode);
  CModelPolygonList& polygons = model.Polygons();
  for (size_t index = 0; index < polygons.size(); ++index) {
    CModelPolygon& polygon = polygons[index];
    if (!polygon.enabled || !polygon.visible) continue;
    // Consumed here, so with culling on a polygon taken in this build must pass Cull again to
    // appear in the next.
    polygon.visible = false;
    const int count = polygon.cornerCount;
    bool projected = true;
    for (int i = 0; i < count && i < 4; ++i)
      projected = projected && Projected(base + polygon.corners[i]);
    // One corner without a screen position drops the whole polygon; nothing is clipped at the eye.
    if (!projected) continue;
    if (mode == kRender3DPoint) {
      for (int i = 0; i < count; ++i) {
        const std::int32_t vertex = base + polygon.corners[i];
        // Corners shared by several polygons give one point. The index includes base, so vertices
        // of different models do not collide.
        if (!m_pointVertices.insert(vertex).second) continue;
        CPointItem3D& item = m_points.emplace_back();
        item.model = &model;
        item.vertex = vertex;
        item.depth = m_screenVertices[static_cast<size_t>(vertex)].position.z;
      }
    } else if (mode == kRender3DSharpWire || mode == kRender3DFineWire) {
      for (int i = 0; i < count; ++i) {
        const std::int32_t a = base + polygon.corners[i];
        // The modulo closes the outline by joining the last corner to the first.
        const std::int32_t b = base + polygon.corners[(i + 1) % count];
        // Ordering the ends makes the key independent of direction: 3 to 7 and 7 to 3 both give 3
        // in the high half and 7 in the low, so neighbouring polygons share one line.
        const std::uint64_t key = static_cast<std::uint64_t>(std::min(a, b)) << 32 |
                                  static_cast<std::uint32_t>(std::max(a, b));
        if (!m_lineEdges.insert(key).second) continue;
        CLineItem3D& item = m_lines.emplace_back();
        item.model = &model;
        item.a = a;
        item.b = b;
        item.depth = (m_screenVertices[static_cast<size_t>(a)].position.z +
                      m_screenVertices[static_cast<size_t>(b)].position.z) /
                     2;
      }
    } else {
      MakePolygonItem(model, base, static_cast<int>(index), mode, light);
    }
  }
}

void CScene3D::MakePolygonItem(CModel3D& model, int base, int index, int mode,
                               const CVector3& light) {
  const CModelPolygon& polygon = model.Polygons()[static_cast<size_t>(index)];
  // The item's corner, colour and texture arrays hold four entries, so a larger polygon must not
  // reach the loops below.
  if (polygon.cornerCount > 4) {
    RaiseFatalError(kSceneFileId, kLineTooManyCorners, 0, "Internal Error",
                    ShiftJisFromUtf8("内部で不正な処理を行いました"));
  }
  const CModelSurface& surface = model.SurfaceAt(polygon.surface);
  CPolygonItem3D& item = m_polygons.emplace_back();
  item.model = &model;
  item.cornerCount = polygon.cornerCount;
  item.surfaceColour = surface.colour;
  item.polygon = index;
  double depth = 0;
  for (int i = 0; i < polygon.cornerCount; ++i) {
    item.corners[i] = base + polygon.corners[i];
    depth += m_screenVertices[static_cast<size_t>(item.corners[i])].position.z;
  }
  item.depth = depth / polygon.cornerCount;
  // The added 1 lets a shift stand in for a division by 255. With a colour alpha of 255,
  // transparency 0 gives 256 x 255 >> 8 = 255, 0.5 gives 127 and 1 gives 0.
  const std::uint32_t alpha =
      ((1 + static_cast<std::uint32_t>(UnitFactor(1 - surface.transparency) * 255)) *
       (surface.colour >> 24)) >>
      8;
  if (mode == kRender3DGlow) {
    for (int i = 0; i < polygon.cornerCount; ++i) {
      const double l = LightTerm(m_screenVertices[static_cast<size_t>(item.corners[i])].normal,
                                 light, model.twoSidedLighting, surface.diffuse);
      const std::uint32_t lit =
          AddColourSaturated3D(ScaleColour3D(m_lightColour, l), m_ambientColour);
      // Corner colours are opaque; the polygon's alpha travels in litColour, whose RGB stays 0 in
      // this mode.
      item.cornerColours[i] = 0xFF000000u | (ModulateColour3D(lit, surface.colour) & 0xFFFFFF);
    }
    item.litColour = alpha << 24;
  } else {
    const double g = LightTerm(polygon.normal, light, model.twoSidedLighting, surface.diffuse);
    // Light and ambient are summed before the surface colour multiplies them. With white light,
    // ambient 0x7D8080 and a term of 0.25, each channel gains 63, giving 0xBCBFBF, which a white
    // surface shows unchanged.
    const std::uint32_t s = AddColourSaturated3D(m_ambientColour, ScaleColour3D(m_lightColour, g));
    const auto lit = [&](int shift) {
      return Channel(surface.colour, shift) * Channel(s, shift) / 255 << shift;
    };
    item.litColour = alpha << 24 | lit(16) | lit(8) | lit(0);
  }
  if (surface.textured) {
    item.textured = true;
    item.texture = model.GetTexture(surface.textureIndex);
    // A textured surface without its texture keeps the textured flag with a null pointer; DrawItem
    // then paints nothing and PassesTexel reports a miss.
    if (item.texture != nullptr) {
      for (int i = 0; i < polygon.cornerCount; ++i) {
        // Texture coordinates are fractions of the picture: u 0.5 on a width of 64 is texel 32,
        // stored as 2097152.
        item.sourceU[i] = item.texture->GetWidth() * polygon.u[i] * 65536;
        item.sourceV[i] = item.texture->GetHeight() * polygon.v[i] * 65536;
      }
    }
  }
}

void CScene3D::Draw(CSurface& target, const CIntRect* clipRect) const {
  for (const CDrawItem3D* item : m_drawList) DrawItem(*item, target, clipRect);
}

void CScene3D::DrawItem(const CDrawItem3D& item, CSurface& target, const CIntRect* clipRect) const {
  const CModel3D& model = *item.model;
  // The mode is read again at drawing time, so an item whose kind does not fit the current mode is
  // skipped until the next Build.
  const int mode = ModeOf(model, m_renderMode);
  const int blend = model.blendMode;
  const std::uint32_t wireColour = static_cast<std::uint32_t>(model.opacity) << 24 | 0xFF0000;
  const auto vertex = [&](std::int32_t index) -> const CScreenVertex& {
    return m_screenVertices[static_cast<size_t>(index)];
  };
  switch (item.GetItemKind()) {
    case 1: {
      if (mode != kRender3DPoint || model.opacity == 0) return;
      const CScreenVertex& v = vertex(static_cast<const CPointItem3D&>(item).vertex);
      DrawPixel(target, v.screenX / 65536, v.screenY / 65536, wireColour, clipRect, blend);
      return;
    }
    case 2: {
      if ((mode != kRender3DSharpWire && mode != kRender3DFineWire) || model.opacity == 0) return;
      const auto& line = static_cast<const CLineItem3D&>(item);
      const CScreenVertex &a = vertex(line.a), &b = vertex(line.b);
      // Dividing by 65536.0 keeps the fraction of a pixel for the line, where the point above
      // truncates to a whole pixel.
      DrawLine(target, a.screenX / 65536.0, a.screenY / 65536.0, b.screenX / 65536.0,
               b.screenY / 65536.0, wireColour, clipRect, blend, mode == kRender3DFineWire);
      return;
    }
    default: break;
  }
  const auto& polygon = static_cast<const CPolygonItem3D&>(item);
  // Combines model opacity with polygon alpha: 128 x 256 >> 8 is 128. A weight below 256 would
  // shift down to alpha 0, so there is nothing to paint.
  const int weight = model.opacity * (static_cast<int>(polygon.litColour >> 24) + 1);
  if (weight < 256) return;
  const int alpha = weight >> 8;
  // Triangles pass their first corner again as the fourth.
  const auto corner = [&](int i) { return i < polygon.cornerCount ? i : 0; };
  CIntPoint d[4], s[4];
  for (int i = 0; i < 4; ++i) {
    d[i] = CornerOf(vertex(polygon.corners[corner(i)]));
    s[i] = CIntPoint(ClampToInt(polygon.sourceU[corner(i)]), ClampToInt(polygon.sourceV[corner(i)]));
  }
  if (polygon.textured && polygon.texture == nullptr) return;
  const std::uint32_t rgb = polygon.litColour & 0xFFFFFF;
  // A flat-lit colour of pure white would tint nothing, so the untinted fills serve. It arises
  // only when the surface's own RGB is white too, so taking surfaceColour below gives the same
  // result.
  const bool plain = mode == kRender3DPlane || (mode == kRender3DFlat && rgb == 0xFFFFFF);
  if (plain || mode == kRender3DFlat) {
    if (!polygon.textured) {
      const std::uint32_t colour = plain ? polygon.surfaceColour & 0xFFFFFF : rgb;
      FillQuad(target, d[0], d[1], d[2], d[3], clipRect,
               static_cast<std::uint32_t>(alpha) << 24 | colour, blend);
    } else if (!plain) {
      DrawTexturedQuadTinted(target, d[0], d[1], d[2], d[3], clipRect, *polygon.texture, s[0], s[1],
                             s[2], s[3], static_cast<std::uint32_t>(alpha) << 24 | rgb, blend);
    } else if (model.smoothSampling) {
      DrawTexturedQuadSmooth(target, d[0], d[1], d[2], d[3], clipRect, *polygon.texture, s[0], s[1],
                             s[2], s[3], alpha, blend);
    } else {
      DrawTexturedQuad(target, d[0], d[1], d[2], d[3], clipRect, *polygon.texture, s[0], s[1], s[2],
                       s[3], alpha, blend);
    }
  } else if (mode == kRender3DGlow) {
    const auto c = [&](int i) { return polygon.cornerColours[corner(i)]; };
    if (!polygon.textured) {
      FillQuadGouraud(target, d[0], d[1], d[2], d[3], clipRect, c(0), c(1), c(2), c(3), alpha,
                      blend);
    } else {
      DrawTexturedQuadGouraud(target, d[0], d[1], d[2], d[3], clipRect, *polygon.texture, s[0],
                              s[1], s[2], s[3], c(0), c(1), c(2), c(3), alpha, blend);
    }
  }
}

namespace {

// Twice the signed area of (a, b, p), in 16.16 squared.
double SignedArea(const CIntPoint& a, const CIntPoint& b, double px, double py) {
  // Computed in double because the differences of two int32 values, and still more their products,
  // can exceed the integer range.
  return (static_cast<double>(b.x) - a.x) * (py - a.y) -
         (static_cast<double>(b.y) - a.y) * (px - a.x);
}

bool TriangleContains(const CIntPoint& a, const CIntPoint& b, const CIntPoint& c, double px,
                      double py) {
  const double s1 = SignedArea(a, b, px, py), s2 = SignedArea(b, c, px, py),
               s3 = SignedArea(c, a, px, py);
  // Either winding is accepted, since models without culling also show their backs. Zero counts as
  // inside, so points on an edge hit.
  return (s1 <= 0 && s2 <= 0 && s3 <= 0) || (s1 >= 0 && s2 >= 0 && s3 >= 0);
}

}  // namespace

bool CScene3D::HitTest(double x, double y, CModel3D*& model, int& polygon, bool force) const {
  const double px = x * 65536, py = y * 65536;
  // Walks the draw list backwards, so the item painted last, on top, is tried first.
  for (auto it = m_drawList.rbegin(); it != m_drawList.rend(); ++it) {
    const CDrawItem3D& item = **it;
    // Point and wire modes make no polygon items, so models drawn that way cannot be hit.
    if (item.GetItemKind() != 3) continue;
    const CModel3D& owner = *item.model;
    if (!(force || owner.hitMode != CModel3D::kHitNone) || owner.opacity <= kHitOpacityFloor ||
        !owner.enabled) {
      continue;
    }
    const auto& candidate = static_cast<const CPolygonItem3D&>(item);
    CIntPoint c[4];
    for (int i = 0; i < candidate.cornerCount; ++i) {
      c[i] = CornerOf(m_screenVertices[static_cast<size_t>(candidate.corners[i])]);
    }
    // A quad is tested as two triangles split along the diagonal from corner 0 to corner 2.
    const bool inside = TriangleContains(c[0], c[1], c[2], px, py) ||
                        (candidate.cornerCount == 4 && TriangleContains(c[0], c[2], c[3], px, py));
    if (!inside) continue;
    // Hit mode 2 accepts the polygon's whole shape unless force is set. A polygon that fails the
    // texel test lets the search go on to what lies beneath; model and polygon are written only on
    // a hit.
    if ((!force && owner.hitMode == 2) || PassesTexel(candidate, px, py)) {
      model = item.model;
      polygon = candidate.polygon;
      return true;
    }
  }
  return false;
}

// Finds the texel under the point by interpolating texture coordinates down the two edges that
// cross its row, then across between them. Untextured polygons and textures without alpha pass at
// once.
bool CScene3D::PassesTexel(const CPolygonItem3D& item, double px, double py) const {
  if (!item.textured) return true;
  if (item.texture == nullptr) return false;
  const CSurface& texture = *item.texture;
  if (!texture.HasAlpha()) return true;
  // The edges crossing the row: the left one (an end at or left of P, smallest mid x) and the
  // right one (an end at or right of P, largest positive mid x).
  struct CEdgeHit {
    double x, u, v;
  };
  bool haveLeft = false, haveRight = false;
  double leftMid = 0, rightMid = 0;
  CEdgeHit left{}, right{};
  const int n = item.cornerCount;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    const CScreenVertex& a = m_screenVertices[static_cast<size_t>(item.corners[i])];
    const CScreenVertex& b = m_screenVertices[static_cast<size_t>(item.corners[j])];
    const double ay = a.screenY, by = b.screenY, ax = a.screenX, bx = b.screenX;
    if (py < std::min(ay, by) || py > std::max(ay, by)) continue;
    // Interpolated from the upper end to the lower.
    const bool aUpper = ay <= by;
    const double y0 = aUpper ? ay : by, y1 = aUpper ? by : ay;
    const int up = aUpper ? i : j, low = aUpper ? j : i;
    // A horizontal edge has no height to divide by, so its first end is taken.
    const double t = y1 > y0 ? (py - y0) / (y1 - y0) : 0;
    const double x0 = aUpper ? ax : bx, x1 = aUpper ? bx : ax;
    const CEdgeHit hit{x0 + (x1 - x0) * t,
                       item.sourceU[up] + (item.sourceU[low] - item.sourceU[up]) * t,
                       item.sourceV[up] + (item.sourceV[low] - item.sourceV[up]) * t};
    const double mid = (ax + bx) / 2;
    if ((ax <= px || bx <= px) && (!haveLeft || mid < leftMid)) {
      haveLeft = true, leftMid = mid, left = hit;
    }
    if ((ax >= px || bx >= px) && mid > 0 && (!haveRight || mid > rightMid)) {
      haveRight = true, rightMid = mid, right = hit;
    }
  }
  if (!haveLeft || !haveRight) return false;
  // With 0 at the left edge and texel 64 at the right, a point a quarter of the way across reads
  // texel 16.
  const double t = right.x != left.x ? (px - left.x) / (right.x - left.x) : 0;
  const double u = left.u + (right.u - left.u) * t, v = left.v + (right.v - left.v) * t;
  const double tu = std::trunc(u / 65536), tv = std::trunc(v / 65536);
  // Positions outside the picture are misses; the negated form also turns away a NaN before the
  // casts below.
  if (!(tu >= 0 && tv >= 0 && tu < texture.GetWidth() && tv < texture.GetHeight())) return false;
  const std::uint32_t texel = texture.GetPixel(static_cast<int>(tu), static_cast<int>(tv));
  // Model opacity weakens the texel: at opacity 255 a texel alpha of 65 is the lowest that hits,
  // at opacity 128 it is 129.
  return (static_cast<int>((texel >> 24) + 1) * item.model->opacity >> 8) > kHitTexelFloor;
}
