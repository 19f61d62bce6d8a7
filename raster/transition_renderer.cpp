/*
 * Draws a picture or a plain colour as it stands partway through a transition. Begin stores the
 * frame's inputs, and the drawing calls then place rectangles, rows, columns and cells given in
 * image coordinates through the frame's transform. Between BeginBatch and EndBatch, pieces are
 * marked in a mask, gathered in a scratch surface, or copied straight into the destination when
 * drawing would be a plain copy. EndBatch applies the queued column runs and then draws the window
 * in one go. The bounds functions give rectangles relative to the image, and the name table ties
 * each effect's name to its method and bounds.
 */
#include "raster/transition_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <immintrin.h>

#include "foundation/sjis_string.h"
#include "raster/draw_image.h"
#include "raster/kernel_switches.h"
#include "raster/layer_composite.h"
#include "raster/surface.h"

namespace {

// Bounds both TruncLimited's results and the shifts a batch accepts. It lies far inside the range
// of int, so a limited value can still be added to an image coordinate without overflow.
constexpr double kLimit = 16777216.0;  // 2^24

// Rounds up before limiting, so any positive fraction counts as a whole pixel: 0.5 gives 1 and
// 32.5 gives 33.
int CeilInt(double v) { return TruncLimited(std::ceil(v)); }

// The cosine table entry at trunc(p x 4096) & 4095: a full turn over the progress range.
double CosOfProgressTurn(double p) {
  // The mask works because the step count is a power of two. It also folds progress 1.0 back to
  // entry 0, so the end of the turn equals its start. The quarter turn added below is not masked,
  // so the table must run a quarter turn past the full one.
  const int index = static_cast<int>(std::trunc(p * kSineTableSteps)) & (kSineTableSteps - 1);
  return SineTable()[index + kSineQuarterTurn];
}

// Both edges from RoundToInt(half +- half x c), ordered.
void TurnEdges(int size, double p, int& low, int& high) {
  // With size 100, progress 0.125 has cosine 0.707 and gives edges 15 and 85. At 0.25 the cosine
  // is 0 and both edges meet at 50.
  const double half = size / 2.0;
  const double c = CosOfProgressTurn(p);
  const int a = RoundToInt(half - half * c);
  const int b = RoundToInt(half + half * c);
  // Between a quarter and three quarters of the turn the cosine is negative and a lies beyond b.
  // At 0.5 and size 100, a is 100 and b is 0, so without the swap the rectangle would be inside
  // out.
  low = std::min(a, b);
  high = std::max(a, b);
}

}  // namespace

// Reads the shared table, which must have been filled by BuildSineTable first; the constructor
// below does that.
double SinFromTable(double radians) { return SineTable()[AngleToSineIndex(radians)]; }

// A cosine is the sine a quarter turn later, so the same table serves both.
double CosFromTable(double radians) {
  return SineTable()[AngleToSineIndex(radians) + kSineQuarterTurn];
}

// Cuts towards zero, so -2.7 becomes -2. NaN is handled first because the clamp would let it
// through and converting it to int is undefined; infinities end at plus or minus the limit.
int TruncLimited(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(std::trunc(v), -kLimit, kLimit));
}

// ---- Construction and frame set-up ----------------------------------------------------------

CTransitionRenderer::CTransitionRenderer()
    : CTransitionRenderer(static_cast<std::uint32_t>(CrtRand())) {}

// The seed word stays fixed for the renderer's life and Seed mixes it with the progress, so a
// given word makes the random effects repeatable. The transform starts as the identity.
CTransitionRenderer::CTransitionRenderer(std::uint32_t seedWord) : m_seedWord(seedWord) {
  BuildSineTable();
  m_transform.matrix.SetIdentity();
  m_transform.alpha = 1.0;
  m_transform.translationOnly = true;
}

// Defaulted in this source and not in the class because CColumnTable is defined here, and deleting
// the table needs the complete type.
CTransitionRenderer::~CTransitionRenderer() = default;

// Checks the inputs and stores them for the frame. The destination, source and clip are kept as
// pointers, so they must outlive the frame's drawing, while the transform is copied. On false, the
// members still hold the previous frame's values.
bool CTransitionRenderer::Begin(CSurface& dst, const CTransform2D& transform, const CSurface* src,
                                const CIntRect* srcRect, const CIntRect* clipRect, double progress,
                                int mode, bool smooth, std::uint32_t tint, std::uint32_t value) {
  // Written as a negated range test so that a NaN progress is refused too.
  if (!(progress >= 0.0 && progress <= 1.0)) return false;
  // The value has two roles. With a source, zero means there is nothing to draw. Without one it is
  // the colour itself, and a top byte of 0, as in 0x00FF0000, is fully transparent.
  if (src != nullptr && value == 0) return false;
  if (src == nullptr && (value >> 24) == 0) return false;
  // A colour has no size of its own, so the rectangle must supply it. The else branch below relies
  // on this test when it reads the size from src.
  if (src == nullptr && srcRect == nullptr) return false;
  // Effects count from 0 to the width and height of this rectangle; the origin kept here is added
  // back by SourceRect and ImageAt.
  if (srcRect != nullptr) {
    m_originX = srcRect->left;
    m_originY = srcRect->top;
    m_width = srcRect->Width();
    m_height = srcRect->Height();
  } else {
    m_originX = 0;
    m_originY = 0;
    m_width = src->GetWidth();
    m_height = src->GetHeight();
  }
  m_dst = &dst;
  m_src = src;
  m_clip = clipRect;
  m_mode = mode;
  m_smooth = smooth;
  m_tint = tint;
  m_value = value;
  m_transform = transform;
  // The part of the image the clip leaves, in image coordinates. A clip of columns 100 to 300 with
  // a shift of 50 leaves image columns 50 to 250. Under any other transform the whole image stays,
  // and the clip is applied by the draws themselves. When the clip misses the image, the edges can
  // cross.
  m_visible = CIntRect(0, 0, m_width, m_height);
  if (clipRect != nullptr && transform.IsTranslationOnly()) {
    CIntRect window = *clipRect;
    transform.InverseMapRectBounds(window);
    m_visible.left = std::max(window.left, 0);
    m_visible.top = std::max(window.top, 0);
    m_visible.right = std::min(window.right, m_width);
    m_visible.bottom = std::min(window.bottom, m_height);
  }
  return true;
}

// True means that the effect has to draw this frame. False covers both refused inputs and a frame
// already finished here, so callers just return on it.
bool CTransitionRenderer::BeginFrame(CSurface& dst, const CTransform2D& transform,
                                     const CSurface* src, const CIntRect* srcRect,
                                     const CIntRect* clipRect, double progress, int mode,
                                     bool smooth, std::uint32_t tint, std::uint32_t value) {
  if (!Begin(dst, transform, src, srcRect, clipRect, progress, mode, smooth, tint, value)) {
    return false;
  }
  // At progress 0 every effect built on this shows the whole image, so it is drawn here and the
  // effect's own formulas are never asked for that case.
  if (progress == 0.0) {
    DrawRect(0, 0, m_width, m_height);
    return false;
  }
  return true;
}

// For effects that leave nothing on screen at the end. Progress 1.0 returns before Begin, so
// nothing is drawn and no member changes.
bool CTransitionRenderer::BeginFrameUnlessDone(CSurface& dst, const CTransform2D& transform,
                                               const CSurface* src, const CIntRect* srcRect,
                                               const CIntRect* clipRect, double progress, int mode,
                                               bool smooth, std::uint32_t tint,
                                               std::uint32_t value) {
  if (progress == 1.0) return false;
  return BeginFrame(dst, transform, src, srcRect, clipRect, progress, mode, smooth, tint, value);
}

// The same seed word and progress give the same draws, so redrawing a frame does not make it
// flicker. With word 100, progress 0.5 seeds 600; two progress values less than a thousandth apart
// can share a seed.
void CTransitionRenderer::Seed(double progress) {
  const double seed = std::trunc(progress * 1000.0 + double(m_seedWord));
  // The sum can pass 32 bits, and converting such a double straight to unsigned would be
  // undefined. Going through 64 bits wraps it instead: word 4294967295 at progress 1.0 seeds 999.
  m_random.Seed(static_cast<unsigned>(static_cast<std::uint64_t>(seed)));
}

// ---- Drawing primitives ---------------------------------------------------------------------

void CTransitionRenderer::DrawPart(int x, int y, const CIntRect& sourceRect) {
  // x and y are image coordinates, while sourceRect is in the source surface's own, as SourceRect
  // returns it. The piece is drawn at once, batch or not.
  if (sourceRect.IsEmpty()) return;
  CTransform2D placed = m_transform;
  CTransform2D offset;
  offset.matrix.m20 = x;
  offset.matrix.m21 = y;
  placed.Compose(offset);
  if (m_src != nullptr) {
    DrawImage(*m_dst, *m_src, placed, &sourceRect, m_clip, m_mode, m_smooth, false, false, m_tint);
  } else {
    // A colour has no source pixels, so the rectangle gives just the size of the piece and its
    // position is ignored.
    DrawColorRect(*m_dst, m_value, placed, sourceRect.Width(), sourceRect.Height(), m_clip, m_mode);
  }
}

void CTransitionRenderer::DrawPartScaled(double x, double y, const CIntRect& sourceRect,
                                         CSize size) {
  // Sizes come from formulas and can reach zero or below; this also keeps the divisions by the
  // source size below from dividing by zero.
  if (sourceRect.IsEmpty() || size.width <= 0 || size.height <= 0) return;
  // Pieces go into the batch only when it gathers. In a batch that merely marks, a scaled piece is
  // drawn at once, since marks can show the image's pixels just where they already lie.
  if (m_batching && m_gathered) {
    GatherScaled(x, y, sourceRect, size);
    return;
  }
  CTransform2D placed = m_transform;
  CTransform2D offset;
  if (m_src != nullptr) {
    // A source row 100 pixels wide drawn at width 150 gets a scale of 1.5. Scaling comes before
    // the move, so x and y are not scaled.
    offset.matrix.Scale(double(size.width) / sourceRect.Width(),
                        double(size.height) / sourceRect.Height());
    offset.matrix.Translate(x, y);
    // The matrix is written directly, so the flag has to be cleared by hand; otherwise the part
    // could pass for an unscaled one.
    offset.translationOnly = false;
    placed.Compose(offset);
    DrawImage(*m_dst, *m_src, placed, &sourceRect, m_clip, m_mode, m_smooth, false, false, m_tint);
  } else {
    // A colour needs no scaling: it is moved to x, y and filled at the final size.
    offset.matrix.m20 = x;
    offset.matrix.m21 = y;
    placed.Compose(offset);
    DrawColorRect(*m_dst, m_value, placed, size.width, size.height, m_clip, m_mode);
  }
}

// Turns a rectangle in image coordinates into one on the source surface. Nothing is clipped here.
CIntRect CTransitionRenderer::SourceRect(int x, int y, int w, int h) const {
  return CIntRect(m_originX + x, m_originY + y, m_originX + x + w, m_originY + y + h);
}

// Clips to the image and then marks the rest in a batch or draws it at once; a rectangle with
// nothing left does nothing. With x = -20 and w = 50, columns 0 to 29 remain.
void CTransitionRenderer::DrawRect(int x, int y, int w, int h) {
  // Widths come from effect formulas and may be far outside the image; work in 64 bits.
  std::int64_t left = x;
  std::int64_t top = y;
  std::int64_t right = left + w;
  std::int64_t bottom = top + h;
  left = std::max<std::int64_t>(left, 0);
  top = std::max<std::int64_t>(top, 0);
  right = std::min<std::int64_t>(right, m_width);
  bottom = std::min<std::int64_t>(bottom, m_height);
  if (left >= right || top >= bottom) return;
  const int l = static_cast<int>(left);
  const int t = static_cast<int>(top);
  const int cw = static_cast<int>(right - left);
  const int ch = static_cast<int>(bottom - top);
  if (m_batching) {
    MarkRect(l, t, cw, ch);
  } else {
    DrawPart(l, t, SourceRect(l, t, cw, ch));
  }
}

// The row may land partly or wholly outside the image, as dx is not clipped. Like the other
// unscaled row and column draws it goes through DrawPart and so ignores a batch.
void CTransitionRenderer::DrawRowShifted(int y, int dx) {
  DrawPart(dx, y, SourceRect(0, y, m_width, 1));
}

void CTransitionRenderer::DrawRowFrom(int y, int sourceY) {
  DrawPart(0, y, SourceRect(0, sourceY, m_width, 1));
}

// The row grows or shrinks about its middle. At width 100, factor 1.5 gives 150 pixels from x =
// -25, and factor 0.5 gives 50 pixels from x = 25. A factor of 0 or less draws nothing.
void CTransitionRenderer::DrawRowScaled(int y, double factor) {
  const int width = TruncLimited(m_width * factor);
  const int x = TruncLimited(-(m_width / 2) * (factor - 1.0));
  DrawPartScaled(x, y, SourceRect(0, y, m_width, 1), CSize{width, 1});
}

void CTransitionRenderer::DrawColumnShifted(int x, int dy) {
  DrawPart(x, dy, SourceRect(x, 0, 1, m_height));
}

void CTransitionRenderer::DrawColumnFrom(int x, int sourceX) {
  DrawPart(x, 0, SourceRect(sourceX, 0, 1, m_height));
}

// The same about the middle row: height 80 at factor 2 gives 160 pixels from y = -40.
void CTransitionRenderer::DrawColumnScaled(int x, double factor) {
  const int height = TruncLimited(m_height * factor);
  const int y = TruncLimited((factor - 1.0) * -(m_height / 2));
  DrawPartScaled(x, y, SourceRect(x, 0, 1, m_height), CSize{1, height});
}

// m_columns holds a byte for each image column and must cover the whole width. The bytes must be
// exactly 0 or 1, because the batched path turns them into bit masks.
void CTransitionRenderer::DrawMarkedColumns() {
  if (!BeginBatch()) {
    for (int x = 0; x < m_width; ++x) {
      if (m_columns[static_cast<std::size_t>(x)] != 0) DrawColumn(x);
    }
    return;
  }
  // Whole columns: one row of marks, repeated down the visible window.
  for (int y = m_visible.top; y < m_visible.bottom; ++y) {
    // DrawRowWhere counts its marks from the window's left edge, and this batch's window is the
    // visible part, hence the offset.
    DrawRowWhere(y, m_columns.data() + m_visible.left);
  }
  EndBatch();
}

// ---- Batched drawing ------------------------------------------------------------------------

namespace {

// count pixels or mask bytes of one row set to a value: short runs (cells, columns) one by one.
template <class T>
void FillRun(T* to, int count, T value) {
  if (count < 16) {
    for (int i = 0; i < count; ++i) to[i] = value;
  } else {
    std::fill(to, to + count, value);
  }
}

// The runs must not overlap, as memcpy requires. Callers keep to this by copying from the source
// into the scratch surface or into a destination that is a different surface.
void CopyRun(std::uint32_t* to, const std::uint32_t* from, int count) {
  if (count < 16) {
    for (int i = 0; i < count; ++i) to[i] = from[i];
  } else {
    std::memcpy(to, from, sizeof(std::uint32_t) * static_cast<std::size_t>(count));
  }
}

// to[i] becomes from[i] where keep[i] is 1 and stays where it is 0 (kept), or the reverse
// (restored): a branch-free select, as dithered masks defeat prediction.
template <bool kRestore>
void SelectRunPlain(std::uint32_t* __restrict to, const std::uint32_t* __restrict from,
                    const std::uint8_t* __restrict keep, int count) {
  for (int i = 0; i < count; ++i) {
    // A mark of 1 becomes 0xFFFFFFFF and 0 stays 0, so each pixel is taken whole from one side.
    // Any other mark would mix bits of both pixels.
    const std::uint32_t drawn = 0u - static_cast<std::uint32_t>(keep[i]);
    to[i] = kRestore ? (to[i] & drawn) | (from[i] & ~drawn) : (from[i] & drawn) | (to[i] & ~drawn);
  }
}

// The same with eight pixels per step.
template <bool kRestore>
__attribute__((target("avx2"))) void SelectRunAvx2(std::uint32_t* to, const std::uint32_t* from,
                                                   const std::uint8_t* keep, int count) {
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    // Loads exactly eight mask bytes and widens each to a pixel's 32 bits, so the mask is not read
    // past the run.
    const __m256i marks =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(keep + i)));
    const __m256i drawn = _mm256_sub_epi32(_mm256_setzero_si256(), marks);
    __m256i* out = reinterpret_cast<__m256i*>(to + i);
    const __m256i old = _mm256_loadu_si256(out);
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
    _mm256_storeu_si256(
        out, kRestore
                 ? _mm256_or_si256(_mm256_and_si256(old, drawn), _mm256_andnot_si256(drawn, next))
                 : _mm256_or_si256(_mm256_and_si256(next, drawn), _mm256_andnot_si256(drawn, old)));
  }
  // The last 0 to 7 pixels go through the plain form, which gives the same result.
  SelectRunPlain<kRestore>(to + i, from + i, keep + i, count - i);
}

// Picks the form at run time, since the AVX2 code may run only on a processor that has those
// instructions.
template <bool kRestore>
void SelectRun(std::uint32_t* to, const std::uint32_t* from, const std::uint8_t* keep, int count) {
  (ChooseKernelForm() == EKernelForm::Avx2 ? SelectRunAvx2<kRestore>
                                           : SelectRunPlain<kRestore>)(to, from, keep, count);
}

// The arrays of a column table (see CColumnTable), from one column on.
struct CColumnArrays {
  const std::int32_t* top;
  const std::int32_t* bottom;
  // The source row as 16.16 fixed point, the one array here that drawing changes: 688128 is row
  // 10.5 and reads row 10.
  std::int32_t* v;
  const std::int32_t* step;
  const std::int32_t* column;
};

// One row y of count columns of a column table into out (and keep, when given): every column
// reads a pixel inside the source and keeps it only when active.
template <bool kMark>
inline __attribute__((always_inline)) void ColumnRowBody(CColumnArrays a, int count, int y,
                                                         const std::uint32_t* pixels, int pitch,
                                                         int lastRow, std::uint32_t* out,
                                                         std::uint8_t* keep) {
  const std::int32_t* __restrict top = a.top;
  const std::int32_t* __restrict bottom = a.bottom;
  std::int32_t* __restrict v = a.v;
  const std::int32_t* __restrict step = a.step;
  const std::int32_t* __restrict column = a.column;
  const std::uint32_t* __restrict source = pixels;
  std::uint32_t* __restrict to = out;
  std::uint8_t* __restrict marks = keep;
  for (int i = 0; i < count; ++i) {
    // The single & evaluates both tests and keeps the loop free of branches, so the compiler can
    // vectorise it.
    const bool active = (top[i] <= y) & (y < bottom[i]);
    // The clamp applies to inactive columns too, because the read below happens regardless. A
    // column without a run holds zeros and harmlessly reads the source's first pixel.
    const int row = std::clamp(v[i] >> 16, 0, lastRow);
    // The pitch is counted in pixels here, not bytes. With at most 8192 x 8192 pixels in a
    // surface, the index fits an int.
    const std::uint32_t pixel = source[row * pitch + column[i]];
    to[i] = active ? pixel : to[i];
    if constexpr (kMark) marks[i] = active ? 1 : marks[i];
    // Wrapping: the value after a run's last row is never read.
    v[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(v[i]) +
                                     static_cast<std::uint32_t>(active ? step[i] : 0));
  }
}

template <bool kMark>
void ColumnRowPlain(CColumnArrays a, int count, int y, const std::uint32_t* pixels, int pitch,
                    int lastRow, std::uint32_t* out, std::uint8_t* keep) {
  ColumnRowBody<kMark>(a, count, y, pixels, pitch, lastRow, out, keep);
}

// Unaligned loads, as the arrays can start at any column of the window.
__attribute__((target("avx2"), always_inline)) inline __m256i LoadLanes(const std::int32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The same with eight columns per step; only active columns are read (a masked gather).
template <bool kMark>
__attribute__((target("avx2"))) void ColumnRowAvx2(CColumnArrays a, int count, int y,
                                                   const std::uint32_t* pixels, int pitch,
                                                   int lastRow, std::uint32_t* out,
                                                   std::uint8_t* keep) {
  const __m256i row = _mm256_set1_epi32(y);
  const __m256i last = _mm256_set1_epi32(lastRow);
  const __m256i stride = _mm256_set1_epi32(pitch);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    // AVX2 has no signed less-or-equal compare, so top <= y is formed as not (top > y) and joined
    // with bottom > y.
    const __m256i active = _mm256_andnot_si256(_mm256_cmpgt_epi32(LoadLanes(a.top + i), row),
                                               _mm256_cmpgt_epi32(LoadLanes(a.bottom + i), row));
    const __m256i v = LoadLanes(a.v + i);
    const __m256i sourceRow =
        _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(v, 16), _mm256_setzero_si256()), last);
    const __m256i offset =
        _mm256_add_epi32(_mm256_mullo_epi32(sourceRow, stride), LoadLanes(a.column + i));
    __m256i* to = reinterpret_cast<__m256i*>(out + i);
    // Lanes that are not active keep the output pixel loaded as the first argument, so storing all
    // eight changes the active columns alone. The offsets count pixels, hence the scale of 4
    // bytes.
    const __m256i pixel = _mm256_mask_i32gather_epi32(
        _mm256_loadu_si256(to), reinterpret_cast<const int*>(pixels), offset, active, 4);
    _mm256_storeu_si256(to, pixel);
    // The mask zeroes the step of inactive columns, so a run starts from its own first source row
    // however many rows come before it.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(a.v + i),
                        _mm256_add_epi32(v, _mm256_and_si256(LoadLanes(a.step + i), active)));
    if constexpr (kMark) {
      // One bit per column, so marks already set by earlier pieces survive where this row is
      // inactive.
      const int bits = _mm256_movemask_ps(_mm256_castsi256_ps(active));
      for (int k = 0; k < 8; ++k) keep[i + k] = (bits >> k) & 1 ? 1 : keep[i + k];
    }
  }
  // The columns left after the last full group of eight go through the plain loop with every array
  // moved on alike.
  const CColumnArrays rest{a.top + i, a.bottom + i, a.v + i, a.step + i, a.column + i};
  ColumnRowBody<kMark>(rest, count - i, y, pixels, pitch, lastRow, out + i,
                       kMark ? keep + i : nullptr);
}

}  // namespace

CTransitionRenderer::CGatherRow CTransitionRenderer::GatherRow(int y) {
  // Without a direct copy, pixels go to the scratch surface and marks to the mask, both counted
  // from the window. The row must lie inside the window, as nothing tests it here.
  if (!m_direct) {
    return {m_scratch->GetRow(y - m_window.top), MaskRow(y), m_window.left, m_window.left,
            m_window.right};
  }
  // For a direct copy the row is the destination's own and has no marks. Its base is -dx, the
  // image column that lands on destination column 0: with dx = 50, image column 10 is written at
  // index 60. A row outside the drawn area returns an empty column range.
  const int dx = static_cast<int>(m_transform.matrix.m20);
  const int dy = static_cast<int>(m_transform.matrix.m21);
  if (y + dy < m_area.top || y + dy >= m_area.bottom) return {nullptr, nullptr, 0, 0, 0};
  return {m_dst->GetRow(y + dy), nullptr, -dx, m_area.left - dx, m_area.right - dx};
}

// The column runs of a batch as arrays by window column: column i is active in rows
// top[i] .. bottom[i] - 1, where it takes the source pixel in column `column[i]`, row v[i] >> 16
// kept inside the source; v[i] advances by step[i] with each active row. Columns without a run
// are never active.
struct CTransitionRenderer::CColumnTable {
  std::vector<std::int32_t> top, bottom, v, step, column;
  std::vector<CColumnRun> later;  // runs of columns already taken, for the next pass

  void Reset(std::size_t columns) {
    // Equal top and bottom make a column inactive for any row, and ApplyColumnRuns also reads that
    // as free. Assigning reuses the memory from earlier passes.
    top.assign(columns, 0), bottom.assign(columns, 0), v.assign(columns, 0);
    step.assign(columns, 0), column.assign(columns, 0);
  }
};

const std::uint32_t* CTransitionRenderer::ImageAt(int x, int y) const {
  // Makes no bounds test; callers first clip to the source surface, whose column 0 is image column
  // -m_originX.
  return m_src->GetRow(m_originY + y) + m_originX + x;
}

const int* CTransitionRenderer::Draws(int count) {
  // At least one element, so that the returned pointer is usable even for a count of 0. The next
  // call overwrites the numbers and may move them.
  m_draws.resize(static_cast<std::size_t>(std::max(count, 1)));
  m_random.NextMany(m_draws.data(), count);
  return m_draws.data();
}

// For effects whose pieces stay within the image: the window is its visible part.
bool CTransitionRenderer::BeginBatch(bool gather) { return StartBatch(gather, m_visible, false); }

// For effects whose pieces leave the image: reach is the area they can touch, in image
// coordinates, and it is cut down to what the destination and clip can show.
bool CTransitionRenderer::BeginBatch(bool gather, const CIntRect& reach) {
  return StartBatch(gather, reach, true);
}

bool CTransitionRenderer::StartBatch(bool gather, const CIntRect& window, bool clipToTarget) {
  const CMatrix3& m = m_transform.matrix;
  // Marks and copies need each image pixel to land on exactly one destination pixel, so anything
  // but a shift by whole pixels is refused and the caller draws its pieces one by one. The limit
  // keeps the casts to int in range.
  const bool wholePixelShift = m.m00 == 1.0 && m.m01 == 0.0 && m.m10 == 0.0 && m.m11 == 1.0 &&
                               m.m20 == std::floor(m.m20) && m.m21 == std::floor(m.m21) &&
                               std::fabs(m.m20) < kLimit && std::fabs(m.m21) < kLimit;
  m_window = window;
  // A reach can be tens of thousands of pixels wide, and the mask and scratch surface take its
  // size. For a destination 640 wide, a shift of 100 and a reach of -32768 to 640, the window
  // shrinks to -100 to 540.
  if (wholePixelShift && clipToTarget) {
    // The part of the reach the destination and the clip leave, in image coordinates.
    CIntRect target = m_dst->GetBounds();
    if (m_clip != nullptr && !ClipRect(target, target, *m_clip)) target = CIntRect();
    target.OffsetIntRect(-static_cast<int>(m.m20), -static_cast<int>(m.m21));
    if (!ClipRect(m_window, m_window, target)) m_window = CIntRect();
  }
  m_batching = wholePixelShift && !m_window.IsEmpty() && m_dst->IsAllocated();
  // A plain colour has no pixels to gather, so its batches can just mark.
  m_gathered = m_batching && gather && m_src != nullptr;
  m_masked = false;
  // When drawing would merely copy, pieces skip the scratch surface and go straight into the
  // destination. A source that is also the destination is excluded, since early pieces would
  // overwrite pixels that later ones still have to read.
  m_direct = m_batching && m_src != nullptr && m_src != m_dst &&
             DrawImageCopies(*m_src, m_transform, m_mode, m_smooth, m_tint);
  if (m_direct) {
    // The area the drawing of the window would cover.
    m_area = m_window;
    m_area.OffsetIntRect(static_cast<int>(m.m20), static_cast<int>(m.m21));
    if (!ClipRect(m_area, m_area, m_dst->GetBounds()) ||
        (m_clip != nullptr && !ClipRect(m_area, m_area, *m_clip))) {
      // An empty area makes the direct pieces clip away to nothing, so the batch can still run to
      // its end.
      m_area = CIntRect();
    }
  }
  if (m_gathered && !m_direct) {
    if (m_scratch == nullptr) m_scratch = std::make_unique<CSurface>();
    // The scratch surface is reused while the size holds, and old pixels are not cleared: the mask
    // decides which of its pixels reach the destination.
    if ((m_scratch->GetWidth() != m_window.Width() ||
         m_scratch->GetHeight() != m_window.Height()) &&
        m_scratch->Create(m_window.Width(), m_window.Height()) != CSurface::kOk) {
      // Without memory for the scratch surface, the effect falls back to drawing piece by piece.
      m_batching = m_gathered = false;
    } else {
      // The gathered pixels must be drawn under the same alpha setting as the source they came
      // from.
      m_scratch->SetHasAlpha(m_src->HasAlpha());
    }
  }
  if (m_batching) {
    // One byte per window pixel, all unmarked. The cast makes the product 64-bit on a 64-bit
    // build.
    m_mask.assign(static_cast<std::size_t>(m_window.Width()) * m_window.Height(), 0);
  }
  return m_batching;
}

void CTransitionRenderer::GatherCell(int x, int y, const CIntRect& imageCell) {
  // Only the part of the cell on the source surface, as a draw of it would clip.
  CIntRect cell = imageCell;
  if (m_gathered) {
    // A cell may reach beyond the picture's rectangle but not beyond the surface itself, whose
    // left edge is image column -m_originX.
    cell.left = std::max(cell.left, -m_originX);
    cell.top = std::max(cell.top, -m_originY);
    cell.right = std::min(cell.right, m_src->GetWidth() - m_originX);
    cell.bottom = std::min(cell.bottom, m_src->GetHeight() - m_originY);
    // The landing place moves by as much as was cut off, so the remaining pixels keep their
    // positions: a cell cut by 3 columns on the left lands 3 columns further right.
    x += cell.left - imageCell.left;
    y += cell.top - imageCell.top;
  }
  // Where it lands, within the window (and, gathered straight, the drawn area).
  CIntRect target(std::max(x, m_window.left), std::max(y, m_window.top),
                  std::min(x + cell.Width(), m_window.right),
                  std::min(y + cell.Height(), m_window.bottom));
  const int dx = static_cast<int>(m_transform.matrix.m20);
  const int dy = static_cast<int>(m_transform.matrix.m21);
  if (m_direct) {
    // The drawn area is in destination coordinates, so the shift is taken off to compare it with
    // image coordinates.
    target.left = std::max(target.left, m_area.left - dx);
    target.top = std::max(target.top, m_area.top - dy);
    target.right = std::min(target.right, m_area.right - dx);
    target.bottom = std::min(target.bottom, m_area.bottom - dy);
  }
  if (target.IsEmpty()) return;
  const int width = target.Width();
  std::uint8_t* keep = m_direct ? nullptr : MaskRow(target.top) + (target.left - m_window.left);
  if (!m_gathered) {
    for (int row = target.top; row < target.bottom; ++row, keep += m_window.Width()) {
      FillRun(keep, width, std::uint8_t{1});
    }
    return;
  }
  // Starts in the source as far into the cell as clipping has moved the target from x, y.
  const std::uint32_t* from = ImageAt(cell.left + (target.left - x), cell.top + (target.top - y));
  std::uint32_t* to =
      m_direct ? m_dst->GetRow(target.top + dy) + target.left + dx
               : m_scratch->GetRow(target.top - m_window.top) + (target.left - m_window.left);
  // Both pitches are in pixels, as rows have no padding.
  const std::ptrdiff_t fromPitch = m_src->GetWidth();
  const std::ptrdiff_t toPitch = m_direct ? m_dst->GetWidth() : m_scratch->GetWidth();
  for (int row = target.top; row < target.bottom; ++row, from += fromPitch, to += toPitch) {
    if (width == 4) {
      std::memcpy(to, from, 4 * sizeof(std::uint32_t));  // the usual cell: one 16-byte copy
    } else {
      CopyRun(to, from, width);
    }
    if (keep != nullptr) {
      FillRun(keep, width, std::uint8_t{1});
      keep += m_window.Width();
    }
  }
}

// Queues a run cut to the window. Every queued run has a column inside the window and at least one
// row, and ApplyColumnRuns relies on both.
void CTransitionRenderer::AddColumnRun(CColumnRun run) {
  if (run.x < m_window.left || run.x >= m_window.right) return;
  if (run.top < m_window.top) {
    // The rows cut from the top still use up source. With 10 rows cut at a step of 32768, half a
    // source row each, the run starts 5 source rows further on.
    run.sourceRow += std::int64_t{m_window.top - run.top} * run.step;
    run.top = m_window.top;
  }
  run.bottom = std::min(run.bottom, m_window.bottom);
  if (run.top < run.bottom) m_columnRuns.push_back(run);
}

// An unscaled column: row top shows source row sourceTop and each next row the one after, a step
// of 65536.
void CTransitionRenderer::AddCopiedColumn(int x, int top, int bottom, int sourceX, int sourceTop) {
  if (sourceX < 0 || sourceX >= m_src->GetWidth()) return;
  // Rows that would read above or below the source are left out here; later clamping would repeat
  // the edge pixel there instead. With sourceTop = -3 and top = 10, the run begins at row 13 with
  // source row 0.
  const int first = top + std::max(0, -sourceTop);
  const int end = std::min(bottom, top + (m_src->GetHeight() - sourceTop));
  AddColumnRun(
      {x, first, end, true, sourceX, std::int64_t{sourceTop + (first - top)} << 16, 65536});
}

void CTransitionRenderer::ApplyColumnRuns() {
  if (!m_gathered && !m_direct) {  // pieces in place, marked
    for (const CColumnRun& run : m_columnRuns) {
      for (int y = run.top; y < run.bottom; ++y) MaskRow(y)[run.x - m_window.left] = 1;
    }
    m_columnRuns.clear();
    return;
  }
  // The runs as a table by column, walked row by row so that the rows read and written are
  // walked along. A column holds one run per pass; a column given more runs takes them in
  // further passes, in order.
  if (m_columnTable == nullptr) m_columnTable = std::make_unique<CColumnTable>();
  CColumnTable& table = *m_columnTable;
  const int columns = m_window.Width();
  // Each pass takes at least the first waiting run, so the loop ends. Where runs of a column
  // overlap, the one queued later is applied later and wins.
  while (!m_columnRuns.empty()) {
    table.Reset(static_cast<std::size_t>(columns));
    std::vector<CColumnRun>& later = table.later;
    later.clear();
    int top = m_window.bottom;
    int bottom = m_window.top;
    for (const CColumnRun& run : m_columnRuns) {
      const auto i = static_cast<std::size_t>(run.x - m_window.left);
      // A taken column holds a run of at least one row, so its bottom lies below its top.
      if (table.bottom[i] > table.top[i]) {
        later.push_back(run);
        continue;
      }
      table.top[i] = run.top;
      table.bottom[i] = run.bottom;
      table.v[i] = static_cast<std::int32_t>(run.sourceRow);
      table.step[i] = run.step;
      table.column[i] = run.sourceX;
      // The rows this pass touches at all; the others are not walked.
      top = std::min(top, run.top);
      bottom = std::max(bottom, run.bottom);
    }
    // What waits becomes the next pass's input, and the old list is cleared when that pass starts.
    // Swapping keeps the memory of both.
    m_columnRuns.swap(later);
    ApplyColumnTable(top, bottom);
  }
}

void CTransitionRenderer::ApplyColumnTable(int top, int bottom) {
  CColumnTable& table = *m_columnTable;
  const int columns = m_window.Width();
  const bool wide = ChooseKernelForm() == EKernelForm::Avx2;
  const int pitch = m_src->GetWidth();
  const int lastRow = m_src->GetHeight() - 1;
  for (int y = top; y < bottom; ++y) {
    const CGatherRow to = GatherRow(y);
    if (to.left >= to.right) {
      // Rows outside the drawn area still advance their runs.
      for (int i = 0; i < columns; ++i) {
        if (table.top[i] <= y && y < table.bottom[i]) {
          table.v[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(table.v[i]) +
                                                 static_cast<std::uint32_t>(table.step[i]));
        }
      }
      continue;
    }
    // Starts the arrays at the first drawable column. Columns left out do not advance, which is
    // harmless: the range is the same on each row inside the area, so they are never read.
    const auto first = static_cast<std::size_t>(to.left - m_window.left);
    const CColumnArrays arrays{table.top.data() + first, table.bottom.data() + first,
                               table.v.data() + first, table.step.data() + first,
                               table.column.data() + first};
    const int count = to.right - to.left;
    std::uint32_t* out = to.pixels + (to.left - to.base);
    if (to.keep != nullptr) {
      (wide ? ColumnRowAvx2<true> : ColumnRowPlain<true>)(arrays, count, y, m_src->GetPixels(),
                                                          pitch, lastRow, out,
                                                          to.keep + (to.left - to.base));
    } else {
      (wide ? ColumnRowAvx2<false> : ColumnRowPlain<false>)(arrays, count, y, m_src->GetPixels(),
                                                            pitch, lastRow, out, nullptr);
    }
  }
}

void CTransitionRenderer::GatherScaled(double x, double y, const CIntRect& sourceRect, CSize size) {
  // Takes the pixels a scaled draw would take, using the same stepping, but writes them into the
  // batch. The opacity is not applied to them here.
  if (sourceRect.IsEmpty() || size.width <= 0 || size.height <= 0) return;
  // DrawPartScaled's transform and DrawImage's nearest stepping of it.
  CTransform2D placed = m_transform;
  CTransform2D offset;
  offset.matrix.Scale(double(size.width) / sourceRect.Width(),
                      double(size.height) / sourceRect.Height());
  offset.matrix.Translate(x, y);
  offset.translationOnly = false;
  placed.Compose(offset);
  CDoubleRect rect;
  int opacity = 0;
  CScaledStepping step;
  if (!SetUpScaledBlit(*m_src, placed, &sourceRect, rect, opacity) ||
      !ClipScaledBlit(m_dst->GetBounds(), m_src->GetBounds(), &sourceRect, &rect, m_clip, step)) {
    return;
  }
  // Destination row r samples source row (yStart + (r - top) yStep) >> 16; along a row the
  // column starts at the source rectangle's left and advances by a carried 16.16 accumulator
  // starting at xFrac; both kept inside the source.
  const int dx = static_cast<int>(m_transform.matrix.m20);
  const int dy = static_cast<int>(m_transform.matrix.m21);
  const int lastColumn = m_src->GetWidth() - 1;
  // A single column is queued and reaches the pixels in ApplyColumnRuns, while rows are written at
  // once. Where both overlap in a batch, the column therefore ends up on top.
  if (step.dst.Width() == 1 && step.dst.Height() > 1) {
    AddColumnRun({step.dst.left - dx, step.dst.top - dy, step.dst.bottom - dy, true,
                  std::clamp(step.src.left, 0, lastColumn), step.yStart, step.yStep});
    return;
  }
  const int lastRow = m_src->GetHeight() - 1;
  const int left = std::max(step.dst.left - dx, m_window.left);
  const int right = std::min(step.dst.right - dx, m_window.right);
  if (left >= right) return;
  std::int64_t v = step.yStart;
  // The source row advances in the loop header, so rows skipped by a continue still count and
  // later rows read the right place.
  for (int r = step.dst.top; r < step.dst.bottom; ++r, v += step.yStep) {
    const int imageY = r - dy;
    // Tested before GatherRow, which finds scratch and mask rows from the window's top without a
    // check.
    if (imageY < m_window.top || imageY >= m_window.bottom) continue;
    const CGatherRow to = GatherRow(imageY);
    const int from = std::max(left, to.left);
    const int until = std::min(right, to.right);
    if (from >= until) continue;
    const std::uint32_t* row =
        m_src->GetRow(static_cast<int>(std::clamp<std::int64_t>(v >> 16, 0, lastRow)));
    // The carried accumulator (its fraction below 65536, its step not negative) puts pixel k at
    // column left + ((xFrac + k xStep) >> 16).
    std::uint32_t* __restrict out = to.pixels + (from - to.base);
    const std::int64_t xStep = step.xStep;
    const std::int64_t sourceLeft = step.src.left;
    // Skips the source covered by columns cut off on the left. At double width xStep is 32768, so
    // starting 10 columns in gives 327680, which is 5 source columns on.
    const std::int64_t start = step.xFrac + std::int64_t{from - (step.dst.left - dx)} * xStep;
    const int count = until - from;
    for (int k = 0; k < count; ++k) {
      const std::int64_t column = sourceLeft + ((start + k * xStep) >> 16);
      out[k] = row[std::clamp<std::int64_t>(column, 0, lastColumn)];
    }
    if (to.keep != nullptr) FillRun(to.keep + (from - to.base), until - from, std::uint8_t{1});
  }
}

// For direct batches, where the piece keeps its place. All limits are turned into image
// coordinates, so one rectangle satisfies the request, the drawn area and the source surface
// together.
void CTransitionRenderer::CopyInPlace(const CIntRect& rect) {
  const int dx = static_cast<int>(m_transform.matrix.m20);
  const int dy = static_cast<int>(m_transform.matrix.m21);
  const CIntRect target(
      std::max({rect.left, m_area.left - dx, -m_originX}),
      std::max({rect.top, m_area.top - dy, -m_originY}),
      std::min({rect.right, m_area.right - dx, m_src->GetWidth() - m_originX}),
      std::min({rect.bottom, m_area.bottom - dy, m_src->GetHeight() - m_originY}));
  if (target.IsEmpty()) return;
  for (int row = target.top; row < target.bottom; ++row) {
    CopyRun(m_dst->GetRow(row + dy) + target.left + dx, ImageAt(target.left, row), target.Width());
  }
}

// Draws the image's own pixels of row y where keep is 1; entry 0 stands for the window's left
// column. Unless the batch copies directly, the marks are merged with those already there, and the
// row must lie inside the window.
void CTransitionRenderer::DrawRowWhere(int y, const std::uint8_t* keep) {
  if (!m_direct) {
    std::uint8_t* __restrict mask = MaskRow(y);
    for (int i = 0; i < m_window.Width(); ++i) mask[i] |= keep[i];
    return;
  }
  const int dx = static_cast<int>(m_transform.matrix.m20);
  const int dy = static_cast<int>(m_transform.matrix.m21);
  // Rows outside the drawn area or above or below the source surface have no pixels to copy.
  if (y + dy < m_area.top || y + dy >= m_area.bottom || y < -m_originY ||
      y >= m_src->GetHeight() - m_originY) {
    return;
  }
  const int left = std::max({m_window.left, m_area.left - dx, -m_originX});
  const int right = std::min({m_window.right, m_area.right - dx, m_src->GetWidth() - m_originX});
  if (left >= right) return;
  SelectRun<false>(m_dst->GetRow(y + dy) + left + dx, ImageAt(left, y),
                   keep + (left - m_window.left), right - left);
}

void CTransitionRenderer::MarkRect(int x, int y, int w, int h) {
  CIntRect r;
  if (!ClipRect(r, CIntRect(x, y, x + w, y + h), m_window)) return;
  // Columns are queued so that many of them can be handled together, row by row; writing each down
  // the surface would touch a different stretch of memory for every pixel.
  if (r.Width() == 1 && r.Height() > 1) {
    if (m_direct) {
      AddCopiedColumn(r.left, r.top, r.bottom, m_originX + r.left, m_originY + r.top);
    } else {
      AddColumnRun({r.left, r.top, r.bottom, false, 0, 0, 0});
    }
    return;
  }
  if (m_direct) {
    CopyInPlace(r);
    return;
  }
  for (int row = r.top; row < r.bottom; ++row) {
    FillRun(MaskRow(row) + (r.left - m_window.left), r.Width(), std::uint8_t{1});
  }
}

// Draws one strip of cells from y on, where cell k covers image columns k * cellWidth onwards and
// shows when keep[k] is 1. The cell width must be above 0.
void CTransitionRenderer::MarkCells(int y, int height, int cellWidth, const std::uint8_t* keep,
                                    int cells) {
  const int top = std::max(y, m_window.top);
  const int bottom = std::min(y + height, m_window.bottom);
  if (top >= bottom) return;
  // The cells spread over the window's columns once (entry i: column window left + i), then
  // drawn a row at a time.
  m_cellMarks.assign(static_cast<std::size_t>(m_window.Width()), 0);
  std::uint8_t* const marks = m_cellMarks.data();
  const int windowLeft = m_window.left;
  const int windowRight = m_window.right;
  // Take cells 4 wide, 10 of them, and a window of columns 6 to 16. firstCell is 1 and endCell 5;
  // cells 2 and 3 are whole, while cell 1 is cut to columns 6 and 7 and cell 4 to column 16.
  const int firstCell = std::max(windowLeft, 0) / cellWidth;
  const int endCell = std::min(cells, (windowRight + cellWidth - 1) / cellWidth);
  // Cells wholly inside the window, [firstWhole, endWhole), and those the window cuts.
  const int firstWhole = std::min((std::max(windowLeft, 0) + cellWidth - 1) / cellWidth, endCell);
  // Never below firstWhole, so a window lying inside a single cell has that cell cut once and not
  // handled again by the last loop.
  const int endWhole = std::max(std::min(cells, windowRight / cellWidth), firstWhole);
  const auto cut = [&](int k) {
    const int left = std::max(k * cellWidth, windowLeft);
    const int right = std::min((k + 1) * cellWidth, windowRight);
    FillRun(marks + (left - windowLeft), right - left, keep[k]);
  };
  for (int k = firstCell; k < firstWhole; ++k) cut(k);
  if (cellWidth == 4) {  // the usual cells: one 4-byte store each
    for (int k = firstWhole; k < endWhole; ++k) {
      // Multiplying repeats the 0 or 1 in all four bytes. The store goes through memcpy because
      // the window's left edge can leave the address unaligned.
      const std::uint32_t four = keep[k] * 0x01010101u;
      std::memcpy(marks + (4 * k - windowLeft), &four, 4);
    }
  } else {
    for (int k = firstWhole; k < endWhole; ++k) {
      FillRun(marks + (k * cellWidth - windowLeft), cellWidth, keep[k]);
    }
  }
  for (int k = endWhole; k < endCell; ++k) cut(k);
  for (int row = top; row < bottom; ++row) DrawRowWhere(row, marks);
}

// Must follow every BeginBatch that returned true. The queued runs come first, since DrawBatch
// reads the pixels and marks they write. Without an active batch this just clears.
void CTransitionRenderer::EndBatch() {
  if (m_batching) {
    ApplyColumnRuns();
    DrawBatch();
  }
  // Nothing of a batch outlives it: the next frame may draw without one, or into another
  // destination.
  m_columnRuns.clear();
  m_batching = m_gathered = m_direct = m_masked = false;
}

void CTransitionRenderer::DrawBatch() {
  if (m_direct && m_gathered) return;  // the pixels are in place
  const int dx = static_cast<int>(m_transform.matrix.m20);
  const int dy = static_cast<int>(m_transform.matrix.m21);
  // The drawing of the whole window: the gathered pieces, or the image's part under it.
  CTransform2D placed = m_transform;
  CTransform2D offset;
  // The window may start away from the image's corner, even at negative coordinates, so the
  // drawing is moved to where it begins.
  offset.matrix.m20 = m_window.left;
  offset.matrix.m21 = m_window.top;
  placed.Compose(offset);
  const CIntRect part =
      SourceRect(m_window.left, m_window.top, m_window.Width(), m_window.Height());
  // Null for a plain colour, which then takes the save and restore path below.
  const CSurface* picture = m_gathered ? m_scratch.get() : m_src;
  // This also serves a source that is the destination: its gathered pieces sit in the scratch
  // surface, a separate picture that can be copied without overlap.
  if (picture != nullptr && picture != m_dst &&
      DrawImageCopies(*picture, placed, m_mode, m_smooth, m_tint)) {
    // The drawing would copy: copy the masked pixels where it would land (pieces copied at once
    // have no mask).
    if (m_direct && !m_masked) return;
    CIntRect outDst;
    CIntRect outSrc;
    if (!ClipStraightBlitRects(*m_dst, dx + m_window.left, dy + m_window.top, *picture,
                               m_gathered ? nullptr : &part, m_clip, outDst, outSrc)) {
      return;
    }
    for (int row = 0; row < outDst.Height(); ++row) {
      SelectRun<false>(m_dst->GetRow(outDst.top + row) + outDst.left,
                       picture->GetRow(outSrc.top + row) + outSrc.left,
                       MaskRow(outDst.top + row - dy) + (outDst.left - dx - m_window.left),
                       outDst.Width());
    }
    return;
  }
  // The destination area of the window.
  CIntRect area(m_window.left + dx, m_window.top + dy, m_window.right + dx, m_window.bottom + dy);
  if (!ClipRect(area, area, m_dst->GetBounds())) return;
  if (m_clip != nullptr && !ClipRect(area, area, *m_clip)) return;
  const int width = area.Width();
  // A blending draw cannot follow the mask, so the destination is saved, the whole window drawn,
  // and the unmarked pixels put back. The copy must be taken before the draw.
  m_saved.resize(static_cast<std::size_t>(width) * area.Height());
  for (int y = area.top; y < area.bottom; ++y) {
    std::memcpy(m_saved.data() + static_cast<std::size_t>(y - area.top) * width,
                m_dst->GetRow(y) + area.left, sizeof(std::uint32_t) * width);
  }
  if (m_gathered) {
    DrawImage(*m_dst, *m_scratch, placed, nullptr, m_clip, m_mode, m_smooth, false, false, m_tint);
  } else {
    DrawPart(m_window.left, m_window.top, part);
  }
  // The pixels outside the mask get their saved values back.
  for (int y = area.top; y < area.bottom; ++y) {
    // Where the mask is 1 the newly drawn pixel stays; where it is 0 the saved one returns, so the
    // destination looks untouched there.
    SelectRun<true>(m_dst->GetRow(y) + area.left,
                    m_saved.data() + static_cast<std::size_t>(y - area.top) * width,
                    MaskRow(y - dy) + (area.left - dx - m_window.left), width);
  }
}

// ---- Bounds functions -----------------------------------------------------------------------

void TurnHBounds(CIntRect& out, int w, int h, double p) {
  // Takes the edges from the shared turn, so the width shrinks to nothing at a quarter and is full
  // again at half. Rows stay whole.
  TurnEdges(w, p, out.left, out.right);
  out.top = 0;
  out.bottom = h;
}

void TurnVBounds(CIntRect& out, int w, int h, double p) {
  // The same turn applied to the rows, with the columns whole.
  TurnEdges(h, p, out.top, out.bottom);
  out.left = 0;
  out.right = w;
}

void ShakeHLineBounds(CIntRect& out, int w, int h, double p) {
  // Widens both sides by 1 pixel at progress 0, 17 at 0.5 and 33 at 1.0. The added 1 keeps a
  // margin even at the start.
  const int k = CeilInt((p * 64 + 1) / 2);
  out = CIntRect(-k, 0, w + k, h);
}

void ShakeVLineBounds(CIntRect& out, int w, int h, double p) {
  // The same margin above and below.
  const int k = CeilInt((p * 64 + 1) / 2);
  out = CIntRect(0, -k, w, h + k);
}

void ShakeRectBounds(CIntRect& out, int w, int h, double p) {
  // Up to 15 pixels on all four sides; progress 0.1 gives 1.5, rounded up to 2.
  const int k = CeilInt(p * 15);
  out = CIntRect(-k, -k, w + k, h + k);
}

void ScratchUpDownBounds(CIntRect& out, int w, int h, double p) {
  // A quarter of the width on each side whatever the progress: width 130 gives 33.
  const int k = CeilInt(w / 4.0);
  out = CIntRect(-k, 0, w + k, h);
}

void ScratchLeftRightBounds(CIntRect& out, int w, int h, double p) {
  // The margin above and below is a quarter of the width, not of the height.
  const int k = CeilInt(w / 4.0);
  out = CIntRect(0, -k, w, h + k);
}

void FatHBounds(CIntRect& out, int w, int h, double p) {
  // At progress 1.0 half the width is added on each side, so the area is about twice as wide:
  // width 101 gives 51 more on either side.
  const int k = CeilInt(w * p / 2);
  out = CIntRect(-k, 0, w + k, h);
}

void FatVBounds(CIntRect& out, int w, int h, double p) {
  const int k = CeilInt(h * p / 2);
  out = CIntRect(0, -k, w, h + k);
}

void ImageBounds(CIntRect& out, int w, int h, double p) { out = CIntRect(0, 0, w, h); }

void WaveBounds(CIntRect& out, int w, int h, double p) {
  // Up to 255 pixels to either side, and 128 at progress 0.5. Both wave effects in the table share
  // it.
  const int k = CeilInt(p * 255);
  out = CIntRect(-k, 0, w + k, h);
}

// Progress plays no part: the long reach to the left holds even at 1.0, where the three functions
// after this one return an empty rectangle.
void TensileLeftBounds(CIntRect& out, int w, int h, double p) { out = CIntRect(-32768, 0, w, h); }

void TensileRightBounds(CIntRect& out, int w, int h, double p) {
  // The test is for exactly 1.0; any progress below it gets the full reach of 32767, however near
  // the end.
  out = p == 1.0 ? CIntRect() : CIntRect(0, 0, 32767, h);
}

void TensileDownBounds(CIntRect& out, int w, int h, double p) {
  out = p == 1.0 ? CIntRect() : CIntRect(0, 0, w, 32767);
}

void TensileUpBounds(CIntRect& out, int w, int h, double p) {
  out = p == 1.0 ? CIntRect() : CIntRect(0, -32768, w, h);
}

// ---- Name table -----------------------------------------------------------------------------

const std::vector<CTransitionEntry>& GetTransitionTable() {
  using R = CTransitionRenderer;
  // Built on the first call and kept until the program ends. The last field is null for effects
  // without a bounds function, so it must be tested before it is called. Names must stay unique,
  // as FindTransition stops at the first match.
  static const std::vector<CTransitionEntry> table = {
      {"LinearDown", &R::LinearDown, nullptr},
      {"LinearUp", &R::LinearUp, nullptr},
      {"LinearLeft", &R::LinearLeft, nullptr},
      {"LinearRight", &R::LinearRight, nullptr},
      {"RectCenter", &R::RectCenter, nullptr},
      {"RectTopLeft", &R::RectTopLeft, nullptr},
      {"RectTopRight", &R::RectTopRight, nullptr},
      {"RectBottomLeft", &R::RectBottomLeft, nullptr},
      {"RectBottomRight", &R::RectBottomRight, nullptr},
      {"BoxCenter", &R::BoxCenter, nullptr},
      {"BoxTopLeft", &R::BoxTopLeft, nullptr},
      {"BoxTopRight", &R::BoxTopRight, nullptr},
      {"BoxBottomLeft", &R::BoxBottomLeft, nullptr},
      {"BoxBottomRight", &R::BoxBottomRight, nullptr},
      {"CircleTop", &R::CircleTop, nullptr},
      {"CircleBottom", &R::CircleBottom, nullptr},
      {"CircleLeft", &R::CircleLeft, nullptr},
      {"CircleRight", &R::CircleRight, nullptr},
      {"CircleCenter", &R::CircleCenter, nullptr},
      {"HoleTop", &R::HoleTop, nullptr},
      {"HoleBottom", &R::HoleBottom, nullptr},
      {"HoleLeft", &R::HoleLeft, nullptr},
      {"HoleRight", &R::HoleRight, nullptr},
      {"HoleCenter", &R::HoleCenter, nullptr},
      {"BlindRight", &R::BlindRight, nullptr},
      {"BlindLeft", &R::BlindLeft, nullptr},
      {"BlindUp", &R::BlindUp, nullptr},
      {"BlindDown", &R::BlindDown, nullptr},
      {"BlindSlant", &R::BlindSlant, nullptr},
      {"CurtainLeft", &R::CurtainLeft, nullptr},
      {"CurtainRight", &R::CurtainRight, nullptr},
      {"CurtainUp", &R::CurtainUp, nullptr},
      {"CurtainDown", &R::CurtainDown, nullptr},
      {"TerecoH", &R::TerecoH, nullptr},
      {"TerecoV", &R::TerecoV, nullptr},
      {"TerecoHDouble", &R::TerecoHDouble, nullptr},
      {"TerecoVDouble", &R::TerecoVDouble, nullptr},
      {"FanCenter", &R::FanCenter, nullptr},
      {"FanTop", &R::FanTop, nullptr},
      {"FanBottom", &R::FanBottom, nullptr},
      {"FanLeft", &R::FanLeft, nullptr},
      {"FanRight", &R::FanRight, nullptr},
      {"FanCenterDouble", &R::FanCenterDouble, nullptr},
      {"ShaveAll", &R::ShaveAll, nullptr},
      {"ShaveDown", &R::ShaveDown, nullptr},
      {"ShaveUp", &R::ShaveUp, nullptr},
      {"ShaveLeft", &R::ShaveLeft, nullptr},
      {"ShaveRight", &R::ShaveRight, nullptr},
      {"ShaveCircle", &R::ShaveCircle, nullptr},
      {"ShaveHole", &R::ShaveHole, nullptr},
      {"DitherRegular", &R::DitherRegular, nullptr},
      {"DitherRandom", &R::DitherRandom, nullptr},
      {"TileLeftTop", &R::TileLeftTop, nullptr},
      {"TurnH", &R::TurnH, &TurnHBounds},
      {"TurnV", &R::TurnV, &TurnVBounds},
      {"ShakeHLine", &R::ShakeHLine, &ShakeHLineBounds},
      {"ShakeVLine", &R::ShakeVLine, &ShakeVLineBounds},
      {"ShakeRect", &R::ShakeRect, &ShakeRectBounds},
      {"ScratchDown", &R::ScratchDown, &ScratchUpDownBounds},
      {"ScratchUp", &R::ScratchUp, &ScratchUpDownBounds},
      {"ScratchLeft", &R::ScratchLeft, &ScratchLeftRightBounds},
      {"ScratchRight", &R::ScratchRight, &ScratchLeftRightBounds},
      {"FatH", &R::FatH, &FatHBounds},
      {"FatV", &R::FatV, &FatVBounds},
      {"SlimH", &R::SlimH, &ImageBounds},
      {"SlimV", &R::SlimV, &ImageBounds},
      {"Wave", &R::Wave, &WaveBounds},
      {"WaveSmall", &R::WaveSmall, &WaveBounds},
      {"TensileLeft", &R::TensileLeft, &TensileLeftBounds},
      {"TensileRight", &R::TensileRight, &TensileRightBounds},
      {"TensileDown", &R::TensileDown, &TensileDownBounds},
      {"TensileUp", &R::TensileUp, &TensileUpBounds},
      {"Mosaic", &R::Mosaic, &ImageBounds},
      {"SlashH", &R::SlashH, nullptr},
      {"SlashV", &R::SlashV, nullptr},
      {"LinearTopLeft", &R::LinearTopLeft, nullptr},
      {"LinearTopRight", &R::LinearTopRight, nullptr},
      {"LinearBottomLeft", &R::LinearBottomLeft, nullptr},
      {"LinearBottomRight", &R::LinearBottomRight, nullptr},
  };
  return table;
}

// Looks the name up by exact comparison, case included, and returns null for an unknown one. The
// entry belongs to the static table, so the pointer stays valid and must not be deleted.
const CTransitionEntry* FindTransition(const std::string& name) {
  for (const CTransitionEntry& entry : GetTransitionTable()) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}
