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

#include "raster/transitions_common.h"

using transitions::Trunc;

namespace {

// The mixing threshold of the dissolves: a value v & 65535 survives while above it.
int DissolveThreshold(double p) { return Trunc(p * 65535); }

}  // namespace

// ---- Shake ----------------------------------------------------------------------------------

void CTransitionRenderer::ShakeLines(double p, bool vertical) {
  Seed(p);
  const int o = Trunc(p * 64 + 1);
  const int count = vertical ? m_width : m_height;
  for (int i = 0; i < count; ++i) {
    DrawRowOrColumnShifted(i, m_random.Next() % o - o / 2, vertical);
  }
}

VELMORA_DEFINE_EFFECT(ShakeHLine, BeginFrame, ShakeLines(p, false))
VELMORA_DEFINE_EFFECT(ShakeVLine, BeginFrame, ShakeLines(p, true))

void CTransitionRenderer::ShakeRect(VELMORA_ARGS) {
  VELMORA_EFFECT_BEGIN(BeginFrame);
  Seed(p);
  const int l = Trunc(p * 15);
  const int spread = 2 * l + 1;
  m_cells.clear();
  for (int y = 0; y < h; y += 4) {
    const bool rowOutside = y + l + 4 < m_visible.top || m_visible.bottom < y - l;
    for (int x = 0; x < w; x += 4) {
      if (rowOutside || x + l + 4 < m_visible.left || m_visible.right < x - l) {
        m_random.Skip();
        m_random.Skip();
        continue;
      }
      const int dx = m_random.Next() % spread - l;
      const int dy = m_random.Next() % spread - l;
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
    }
  }
  DrawMovedCells();
}

// Draws the collected cells in order. Cells whose destination no other cell touches are
// gathered and drawn together; the few that overlap (only cells moved in from the image's
// top or left edge do) are drawn one by one afterwards, in their order, which gives the same
// pixels since no gathered pixel lies under them.
void CTransitionRenderer::DrawMovedCells() {
  if (!BeginBatch(true)) {
    for (const CMovedCell& c : m_cells) {
      DrawPart(c.x, c.y, SourceRect(c.cell.left, c.cell.top, c.cell.Width(), c.cell.Height()));
    }
    return;
  }
  // Only cells moved in from the image's top or left edge land off their grid place, at most
  // `reach` pixels from that edge; overlaps are looked for among the cells within that band,
  // with coverage counts (saturating at 2) over the visible window.
  constexpr int reach = 2 * 15 + 8;
  const auto nearEdge = [](const CMovedCell& c) { return c.x < reach || c.y < reach; };
  const int stride = m_visible.Width();
  const auto forEachPixel = [&](const CMovedCell& c, auto step) {
    CIntRect target;
    if (!ClipRect(target, CIntRect(c.x, c.y, c.x + c.cell.Width(), c.y + c.cell.Height()),
                  m_visible)) {
      return false;
    }
    bool result = false;
    for (int row = target.top; row < target.bottom; ++row) {
      std::uint8_t* line = m_mask.data() + static_cast<std::size_t>(row - m_visible.top) * stride;
      for (int col = target.left; col < target.right; ++col)
        result |= step(line[col - m_visible.left]);
    }
    return result;
  };
  for (const CMovedCell& c : m_cells) {
    if (!nearEdge(c)) continue;
    forEachPixel(c, [](std::uint8_t& n) {
      n = static_cast<std::uint8_t>(n < 2 ? n + 1 : 2);
      return false;
    });
  }
  m_overlapping.assign(m_cells.size(), 0);
  for (std::size_t i = 0; i < m_cells.size(); ++i) {
    if (!nearEdge(m_cells[i])) continue;
    m_overlapping[i] = forEachPixel(m_cells[i], [](std::uint8_t& n) { return n > 1; }) ? 1 : 0;
  }
  // The mask now holds counts near the edges; clear them before gathering.
  for (std::size_t i = 0; i < m_cells.size(); ++i) {
    if (nearEdge(m_cells[i]))
      forEachPixel(m_cells[i], [](std::uint8_t& n) {
        n = 0;
        return false;
      });
  }
  for (std::size_t i = 0; i < m_cells.size(); ++i) {
    if (m_overlapping[i] == 0) GatherCell(m_cells[i].x, m_cells[i].y, m_cells[i].cell);
  }
  EndBatch();
  for (std::size_t i = 0; i < m_cells.size(); ++i) {
    if (m_overlapping[i] == 0) continue;
    const CMovedCell& c = m_cells[i];
    DrawPart(c.x, c.y, SourceRect(c.cell.left, c.cell.top, c.cell.Width(), c.cell.Height()));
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
  for (int y = m_visible.top; y < m_visible.bottom; ++y) {
    std::uint8_t* keep = batched ? MaskRow(y) : nullptr;
    for (int x = m_visible.left; x < m_visible.right; ++x) {
      const int threshold =
          16 * kOrder[(y & 3) * 4 + (x & 3)] + kOrder[((x >> 2) & 3) + ((y >> 2) & 3)];
      if (keep != nullptr) {
        keep[x - m_visible.left] = threshold > limit ? 1 : 0;
      } else if (threshold > limit) {
        DrawDot(x, y);
      }
    }
  }
  EndBatch();
}

void CTransitionRenderer::DitherRandom(VELMORA_ARGS) {
  VELMORA_EFFECT_BEGIN(BeginFrameUnlessDone);
  Seed(p);
  const int limit = DissolveThreshold(p);
  const bool batched = BeginBatch();
  for (int y = m_visible.top; y < m_visible.bottom; ++y) {
    std::uint8_t* keep = batched ? MaskRow(y) : nullptr;
    for (int x = m_visible.left; x < m_visible.right; ++x) {
      const bool drawn = (m_random.Next() & 65535) > limit;
      if (keep != nullptr) {
        keep[x - m_visible.left] = drawn ? 1 : 0;
      } else if (drawn) {
        DrawDot(x, y);
      }
    }
  }
  EndBatch();
}

// ---- Shave: 4 x 2 cells dropped at random, everywhere, in a band or in a ring -----------------

void CTransitionRenderer::ShaveAll(VELMORA_ARGS) {
  VELMORA_EFFECT_BEGIN(BeginFrameUnlessDone);
  Seed(p);
  const int limit = DissolveThreshold(p);
  BeginBatch();
  for (int y = 0; y < h; y += 2) {
    const bool rowOutside = y + 2 < m_visible.top || m_visible.bottom < y;
    for (int x = 0; x < w; x += 4) {
      if (rowOutside || x + 4 < m_visible.left || m_visible.right < x) {
        m_random.Skip();
      } else if ((m_random.Next() & 65535) > limit) {
        DrawRect(x, y, 4, 2);
      }
    }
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
  BeginBatch();
  if (vertical) {
    for (int x = 0; x <= m_width; x += 4) {
      const int m = towardFarEdge ? x - b : m_width - x - b;
      if (m > 126) {
        DrawRect(x, m_visible.top, 4, m_visible.Height());
      } else if (m > 0) {
        for (int y = 0; y <= m_height; y += 2) {
          if (m >= (m_random.Next() & 127)) DrawRect(x, y, 4, 2);
        }
      }
    }
  } else {
    for (int y = 0; y <= m_height; y += 2) {
      const int m = towardFarEdge ? y - b : m_height - y - b;
      if (m > 126) {
        DrawRect(m_visible.left, y, m_visible.Width(), 2);
      } else if (m > 0) {
        for (int x = 0; x <= m_width; x += 4) {
          if ((m_random.Next() & 127) < m) DrawRect(x, y, 4, 2);
        }
      }
    }
  }
  EndBatch();
}

VELMORA_DEFINE_EFFECT(ShaveUp, BeginFrameUnlessDone, ShaveBand(p, false, false))
VELMORA_DEFINE_EFFECT(ShaveDown, BeginFrameUnlessDone, ShaveBand(p, false, true))
VELMORA_DEFINE_EFFECT(ShaveLeft, BeginFrameUnlessDone, ShaveBand(p, true, false))
VELMORA_DEFINE_EFFECT(ShaveRight, BeginFrameUnlessDone, ShaveBand(p, true, true))

// A disc about the centre with a random ragged edge band (hole false: the disc is kept and
// shrinks; hole true: the disc is removed and grows).
void CTransitionRenderer::ShaveRing(double p, bool hole) {
  Seed(p);
  const int w = m_width;
  const int h = m_height;
  const int reach = Trunc(std::hypot(w, h) + 255);
  const int radius = hole ? Trunc(p * reach) : Trunc(reach * (1 - p));
  BeginBatch();
  for (int y = 0; y <= h; y += 2) {
    const bool rowOutside = y + 2 < m_visible.top || m_visible.bottom < y;
    for (int x = 0; x <= w; x += 4) {
      if (rowOutside || x + 4 < m_visible.left || m_visible.right < x) {
        m_random.Skip();
        continue;
      }
      const int r = m_random.Next() & 255;
      const double edge = radius - std::hypot(2 * x - w, 2 * y - h);
      if (hole ? r > edge : r <= edge) DrawRect(x, y, 4, 2);
    }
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
