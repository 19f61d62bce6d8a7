/*
 * Gathers a frame's redraw areas cell by cell and hands them out as joined rectangles. Init comes
 * first; each frame then runs BeginFrame, AddRect and CoverRect from front to back, Merge, and
 * GetDirtyRects. AddRect and CoverRect share ForEachOpenCell, which skips cells already full or
 * covered, so between them they count a cell at most once and the sum of both counters can be
 * tested against the cell total. m_clean lets an idle frame skip the resetting, merging and
 * listing.
 */
#include "decor/core/update_region.h"

#include <algorithm>

#include "decor/core/rect_list.h"

void CUpdateRegion::Init(int columns, int rows, int width, int height) {
  m_columns = columns;
  m_rows = rows;
  m_width = width;
  m_height = height;
  // A grid without columns or rows gets a cell size of 0, which GetCellRange turns away before it
  // divides.
  m_cellWidth = columns > 0 ? width / columns : 0;
  m_cellHeight = rows > 0 ? height / rows : 0;
  m_cellTotal = columns * rows;
  m_cells.assign(m_cellTotal, SCell());
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      SCell& cell = Cell(column, row);
      cell.bounds = CIntRect(column * m_cellWidth, row * m_cellHeight, (column + 1) * m_cellWidth,
                             (row + 1) * m_cellHeight);
      cell.open = cell.bounds;
    }
  }
  m_fullCells = 0;
  m_coveredCells = 0;
  m_clean = true;
}

void CUpdateRegion::SetAllDirty() {
  m_clean = false;
  m_fullCells = m_coveredCells = m_cellTotal;
  for (SCell& cell : m_cells) {
    cell.dirty = cell.bounds;
    cell.full = true;
    cell.covered = true;
  }
}

void CUpdateRegion::BeginFrame() {
  // Cleared before the early return, since SetChangesBehind can set it without any rectangle being
  // added.
  m_changesBehind = false;
  if (m_clean) return;
  m_clean = true;
  m_fullCells = m_coveredCells = 0;
  for (SCell& cell : m_cells) {
    cell.dirty = CIntRect();
    cell.open = cell.bounds;
    cell.full = false;
    cell.covered = false;
  }
}

bool CUpdateRegion::GetCellRange(const CIntRect& rect, SCellRange& range) const {
  // Limiting the rectangle to the grid first keeps the rounding sums below inside the int range
  // for rectangles far off screen; the cells it selects are the same.
  CIntRect r;
  if (m_cellWidth <= 0 || m_cellHeight <= 0 ||
      !ClipRect(r, rect, CIntRect(0, 0, m_columns * m_cellWidth, m_rows * m_cellHeight))) {
    return false;
  }
  // The touched range rounds outwards and the inner one inwards. With cells 100 wide, a rectangle
  // from 50 to 250 touches columns 0 to 2, but only column 1 lies inside: (50 + 99) / 100 = 1 is
  // the first and 250 / 100 = 2 the end.
  range.firstColumn = r.left / m_cellWidth;
  range.endColumn = std::min((r.right + m_cellWidth - 1) / m_cellWidth, m_columns);
  range.firstRow = r.top / m_cellHeight;
  range.endRow = std::min((r.bottom + m_cellHeight - 1) / m_cellHeight, m_rows);
  range.innerFirstColumn = (r.left + m_cellWidth - 1) / m_cellWidth;
  range.innerEndColumn = r.right / m_cellWidth;
  range.innerFirstRow = (r.top + m_cellHeight - 1) / m_cellHeight;
  range.innerEndRow = r.bottom / m_cellHeight;
  return true;
}

template <class Visit>
void CUpdateRegion::ForEachOpenCell(const CIntRect& rect, Visit&& visit) {
  if (rect.IsEmpty()) return;
  m_clean = false;
  SCellRange range;
  if (!GetCellRange(rect, range)) return;
  for (int row = range.firstRow; row < range.endRow; ++row) {
    for (int column = range.firstColumn; column < range.endColumn; ++column) {
      SCell& cell = Cell(column, row);
      if (!cell.full && !cell.covered) visit(cell, range.IsInner(column, row));
    }
  }
}

void CUpdateRegion::AddRect(const CIntRect& rect) {
  ForEachOpenCell(rect, [&](SCell& cell, bool inner) {
    if (inner) {
      // Bands already hidden stay out, so a full cell's dirty rectangle can be smaller than its
      // bounds.
      UnionRect(cell.dirty, cell.dirty, cell.open);
    } else {
      CIntRect piece;
      ClipRect(piece, rect, cell.open);
      UnionRect(cell.dirty, cell.dirty, piece);
      if (cell.dirty != cell.bounds) return;
    }
    cell.full = true;
    ++m_fullCells;
  });
}

void CUpdateRegion::CoverRect(const CIntRect& rect) {
  ForEachOpenCell(rect, [&](SCell& cell, bool inner) {
    if (inner) {
      // What the cell has gathered stays dirty, because it was reported by decors in front of this
      // cover.
      cell.covered = true;
      ++m_coveredCells;
      return;
    }
    CIntRect piece;
    if (!ClipRect(piece, rect, cell.open)) return;
    // The open area loses the band the piece spans across it, from the edge it touches.
    CIntRect& open = cell.open;
    // With an open area of 0 to 100 across, a full-height piece from 0 to 40 moves its left edge
    // to 40. A piece in the middle touches no edge and changes nothing, as the rest would not be
    // one rectangle.
    if (piece.top <= open.top && piece.bottom >= open.bottom) {
      if (piece.left <= open.left && open.left <= piece.right) {
        open.left = piece.right;
      } else if (piece.left <= open.right && open.right <= piece.right) {
        open.right = piece.left;
      }
    } else if (piece.left <= open.left && piece.right >= open.right) {
      if (piece.top <= open.top && open.top <= piece.bottom) {
        open.top = piece.bottom;
      } else if (piece.top <= open.bottom && open.bottom <= piece.bottom) {
        open.bottom = piece.top;
      }
    }
  });
}

void CUpdateRegion::Merge() {
  if (m_clean) return;
  for (int row = 0; row < m_rows; ++row) {
    for (int column = 0; column + 1 < m_columns; ++column) {
      CIntRect& left = Cell(column, row).dirty;
      CIntRect& right = Cell(column + 1, row).dirty;
      // Rectangles 50 to 100 and 100 to 180 of equal height become 50 to 180 in the right cell,
      // ready to join the next one.
      if (right.left == left.right && right.top == left.top && right.bottom == left.bottom) {
        right.left = left.left;
        left = CIntRect();
      }
    }
  }
  for (int row = 0; row + 1 < m_rows; ++row) {
    for (int column = 0; column < m_columns; ++column) {
      CIntRect& upper = Cell(column, row).dirty;
      if (upper.left == upper.right) continue;
      for (int below = column; below < m_columns; ++below) {
        CIntRect& lower = Cell(below, row + 1).dirty;
        if (lower.top == upper.bottom && lower.left == upper.left && lower.right == upper.right) {
          lower.top = upper.top;
          upper.top = upper.bottom;
          column = below;
          break;
        }
      }
    }
  }
}

void CUpdateRegion::GetDirtyRects(std::vector<CIntRect>& out) const {
  if (m_clean) return;
  for (const SCell& cell : m_cells) {
    if (!cell.dirty.IsEmpty()) out.push_back(cell.dirty);
  }
}
