#pragma once
// COffscreenDecor: the shared machinery of the decors that draw their children into a picture of
// their own and then show that picture as one layer (CBuffer, CMask). The group so gets one
// opacity, one blend mode, one tint and one picture effect.
//
// The picture is rendered again only when something below changed (PropagateTransform notices
// it). For updates, redraws and hit tests the decor is one leaf: the tree walks never descend
// into the children, whose changes reach the screen through the decor's rectangle.

#include <memory>
#include <string>
#include <vector>

#include "decor/core/action.h"
#include "decor/core/surface_decor.h"
#include "raster/surface.h"

class COffscreenDecor : public CSurfaceDecor {
 public:
  COffscreenDecor(int x, int y, int orderKey, int blendMode, std::uint8_t sampling);
  // Copies the surface decor's settings; the copy has no picture, no effect, is not prepared.
  COffscreenDecor(const COffscreenDecor& other);
  ~COffscreenDecor() override;

  // Prepares the decor unless that was done, then the node's start.
  void Start() override;
  // Frees the picture's pixels and ends the effect; the decor stays prepared, so it draws
  // nothing until it is built again.
  void ReleaseActions() override;
  // The node's propagation; a child that needs a redraw redraws the whole group and makes the
  // picture render again.
  void PropagateTransform(const CTransform2D& transform) override;
  // Only the decor itself draws (its picture); the children are never drawn into the target.
  void Draw(CSurface& target, const CTransform2D& transform, const CIntRect* clip) override;
  void RedrawDirty(CSurface& target, const CTransform2D& transform) override;
  // A picture effect replaces the running one; everything else goes to the surface decor.
  void RunAction(CAction& request) override;
  // The effect's bounds for the decor's size, else {0, 0, width, height}.
  void GetDrawBounds(CIntRect& out) override;
  // The transform with the decor's own shows something.
  bool HasContent(const CTransform2D& transform) override;
  // Channels 1 and 6 also see the picture effect.
  bool IsActionRunning(int channel) override;
  unsigned GetRestActionTime(int channel) override;
  // The same answer as HitTestPath.
  bool HitTest(double x, double y, const CTransform2D& transform, bool force) override;
  // The decor's own changes, then the children's clipped to its rectangle on the screen.
  void CollectUpdates(CUpdateRegion& region, const CTransform2D& transform,
                      const CIntRect* clip) override;
  // One leaf: its own bounds only.
  void CollectDrawRegions(const CTransform2D& transform, CDrawRegion& remaining,
                          const CIntRect* clip) override;
  // The whole rectangle in the parent's space.
  bool GetExtraDirtyRect(CIntRect& out) override;
  void TickContent(unsigned scaledMs) override;
  // Renders the picture when due, then draws it through the effect or DrawImage.
  void DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) override;
  void UpdateDirtyArea(const CTransform2D& transform, const CIntRect* clip) override;
  // The children's rectangles are clipped to the decor's rectangle.
  void FlushChildRects(const CIntRect* clip) override;

  bool IsPrepared() const { return m_prepared; }
  // The off-screen picture (no pixels before Prepare and after ReleaseActions).
  const CSurface& GetPicture() const { return m_picture; }

 protected:
  // Marks the decor prepared and creates a transparent black picture of the size, which must
  // be renderable; a picture that cannot be created is the fatal "Graphic Error" (fileId, line).
  void CreatePicture(int width, int height, int fileId, int line);
  CSurface& Picture() { return m_picture; }
  // Fills the picture anew: called from DrawSelf once the children changed.
  virtual void Render() = 0;
  // Draws every child in z order into the picture where it would appear relative to the decor
  // without the decor: through the inverse of the content transform (opacity 1), no clip.
  void DrawChildrenIntoPicture();
  // Hit tests pass the hit mode and the visibility; the screen point lies inside the picture,
  // at the pixel (px, py), truncated toward zero. opacity is the accumulated opacity.
  bool LocatePoint(double x, double y, const CTransform2D& transform, bool force, int& px, int& py,
                   double& opacity);

 private:
  // {0, 0, width, height} in the parent's space.
  void GetParentRect(CIntRect& out);

  CSurface m_picture;
  bool m_needsRender = false;
  std::unique_ptr<CPictureEffect> m_effect;
  bool m_prepared = false;
};
