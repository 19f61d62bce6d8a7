#pragma once
// CTransitionRenderer: draws one picture (or, in colour mode, one colour rectangle) as it looks
// at a given point of a named screen transition: wiped away, turned, stretched, scattered.
//
// Every effect is a pure function of the progress 0..1 and, for the random effects, of a seed
// word fixed when the renderer is made, so a caller may run an effect forward, backward or
// between any two points. All effect geometry is in image coordinates: (0, 0) is the top-left
// pixel of the source rectangle and the image size is that rectangle's size; the renderer's
// transform places the image on the destination.
//
// The effects themselves live in transitions_wipe.cpp, transitions_distort.cpp and
// transitions_random.cpp; this file holds the frame set-up, the drawing primitives they are
// built from, the bounds functions and the name table.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/math2d.h"
#include "foundation/random.h"
#include "raster/geometry.h"

class CSurface;

class CTransitionRenderer {
 public:
  // Seed word from the C-runtime generator; identity transform; sine table ensured.
  CTransitionRenderer();
  // A renderer with a chosen seed word (tests, and callers that replay a pattern).
  explicit CTransitionRenderer(std::uint32_t seedWord);
  ~CTransitionRenderer();
  CTransitionRenderer(const CTransitionRenderer&) = delete;
  CTransitionRenderer& operator=(const CTransitionRenderer&) = delete;

  std::uint32_t GetSeedWord() const { return m_seedWord; }

  // The arguments of every effect: destination, the picture's transform, the picture or null
  // (colour mode), its source rectangle or null, the clip rectangle or null, the progress 0..1,
  // the blend mode 1..28, smoothing, the tint handed to DrawImage and the value (with a picture
  // the opacity 0..255, without one the ARGB fill colour).
#define VELMORA_TRANSITION_ARGS                                                               \
  CSurface &dst, const CTransform2D &transform, const CSurface *src, const CIntRect *srcRect, \
      const CIntRect *clipRect, double progress, int mode, bool smooth, std::uint32_t tint,   \
      std::uint32_t value

  // Wipes.
  void LinearDown(VELMORA_TRANSITION_ARGS);
  void LinearUp(VELMORA_TRANSITION_ARGS);
  void LinearLeft(VELMORA_TRANSITION_ARGS);
  void LinearRight(VELMORA_TRANSITION_ARGS);
  void LinearTopLeft(VELMORA_TRANSITION_ARGS);
  void LinearTopRight(VELMORA_TRANSITION_ARGS);
  void LinearBottomLeft(VELMORA_TRANSITION_ARGS);
  void LinearBottomRight(VELMORA_TRANSITION_ARGS);
  void RectCenter(VELMORA_TRANSITION_ARGS);
  void RectTopLeft(VELMORA_TRANSITION_ARGS);
  void RectTopRight(VELMORA_TRANSITION_ARGS);
  void RectBottomLeft(VELMORA_TRANSITION_ARGS);
  void RectBottomRight(VELMORA_TRANSITION_ARGS);
  void BoxCenter(VELMORA_TRANSITION_ARGS);
  void BoxTopLeft(VELMORA_TRANSITION_ARGS);
  void BoxTopRight(VELMORA_TRANSITION_ARGS);
  void BoxBottomLeft(VELMORA_TRANSITION_ARGS);
  void BoxBottomRight(VELMORA_TRANSITION_ARGS);
  void CircleTop(VELMORA_TRANSITION_ARGS);
  void CircleBottom(VELMORA_TRANSITION_ARGS);
  void CircleLeft(VELMORA_TRANSITION_ARGS);
  void CircleRight(VELMORA_TRANSITION_ARGS);
  void CircleCenter(VELMORA_TRANSITION_ARGS);
  void HoleTop(VELMORA_TRANSITION_ARGS);
  void HoleBottom(VELMORA_TRANSITION_ARGS);
  void HoleLeft(VELMORA_TRANSITION_ARGS);
  void HoleRight(VELMORA_TRANSITION_ARGS);
  void HoleCenter(VELMORA_TRANSITION_ARGS);
  void BlindRight(VELMORA_TRANSITION_ARGS);
  void BlindLeft(VELMORA_TRANSITION_ARGS);
  void BlindUp(VELMORA_TRANSITION_ARGS);
  void BlindDown(VELMORA_TRANSITION_ARGS);
  void BlindSlant(VELMORA_TRANSITION_ARGS);
  void CurtainLeft(VELMORA_TRANSITION_ARGS);
  void CurtainRight(VELMORA_TRANSITION_ARGS);
  void CurtainUp(VELMORA_TRANSITION_ARGS);
  void CurtainDown(VELMORA_TRANSITION_ARGS);
  void TerecoH(VELMORA_TRANSITION_ARGS);
  void TerecoV(VELMORA_TRANSITION_ARGS);
  void TerecoHDouble(VELMORA_TRANSITION_ARGS);
  void TerecoVDouble(VELMORA_TRANSITION_ARGS);
  void FanCenter(VELMORA_TRANSITION_ARGS);
  void FanTop(VELMORA_TRANSITION_ARGS);
  void FanBottom(VELMORA_TRANSITION_ARGS);
  void FanLeft(VELMORA_TRANSITION_ARGS);
  void FanRight(VELMORA_TRANSITION_ARGS);
  void FanCenterDouble(VELMORA_TRANSITION_ARGS);
  void TileLeftTop(VELMORA_TRANSITION_ARGS);

  // Distortions.
  void TurnH(VELMORA_TRANSITION_ARGS);
  void TurnV(VELMORA_TRANSITION_ARGS);
  void FatH(VELMORA_TRANSITION_ARGS);
  void FatV(VELMORA_TRANSITION_ARGS);
  void SlimH(VELMORA_TRANSITION_ARGS);
  void SlimV(VELMORA_TRANSITION_ARGS);
  void Wave(VELMORA_TRANSITION_ARGS);
  void WaveSmall(VELMORA_TRANSITION_ARGS);
  void TensileLeft(VELMORA_TRANSITION_ARGS);
  void TensileRight(VELMORA_TRANSITION_ARGS);
  void TensileDown(VELMORA_TRANSITION_ARGS);
  void TensileUp(VELMORA_TRANSITION_ARGS);
  void Mosaic(VELMORA_TRANSITION_ARGS);

  // Random effects.
  void ShakeHLine(VELMORA_TRANSITION_ARGS);
  void ShakeVLine(VELMORA_TRANSITION_ARGS);
  void ShakeRect(VELMORA_TRANSITION_ARGS);
  void ScratchDown(VELMORA_TRANSITION_ARGS);
  void ScratchUp(VELMORA_TRANSITION_ARGS);
  void ScratchLeft(VELMORA_TRANSITION_ARGS);
  void ScratchRight(VELMORA_TRANSITION_ARGS);
  void DitherRegular(VELMORA_TRANSITION_ARGS);
  void DitherRandom(VELMORA_TRANSITION_ARGS);
  void ShaveAll(VELMORA_TRANSITION_ARGS);
  void ShaveDown(VELMORA_TRANSITION_ARGS);
  void ShaveUp(VELMORA_TRANSITION_ARGS);
  void ShaveLeft(VELMORA_TRANSITION_ARGS);
  void ShaveRight(VELMORA_TRANSITION_ARGS);
  void ShaveCircle(VELMORA_TRANSITION_ARGS);
  void ShaveHole(VELMORA_TRANSITION_ARGS);
  void SlashH(VELMORA_TRANSITION_ARGS);
  void SlashV(VELMORA_TRANSITION_ARGS);

  // Frame set-up. Begin stores one frame's parameters and false means nothing is drawn
  // (progress outside 0..1, opacity 0, a transparent colour, neither picture nor rectangle).
  bool Begin(VELMORA_TRANSITION_ARGS);
  // Begin; at progress exactly 0 draws the whole image and answers false.
  bool BeginFrame(VELMORA_TRANSITION_ARGS);
  // False at once at progress exactly 1; otherwise BeginFrame.
  bool BeginFrameUnlessDone(VELMORA_TRANSITION_ARGS);

  // The part of the image, in image coordinates, that can reach the destination this frame.
  const CIntRect& GetVisibleWindow() const { return m_visible; }

 private:
  struct CSize {
    int width;
    int height;
  };

  // ---- Drawing primitives (image coordinates unless stated) --------------------------------
  // A rectangle of the source surface (origin already added) with its top-left at (x, y).
  void DrawPart(int x, int y, const CIntRect& sourceRect);
  // Stretched to size with its top-left at (x, y); nothing for an empty rectangle or size.
  void DrawPartScaled(double x, double y, const CIntRect& sourceRect, CSize size);
  // The image rectangle in place, clipped to the image.
  void DrawRect(int x, int y, int w, int h);
  void DrawDot(int x, int y) { DrawRect(x, y, 1, 1); }
  void DrawRow(int y) { DrawRect(0, y, m_width, 1); }
  void DrawRowSpan(int y, int x, int w) { DrawRect(x, y, w, 1); }
  void DrawRowShifted(int y, int dx);
  void DrawRowFrom(int y, int sourceY);
  void DrawRowScaled(int y, double factor);
  void DrawColumn(int x) { DrawRect(x, 0, 1, m_height); }
  void DrawColumnShifted(int x, int dy);
  void DrawColumnFrom(int x, int sourceX);
  void DrawColumnScaled(int x, double factor);
  // Row i, or column i when vertical, in place or shifted along itself.
  void DrawRowOrColumn(int i, bool vertical) {
    if (vertical) {
      DrawColumn(i);
    } else {
      DrawRow(i);
    }
  }
  void DrawRowOrColumnShifted(int i, int shift, bool vertical) {
    if (vertical) {
      DrawColumnShifted(i, shift);
    } else {
      DrawRowShifted(i, shift);
    }
  }
  // Every column x whose m_columns[x] is set (m_columns holds one entry per image column).
  void DrawMarkedColumns();
  // The source-surface rectangle of image rectangle {x, y, x + w, y + h}.
  CIntRect SourceRect(int x, int y, int w, int h) const;

  // ---- Batched drawing --------------------------------------------------------------------
  // Effects that draw many small disjoint pieces of the image (dots, cells, lines) may collect
  // them as a coverage mask over a window instead of drawing each one. The mask is then drawn
  // with one call: the destination area is saved, the whole window is drawn, and the pixels
  // outside the mask get their saved values back; when that draw would copy the pixels
  // unchanged (DrawImageCopies), the masked pixels are copied instead. Pieces drawn in place
  // are read from the picture itself; pieces moved elsewhere are first gathered into a scratch
  // picture at their destination. This is exact only where every destination pixel depends on
  // its own source pixel alone and is covered by one piece at most, so it is used only for a
  // pure whole-pixel translation; otherwise (BeginBatch false) every piece is drawn as it comes.
  //
  // The window is the visible window; a gathering batch whose pieces move beyond the image
  // passes the rectangle they can reach (image coordinates), and its window is the part of that
  // rectangle the destination and the clip leave.
  bool BeginBatch(bool gather = false);
  bool BeginBatch(bool gather, const CIntRect& reach);
  bool StartBatch(bool gather, const CIntRect& window, bool clipToTarget);
  void EndBatch();
  // The end of a batch: the collected pieces drawn onto the destination.
  void DrawBatch();
  // A piece in place, clipped to the window. A batch whose drawing would copy the pixels
  // unchanged copies its pieces in place at once (only mask rows written by an effect wait for
  // the end).
  void MarkRect(int x, int y, int w, int h);
  void CopyInPlace(const CIntRect& rect);
  // Cells of cellWidth x (rows y .. y + height - 1) side by side from x = 0: cell k, when
  // keep[k] is set, covers the columns k x cellWidth .. (k + 1) x cellWidth - 1; clipped to the
  // window. Pieces in place.
  void MarkCells(int y, int height, int cellWidth, const std::uint8_t* keep, int cells);
  // The mask row of window row y; entry i belongs to column window left + i (1: drawn).
  std::uint8_t* MaskRow(int y) {
    m_masked = true;
    return m_mask.data() + static_cast<std::size_t>(y - m_window.top) * m_window.Width();
  }
  // Window row y drawn where keep[i] is 1 (entry i: column window left + i; 0 leaves the column
  // as it was): at once when the batch's drawing would copy the pixels unchanged, else through
  // the mask.
  void DrawRowWhere(int y, const std::uint8_t* keep);
  // Image rectangle `cell` drawn with its top-left at (x, y), gathered into the scratch picture
  // (a batch begun with gather set).
  void GatherCell(int x, int y, const CIntRect& cell);
  // A piece one column wide: image column x, rows top .. bottom - 1. Gathered, row y takes the
  // source-surface pixel in column sourceX, row v >> 16 (kept inside the source) with
  // v = sourceRow + (y - top) x step. Column pieces are many and tall; they are collected and
  // applied a row at a time when the batch ends.
  struct CColumnRun {
    int x;
    int top;
    int bottom;
    bool gathered;
    int sourceX;
    std::int64_t sourceRow;
    int step;
  };
  void AddColumnRun(CColumnRun run);
  struct CColumnTable;  // the runs by window column, while they are applied
  // The source-surface column sourceX, rows from sourceTop on, drawn in place of image column x
  // from row top to bottom - 1; only the part that lies on the source surface, as a draw of it
  // would clip.
  void AddCopiedColumn(int x, int top, int bottom, int sourceX, int sourceTop);
  void ApplyColumnRuns();
  void ApplyColumnTable(int top, int bottom);
  // DrawPartScaled's piece (sourceRect in source-surface coordinates) sampled as its draw samples
  // it without smoothing, gathered likewise.
  void GatherScaled(double x, double y, const CIntRect& sourceRect, CSize size);
  // Where the gathered pixels of image row y go: pixels[x - base] for image columns
  // left .. right - 1, and keep[x - base] set (keep null: nothing to mark). A gathering batch
  // whose drawing would copy the pixels unchanged (DrawImageCopies) gathers them straight into
  // the destination, within the area the drawing would cover; otherwise into the scratch
  // picture, marking the mask.
  struct CGatherRow {
    std::uint32_t* pixels;
    std::uint8_t* keep;
    int base;
    int left;
    int right;

    void Put(int x, std::uint32_t pixel) const {
      pixels[x - base] = pixel;
      if (keep != nullptr) keep[x - base] = 1;
    }
  };
  CGatherRow GatherRow(int y);
  // The row pitches of a gathering batch's whole 4 x 4 cells: the picture's, the gathered
  // pixels' and the marks'. Copy gathers the cell whose top-left pixel is `from` at image
  // column x of row `to`: four 16-byte copies, and its marks.
  struct CCellCopy {
    std::ptrdiff_t from;
    std::ptrdiff_t to;
    std::ptrdiff_t marks;

    void Copy(const CGatherRow& row, int x, const std::uint32_t* pixels) const;
  };
  CCellCopy CellCopy() const;
  // The image's pixel (x, y).
  const std::uint32_t* ImageAt(int x, int y) const;
  // count values of the generator in order, as count calls of Next give them.
  const int* Draws(int count);

  // ---- Shared steps of several effects -----------------------------------------------------
  void Seed(double progress);
  enum class EFanRows { UpperRight, UpperLeft, LowerRight, LowerLeft };
  void FanRows(double slope, EFanRows rows);
  bool EdgeFanSlope(int milli, double progress, double& slope);
  void Curtain(double progress, bool vertical, bool fromFarEdge);
  void Tereco(double progress, bool vertical);
  void TerecoDouble(double progress, bool vertical);
  void Turn(double progress, bool vertical);
  void FatSlim(double progress, bool vertical, double sign);
  void Waves(double progress, double frequency);
  void ShakeLines(double progress, bool vertical);
  void ScratchBack(double progress, bool vertical);
  void ScratchForward(double progress, bool vertical);
  void ShaveBand(double progress, bool vertical, bool towardFarEdge);
  void DrawCellRow(int y, const std::uint8_t* keep, int cells, bool batched);
  void DrawDotsWhere(int y, bool batched);
  void VisibleCells(int y, int cells, int& first, int& end) const;
  void ShaveRing(double progress, bool hole);
  CIntRect ShakenCellsCopiedAtOnce(int shift) const;
  void CopyShakenCells(int y, int x, const std::ptrdiff_t* offsets, int count);
  CIntRect WholeCellArea() const;
  void DrawMovedCells(bool batched);
  void GatherMovedCells();
  void Slash(double progress, bool vertical);

  std::uint32_t m_seedWord;
  CRandomMT m_random;

  CSurface* m_dst = nullptr;
  const CSurface* m_src = nullptr;
  const CIntRect* m_clip = nullptr;
  int m_mode = 1;
  bool m_smooth = false;
  std::uint32_t m_tint = 0xFFFFFFFFu;
  std::uint32_t m_value = 0;
  CTransform2D m_transform;
  int m_originX = 0;
  int m_originY = 0;
  int m_width = 0;
  int m_height = 0;
  CIntRect m_visible;
  CIntRect m_window;  // the batch window

  // Batch state: the coverage mask over the window, the saved destination pixels, the scratch
  // picture of gathered pieces, the cells of the shaking effect, the cell grid of the shaving
  // effects and the column pieces.
  struct CMovedCell {
    int x;
    int y;
    CIntRect cell;
  };
  bool m_batching = false;
  bool m_gathered = false;
  bool m_direct = false;  // pieces copied straight into the destination, within m_area
  bool m_masked = false;  // a mask row was handed out
  CIntRect m_area;
  std::vector<std::uint8_t> m_mask;
  std::vector<std::uint32_t> m_saved;
  std::unique_ptr<CSurface> m_scratch;
  std::vector<CMovedCell> m_cells;
  std::vector<std::uint8_t> m_overlapping;
  std::vector<std::size_t> m_nearEdge;
  std::vector<std::ptrdiff_t> m_cellOffsets;
  std::vector<std::uint8_t> m_columns;
  std::vector<int> m_draws;
  std::vector<std::uint8_t> m_keep;       // cells kept, of the cell-grid effects
  std::vector<std::uint8_t> m_cellMarks;  // a row of cells spread over the window's columns
  std::vector<CColumnRun> m_columnRuns;
  std::unique_ptr<CColumnTable> m_columnTable;
};

// The per-frame function of every effect.
using TransitionFunction = void (CTransitionRenderer::*)(VELMORA_TRANSITION_ARGS);
// The extent of an effect's drawing in image coordinates, for effects that draw outside the
// image: (out rectangle, width, height, progress).
using TransitionBoundsFunction = void (*)(CIntRect& out, int width, int height, double progress);

#undef VELMORA_TRANSITION_ARGS

struct CTransitionEntry {
  const char* name;
  TransitionFunction function;
  TransitionBoundsFunction bounds;  // null: the effect stays inside the image
};

// The 79 effects in lookup order.
const std::vector<CTransitionEntry>& GetTransitionTable();
// The entry of exactly this name (case-sensitive), or null for an empty or unknown name.
const CTransitionEntry* FindTransition(const std::string& name);

// Bounds functions.
void TurnHBounds(CIntRect& out, int w, int h, double p);
void TurnVBounds(CIntRect& out, int w, int h, double p);
void ShakeHLineBounds(CIntRect& out, int w, int h, double p);
void ShakeVLineBounds(CIntRect& out, int w, int h, double p);
void ShakeRectBounds(CIntRect& out, int w, int h, double p);
void ScratchUpDownBounds(CIntRect& out, int w, int h, double p);
void ScratchLeftRightBounds(CIntRect& out, int w, int h, double p);
void FatHBounds(CIntRect& out, int w, int h, double p);
void FatVBounds(CIntRect& out, int w, int h, double p);
void ImageBounds(CIntRect& out, int w, int h, double p);
void WaveBounds(CIntRect& out, int w, int h, double p);
void TensileLeftBounds(CIntRect& out, int w, int h, double p);
void TensileRightBounds(CIntRect& out, int w, int h, double p);
void TensileDownBounds(CIntRect& out, int w, int h, double p);
void TensileUpBounds(CIntRect& out, int w, int h, double p);

// Shared sine-table reads of the effects: sinT(a), cosT(a) at the table index of angle a.
double SinFromTable(double radians);
double CosFromTable(double radians);
// trunc(v) limited to +-2^24 (NaN gives 0): far beyond any picture, so clipping gives the
// same pixels, and sums of such values cannot overflow.
int TruncLimited(double v);
