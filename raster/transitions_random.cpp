// The random effects of the transition renderer: shaking lines and blocks, scratched edges,
// dithered and shaved dissolves and random slashes. Their patterns come from the renderer's
// own generator, seeded every frame from the seed word and the progress, so a frame depends on
// nothing else. The Shake effects start with BeginFrame, all others with BeginFrameUnlessDone.
//
// Effects that walk cells outside the visible window advance the generator by as many values
// as a drawn cell takes, so a partial redraw gives the same pattern as a full one.
//
// Notation: w, h the image size, p the progress; Next is a 31-bit value of the generator.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster/surface.h"
#include "raster/transitions_common.h"

using transitions::Trunc;

namespace {

// The mixing threshold of the dissolves: a value v & 65535 survives while above it.
int DissolveThreshold(double p) { return Trunc(p * 65535); }

// x / n and x % n for 0 <= x < 2^31 and 0 < n < 2^31 by one multiplication: with
// m = floor (2^62 / n) + 1 = (2^62 + e) / n, 0 < e <= n, the excess x e / (n 2^62) of x m / 2^62
// over x / n stays below 1 / n (x e < 2^62), so (x m) >> 62 is the integer quotient.
class CDivisor {
 public:
  explicit CDivisor(int n)
      : m_n(static_cast<std::uint64_t>(n)), m_m((std::uint64_t{1} << 62) / m_n + 1) {}
  int Remainder(int x) const {
    const auto q = static_cast<std::uint64_t>(
        (static_cast<unsigned __int128>(static_cast<std::uint64_t>(x)) * m_m) >> 62);
    return static_cast<int>(static_cast<std::uint64_t>(x) - q * m_n);
  }

 private:
  std::uint64_t m_n;
  std::uint64_t m_m;
};

// Cells moved in from the image's top or left edge land at most 15 pixels in (the largest
// shift), 4 pixels wide: every grid cell they can overlap starts less than this far from it.
constexpr int kShakeEdgeReach = 15 + 4 + 1;

}  // namespace

// ---- Shake ----------------------------------------------------------------------------------

void CTransitionRenderer::ShakeLines(double p, bool vertical) {
  Seed(p);
  const int o = Trunc(p * 64 + 1);
  const int count = vertical ? m_width : m_height;
  const int* draws = Draws(count);
  // Columns land on their own column, at most o rows away: without smoothing they are gathered
  // in one batch.
  if (vertical && !m_smooth && m_src != nullptr &&
      BeginBatch(true, CIntRect(0, -o, m_width, m_height + o))) {
    for (int x = std::max(m_window.left, 0); x < std::min(m_window.right, m_width); ++x) {
      const int shift = draws[x] % o - o / 2;
      AddCopiedColumn(x, shift, shift + m_height, m_originX + x, m_originY);
    }
    EndBatch();
    return;
  }
  for (int i = 0; i < count; ++i) DrawRowOrColumnShifted(i, draws[i] % o - o / 2, vertical);
}

VELMORA_DEFINE_EFFECT(ShakeHLine, BeginFrame, ShakeLines(p, false))
VELMORA_DEFINE_EFFECT(ShakeVLine, BeginFrame, ShakeLines(p, true))

void CTransitionRenderer::ShakeRect(VELMORA_ARGS) {
  VELMORA_EFFECT_BEGIN(BeginFrame);
  Seed(p);
  const int l = Trunc(p * 15);
  const int spread = 2 * l + 1;
  const CDivisor spreadDivisor(spread);
  const int cellsPerRow = (w + 3) / 4;
  // Cells land on grid places, the last ones partly beyond the image's right and bottom edges.
  const bool batched = BeginBatch(true, CIntRect(0, 0, 4 * cellsPerRow, 4 * ((h + 3) / 4)));
  // Nearly every cell is copied as it comes (see ShakenCellsCopiedAtOnce); the others are
  // collected and drawn by DrawMovedCells.
  const CIntRect copied = batched ? ShakenCellsCopiedAtOnce(l) : CIntRect();
  m_cells.clear();
  for (int y = 0; y < h; y += 4) {
    const int* draws = Draws(2 * cellsPerRow);  // two per cell, drawn even for unseen cells
    const bool rowOutside = y + l + 4 < m_visible.top || m_visible.bottom < y - l;
    if (rowOutside) continue;
    const auto shift = [&](int k, int axis) {
      return spreadDivisor.Remainder(draws[2 * k + axis]) - l;
    };
    // Cells k in [firstCopied, endCopied) of this row are copied at once.
    int firstCopied = cellsPerRow;
    int endCopied = cellsPerRow;
    if (y >= copied.top && y + 4 <= copied.bottom && copied.right - copied.left >= 4) {
      firstCopied = (copied.left + 3) / 4;
      endCopied = std::max(firstCopied, (copied.right - 4) / 4 + 1);
    }
    const auto collect = [&](int k) {
      const int x = 4 * k;
      if (x + l + 4 < m_visible.left || m_visible.right < x - l) return;
      const int dx = shift(k, 0);
      const int dy = shift(k, 1);
      CMovedCell moved{x, y, CIntRect(x + dx, y + dy, x + dx + 4, y + dy + 4)};
      CIntRect& cell = moved.cell;
      if (cell.left < 0) {
        moved.x = x - cell.left;
        cell.left = 0;
        cell.right = 4;
      }
      if (cell.top < 0) {
        moved.y = y - cell.top;
        cell.top = 0;
        cell.bottom = 4;
      }
      cell.right = std::min(cell.right, w);
      cell.bottom = std::min(cell.bottom, h);
      if (!cell.IsEmpty()) m_cells.push_back(moved);
    };
    for (int k = 0; k < firstCopied; ++k) collect(k);
    if (firstCopied < endCopied) {
      const int count = endCopied - firstCopied;
      const std::ptrdiff_t pitch = m_src->GetWidth();
      m_cellOffsets.resize(static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i) {
        m_cellOffsets[i] = shift(firstCopied + i, 1) * pitch + shift(firstCopied + i, 0);
      }
      CopyShakenCells(y, 4 * firstCopied, m_cellOffsets.data(), count);
    }
    for (int k = endCopied; k < cellsPerRow; ++k) collect(k);
  }
  DrawMovedCells(batched);
}

// count whole cells side by side from image column x of grid row y, cell i taking the picture's
// cell offsets[i] pixels from its place: gathered line by line, each line left to right.
void CTransitionRenderer::CopyShakenCells(int y, int x, const std::ptrdiff_t* offsets, int count) {
  const CGatherRow to = GatherRow(y);
  const CCellCopy pitches = CellCopy();
  const std::uint32_t* from = ImageAt(x, y);
  std::uint32_t* out = to.pixels + (x - to.base);
  for (int line = 0; line < 4; ++line, from += pitches.from, out += pitches.to) {
    for (int i = 0; i < count; ++i) {
      std::memcpy(out + 4 * i, from + 4 * i + offsets[i], 4 * sizeof(std::uint32_t));
    }
    if (to.keep != nullptr) {
      std::memset(to.keep + line * pitches.marks + (x - to.base), 1, 4 * std::size_t(count));
    }
  }
}

// The grid places (image coordinates; a cell at (x, y) inside it covers x .. x + 3,
// y .. y + 3) where a gathering batch copies a shaken cell as it comes: whatever its shift of at
// most `shift` pixels, the cell is whole, inside the image and the source surface, and lands on
// its own place where the batch gathers, away from the image's top and left edges, so no other
// cell overlaps it (see DrawMovedCells). Empty when the batch does not gather.
CIntRect CTransitionRenderer::ShakenCellsCopiedAtOnce(int shift) const {
  if (!m_gathered) return CIntRect();
  const CIntRect inside = WholeCellArea();
  const CIntRect surface(-m_originX, -m_originY, m_src->GetWidth() - m_originX,
                         m_src->GetHeight() - m_originY);
  return CIntRect(std::max({kShakeEdgeReach, inside.left, surface.left + shift}),
                  std::max({kShakeEdgeReach, inside.top, surface.top + shift}),
                  std::min({inside.right, surface.right - shift, m_width - shift}),
                  std::min({inside.bottom, surface.bottom - shift, m_height - shift}));
}

// Where a gathering batch's whole cells may land: the window, and gathered straight into the
// destination, the area the drawing would cover.
CIntRect CTransitionRenderer::WholeCellArea() const {
  CIntRect inside = m_window;
  if (m_direct) {
    CIntRect area = m_area;
    area.OffsetIntRect(-static_cast<int>(m_transform.matrix.m20),
                       -static_cast<int>(m_transform.matrix.m21));
    if (!ClipRect(inside, inside, area)) inside = CIntRect();
  }
  return inside;
}

CTransitionRenderer::CCellCopy CTransitionRenderer::CellCopy() const {
  return {m_src->GetWidth(), m_direct ? m_dst->GetWidth() : m_scratch->GetWidth(),
          m_window.Width()};
}

void CTransitionRenderer::CCellCopy::Copy(const CGatherRow& row, int x,
                                          const std::uint32_t* pixels) const {
  std::uint32_t* out = row.pixels + (x - row.base);
  for (int line = 0; line < 4; ++line, out += to, pixels += from) {
    std::memcpy(out, pixels, 4 * sizeof(std::uint32_t));
  }
  if (row.keep == nullptr) return;
  std::uint8_t* keep = row.keep + (x - row.base);
  for (int line = 0; line < 4; ++line, keep += marks) std::memset(keep, 1, 4);
}

// Draws the collected cells in order (batched: in the batch ShakeRect began, which it ends).
// A batch whose drawing copies gathers every cell straight into the destination, in order, so a
// later cell overwrites an earlier one as its draw would. Otherwise cells whose destination no
// other cell touches are gathered and drawn together; the few that overlap (only cells moved in
// from the image's top or left edge do) are drawn one by one afterwards, in their order, which
// gives the same pixels since no gathered pixel lies under them.
void CTransitionRenderer::DrawMovedCells(bool batched) {
  if (!batched) {
    for (const CMovedCell& c : m_cells) {
      DrawPart(c.x, c.y, SourceRect(c.cell.left, c.cell.top, c.cell.Width(), c.cell.Height()));
    }
    return;
  }
  if (m_direct) {
    m_overlapping.assign(m_cells.size(), 0);
    GatherMovedCells();
    EndBatch();
    return;
  }
  // Only cells moved in from the image's top or left edge land off their grid place: at most 15
  // pixels in (the largest shift), 4 pixels wide, so every cell they can overlap starts within
  // kShakeEdgeReach pixels of that edge. Overlaps are looked for among the cells within that
  // band, with coverage counts (saturating at 2) over the window; the marks of cells already
  // copied lie outside the band and are left alone.
  // Each row of a cell's destination in the window, at most 4 mask bytes, is taken as one word (the
  // first byte lowest, missing bytes 0) and replaced by update(word, found).
  const int stride = m_window.Width();
  const auto forEachRow = [&](const CMovedCell& c, auto update) {
    const CIntRect target(std::max(c.x, m_window.left), std::max(c.y, m_window.top),
                          std::min(c.x + c.cell.Width(), m_window.right),
                          std::min(c.y + c.cell.Height(), m_window.bottom));
    const int count = target.Width();
    bool found = false;
    for (int row = target.top; row < target.bottom; ++row) {
      std::uint8_t* bytes = m_mask.data() + static_cast<std::size_t>(row - m_window.top) * stride +
                            (target.left - m_window.left);
      std::uint32_t word = 0;
      if (count == 4) {
        std::memcpy(&word, bytes, 4);
        word = update(word, found);
        std::memcpy(bytes, &word, 4);
        continue;
      }
      for (int i = 0; i < count; ++i) word |= std::uint32_t{bytes[i]} << (8 * i);
      word = update(word, found);
      for (int i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
    return found;
  };
  constexpr std::uint32_t kOnes = 0x01010101u;
  m_nearEdge.clear();
  for (std::size_t i = 0; i < m_cells.size(); ++i) {
    if (m_cells[i].x < kShakeEdgeReach || m_cells[i].y < kShakeEdgeReach) m_nearEdge.push_back(i);
  }
  // Counts n of 0, 1 or 2 per byte: n + 1 - (n >> 1) counts one more, saturating at 2.
  for (std::size_t i : m_nearEdge) {
    forEachRow(m_cells[i], [](std::uint32_t n, bool&) { return n + kOnes - ((n >> 1) & kOnes); });
  }
  m_overlapping.assign(m_cells.size(), 0);
  for (std::size_t i : m_nearEdge) {
    m_overlapping[i] = forEachRow(m_cells[i], [](std::uint32_t n, bool& found) {
      found |= (n & (2 * kOnes)) != 0;  // a count of 2
      return n;
    });
  }
  // The mask now holds counts near the edges; clear them before gathering.
  for (std::size_t i : m_nearEdge) forEachRow(m_cells[i], [](std::uint32_t, bool&) { return 0u; });
  GatherMovedCells();
  EndBatch();
  for (std::size_t i = 0; i < m_cells.size(); ++i) {
    if (m_overlapping[i] == 0) continue;
    const CMovedCell& c = m_cells[i];
    DrawPart(c.x, c.y, SourceRect(c.cell.left, c.cell.top, c.cell.Width(), c.cell.Height()));
  }
}

// Gathers the collected cells not overlapping any other: whole 4 x 4 cells landing on their
// grid place, inside the source and the gathered area, by four 16-byte copies; the others
// through GatherCell.
void CTransitionRenderer::GatherMovedCells() {
  if (!m_gathered) {  // a colour rectangle: the cells mark the mask only
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
      if (m_overlapping[i] == 0) GatherCell(m_cells[i].x, m_cells[i].y, m_cells[i].cell);
    }
    return;
  }
  const CIntRect inside = WholeCellArea();
  const CIntRect surface(-m_originX, -m_originY, m_src->GetWidth() - m_originX,
                         m_src->GetHeight() - m_originY);
  const CCellCopy pitches = CellCopy();
  int rowY = m_window.top - 1;
  CGatherRow to{};
  for (std::size_t i = 0; i < m_cells.size(); ++i) {
    if (m_overlapping[i] != 0) continue;
    const CMovedCell& c = m_cells[i];
    const bool whole = c.x % 4 == 0 && c.y % 4 == 0 && c.cell.Width() == 4 &&
                       c.cell.Height() == 4 && c.x >= inside.left && c.y >= inside.top &&
                       c.x + 4 <= inside.right && c.y + 4 <= inside.bottom &&
                       c.cell.left >= surface.left && c.cell.top >= surface.top &&
                       c.cell.right <= surface.right && c.cell.bottom <= surface.bottom;
    if (!whole) {
      GatherCell(c.x, c.y, c.cell);
      continue;
    }
    if (c.y != rowY) {  // cells come a grid row at a time
      rowY = c.y;
      to = GatherRow(rowY);
    }
    pitches.Copy(to, c.x, ImageAt(c.cell.left, c.cell.top));
  }
}

// ---- Scratch: the picture cut back behind a 64-line band of torn lines ------------------------

namespace {

// The sideways tear of band line k: (+-1) x (r % 10) x span / 10 / (64 - k) / 4, evaluated left
// to right in integers.
int TearShift(CRandomMT& random, int k, int span) {
  const int s = random.Next();
  const int r = random.Next();
  const int sign = s % 2 == 1 ? -1 : 1;
  return sign * (r % 10) * span / 10 / (64 - k) / 4;
}

}  // namespace

// Up and Left: the kept part shrinks toward the start; band line e - 64 + k is torn when
// Next % 64 < k.
void CTransitionRenderer::ScratchBack(double p, bool vertical) {
  Seed(p);
  const int size = vertical ? m_width : m_height;
  const int e = Trunc((1 - p) * (size + 64));
  if (vertical) {
    DrawRect(0, 0, e - 64, m_height);
  } else {
    DrawRect(0, 0, m_width, e - 64);
  }
  for (int k = 0; k < 64; ++k) {
    const int i = e - 64 + k;
    if (i < 0 || i >= size) continue;
    if (m_random.Next() % 64 < k) {
      DrawRowOrColumnShifted(i, TearShift(m_random, k, m_width), vertical);
    } else {
      DrawRowOrColumn(i, vertical);
    }
  }
}

// Down and Right: the kept part shrinks toward the end; band line e - k is torn when
// k > Next % 64.
void CTransitionRenderer::ScratchForward(double p, bool vertical) {
  Seed(p);
  const int size = vertical ? m_width : m_height;
  const int e = Trunc(p * (size + 64));
  if (vertical) {
    DrawRect(e + 1, 0, m_width - e - 1, m_height);
  } else {
    DrawRect(0, e + 1, m_width, m_height - e - 1);
  }
  for (int k = 0; k < 64; ++k) {
    const int i = e - k;
    if (i < 0 || i >= size) continue;
    if (k > m_random.Next() % 64) {
      DrawRowOrColumnShifted(i, TearShift(m_random, k, vertical ? m_height : m_width), vertical);
    } else {
      DrawRowOrColumn(i, vertical);
    }
  }
}

VELMORA_DEFINE_EFFECT(ScratchUp, BeginFrameUnlessDone, ScratchBack(p, false))
VELMORA_DEFINE_EFFECT(ScratchDown, BeginFrameUnlessDone, ScratchForward(p, false))
VELMORA_DEFINE_EFFECT(ScratchLeft, BeginFrameUnlessDone, ScratchBack(p, true))
VELMORA_DEFINE_EFFECT(ScratchRight, BeginFrameUnlessDone, ScratchForward(p, true))

// ---- Dither: single pixels dropped as the progress rises --------------------------------------

void CTransitionRenderer::DitherRegular(VELMORA_ARGS) {
  VELMORA_EFFECT_BEGIN(BeginFrameUnlessDone);
  static constexpr int kOrder[16] = {0, 8, 3, 11, 12, 4, 15, 7, 2, 10, 1, 9, 14, 6, 13, 5};
  const int limit = Trunc(p * 256);
  const bool batched = BeginBatch();
  m_keep.resize(static_cast<std::size_t>(m_visible.Width()));
  for (int y = m_visible.top; y < m_visible.bottom; ++y) {
    // The threshold repeats every 16 columns: one period, then copied along the row.
    std::uint8_t period[16];
    for (int x = 0; x < 16; ++x) {
      const int threshold =
          16 * kOrder[(y & 3) * 4 + (x & 3)] + kOrder[((x >> 2) & 3) + ((y >> 2) & 3)];
      period[x] = threshold > limit ? 1 : 0;
    }
    for (int x = m_visible.left; x < m_visible.right; ++x) {
      m_keep[static_cast<std::size_t>(x - m_visible.left)] = period[x & 15];
    }
    DrawDotsWhere(y, batched);
  }
  EndBatch();
}

void CTransitionRenderer::DitherRandom(VELMORA_ARGS) {
  VELMORA_EFFECT_BEGIN(BeginFrameUnlessDone);
  Seed(p);
  const int limit = DissolveThreshold(p);
  const bool batched = BeginBatch();
  const int width = m_visible.Width();
  m_keep.resize(static_cast<std::size_t>(width));
  for (int y = m_visible.top; y < m_visible.bottom; ++y) {
    const int* draws = Draws(width);
    std::uint8_t* keep = m_keep.data();
    for (int i = 0; i < width; ++i) keep[i] = (draws[i] & 65535) > limit ? 1 : 0;
    DrawDotsWhere(y, batched);
  }
  EndBatch();
}

// The dots of visible row y kept in m_keep (entry i: column visible left + i): the row at once
// in a batch, dot by dot otherwise.
void CTransitionRenderer::DrawDotsWhere(int y, bool batched) {
  if (batched) {
    DrawRowWhere(y, m_keep.data());
    return;
  }
  for (int x = m_visible.left; x < m_visible.right; ++x) {
    if (m_keep[static_cast<std::size_t>(x - m_visible.left)] != 0) DrawDot(x, y);
  }
}

// ---- Shave: 4 x 2 cells dropped at random, everywhere, in a band or in a ring -----------------

// One row of 4 x 2 cells from x = 0, each kept where keep[k] is set: marked at once in a batch,
// drawn one by one otherwise.
void CTransitionRenderer::DrawCellRow(int y, const std::uint8_t* keep, int cells, bool batched) {
  if (batched) {
    MarkCells(y, 2, 4, keep, cells);
    return;
  }
  for (int k = 0; k < cells; ++k) {
    if (keep[k] != 0) DrawRect(4 * k, y, 4, 2);
  }
}

// The cells of the cell row at y that reach the visible window, k in [first, end) (none when
// the row does not): cell k at x = 4k unless x + 4 < left or right < x, the row unless
// y + 2 < top or bottom < y. The others are not drawn, though their values are drawn all the same.
void CTransitionRenderer::VisibleCells(int y, int cells, int& first, int& end) const {
  first = 0;
  end = 0;
  if (y + 2 < m_visible.top || m_visible.bottom < y) return;
  // x + 4 >= left for k >= ceil((left - 4) / 4) = floor((left - 1) / 4) (left >= 0); x <= right
  // for k <= floor(right / 4).
  first = (std::max(m_visible.left, 1) - 1) / 4;
  end = std::min(cells, m_visible.right / 4 + 1);
}

void CTransitionRenderer::ShaveAll(VELMORA_ARGS) {
  VELMORA_EFFECT_BEGIN(BeginFrameUnlessDone);
  Seed(p);
  const int limit = DissolveThreshold(p);
  const bool batched = BeginBatch();
  const int cells = (w + 3) / 4;
  m_keep.resize(static_cast<std::size_t>(cells));
  for (int y = 0; y < h; y += 2) {
    const int* draws = Draws(cells);
    int first = 0;
    int end = 0;
    VisibleCells(y, cells, first, end);
    std::fill(m_keep.begin(), m_keep.end(), std::uint8_t{0});
    for (int k = first; k < end; ++k) m_keep[k] = (draws[k] & 65535) > limit ? 1 : 0;
    DrawCellRow(y, m_keep.data(), cells, batched);
  }
  EndBatch();
}

// Up and Down move a ragged band of 126 rows; Left and Right one of 126 columns. m is a line's
// distance past the band's edge, counted from the far edge (the band moves toward the start:
// Up, Left) or from the start (it moves toward the far edge: Down, Right). m > 126 keeps the
// whole line pair (or column strip), 0 < m <= 126 keeps cells at random, m <= 0 nothing.
void CTransitionRenderer::ShaveBand(double p, bool vertical, bool towardFarEdge) {
  Seed(p);
  const int size = vertical ? m_width : m_height;
  const int b = Trunc(p * (size + 127) - 127);
  const bool batched = BeginBatch();
  const int strips = m_width / 4 + 1;     // columns of cells, x = 0, 4, .., m_width
  const int cellRows = m_height / 2 + 1;  // rows of cells, y = 0, 2, .., m_height
  if (!vertical) {
    m_keep.resize(static_cast<std::size_t>(strips));
    for (int y = 0; y <= m_height; y += 2) {
      const int m = towardFarEdge ? y - b : m_height - y - b;
      if (m > 126) {
        DrawRect(m_visible.left, y, m_visible.Width(), 2);
      } else if (m > 0) {
        const int* draws = Draws(strips);
        for (int k = 0; k < strips; ++k) m_keep[k] = (draws[k] & 127) < m ? 1 : 0;
        DrawCellRow(y, m_keep.data(), strips, batched);
      }
    }
    EndBatch();
    return;
  }
  // Column strips draw their cells top to bottom, strip after strip; the cells are collected
  // in that order, then marked row by row. keep[row x strips + strip].
  m_keep.assign(static_cast<std::size_t>(strips) * cellRows, 0);
  for (int k = 0; k < strips; ++k) {
    const int x = 4 * k;
    const int m = towardFarEdge ? x - b : m_width - x - b;
    if (m > 126) {
      if (!batched) DrawRect(x, m_visible.top, 4, m_visible.Height());
      for (int row = 0; row < cellRows; ++row) m_keep[row * strips + k] = 1;
    } else if (m > 0) {
      const int* draws = Draws(cellRows);
      for (int row = 0; row < cellRows; ++row) {
        const bool kept = m >= (draws[row] & 127);
        if (kept && !batched) DrawRect(x, 2 * row, 4, 2);
        m_keep[row * strips + k] = kept ? 1 : 0;
      }
    }
  }
  if (batched) {
    for (int row = 0; row < cellRows; ++row) {
      MarkCells(2 * row, 2, 4, &m_keep[static_cast<std::size_t>(row) * strips], strips);
    }
  }
  EndBatch();
}

VELMORA_DEFINE_EFFECT(ShaveUp, BeginFrameUnlessDone, ShaveBand(p, false, false))
VELMORA_DEFINE_EFFECT(ShaveDown, BeginFrameUnlessDone, ShaveBand(p, false, true))
VELMORA_DEFINE_EFFECT(ShaveLeft, BeginFrameUnlessDone, ShaveBand(p, true, false))
VELMORA_DEFINE_EFFECT(ShaveRight, BeginFrameUnlessDone, ShaveBand(p, true, true))

namespace {

// r <= radius - hypot (dx, dy), evaluated in doubles as written. Far from the edge (the distance
// at least 1 away from radius - r) the integer comparison of the squared distance decides, as
// hypot and the subtraction stay far closer than 1 to the exact values; near it, the doubles.
bool InsideEdge(std::int64_t dx, std::int64_t dy, int radius, int r) {
  const std::int64_t limit = std::int64_t{radius} - r;
  const std::int64_t d2 = dx * dx + dy * dy;
  if (limit >= 1 && d2 <= (limit - 1) * (limit - 1)) return true;
  if (limit < -1 || d2 >= (limit + 1) * (limit + 1)) return false;
  const double edge = radius - std::hypot(static_cast<double>(dx), static_cast<double>(dy));
  return r <= edge;
}

}  // namespace

// A disc about the centre with a random ragged edge band (hole false: the disc is kept and
// shrinks; hole true: the disc is removed and grows). Cell (x, y) with a random r in 0..255 lies
// inside the band's edge when r <= radius - hypot (2x - w, 2y - h).
void CTransitionRenderer::ShaveRing(double p, bool hole) {
  Seed(p);
  const int w = m_width;
  const int h = m_height;
  const int reach = Trunc(std::hypot(w, h) + 255);
  const int radius = hole ? Trunc(p * reach) : Trunc(reach * (1 - p));
  const bool batched = BeginBatch();
  const int cells = w / 4 + 1;
  m_keep.resize(static_cast<std::size_t>(cells));
  for (int y = 0; y <= h; y += 2) {
    const int* draws = Draws(cells);
    int first = 0;
    int end = 0;
    VisibleCells(y, cells, first, end);
    std::fill(m_keep.begin(), m_keep.end(), std::uint8_t{0});
    for (int k = first; k < end; ++k) {
      const int r = draws[k] & 255;
      const bool inside = InsideEdge(2 * 4 * k - w, 2 * y - h, radius, r);
      m_keep[k] = inside != hole ? 1 : 0;
    }
    DrawCellRow(y, m_keep.data(), cells, batched);
  }
  EndBatch();
}

VELMORA_DEFINE_EFFECT(ShaveCircle, BeginFrameUnlessDone, ShaveRing(p, false))
VELMORA_DEFINE_EFFECT(ShaveHole, BeginFrameUnlessDone, ShaveRing(p, true))

// ---- Slash: whole lines dropped, the same lines in every frame ---------------------------------

void CTransitionRenderer::Slash(double p, bool vertical) {
  m_random.Seed(m_seedWord);
  const int limit = DissolveThreshold(p);
  if (vertical) {
    m_columns.resize(static_cast<std::size_t>(m_width));
    for (auto& drawn : m_columns) drawn = (m_random.Next() & 65535) > limit ? 1 : 0;
    DrawMarkedColumns();
    return;
  }
  BeginBatch();
  for (int y = 0; y < m_height; ++y) {
    if ((m_random.Next() & 65535) > limit) DrawRow(y);
  }
  EndBatch();
}

VELMORA_DEFINE_EFFECT(SlashH, BeginFrameUnlessDone, Slash(p, false))
VELMORA_DEFINE_EFFECT(SlashV, BeginFrameUnlessDone, Slash(p, true))
