#pragma once
// CWindow: the Window decor (kind 2001), a clipping container. It draws nothing itself; its
// children are drawn, hit-tested and redrawn only inside its width x height rectangle, which
// must stay upright on screen: a rotated or skewed window shows none of its children. Scripts
// create it with CreateWindow; the frame decor holds one as its "Window".

#include <string>
#include <vector>

#include "decor/core/node.h"

class CWindow : public CNode {
 public:
  CWindow(int x, int y, int orderKey, int width, int height);
  CWindow(const CWindow& other) = default;

  CDecor* Clone() const override;
  // The children, in z order, each clipped to the window's screen rectangle.
  void Draw(CSurface& target, const CTransform2D& transform, const CIntRect* clip) override;
  int GetKind() const override;
  void GetSize(int& width, int& height) override;
  void GetDrawBounds(CIntRect& out) override;
  // Only points inside the window's rectangle reach the children.
  bool HitTestPath(double x, double y, const CTransform2D& transform, bool force,
                   std::string& path) override;
  // The base walks with the window's screen rectangle as the clip.
  void CollectUpdates(CUpdateRegion& region, const CTransform2D& transform,
                      const CIntRect* clip) override;
  void CollectDrawRegions(const CTransform2D& transform, CDrawRegion& remaining,
                          const CIntRect* clip) override;
  // The window's rectangle in the parent's space: the children's handed-up rectangles never
  // reach beyond it.
  bool GetExtraDirtyRect(CIntRect& out) override;
  void FlushChildRects(const CIntRect* clip) override;

 private:
  // The window's rectangle on screen through the parent transform, cut to clip; false when
  // nothing of it shows or the window is rotated or skewed.
  bool GetScreenRect(const CTransform2D& transform, const CIntRect* clip, CIntRect& out);

  int m_width;
  int m_height;
};
