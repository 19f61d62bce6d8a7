#pragma once
// CMapTransformAction: the picture effect that warps a decor's picture through a grid of
// displaced nodes. Two "map" files give the displacement of every node from its place on a
// regular grid spread over the picture; over the tween the nodes move from the first map's
// displacements to the second's, and each grid cell draws its part of the picture as a textured
// quad. The warp never leaves the decor by itself: it keeps drawing its final shape until
// another effect replaces it.
//
// A map file is text (with "//" and "/* */" comments):
//   map W, H { (x, y) (x, y) ... }
// W x H points row by row from the top, each row from the left; 2 <= W, H <= kMaxMapSide, and
// both files of one warp must have the same W and H.
//
// The MapTransform command builds one from its "begin" and "end" files.

#include <memory>
#include <vector>

#include "actions/tweened_picture_effect.h"
#include "decor/core/action.h"
#include "foundation/easing.h"
#include "foundation/file_path.h"
#include "raster/geometry.h"

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

inline constexpr int kKindMapTransformAction = 50019;
// The most columns and rows a map may have: a larger grid is refused before anything is
// allocated for it.
inline constexpr int kMaxMapSide = 256;

// A map's grid: columns x rows displacements in pixels, row by row.
struct CMapGrid {
  int columns = 0;
  int rows = 0;
  std::vector<CIntPoint> points;
};

// Reads map text (length bytes) into grid. With match, the map must have match's columns and
// rows. Every malformed map is a fatal "Sintax Error"; any other failure while reading a fatal
// "Script Error".
void ParseMapGrid(const char* text, int length, CMapGrid& grid, const CMapGrid* match);
// Reads the map file through the file reader (pack archives only); a file that cannot be read
// is a fatal load error.
void ReadMapFile(const CFilePath& file, CMapGrid& grid, const CMapGrid* match);

class CMapTransformAction
    : public CTweenedPictureEffect<CMapTransformAction, kKindMapTransformAction> {
 public:
  // A null easing is linear. The files are read when the warp begins on a decor.
  CMapTransformAction(const CFilePath& firstMap, const CFilePath& secondMap, unsigned timeMs,
                      EaseFunction ease);
  // A copy of the files and the tween; grids and decor start empty.
  CMapTransformAction(const CMapTransformAction& other);

  // Reads both maps (fatal errors as ParseMapGrid and ReadMapFile) and takes the first step.
  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;
  bool IsFinished() const override { return false; }
  void End(CDecor& decor) override;

  // Samples the source rectangle of the picture (the whole picture without one), cell by cell.
  void DrawPicture(CSurface& target, const CSurface& picture, const CTransform2D& transform,
                   const CIntRect* srcRect, const CIntRect* clip, int blendMode, bool smooth,
                   std::uint32_t tint) override;
  void DrawFill(CSurface& target, std::uint32_t colour, const CTransform2D& transform, int width,
                int height, const CIntRect* clip, int blendMode) override;
  // The hull of the warped nodes for a picture of that size.
  void GetBounds(int width, int height, CIntRect& out) override;
  bool IsOpaqueFor(const CTransform2D&) override { return false; }

  // The eased progress 0..1 from the first map to the second.
  double GetProgress() const { return m_tween.InterpolateReal(0.0, 1.0); }

 private:
  // Places the nodes for a width x height picture at the current progress, unless they are
  // already placed for both.
  void PlaceNodes(int width, int height);
  // Cell (row, column)'s corners in 16.16 through the transform: top-left, top-right,
  // bottom-right, bottom-left.
  void MapCell(const CTransform2D& transform, int row, int column, CIntPoint out[4]) const;

  CFilePath m_firstFile;
  CFilePath m_secondFile;
  CDecor* m_decor = nullptr;
  CMapGrid m_first;
  CMapGrid m_second;
  std::vector<CIntPoint> m_nodes;
  double m_placedProgress = -1.0;
  int m_placedWidth = -1;
  int m_placedHeight = -1;
  CIntRect m_nodeBounds;
  double m_progress = -1.0;
};

// The MapTransform command: "to", "time", "step", "begin" and "end" (the two map files).
void CompileMapTransformCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block);
