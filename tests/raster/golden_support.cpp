// Golden pictures: compare or rewrite.

#include "golden_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "raster/image_png.h"
#include "raster/surface.h"

namespace compositing_tests {

namespace {

// Checks a drawn picture against a stored PNG, or replaces that PNG when the environment asks for
// it. Both modes share one path under the test source directory and report through the returned
// string, empty meaning success. A comparison loads and decodes the file, checks the sizes, then
// counts the pixels that differ.
std::string GoldenPath(const std::string& fileName) {
  return std::string(VELMORA_TEST_SOURCE_DIR) + "/raster/goldens/" + fileName;
}

// Only the exact value "1" switches to rewriting; unset, "0" or "true" all leave the comparison
// on.
bool UpdatingGoldens() {
  const char* flag = std::getenv("VELMORA_UPDATE_GOLDENS");
  return flag != nullptr && std::string(flag) == "1";
}

}  // namespace

std::string CompareWithGolden(const CSurface& picture, const std::string& fileName) {
  const std::string path = GoldenPath(fileName);
  if (UpdatingGoldens()) {
    // Written opaque: the goldens hold the colour channels only.
    CSurface opaque;
    opaque.Create(picture.GetWidth(), picture.GetHeight());
    for (int y = 0; y < picture.GetHeight(); ++y) {
      for (int x = 0; x < picture.GetWidth(); ++x) opaque.GetRow(y)[x] = picture.GetRow(y)[x] | 0xFF000000u;
    }
    std::vector<unsigned char> png;
    if (EncodePng(opaque, png) != kPngSaveOk) return "cannot encode " + fileName;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // A failed open is reported here too, since writing to a failed stream does nothing.
    return out ? "" : "cannot write " + path;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return "no golden " + path + " (run with VELMORA_UPDATE_GOLDENS=1 to create it)";
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  CSurface golden;
  if (DecodePng(golden, data.data(), data.size()) != kPngOk) return "cannot decode " + path;
  // Must precede the loops, which index the golden with the picture's bounds.
  if (golden.GetWidth() != picture.GetWidth() || golden.GetHeight() != picture.GetHeight()) {
    return "size differs from " + fileName;
  }
  int differing = 0;
  std::string first;
  for (int y = 0; y < picture.GetHeight(); ++y) {
    for (int x = 0; x < picture.GetWidth(); ++x) {
      // XOR leaves the differing bits and the mask drops alpha: 0x80102030 against 0xFF102030
      // gives 0x7F000000, masked to 0, so they match.
      if (((picture.GetRow(y)[x] ^ golden.GetRow(y)[x]) & 0x00FFFFFFu) != 0) {
        if (differing++ == 0) first = " first at " + std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  return differing == 0 ? "" : std::to_string(differing) + " pixels differ from " + fileName + first;
}

}  // namespace compositing_tests
