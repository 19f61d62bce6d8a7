// The distortion effects of the transition renderer: the picture turned about an axis, its
// lines stretched or squeezed by a sine profile, waved sideways, cut back with its edge line
// stretched over the rest of the screen, or pixelated. The Tensile effects start with
// BeginFrameUnlessDone, the others with BeginFrame.
//
// Notation: w, h the image size, cx = w / 2 and cy = h / 2 (integer halves), p the progress.

#include <algorithm>
#include <cmath>

#include "foundation/sjis_string.h"
#include "raster/surface.h"
#include "raster/transitions_common.h"

using transitions::kPi;
using transitions::Trunc;

// ---- Turn: the picture turning about its centre line, a full turn over the progress ----------

void CTransitionRenderer::Turn(double p, bool vertical) {
  const int index = static_cast<int>(std::trunc(p * kSineTableSteps)) & (kSineTableSteps - 1);
  const double c = -SineTable()[index + kSineQuarterTurn];
  if (c == 0.0) return;
  const int size = vertical ? m_height : m_width;
  const double o = (size - 1) / 2.0;
  const double k = 1.0 / c;
  const int first = vertical ? m_visible.top : m_visible.left;
  const int end = vertical ? m_visible.bottom : m_visible.right;
  // Columns land on their own column: without smoothing they are gathered in one batch.
  const bool batched = !vertical && !m_smooth && m_src != nullptr && BeginBatch(true);
  for (int i = first; i < end; ++i) {
    // RoundToInt, kept in doubles: near a quarter turn k is huge.
    const double t = std::floor(o + k * (o - i) + 0.5);
    if (!(t >= 0 && t < size)) continue;
    if (batched) {
      AddCopiedColumn(i, 0, m_height, m_originX + static_cast<int>(t), m_originY);
    } else if (vertical) {
      DrawRowFrom(i, static_cast<int>(t));
    } else {
      DrawColumnFrom(i, static_cast<int>(t));
    }
  }
  EndBatch();
}

VELMORA_DEFINE_EFFECT(TurnH, BeginFrame, Turn(p, false))
VELMORA_DEFINE_EFFECT(TurnV, BeginFrame, Turn(p, true))

// ---- Fat and Slim: each line scaled about the centre by 1 +- p sin(line angle) ----------------

// Every line lands on its own line, at most twice as long, centred: without smoothing the lines
// are gathered in one batch over the rectangle they can reach.
void CTransitionRenderer::FatSlim(double p, bool vertical, double sign) {
  const CIntRect reach = vertical ? CIntRect(0, -m_height, m_width, 2 * m_height)
                                  : CIntRect(-m_width, 0, 2 * m_width, m_height);
  if (!m_smooth && m_src != nullptr) BeginBatch(true, reach);
  if (vertical) {
    for (int x = m_visible.left; x < m_visible.right; ++x) {
      DrawColumnScaled(x, 1 + sign * p * SinFromTable(x * kPi / m_width));
    }
  } else {
    for (int y = m_visible.top; y < m_visible.bottom; ++y) {
      DrawRowScaled(y, 1 + sign * p * SinFromTable(y * kPi / m_height));
    }
  }
  EndBatch();
}

VELMORA_DEFINE_EFFECT(FatH, BeginFrame, FatSlim(p, false, 1.0))
VELMORA_DEFINE_EFFECT(FatV, BeginFrame, FatSlim(p, true, 1.0))
VELMORA_DEFINE_EFFECT(SlimH, BeginFrame, FatSlim(p, false, -1.0))
VELMORA_DEFINE_EFFECT(SlimV, BeginFrame, FatSlim(p, true, -1.0))

// ---- Wave: rows shifted along a cosine travelling with the progress ---------------------------

void CTransitionRenderer::Waves(double p, double frequency) {
  for (int y = 0; y < m_height; ++y) {
    const double angle = frequency * (kPi * p + y * kPi / 256);
    DrawRowShifted(y, Trunc(p * CosFromTable(angle) * 255));
  }
}

VELMORA_DEFINE_EFFECT(Wave, BeginFrame, Waves(p, 1.0))
VELMORA_DEFINE_EFFECT(WaveSmall, BeginFrame, Waves(p, 4.0))

// ---- Tensile: the picture cut back, its edge line stretched out over the screen ---------------

void CTransitionRenderer::TensileRight(VELMORA_ARGS) {
  VELMORA_EFFECT_BEGIN(BeginFrameUnlessDone);
  const int t = Trunc((1 - p) * w);
  DrawRect(0, 0, t, h);
  if (t < 0 || t >= w) return;
  DrawPartScaled(t, 0, SourceRect(t, 0, 1, h), CSize{dst.GetWidth() - t + 10000, h});
}

void CTransitionRenderer::TensileLeft(VELMORA_ARGS) {
  VELMORA_EFFECT_BEGIN(BeginFrameUnlessDone);
  const int t = w - Trunc((1 - p) * w);
  DrawRect(t, 0, w - t, h);
  if (t < 1 || t > w) return;
  DrawPartScaled(-10000, 0, SourceRect(t - 1, 0, 1, h), CSize{t + 10000, h});
}

void CTransitionRenderer::TensileDown(VELMORA_ARGS) {
  VELMORA_EFFECT_BEGIN(BeginFrameUnlessDone);
  const int t = Trunc((1 - p) * h);
  DrawRect(0, 0, w, t);
  if (t < 0 || t >= h) return;
  DrawPartScaled(0, t, SourceRect(0, t, w, 1), CSize{w, dst.GetHeight() - t + 10000});
}

void CTransitionRenderer::TensileUp(VELMORA_ARGS) {
  VELMORA_EFFECT_BEGIN(BeginFrameUnlessDone);
  const int t = h - Trunc((1 - p) * h);
  DrawRect(0, t, w, h - t);
  if (t < 1 || t > h) return;
  DrawPartScaled(0, -10000, SourceRect(0, t - 1, w, 1), CSize{w, t + 10000});
}

// ---- Mosaic: square blocks from 2 to 64 pixels, aligned on the image centre --------------------

void CTransitionRenderer::Mosaic(VELMORA_ARGS) {
  VELMORA_EFFECT_BEGIN(BeginFrame);
  const int b = 2 + Trunc(62 * p);
  const int x0 = cx + ((m_visible.left - cx) / b - 1) * b;
  const int y0 = cy + ((m_visible.top - cy) / b - 1) * b;
  const CIntRect image(0, 0, w, h);
  // A stretched single pixel is a block of one colour: without smoothing the blocks are
  // gathered and drawn at once (small blocks number over 100000 on a full screen), a row of
  // pixels at a time.
  const bool batched = !smooth && BeginBatch(true);
  for (int y = y0; y < h; y += b) {
    const int sampleY = std::clamp(y + b / 2, 0, h - 1);
    if (batched) {
      const int top = std::max({y, m_window.top, 0});
      const int bottom = std::min({y + b, m_window.bottom, h});
      if (top >= bottom) continue;
      const int left = std::max(m_window.left, 0);
      const int right = std::min(m_window.right, w);
      if (!m_gathered) {  // a colour rectangle: only the mask
        for (int row = top; row < bottom; ++row) {
          std::fill(MaskRow(row) + (left - m_window.left), MaskRow(row) + (right - m_window.left),
                    std::uint8_t{1});
        }
        continue;
      }
      // The first row of the blocks that lands, then copies of it.
      int firstRow = top;
      CGatherRow first = GatherRow(firstRow);
      while (first.left >= first.right && ++firstRow < bottom) first = GatherRow(firstRow);
      const int from = std::max(left, first.left);
      const int until = std::min(right, first.right);
      if (from >= until) continue;
      for (int x = x0; x < until; x += b) {
        const int start = std::max(x, from);
        const int end = std::min(x + b, until);
        if (start >= end) continue;
        const std::uint32_t pixel = *ImageAt(std::clamp(x + b / 2, 0, w - 1), sampleY);
        std::fill(first.pixels + (start - first.base), first.pixels + (end - first.base), pixel);
      }
      for (int row = firstRow; row < bottom; ++row) {
        const CGatherRow to = GatherRow(row);
        if (to.left >= to.right) break;  // the rows that land are consecutive
        if (row > firstRow) {
          std::copy(first.pixels + (from - first.base), first.pixels + (until - first.base),
                    to.pixels + (from - to.base));
        }
        if (to.keep != nullptr) {
          std::fill(to.keep + (from - to.base), to.keep + (until - to.base), std::uint8_t{1});
        }
      }
      continue;
    }
    for (int x = x0; x < w; x += b) {
      const int sampleX = std::clamp(x + b / 2, 0, w - 1);
      CIntRect block;
      if (!ClipRect(block, CIntRect(x, y, x + b, y + b), image)) continue;
      DrawPartScaled(block.left, block.top, SourceRect(sampleX, sampleY, 1, 1),
                     CSize{block.Width(), block.Height()});
    }
  }
  if (batched) EndBatch();
}
