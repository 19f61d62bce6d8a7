#pragma once
// CUpdateRegion: the parts of the screen a stage redraws and presents in one frame, gathered on
// a fixed grid of cells (the stage uses 8 x 8 cells over 800 x 600, 100 x 75 pixels each).
//
// While the decor tree reports what changed, front to back, each cell keeps one dirty rectangle
// (the union of what reached it), and an open area: the part not yet hidden by an opaque decor,
// to which later rectangles are clipped. A cell whose dirty rectangle covers it is full, one
// hidden whole is covered; both ignore every further rectangle. Merge then joins cell
// rectangles that line up, so a change spanning cells is drawn and presented as one rectangle.

#include <vector>

#include "raster/geometry.h"

class CUpdateRegion {
 public:
  CUpdateRegion() = default;
  virtual ~CUpdateRegion() = default;

  // A grid of columns x rows cells over width x height pixels, all clean.
  void Init(int columns, int rows, int width, int height);
  // Every cell becomes full and covered: everything is redrawn.
  void SetAllDirty();
  // Forgets the last frame's rectangles; nothing when nothing was added since the last call.
  void BeginFrame();
  // A screen rectangle to redraw: each touched cell unites it (clipped to its open area) into
  // its dirty rectangle; cells lying wholly inside take their whole open area and become full.
  void AddRect(const CIntRect& rect);
  // The screen rectangle of an opaque decor: cells lying wholly inside become covered; in the
  // others the open area loses the band the rectangle spans across it.
  void CoverRect(const CIntRect& rect);
  // Joins neighbouring cell rectangles: each row into its rightmost cell, then downwards.
  void Merge();

  // True when every cell is full or covered, so that nothing added any more changes the result.
  bool NeedsNothingMore() const { return m_fullCells + m_coveredCells >= m_cellTotal; }
  // While the decor tree reports front to back: whether a decor the walk reaches later (behind
  // the one it is at) has a change to add. Without one, an unchanged decor adds nothing and its
  // cover hides nothing that still comes. BeginFrame clears it.
  bool HasChangesBehind() const { return m_changesBehind; }
  void SetChangesBehind(bool changes) { m_changesBehind = changes; }
  // True when nothing was added since the last BeginFrame.
  bool IsClean() const { return m_clean; }
  int GetCellCount() const { return static_cast<int>(m_cells.size()); }
  // The dirty rectangle of the cell at index (row by row, each row left to right).
  void GetCellRect(int index, CIntRect& out) const { out = m_cells[index].dirty; }
  // The non-empty cell rectangles in cell order; none when the region is clean.
  void GetDirtyRects(std::vector<CIntRect>& out) const;

  int GetFullCells() const { return m_fullCells; }
  int GetCoveredCells() const { return m_coveredCells; }
  // The open area of the cell at index.
  const CIntRect& GetCellOpenArea(int index) const { return m_cells[index].open; }

 private:
  struct SCell {
    CIntRect bounds;
    CIntRect dirty;
    CIntRect open;
    bool full = false;
    bool covered = false;
  };
  // The cells a rectangle touches and those lying wholly inside it, as half-open index ranges.
  struct SCellRange {
    int firstColumn, endColumn, firstRow, endRow;
    int innerFirstColumn, innerEndColumn, innerFirstRow, innerEndRow;
    bool IsInner(int column, int row) const {
      return column >= innerFirstColumn && column < innerEndColumn && row >= innerFirstRow &&
             row < innerEndRow;
    }
  };
  // False when the rectangle, limited to the grid, is empty.
  bool GetCellRange(const CIntRect& rect, SCellRange& range) const;
  SCell& Cell(int column, int row) { return m_cells[row * m_columns + column]; }
  // Marks the region changed, then calls visit(cell, inner) for every cell the rectangle
  // touches that is neither full nor covered.
  template <class Visit>
  void ForEachOpenCell(const CIntRect& rect, Visit&& visit);

  bool m_changesBehind = false;
  int m_columns = 0;
  int m_rows = 0;
  int m_width = 0;
  int m_height = 0;
  int m_cellWidth = 0;
  int m_cellHeight = 0;
  bool m_clean = true;
  int m_cellTotal = 0;
  int m_fullCells = 0;
  int m_coveredCells = 0;
  std::vector<SCell> m_cells;
};
