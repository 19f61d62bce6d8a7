/*
 * Three scenes share one cycle: Start loads the picture and zeroes the clock, AddTime runs it on,
 * and Draw works out the box and hands it with the scene time to the derived class's DrawScene.
 * The derived classes differ in picture and projection; the movement comes from the time alone, so
 * no position is stored between frames.
 */
#include "decor/library/effects/warp_scene_effects.h"

#include "raster/warp_effects.h"

namespace {

constexpr int kWarpSceneFileId = 20724;
constexpr int kLineLoad = 40;

// The sphere is seen from the side.
constexpr int kSphereAngle = 90;

}  // namespace

// Just the pointer is kept, so the name must outlive the worker; the string literals passed below
// do.
CWarpSceneWorker::CWarpSceneWorker(int width, int height, const char* picture)
    : CEffectWorker(width, height), m_pictureName(picture) {}

void CWarpSceneWorker::Start() {
  m_time = 0;
  m_picture.SetGdiCompatible(true);
  LoadEffectPicture(m_picture, EffectPicturePath(m_pictureName), kWarpSceneFileId, kLineLoad);
}

void CWarpSceneWorker::Draw(const CTransform2D& transform, CSurface& target,
                            const CIntRect& drawRect) {
  if (m_picture.GetPixels() == nullptr) return;
  CIntRect box;
  if (!EffectBox(transform, target, drawRect, box)) return;
  DrawScene(target, box, GetSceneTime());
}

CLandscapeWorker::CLandscapeWorker(int width, int height)
    : CWarpSceneWorker(width, height, "地面.bmp") {}

void CLandscapeWorker::DrawScene(CSurface& target, const CIntRect& box, int sceneTime) {
  DrawPlaneWarp(target, box.left, box.top, m_picture, &box, m_width, m_height, 0, 0, 0, sceneTime);
}

CTunnelWorker::CTunnelWorker(int width, int height) : CWarpSceneWorker(width, height, "雲海.bmp") {}

void CTunnelWorker::DrawScene(CSurface& target, const CIntRect& box, int sceneTime) {
  // The time goes in twice, once for each texture direction.
  DrawCylinderWarp(target, box.left, box.top, m_picture, &box, m_width, m_height, 0, 0, sceneTime,
                   sceneTime);
}

CSphereWorker::CSphereWorker(int width, int height) : CWarpSceneWorker(width, height, "星空.bmp") {}

void CSphereWorker::DrawScene(CSurface& target, const CIntRect& box, int sceneTime) {
  DrawSphereWarp(target, box.left, box.top, m_picture, &box, m_width, m_height, kSphereAngle,
                 sceneTime, 0, 0);
}
