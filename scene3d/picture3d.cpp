/*
 * Builds the models of the flat picture, the coloured rectangle and the loaded mesh, and ties them
 * to the 2D side of the decor tree. Each BuildMesh starts from NewModel, which hands the decor's
 * stored render settings to a fresh model, and then adds geometry and surface or lets the mesh
 * reader fill it. Draw bounds and dirty areas are derived from the extent kept in the model. The
 * setters change both the stored setting and the live model, so a later build gives the same look.
 */
#include "scene3d/picture3d.h"

#include "raster/surface.h"
#include "scene3d/mesh_object_reader.h"
#include "scene3d/model3d.h"

namespace {

// Texture coordinates stop this far short of 1 so that sampling never reaches the texel column
// or row just past the picture.
constexpr double kTextureEdge = 0.9999;
// Stands in while there is no model, so that the bounds come out empty.
constexpr double kNoExtent[4] = {0, 0, 0, 0};

}  // namespace

// Expects the corners in the order upper left, upper right, lower right, lower left; another order
// would turn or mirror the picture.
void SetFullPictureMapping(CModelPolygon& quad) {
  const double u[4] = {0, kTextureEdge, kTextureEdge, 0};
  const double v[4] = {0, 0, kTextureEdge, kTextureEdge};
  for (int i = 0; i < 4; ++i) {
    quad.u[i] = u[i];
    quad.v[i] = v[i];
  }
  quad.normal.Set(0, 0, -1);
  quad.planeDistance = 0;
}

void AddPictureSurface(CModel3D& model, const char* name, std::uint32_t colour, bool textured) {
  // The surface must be added first, since the next line looks it up by name to fill it in.
  model.AddSurface(name);
  CModelSurface& surface = model.GetSurface(name);
  surface.colour = colour;
  surface.luminosity = surface.diffuse = surface.specular = surface.fourthFactor = 1;
  surface.textured = textured;
  surface.textureIndex = 0;
}

C3DMeshDecor::C3DMeshDecor(int orderKey, int renderMode, int blendMode, bool smoothSampling)
    : C3DNode(orderKey),
      m_renderMode(renderMode),
      m_blendMode(blendMode),
      m_smoothSampling(smoothSampling) {}

// The unique_ptr covers the time of the build; each BuildMesh releases it at the end because the
// caller owns the node.
std::unique_ptr<CModel3D> C3DMeshDecor::NewModel() const {
  auto model = std::make_unique<CModel3D>();
  model->blendMode = m_blendMode;
  model->smoothSampling = m_smoothSampling;
  model->renderMode = m_renderMode;
  model->cullBackFaces = m_cullBackFaces;
  return model;
}

// The pointer leads into the model itself, so use it at once and do not keep it across a stop or a
// rebuild.
const double* C3DMeshDecor::ModelExtent() const {
  const CModel3D* model = GetModel();
  return model != nullptr ? model->extent : kNoExtent;
}

void C3DMeshDecor::GetDrawBounds(CIntRect& out) { ExtentToLocalBounds(*this, ModelExtent(), out); }

bool C3DMeshDecor::HasContent(const CTransform2D&) { return IsEffectivelyVisible(); }

void C3DMeshDecor::UpdateDirtyArea(const CTransform2D& transform, const CIntRect* clip) {
  AddExtentDirtyRect(*this, ModelExtent(), transform, clip);
}

void C3DMeshDecor::SetBlend(int mode) {
  // An unchanged mode returns early and spares the stage a rebuild.
  if (mode == m_blendMode) return;
  m_blendMode = mode;
  if (CModel3D* model = GetModel()) model->blendMode = mode;
  Invalidate3D();
}

void C3DMeshDecor::SetSampling(std::uint8_t sampling) {
  // Any nonzero value means smooth, so switching from 1 to 2 changes nothing.
  const bool smooth = sampling != 0;
  if (smooth == m_smoothSampling) return;
  m_smoothSampling = smooth;
  if (CModel3D* model = GetModel()) model->smoothSampling = smooth;
  Invalidate3D();
}

C3DImage::C3DImage(int orderKey, const CFilePath& image, int renderMode, int blendMode,
                   bool smoothSampling)
    : C3DMeshDecor(orderKey, renderMode, blendMode, smoothSampling), m_image(image) {}

CDecor* C3DImage::Clone() const { return new C3DImage(*this); }

int C3DImage::GetKind() const { return kDecor3DImage; }

CNode3D* C3DImage::BuildMesh() {
  std::unique_ptr<CModel3D> model = NewModel();
  model->SetTexture(0, m_image);
  const CSurface* texture = model->GetTexture(0);
  const double w = texture != nullptr ? texture->GetWidth() : 0;
  const double h = texture != nullptr ? texture->GetHeight() : 0;
  // Puts the pivot at the centre of the picture, whose upper left corner is the origin and which
  // extends down to -h: 300 x 200 gives the pivot (150, -100). Each build overwrites x and y set
  // earlier and leaves z alone.
  m_pivot.x = w / 2;
  m_pivot.y = -h / 2;
  model->AddVertex(0, -h, 0);
  model->AddVertex(w, -h, 0);
  model->AddVertex(w, 0, 0);
  model->AddVertex(0, 0, 0);
  SetFullPictureMapping(model->AddQuad(3, 2, 1, 0));
  model->RefreshVertexNormals();
  AddPictureSurface(*model, "Image", 0xFFFFFFFFu, true);
  return model.release();
}

void C3DImage::GetLocalBounds(CVector3& minimum, CVector3& maximum) {
  // Without a model or texture the box stays a single point at the origin.
  minimum.SetZero();
  maximum.SetZero();
  const CModel3D* model = GetModel();
  const CSurface* texture = model != nullptr ? model->GetTexture(0) : nullptr;
  if (texture != nullptr) maximum.Set(texture->GetWidth(), -texture->GetHeight(), 0);
}

C3DColor::C3DColor(int orderKey, double width, double height, std::uint32_t colour, int renderMode,
                   int blendMode)
    : C3DMeshDecor(orderKey, renderMode, blendMode, false),
      m_width(width),
      m_height(height),
      m_colour(colour) {
  // With culling off, the rectangle can be seen from behind as well; BuildMesh adds two-sided
  // lighting to match.
  SetCullBackFaces(false);
}

CDecor* C3DColor::Clone() const { return new C3DColor(*this); }

int C3DColor::GetKind() const { return kDecor3DColor; }

CNode3D* C3DColor::BuildMesh() {
  std::unique_ptr<CModel3D> model = NewModel();
  model->twoSidedLighting = true;
  // The rectangle is centred on the origin, so it needs no pivot of its own: a width of 100 runs
  // from -50 to 50.
  const double w = m_width / 2, h = m_height / 2;
  model->AddVertex(-w, -h, 0);
  model->AddVertex(w, -h, 0);
  model->AddVertex(w, h, 0);
  model->AddVertex(-w, h, 0);
  // No texture coordinates are set, because the surface added below is untextured and shows only
  // its colour.
  CModelPolygon& quad = model->AddQuad(3, 2, 1, 0);
  quad.normal.Set(0, 0, -1);
  quad.planeDistance = 0;
  model->RefreshVertexNormals();
  AddPictureSurface(*model, "Color", m_colour, false);
  return model.release();
}

C3DModel::C3DModel(int orderKey, const CFilePath& object, int renderMode, int blendMode)
    : C3DMeshDecor(orderKey, renderMode, blendMode, false), m_object(object) {}

CDecor* C3DModel::Clone() const { return new C3DModel(*this); }

int C3DModel::GetKind() const { return kDecor3DModel; }

CNode3D* C3DModel::BuildMesh() {
  std::unique_ptr<CModel3D> model = NewModel();
  CMeshObjectReader reader;
  // The reader fills a model that already carries the decor's blend, render and culling settings.
  reader.Load(*model, m_object);
  return model.release();
}
