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
  root.CollectUpdates(region, identity, clip);
  region.Merge();
  if (!region.IsClean()) {
    std::vector<CIntRect> rects;
    region.GetDirtyRects(rects);
    CDrawRegion remaining(std::move(rects));
    root.CollectDrawRegions(identity, remaining, nullptr);
    root.RedrawDirty(screen, identity);
  }
  root.EndFrame();
}
