#pragma once
// The raster font file ("RASTFONT" version 101): pre-rendered glyph bitmaps for a set of native
// sizes, per-size metrics for four character classes and a direct index for every Shift-JIS
// code. The engine's reader and the font writer both take the layout from here.
//
// All integers little-endian; tags are 8 ASCII bytes without terminator.
//   "RASTFONT" u32 version
//   "FONTINFO" u8 flags (kCompactLayout), u8 depth (1 or 4), u16, u16, four strings (u16 length,
//              bytes)
//   "SIZETABL" u32 count, count x {u32 size, u32 offset}; offsets count from the byte after the
//              last record
//   per size at its offset: "TEXTMTRC", four class records (full or compact), "CHARTABL" with
//              kCharTableEntries u32 glyph offsets (kNoGlyph: none), "RASTDATA" then the glyphs,
//              whose offsets count from the byte after that tag
// Class record, full (20 bytes): u16 single-byte advance, u16 double-byte advance, u16 ascent,
// u16 descent, f32 advance, ascent and descent per pixel of size. Compact (12 bytes): u16 ascent,
// u16 descent, f32 ascent and descent per pixel.
// Glyph: compact layout u16 width and f32 width per pixel of size, then the bitmap; full layout
// the bitmap alone (its width the class's double-byte advance for a lead byte, else the
// single-byte one). Bitmap rows top-down, each starting on a byte; its height the native size.

#include <cstdint>

inline constexpr char kRasterFontTag[] = "RASTFONT";
inline constexpr char kFontInfoTag[] = "FONTINFO";
inline constexpr char kSizeTableTag[] = "SIZETABL";
inline constexpr char kTextMetricsTag[] = "TEXTMTRC";
inline constexpr char kCharTableTag[] = "CHARTABL";
inline constexpr char kRasterDataTag[] = "RASTDATA";
inline constexpr int kRasterTagLength = 8;

inline constexpr uint32_t kRasterFontVersion = 101;
// FONTINFO flags: the compact layout (advances per glyph).
inline constexpr uint8_t kCompactLayout = 2;
inline constexpr int kRasterClassCount = 4;
inline constexpr int kFullClassRecordBytes = 20;
inline constexpr int kCompactClassRecordBytes = 12;
// A compact glyph's head: u16 width and f32 width per pixel.
inline constexpr int kCompactGlyphHeadBytes = 6;
inline constexpr int kCharTableEntries = 15616;
inline constexpr uint32_t kNoGlyph = 0xFFFFFFFFu;

// The CHARTABL index of a character code (a byte, or lead x 256 + trail): codes to 0x80FF index
// themselves, 0x8100-0xDFFF code - 0x8000, from 0xE000 code - 0xC000. -1 past the table.
constexpr int RasterCharIndex(unsigned code) {
  const unsigned index = code <= 0x80FF ? code : code <= 0xDFFF ? code - 0x8000 : code - 0xC000;
  return index < static_cast<unsigned>(kCharTableEntries) ? static_cast<int>(index) : -1;
}

// The class whose metrics a character uses: 2 kana, 3 kanji, 0 letters and digits ("d" to "z",
// not from "a"), 1 everything else.
constexpr int RasterCharClass(unsigned code) {
  const auto in = [code](unsigned first, unsigned last) { return code >= first && code <= last; };
  if (in(0xA1, 0xDF) || in(0x829F, 0x82F1) || in(0x8340, 0x8396)) return 2;
  if (in(0x889F, 0x9872) || in(0x989F, 0x9FFF) || in(0xE000, 0xEEFC) || in(0xFA40, 0xFC4B))
    return 3;
  if (in(0x30, 0x39) || in(0x41, 0x5A) || in(0x64, 0x7A) || in(0x824F, 0x8258) ||
      in(0x8260, 0x8279) || in(0x8281, 0x829A))
    return 0;
  return 1;
}

// The bytes of one bitmap row: depth 1 a bit, 4 a nibble, 8 a byte per pixel.
constexpr uint32_t RasterRowBytes(uint32_t width, int depth) {
  return depth == 1 ? (width + 7) / 8 : depth == 4 ? (width + 1) / 2 : width;
}
