// The StaticText decor as the message history uses it: 5,000 one-line items of 30 characters
// of a raster font (150,000 glyphs) scrolled by 1 pixel a frame, the decor drawing the items in
// view through the glyph cache into an 800 x 600 screen; beside pixman compositing the same
// glyphs at the same places from its glyph cache (pixman_composite_glyphs_no_mask, a solid
// colour through a8 glyph masks). One iteration is one frame.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <stdlib.h>

#include "bench/bench_report.h"
#include "foundation/file_system.h"
#include "foundation/pack_archive.h"
#include "platform/headless/headless_platform.h"
#include "raster/surface.h"
#include "tests/support/scratch_folders.h"
#include "text/decors/static_text.h"
#include "text/fonts/font_registry.h"
#include "text/fonts/glyph_cache.h"
#include "tools/pack_writer/pack_writer.h"
#include "tools/raster_font_writer/raster_font_writer.h"

namespace {

constexpr int kItems = 5000;
constexpr int kCharacters = 30;
constexpr int kSize = 16;
constexpr int kLinePitch = 24;
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr uint32_t kColour = 0xFFFFFFFFu;
constexpr int kStyle = 0;

// A glyph of the letter: the cell inked in a pattern of its own, 8 to 15 pixels wide.
CRasterGlyphBitmap LetterGlyph(char letter) {
  CRasterGlyphBitmap glyph;
  const int width = 8 + (letter - 'a') % 8;
  glyph.width = static_cast<uint16_t>(width);
  glyph.widthPerPixel = static_cast<float>(width) / kSize;
  glyph.coverage.assign(static_cast<size_t>(width) * kSize, 0);
  for (int y = 2; y < kSize - 2; ++y) {
    for (int x = 1; x < width - 1; ++x) {
      if ((x * 7 + y * (letter - 'a' + 3)) % 5 < 3)
        glyph.coverage[static_cast<size_t>(y * width + x)] = 255;
    }
  }
  return glyph;
}

// The raster font "R" of the letters, in a pack of a temporary folder.
bool PrepareRasterFont() {
  platform::headless::InstallHeadless();
  CRasterFontSource font;
  font.compact = true;
  CRasterSizeSource size;
  size.size = kSize;
  for (CRasterClassRecord& record : size.classes) {
    record.ascent = kSize * 3 / 4;
    record.descent = kSize / 4;
    record.ascentPerPixel = 0.75f;
    record.descentPerPixel = 0.25f;
  }
  for (char letter = 'a'; letter <= 'z'; ++letter)
    size.glyphs[static_cast<unsigned>(letter)] = LetterGlyph(letter);
  font.sizes.push_back(size);
  CPackWriter writer(5);
  writer.AddMember("Font.def", "\"R\", \"Custom\", \"System\\\\r.fnt\"\r\n", true);
  // Stored as it is: the engine reads raster fonts as streams.
  writer.AddMember("r.fnt", WriteRasterFont(font), false);
  // The font's folder stays the base until the program ends, which removes it.
  const std::string folder = test_support::MakeScratchFolder("velmora-static-text-bench").string();
  const std::string archive = writer.Build("System.dat");
  FILE* file = std::fopen((folder + "/System.dat").c_str(), "wb");
  if (file == nullptr) return false;
  std::fwrite(archive.data(), 1, archive.size(), file);
  std::fclose(file);
  SetBaseDirectory(folder + "/");
  CPackArchive::ForgetIndexes();
  LoadFontDefinitions(CFilePath("System\\Font.def"));
  return true;
}

// The history: item i at (0, i x 24), its letters running through the alphabet.
CStaticText& History() {
  static CStaticText* text = [] {
    auto* made = new CStaticText(0, 0, 0, kScreenWidth);
    CFontStyle style;
    style.face = "R";
    style.size = kSize;
    style.color = kColour;
    made->SetStyle(kStyle, style);
    for (int i = 0; i < kItems; ++i) {
      std::string line;
      for (int c = 0; c < kCharacters; ++c) line += static_cast<char>('a' + (i + c * 7) % 26);
      made->AddTextItem(0, i * kLinePitch, line, nullptr, kStyle, i);
    }
    made->SetVisible(true, false);
    return made;
  }();
  return *text;
}

// The frame's scroll: one pixel further each frame, round the history's height.
int ScrollOf(int64_t frame) {
  return static_cast<int>(frame % (kItems * kLinePitch - kScreenHeight));
}

void OursScroll(benchmark::State& state) {
  CStaticText& text = History();
  CSurface screen;
  screen.CreateFilled(kScreenWidth, kScreenHeight, 0xFF000000u);
  const CIntRect clip(0, 0, kScreenWidth, kScreenHeight);
  int64_t frame = 0;
  for (auto _ : state) {
    screen.FillRect(0xFF000000u, nullptr);
    text.SetPosition(0, -ScrollOf(frame++));
    text.DrawSelf(screen, CTransform2D(), &clip);
    benchmark::DoNotOptimize(screen.GetPixels());
  }
}

// pixman's side: the glyphs of every item where the decor placed them, its glyph cache holding
// the same glyph pictures as a8 masks.
struct CPixmanHistory {
  pixman_glyph_cache_t* cache = nullptr;
  // Per item, its glyphs at their places within the history.
  std::vector<std::vector<pixman_glyph_t>> lines;
  std::vector<pixman_image_t*> masks;
};

CPixmanHistory& PixmanHistory() {
  static CPixmanHistory history = [] {
    CPixmanHistory made;
    made.cache = pixman_glyph_cache_create();
    std::map<unsigned, const void*> glyphs;
    pixman_glyph_cache_freeze(made.cache);
    for (char letter = 'a'; letter <= 'z'; ++letter) {
      const CSurface* picture = CGlyphCache::GetGlyphImage("R", kSize, kColour, letter);
      if (picture == nullptr) continue;
      pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, picture->GetWidth(),
                                                      picture->GetHeight(), nullptr, 0);
      auto* bits = reinterpret_cast<uint8_t*>(pixman_image_get_data(mask));
      const int stride = pixman_image_get_stride(mask);
      for (int y = 0; y < picture->GetHeight(); ++y) {
        for (int x = 0; x < picture->GetWidth(); ++x)
          bits[y * stride + x] = static_cast<uint8_t>(picture->GetPixel(x, y) >> 24);
      }
      made.masks.push_back(mask);
      glyphs[static_cast<unsigned>(letter)] = pixman_glyph_cache_insert(
          made.cache, nullptr, reinterpret_cast<void*>(uintptr_t(letter)), 0, 0, mask);
    }
    pixman_glyph_cache_thaw(made.cache);
    for (const auto& [band, items] : History().GetBands()) {
      for (const auto& item : items) {
        const auto& textItem = static_cast<const CStaticTextItem&>(*item);
        std::vector<pixman_glyph_t> line;
        for (const auto& piece : textItem.pieces) {
          const unsigned code = static_cast<const CStaticCharPiece&>(*piece).code;
          line.push_back({piece->rect.left, piece->rect.top, glyphs[code]});
        }
        made.lines.push_back(std::move(line));
      }
    }
    return made;
  }();
  return history;
}

void PixmanScroll(benchmark::State& state) {
  CPixmanHistory& history = PixmanHistory();
  CSurface screen;
  screen.CreateFilled(kScreenWidth, kScreenHeight, 0xFF000000u);
  pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kScreenWidth, kScreenHeight,
                                                    screen.GetPixels(), screen.GetPitch());
  const pixman_color_t white = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  pixman_image_t* source = pixman_image_create_solid_fill(&white);
  std::vector<pixman_glyph_t> glyphs;
  int64_t frame = 0;
  for (auto _ : state) {
    screen.FillRect(0xFF000000u, nullptr);
    const int scroll = ScrollOf(frame++);
    glyphs.clear();
    // The lines in view, found as the decor finds its bands: by their place.
    const int first = std::max(0, (scroll - kSize) / kLinePitch);
    const int end = std::min(kItems, (scroll + kScreenHeight) / kLinePitch + 1);
    for (int line = first; line < end; ++line) {
      for (pixman_glyph_t glyph : history.lines[static_cast<size_t>(line)]) {
        glyph.y -= scroll;
        glyphs.push_back(glyph);
      }
    }
    pixman_composite_glyphs_no_mask(PIXMAN_OP_OVER, source, target, 0, 0, 0, 0, history.cache,
                                    static_cast<int>(glyphs.size()), glyphs.data());
    benchmark::DoNotOptimize(screen.GetPixels());
  }
  pixman_image_unref(source);
  pixman_image_unref(target);
}

BENCHMARK(OursScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(PixmanScroll)->Unit(benchmark::kMillisecond);

const std::vector<CComparisonRow> kRows = {
    {"5000 items scrolled 1 px a frame", "OursScroll", "PixmanScroll"},
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!PrepareRasterFont()) return 1;
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf(
      "\n%d items of %d glyphs (%d in all) of a %d-pixel raster font; target: at most 1.5\n",
      kItems, kCharacters, kItems * kCharacters, kSize);
  PrintComparisonTable(reporter, kRows, "pixman", 1e6, "milliseconds per frame");
  return 0;
}
