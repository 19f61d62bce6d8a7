#include "decor/core/frame_redraw.h"

#include <vector>

#include "decor/core/decor.h"
#include "decor/core/update_region.h"

void RedrawChangedAreas(CDecor& root, CUpdateRegion& region, CSurface& screen,
                        const CIntRect* clip) {
  const CTransform2D identity;
  // Nothing below changes a decor's visibility or opacity.
  struct CPass {
    CPass() { CDecor::BeginRedrawPass(); }
    ~CPass() { CDecor::EndRedrawPass(); }
  } pass;
  region.BeginFrame();
  root.CollectUpdates(region, identity, clip);
  region.Merge();
  if (!region.IsClean()) {
    std::vector<CIntRect> remaining;
    region.GetDirtyRects(remaining);
    root.CollectDrawRegions(identity, remaining, nullptr);
    root.RedrawDirty(screen, identity);
  }
  root.EndFrame();
}
