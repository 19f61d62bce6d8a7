#pragma once
// CSurface: the engine's one picture type. A 32-bit image whose pixels are words 0xAARRGGBB,
// stored as the bytes blue, green, red, alpha; rows run top-down with no padding, so pixel
// (x, y) is the word at index x + y * width and the pitch is width * 4 bytes.
//
// Every reader fills one, every kernel reads and writes one, and the screen presents one.
// Surfaces that text is drawn into ("GDI-compatible" ones) are plain surfaces too: the font
// layer draws into the pixels directly. Large pictures live on huge pages, others on the heap.

#include <cstddef>
#include <cstdint>

#include "foundation/byte_account.h"
#include "raster/geometry.h"

class CFilePath;

// Largest picture the engine accepts, in pixels per side and in pixels in all. Readers check a
// size taken from a file against these before they allocate anything.
inline constexpr int kMaxSurfaceSide = 16384;
inline constexpr std::int64_t kMaxSurfacePixels = std::int64_t{8192} * 8192;

// True when width x height is a picture the engine can hold: both sides in 1..kMaxSurfaceSide
// and at most kMaxSurfacePixels pixels.
bool IsSaneSurfaceSize(std::int64_t width, std::int64_t height);

// True when a reader's own code from LoadFile or LoadImageSize of the path says the file gives a
// size beyond IsSaneSurfaceSize: a picture larger than the engine holds, not a damaged file.
bool IsPictureTooLargeResult(const CFilePath& path, int readerResult);

// The load question for a picture of the path that did not load, by the reader's own code: the
// one that says the picture is too large, with that code, or else the one of a file that cannot
// be opened, with `code`. Returns as the question does (ReportLoadError).
void ReportPictureLoadFailure(int fileId, int line, const CFilePath& path, int readerResult,
                              unsigned code);

class CSurface {
 public:
  // Results of Allocate, Create and CreateFilled.
  static constexpr int kOk = 0;
  static constexpr int kNoPixels = 1;  // CreateFilled: nothing allocated afterwards
  static constexpr int kTooLarge = 5;  // beyond the sane size, or the heap is exhausted

  // Results of LoadFile and LoadImageSize.
  static constexpr int kUnknownExtension = 1;
  static constexpr int kReaderFailed = 2;

  CSurface();
  virtual ~CSurface();
  CSurface(const CSurface&) = delete;
  CSurface& operator=(const CSurface&) = delete;

  // Kept for the callers that ask for a surface GDI can draw into; every surface is drawable
  // here, so the flag only survives Free like the rest of its state.
  void SetGdiCompatible(bool gdiCompatible) { m_gdiCompatible = gdiCompatible; }
  void SetHasAlpha(bool hasAlpha) { m_hasAlpha = hasAlpha; }
  // Charges the pixels to an account (none: no account) from now on: those held now at once,
  // those allocated later as they are allocated, each given back as it is freed. A charge the
  // account refuses leaves no pixels and raises the account's refusal.
  void ChargeTo(CByteAccount* account);

  // Allocate; the pixels are left as the heap gives them.
  int Create(int width, int height);
  // Allocate, then every pixel = colour (0 takes zeroed memory instead of writing it).
  // Allocate's code on failure, kNoPixels when no pixels exist afterwards, else 0.
  int CreateFilled(int width, int height, std::uint32_t colour);
  // Frees, then allocates width x height pixels aligned to 32 bytes. A width or height of 0 or
  // below is a broken internal rule and raises the fatal "Internal Error" (never returns);
  // a size beyond IsSaneSurfaceSize or an exhausted heap returns kTooLarge.
  int Allocate(int width, int height);
  // Releases the pixels; clears the has-alpha and allocated flags and the bounds. The
  // GDI-compatible flag and the pitch are kept.
  void Free();

  // The size while pixels exist, else 0 x 0.
  void GetSize(int& width, int& height) const;
  // No bounds test: (x, y) must lie inside the bounds.
  std::uint32_t GetPixel(int x, int y) const { return m_pixels[x + y * m_bounds.right]; }
  // Null rect: every pixel. Otherwise the rows rect.top .. rect.bottom - 1, columns rect.left ..
  // rect.right - 1, unclipped (the caller passes a rectangle inside the bounds). 1 without
  // pixels, else 0.
  int FillRect(std::uint32_t colour, const CIntRect* rect);

  // Frees, then reads the picture named by the path, chosen by its lower-cased extension
  // ("png", "bmp", "tga"). 0, kUnknownExtension, or kReaderFailed whatever the reader's failure.
  // readerResult, when given, receives the reader's own code (0 when it read the picture or no
  // reader was chosen), which tells a picture too large (IsPictureTooLargeResult) from a file
  // that cannot be read. A picture whose memory the heap cannot give raises std::bad_alloc, as
  // new does; one whose pixels the account they are charged to refuses raises its refusal.
  int LoadFile(const CFilePath& path, int* readerResult = nullptr);
  // Frees, then reads only the picture's size into the bounds; no pixels are allocated, so
  // GetSize still answers 0 x 0. The results of LoadFile, and its std::bad_alloc.
  int LoadImageSize(const CFilePath& path, int* readerResult = nullptr);
  // Frees, then sets the bounds to {0, 0, width, height} with nothing allocated (the size
  // readers' result; tests use it for a surface with bounds and no pixels).
  void SetSizeOnly(int width, int height);

  // Direct access for the readers and the kernels.
  std::uint32_t* GetPixels() { return m_pixels; }
  const std::uint32_t* GetPixels() const { return m_pixels; }
  std::uint32_t* GetRow(int y) { return m_pixels + static_cast<std::int64_t>(y) * m_bounds.right; }
  const std::uint32_t* GetRow(int y) const {
    return m_pixels + static_cast<std::int64_t>(y) * m_bounds.right;
  }
  // {0, 0, width, height}; all zero after Free; set without pixels by LoadImageSize.
  const CIntRect& GetBounds() const { return m_bounds; }
  int GetWidth() const { return m_bounds.right; }
  int GetHeight() const { return m_bounds.bottom; }
  // Bytes per row: width * 4.
  int GetPitch() const { return m_pitch; }
  bool HasAlpha() const { return m_hasAlpha; }
  bool IsGdiCompatible() const { return m_gdiCompatible; }
  bool IsAllocated() const { return m_allocated; }

 private:
  // Allocate, with the pixels zeroed when asked.
  int AllocatePixels(int width, int height, bool zeroed);

  // The heap block, m_pixels its first 32-byte aligned address; or a huge-page block of
  // m_mappedBytes pixel bytes, which m_pixels starts.
  void* m_block = nullptr;
  std::size_t m_mappedBytes = 0;
  std::uint32_t* m_pixels = nullptr;
  // The pixels' bytes charged to the account the owner chose, if any.
  CHeldBytes m_charge;
  CIntRect m_bounds{0, 0, 0, 0};
  int m_pitch = 0;
  bool m_gdiCompatible = false;
  bool m_allocated = false;
  bool m_hasAlpha = false;
};

// True when the surface has pixel memory to read or write.
inline bool HasPixelMemory(const CSurface& s) {
  return s.IsAllocated() && s.GetPixels() != nullptr;
}

// Byte i of a pixel (i = 0 the lowest).
inline std::uint32_t PixelChannel(std::uint32_t p, int i) { return (p >> (8 * i)) & 0xFF; }

// The readers' in-memory forms, and the file operations built on them: the whole file is read
// from its folder's pack archive and handed to the decoder; unreadableCode when it cannot be read.
using PictureDecoder = int (*)(CSurface& surface, const unsigned char* data, std::size_t size);
using PictureSizeDecoder = int (*)(int out[2], const unsigned char* data, std::size_t size);
int LoadPictureFile(CSurface& surface, const CFilePath& path, PictureDecoder decode,
                    int unreadableCode);
int ReadPictureFileSize(int out[2], const CFilePath& path, PictureSizeDecoder decode,
                        int unreadableCode);
