// The wipe effects of the transition renderer: at progress p the picture is kept only inside
// a region that shrinks from the whole image (p = 0) to nothing (p = 1), with straight,
// diagonal, square, circular, fan-shaped, striped or tiled edges. Every wipe starts with
// BeginFrameUnlessDone and draws its kept region in place; none uses the generator and none
// draws outside the image.
//
// Notation: w, h the image size, cx = w / 2 and cy = h / 2 (integer halves), p the progress.

#include <algorithm>
#include <cmath>

#include "foundation/sjis_string.h"
#include "raster/transitions_common.h"

#define VELMORA_BEGIN VELMORA_EFFECT_BEGIN(BeginFrameUnlessDone)

using transitions::kPi;
using transitions::Trunc;

namespace {

// Half-chord of a disc of radius r at vertical distance t from its centre.
int HalfChord(int r, int t) {
  const double squared = double(r) * r - double(t) * t;
  return squared > 0 ? Trunc(std::sqrt(squared)) : 0;
}

// The fan slope term: table cosine over table sine of alpha.
double FanSlope(double alpha) { return CosFromTable(alpha) / SinFromTable(alpha); }

int Milli(double p) { return RoundToInt(p * 1000); }

}  // namespace

// ---- Linear ---------------------------------------------------------------------------------

VELMORA_DEFINE_EFFECT(LinearUp, BeginFrameUnlessDone, DrawRect(0, 0, w, h - Trunc(p * h)))

void CTransitionRenderer::LinearDown(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int m = Trunc(p * h);
  DrawRect(0, m, w, h - m);
}

VELMORA_DEFINE_EFFECT(LinearLeft, BeginFrameUnlessDone, DrawRect(0, 0, w - Trunc(p * w), h))

void CTransitionRenderer::LinearRight(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int m = Trunc(p * w);
  DrawRect(m, 0, w - m, h);
}

// The diagonal edge: the k-th row from the starting row keeps L(k) = trunc(X - k s) pixels.
namespace {
struct CDiagonal {
  double slope;
  double start;
  CDiagonal(int w, int h, double p) {
    const double m = std::max(w, h);
    slope = w / m;
    start = (double(w) * w / m + h) * (1.0 - p);
  }
  int Length(int k) const { return Trunc(start - k * slope); }
};
}  // namespace

void CTransitionRenderer::LinearTopLeft(VELMORA_ARGS) {
  VELMORA_BEGIN;
  if (std::max(w, h) == 0) return;
  const CDiagonal edge(w, h, p);
  for (int y = m_visible.top; y < m_visible.bottom; ++y) DrawRect(0, y, edge.Length(y), 1);
}

void CTransitionRenderer::LinearTopRight(VELMORA_ARGS) {
  VELMORA_BEGIN;
  if (std::max(w, h) == 0) return;
  const CDiagonal edge(w, h, p);
  for (int y = m_visible.top; y < m_visible.bottom; ++y) {
    const int length = edge.Length(y);
    DrawRect(w - length, y, length, 1);
  }
}

void CTransitionRenderer::LinearBottomLeft(VELMORA_ARGS) {
  VELMORA_BEGIN;
  if (std::max(w, h) == 0) return;
  const CDiagonal edge(w, h, p);
  for (int k = 0; k < h; ++k) DrawRect(0, h - 1 - k, edge.Length(k), 1);
}

void CTransitionRenderer::LinearBottomRight(VELMORA_ARGS) {
  VELMORA_BEGIN;
  if (std::max(w, h) == 0) return;
  const CDiagonal edge(w, h, p);
  for (int k = 0; k < h; ++k) {
    const int length = edge.Length(k);
    DrawRect(w - length, h - 1 - k, length, 1);
  }
}

// ---- Rect: a shrinking square of side q, kept -----------------------------------------------

void CTransitionRenderer::RectCenter(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int q = Trunc((1 - p) * std::max(w, h));
  DrawRect(cx - q / 2, cy - q / 2, q, q);
}

void CTransitionRenderer::RectTopLeft(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int q = Trunc((1 - p) * std::max(w, h));
  DrawRect(0, 0, q, q);
}

void CTransitionRenderer::RectTopRight(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int q = Trunc((1 - p) * std::max(w, h));
  DrawRect(w - q, 0, q, q);
}

void CTransitionRenderer::RectBottomLeft(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int q = Trunc((1 - p) * std::max(w, h));
  DrawRect(0, h - q, q, q);
}

void CTransitionRenderer::RectBottomRight(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int q = Trunc((1 - p) * std::max(w, h));
  DrawRect(w - q, h - q, q, q);
}

// ---- Box: a growing square hole ---------------------------------------------------------------

void CTransitionRenderer::BoxCenter(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int r = Trunc(p * Trunc(std::hypot(cx, cy)));
  const int t = cy - r;
  DrawRect(0, 0, w, t);
  DrawRect(0, t, cx - r, 2 * r);
  DrawRect(cx + r, t, cx - r, 2 * r);
  DrawRect(0, cy + r, w, t);
}

void CTransitionRenderer::BoxTopLeft(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int l = Trunc(p * Trunc(std::hypot(w, h)));
  DrawRect(l, 0, w - l, l);
  DrawRect(0, l, w, h - l);
}

void CTransitionRenderer::BoxTopRight(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int l = Trunc(p * Trunc(std::hypot(w, h)));
  DrawRect(0, 0, w - l, l);
  DrawRect(0, l, w, h - l);
}

void CTransitionRenderer::BoxBottomLeft(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int l = Trunc(p * Trunc(std::hypot(w, h)));
  DrawRect(0, 0, w, h - l);
  DrawRect(l, h - l, w - l, l);
}

void CTransitionRenderer::BoxBottomRight(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int l = Trunc(p * Trunc(std::hypot(w, h)));
  DrawRect(0, 0, w, h - l);
  DrawRect(0, h - l, w - l, l);
}

// ---- Circle (a shrinking disc, kept) and Hole (a growing disc, removed) ---------------------

void CTransitionRenderer::CircleTop(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int r = Trunc(Trunc(std::hypot(cx, h)) * (1 - p));
  for (int y = 0; y < std::min(h, r); ++y) {
    const int s = 2 * HalfChord(r, y);
    DrawRect(cx - s / 2, y, s, 1);
  }
}

void CTransitionRenderer::CircleBottom(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int r = Trunc(Trunc(std::hypot(cx, h)) * (1 - p));
  for (int y = std::max(0, h - r); y < h; ++y) {
    const int s = 2 * HalfChord(r, y - h);
    DrawRect(cx - s / 2, y, s, 1);
  }
}

void CTransitionRenderer::CircleLeft(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int r = Trunc(Trunc(std::hypot(w, cy)) * (1 - p));
  for (int y = std::max(0, cy - r); y < std::min(h, cy + r); ++y) {
    DrawRect(0, y, HalfChord(r, y - cy), 1);
  }
}

void CTransitionRenderer::CircleRight(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int r = Trunc(Trunc(std::hypot(w, cy)) * (1 - p));
  for (int y = std::max(0, cy - r); y < std::min(h, cy + r); ++y) {
    const int c = HalfChord(r, y - cy);
    DrawRect(w - c, y, c, 1);
  }
}

void CTransitionRenderer::CircleCenter(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int r = Trunc(Trunc(std::hypot(cx, cy)) * (1 - p));
  for (int y = std::max(0, cy - r); y < std::min(h, cy + r); ++y) {
    const int s = 2 * HalfChord(r, y - cy);
    DrawRect(cx - s / 2, y, s, 1);
  }
}

void CTransitionRenderer::HoleTop(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int r = Trunc(p * Trunc(std::hypot(cx, h)));
  for (int y = 0; y < std::min(h, r); ++y) {
    const int s = 2 * HalfChord(r, y);
    DrawRect(0, y, (w - s) / 2, 1);
    DrawRect((s + w) / 2, y, (w - s) / 2, 1);
  }
  DrawRect(0, r, w, h - r);
}

void CTransitionRenderer::HoleBottom(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int r = Trunc(p * Trunc(std::hypot(cx, h)));
  DrawRect(0, 0, w, h - r);
  for (int y = std::max(0, h - r); y < h; ++y) {
    const int s = 2 * HalfChord(r, y - h);
    DrawRect(0, y, (w - s) / 2, 1);
    DrawRect((s + w) / 2, y, (w - s) / 2, 1);
  }
}

void CTransitionRenderer::HoleLeft(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int r = Trunc(p * Trunc(std::hypot(w, cy)));
  DrawRect(0, 0, w, cy - r);
  for (int y = std::max(0, cy - r); y < std::min(h, cy + r); ++y) {
    const int c = HalfChord(r, y - cy);
    DrawRect(c, y, w - c, 1);
  }
  DrawRect(0, cy + r, w, h - cy - r);
}

void CTransitionRenderer::HoleRight(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int r = Trunc(p * Trunc(std::hypot(w, cy)));
  DrawRect(0, 0, w, cy - r);
  for (int y = std::max(0, cy - r); y < std::min(h, cy + r); ++y) {
    DrawRect(0, y, w - HalfChord(r, y - cy), 1);
  }
  DrawRect(0, cy + r, w, h - cy - r);
}

void CTransitionRenderer::HoleCenter(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int r = Trunc(p * Trunc(std::hypot(cx, cy)));
  DrawRect(0, 0, w, cy - r);
  for (int y = std::max(0, cy - r); y < std::min(h, cy + r); ++y) {
    const int s = 2 * HalfChord(r, y - cy);
    DrawRect(0, y, (w - s) / 2, 1);
    DrawRect((s + w) / 2, y, (w - s) / 2, 1);
  }
  DrawRect(0, cy + r, w, h - cy - r);
}

// ---- Fan: a line through a pivot sweeps the picture away -------------------------------------

// The row pieces of a fan turning about the centre, with C the slope term, one per quarter
// the edge line lies in.
void CTransitionRenderer::FanRows(double c, EFanRows rows) {
  const int cx = m_width / 2;
  const int cy = m_height / 2;
  switch (rows) {
    case EFanRows::UpperRight:  // rows above the centre, kept right of the line
      for (int y = 0; y < cy; ++y) {
        const int u = TruncLimited(c * (cy - y));
        DrawRect(cx + u, y, cx - u, 1);
      }
      break;
    case EFanRows::UpperLeft:  // rows above the centre, kept left of the line, at most cx
      for (int y = 0; y < cy; ++y) {
        const int u = std::min(cx, TruncLimited(-c * (cy - y)));
        DrawRect(cx - u, y, u, 1);
      }
      break;
    case EFanRows::LowerRight:  // rows from the centre down, kept right of the centre
      for (int y = cy; y < m_height; ++y) DrawRect(cx, y, TruncLimited(c * (cy - y)), 1);
      break;
    case EFanRows::LowerLeft:  // rows from the centre down, kept left of the line
      for (int y = cy; y < m_height; ++y) DrawRect(0, y, cx + TruncLimited(c * (cy - y)), 1);
      break;
  }
}

void CTransitionRenderer::FanCenter(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const double c = FanSlope(kPi / 2 - 2 * kPi * p);
  const int m = Milli(p);
  if (m <= 250) {
    DrawRect(0, 0, cx, cy);
    DrawRect(0, cy, w, cy);
    if (m < 250) FanRows(c, EFanRows::UpperRight);
  } else if (m <= 500) {
    DrawRect(0, 0, cx, h);
    if (m < 500) FanRows(c, EFanRows::LowerRight);
  } else if (m <= 750) {
    DrawRect(0, 0, cx, cy);
    if (m < 750) FanRows(c, EFanRows::LowerLeft);
  } else {
    FanRows(c, EFanRows::UpperLeft);
  }
}

void CTransitionRenderer::FanCenterDouble(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const double c = FanSlope(kPi / 2 - kPi * p);
  const int m = Milli(p);
  if (m <= 500) {
    DrawRect(0, 0, cx, cy);
    DrawRect(cx, cy, cx, cy);
    if (m < 500) {
      FanRows(c, EFanRows::UpperRight);
      FanRows(c, EFanRows::LowerLeft);
    }
  } else {
    FanRows(c, EFanRows::LowerRight);
    FanRows(c, EFanRows::UpperLeft);
  }
}

void CTransitionRenderer::FanLeft(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const double c = FanSlope(kPi / 2 - kPi * p);
  const int m = Milli(p);
  if (m < 500) {
    DrawRect(0, cy, w, cy);
    for (int y = 0; y < cy; ++y) {
      const int t = Trunc(c * (cy - y));
      DrawRect(t, y, w - t, 1);
    }
  } else if (m == 500) {
    DrawRect(0, cy, w, cy);
  } else {
    for (int y = cy; y < h; ++y) DrawRect(0, y, Trunc(c * (cy - y)), 1);
  }
}

void CTransitionRenderer::FanRight(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const double c = FanSlope(kPi / 2 - kPi * p);
  const int m = Milli(p);
  if (m < 500) {
    DrawRect(0, 0, w, cy);
    for (int y = cy; y < h; ++y) DrawRect(0, y, w + Trunc(c * (cy - y)), 1);
  } else if (m == 500) {
    DrawRect(0, 0, w, cy);
  } else {
    for (int y = 0; y < cy; ++y) {
      const int u = std::min(w, Trunc(-c * (cy - y)));
      DrawRect(w - u, y, u, 1);
    }
  }
}

// The fans about a pivot on the top or bottom edge turn half a turn: at m = 0 the whole image
// is kept, from m = 1000 on nothing; otherwise c is the slope term of angle pi p.
bool CTransitionRenderer::EdgeFanSlope(int m, double p, double& c) {
  if (m == 0) DrawRect(0, 0, m_width, m_height);
  if (m == 0 || m >= 1000) return false;
  c = FanSlope(kPi * p);
  return true;
}

void CTransitionRenderer::FanTop(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int m = Milli(p);
  double c = 0;
  if (!EdgeFanSlope(m, p, c)) return;
  if (m < 500) {
    DrawRect(0, 0, cx, h);
    for (int y = 0; y < h; ++y) DrawRect(cx, y, std::min(cx, Trunc(c * y)), 1);
  } else {
    for (int y = 0; y < h; ++y) DrawRect(0, y, cx + Trunc(y * c), 1);
  }
}

void CTransitionRenderer::FanBottom(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int m = Milli(p);
  double c = 0;
  if (!EdgeFanSlope(m, p, c)) return;
  if (m < 500) {
    DrawRect(cx, 0, cx, h);
    for (int y = 0; y < h; ++y) {
      const int a = std::min(cx, Trunc(c * (h - y)));
      DrawRect(cx - a, y, a, 1);
    }
  } else {
    for (int y = 0; y < h; ++y) {
      const int u = Trunc(-c * (h - y));
      DrawRect(cx + u, y, cx - u, 1);
    }
  }
}

// ---- Blind: slats of 16 pixels closing at once -------------------------------------------------

void CTransitionRenderer::BlindLeft(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int keep = Trunc((1 - p) * 16);
  m_columns.resize(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x) m_columns[static_cast<std::size_t>(x)] = (x & 15) < keep ? 1 : 0;
  DrawMarkedColumns();
}

void CTransitionRenderer::BlindRight(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int gone = Trunc(p * 16);
  m_columns.resize(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x) m_columns[static_cast<std::size_t>(x)] = (x & 15) > gone ? 1 : 0;
  DrawMarkedColumns();
}

void CTransitionRenderer::BlindUp(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int keep = Trunc((1 - p) * 16);
  for (int y = m_visible.top; y < m_visible.bottom; ++y) {
    if ((y & 15) < keep) DrawRow(y);
  }
}

void CTransitionRenderer::BlindDown(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int gone = Trunc(p * 16);
  for (int y = m_visible.top; y < m_visible.bottom; ++y) {
    if ((y & 15) > gone) DrawRow(y);
  }
}

void CTransitionRenderer::BlindSlant(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int span = Trunc((1 - p) * 16);
  if (!BeginBatch()) {
    for (int y = m_visible.top; y < m_visible.bottom; ++y) {
      for (int x = -(y & 15); x < m_visible.right; x += 16) DrawRowSpan(y, x, span);
    }
    return;
  }
  // Row y keeps the spans starting at -(y & 15) + 16 k: the columns whose place in their slat,
  // (x + (y & 15)) & 15, is below the span. m_keep[j] marks place j & 15, so row y's marks start
  // at entry (left + (y & 15)) & 15 of it.
  m_keep.resize(static_cast<std::size_t>(m_visible.Width()) + 16);
  for (std::size_t j = 0; j < m_keep.size(); ++j) m_keep[j] = static_cast<int>(j & 15) < span;
  for (int y = m_visible.top; y < m_visible.bottom; ++y) {
    DrawRowWhere(y, m_keep.data() + ((m_visible.left + (y & 15)) & 15));
  }
  EndBatch();
}

// ---- Curtain: strips of 16 pixels narrowing one after the other from the far side ------------

void CTransitionRenderer::Curtain(double p, bool vertical, bool fromFarEdge) {
  constexpr int kStrip = 16;
  const int size = vertical ? m_height : m_width;
  const int n = (kStrip + size) / kStrip;
  const int r = Trunc((kStrip + n) * (1 - p));
  const int count = std::min(n, r);
  for (int i = 0; i < count; ++i) {
    const int u = std::min(kStrip, r - i);
    const int start = fromFarEdge ? size - i * kStrip - u : i * kStrip;
    if (vertical) {
      DrawRect(0, start, m_width, u);
    } else {
      DrawRect(start, 0, u, m_height);
    }
  }
}

VELMORA_DEFINE_EFFECT(CurtainLeft, BeginFrameUnlessDone, Curtain(p, false, false))
VELMORA_DEFINE_EFFECT(CurtainRight, BeginFrameUnlessDone, Curtain(p, false, true))
VELMORA_DEFINE_EFFECT(CurtainUp, BeginFrameUnlessDone, Curtain(p, true, false))
VELMORA_DEFINE_EFFECT(CurtainDown, BeginFrameUnlessDone, Curtain(p, true, true))

// ---- Tereco: interlaced lines going opposite ways -----------------------------------------------

// The lines are disjoint pieces in place: one batch.
void CTransitionRenderer::Tereco(double p, bool vertical) {
  const int along = vertical ? m_height : m_width;
  const int o = Trunc((1 - p) * along);
  const int first = (vertical ? m_visible.left : m_visible.top) & ~1;
  const int end = ((vertical ? m_visible.right : m_visible.bottom) & ~1) + 2;
  BeginBatch();
  for (int i = first; i < end; i += 2) {
    if (vertical) {
      DrawRect(i, 0, 1, o);
      DrawRect(i + 1, along - o, 1, along);
    } else {
      DrawRect(0, i, o, 1);
      DrawRect(along - o, i + 1, along, 1);
    }
  }
  EndBatch();
}

void CTransitionRenderer::TerecoDouble(double p, bool vertical) {
  const int along = vertical ? m_height : m_width;
  const double q = 1 - p;
  const int o = std::min(along, Trunc(2 * along * q));
  const int u = q > 0.5 ? std::min(along, Trunc((q - 0.5) * along * 2)) : 0;
  const int first = (vertical ? m_visible.left : m_visible.top) & ~3;
  const int end = ((vertical ? m_visible.right : m_visible.bottom) & ~3) + 4;
  // One line of length `length` at line index i, from the start or from the far end.
  auto line = [&](int i, int start, int length) {
    if (vertical) {
      DrawRect(i, start, 1, length);
    } else {
      DrawRect(start, i, length, 1);
    }
  };
  BeginBatch();  // the lines are disjoint pieces in place
  for (int i = first; i < end; i += 4) {
    line(i, 0, o);
    line(i + 2, along - o, along);
    if (q > 0.5) {
      line(i + 1, 0, u);
      line(i + 3, along - u, along);
    }
  }
  EndBatch();
}

VELMORA_DEFINE_EFFECT(TerecoH, BeginFrameUnlessDone, Tereco(p, false))
VELMORA_DEFINE_EFFECT(TerecoV, BeginFrameUnlessDone, Tereco(p, true))
VELMORA_DEFINE_EFFECT(TerecoHDouble, BeginFrameUnlessDone, TerecoDouble(p, false))
VELMORA_DEFINE_EFFECT(TerecoVDouble, BeginFrameUnlessDone, TerecoDouble(p, true))

// ---- Tile: a centred square kept in every 64 x 64 tile -----------------------------------------

void CTransitionRenderer::TileLeftTop(VELMORA_ARGS) {
  VELMORA_BEGIN;
  const int l = Trunc((1 - p) * 32);
  BeginBatch();
  for (int ty = 0; ty < h; ty += 64) {
    for (int tx = 0; tx < w; tx += 64) DrawRect(tx - l + 32, ty - l + 32, 2 * l, 2 * l);
  }
  EndBatch();
}
