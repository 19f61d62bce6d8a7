// Glyph drawing beside the libraries a user would otherwise draw text with: 2000 kanji of the
// gothic face at 24 pixels, DrawGlyphX1 beside FreeType's monochrome rendering plus a blit into
// the cell, DrawGlyphX4 plain beside FreeType's grey rendering composited by pixman (the glyph as
// an a8 mask), DrawGlyphX4 with rim and shadow beside FreeType's grey rendering composited by
// pixman as the same three layers (the shadow, the rim as eight copies around the body, the
// body), with the floor under ours: FreeType's monochrome renders at four and two times the
// size that the framed glyph is made from; and a page of 1000 characters measured and
// drawn beside HarfBuzz shaping plus FreeType drawing, from the system face and from a warm
// raster font. Every row is one thread's computing: the times are processor time (run it pinned
// to one core; --benchmark_enable_random_interleaving with repetitions lets both sides share the
// machine's other load alike).

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "bench/text/kanji_sample.h"
#include "foundation/file_system.h"
#include "foundation/pack_archive.h"
#include "foundation/text_encoding.h"
#include "platform/fonts.h"
#include "platform/headless/headless_platform.h"
#include "raster/surface.h"
#include "tests/support/scratch_folders.h"
#include "text/fonts/font_registry.h"
#include "text/fonts/glyph_cache.h"
#include "text/fonts/glyph_cell_cache.h"
#include "text/fonts/glyph_drawing.h"
#include "text/fonts/text_style.h"
#include "tools/pack_writer/pack_writer.h"
#include "tools/raster_font_writer/raster_font_writer.h"

namespace {

constexpr int kSize = 24;
constexpr int kKanjiCount = 2000;
constexpr int kPageCharacters = 1000;
constexpr int kPageWidth = 800;
constexpr int kPageHeight = 600;

// The first 2000 kanji of the first level, as Shift-JIS characters.
const std::vector<std::string>& Kanji() {
  static const std::vector<std::string> kanji = FirstLevelKanji(kKanjiCount);
  return kanji;
}

// A page of kana and kanji, 1000 characters.
const std::string& PageText() {
  static const std::string page = [] {
    const std::string kana = ShiftJisFromUtf8("あいうえおかきくけこさしすせそたちつてとなにぬねの");
    std::string text;
    for (int i = 0; i < kPageCharacters; ++i) {
      text += i % 3 == 0 ? Kanji()[static_cast<size_t>(i * 7) % Kanji().size()]
                         : kana.substr(static_cast<size_t>(i % 25) * 2, 2);
    }
    return text;
  }();
  return page;
}

std::u32string Utf32(const std::string& sjis) {
  const std::wstring wide = AnsiToWide(sjis);
  return std::u32string(wide.begin(), wide.end());
}

CTextStyle Style(const char* face, bool framed) {
  CTextStyle style;
  style.face = face;
  style.size = kSize;
  style.color = 0xFF202020u;
  if (framed) {
    style.rim = 0xFFFFFFFFu;
    style.shadow = 0x80000000u;
  }
  return style;
}

// FreeType on the same face at the same size, as a program drawing text itself would use it.
struct CFreeType {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  hb_font_t* shaper = nullptr;
  CFreeType() {
    FT_Init_FreeType(&library);
    FT_New_Face(library, platform::kIpaGothicFile, 0, &face);
    FT_Set_Pixel_Sizes(face, 0, kSize);
    shaper = hb_ft_font_create_referenced(face);
  }
  ~CFreeType() {
    hb_font_destroy(shaper);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
};

CFreeType& FreeType() {
  static CFreeType freeType;
  return freeType;
}

// The rendered one-bit glyph into the 32-bit cell at (x, y), its pixels copied in the colour.
void BlitBitmap(CSurface& target, const FT_GlyphSlot slot, int x, int y, uint32_t color) {
  const FT_Bitmap& bitmap = slot->bitmap;
  const int left = x + slot->bitmap_left;
  const int top = y + kSize * 7 / 8 - slot->bitmap_top;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const int ty = top + static_cast<int>(row);
    if (ty < 0 || ty >= target.GetHeight()) continue;
    const unsigned char* bits = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
    uint32_t* out = target.GetRow(ty);
    for (unsigned column = 0; column < bitmap.width; ++column) {
      const int tx = left + static_cast<int>(column);
      if (tx < 0 || tx >= target.GetWidth()) continue;
      if (bits[column >> 3] & (0x80 >> (column & 7))) out[tx] = color;
    }
  }
}

void OursX1(benchmark::State& state) {
  CSurface cell;
  cell.CreateFilled(kSize + 3, kSize + 3, 0);
  const CTextStyle style = Style("G", false);
  for (auto _ : state) {
    for (const std::string& kanji : Kanji())
      DrawGlyphX1(cell, kanji, CIntRect(0, 0, kSize, kSize), style, true);
    benchmark::DoNotOptimize(cell.GetPixels());
  }
}

// FreeType's rendering of every kanji (monochrome or grey by the load flags), each glyph handed
// to `draw` with the cell.
template <class Draw>
void RenderKanji(benchmark::State& state, FT_Int32 flags, Draw draw) {
  CSurface cell;
  cell.CreateFilled(kSize + 3, kSize + 3, 0);
  FT_Face face = FreeType().face;
  std::vector<char32_t> characters;
  for (const std::string& kanji : Kanji()) characters.push_back(Utf32(kanji)[0]);
  for (auto _ : state) {
    for (char32_t character : characters) {
      FT_Load_Char(face, character, flags);
      draw(cell, face->glyph);
    }
    benchmark::DoNotOptimize(cell.GetPixels());
  }
}

// Every kanji rendered monochrome and blitted into the cell.
void FreeTypeMono(benchmark::State& state) {
  RenderKanji(state, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO, [](CSurface& cell, FT_GlyphSlot glyph) {
    BlitBitmap(cell, glyph, 0, 0, 0xFF202020u);
  });
}

// pixman's side of a grey glyph, as a program drawing with pixman writes it: the glyph's
// coverage copied into an a8 picture with 4-byte aligned rows (pixman's requirement), and each
// layer composited OVER the cell from a solid premultiplied colour through that mask.
class CPixmanLayers {
 public:
  explicit CPixmanLayers(CSurface& cell)
      : m_mask(pixman_image_create_bits(PIXMAN_a8, kMaskSize, kMaskSize, m_bits.data(), kMaskSize)),
        m_cell(pixman_image_create_bits(PIXMAN_a8r8g8b8, cell.GetWidth(), cell.GetHeight(),
                                        cell.GetPixels(), cell.GetPitch())) {}
  ~CPixmanLayers() {
    for (pixman_image_t* solid : m_solids) pixman_image_unref(solid);
    pixman_image_unref(m_cell);
    pixman_image_unref(m_mask);
  }
  CPixmanLayers(const CPixmanLayers&) = delete;
  CPixmanLayers& operator=(const CPixmanLayers&) = delete;

  // A solid source of a straight ARGB colour, premultiplied once.
  pixman_image_t* Solid(uint32_t color) {
    const uint32_t a = color >> 24;
    const auto channel = [a](uint32_t c) {
      return static_cast<uint16_t>((c & 0xFF) * a * 257 / 255);
    };
    const pixman_color_t premultiplied{channel(color >> 16), channel(color >> 8), channel(color),
                                       static_cast<uint16_t>(a * 257)};
    m_solids.push_back(pixman_image_create_solid_fill(&premultiplied));
    return m_solids.back();
  }
  // The glyph in the slot becomes the mask.
  void TakeGlyph(const FT_GlyphSlot slot) {
    const FT_Bitmap& bitmap = slot->bitmap;
    m_width = std::min<int>(static_cast<int>(bitmap.width), kMaskSize);
    m_height = std::min<int>(static_cast<int>(bitmap.rows), kMaskSize);
    for (int row = 0; row < m_height; ++row)
      std::memcpy(reinterpret_cast<uint8_t*>(m_bits.data()) + static_cast<size_t>(row) * kMaskSize,
                  bitmap.buffer + static_cast<long>(row) * bitmap.pitch,
                  static_cast<size_t>(m_width));
    m_left = slot->bitmap_left;
    m_top = kSize * 7 / 8 - slot->bitmap_top;
  }
  // The mask's glyph composited with its pen at (x, y) of the cell.
  void Layer(pixman_image_t* solid, int x, int y) {
    pixman_image_composite32(PIXMAN_OP_OVER, solid, m_mask, m_cell, 0, 0, 0, 0, x + m_left,
                             y + m_top, m_width, m_height);
  }

 private:
  static constexpr int kMaskSize = 64;
  // The a8 rows, kMaskSize bytes each, in the words pixman takes.
  std::vector<uint32_t> m_bits = std::vector<uint32_t>(kMaskSize * kMaskSize / 4);
  pixman_image_t* m_mask;
  pixman_image_t* m_cell;
  std::vector<pixman_image_t*> m_solids;
  int m_width = 0;
  int m_height = 0;
  int m_left = 0;
  int m_top = 0;
};

// Every kanji rendered grey and composited into the cell by pixman.
void FreeTypeGrey(benchmark::State& state) {
  CSurface target;
  target.CreateFilled(kSize + 3, kSize + 3, 0);
  CPixmanLayers layers(target);
  pixman_image_t* body = layers.Solid(0xFF202020u);
  RenderKanji(state, FT_LOAD_RENDER, [&](CSurface&, FT_GlyphSlot glyph) {
    layers.TakeGlyph(glyph);
    layers.Layer(body, 0, 0);
  });
}

// The same glyph with rim and shadow from FreeType and pixman, built as ours builds them: the
// body rendered grey once, then composited back to front: the shadow (two pixels down and
// right), the rim (the body at the eight neighbouring offsets around the body's place), the body
// one pixel in.
void FreeTypeFramed(benchmark::State& state) {
  static constexpr int kRimOffsets[8][2] = {{0, 1}, {2, 1}, {1, 0}, {1, 2},
                                            {0, 0}, {2, 0}, {2, 2}, {0, 2}};
  CSurface target;
  target.CreateFilled(kSize + 3, kSize + 3, 0);
  CPixmanLayers layers(target);
  pixman_image_t* shadow = layers.Solid(0x80000000u);
  pixman_image_t* rim = layers.Solid(0xFFFFFFFFu);
  pixman_image_t* body = layers.Solid(0xFF202020u);
  RenderKanji(state, FT_LOAD_RENDER, [&](CSurface&, FT_GlyphSlot glyph) {
    layers.TakeGlyph(glyph);
    layers.Layer(shadow, 2, 2);
    for (const auto& offset : kRimOffsets) layers.Layer(rim, offset[0], offset[1]);
    layers.Layer(body, 1, 1);
  });
}

// The floor under our framed glyph: FreeType's own monochrome load, hinting and rendering of
// each kanji at four times the size (the body) and at twice the size (the rim and the shadow),
// which every first drawing of a framed glyph does before any pixel of ours, on a face of its own.
void FreeTypeFramedFloor(benchmark::State& state) {
  FT_Face face = nullptr;
  if (FT_New_Face(FreeType().library, platform::kIpaGothicFile, 0, &face) != 0) return;
  std::vector<char32_t> characters;
  for (const std::string& kanji : Kanji()) characters.push_back(Utf32(kanji)[0]);
  constexpr FT_Int32 kMono = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO;
  for (auto _ : state) {
    for (char32_t character : characters) {
      for (const FT_UInt size : {4 * kSize, 2 * kSize}) {
        FT_Set_Pixel_Sizes(face, size, size);
        FT_Load_Char(face, character, kMono);
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
      }
    }
    benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
  }
  FT_Done_Face(face);
}

void OursX4(benchmark::State& state, bool framed) {
  CSurface cell;
  cell.CreateFilled(kSize + 3, kSize + 3, 0);
  const CTextStyle style = Style("G", framed);
  const int extent = kSize + (framed ? 3 : 0);
  for (auto _ : state) {
    // FreeType renders every glyph each time, so every cell is drawn afresh here too.
    state.PauseTiming();
    CGlyphCellCache::Clear();
    state.ResumeTiming();
    for (const std::string& kanji : Kanji())
      DrawGlyphX4(cell, kanji, CIntRect(0, 0, extent, extent), style, true);
    benchmark::DoNotOptimize(cell.GetPixels());
  }
}

// The page: every character measured, then drawn into its cell, lines wrapped at the width.
void OursPage(benchmark::State& state, const char* face) {
  CSurface page;
  page.CreateFilled(kPageWidth, kPageHeight, 0);
  const CTextStyle style = Style(face, false);
  const std::string& text = PageText();
  for (auto _ : state) {
    int x = 0;
    int y = 0;
    for (size_t pos = 0; pos < text.size(); pos += 2) {
      const std::string character = text.substr(pos, 2);
      int originX, originY, advance, height, cellWidth, cellHeight, ascent, descent;
      MeasureGlyph(style, character, true, originX, originY, advance, height, cellWidth, cellHeight,
                   ascent, descent);
      if (x + cellWidth > kPageWidth) {
        x = 0;
        y += height;
      }
      DrawGlyphX1(page, character, CIntRect(x, y, x + cellWidth, y + cellHeight), style, true);
      x += advance;
    }
    benchmark::DoNotOptimize(page.GetPixels());
  }
}

void HarfBuzzPage(benchmark::State& state) {
  CSurface page;
  page.CreateFilled(kPageWidth, kPageHeight, 0);
  CFreeType& freeType = FreeType();
  const std::u32string text = Utf32(PageText());
  for (auto _ : state) {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()),
                        static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(freeType.shaper, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    int x = 0;
    int y = 0;
    for (unsigned i = 0; i < count; ++i) {
      const int advance = positions[i].x_advance >> 6;
      if (x + advance > kPageWidth) {
        x = 0;
        y += kSize;
      }
      FT_Load_Glyph(freeType.face, glyphs[i].codepoint, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
      BlitBitmap(page, freeType.face->glyph, x, y, 0xFF202020u);
      x += advance;
    }
    hb_buffer_destroy(buffer);
    benchmark::DoNotOptimize(page.GetPixels());
  }
}

// The raster font "R": the gothic face at 24 pixels with the page's characters, in a pack, the
// glyph cache warmed by one page.
void PrepareRasterFont() {
  platform::headless::InstallHeadless();
  CRasterFaceOptions options;
  options.face = ShiftJisFromUtf8("ＭＳ ゴシック");
  options.sizes = {kSize};
  const std::string& text = PageText();
  for (size_t pos = 0; pos < text.size(); pos += 2)
    options.codes.push_back((static_cast<unsigned char>(text[pos]) << 8) |
                            static_cast<unsigned char>(text[pos + 1]));
  CPackWriter writer(5);
  writer.AddMember("Font.def", "\"R\", \"Custom\", \"System\\\\r.fnt\"\r\n\"G\", \"System\", \"G\"",
                   true);
  // Stored as it is: the engine reads raster fonts as streams.
  writer.AddMember("r.fnt", WriteRasterFont(RenderRasterFace(options)), false);
  // The font's folder stays the base until the program ends, which removes it.
  const std::string folder = test_support::MakeScratchFolder("velmora-glyphs-bench").string();
  const std::string archive = writer.Build("System.dat");
  FILE* file = std::fopen((folder + "/System.dat").c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(archive.data(), 1, archive.size(), file);
  std::fclose(file);
  SetBaseDirectory(folder + "/");
  CPackArchive::ForgetIndexes();
  LoadFontDefinitions(CFilePath("System\\Font.def"));
  SetPhysicalMemoryProbe([]() -> uint64_t { return uint64_t{1} << 32; });
  DetectLargeMemory();
}

const std::vector<CComparisonRow> kRows = {
    {"2000 kanji, X1 / mono + blit", "OursX1", "FreeTypeMono"},
    {"2000 kanji, X4 / grey + pixman", "OursX4/plain", "FreeTypeGrey"},
    {"2000 kanji, X4 rim, shadow / 10 pixman", "OursX4/framed", "FreeTypeFramed"},
    {"page, system face / HarfBuzz", "OursPage/system", "HarfBuzzPage"},
    {"page, warm raster font / HarfBuzz", "OursPage/raster", "HarfBuzzPage"},
};

}  // namespace

BENCHMARK(OursX1)->Unit(benchmark::kMillisecond);
BENCHMARK(FreeTypeMono)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursX4, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursX4, framed, true)->Unit(benchmark::kMillisecond);
BENCHMARK(FreeTypeGrey)->Unit(benchmark::kMillisecond);
BENCHMARK(FreeTypeFramed)->Unit(benchmark::kMillisecond);
BENCHMARK(FreeTypeFramedFloor)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursPage, system, "G")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursPage, raster, "R")->Unit(benchmark::kMillisecond);
BENCHMARK(HarfBuzzPage)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  PrepareRasterFont();
  CTimeKeepingReporter reporter(CTimeKeepingReporter::EClock::Processor);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf(
      "\nIPAGothic at %d pixels; targets: X1 at most 1.3, X4 at most 4, raster page under 0.5\n",
      kSize);
  PrintComparisonTable(reporter, kRows, "FreeType", 1e6, "milliseconds");
  std::printf(
      "rendering floor of the framed row: FreeType's monochrome renders at %d and %d pixels "
      "%.3f milliseconds\n",
      4 * kSize, 2 * kSize, reporter.Nanoseconds("FreeTypeFramedFloor") / 1e6);
  return 0;
}
