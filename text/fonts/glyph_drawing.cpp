#include "text/fonts/glyph_drawing.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "foundation/sjis_string.h"
#include "foundation/text_encoding.h"
#include "raster/blit_kernels.h"
#include "raster/kernel_switches.h"
#include "raster/surface.h"
#include "raster/warp_grid_paint.h"
#include "text/fonts/font_registry.h"
#include "text/fonts/gdi_font.h"
#include "text/fonts/glyph_cache.h"
#include "text/fonts/glyph_cell_cache.h"
#include "text/fonts/raster_font.h"
#include "text/fonts/text_style.h"

namespace {

// The offsets of the rim's copies around the body: four for a raster face at the final size,
// eight at twice the size for a system face.
constexpr int kRasterRim[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
constexpr int kRasterShadowWithRim[4][2] = {{1, 0}, {1, 2}, {0, 1}, {2, 1}};
constexpr int kSystemRim[8][2] = {{0, 2}, {4, 2}, {2, 0}, {2, 4}, {1, 1}, {3, 1}, {3, 3}, {1, 3}};
// System faces whose small sizes are brightened: "ＭＳ 明朝" and its shortcut.
constexpr int kBrightMaxSize = 16;

unsigned FirstCode(const std::string& character) {
  unsigned short code = 0;
  ReadSjisCode(character, 0, &code);
  return code;
}

uint32_t Rgb(uint32_t color) { return color & 0x00FFFFFFu; }
uint32_t Alpha(uint32_t color) { return color >> 24; }

// A work picture's coverage, one sample a pixel holding it in its low byte: a 32-bit picture's
// pixels or a mask's bytes.
template <class Sample>
struct CCoverage {
  const Sample* samples = nullptr;
  int stride = 0;
  int width = 0;
  int height = 0;
  const Sample* Row(int y) const { return samples + static_cast<std::ptrdiff_t>(y) * stride; }
};

CCoverage<uint32_t> CoverageOf(const CSurface& work) {
  return {work.GetPixels(), work.GetWidth(), work.GetWidth(), work.GetHeight()};
}

// The cell's pixels that lie inside the target and whose block of `scale` x `scale` work
// samples lies inside the work picture: columns [0, width) and rows [0, height) from the cell's
// corner, which itself must not lie left of or above the target.
struct CCellSpan {
  int width = 0;
  int height = 0;
};

CCellSpan SpanOf(const CSurface& target, const CIntRect& cell, int workWidth, int workHeight,
                 int scale) {
  CCellSpan span;
  if (cell.left < 0 || cell.top < 0) return span;
  span.width = std::min({cell.right - cell.left, target.GetWidth() - cell.left, workWidth / scale});
  span.height =
      std::min({cell.bottom - cell.top, target.GetHeight() - cell.top, workHeight / scale});
  span.width = std::max(span.width, 0);
  span.height = std::max(span.height, 0);
  return span;
}

// The sum of the coverage bytes of `columns` samples starting at x in four work rows.
template <class Sample>
unsigned SumBlock(const Sample* const rows[4], int x, int columns) {
  unsigned sum = 0;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < columns; ++c) sum += rows[r][x + c] & 0xFF;
  }
  return sum;
}

// A mask's four samples of a block row read as one word: its bytes summed two lanes at a time.
unsigned SumBlock(const uint8_t* const rows[4], int x, int columns) {
  if (columns != 4) {
    unsigned sum = 0;
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < columns; ++c) sum += rows[r][x + c];
    }
    return sum;
  }
  uint32_t lanes = 0;
  for (int r = 0; r < 4; ++r) {
    uint32_t word;
    std::memcpy(&word, rows[r] + x, sizeof word);
    lanes += (word & 0x00FF00FFu) + ((word >> 8) & 0x00FF00FFu);
  }
  return (lanes & 0xFFFFu) + (lanes >> 16);
}

// The sums of four 4 x 4 blocks side by side, one in each 32-bit lane: the 16 mask samples from
// x in each of the four rows. Each column's four samples are summed in 16-bit lanes (at most
// 1020), then pairs of columns, then pairs of pairs.
__m128i SumFourBlocks(const uint8_t* const rows[4], int x) {
  const __m128i zero = _mm_setzero_si128();
  __m128i left = zero;
  __m128i right = zero;
  for (int r = 0; r < 4; ++r) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + x));
    left = _mm_add_epi16(left, _mm_unpacklo_epi8(bytes, zero));
    right = _mm_add_epi16(right, _mm_unpackhi_epi8(bytes, zero));
  }
  const __m128i ones = _mm_set1_epi16(1);
  const __m128 leftPairs = _mm_castsi128_ps(_mm_madd_epi16(left, ones));
  const __m128 rightPairs = _mm_castsi128_ps(_mm_madd_epi16(right, ones));
  const __m128i even = _mm_castps_si128(_mm_shuffle_ps(leftPairs, rightPairs, 0x88));
  const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(leftPairs, rightPairs, 0xDD));
  return _mm_add_epi32(even, odd);
}

// min(255, v) in 32-bit lanes holding values below 32768: the high halves stay 0.
__m128i AtMost255(__m128i v) { return _mm_min_epi16(v, _mm_set1_epi32(255)); }

// The filters: alpha from the block's sum, the sum of the 2 columns after it (0 at the row's end)
// and whether the pixel is the last of its row. The filters of the sum alone also take four
// sums at once in 32-bit lanes.
struct CPlainAlpha {
  unsigned operator()(unsigned sum, unsigned, bool) const { return sum >> 4; }
  __m128i operator()(__m128i sums) const { return _mm_srli_epi32(sums, 4); }  // at most 255
};
struct CBrightAlpha {
  unsigned operator()(unsigned sum, unsigned, bool) const { return (sum + (sum >> 2)) >> 4; }
  __m128i operator()(__m128i sums) const {
    return AtMost255(_mm_srli_epi32(_mm_add_epi32(sums, _mm_srli_epi32(sums, 2)), 4));
  }
};
constexpr CPlainAlpha kPlainAlpha;
constexpr CBrightAlpha kBrightAlpha;
struct CBoldAlpha {
  unsigned operator()(unsigned sum, unsigned next, bool last) const {
    return last ? sum >> 3 : (sum + next) >> 4;
  }
};
constexpr CBoldAlpha kBoldAlpha;

// Writes each cell pixel from its 4 x 4 block: alpha(sum of the block, sum of the 2 columns
// after it or 0 at the row's end, last pixel of the row).
template <class Sample, typename AlphaOf>
void Reduce(CSurface& target, const CIntRect& cell, const CCoverage<Sample>& work, uint32_t color,
            AlphaOf alphaOf) {
  // Only the bold filter reads the columns after the block.
  constexpr bool kReadsNext = std::is_same_v<AlphaOf, CBoldAlpha>;
  const CCellSpan span = SpanOf(target, cell, work.width, work.height, 4);
  const uint32_t rgb = Rgb(color);
  const int cellWidth = cell.right - cell.left;
  const bool vectors = ChooseKernelForm() != EKernelForm::Plain;
  for (int j = 0; j < span.height; ++j) {
    const Sample* const rows[4] = {work.Row(4 * j), work.Row(4 * j + 1), work.Row(4 * j + 2),
                                   work.Row(4 * j + 3)};
    uint32_t* out = target.GetRow(cell.top + j) + cell.left;
    int i = 0;
    if constexpr (sizeof(Sample) == 1 && !kReadsNext) {
      // A mask's pixels four at a time, each block's 16 samples lying inside the row.
      if (vectors) {
        const __m128i colour = _mm_set1_epi32(static_cast<int>(rgb));
        for (; i + 4 <= span.width; i += 4) {
          const __m128i alpha = alphaOf(SumFourBlocks(rows, 4 * i));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                           _mm_or_si128(colour, _mm_slli_epi32(alpha, 24)));
        }
      }
    }
    for (; i < span.width; ++i) {
      const bool last = i == cellWidth - 1 || 4 * i + 6 > work.width;
      const unsigned sum = SumBlock(rows, 4 * i, 4);
      const unsigned next = !kReadsNext || last ? 0 : SumBlock(rows, 4 * i + 4, 2);
      out[i] = rgb | (std::min(255u, alphaOf(sum, next, last)) << 24);
    }
  }
}

// n / f for n < 2^17 and 1 <= f <= 255 as (n * of[f]) >> 32, of[f] = ceil(2^32 / f): exact, since
// the rounding up of of[f] (less than f) times n stays below 2^32.
struct CReciprocals {
  uint64_t of[256] = {};
  constexpr CReciprocals() {
    for (uint64_t f = 1; f < 256; ++f) of[f] = ((uint64_t{1} << 32) + f - 1) / f;
  }
};
constexpr CReciprocals kReciprocals;

// Whether the eight mask samples from each of p and q are all clear.
bool NoCoverage(const uint8_t* p, const uint8_t* q) {
  uint64_t upper;
  uint64_t lower;
  std::memcpy(&upper, p, sizeof upper);
  std::memcpy(&lower, q, sizeof lower);
  return (upper | lower) == 0;
}

// One pixel with the colour painted behind it at the coverage (0..255). Nothing to add (no
// coverage, or the pixel already opaque) keeps the pixel; over a clear pixel the colour itself
// shows. Only the rest needs the weighted mix.
inline void PaintBehind(uint32_t& out, uint32_t coverage, const uint32_t (&paint)[3],
                        uint32_t color) {
  const uint32_t pixel = out;
  const uint32_t d = pixel >> 24;
  if (coverage == 0 || d == 255) return;
  if (d == 0) {
    out = (coverage << 24) | (color & 0x00FFFFFFu);
    return;
  }
  const uint32_t e = coverage * (255 - d) / 255;
  const uint32_t f = d + e;
  const uint64_t reciprocal = kReciprocals.of[f];
  uint32_t result = f << 24;
  for (int channel = 0; channel < 3; ++channel) {
    const uint32_t below = (pixel >> (8 * channel)) & 0xFF;
    const uint64_t mixed = paint[channel] * e + below * d;
    result |= static_cast<uint32_t>((mixed * reciprocal) >> 32) << (8 * channel);
  }
  out = result;
}

// The colour painted behind each cell pixel by the coverage of its 2 x 2 work block.
template <class Sample>
void CompositeBehind(CSurface& target, const CIntRect& cell, const CCoverage<Sample>& work,
                     uint32_t color) {
  const CCellSpan span = SpanOf(target, cell, work.width, work.height, 2);
  const uint32_t paint[3] = {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF};
  for (int j = 0; j < span.height; ++j) {
    const Sample* upper = work.Row(2 * j);
    const Sample* lower = work.Row(2 * j + 1);
    uint32_t* out = target.GetRow(cell.top + j) + cell.left;
    int i = 0;
    if constexpr (sizeof(Sample) == 1) {
      // A mask's pixels four at a time: four without coverage, or four already opaque, are
      // passed over at once.
      for (; i + 4 <= span.width; i += 4) {
        if (NoCoverage(upper + 2 * i, lower + 2 * i) ||
            (out[i] & out[i + 1] & out[i + 2] & out[i + 3]) >> 24 == 255)
          continue;
        for (int k = i; k < i + 4; ++k) {
          PaintBehind(out[k],
                      (upper[2 * k] + upper[2 * k + 1] + lower[2 * k] + lower[2 * k + 1]) >> 2,
                      paint, color);
        }
      }
    }
    for (; i < span.width; ++i) {
      const uint32_t coverage = ((upper[2 * i] & 0xFF) + (upper[2 * i + 1] & 0xFF) +
                                 (lower[2 * i] & 0xFF) + (lower[2 * i + 1] & 0xFF)) >>
                                2;
      PaintBehind(out[i], coverage, paint, color);
    }
  }
}

// The work picture of the given size, cleared. One picture serves every character drawn (glyphs
// are drawn on the main thread only, one at a time): a new picture for each character cost more
// than drawing it.
CSurface& ClearedWork(int width, int height) {
  static CSurface work;
  if (work.IsAllocated() && work.GetWidth() == width && work.GetHeight() == height) {
    work.FillRect(0, nullptr);
  } else {
    work.SetGdiCompatible(true);
    work.CreateFilled(width, height, 0);
  }
  return work;
}

// A character of a system face prepared at a scale (`bold` and the origin as ConfigureGdiFont
// gives them), and the work picture of the cell's size times the scale, cleared.
struct CGlyphWork {
  CSurface& work;
  CGdiFont font;
  bool bold = false;
  int originX = 0;
  int originY = 0;

  CGlyphWork(const CIntRect& cell, const CTextStyle& style, const std::string& character, int scale,
             bool horizontal)
      : work(ClearedWork((cell.right - cell.left) * scale, (cell.bottom - cell.top) * scale)) {
    ConfigureGdiFont(font, style, character, scale, bold, originX, originY, horizontal);
  }
};

platform::PixelTarget TargetOf(CSurface& surface) {
  return {surface.GetPixels(), surface.GetWidth(), surface.GetHeight(), surface.GetWidth()};
}

// A raster face's glyph at (x, y) in the style's colour: from the cache on a large-memory
// machine, else from the file; either way only a glyph wholly inside the target.
void PlaceRasterGlyph(CSurface& target, int x, int y, const CTextStyle& style, unsigned code) {
  if (IsLargeMemory()) {
    const CSurface* image = CGlyphCache::GetGlyphImage(style.face, style.size, style.color, code);
    if (image != nullptr && x >= 0 && y >= 0 && x + image->GetWidth() <= target.GetWidth() &&
        y + image->GetHeight() <= target.GetHeight())
      BlitNormal(target, x, y, *image, nullptr, nullptr);
  } else {
    DrawRasterGlyph(target, x, y, style.color, style.face, style.size, code);
  }
}

// DrawGlyphX4 of a raster face: the body, then the rim and the shadow behind it.
void DrawRasterGlyphX4(CSurface& target, const CIntRect& cell, const CTextStyle& style,
                       unsigned code) {
  const bool rim = IsColorOn(style.rim);
  const bool shadow = IsColorOn(style.shadow);
  CIntRect clipped;
  const bool inside = ClipRect(clipped, cell, target.GetBounds());
  if ((rim || shadow) && inside) target.FillRect(Rgb(style.color), &clipped);
  PlaceRasterGlyph(target, cell.left + (rim ? 1 : 0), cell.top + (rim ? 1 : 0), style, code);
  if ((!rim && !shadow) || !inside) return;

  CSurface mask;
  mask.Create(cell.right - cell.left, cell.bottom - cell.top);
  BlitNormal(mask, 0, 0, target, &cell, nullptr);
  const auto paint = [&](const int(*offsets)[2], int count, uint32_t color) {
    for (int k = 0; k < count; ++k)
      PaintAlphaBehind(target, cell.left + offsets[k][0], cell.top + offsets[k][1], clipped, mask,
                       color);
  };
  if (rim) paint(kRasterRim, 4, style.rim);
  if (shadow) {
    constexpr int kShadowAlone[1][2] = {{1, 1}};
    if (rim) {
      paint(kRasterShadowWithRim, 4, style.shadow);
    } else {
      paint(kShadowAlone, 1, style.shadow);
    }
  }
}

// The coverage mask a system face's X4 cell is drawn in: the cell's size times four, cleared.
// One mask serves every character, as the work picture does.
struct CMaskWork {
  std::vector<uint8_t> bytes;
  int width = 0;
  int height = 0;

  platform::ByteTarget Target() { return {bytes.data(), width, height, width}; }
  CCoverage<uint8_t> Coverage() const { return {bytes.data(), width, width, height}; }
  // The top-left width x height samples become clear.
  void Clear(int clearWidth, int clearHeight) {
    for (int y = 0; y < clearHeight; ++y)
      std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(y) * width, clearWidth, uint8_t{0});
  }
};

CMaskWork& ClearedMask(int width, int height) {
  static CMaskWork mask;
  mask.width = width;
  mask.height = height;
  mask.bytes.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  return mask;
}

// One pass of a system face into the mask's top-left quarter at twice the size: cleared, then
// the character drawn at each offset in the coverage, then composited behind the cell in the
// colour.
void CompositeSystemPass(CSurface& target, const CIntRect& cell, CMaskWork& work, CGdiFont& font,
                         int originX, int originY, const int (*offsets)[2], int count,
                         uint32_t color) {
  work.Clear(2 * (cell.right - cell.left), 2 * (cell.bottom - cell.top));
  font.DrawMask(work.Target(), originX, originY, offsets, count,
                static_cast<uint8_t>(Alpha(color)));
  CompositeBehind(target, cell, work.Coverage(), color);
}

// DrawGlyphX4 of a system face: the body at four times the size reduced into the cell, then the
// rim and the shadow at twice the size painted behind it.
void DrawSystemGlyphX4(CSurface& target, const std::string& character, const CIntRect& cell,
                       const CTextStyle& style, bool horizontal) {
  const bool rim = IsColorOn(style.rim);
  const bool shadow = IsColorOn(style.shadow);
  CMaskWork& work = ClearedMask(4 * (cell.right - cell.left), 4 * (cell.bottom - cell.top));
  CGdiFont font;
  bool bold = false;
  int originX = 0;
  int originY = 0;
  ConfigureGdiFont(font, style, character, 4, bold, originX, originY, horizontal);
  if (Alpha(style.color) != 0) {
    const int inset = rim ? 4 : 0;
    const int bodyOffset[1][2] = {{inset, inset}};
    font.DrawMask(work.Target(), originX, originY, bodyOffset, 1,
                  static_cast<uint8_t>(Alpha(style.color)));
    static const std::string mincho = ShiftJisFromUtf8("ＭＳ 明朝");
    if (bold) {
      Reduce(target, cell, work.Coverage(), style.color, kBoldAlpha);
    } else if (style.size <= kBrightMaxSize &&
               (font.GetFace() == mincho || font.GetFace() == "M")) {
      Reduce(target, cell, work.Coverage(), style.color, kBrightAlpha);
    } else {
      Reduce(target, cell, work.Coverage(), style.color, kPlainAlpha);
    }
  }
  if (!rim && !shadow) return;
  ConfigureGdiFont(font, style, character, 2, bold, originX, originY, horizontal);
  if (rim)
    CompositeSystemPass(target, cell, work, font, originX, originY, kSystemRim, 8, style.rim);
  if (shadow) {
    const int offset = rim ? 4 : 2;
    const int offsets[1][2] = {{offset, offset}};
    CompositeSystemPass(target, cell, work, font, originX, originY, offsets, 1, style.shadow);
  }
}

// Everything that decides the pixels of a system face's X4 cell: the face the alias resolves to
// (as ConfigureGdiFont resolves it), the text, the size, the colours, the emphasis, the direction
// and the cell's size.
std::string SystemCellKey(const std::string& character, const CIntRect& cell,
                          const CTextStyle& style, bool horizontal) {
  const CFontEntry* entry = GetFontEntry(style.face);
  const std::string& face = entry != nullptr ? entry->face : style.face;
  const int numbers[] = {
      static_cast<int>(face.size()),
      static_cast<int>(character.size()),
      style.size,
      static_cast<int>(style.color),
      static_cast<int>(style.rim),
      static_cast<int>(style.shadow),
      style.bold | style.italic << 1 | style.strike << 2 | style.under << 3 | horizontal << 4,
      cell.right - cell.left,
      cell.bottom - cell.top};
  std::string key(reinterpret_cast<const char*>(numbers), sizeof(numbers));
  key += face;
  key += character;
  return key;
}

// DrawSystemGlyphX4 through the cell cache. A cell wholly inside the target whose colour is
// drawn is written whole by the reduction, so its pixels depend on the key alone; other cells
// (clipped, or composited over what the target holds) are drawn every time.
void DrawCachedSystemGlyphX4(CSurface& target, const std::string& character, const CIntRect& cell,
                             const CTextStyle& style, bool horizontal) {
  if (Alpha(style.color) == 0 || cell.left < 0 || cell.top < 0 || cell.right > target.GetWidth() ||
      cell.bottom > target.GetHeight()) {
    DrawSystemGlyphX4(target, character, cell, style, horizontal);
    return;
  }
  const int width = cell.right - cell.left;
  const int height = cell.bottom - cell.top;
  std::string key = SystemCellKey(character, cell, style, horizontal);
  if (const std::vector<uint32_t>* pixels = CGlyphCellCache::Find(key)) {
    for (int j = 0; j < height; ++j) {
      const auto from = pixels->begin() + static_cast<std::ptrdiff_t>(j) * width;
      std::copy(from, from + width, target.GetRow(cell.top + j) + cell.left);
    }
    return;
  }
  DrawSystemGlyphX4(target, character, cell, style, horizontal);
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int j = 0; j < height; ++j) {
    const uint32_t* row = target.GetRow(cell.top + j) + cell.left;
    pixels.insert(pixels.end(), row, row + width);
  }
  CGlyphCellCache::Store(std::move(key), std::move(pixels));
}

}  // namespace

void MeasureGlyph(const CTextStyle& style, const std::string& character, bool horizontal,
                  int& originX, int& originY, int& advance, int& height, int& cellWidth,
                  int& cellHeight, int& ascent, int& descent) {
  if (IsCustomFont(style.face)) {
    const unsigned code = FirstCode(character);
    height = style.size;
    if (IsLargeMemory()) {
      const CGlyphRecord& glyph = CGlyphCache::GetGlyph(style.face, style.size, style.color, code);
      advance = glyph.advance;
      ascent = glyph.ascent;
      descent = glyph.descent;
    } else {
      GetRasterGlyphMetrics(advance, ascent, descent, style.face, style.size, code);
    }
  } else {
    CGdiFont font;
    bool bold = false;
    int x = 0;
    int y = 0;
    ConfigureGdiFont(font, style, character, 1, bold, x, y, horizontal);
    int width = 0;
    int extentHeight = 0;
    font.GetTextExtent(width, extentHeight);
    advance = horizontal ? width : extentHeight;
    height = horizontal ? extentHeight : width;
    platform::FontMetrics metrics;
    font.GetTextMetrics(metrics);
    ascent = metrics.ascent;
    descent = metrics.descent;
  }
  cellWidth = advance;
  cellHeight = height;
  originX = 0;
  originY = 0;
  if (IsColorOn(style.shadow)) {
    ++cellWidth;
    ++cellHeight;
  }
  if (IsColorOn(style.rim)) {
    cellWidth += 2;
    cellHeight += 2;
    originX = 1;
    originY = 1;
  }
}

void MeasureText(const CTextStyle& style, bool horizontal, const std::string& text, int& width,
                 int& height) {
  width = 0;
  height = 0;
  const bool raster = IsCustomFont(style.face);
  CGdiFont font;
  if (!raster) {
    font.SetHeight(style.size);
    font.SetColor(0);
    font.SetFace(style.face);
    font.SetWeight(style.bold ? kBoldFontWeight : kNormalWeight);
  }
  const int grow = (IsColorOn(style.shadow) ? 1 : 0) + (IsColorOn(style.rim) ? 2 : 0);
  for (int pos = 0; pos < static_cast<int>(text.size());) {
    unsigned short code = 0;
    const int next = ReadSjisCode(text, pos, &code);
    int advance = 0;
    int charHeight = 0;
    if (raster) {
      int ascent = 0;
      int descent = 0;
      if (IsLargeMemory()) {
        advance = CGlyphCache::GetGlyph(style.face, style.size, style.color, code).advance;
      } else {
        GetRasterGlyphMetrics(advance, ascent, descent, style.face, style.size, code);
      }
      charHeight = style.size;
    } else {
      font.SetText(text.substr(pos, next - pos));
      font.GetTextExtent(advance, charHeight);
    }
    advance += grow;
    charHeight += grow;
    if (horizontal) {
      width += advance;
      height = std::max(height, charHeight);
    } else {
      height += advance;
      width = std::max(width, charHeight);
    }
    pos = next;
  }
}

void DrawGlyphX1(CSurface& target, const std::string& character, const CIntRect& cell,
                 const CTextStyle& style, bool horizontal) {
  if (cell.right <= cell.left || cell.bottom <= cell.top) return;
  if (IsCustomFont(style.face)) {
    PlaceRasterGlyph(target, cell.left, cell.top, style, FirstCode(character));
    return;
  }
  CGlyphWork glyph(cell, style, character, 1, horizontal);
  CSurface& work = glyph.work;
  glyph.font.SetColor(Alpha(style.color) * 0x010101u);
  glyph.font.SetBackColor(0);
  glyph.font.Draw(TargetOf(work), glyph.originX, glyph.originY);
  const CCellSpan span = SpanOf(target, cell, work.GetWidth(), work.GetHeight(), 1);
  const uint32_t rgb = Rgb(style.color);
  for (int j = 0; j < span.height; ++j) {
    const uint32_t* in = work.GetRow(j);
    uint32_t* out = target.GetRow(cell.top + j) + cell.left;
    for (int i = 0; i < span.width; ++i) out[i] = rgb | ((in[i] & 0xFF) << 24);
  }
}

void DrawGlyphX4(CSurface& target, const std::string& character, const CIntRect& cell,
                 const CTextStyle& style, bool horizontal) {
  if (cell.right <= cell.left || cell.bottom <= cell.top) return;
  if (IsCustomFont(style.face)) {
    DrawRasterGlyphX4(target, cell, style, FirstCode(character));
  } else {
    DrawCachedSystemGlyphX4(target, character, cell, style, horizontal);
  }
}

void Reduce4x(CSurface& target, const CIntRect& cell, const CSurface& work, uint32_t color) {
  Reduce(target, cell, CoverageOf(work), color, kPlainAlpha);
}

void Reduce4xBright(CSurface& target, const CIntRect& cell, const CSurface& work, uint32_t color) {
  Reduce(target, cell, CoverageOf(work), color, kBrightAlpha);
}

void Reduce4xBold(CSurface& target, const CIntRect& cell, const CSurface& work, uint32_t color) {
  Reduce(target, cell, CoverageOf(work), color, kBoldAlpha);
}

void Reduce4xMask(CSurface& target, const CIntRect& cell, const uint8_t* mask, int width,
                  int height, uint32_t color, bool bright) {
  const CCoverage<uint8_t> coverage{mask, width, width, height};
  if (bright) {
    Reduce(target, cell, coverage, color, kBrightAlpha);
  } else {
    Reduce(target, cell, coverage, color, kPlainAlpha);
  }
}

void CompositeBehind2x(CSurface& target, const CIntRect& cell, const CSurface& work,
                       uint32_t color) {
  CompositeBehind(target, cell, CoverageOf(work), color);
}
