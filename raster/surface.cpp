#include "raster/surface.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "foundation/error_dialogs.h"
#include "foundation/file_path.h"
#include "foundation/file_reader.h"
#include "foundation/huge_page_blocks.h"
#include "foundation/text_encoding.h"
#include "raster/image_bmp.h"
#include "raster/image_png.h"
#include "raster/image_tga.h"
#include "raster/rect_ops.h"

namespace {

constexpr int kSourceFileId = 10009;
// Pixel rows start on 32-byte boundaries for the vector kernels. The pixels come from the C
// heap (calloc can hand out zeroed memory without writing it), which promises less alignment,
// so a block is this many bytes larger and the pixels start at its first aligned address.
constexpr std::size_t kPixelAlignment = 32;
constexpr std::size_t kAlignmentSlack = kPixelAlignment - 1;
// Pictures of most of a huge page and more (the screen's back surface, a full-screen picture)
// take a block of their own on huge pages, which comes zeroed and aligned: fresh pixels then
// cost one fault per 2 MB instead of one per 4 KB. The sanitizer build leaves every picture to the
// heap, where it sees the picture's bounds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHugePagePictures = false;
#else
constexpr bool kHugePagePictures = true;
#endif

// The picture formats, chosen by the lower-cased extension only, never by the content.
struct SImageFormat {
  const char* extension;
  int (*load)(CSurface& surface, const CFilePath& path);
  int (*getSize)(int out[2], const CFilePath& path);
  int tooLarge;  // the reader's result for a size beyond IsSaneSurfaceSize
  // The reader's results when the heap could not give what it needs: the pixels of a picture of
  // a size the engine holds, or the decoder's own state (0 fills the list).
  int noMemory[3];
};

constexpr SImageFormat kImageFormats[] = {
    {"png", LoadPng, GetPngSize, kPngTooLarge, {kPngNoSurface, kPngNoReadStruct, kPngNoInfoStruct}},
    {"bmp", LoadBmp, GetBmpSize, kBmpTooLarge, {kBmpNoSurfaceCore, kBmpNoSurfaceInfo, 0}},
    {"tga", LoadTga, GetTgaSize, kTgaTooLarge, {kTgaNoSurface, 0, 0}},
};

// The result of LoadFile or LoadImageSize for the reader's result, which readerResult receives
// when given. A reader that the heap failed raises std::bad_alloc: memory that ran out is no
// file that cannot be read.
int ReaderOutcome(const SImageFormat& format, int result, int* readerResult) {
  if (readerResult != nullptr) *readerResult = result;
  if (result == 0) return CSurface::kOk;
  if (std::find(std::begin(format.noMemory), std::end(format.noMemory), result) !=
      std::end(format.noMemory))
    throw std::bad_alloc();
  return CSurface::kReaderFailed;
}

const SImageFormat* FindImageFormat(const CFilePath& path) {
  const std::string extension = path.GetExtension();
  for (const SImageFormat& format : kImageFormats) {
    if (extension == format.extension) return &format;
  }
  return nullptr;
}

}  // namespace

bool IsSaneSurfaceSize(std::int64_t width, std::int64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxSurfaceSide && height <= kMaxSurfaceSide &&
         width * height <= kMaxSurfacePixels;
}

bool IsPictureTooLargeResult(const CFilePath& path, int readerResult) {
  const SImageFormat* format = FindImageFormat(path);
  return format != nullptr && readerResult == format->tooLarge;
}

void ReportPictureLoadFailure(int fileId, int line, const CFilePath& path, int readerResult,
                              unsigned code) {
  if (IsPictureTooLargeResult(path, readerResult)) {
    ReportPictureTooLarge(fileId, line, static_cast<unsigned>(readerResult));
  } else {
    ReportLoadError(fileId, line, code);
  }
}

CSurface::CSurface() = default;

CSurface::~CSurface() { Free(); }

void CSurface::ChargeTo(CByteAccount* account) {
  if (account == m_charge.GetAccount()) return;
  m_charge.SetAccount(nullptr);
  m_charge.SetAccount(account);
  if (m_allocated) {
    try {
      m_charge.Hold(static_cast<std::size_t>(m_pitch) * static_cast<std::size_t>(m_bounds.bottom));
    } catch (...) {
      Free();
      throw;
    }
  }
}

int CSurface::Create(int width, int height) { return Allocate(width, height); }

int CSurface::CreateFilled(int width, int height, std::uint32_t colour) {
  // Black takes memory the heap hands out zeroed: a fresh mapping is not written at all.
  const bool black = colour == 0;
  const int result = AllocatePixels(width, height, black);
  if (result != kOk) return result;
  if (m_pixels == nullptr) return kNoPixels;
  if (!black) FillRect(colour, nullptr);
  return kOk;
}

int CSurface::Allocate(int width, int height) { return AllocatePixels(width, height, false); }

int CSurface::AllocatePixels(int width, int height, bool zeroed) {
  Free();
  if (width <= 0 || height <= 0) {
    static const std::string message = ShiftJisFromUtf8("内部で不正な処理を行いました");
    RaiseFatalError(kSourceFileId, 73, 0, "Internal Error", message);
  }
  if (!IsSaneSurfaceSize(width, height)) return kTooLarge;
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  m_charge.Hold(bytes);
  // The slack stays behind the pixels of a mapped block too: none of it is ever read, yet a
  // picture never ends exactly where the mapping does.
  const std::size_t blockBytes = bytes + kAlignmentSlack;
  void* mapped = kHugePagePictures ? MapHugePageBlock(blockBytes) : nullptr;
  if (mapped != nullptr) {
    m_block = mapped;
    m_mappedBytes = blockBytes;
    m_pixels = static_cast<std::uint32_t*>(mapped);
  } else {
    void* block = zeroed ? std::calloc(blockBytes, 1) : std::malloc(blockBytes);
    if (block == nullptr) {
      m_charge.Hold(0);
      return kTooLarge;
    }
    m_block = block;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
    m_pixels = reinterpret_cast<std::uint32_t*>((start + kAlignmentSlack) & ~kAlignmentSlack);
  }
  m_bounds = CIntRect(0, 0, width, height);
  m_pitch = width * 4;
  m_allocated = true;
  return kOk;
}

void CSurface::Free() {
  if (m_mappedBytes != 0) {
    UnmapHugePageBlock(m_block, m_mappedBytes);
  } else {
    std::free(m_block);
  }
  m_charge.Hold(0);
  m_block = nullptr;
  m_mappedBytes = 0;
  m_pixels = nullptr;
  m_hasAlpha = false;
  m_allocated = false;
  m_bounds = CIntRect();
}

void CSurface::GetSize(int& width, int& height) const {
  if (m_pixels == nullptr) {
    width = 0;
    height = 0;
    return;
  }
  width = m_bounds.right;
  height = m_bounds.bottom;
}

int CSurface::FillRect(std::uint32_t colour, const CIntRect* rect) {
  if (m_pixels == nullptr) return 1;
  FillRectColor(*this, rect != nullptr ? *rect : m_bounds, colour, nullptr);
  return 0;
}

void CSurface::SetSizeOnly(int width, int height) {
  Free();
  m_bounds = CIntRect(0, 0, width, height);
}

int CSurface::LoadFile(const CFilePath& path, int* readerResult) {
  Free();
  if (readerResult != nullptr) *readerResult = 0;
  const SImageFormat* format = FindImageFormat(path);
  if (format == nullptr) return kUnknownExtension;
  return ReaderOutcome(*format, format->load(*this, path), readerResult);
}

int CSurface::LoadImageSize(const CFilePath& path, int* readerResult) {
  Free();
  if (readerResult != nullptr) *readerResult = 0;
  const SImageFormat* format = FindImageFormat(path);
  if (format == nullptr) return kUnknownExtension;
  int size[2] = {0, 0};
  if (const int result = ReaderOutcome(*format, format->getSize(size, path), readerResult);
      result != kOk)
    return result;
  SetSizeOnly(size[0], size[1]);
  return kOk;
}

int LoadPictureFile(CSurface& surface, const CFilePath& path, PictureDecoder decode,
                    int unreadableCode) {
  CFileReader reader;
  if (reader.Open(path, false) != 0) return unreadableCode;
  return decode(surface, reinterpret_cast<const unsigned char*>(reader.GetData()),
                reader.GetSize());
}

int ReadPictureFileSize(int out[2], const CFilePath& path, PictureSizeDecoder decode,
                        int unreadableCode) {
  CFileReader reader;
  if (reader.Open(path, false) != 0) return unreadableCode;
  return decode(out, reinterpret_cast<const unsigned char*>(reader.GetData()), reader.GetSize());
}
