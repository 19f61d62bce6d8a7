#pragma once
// The glyph cache: rendered raster glyphs kept per face alias, size, colour and character when
// the machine has enough memory (64 MB or more). Only raster faces enter it; nothing is ever
// evicted; it is emptied at shut-down.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CSurface;

// The machine's physical memory in bytes.
using PhysicalMemoryProbe = uint64_t (*)();
// Tests replace the probe (null: the system's own, sysconf).
void SetPhysicalMemoryProbe(PhysicalMemoryProbe probe);
// Computes the large-memory flag: more than 0x3FFFFFF bytes of physical memory.
void DetectLargeMemory();
bool IsLargeMemory();

struct CGlyphRecord {
  int advance = 0;
  int ascent = 0;
  int descent = 0;
  std::unique_ptr<CSurface> image;  // made on the first drawing
};

class CGlyphCache {
 public:
  CGlyphCache() = delete;

  // The record of a raster character, measured on first request. An alias that is not a raster
  // face is a fatal "Internal Error".
  static CGlyphRecord& GetGlyph(const std::string& alias, int size, uint32_t color, unsigned code);
  // The record's image (advance x size, with alpha), drawn in the colour on first request; null
  // for a character the font cannot draw.
  static const CSurface* GetGlyphImage(const std::string& alias, int size, uint32_t color,
                                       unsigned code);
  // The number of records (for tests).
  static size_t GetCount();
  static void Clear();

 private:
  using CodeMap = std::map<unsigned, std::unique_ptr<CGlyphRecord>>;
  static std::map<std::string, std::map<int, std::map<uint32_t, CodeMap>>> s_glyphs;
};
