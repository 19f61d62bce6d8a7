/*
 * Keeps raster glyphs in one static map and decides whether the machine counts as having large
 * memory. GetGlyph adds and measures a record when its key is new; GetGlyphImage goes through it
 * and draws the picture only when one is asked for. The cache does not consult the memory flag
 * itself: callers test IsLargeMemory first.
 */
#include "text/fonts/glyph_cache.h"

#include <unistd.h>

#include "raster/surface.h"
#include "script/values/script_errors.h"
#include "text/fonts/font_registry.h"
#include "text/fonts/raster_font.h"

namespace {

// Source-file id and lines of this file's reports.
constexpr int kGlyphCacheFileId = 20804;
constexpr int kLineNotRaster = 52;

// Memory above this many bytes counts as large.
constexpr uint64_t kLargeMemoryFloor = 0x3FFFFFF;

uint64_t SystemPhysicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf reports failure as -1; the result is then 0, which counts as small memory.
  return pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize)
                                   : 0;
}

PhysicalMemoryProbe g_probe = nullptr;
// Stays false until DetectLargeMemory runs, so that call must come before the flag is relied on.
bool g_largeMemory = false;

}  // namespace

std::map<std::string, std::map<int, std::map<uint32_t, CGlyphCache::CodeMap>>>
    CGlyphCache::s_glyphs;

void SetPhysicalMemoryProbe(PhysicalMemoryProbe probe) { g_probe = probe; }

void DetectLargeMemory() {
  // The floor is one byte below 64 MB, so exactly 67,108,864 bytes already counts as large.
  g_largeMemory = (g_probe != nullptr ? g_probe() : SystemPhysicalMemory()) > kLargeMemoryFloor;
}

bool IsLargeMemory() { return g_largeMemory; }

CGlyphRecord& CGlyphCache::GetGlyph(const std::string& alias, int size, uint32_t color,
                                    unsigned code) {
  // Checked before the lookup, because operator[] adds an entry for any new key.
  if (!IsCustomFont(alias)) RaiseScriptInternalError(kGlyphCacheFileId, kLineNotRaster);
  std::unique_ptr<CGlyphRecord>& record = s_glyphs[alias][size][color][code];
  if (record == nullptr) {
    record = std::make_unique<CGlyphRecord>();
    // Colour plays no part in the measuring but is in the key, so a character used in two colours
    // is measured twice.
    GetRasterGlyphMetrics(record->advance, record->ascent, record->descent, alias, size, code);
  }
  return *record;
}

const CSurface* CGlyphCache::GetGlyphImage(const std::string& alias, int size, uint32_t color,
                                           unsigned code) {
  CGlyphRecord& record = GetGlyph(alias, size, color, code);
  // A failed drawing leaves the image null, so it is tried again on each request; a zero advance
  // or size never gets a surface.
  if (record.image == nullptr && record.advance > 0 && size > 0) {
    auto image = std::make_unique<CSurface>();
    image->CreateFilled(record.advance, size, 0);
    image->SetHasAlpha(true);
    // A character the font cannot draw keeps no image, so it draws nothing from the cache too.
    if (DrawRasterGlyph(*image, 0, 0, color, alias, size, code)) record.image = std::move(image);
  }
  return record.image.get();
}

size_t CGlyphCache::GetCount() {
  size_t count = 0;
  for (const auto& [alias, sizes] : s_glyphs) {
    for (const auto& [size, colors] : sizes) {
      for (const auto& [color, codes] : colors) count += codes.size();
    }
  }
  return count;
}

// References and image pointers handed out earlier dangle after this.
void CGlyphCache::Clear() { s_glyphs.clear(); }
