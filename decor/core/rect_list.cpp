/*
 * Hands out the screen to decors from front to back as lists of rectangles. AddVisiblePart clips a
 * decor's rectangle, collects its overlaps with a CDrawRegion, removes them from the region when
 * the decor is opaque, and merges the pieces. The region finds overlaps through bit buckets, or
 * through per-cell lists once it has more than 64 rectangles; both rest on m_bounds and the two
 * shifts. CRectList recycles its nodes through a free list, so a list that is cleared and refilled
 * rarely allocates.
 */
#include "decor/core/rect_list.h"

#include <algorithm>
#include <climits>
#include <cstdint>

void UnionRect(CIntRect& out, const CIntRect& a, const CIntRect& b) {
  if (a.IsEmpty()) {
    out = b.IsEmpty() ? CIntRect() : b;
    return;
  }
  if (b.IsEmpty()) {
    out = a;
    return;
  }
  // The result is built completely before it is assigned, which lets out be the same object as a
  // or b.
  out = CIntRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

// Cutting {20, 30, 60, 50} out of {0, 0, 100, 100} gives {0, 50, 100, 100} below, {0, 0, 100, 30}
// above, {0, 30, 20, 50} left and {60, 30, 100, 50} right. The pieces never overlap. Where r
// reaches past an edge of g, that side's piece comes out empty and is dropped.
void SplitRectAround(const CIntRect& g, const CIntRect& r, std::vector<CIntRect>& out) {
  CIntRect overlap;
  if (!ClipRect(overlap, g, r)) {
    out.push_back(g);
    return;
  }
  const int top = std::max(g.top, r.top);
  const int bottom = std::min(g.bottom, r.bottom);
  const CIntRect pieces[] = {
      {g.left, r.bottom, g.right, g.bottom},
      {g.left, g.top, g.right, r.top},
      {g.left, top, r.left, bottom},
      {r.right, top, g.right, bottom},
  };
  for (const CIntRect& piece : pieces) {
    if (!piece.IsEmpty()) out.push_back(piece);
  }
}

CRectList::CRectList(const CRectList& other) {
  for (const CIntRect& rect : other) Append(rect);
}

CRectList& CRectList::operator=(const CRectList& other) {
  // Without this test a self-assignment would clear the rectangles before copying them.
  if (this != &other) {
    Clear();
    for (const CIntRect& rect : other) Append(rect);
  }
  return *this;
}

CRectList::~CRectList() {
  Clear();
  while (m_firstFree) {
    SNode* next = m_firstFree->next;
    // The first nodes are members of the list itself and must not be deleted.
    if (!IsOwnNode(m_firstFree)) delete m_firstFree;
    m_firstFree = next;
  }
}

int CRectList::Append(const CIntRect& rect) {
  SNode* node = m_firstFree;
  if (node) {
    m_firstFree = node->next;
  } else {
    // m_allocated never falls, so each own node is taken by index once and later comes back only
    // through the free list.
    node = m_allocated < kOwnNodes ? &m_ownNodes[m_allocated] : new SNode;
    ++m_allocated;
  }
  node->rect = rect;
  node->next = nullptr;
  node->previous = m_last;
  if (m_last) {
    m_last->next = node;
  } else {
    m_first = node;
  }
  m_last = node;
  return ++m_count;
}

void CRectList::Clear() {
  if (!m_first) return;
  // The whole chain is hooked in front of the free list in one step. Stale previous links do no
  // harm, since Append sets both links again.
  m_last->next = m_firstFree;
  m_firstFree = m_first;
  m_first = m_last = nullptr;
  m_count = 0;
}

// The neighbours, or the list's ends, are relinked before node->next is reused for the free list.
// A caller walking the list must therefore read next beforehand.
void CRectList::Release(SNode* node) {
  (node->previous ? node->previous->next : m_first) = node->next;
  (node->next ? node->next->previous : m_last) = node->previous;
  node->next = m_firstFree;
  m_firstFree = node;
  --m_count;
}

// Needs non-empty bounds whose sides fit an int. For a width of 1920 and a grid of 16, 1919 >> 6
// is 29 and 1919 >> 7 is 14, so cells are 128 wide.
void CDrawRegion::FitGrid(int grid) {
  // The smallest power-of-two cell sides that fit the bounds into grid x grid cells.
  m_shiftX = m_shiftY = 0;
  while (((m_bounds.right - 1 - m_bounds.left) >> m_shiftX) >= grid) ++m_shiftX;
  while (((m_bounds.bottom - 1 - m_bounds.top) >> m_shiftY) >= grid) ++m_shiftY;
}

void CDrawRegion::BuildIndex() {
  m_indexed = true;
  // A bucket has one bit per rectangle in a uint64_t, so a larger region needs the lists.
  if (m_rects.size() > kMaxIndexed) {
    BuildLists();
    return;
  }
  // A few rectangles are tested one by one faster than through the buckets.
  m_useIndex = m_rects.size() > 4;
  if (!m_useIndex) return;
  m_bounds = CIntRect();
  for (const CIntRect& g : m_rects) UnionRect(m_bounds, m_bounds, g);
  // The bucket arithmetic works in the bounds' own coordinates, which must fit an int.
  if (m_bounds.IsEmpty() || int64_t{m_bounds.right} - m_bounds.left > INT_MAX ||
      int64_t{m_bounds.bottom} - m_bounds.top > INT_MAX) {
    m_useIndex = false;
    return;
  }
  FitGrid(kGrid);
  // A cut makes the region build its index again, so bits of the earlier build must go.
  std::fill(std::begin(m_buckets), std::end(m_buckets), 0);
  for (size_t i = 0; i < m_rects.size(); ++i) {
    const CIntRect& g = m_rects[i];
    if (g.IsEmpty()) continue;
    // Rectangle 3 reaching column 5 of row 2 sets bit 3 of bucket 37.
    ForEachCell(g, [&](int column, int row) { m_buckets[row * kGrid + column] |= uint64_t{1} << i; });
  }
}

void CDrawRegion::BuildLists() {
  m_useIndex = false;
  m_useLists = true;
  m_bounds = CIntRect();
  for (const CIntRect& g : m_rects) UnionRect(m_bounds, m_bounds, g);
  // Pieces of a cut lie inside the rectangle cut, so the bounds hold every later rectangle.
  if (m_bounds.IsEmpty() || int64_t{m_bounds.right} - m_bounds.left > INT_MAX ||
      int64_t{m_bounds.bottom} - m_bounds.top > INT_MAX) {
    m_bounds = CIntRect();
  }
  m_shiftX = m_shiftY = 0;
  if (!m_bounds.IsEmpty()) FitGrid(kListGrid);
  m_columns = m_bounds.IsEmpty() ? 0 : ((m_bounds.right - 1 - m_bounds.left) >> m_shiftX) + 1;
  const int rows = m_bounds.IsEmpty() ? 0 : ((m_bounds.bottom - 1 - m_bounds.top) >> m_shiftY) + 1;
  m_cells.assign(static_cast<size_t>(m_columns * rows), {});
  std::vector<CIntRect> rects;
  // Adding the rectangles again in their old order keeps their numbers, while filling m_marks and
  // the cells in step.
  rects.swap(m_rects);
  m_marks.clear();
  for (const CIntRect& g : rects) AddListed(g);
}

void CDrawRegion::AddListed(const CIntRect& rect) {
  const uint32_t index = static_cast<uint32_t>(m_rects.size());
  m_rects.push_back(rect);
  // Mark 0 means not met yet, as FindOverlaps never uses 0 for a lookup.
  m_marks.push_back(0);
  if (rect.IsEmpty() || m_cells.empty()) return;
  ForEachCell(rect, [&](int column, int row) {
    m_cells[static_cast<size_t>(row * m_columns + column)].push_back(index);
  });
}

void CDrawRegion::FindOverlaps(const CIntRect& rect) {
  m_found.clear();
  if (m_cells.empty() || !RectsOverlap(rect, m_bounds)) return;
  // When the counter wraps, marks of long past lookups could equal new ones and hide rectangles,
  // so all are reset and counting resumes at 1.
  if (++m_mark == 0) {
    std::fill(m_marks.begin(), m_marks.end(), 0);
    m_mark = 1;
  }
  const int firstColumn = (std::max(rect.left, m_bounds.left) - m_bounds.left) >> m_shiftX;
  const int lastColumn = (std::min(rect.right, m_bounds.right) - 1 - m_bounds.left) >> m_shiftX;
  const int firstRow = (std::max(rect.top, m_bounds.top) - m_bounds.top) >> m_shiftY;
  const int lastRow = (std::min(rect.bottom, m_bounds.bottom) - 1 - m_bounds.top) >> m_shiftY;
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int column = firstColumn; column <= lastColumn; ++column) {
      std::vector<uint32_t>& cell = m_cells[static_cast<size_t>(row * m_columns + column)];
      // Rectangles a cut took away leave the list as it is walked.
      size_t kept = 0;
      for (uint32_t index : cell) {
        const CIntRect& g = m_rects[index];
        if (g.IsEmpty()) continue;
        cell[kept++] = index;
        // A rectangle spanning several cells turns up in each of them; the mark lets it be tested
        // and reported once.
        if (m_marks[index] == m_mark) continue;
        m_marks[index] = m_mark;
        if (RectsOverlap(rect, g)) m_found.push_back(index);
      }
      cell.resize(kept);
    }
  }
  // The walk finds rectangles cell by cell; sorting their numbers restores the region's order.
  std::sort(m_found.begin(), m_found.end());
}

void CRectList::AddVisiblePart(bool opaque, CDrawRegion& region, const CIntRect& rect,
                               const CIntRect* clip) {
  if (rect.IsEmpty()) return;
  CIntRect piece = rect;
  if (clip && !ClipRect(piece, piece, *clip)) return;
  // Only an opaque decor shrinks the region, so decors must come front to back for those below to
  // receive just what is left.
  if (opaque) {
    CutOut(region, piece);
  } else {
    AddIntersections(region, piece);
  }
  MergeAdjacent();
}

void CRectList::AddIntersections(CDrawRegion& region, const CIntRect& rect) {
  // A copy of its own, which the appends cannot change: the loop keeps it in registers.
  const CIntRect piece = rect;
  region.ForEachOverlap(piece, [&](const CIntRect& g) {
    CIntRect overlap;
    if (ClipRect(overlap, piece, g)) Append(overlap);
  });
}

void CRectList::CutOut(CDrawRegion& region, const CIntRect& rect) {
  region.Cut(rect, [this](const CIntRect& overlap) { Append(overlap); });
}

void CRectList::MergeAdjacent() {
  if (m_count < 2) return;
  // Passes repeat because a merge can make an earlier rectangle fit. {0, 0, 10, 20} matches
  // neither {10, 0, 20, 10} nor {10, 10, 20, 20}, but once those two have joined, the next pass
  // gives {0, 0, 20, 20}.
  bool merged = true;
  while (merged) {
    merged = false;
    for (SNode* a = m_first; a; a = a->next) {
      if (a->rect.IsEmpty()) continue;
      SNode* b = a->next;
      while (b) {
        // Read before Release, which turns b->next into a free list link.
        SNode* next = b->next;
        const CIntRect& ra = a->rect;
        const CIntRect& rb = b->rect;
        const bool vertical = ra.left == rb.left && ra.right == rb.right &&
                              (ra.top == rb.bottom || ra.bottom == rb.top);
        const bool horizontal = ra.top == rb.top && ra.bottom == rb.bottom &&
                                (ra.left == rb.right || ra.right == rb.left);
        if (vertical || horizontal) {
          // Equal sides and a shared edge make the union exactly the two areas, with no extra
          // pixels.
          UnionRect(a->rect, a->rect, b->rect);
          Release(b);
          merged = true;
        }
        b = next;
      }
    }
  }
}
