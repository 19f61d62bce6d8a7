// The surface: allocation and its limits, the flags Free clears and keeps, filling, and the
// choice of reader by extension.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "platform/headless/headless_platform.h"
#include "raster/surface.h"

namespace {

// A zero or negative size is a broken internal rule: the fatal box with file id 10009 and line
// 73, then CException_Internal.
TEST(Surface, NonPositiveSizeRaisesTheFatalInternalError) {
  struct Case {
    int width;
    int height;
  };
  constexpr Case kCases[] = {{0, 10}, {10, -1}, {-5, -5}};
  for (const Case& c : kCases) {
    auto& headless = platform::headless::InstallHeadless();
    CSurface surface;
    EXPECT_THROW(surface.Create(c.width, c.height), CException_Internal)
        << c.width << "x" << c.height;
    const auto boxes = headless.messageBoxes.Shown();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().caption, "Velmora! - Internal Error");
    EXPECT_NE(boxes.front().text.find("Code: KR07VX-1.0-10009-73 [00000000]"), std::string::npos);
    EXPECT_FALSE(surface.IsAllocated());
  }
}

// A size beyond what the engine holds fails with a code and leaves the surface empty.
TEST(Surface, OversizedAllocationFailsWithACode) {
  struct Case {
    int width;
    int height;
  };
  constexpr Case kCases[] = {
      {kMaxSurfaceSide + 1, 1}, {1, kMaxSurfaceSide + 1}, {10000, 10000}, {0x7FFFFFFF, 0x7FFFFFFF}};
  for (const Case& c : kCases) {
    CSurface surface;
    EXPECT_EQ(surface.Create(c.width, c.height), CSurface::kTooLarge) << c.width << "x" << c.height;
    EXPECT_FALSE(surface.IsAllocated());
    EXPECT_EQ(surface.GetPixels(), nullptr);
  }
}

// Allocation sets bounds and pitch and aligns the pixels; Free clears has-alpha, allocated and
// bounds but keeps the GDI-compatible flag and the pitch.
TEST(Surface, AllocateAndFreeKeepTheirInvariants) {
  CSurface surface;
  surface.SetGdiCompatible(true);
  ASSERT_EQ(surface.Create(7, 3), 0);
  surface.SetHasAlpha(true);
  EXPECT_TRUE(surface.IsAllocated());
  EXPECT_EQ(surface.GetBounds(), CIntRect(0, 0, 7, 3));
  EXPECT_EQ(surface.GetPitch(), 28);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(surface.GetPixels()) % 32, 0u);
  int width = 0, height = 0;
  surface.GetSize(width, height);
  EXPECT_EQ(width, 7);
  EXPECT_EQ(height, 3);

  surface.Free();
  EXPECT_FALSE(surface.IsAllocated());
  EXPECT_FALSE(surface.HasAlpha());
  EXPECT_EQ(surface.GetPixels(), nullptr);
  EXPECT_EQ(surface.GetBounds(), CIntRect(0, 0, 0, 0));
  EXPECT_EQ(surface.GetPitch(), 28);
  EXPECT_TRUE(surface.IsGdiCompatible());
  surface.GetSize(width, height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);

  // A new allocation frees first: the has-alpha flag does not survive a reload.
  surface.SetHasAlpha(true);
  ASSERT_EQ(surface.Create(2, 2), 0);
  EXPECT_FALSE(surface.HasAlpha());
}

// FillRect writes exactly the rectangle's pixels; a null rectangle fills everything; an empty
// surface answers 1 and writes nothing.
TEST(Surface, FillRectWritesExactlyTheRectangle) {
  CSurface surface;
  ASSERT_EQ(surface.CreateFilled(6, 5, 0x11223344u), 0);
  const CIntRect rect(2, 3, 5, 4);
  EXPECT_EQ(surface.FillRect(0xFF00FF00u, &rect), 0);
  int changed = 0;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      const bool inside = rect.Contains(x, y);
      EXPECT_EQ(surface.GetPixel(x, y), inside ? 0xFF00FF00u : 0x11223344u) << x << "," << y;
      changed += inside;
    }
  }
  EXPECT_EQ(changed, 3);

  EXPECT_EQ(surface.FillRect(0xABCDEF01u, nullptr), 0);
  EXPECT_EQ(surface.GetPixel(0, 0), 0xABCDEF01u);
  EXPECT_EQ(surface.GetPixel(5, 4), 0xABCDEF01u);

  CSurface empty;
  EXPECT_EQ(empty.FillRect(0, nullptr), 1);
  EXPECT_EQ(empty.FillRect(0, &rect), 1);
}

// Black is taken as zeroed memory rather than written: every pixel still reads 0 when the heap
// hands back a block that held other pixels, small (from the heap's free lists) and screen-sized
// and larger (a block of huge pages, whole or with a tail of small ones), and rows start 32-byte
// aligned either way.
TEST(Surface, BlackFillReadsZeroOverReusedMemory) {
  struct Case {
    int width;
    int height;
  };
  constexpr Case kCases[] = {{1, 1}, {6, 5}, {800, 600}, {1024, 768}, {1600, 1200}};
  for (const Case& c : kCases) {
    const std::size_t count = static_cast<std::size_t>(c.width) * c.height;
    {
      CSurface dirty;
      ASSERT_EQ(dirty.CreateFilled(c.width, c.height, 0xDEADBEEFu), CSurface::kOk);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(dirty.GetPixels()) % 32, 0u);
    }
    CSurface black;
    ASSERT_EQ(black.CreateFilled(c.width, c.height, 0), CSurface::kOk);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(black.GetPixels()) % 32, 0u);
    std::size_t nonZero = 0;
    for (std::size_t i = 0; i < count; ++i) nonZero += black.GetPixels()[i] != 0;
    EXPECT_EQ(nonZero, 0u) << c.width << " x " << c.height;

    // A black surface reused for a colour is written in full.
    ASSERT_EQ(black.CreateFilled(c.width, c.height, 0x01020304u), CSurface::kOk);
    EXPECT_EQ(black.GetPixel(c.width - 1, c.height - 1), 0x01020304u);
  }
}

// Pixel (x, y) is the word at x + y * width, rows top-down, bytes blue, green, red, alpha.
TEST(Surface, PixelLayoutIsTopDownBgra) {
  CSurface surface;
  ASSERT_EQ(surface.Create(3, 2), 0);
  surface.FillRect(0, nullptr);
  surface.GetPixels()[1 + 1 * 3] = 0x80112233u;
  EXPECT_EQ(surface.GetPixel(1, 1), 0x80112233u);
  EXPECT_EQ(surface.GetRow(1)[1], 0x80112233u);
  const auto* bytes = reinterpret_cast<const unsigned char*>(surface.GetPixels()) + (1 + 3) * 4;
  EXPECT_EQ(bytes[0], 0x33);  // blue
  EXPECT_EQ(bytes[1], 0x22);  // green
  EXPECT_EQ(bytes[2], 0x11);  // red
  EXPECT_EQ(bytes[3], 0x80);  // alpha
}

// The reader is chosen by the lower-cased extension alone; anything else is code 1 and leaves
// the surface empty, with nothing read.
TEST(Surface, UnknownExtensionsAreRefusedWithoutReading) {
  for (const char* name : {"a.jpg", "a.png.bak", "noextension", "dir.png\\file"}) {
    CSurface surface;
    ASSERT_EQ(surface.Create(1, 1), 0);
    EXPECT_EQ(surface.LoadFile(CFilePath(name)), CSurface::kUnknownExtension) << name;
    EXPECT_FALSE(surface.IsAllocated());
    EXPECT_EQ(surface.LoadImageSize(CFilePath(name)), CSurface::kUnknownExtension) << name;
  }
}

}  // namespace
