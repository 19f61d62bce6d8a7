#pragma once
// The areas a typing text decor redraws for its animating characters: what they touched this
// frame and last frame. The update pass adds both to the stage's region, the flush hands over
// last frame's, and the end of a frame moves this frame's into last frame's.

#include <vector>

#include "raster/geometry.h"

class CTransform2D;
class CUpdateRegion;

class CTypingDirtyRects {
 public:
  // Adds an area (decor coordinates) touched this frame.
  void Add(const CIntRect& rect);
  // This frame's area, mapped and clipped, into the region.
  void AddUpdateRects(CUpdateRegion& region, const CTransform2D& transform,
                      const CIntRect* clip) const;
  // Last frame's area, mapped and clipped, into the list; it is then forgotten.
  void Flush(std::vector<CIntRect>& target, const CTransform2D& transform, const CIntRect* clip);
  void EndFrame();
  // Last frame's area is not empty.
  bool KeepsArea() const { return !m_previous.IsEmpty(); }

 private:
  CIntRect m_current;
  CIntRect m_previous;
};
