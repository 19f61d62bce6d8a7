#pragma once
// A fixed picture projected onto a moving surface in space, filling the effect's box: a ground
// plane scrolling towards the viewer ("Landscape", "General\Effect\地面.bmp"), the inside of a
// cylinder scrolling along both texture directions ("Tunnel", "雲海.bmp"), a turning sphere
// ("Sphere", "星空.bmp"). Only the box's position follows the decor's transform: the scene is
// neither scaled nor rotated with it, and the decor's opacity plays no part.

#include "decor/library/effects/effect_worker.h"
#include "raster/surface.h"

class CWarpSceneWorker : public CEffectWorker {
 public:
  // Loads the picture (as a GDI-compatible surface) and starts the scene's clock.
  void Start() override;
  void Clear() override {}
  void AddTime(unsigned ms) override { m_time += ms; }
  // Nothing while the picture is missing.
  void Draw(const CTransform2D& transform, CSurface& target, const CIntRect& drawRect) override;
  bool NeedsRedraw() const override { return true; }

  // The scene's time in hundredths of a second, which drives its texture offsets or angle.
  int GetSceneTime() const { return static_cast<int>(m_time / 10); }

 protected:
  // picture: the file's name under "General\Effect\", UTF-8.
  CWarpSceneWorker(int width, int height, const char* picture);
  // Draws the scene at the box's top-left corner, inside the box.
  virtual void DrawScene(CSurface& target, const CIntRect& box, int sceneTime) = 0;

  CSurface m_picture;

 private:
  const char* m_pictureName;
  unsigned m_time = 0;
};

class CLandscapeWorker : public CWarpSceneWorker {
 public:
  CLandscapeWorker(int width, int height);

 protected:
  void DrawScene(CSurface& target, const CIntRect& box, int sceneTime) override;
};

class CTunnelWorker : public CWarpSceneWorker {
 public:
  CTunnelWorker(int width, int height);

 protected:
  void DrawScene(CSurface& target, const CIntRect& box, int sceneTime) override;
};

class CSphereWorker : public CWarpSceneWorker {
 public:
  CSphereWorker(int width, int height);

 protected:
  void DrawScene(CSurface& target, const CIntRect& box, int sceneTime) override;
};
