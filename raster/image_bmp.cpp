#include "raster/image_bmp.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <vector>

#include "raster/surface.h"

namespace {

// File layout, offsets from the start of the file (little-endian).
constexpr std::size_t kMinimumBytes = 26;
constexpr std::size_t kPixelOffsetAt = 10;
constexpr std::size_t kHeaderSizeAt = 14;
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::size_t kInfoHeaderEnd = 50;  // through the colours-used field
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::size_t kBitMasksAt = 54;  // right after a 40-byte info header
constexpr std::size_t kBitMasksBytes = 12;

// Compression codes of the info header.
constexpr int kCompressionNone = 0;
constexpr int kCompressionRle8 = 1;
constexpr int kCompressionRle4 = 2;
constexpr int kCompressionBitFields = 3;
// The most pixels one 2-byte code of run-length data sets.
constexpr std::uint64_t kMaxRunPixels = 255;

std::uint32_t ReadU16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t ReadU32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int32_t ReadI32(const unsigned char* p) { return static_cast<std::int32_t>(ReadU32(p)); }

// The headers' fields, taken from the core (12-byte) header or the info header.
struct SBmpHeader {
  bool core = false;
  std::int64_t width = 0;
  std::int64_t height = 0;
  int bitCount = 0;
  int compression = kCompressionNone;
  std::int64_t coloursUsed = 0;
  std::size_t pixelOffset = 0;
  std::size_t paletteOffset = 0;
  int paletteEntryBytes = 4;
};

// Codes 2 and 3, then the fields. withDetails: the fields beyond the size are needed too.
int ParseHeader(const unsigned char* data, std::size_t size, bool withDetails, SBmpHeader& out) {
  if (size < kMinimumBytes) return kBmpTooShort;
  if (ReadU16(data) != 0x4D42) return kBmpBadSignature;
  const std::uint32_t headerSize = ReadU32(data + kHeaderSizeAt);
  out.pixelOffset = ReadU32(data + kPixelOffsetAt);
  if (headerSize == kCoreHeaderBytes) {
    out.core = true;
    out.width = ReadU16(data + 18);
    out.height = ReadU16(data + 20);
    out.bitCount = static_cast<int>(ReadU16(data + 24));
    out.paletteOffset = kFileHeaderBytes + kCoreHeaderBytes;
    out.paletteEntryBytes = 3;
  } else {
    out.width = ReadI32(data + 18);
    out.height = ReadI32(data + 22);
    if (withDetails) {
      if (size < kInfoHeaderEnd) return kBmpTruncated;
      out.bitCount = static_cast<int>(ReadU16(data + 28));
      out.compression = ReadI32(data + 30);
      out.coloursUsed = ReadI32(data + 46);
    }
    out.paletteOffset = kFileHeaderBytes + headerSize;
    // A 40-byte header keeps its bit-field masks after itself, before any palette.
    if (headerSize == kInfoHeaderBytes && out.compression == kCompressionBitFields) {
      out.paletteOffset += kBitMasksBytes;
    }
  }
  // Top-down bitmaps (negative height) and empty ones are refused, not allocated.
  if (out.width < 1 || out.height < 1) return kBmpBadSize;
  if (!IsSaneSurfaceSize(out.width, out.height)) return kBmpTooLarge;
  return kBmpOk;
}

bool FitsInFile(std::size_t offset, std::uint64_t length, std::size_t size) {
  return offset <= size && length <= size - offset;
}

std::size_t RowStride(const SBmpHeader& header) {
  return static_cast<std::size_t>((header.width * header.bitCount + 31) / 32) * 4;
}

// The row of the surface that file row `fileRow` fills: rows are stored bottom row first.
std::uint32_t* SurfaceRowFor(CSurface& surface, std::int64_t fileRow) {
  return surface.GetRow(static_cast<int>(surface.GetHeight() - 1 - fileRow));
}

// ---- Direct converters ----

// The picture has no alpha and is drawn opaque: the fourth byte says so too (0xFF), so that what
// copies the pixels as they are leaves opaque pixels wherever it puts them.
void Convert24(CSurface& surface, const SBmpHeader& header, const unsigned char* data) {
  constexpr std::uint32_t kOpaque = 0xFF000000u;
  const std::size_t stride = RowStride(header);
  for (std::int64_t row = 0; row < header.height; ++row) {
    const unsigned char* in = data + header.pixelOffset + row * stride;
    std::uint32_t* out = SurfaceRowFor(surface, row);
    for (std::int64_t x = 0; x < header.width; ++x) out[x] = PixelFromBgr(in + x * 3) | kOpaque;
  }
}

void ConvertIndexed8(CSurface& surface, const SBmpHeader& header, const unsigned char* data,
                     const std::uint32_t* palette) {
  const std::size_t stride = RowStride(header);
  for (std::int64_t row = 0; row < header.height; ++row) {
    const unsigned char* in = data + header.pixelOffset + row * stride;
    std::uint32_t* out = SurfaceRowFor(surface, row);
    for (std::int64_t x = 0; x < header.width; ++x) out[x] = palette[in[x]];
  }
}

// ---- General converter ----

// Scales an n-bit channel value to 8 bits by repeating its bits (5 bits: (v << 3) | (v >> 2)).
std::uint32_t ExpandChannel(std::uint32_t value, int bits) {
  if (bits <= 0) return 0;
  if (bits >= 8) return (value >> (bits - 8)) & 0xFF;
  std::uint32_t result = 0;
  for (int position = 8 - bits; position > -bits; position -= bits) {
    result |= position >= 0 ? value << position : value >> -position;
  }
  return result & 0xFF;
}

// One colour channel of a 16- or 32-bit pixel, described by its mask.
struct SChannelMask {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  explicit SChannelMask(std::uint32_t m) : mask(m) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    bits = std::bit_width(mask >> shift);
  }
  std::uint32_t Extract(std::uint32_t pixel) const {
    return ExpandChannel((pixel & mask) >> shift, bits);
  }
};

void ConvertMasked(CSurface& surface, const SBmpHeader& header, const unsigned char* data) {
  std::uint32_t masks[3];
  if (header.compression == kCompressionBitFields) {
    for (int i = 0; i < 3; ++i) masks[i] = ReadU32(data + kBitMasksAt + 4 * i);
  } else if (header.bitCount == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else {
    masks[0] = 0xFF0000;
    masks[1] = 0xFF00;
    masks[2] = 0xFF;
  }
  const SChannelMask red(masks[0]);
  const SChannelMask green(masks[1]);
  const SChannelMask blue(masks[2]);
  const std::size_t stride = RowStride(header);
  const int bytesPerPixel = header.bitCount / 8;
  for (std::int64_t row = 0; row < header.height; ++row) {
    const unsigned char* in = data + header.pixelOffset + row * stride;
    std::uint32_t* out = SurfaceRowFor(surface, row);
    for (std::int64_t x = 0; x < header.width; ++x) {
      const unsigned char* p = in + x * bytesPerPixel;
      const std::uint32_t value = bytesPerPixel == 2 ? ReadU16(p) : ReadU32(p);
      out[x] = blue.Extract(value) | (green.Extract(value) << 8) | (red.Extract(value) << 16);
    }
  }
}

// Palette entries of a 1-, 4- or 8-bit bitmap: the colours-used field when it is set and not
// too large, else one per index.
std::uint64_t PaletteLength(const SBmpHeader& header) {
  const std::int64_t maximum = std::int64_t{1} << header.bitCount;
  if (header.core || header.coloursUsed <= 0) return maximum;
  return std::min(header.coloursUsed, maximum);
}

// The palette as 256 pixels (fourth byte 0); entries the file does not define stay 0. The caller
// has checked that the entries lie inside the file.
void ReadPalette(const SBmpHeader& header, const unsigned char* data,
                 std::uint32_t (&palette)[256]) {
  std::fill(std::begin(palette), std::end(palette), 0u);
  const std::uint64_t count = PaletteLength(header);
  for (std::uint64_t i = 0; i < count; ++i) {
    palette[i] = PixelFromBgr(data + header.paletteOffset + i * header.paletteEntryBytes);
  }
}

// Index of pixel x in a packed row of 1, 4 or 8 bits per pixel; the leftmost pixel is in the
// highest bits of its byte.
unsigned PackedIndex(const unsigned char* row, std::int64_t x, int bitCount) {
  const std::int64_t bit = x * bitCount;
  const int shift = 8 - bitCount - static_cast<int>(bit % 8);
  return (row[bit / 8] >> shift) & ((1u << bitCount) - 1);
}

void ConvertPacked(CSurface& surface, const SBmpHeader& header, const unsigned char* data,
                   const std::uint32_t (&palette)[256]) {
  const std::size_t stride = RowStride(header);
  for (std::int64_t row = 0; row < header.height; ++row) {
    const unsigned char* in = data + header.pixelOffset + row * stride;
    std::uint32_t* out = SurfaceRowFor(surface, row);
    for (std::int64_t x = 0; x < header.width; ++x)
      out[x] = palette[PackedIndex(in, x, header.bitCount)];
  }
}

// Run-length data (8 or 4 bits per index). Pixels the runs never reach stay 0; runs that reach
// past a row's end are cut there; data that ends before the end-of-bitmap mark ends the picture.
void ConvertRunLength(CSurface& surface, const SBmpHeader& header, const unsigned char* data,
                      std::size_t size, const std::uint32_t (&palette)[256]) {
  surface.FillRect(0, nullptr);
  const bool fourBit = header.compression == kCompressionRle4;
  std::size_t at = header.pixelOffset;
  std::int64_t x = 0;
  std::int64_t row = 0;
  auto put = [&](unsigned index) {
    if (x < header.width && row < header.height) SurfaceRowFor(surface, row)[x] = palette[index];
    ++x;
  };
  while (row < header.height && at + 2 <= size) {
    const unsigned count = data[at];
    const unsigned value = data[at + 1];
    at += 2;
    if (count > 0) {  // a run of one index (two alternating ones for 4 bits)
      for (unsigned i = 0; i < count; ++i)
        put(fourBit ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
    } else if (value == 0) {  // end of line
      x = 0;
      ++row;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // move right and up
      if (at + 2 > size) break;
      x += data[at];
      row += data[at + 1];
      at += 2;
    } else {  // `value` indices stored as they are, padded to a 16-bit boundary
      const std::size_t bytes = fourBit ? (value + 1) / 2 : value;
      if (bytes > size - at) break;
      for (unsigned i = 0; i < value; ++i) {
        put(fourBit ? (i % 2 == 0 ? data[at + i / 2] >> 4 : data[at + i / 2] & 15) : data[at + i]);
      }
      at += bytes + (bytes & 1);
    }
  }
}

enum class EConverter {
  Direct24,
  CoreIndexed8,
  InfoIndexed8,
  Packed,
  RunLength,
  Masked,
  Unsupported
};

EConverter ChooseConverter(const SBmpHeader& header) {
  const int bits = header.bitCount;
  if (header.core) {
    if (bits == 24) return EConverter::Direct24;
    if (bits == 8) return EConverter::CoreIndexed8;
    if (bits == 1 || bits == 4) return EConverter::Packed;
    return EConverter::Unsupported;
  }
  switch (header.compression) {
    case kCompressionNone:
      if (bits == 24) return EConverter::Direct24;
      if (bits == 8 && header.coloursUsed == 0) return EConverter::InfoIndexed8;
      if (bits == 1 || bits == 4 || bits == 8) return EConverter::Packed;
      if (bits == 16 || bits == 32) return EConverter::Masked;
      return EConverter::Unsupported;
    case kCompressionRle8: return bits == 8 ? EConverter::RunLength : EConverter::Unsupported;
    case kCompressionRle4: return bits == 4 ? EConverter::RunLength : EConverter::Unsupported;
    case kCompressionBitFields:
      return bits == 16 || bits == 32 ? EConverter::Masked : EConverter::Unsupported;
    default: return EConverter::Unsupported;
  }
}

// Checks, before anything is allocated, that the palette, masks and rows the converter reads
// lie inside the file.
int CheckDataFits(EConverter converter, const SBmpHeader& header, std::size_t size) {
  switch (converter) {
    case EConverter::Unsupported: return kBmpUnsupported;
    case EConverter::CoreIndexed8:
      if (!FitsInFile(header.paletteOffset, 256 * 3, size)) return kBmpTruncated;
      break;
    case EConverter::InfoIndexed8:
      if (!FitsInFile(header.paletteOffset, 256 * 4, size)) return kBmpTruncated;
      break;
    case EConverter::Packed:
      if (!FitsInFile(header.paletteOffset, PaletteLength(header) * header.paletteEntryBytes,
                      size)) {
        return kBmpTruncated;
      }
      break;
    case EConverter::RunLength:
      // Runs are read as far as the data goes, but a 2-byte code sets at most 255 pixels: a
      // picture with more pixels than its data can set is refused before it is allocated.
      if (!FitsInFile(header.paletteOffset, PaletteLength(header) * header.paletteEntryBytes,
                      size) ||
          header.pixelOffset > size ||
          std::uint64_t(header.width) * std::uint64_t(header.height) >
              (size - header.pixelOffset) / 2 * kMaxRunPixels) {
        return kBmpTruncated;
      }
      return kBmpOk;
    case EConverter::Masked:
      if (header.compression == kCompressionBitFields &&
          !FitsInFile(kBitMasksAt, kBitMasksBytes, size)) {
        return kBmpTruncated;
      }
      break;
    case EConverter::Direct24: break;
  }
  if (!FitsInFile(header.pixelOffset, RowStride(header) * header.height, size))
    return kBmpTruncated;
  return kBmpOk;
}

}  // namespace

std::uint32_t PixelFromRgb555(unsigned value) {
  return ExpandChannel(value & 31, 5) | (ExpandChannel((value >> 5) & 31, 5) << 8) |
         (ExpandChannel((value >> 10) & 31, 5) << 16);
}

int ReadBmpSize(int out[2], const unsigned char* data, std::size_t size) {
  SBmpHeader header;
  if (const int result = ParseHeader(data, size, false, header); result != kBmpOk) return result;
  out[0] = static_cast<int>(header.width);
  out[1] = static_cast<int>(header.height);
  return kBmpOk;
}

int DecodeBmp(CSurface& surface, const unsigned char* data, std::size_t size) {
  SBmpHeader header;
  if (const int result = ParseHeader(data, size, true, header); result != kBmpOk) return result;
  const EConverter converter = ChooseConverter(header);
  if (const int result = CheckDataFits(converter, header, size); result != kBmpOk) return result;
  if (surface.Create(static_cast<int>(header.width), static_cast<int>(header.height)) !=
      CSurface::kOk) {
    return header.core ? kBmpNoSurfaceCore : kBmpNoSurfaceInfo;
  }
  surface.SetHasAlpha(false);
  std::uint32_t palette[256];
  switch (converter) {
    case EConverter::Direct24: Convert24(surface, header, data); break;
    case EConverter::CoreIndexed8:
      for (int i = 0; i < 256; ++i) palette[i] = PixelFromBgr(data + header.paletteOffset + i * 3);
      ConvertIndexed8(surface, header, data, palette);
      break;
    case EConverter::InfoIndexed8:
      // The palette's reserved byte becomes the fourth byte.
      for (int i = 0; i < 256; ++i) palette[i] = ReadU32(data + header.paletteOffset + i * 4);
      ConvertIndexed8(surface, header, data, palette);
      break;
    case EConverter::Packed:
      ReadPalette(header, data, palette);
      ConvertPacked(surface, header, data, palette);
      break;
    case EConverter::RunLength:
      ReadPalette(header, data, palette);
      ConvertRunLength(surface, header, data, size, palette);
      break;
    case EConverter::Masked: ConvertMasked(surface, header, data); break;
    case EConverter::Unsupported: return kBmpUnsupported;
  }
  return kBmpOk;
}

int LoadBmp(CSurface& surface, const CFilePath& path) {
  return LoadPictureFile(surface, path, DecodeBmp, kBmpUnreadable);
}

int GetBmpSize(int out[2], const CFilePath& path) {
  return ReadPictureFileSize(out, path, ReadBmpSize, kBmpUnreadable);
}
