/*
 * Turns a font alias, a requested size and a character code into metrics or pixels. Both
 * GetRasterGlyphMetrics and DrawRasterGlyph go from the alias to its cached font, then to a size
 * record through FindNearestSize. Where they need the glyph itself, SeekGlyph opens a fresh stream
 * and leaves it on the glyph's data. A stored size equal to the request is used with its own
 * numbers and decoded straight into the target; otherwise the measures come from per-pixel factors
 * and the bitmap is scaled through a temporary surface. The font cache and the scratch buffer are
 * statics shared by all calls, with no locking here.
 */
#include "text/fonts/raster_font.h"

#include <cmath>
#include <cstring>
#include <map>

#include "foundation/error_dialogs.h"
#include "foundation/file_reader.h"
#include "foundation/sjis_string.h"
#include "raster/bilinear.h"
#include "raster/blit_kernels.h"
#include "raster/raster_font_format.h"
#include "raster/surface.h"
#include "script/values/script_errors.h"
#include "text/fonts/font_registry.h"

namespace {

// Source-file id and lines of this file's reports.
constexpr int kRasterFontFileId = 20803;
constexpr int kLineMalformed = 140;
constexpr int kLineNotRasterFile = 230;
constexpr int kLineReopen = 250;
constexpr int kLineCharTable = 262;
constexpr int kLineRasterData = 270;
constexpr int kLineGlyphOutside = 280;

// The largest distance a size may have from twice the request.
constexpr int kSizeReach = 10000;

// Holding the fonts by unique_ptr keeps a font's address fixed while others are added, so a
// pointer from LoadRasterFont holds until ClearRasterFonts.
std::map<std::string, std::unique_ptr<CRasterFont>>& FontCache() {
  static std::map<std::string, std::unique_ptr<CRasterFont>> cache;
  return cache;
}

// Little-endian reads from a font file opened as a stream; a short read sets the failure flag
// and reads 0.
class CFontStream {
 public:
  // The reader is given a buffer that belongs to the font, so the font must outlive the stream.
  explicit CFontStream(CRasterFont& font) { m_reader.SetKeystreamBuffer(&font.keystream); }
  int Open(const CFilePath& file) { return m_reader.OpenStream(file, "rb", false); }
  bool Failed() const { return m_failed; }
  uint32_t Tell() const { return static_cast<uint32_t>(m_reader.TellStream()); }
  // Seeks to the end to learn the length, then returns to the old position, so it can be called
  // between reads.
  uint32_t Size() {
    const int position = m_reader.TellStream();
    m_reader.SeekStream(0, 2);
    const int size = m_reader.TellStream();
    m_reader.SeekStream(position, 0);
    return static_cast<uint32_t>(size);
  }
  void Seek(uint32_t position) {
    if (position > 0x7FFFFFFFu || m_reader.SeekStream(static_cast<int>(position), 0) != 0)
      m_failed = true;
  }
  // Failure is sticky: after one failed read or seek, later reads deliver zeros without touching
  // the reader. Callers can therefore make a run of reads and test Failed() once at the end.
  void Read(void* out, uint32_t count) {
    if (m_failed || m_reader.ReadStream(static_cast<char*>(out), count) != count) {
      m_failed = true;
      std::memset(out, 0, count);
    }
  }
  uint32_t Unsigned(int bytes) {
    uint8_t data[4] = {};
    Read(data, static_cast<uint32_t>(bytes));
    uint32_t value = 0;
    // The last byte is the most significant, so the loop runs downwards: bytes 34 12 give 0x12,
    // then 0x1234. At most 4 bytes fit.
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | data[i];
    return value;
  }
  uint8_t U8() { return static_cast<uint8_t>(Unsigned(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Unsigned(2)); }
  uint32_t U32() { return Unsigned(4); }
  float F32() {
    const uint32_t bits = U32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // Reads the 8 bytes of a tag: true when they are the tag.
  bool Tag(const char* tag) {
    char read[kRasterTagLength];
    Read(read, kRasterTagLength);
    return !m_failed && std::memcmp(read, tag, kRasterTagLength) == 0;
  }

 private:
  CFileReader m_reader;
  bool m_failed = false;
};

// A per-pixel factor a file may hold: finite and not negative.
bool IsFactor(float value) { return std::isfinite(value) && value >= 0; }

// trunc(request x factor + 0.5).
int ScaleBy(int request, float factor) {
  // The product is formed in double before rounding: 20 x 0.53 = 10.6 gives 11, 20 x 0.52 = 10.4
  // gives 10.
  return static_cast<int>(static_cast<double>(request) * static_cast<double>(factor) + 0.5);
}

// A two-byte character carries its lead byte in bits 8 to 15: 0x82A0 is tested as 0x82, while a
// single-byte code such as 0x41 leaves 0 there and is no lead.
bool IsLeadCode(unsigned code) { return IsSjisLeadByte(static_cast<unsigned char>(code >> 8)); }

// Reads the header and the tables after the font was entered in the cache; false when the file
// is malformed.
bool ReadFontTables(CRasterFont& font, CFontStream& in) {
  // Must be set first, since the length, count and offset checks below and in the glyph functions
  // measure against it.
  font.fileSize = in.Size();
  if (!in.Tag(kRasterFontTag)) return false;
  font.version = in.U32();
  if (font.version != kRasterFontVersion || !in.Tag(kFontInfoTag)) return false;
  font.flags = in.U8();
  font.depth = in.U8();
  if (font.depth != 1 && font.depth != 4) return false;
  font.info[0] = in.U16();
  font.info[1] = in.U16();
  for (std::string& text : font.infoStrings) {
    const uint16_t length = in.U16();
    // Checked before the resize, so a corrupt length cannot ask for more than what remains of the
    // file.
    if (in.Failed() || length > font.fileSize - in.Tell()) return false;
    text.resize(length);
    in.Read(text.data(), length);
  }
  if (!in.Tag(kSizeTableTag)) return false;
  const uint32_t count = in.U32();
  // A size record takes 8 bytes, two 32-bit numbers; with 80 bytes left a count above 10 is
  // rejected before anything is allocated.
  if (in.Failed() || count > (font.fileSize - in.Tell()) / 8) return false;
  font.sizes.resize(count);
  for (CRasterSize& size : font.sizes) {
    size.size = in.U32();
    size.offset = in.U32();
  }
  // Offsets in the size table count from its end. The whole table is read before this point
  // because the next loop seeks away from it. The 64-bit base keeps the sum with an offset from
  // wrapping round before it is compared with the file size.
  const uint64_t base = in.Tell();
  const bool compact = font.IsCompact();
  for (CRasterSize& size : font.sizes) {
    if (base + size.offset > font.fileSize) return false;
    in.Seek(static_cast<uint32_t>(base + size.offset));
    if (!in.Tag(kTextMetricsTag)) return false;
    for (CRasterClassMetrics& metrics : size.classes) {
      // The compact layout stores no advances, so these fields stay 0 from this reset; the zero
      // advancePerPixel also passes the factor check below.
      metrics = CRasterClassMetrics();
      if (!compact) {
        metrics.singleByteAdvance = in.U16();
        metrics.doubleByteAdvance = in.U16();
      }
      metrics.ascent = in.U16();
      metrics.descent = in.U16();
      if (!compact) metrics.advancePerPixel = in.F32();
      metrics.ascentPerPixel = in.F32();
      metrics.descentPerPixel = in.F32();
      if (!IsFactor(metrics.advancePerPixel) || !IsFactor(metrics.ascentPerPixel) ||
          !IsFactor(metrics.descentPerPixel))
        return false;
    }
    // The character table follows the four class records directly. Only its position is kept here;
    // its tag is checked by SeekGlyph when a glyph is wanted.
    size.charTablePosition = in.Tell();
  }
  return !in.Failed();
}

// The font of a raster alias; an alias not registered as one is a fatal "Internal Error".
CRasterFont* FontOfAlias(const std::string& alias) {
  // The entry is looked up again on every call, so no font pointer is kept across a cleared
  // registry or cache.
  const CFontEntry* entry = GetFontEntry(alias);
  if (entry == nullptr || !entry->custom)
    RaiseScriptInternalError(kRasterFontFileId, kLineNotRasterFile);
  return LoadRasterFont(entry->file);
}

// Where a character's glyph starts in the file, its stream opened and placed there; 0 when the
// size has no glyph for it. A table whose tags are not where they belong is fatal.
uint32_t SeekGlyph(CRasterFont& font, CFontStream& in, const CFilePath& file,
                   const CRasterSize& size, unsigned code) {
  const int opened = in.Open(file);
  if (opened != 0) RaiseLoadError(kRasterFontFileId, kLineReopen, static_cast<unsigned>(opened));
  // A negative index means the code has no place in the character table, which counts as a missing
  // glyph and not as an error.
  const int index = RasterCharIndex(code);
  if (index < 0) return 0;
  in.Seek(size.charTablePosition);
  if (!in.Tag(kCharTableTag)) RaiseScriptInternalError(kRasterFontFileId, kLineCharTable);
  in.Seek(size.charTablePosition + kRasterTagLength + static_cast<uint32_t>(index) * 4);
  const uint32_t offset = in.U32();
  if (offset == kNoGlyph) return 0;
  // The raster data begins after the tag and all kCharTableEntries offsets of 4 bytes each. Glyph
  // offsets count from the end of the raster data's own tag.
  const uint64_t data = static_cast<uint64_t>(size.charTablePosition) + kRasterTagLength +
                        static_cast<uint64_t>(kCharTableEntries) * 4;
  in.Seek(static_cast<uint32_t>(data));
  if (!in.Tag(kRasterDataTag)) RaiseScriptInternalError(kRasterFontFileId, kLineRasterData);
  // Summed in 64 bits so that a huge offset fails the size check below instead of wrapping to a
  // low position. The result lies behind two tags and a table, so it is never 0 and 0 can stand
  // for no glyph.
  const uint64_t glyph = data + kRasterTagLength + offset;
  if (glyph >= font.fileSize) RaiseScriptInternalError(kRasterFontFileId, kLineGlyphOutside);
  in.Seek(static_cast<uint32_t>(glyph));
  return static_cast<uint32_t>(glyph);
}

// The head of a compact glyph at the stream's position; a malformed factor is fatal.
void ReadCompactHead(CFontStream& in, uint16_t& width, float& widthPerPixel) {
  // These 6 bytes precede the bitmap; after them the stream stands on the first bitmap row, which
  // DrawRasterGlyph relies on.
  width = in.U16();
  widthPerPixel = in.F32();
  if (in.Failed() || !IsFactor(widthPerPixel))
    RaiseScriptInternalError(kRasterFontFileId, kLineMalformed);
}

// The scratch buffer of the bitmaps read for drawing; it only grows.
std::vector<uint8_t>& GlyphScratch() {
  // One buffer serves all drawing, so its contents last only until the next glyph is read.
  static std::vector<uint8_t> scratch;
  return scratch;
}

}  // namespace

// Compact fonts keep a width in each glyph's head, where the others use one advance per character
// class.
bool CRasterFont::IsCompact() const { return (flags & kCompactLayout) != 0; }

CRasterFont* LoadRasterFont(const CFilePath& file) {
  auto& cache = FontCache();
  const std::string& key = file.GetLowerName();
  const auto found = cache.find(key);
  if (found != cache.end()) return found->second.get();
  // Entered before reading because the stream needs the font's keystream; a failed load takes the
  // entry out again.
  CRasterFont& font = *cache.emplace(key, std::make_unique<CRasterFont>()).first->second;
  font.path = file;
  font.lowerName = key;
  bool read = false;
  {
    // The inner block destroys the stream before the erase below can destroy the font whose buffer
    // it was given.
    CFontStream in(font);
    read = in.Open(file) == 0 && ReadFontTables(font, in);
  }
  if (!read) {
    // A font that failed to load is never handed out.
    cache.erase(key);
    RaiseScriptInternalError(kRasterFontFileId, kLineMalformed);
  }
  return &font;
}

// Pointers returned earlier by LoadRasterFont dangle after this; the next request for a file loads
// it anew.
void ClearRasterFonts() { FontCache().clear(); }

// For a request of 12 with sizes 16 and 32, both lie 8 away from 24 and the smaller, 16, is
// chosen. An equal size wins wherever it stands in the list, even after a nearer one to 24 was
// seen. The reach is exclusive: a distance of 10000 or more leaves null and chosen 0.
const CRasterSize* FindNearestSize(const CRasterFont& font, int requested, int& chosen) {
  const CRasterSize* best = nullptr;
  int64_t bestDistance = kSizeReach;
  for (const CRasterSize& size : font.sizes) {
    if (static_cast<int64_t>(size.size) == requested) {
      chosen = static_cast<int>(size.size);
      return &size;
    }
    const int64_t distance = std::llabs(2 * static_cast<int64_t>(requested) - size.size);
    if (distance < bestDistance ||
        (best != nullptr && distance == bestDistance && size.size < best->size)) {
      best = &size;
      bestDistance = distance;
    }
  }
  chosen = best != nullptr ? static_cast<int>(best->size) : 0;
  return best;
}

const CRasterClassMetrics& GetCharClassMetrics(const CRasterSize& size, unsigned code) {
  return size.classes[RasterCharClass(code)];
}

void GetRasterGlyphMetrics(int& advance, int& ascent, int& descent, const std::string& alias,
                           int size, unsigned code) {
  advance = ascent = descent = 0;
  CRasterFont& font = *FontOfAlias(alias);
  int chosen = 0;
  const CRasterSize* record = FindNearestSize(font, size, chosen);
  if (record == nullptr) return;
  const CRasterClassMetrics& metrics = GetCharClassMetrics(*record, code);
  const bool lead = IsLeadCode(code);
  // At an equal size the stored whole numbers apply. Otherwise the factors are multiplied by the
  // requested size, not by the chosen one.
  const bool native = chosen == size;
  int width = 0;
  if (font.IsCompact()) {
    // Only the compact layout has to open the file to measure, as the width is in the glyph's
    // head.
    CFontStream in(font);
    if (SeekGlyph(font, in, font.path, *record, code) == 0) return;
    uint16_t nativeWidth = 0;
    float widthPerPixel = 0;
    ReadCompactHead(in, nativeWidth, widthPerPixel);
    width = native ? nativeWidth : ScaleBy(size, widthPerPixel);
  } else if (native) {
    width = lead ? metrics.doubleByteAdvance : metrics.singleByteAdvance;
  } else {
    // Rounded before doubling, so a two-byte character is exactly two single ones wide: size 15 at
    // factor 0.5 gives 8 and 16, where doubling first would give 15. DrawRasterGlyph must use the
    // same order to match the measured advance.
    width = ScaleBy(size, metrics.advancePerPixel) * (lead ? 2 : 1);
  }
  advance = width;
  ascent = native ? metrics.ascent : ScaleBy(size, metrics.ascentPerPixel);
  descent = native ? metrics.descent : ScaleBy(size, metrics.descentPerPixel);
}

bool DrawRasterGlyph(CSurface& target, int x, int y, uint32_t color, const std::string& alias,
                     int size, unsigned code) {
  CRasterFont& font = *FontOfAlias(alias);
  int chosen = 0;
  const CRasterSize* record = FindNearestSize(font, size, chosen);
  if (record == nullptr || chosen == 0) return false;
  CFontStream in(font);
  const uint32_t glyph = SeekGlyph(font, in, font.path, *record, code);
  if (glyph == 0) return false;
  const CRasterClassMetrics& metrics = GetCharClassMetrics(*record, code);
  const bool lead = IsLeadCode(code);
  const bool native = chosen == size;
  int sourceWidth = 0;
  int width = 0;
  if (font.IsCompact()) {
    uint16_t nativeWidth = 0;
    float widthPerPixel = 0;
    ReadCompactHead(in, nativeWidth, widthPerPixel);
    sourceWidth = nativeWidth;
    width = native ? nativeWidth : ScaleBy(size, widthPerPixel);
  } else {
    sourceWidth = lead ? metrics.doubleByteAdvance : metrics.singleByteAdvance;
    width = native ? sourceWidth : ScaleBy(size, metrics.advancePerPixel) * (lead ? 2 : 1);
  }
  // A stored bitmap has as many rows as its size number, so the chosen size is the source height
  // and the request the drawn height.
  const int sourceHeight = chosen;
  const int height = size;
  // Only a whole glyph inside the target is drawn.
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || sourceWidth <= 0 ||
      target.GetWidth() < static_cast<int64_t>(x) + width ||
      target.GetHeight() < static_cast<int64_t>(y) + height)
    return false;

  // The stream is already past any compact head, so the check below covers just the bitmap, and it
  // comes before the scratch buffer grows.
  const uint64_t bytes =
      static_cast<uint64_t>(RasterRowBytes(static_cast<uint32_t>(sourceWidth), font.depth)) *
      static_cast<uint64_t>(sourceHeight);
  if (in.Tell() + bytes > font.fileSize)
    RaiseScriptInternalError(kRasterFontFileId, kLineGlyphOutside);
  std::vector<uint8_t>& scratch = GlyphScratch();
  if (scratch.size() < bytes) scratch.resize(bytes);
  in.Read(scratch.data(), static_cast<uint32_t>(bytes));
  if (in.Failed()) RaiseScriptInternalError(kRasterFontFileId, kLineGlyphOutside);

  // Holds only when the chosen size equals the request. The stride is the target's width, so each
  // row lands one target row lower.
  if (sourceWidth == width && sourceHeight == height) {
    DecodeGlyphRows(color, font.depth, scratch.data(), target.GetRow(y) + x, width, height,
                    target.GetWidth());
    return true;
  }
  // The glyph is decoded at its stored size, then fitted to the cell: a request of 12 served from
  // size 24 shrinks 24 rows to 12.
  CSurface source;
  source.Create(sourceWidth, sourceHeight);
  DecodeGlyphRows(color, font.depth, scratch.data(), source.GetPixels(), sourceWidth, sourceHeight,
                  sourceWidth);
  const CDoubleRect rect(x, y, x + width, y + height);
  if (font.depth == 1) {
    BlitNormalScaled(target, rect, source, nullptr, nullptr);
  } else {
    BlitNormalScaledSmooth(target, rect, source, nullptr, nullptr);
  }
  return true;
}

// The stride counts pixels, not bytes, and may exceed the width; pixels beyond the width are left
// alone.
void DecodeGlyphRows(uint32_t color, int depth, const uint8_t* data, uint32_t* pixels, int width,
                     int rows, int stride) {
  const uint32_t rgb = color & 0x00FFFFFFu;
  const uint32_t alpha = color >> 24;
  // The alpha of a coverage 0..255.
  uint32_t alphaOf[256];
  // The + 1 lets full coverage reach the colour's own alpha: for alpha 128, coverage 255 gives 128
  // x 256 >> 8 = 128, and coverage 0 gives 0.
  for (uint32_t coverage = 0; coverage < 256; ++coverage)
    alphaOf[coverage] = alpha == 255 ? coverage : (alpha * (coverage + 1)) >> 8;
  const uint32_t rowBytes = RasterRowBytes(static_cast<uint32_t>(width), depth);
  for (int row = 0; row < rows; ++row) {
    const uint8_t* bits = data + static_cast<size_t>(row) * rowBytes;
    uint32_t* out = pixels + static_cast<int64_t>(row) * stride;
    for (int column = 0; column < width; ++column) {
      uint32_t coverage = 0;
      if (depth == 1) {
        // The leftmost pixel is the highest bit: column 10 reads byte 1 with mask 0x20. A set bit
        // writes the colour unchanged, a clear one its RGB with alpha 0.
        coverage = (bits[column >> 3] & (0x80 >> (column & 7))) ? 255 : 0;
        out[column] = coverage != 0 ? color : rgb;
        continue;
      }
      // Even columns take the high four bits, odd ones the low; times 17 spreads 0..15 over
      // 0..255, so 8 becomes 136.
      coverage =
          depth == 4 ? ((bits[column >> 1] >> ((column & 1) ? 0 : 4)) & 0xF) * 17 : bits[column];
      out[column] = rgb | (alphaOf[coverage] << 24);
    }
  }
}
