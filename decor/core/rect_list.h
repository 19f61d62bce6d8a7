#pragma once
// The rectangle pieces of the redraw pass: the union that ignores empty rectangles, the split of
// a rectangle around another, and CRectList, the list of screen rectangles one decor redraws in
// one pass, which also cuts the still unassigned part of the screen for the decors below an
// opaque one.
//
// Rectangles are integer {left, top, right, bottom}; empty when left >= right or top >= bottom.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "raster/geometry.h"

// out := the smallest rectangle holding a and b. An empty operand is ignored; both empty give
// {0, 0, 0, 0}. out may be a or b.
void UnionRect(CIntRect& out, const CIntRect& a, const CIntRect& b);

// Appends to out the parts of g outside r: g itself when they do not overlap, otherwise the
// non-empty ones of: below r, above r, left of r, right of r (the side pieces span only the
// rows both share).
void SplitRectAround(const CIntRect& g, const CIntRect& r, std::vector<CIntRect>& out);

// True when a and b share pixels. The four comparisons are all made, without a branch each:
// only the answer is worth predicting.
inline bool RectsOverlap(const CIntRect& a, const CIntRect& b) {
  return (a.left < b.right) & (b.left < a.right) & (a.top < b.bottom) & (b.top < a.bottom);
}

// The part of the screen a redraw pass has still to hand out, front to back: disjoint
// rectangles in a fixed order, and an index over them, built when first asked after a change, so
// that each decor's bounds meet only the rectangles near them. Up to 64 rectangles (the frame's
// cell rectangles) the index is a grid of buckets over their bounds, each bucket a bit per
// rectangle that reaches it. Opaque decors cut the region into more pieces than that when many
// of them lie over the changed areas; the index then becomes a grid of lists of rectangle
// numbers, and a cut puts the pieces of each rectangle it meets after the others, leaving an
// empty rectangle in its place.
class CDrawRegion {
 public:
  CDrawRegion() = default;
  explicit CDrawRegion(std::vector<CIntRect> rects)
      : m_rects(std::move(rects)), m_count(m_rects.size()) {}

  bool IsEmpty() const { return m_count == 0; }
  // The rectangles in the region's order; empty ones stand where a cut took a rectangle away.
  const std::vector<CIntRect>& GetRects() const { return m_rects; }
  // The region is the screen's, handed to the top of the tree with the identity transform: each
  // decor's screen box is the same from one such pass to the next until the decor changes
  // (CDecor::IsScreenBoxKept).
  void SetScreenPass() { m_screenPass = true; }
  bool IsScreenPass() const { return m_screenPass; }
  // Calls visit(g) for every region rectangle g that overlaps rect, in the region's order.
  template <class Visit>
  void ForEachOverlap(const CIntRect& rect, Visit&& visit);
  // Takes rect out of the region: calls take(overlap) with its overlap with every region
  // rectangle, in the region's order, and puts that rectangle's parts outside rect in its place.
  template <class Take>
  void Cut(const CIntRect& rect, Take&& take);

 private:
  // Up to 64 rectangles, one bit each; the grid has at most kGrid x kGrid buckets whose sides
  // are powers of two.
  static constexpr int kGrid = 16;
  static constexpr size_t kMaxIndexed = 64;
  // The grid of lists of the larger regions: at most kListGrid x kListGrid cells whose sides are
  // powers of two.
  static constexpr int kListGrid = 32;
  void BuildIndex();
  void BuildLists();
  // Sets the shifts: the smallest power-of-two cell sides that fit m_bounds into grid x grid.
  void FitGrid(int grid);
  // Calls visit(column, row) for every cell the rectangle reaches; it lies inside the bounds.
  template <class Visit>
  void ForEachCell(const CIntRect& rect, Visit&& visit) const {
    const int lastColumn = (rect.right - 1 - m_bounds.left) >> m_shiftX;
    const int lastRow = (rect.bottom - 1 - m_bounds.top) >> m_shiftY;
    for (int row = (rect.top - m_bounds.top) >> m_shiftY; row <= lastRow; ++row) {
      for (int column = (rect.left - m_bounds.left) >> m_shiftX; column <= lastColumn; ++column)
        visit(column, row);
    }
  }
  // The numbers of the rectangles that overlap rect, ascending, into m_found.
  void FindOverlaps(const CIntRect& rect);
  // Appends rect to the region and to the lists of its cells.
  void AddListed(const CIntRect& rect);

  std::vector<CIntRect> m_rects;
  size_t m_count = 0;  // of the rectangles not taken away by a cut
  bool m_indexed = false;
  bool m_useIndex = false;
  bool m_useLists = false;
  bool m_screenPass = false;
  CIntRect m_bounds;
  int m_shiftX = 0;
  int m_shiftY = 0;
  uint64_t m_buckets[kGrid * kGrid] = {};
  // The lists: the rectangle numbers reaching each cell (m_columns a row), the mark of the last
  // lookup that met each rectangle, and the lookup's findings.
  std::vector<std::vector<uint32_t>> m_cells;
  int m_columns = 0;
  std::vector<uint32_t> m_marks;
  uint32_t m_mark = 0;
  std::vector<uint32_t> m_found;
  std::vector<CIntRect> m_pieces;
};

template <class Visit>
void CDrawRegion::ForEachOverlap(const CIntRect& rect, Visit&& visit) {
  if (!m_indexed) BuildIndex();
  if (m_useLists) {
    FindOverlaps(rect);
    for (uint32_t index : m_found) visit(m_rects[index]);
    return;
  }
  if (!m_useIndex) {
    for (const CIntRect& g : m_rects) {
      if (RectsOverlap(rect, g)) visit(g);
    }
    return;
  }
  if (!RectsOverlap(rect, m_bounds)) return;
  const int firstColumn = (std::max(rect.left, m_bounds.left) - m_bounds.left) >> m_shiftX;
  const int lastColumn = (std::min(rect.right, m_bounds.right) - 1 - m_bounds.left) >> m_shiftX;
  const int firstRow = (std::max(rect.top, m_bounds.top) - m_bounds.top) >> m_shiftY;
  const int lastRow = (std::min(rect.bottom, m_bounds.bottom) - 1 - m_bounds.top) >> m_shiftY;
  uint64_t candidates = 0;
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int column = firstColumn; column <= lastColumn; ++column)
      candidates |= m_buckets[row * kGrid + column];
  }
  // Lowest bit first: the region's order.
  while (candidates != 0) {
    const CIntRect& g = m_rects[__builtin_ctzll(candidates)];
    candidates &= candidates - 1;
    if (RectsOverlap(rect, g)) visit(g);
  }
}

template <class Take>
void CDrawRegion::Cut(const CIntRect& rect, Take&& take) {
  if (!m_indexed) BuildIndex();
  if (m_useLists) {
    FindOverlaps(rect);
    for (uint32_t index : m_found) {
      const CIntRect g = m_rects[index];
      take(CIntRect(std::max(g.left, rect.left), std::max(g.top, rect.top),
                    std::min(g.right, rect.right), std::min(g.bottom, rect.bottom)));
      m_rects[index] = CIntRect();
      --m_count;
      m_pieces.clear();
      SplitRectAround(g, rect, m_pieces);
      for (const CIntRect& piece : m_pieces) AddListed(piece);
    }
    return;
  }
  std::vector<CIntRect> outside;
  outside.reserve(m_rects.size() + 4);
  bool cut = false;
  for (const CIntRect& g : m_rects) {
    if (!RectsOverlap(rect, g)) {
      outside.push_back(g);
      continue;
    }
    SplitRectAround(g, rect, outside);
    take(CIntRect(std::max(g.left, rect.left), std::max(g.top, rect.top),
                  std::min(g.right, rect.right), std::min(g.bottom, rect.bottom)));
    cut = true;
  }
  // Untouched, the region keeps its index.
  if (!cut) return;
  m_rects.swap(outside);
  m_count = m_rects.size();
  m_indexed = false;
}

class CRectList {
  struct SNode {
    SNode* next = nullptr;
    SNode* previous = nullptr;
    CIntRect rect;
  };

 public:
  CRectList() = default;
  // A copy holds the same rectangles in the same order; its free list starts empty.
  CRectList(const CRectList& other);
  CRectList& operator=(const CRectList& other);
  ~CRectList();

  // Stores the rectangle last, in a node taken from the free list when there is one, else in one
  // of the list's own nodes while one is unused, else in a new one. Returns the number of
  // rectangles.
  int Append(const CIntRect& rect);
  // Moves every node to the free list.
  void Clear();
  int GetCount() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }
  // Nodes ever allocated, the list's own ones included: the list's high-water mark.
  int GetAllocated() const { return m_allocated; }

  // The share of rect (clipped by clip when given) in the region: an opaque rectangle takes its
  // overlap with every region rectangle and cuts itself out of the region; another only takes
  // the overlaps. Neighbouring pieces are merged afterwards.
  void AddVisiblePart(bool opaque, CDrawRegion& region, const CIntRect& rect, const CIntRect* clip);
  // Appends the non-empty intersection of rect with each region rectangle, in region order.
  void AddIntersections(CDrawRegion& region, const CIntRect& rect);
  // As AddIntersections, and the region loses rect: each region rectangle is replaced by its
  // parts outside rect.
  void CutOut(CDrawRegion& region, const CIntRect& rect);
  // Joins rectangles of equal left and right that touch vertically and rectangles of equal top
  // and bottom that touch horizontally, in passes until nothing joins.
  void MergeAdjacent();

  class CIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = CIntRect;
    using difference_type = std::ptrdiff_t;
    using pointer = const CIntRect*;
    using reference = const CIntRect&;

    CIterator() = default;
    explicit CIterator(const SNode* node) : m_node(node) {}
    const CIntRect& operator*() const { return m_node->rect; }
    CIterator& operator++() {
      m_node = m_node->next;
      return *this;
    }
    CIterator operator++(int) {
      CIterator before = *this;
      m_node = m_node->next;
      return before;
    }
    bool operator==(const CIterator& other) const { return m_node == other.m_node; }

   private:
    const SNode* m_node = nullptr;
  };
  CIterator begin() const { return CIterator(m_first); }
  CIterator end() const { return CIterator(nullptr); }

 private:
  // The nodes the list holds in itself: a decor redraws few rectangles in a pass, and keeping them
  // beside the list spares the frame's walks a memory access of their own per decor.
  static constexpr int kOwnNodes = 2;

  // Unlinks the node and puts it on the free list.
  void Release(SNode* node);
  bool IsOwnNode(const SNode* node) const {
    for (const SNode& own : m_ownNodes) {
      if (node == &own) return true;
    }
    return false;
  }

  SNode m_ownNodes[kOwnNodes];
  SNode* m_first = nullptr;
  SNode* m_last = nullptr;
  SNode* m_firstFree = nullptr;
  int m_count = 0;
  int m_allocated = 0;
};
