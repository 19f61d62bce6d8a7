// Pictures compared with pictures, and golden pictures compared or rewritten.

#include "tests/support/golden_pictures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "raster/image_png.h"
#include "raster/surface.h"

namespace velmora_test {

// Only the exact value "1" switches updating on; unset, empty or "true" still compares. The null
// test must come first, since a std::string can't be built from a null pointer.
bool IsUpdatingGoldens() {
  const char* flag = std::getenv("VELMORA_UPDATE_GOLDENS");
  return flag != nullptr && std::string(flag) == "1";
}

std::string GoldenPath(const std::string& path) {
  return std::string(VELMORA_TEST_SOURCE_DIR) + "/" + path;
}

std::string PictureDifference(const CSurface& actual, const CSurface& expected,
                              std::uint32_t channels, const CellNamer& cellOf) {
  // The loop below reads both pictures at the same x and y, so unequal sizes must return before
  // it.
  if (actual.GetWidth() != expected.GetWidth() || actual.GetHeight() != expected.GetHeight()) {
    return "size " + std::to_string(actual.GetWidth()) + " x " +
           std::to_string(actual.GetHeight()) + ", expected " +
           std::to_string(expected.GetWidth()) + " x " + std::to_string(expected.GetHeight());
  }
  int differing = 0;
  std::string first;
  for (int y = 0; y < actual.GetHeight(); ++y) {
    for (int x = 0; x < actual.GetWidth(); ++x) {
      // Masking both sides drops the channels not asked for: under 0x00FFFFFF, 0x80102030 and
      // 0xFF102030 both become 0x00102030 and count as equal.
      const std::uint32_t got = actual.GetRow(y)[x] & channels;
      const std::uint32_t wanted = expected.GetRow(y)[x] & channels;
      if (got == wanted) continue;
      // Counts each differing pixel but describes only the one met while the count is still 0. The
      // colours printed are the masked values.
      if (differing++ == 0) {
        char colours[48];
        std::snprintf(colours, sizeof colours, ": 0x%08X, expected 0x%08X", got, wanted);
        // The namer is optional, and calling an empty std::function throws, so it is tested first.
        first = "(x " + std::to_string(x) + ", y " + std::to_string(y) + ")" +
                (cellOf ? " in " + cellOf(x, y) : "") + colours;
      }
    }
  }
  if (differing == 0) return "";
  return std::to_string(differing) +
         (differing == 1 ? " pixel differs, at " : " pixels differ, the first at ") + first;
}

std::string CompareWithGolden(const CSurface& picture, const std::string& goldenFile,
                              const CellNamer& cellOf) {
  const std::string path = GoldenPath(goldenFile);
  // Update mode returns from inside this block, so an existing golden is replaced without being
  // compared.
  if (IsUpdatingGoldens()) {
    // Written opaque: the goldens hold the colour channels only.
    CSurface opaque;
    opaque.Create(picture.GetWidth(), picture.GetHeight());
    for (int y = 0; y < picture.GetHeight(); ++y) {
      for (int x = 0; x < picture.GetWidth(); ++x)
        opaque.GetRow(y)[x] = picture.GetRow(y)[x] | 0xFF000000u;
    }
    std::vector<unsigned char> png;
    // Encoding into memory before the file is opened leaves the old golden intact when encoding
    // fails.
    if (EncodePng(opaque, png) != kPngSaveOk) return "cannot encode " + goldenFile;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // A failed open is reported here too, because the stream stays in its failed state through the
    // write.
    return out ? "" : "cannot write " + path;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return "no golden " + path + " (run with VELMORA_UPDATE_GOLDENS=1 to create it)";
  // The extra parentheses around the first iterator keep this line from being parsed as a function
  // declaration.
  const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  CSurface golden;
  if (DecodePng(golden, data.data(), data.size()) != kPngOk) return "cannot decode " + path;
  // Alpha is masked out because the golden was stored opaque, whatever alpha the drawn picture
  // has.
  const std::string difference = PictureDifference(picture, golden, 0x00FFFFFFu, cellOf);
  return difference.empty() ? "" : goldenFile + ": " + difference;
}

}  // namespace velmora_test
