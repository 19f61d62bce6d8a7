/*
 * Turns glyph coverage into the bytes of a raster font, and draws a system face into the
 * structures that hold such coverage. RenderRasterFace measures and draws each requested character
 * with fonts from the font layer and fills a CRasterFontSource; WriteRasterFont then serialises
 * that or a hand-filled one. Each size becomes a separate block, built in memory before the size
 * table is written, because the table needs the block lengths. The compact flag and the depth must
 * stay the same from drawing to writing, as they decide which fields are written and how samples
 * are packed.
 */
#include "tools/raster_font_writer/raster_font_writer.h"

#include <cstring>
#include <memory>

#include "platform/fonts.h"
#include "platform/sjis_conversion.h"
#include "raster/raster_font_format.h"

namespace {

// Little-endian output.
class COutput {
 public:
  // Copies exactly kRasterTagLength bytes, so the tag must have at least that many; no terminator
  // or length is written.
  void Tag(const char* tag) { m_bytes.append(tag, kRasterTagLength); }
  void U8(uint32_t value) { m_bytes.push_back(static_cast<char>(value & 0xFF)); }
  void U16(uint32_t value) {
    U8(value);
    U8(value >> 8);
  }
  void U32(uint32_t value) {
    U16(value & 0xFFFF);
    U16(value >> 16);
  }
  // Writes the float's bit pattern unchanged, low byte first: 1.0f is 0x3F800000 and becomes 00 00
  // 80 3F.
  void F32(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    U32(bits);
  }
  void Bytes(const std::string& bytes) { m_bytes += bytes; }
  size_t Size() const { return m_bytes.size(); }
  std::string& Get() { return m_bytes; }

 private:
  std::string m_bytes;
};

// One glyph's bitmap rows at the depth.
std::string PackBitmap(const CRasterGlyphBitmap& glyph, uint32_t height, int depth) {
  const uint32_t rowBytes = RasterRowBytes(glyph.width, depth);
  // Starts all zero because the loop only ORs ink in; unused bits at the end of a row therefore
  // stay 0.
  std::string bytes(rowBytes * height, '\0');
  for (uint32_t row = 0; row < height; ++row) {
    for (uint32_t column = 0; column < glyph.width; ++column) {
      const size_t sample = static_cast<size_t>(row) * glyph.width + column;
      // Samples beyond the end of a short coverage vector count as blank, so the bitmap keeps its
      // full length.
      const uint8_t coverage = sample < glyph.coverage.size() ? glyph.coverage[sample] : 0;
      char& byte = bytes[row * rowBytes + (depth == 1 ? column / 8 : column / 2)];
      if (depth == 1) {
        // The leftmost pixel is the highest bit: column 10 lands in byte 1 of its row with mask
        // 0x80 >> 2, which is 0x20.
        if (coverage >= 128) byte = static_cast<char>(byte | (0x80 >> (column % 8)));
      } else {
        // Rounds 0..255 to 0..15: 8 gives 0, 9 gives 1 and 255 gives 15. The left pixel of each
        // pair takes the high nibble.
        const int nibble = (coverage + 8) / 17;
        byte = static_cast<char>(byte | (column % 2 == 0 ? nibble << 4 : nibble));
      }
    }
  }
  return bytes;
}

// One size's block: metrics, character table and glyph data.
std::string WriteSizeBlock(const CRasterFontSource& font, const CRasterSizeSource& size) {
  COutput out;
  out.Tag(kTextMetricsTag);
  for (const CRasterClassRecord& record : size.classes) {
    // The compact layout leaves out the advances, since there each glyph carries its own width in
    // front of its bitmap.
    if (!font.compact) {
      out.U16(record.singleByteAdvance);
      out.U16(record.doubleByteAdvance);
    }
    out.U16(record.ascent);
    out.U16(record.descent);
    if (!font.compact) out.F32(record.advancePerPixel);
    out.F32(record.ascentPerPixel);
    out.F32(record.descentPerPixel);
  }
  // Characters without a glyph keep kNoGlyph; the table always has kCharTableEntries entries,
  // whatever the size holds.
  std::vector<uint32_t> table(kCharTableEntries, kNoGlyph);
  COutput data;
  for (const auto& [code, glyph] : size.glyphs) {
    const int index = RasterCharIndex(code);
    // Codes with no place in the table are dropped together with their bitmap.
    if (index < 0) continue;
    // The offset is taken before the glyph is appended and counts from the first byte after the
    // raster data tag. In the compact layout it points at the width, not at the bitmap.
    table[index] = static_cast<uint32_t>(data.Size());
    if (font.compact) {
      data.U16(glyph.width);
      data.F32(glyph.widthPerPixel);
    }
    data.Bytes(PackBitmap(glyph, size.size, font.depth));
  }
  out.Tag(kCharTableTag);
  for (uint32_t entry : table) out.U32(entry);
  out.Tag(kRasterDataTag);
  out.Bytes(data.Get());
  return std::move(out.Get());
}

// The character of a Shift-JIS code as the font layer draws it.
std::string CharacterOf(unsigned code) {
  std::string text;
  // The lead byte goes first: 0x82A0 becomes the bytes 82 A0, while 0x41 stays one byte.
  if (code > 0xFF) text.push_back(static_cast<char>(code >> 8));
  text.push_back(static_cast<char>(code & 0xFF));
  return text;
}

// A font of the face at a height, made as the engine makes it: a fixed-pitch face with its
// average width.
std::unique_ptr<platform::CFont> MakeFaceFont(const std::string& face, int height) {
  platform::FontRequest request;
  request.face = face;
  request.height = height;
  auto font = platform::CFont::Create(request);
  // The average width is known only once a font exists, so a fixed-pitch face is created twice.
  // Either creation may return null, which is passed on to the caller.
  if (font != nullptr && font->GetMetrics().fixedPitch) {
    request.width = font->GetMetrics().averageCharWidth;
    font = platform::CFont::Create(request);
  }
  return font;
}

// The coverage of one character `width` pixels wide at the size: drawn at `scale` times the
// size and reduced by scale x scale blocks.
std::vector<uint8_t> DrawCoverage(platform::CFont& font, const std::string& character, int width,
                                  int height, int scale) {
  const int bigWidth = width * scale;
  const int bigHeight = height * scale;
  std::vector<uint32_t> pixels(static_cast<size_t>(bigWidth) * bigHeight, 0);
  const platform::PixelTarget target{pixels.data(), bigWidth, bigHeight, bigWidth};
  // Drawn with value 1 over zeroed pixels, so summing a block below counts its inked pixels.
  font.DrawText(target, 0, 0, character, 1);
  std::vector<uint8_t> coverage(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned ink = 0;
      for (int v = 0; v < scale; ++v) {
        for (int u = 0; u < scale; ++u)
          ink += pixels[static_cast<size_t>(y * scale + v) * bigWidth + x * scale + u];
      }
      // Scales the count to 0..255, rounding down. At scale 4, 8 inked pixels of 16 give 127; at
      // scale 1 a sample is either 0 or 255.
      coverage[static_cast<size_t>(y) * width + x] =
          static_cast<uint8_t>(ink * 255 / static_cast<unsigned>(scale * scale));
    }
  }
  return coverage;
}

}  // namespace

std::string WriteRasterFont(const CRasterFontSource& font) {
  COutput out;
  out.Tag(kRasterFontTag);
  out.U32(kRasterFontVersion);
  out.Tag(kFontInfoTag);
  out.U8(font.compact ? kCompactLayout : 0);
  out.U8(static_cast<uint32_t>(font.depth));
  out.U16(font.info[0]);
  out.U16(font.info[1]);
  for (const std::string& text : font.infoStrings) {
    out.U16(static_cast<uint32_t>(text.size()));
    out.Bytes(text);
  }
  std::vector<std::string> blocks;
  for (const CRasterSizeSource& size : font.sizes) blocks.push_back(WriteSizeBlock(font, size));
  out.Tag(kSizeTableTag);
  out.U32(static_cast<uint32_t>(font.sizes.size()));
  // Offsets count from the start of the first block, right after this table: blocks of 100 and 50
  // bytes get offsets 0 and 100.
  uint32_t offset = 0;
  for (size_t i = 0; i < font.sizes.size(); ++i) {
    out.U32(font.sizes[i].size);
    out.U32(offset);
    offset += static_cast<uint32_t>(blocks[i].size());
  }
  for (const std::string& block : blocks) out.Bytes(block);
  return std::move(out.Get());
}

CRasterFontSource RenderRasterFace(const CRasterFaceOptions& options) {
  CRasterFontSource font;
  font.compact = options.compact;
  font.depth = options.depth;
  font.infoStrings[0] = options.face;
  // Only depth 4 needs intermediate levels, so other depths are drawn at their real size.
  const int scale = options.depth == 4 ? 4 : 1;
  for (int height : options.sizes) {
    // Metrics and widths come from the font at the real size; the enlarged one is only drawn with.
    const auto sizeFont = MakeFaceFont(options.face, height);
    const auto drawFont = MakeFaceFont(options.face, height * scale);
    // One failing size discards those already done, so the caller gets either every requested size
    // or none.
    if (sizeFont == nullptr || drawFont == nullptr || height <= 0) return CRasterFontSource();
    const platform::FontMetrics& metrics = sizeFont->GetMetrics();
    CRasterSizeSource size;
    size.size = static_cast<uint32_t>(height);
    CRasterClassRecord record;
    record.singleByteAdvance = static_cast<uint16_t>(metrics.averageCharWidth);
    record.doubleByteAdvance = static_cast<uint16_t>(metrics.averageCharWidth * 2);
    record.ascent = static_cast<uint16_t>(metrics.ascent);
    record.descent = static_cast<uint16_t>(metrics.descent);
    record.advancePerPixel = static_cast<float>(metrics.averageCharWidth) / height;
    record.ascentPerPixel = static_cast<float>(metrics.ascent) / height;
    record.descentPerPixel = static_cast<float>(metrics.descent) / height;
    // All four classes share the same metrics, because only one face is drawn.
    for (CRasterClassRecord& entry : size.classes) entry = record;
    for (unsigned code : options.codes) {
      const std::string character = CharacterOf(code);
      int width = 0;
      int extentHeight = 0;
      if (options.compact) {
        sizeFont->GetTextExtent(character, width, extentHeight);
      } else {
        // The full layout stores no glyph widths, so each bitmap must be as wide as the advance of
        // its class.
        width = code > 0xFF ? record.doubleByteAdvance : record.singleByteAdvance;
      }
      if (width <= 0) continue;
      CRasterGlyphBitmap glyph;
      glyph.width = static_cast<uint16_t>(width);
      glyph.widthPerPixel = static_cast<float>(width) / height;
      glyph.coverage = DrawCoverage(*drawFont, character, width, height, scale);
      // A code listed twice keeps its first glyph, as emplace does not overwrite.
      size.glyphs.emplace(code, std::move(glyph));
    }
    font.sizes.push_back(std::move(size));
  }
  return font;
}

std::vector<unsigned> PrintableSjisCodes() {
  std::vector<unsigned> codes;
  const auto add = [&codes](unsigned code) {
    const std::wstring wide = platform::WideFromShiftJis(CharacterOf(code));
    // A result of '?' is taken as a failed conversion, except for the question mark's own code.
    if (wide.size() == 1 && (wide[0] != L'?' || code == '?')) codes.push_back(code);
  };
  for (unsigned code = 0x20; code <= 0x7E; ++code) add(code);
  for (unsigned code = 0xA1; code <= 0xDF; ++code) add(code);
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    // 0xA0 to 0xDF are not lead bytes; the half-width kana there were added above as single bytes.
    if (lead > 0x9F && lead < 0xE0) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail != 0x7F) add((lead << 8) | trail);
    }
  }
  return codes;
}
