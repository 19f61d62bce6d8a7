// Feeds outside bytes to the raster font loader as the file of a registered alias, then
// measures and draws a few characters at native and scaled sizes, single-size and with rim and
// shadow, from the file and through the glyph cache. Every input must end in glyphs, nothing,
// or a fatal box (an exception on the headless platform).

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/exception.h"
#include "fuzz/text/system_pack.h"
#include "raster/surface.h"
#include "text/fonts/font_registry.h"
#include "text/fonts/glyph_cache.h"
#include "text/fonts/glyph_drawing.h"
#include "text/fonts/raster_font.h"
#include "text/fonts/text_services.h"
#include "text/fonts/text_style.h"

namespace {

constexpr const char* kCharacters[] = {"A", "a", "\x82\xA0", "\x8A\xBF", "\xFC\x40"};
constexpr int kSizes[] = {8, 16, 23};
// The alias Font.def gives the input's file.
const std::string kAlias = "R";

void Exercise(bool largeMemory) {
  SetPhysicalMemoryProbe(largeMemory ? [] { return uint64_t{1} << 32; }
                                     : [] { return uint64_t{0}; });
  DetectLargeMemory();
  CSurface target;
  target.CreateFilled(64, 64, 0);
  for (int size : kSizes) {
    CTextStyle style;
    style.face = kAlias;
    style.size = size;
    style.color = 0x80FF0000u;
    style.rim = largeMemory ? 0xFF00FF00u : 0;
    style.shadow = 0xFF000000u;
    for (const char* character : kCharacters) {
      int originX, originY, advance, height, cellWidth, cellHeight, ascent, descent;
      MeasureGlyph(style, character, true, originX, originY, advance, height, cellWidth, cellHeight,
                   ascent, descent);
      const CIntRect cell(2, 2, 2 + cellWidth, 2 + cellHeight);
      DrawGlyphX1(target, character, cell, style, true);
      DrawGlyphX4(target, character, cell, style, true);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A font's character table alone is 62 KB; much more explores nothing new.
  if (size > 200000) return 0;
  ClearTextLibrary();
  fuzz_support::WriteSystemPack(
      {{"Font.def", "\"R\", \"Custom\", \"System\\\\r.fnt\"\r\n"},
       {"r.fnt", std::string(reinterpret_cast<const char*>(data), size)}});
  try {
    LoadFontDefinitions(CFilePath("System\\Font.def"));
    Exercise(false);
    Exercise(true);
  } catch (const CException&) {
  }
  ClearTextLibrary();
  return 0;
}
