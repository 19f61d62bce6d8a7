#include "decor/core/frame_redraw.h"

#include <utility>
#include <vector>

#include "decor/core/decor.h"
#include "decor/core/rect_list.h"
#include "decor/core/update_region.h"

void RedrawChangedAreas(CDecor& root, CUpdateRegion& region, CSurface& screen,
                        const CIntRect* clip) {
  const CTransform2D identity;
  region.BeginFrame();
  // Without a change anywhere in the tree no decor has a rectangle to add or redraw state to roll
  // over: the region stays clean, and the walks would only cover cells with opaque decors.
  if (!root.HasChangeInTree() && !root.HasDrawShareInTree()) return;
  root.CollectUpdates(region, identity, clip);
  region.Merge();
  if (!region.IsClean()) {
    std::vector<CIntRect> rects;
    region.GetDirtyRects(rects);
    CDrawRegion remaining(std::move(rects));
    remaining.SetScreenPass();
    root.CollectDrawRegions(identity, remaining, nullptr);
    root.RedrawDirty(screen, identity);
  }
  root.EndFrame();
}
