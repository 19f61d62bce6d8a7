#pragma once
// The redraw a stage runs once per frame over its decor tree: only what changed since the last
// frame is drawn, cell by cell of the update region, and those same rectangles are what the
// stage then presents (CUpdateRegion::GetDirtyRects).

#include "raster/geometry.h"

class CDecor;
class CSurface;
class CUpdateRegion;

// Forgets the region's last frame, lets the tree report its changes (front to back), merges
// the cells, lets every decor take its share of the changed rectangles and redraw itself
// there, then rolls the tree's redraw state over to the next frame. clip (null: none) limits
// what the tree reports.
void RedrawChangedAreas(CDecor& root, CUpdateRegion& region, CSurface& screen,
                        const CIntRect* clip);
