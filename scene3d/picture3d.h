#pragma once
// The 3D decors that show something by building a model: a textured rectangle (C3DImage, kind
// 2009), a coloured rectangle (C3DColor, 2010) and a mesh object file (C3DModel, 2008). The
// digits (C3DNumber) and the image sequence (C3DAnimation) live beside them. Each model has the
// decor as its owner and one surface with luminosity, diffuse and specular 1.

#include <cstdint>
#include <memory>

#include "decor/core/surface_decor.h"
#include "foundation/file_path.h"
#include "scene3d/node3d_decor.h"

class CModel3D;
struct CModelPolygon;

// The shared part of the decors that build a model: blend mode, sampling, render mode and
// back-face culling handed to it, and the model's screen extent as what the decor draws.
class C3DMeshDecor : public C3DNode, public CBlendInterface, public CSamplingInterface {
 public:
  C3DMeshDecor(int orderKey, int renderMode, int blendMode, bool smoothSampling);
  C3DMeshDecor(const C3DMeshDecor& other) = default;

  // The model's extent of the last build in local space, grown by 1; empty without model.
  void GetDrawBounds(CIntRect& out) override;
  bool HasContent(const CTransform2D& transform) override;
  void UpdateDirtyArea(const CTransform2D& transform, const CIntRect* clip) override;
  CBlendInterface* GetBlendInterface() override { return this; }
  CSamplingInterface* GetSamplingInterface() override { return this; }

  // A changed value reaches the model, redraws the decor and rebuilds the stage.
  void SetBlend(int mode) override;
  int GetBlend() const override { return m_blendMode; }
  void SetSampling(std::uint8_t sampling) override;
  std::uint8_t GetSampling() const override { return m_smoothSampling ? 1 : 0; }

  void SetCullBackFaces(bool cull) { m_cullBackFaces = cull; }
  bool GetCullBackFaces() const { return m_cullBackFaces; }
  int GetRenderMode() const { return m_renderMode; }

 protected:
  // A new model with the decor's blend mode, sampling, render mode and culling, held until it is
  // complete: a build may end the run from the middle (a refused charge, a fatal error).
  std::unique_ptr<CModel3D> NewModel() const;
  // The extent of the model, or an empty one without model.
  const double* ModelExtent() const;

  int m_renderMode;
  int m_blendMode;
  bool m_smoothSampling;
  bool m_cullBackFaces = true;
};

// The texture coordinates of a quad showing the whole picture (top-left, top-right,
// bottom-right, bottom-left with y up), a hair short of the far column and row, and the face
// normal towards a camera on the negative z side.
void SetFullPictureMapping(CModelPolygon& quad);
// Adds the surface of a picture decor: colour opaque white, textured from slot 0 when textured.
void AddPictureSurface(CModel3D& model, const char* name, std::uint32_t colour, bool textured);

class C3DImage : public C3DMeshDecor {
 public:
  C3DImage(int orderKey, const CFilePath& image, int renderMode, int blendMode,
           bool smoothSampling);
  C3DImage(const C3DImage& other) = default;

  CDecor* Clone() const override;
  int GetKind() const override;
  // The picture with its top-left corner on the node's origin, one unit per pixel along +x
  // and -y, turning and scaling about its centre. An image that cannot be loaded is 0 x 0.
  CNode3D* BuildMesh() override;
  // (0, 0, 0) and (width, -height, 0) of the picture.
  void GetLocalBounds(CVector3& minimum, CVector3& maximum) override;

 private:
  CFilePath m_image;
};

class C3DColor : public C3DMeshDecor {
 public:
  C3DColor(int orderKey, double width, double height, std::uint32_t colour, int renderMode,
           int blendMode);
  C3DColor(const C3DColor& other) = default;

  CDecor* Clone() const override;
  int GetKind() const override;
  // A width x height rectangle centred on the node's origin, seen and lit alike from both sides.
  CNode3D* BuildMesh() override;
  bool HasContent(const CTransform2D& transform) override { return false; }
  CSamplingInterface* GetSamplingInterface() override { return nullptr; }

 private:
  double m_width;
  double m_height;
  std::uint32_t m_colour;
};

class C3DModel : public C3DMeshDecor {
 public:
  C3DModel(int orderKey, const CFilePath& object, int renderMode, int blendMode);
  C3DModel(const C3DModel& other) = default;

  CDecor* Clone() const override;
  int GetKind() const override;
  // The mesh object file; one that cannot be read gives an empty model.
  CNode3D* BuildMesh() override;
  CBlendInterface* GetBlendInterface() override { return nullptr; }
  CSamplingInterface* GetSamplingInterface() override { return nullptr; }

 private:
  CFilePath m_object;
};
