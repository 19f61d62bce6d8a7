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
// rectangles in a fixed order, and an index over them. The index is a grid of buckets over the
// rectangles' bounds, each bucket a bit per rectangle that reaches it; it is built when first
// asked after a change, so that each decor's bounds meet only the rectangles near them instead
// of every one of the frame's up to 64 cell rectangles.
class CDrawRegion {
 public:
  CDrawRegion() = default;
  explicit CDrawRegion(std::vector<CIntRect> rects) : m_rects(std::move(rects)) {}

  bool IsEmpty() const { return m_rects.empty(); }
  const std::vector<CIntRect>& GetRects() const { return m_rects; }
  // The region is the screen's, handed to the top of the tree with the identity transform: each
  // decor's screen box is the same from one such pass to the next until the decor changes
  // (CDecor::IsScreenBoxKept).
  void SetScreenPass() { m_screenPass = true; }
  bool IsScreenPass() const { return m_screenPass; }
  // Puts rects in place of the region's rectangles (and the old ones into rects).
  void Swap(std::vector<CIntRect>& rects) {
    m_rects.swap(rects);
    m_indexed = false;
  }
  // Calls visit(g) for every region rectangle g that overlaps rect, in the region's order.
  template <class Visit>
  void ForEachOverlap(const CIntRect& rect, Visit&& visit);

 private:
  // Up to 64 rectangles, one bit each; the grid has at most kGrid x kGrid buckets whose sides
  // are powers of two.
  static constexpr int kGrid = 16;
  static constexpr size_t kMaxIndexed = 64;
  void BuildIndex();

  std::vector<CIntRect> m_rects;
  bool m_indexed = false;
  bool m_useIndex = false;
  bool m_screenPass = false;
  CIntRect m_bounds;
  int m_shiftX = 0;
  int m_shiftY = 0;
  uint64_t m_buckets[kGrid * kGrid] = {};
};

template <class Visit>
void CDrawRegion::ForEachOverlap(const CIntRect& rect, Visit&& visit) {
  if (!m_indexed) BuildIndex();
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
