#include "raster/image_png.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "foundation/file_path.h"
#include "foundation/file_reader.h"
#include "foundation/file_system.h"
#include "raster/surface.h"

// libpng reports errors by a longjmp back to the setjmp of the function that called it. The
// functions that set a recovery point below hold only trivially destructible locals, so the jump
// never skips a destructor; the objects that own memory live in their callers.

namespace {

constexpr int kSignatureBytes = 4;
// Ancillary chunks beyond these are dropped: a picture of this game carries a handful at most.
constexpr png_uint_32 kMaxCachedChunks = 128;
constexpr png_alloc_size_t kMaxChunkBytes = 8 * 1024 * 1024;
constexpr std::uint32_t kFillerByte = 8;
// zlib's deflate expands at most about 1032 to 1; a file whose remaining bytes could not expand to
// the picture's samples even at that rate is refused before its pixels are allocated.
constexpr std::uint64_t kMaxDeflateRatio = 1100;

// Where the reader takes its bytes from: the loaded file or a stream over it.
class CPngByteSource {
 public:
  virtual ~CPngByteSource() = default;
  // Copies up to n bytes; returns how many it copied.
  virtual std::size_t Read(unsigned char* out, std::size_t n) = 0;
};

class CMemorySource : public CPngByteSource {
 public:
  CMemorySource(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}
  std::size_t Read(unsigned char* out, std::size_t n) override {
    const std::size_t count = std::min(n, m_size - m_position);
    if (count != 0) std::memcpy(out, m_data + m_position, count);
    m_position += count;
    return count;
  }
  std::uint64_t Remaining() const { return m_size - m_position; }

 private:
  const unsigned char* m_data;
  std::size_t m_size;
  std::size_t m_position = 0;
};

class CStreamSource : public CPngByteSource {
 public:
  explicit CStreamSource(CFileReader& reader) : m_reader(reader) {}
  std::size_t Read(unsigned char* out, std::size_t n) override {
    return m_reader.ReadStream(reinterpret_cast<char*>(out), static_cast<unsigned>(n));
  }

 private:
  CFileReader& m_reader;
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// Data that ends early is an error: libpng would otherwise go on over bytes never filled.
void ReadFromSource(png_structp png, png_bytep out, std::size_t n) {
  auto* source = static_cast<CPngByteSource*>(png_get_io_ptr(png));
  if (source->Read(out, n) != n) png_error(png, "data ends early");
}

// Owns libpng's read structures for one decode.
class CPngReadSession {
 public:
  CPngReadSession() {
    m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (m_png != nullptr) m_info = png_create_info_struct(m_png);
  }
  ~CPngReadSession() {
    if (m_png != nullptr)
      png_destroy_read_struct(&m_png, m_info != nullptr ? &m_info : nullptr, nullptr);
  }
  CPngReadSession(const CPngReadSession&) = delete;
  CPngReadSession& operator=(const CPngReadSession&) = delete;

  // 0, kPngNoReadStruct or kPngNoInfoStruct.
  int Status() const {
    if (m_png == nullptr) return kPngNoReadStruct;
    return m_info == nullptr ? kPngNoInfoStruct : kPngOk;
  }
  png_structp Png() const { return m_png; }
  png_infop Info() const { return m_info; }

 private:
  png_structp m_png = nullptr;
  png_infop m_info = nullptr;
};

struct SPngHeader {
  png_uint_32 width;
  png_uint_32 height;
  int colourType;
  int bitDepth;
  bool tooLarge;  // the header was read and gives a size beyond IsSaneSurfaceSize
};

// The least number of bytes the picture's samples take in the file once inflated.
std::uint64_t LeastSampleBytes(const SPngHeader& header) {
  int channels = 1;
  switch (header.colourType) {
    case PNG_COLOR_TYPE_RGB: channels = 3; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: channels = 2; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: channels = 4; break;
    default: break;  // grey, palette
  }
  return std::uint64_t{header.width} * header.height * channels * header.bitDepth / 8;
}

// Checks the first four bytes and hands the source to libpng.
int StartReading(const CPngReadSession& session, CPngByteSource& source) {
  unsigned char signature[kSignatureBytes];
  if (source.Read(signature, kSignatureBytes) != kSignatureBytes ||
      !png_check_sig(signature, kSignatureBytes)) {
    return kPngBadSignature;
  }
  png_structp png = session.Png();
  png_set_read_fn(png, &source, ReadFromSource);
  png_set_sig_bytes(png, kSignatureBytes);
  // libpng's own bound on the sides stays far out, so that the header is read and the size
  // checked against the engine's bound, which tells a picture too large from a damaged file.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_chunk_cache_max(png, kMaxCachedChunks);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  return kPngOk;
}

// Reads the chunks up to the pixel data. With transform set, also requests the conversions to
// 32-bit B, G, R, fourth-byte rows and checks that the rows come out width * 4 bytes long.
bool ReadHeader(png_structp png, png_infop info, bool transform, SPngHeader& out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.colourType = png_get_color_type(png, info);
  out.bitDepth = png_get_bit_depth(png, info);
  if (!IsSaneSurfaceSize(out.width, out.height)) {
    out.tooLarge = true;
    png_error(png, "picture too large");
  }
  if (!transform) return true;

  const int depth = out.bitDepth;
  switch (out.colourType) {
    case PNG_COLOR_TYPE_PALETTE:
      png_set_expand(png);  // palette to RGB, a transparency chunk to an alpha channel
      png_set_bgr(png);
      break;
    case PNG_COLOR_TYPE_GRAY:
      if (depth < 8) png_set_expand(png);
      png_set_gray_to_rgb(png);
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: png_set_gray_to_rgb(png); break;
    default:  // RGB, RGB with alpha
      png_set_bgr(png);
      break;
  }
  if (depth == 16) png_set_strip_16(png);
  // libpng adds the filler only to rows that have no alpha channel.
  if (!(depth == 8 && out.colourType == PNG_COLOR_TYPE_RGB_ALPHA)) {
    png_set_filler(png, kFillerByte, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(out.width) * 4) {
    png_error(png, "unexpected row layout");
  }
  return true;
}

bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

int DecodeFromMemory(CSurface& surface, CMemorySource& source) {
  CPngReadSession session;
  if (const int status = session.Status(); status != kPngOk) return status;
  if (const int status = StartReading(session, source); status != kPngOk) return status;
  SPngHeader header{};
  if (!ReadHeader(session.Png(), session.Info(), true, header))
    return header.tooLarge ? kPngTooLarge : kPngDamaged;
  if (LeastSampleBytes(header) > source.Remaining() * kMaxDeflateRatio) return kPngDamaged;
  const int width = static_cast<int>(header.width);
  const int height = static_cast<int>(header.height);
  if (surface.Create(width, height) != CSurface::kOk) return kPngNoSurface;

  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(surface.GetRow(y));
  if (!ReadRows(session.Png(), rows.data())) return kPngDamaged;
  surface.SetHasAlpha(header.colourType == PNG_COLOR_TYPE_RGB_ALPHA ||
                      header.colourType == PNG_COLOR_TYPE_GRAY_ALPHA);
  return kPngOk;
}

int SizeFromSource(int out[2], CPngByteSource& source) {
  CPngReadSession session;
  if (const int status = session.Status(); status != kPngOk) return status;
  if (const int status = StartReading(session, source); status != kPngOk) return status;
  SPngHeader header{};
  if (!ReadHeader(session.Png(), session.Info(), false, header))
    return header.tooLarge ? kPngTooLarge : kPngDamaged;
  out[0] = static_cast<int>(header.width);
  out[1] = static_cast<int>(header.height);
  return kPngOk;
}

// Owns libpng's write structures for one encode.
class CPngWriteSession {
 public:
  CPngWriteSession() {
    m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (m_png != nullptr) m_info = png_create_info_struct(m_png);
  }
  ~CPngWriteSession() {
    if (m_png != nullptr) png_destroy_write_struct(&m_png, m_info != nullptr ? &m_info : nullptr);
  }
  CPngWriteSession(const CPngWriteSession&) = delete;
  CPngWriteSession& operator=(const CPngWriteSession&) = delete;

  png_structp Png() const { return m_png; }
  png_infop Info() const { return m_info; }

 private:
  png_structp m_png = nullptr;
  png_infop m_info = nullptr;
};

void AppendToVector(png_structp png, png_bytep data, std::size_t n) {
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

void FlushNothing(png_structp) {}

bool WriteRows(png_structp png, png_infop info, int width, int height, bool hasAlpha,
               EPngPacking packing, png_bytepp rows, std::vector<unsigned char>* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, AppendToVector, FlushNothing);
  const bool quick = packing == EPngPacking::QuickToDecode;
  png_set_compression_level(png, quick ? 1 : 9);
  png_set_IHDR(png, info, width, height, 8,
               hasAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  if (quick) {
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  } else if (hasAlpha) {
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  }
  if (!hasAlpha) {
    png_set_filler(png, 0, PNG_FILLER_AFTER);  // drops the fourth byte of every pixel
  }
  png_set_bgr(png);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

// The writer's checks of the picture itself, in the order of their codes.
int CheckImageContent(const CSurface& image) {
  int width = 0;
  int height = 0;
  image.GetSize(width, height);
  if (width == 0 || height == 0) return kPngSaveZeroSize;
  if (image.GetPixels() == nullptr) return kPngSaveNoPixels;
  return kPngSaveOk;
}

}  // namespace

int DecodePng(CSurface& surface, const unsigned char* data, std::size_t size) {
  CMemorySource source(data, size);
  return DecodeFromMemory(surface, source);
}

int ReadPngSize(int out[2], const unsigned char* data, std::size_t size) {
  CMemorySource source(data, size);
  return SizeFromSource(out, source);
}

int LoadPng(CSurface& surface, const CFilePath& path) {
  return LoadPictureFile(surface, path, DecodePng, kPngUnreadable);
}

int GetPngSize(int out[2], const CFilePath& path) {
  CFileReader reader;
  if (reader.OpenStream(path, "rb", false) != 0) return kPngUnreadable;
  CStreamSource source(reader);
  return SizeFromSource(out, source);
}

int EncodePng(const CSurface& image, std::vector<unsigned char>& out, EPngPacking packing) {
  if (const int status = CheckImageContent(image); status != kPngSaveOk) return status;
  CPngWriteSession session;
  if (session.Png() == nullptr) return kPngSaveNoWriteStruct;
  if (session.Info() == nullptr) return kPngSaveNoInfoStruct;
  const int width = image.GetWidth();
  const int height = image.GetHeight();
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) {
    // libpng only reads the rows it is given.
    rows[y] = reinterpret_cast<png_bytep>(const_cast<std::uint32_t*>(image.GetRow(y)));
  }
  out.clear();
  if (!WriteRows(session.Png(), session.Info(), width, height, image.HasAlpha(), packing,
                 rows.data(), &out)) {
    out.clear();
    return kPngSaveLibraryError;
  }
  return kPngSaveOk;
}

int SavePngFile(const CSurface* image, const CFilePath& path, EPngPacking packing) {
  if (image == nullptr) return kPngSaveNoImage;
  if (path.GetName().empty()) return kPngSaveEmptyPath;
  std::vector<unsigned char> encoded;
  if (const int status = EncodePng(*image, encoded, packing); status != kPngSaveOk) return status;
  int error = 0;
  if (ReplaceFileAtomically(OsPathOf(path), encoded.data(), encoded.size(), error) != 0)
    return kPngSaveCannotOpen;
  return kPngSaveOk;
}
