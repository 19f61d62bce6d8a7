#pragma once
// What the gallery's suites share: pictures as PNG bytes, the bytes of a gallery record, and bool
// share variables.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "raster/image_png.h"
#include "raster/surface.h"
#include "script/values/script_type.h"
#include "script/values/variable.h"
#include "script/values/variant.h"

namespace gallery_test {

// A PNG of the size in one colour; a darker square in the top-left corner shows which way up the
// picture stands.
inline std::string PngOf(int width, int height, std::uint32_t colour) {
  CSurface picture;
  picture.CreateFilled(width, height, colour);
  for (int y = 0; y < height / 4; ++y) {
    std::uint32_t* row = picture.GetRow(y);
    for (int x = 0; x < width / 4; ++x) row[x] = colour & 0xFF7F7F7Fu;
  }
  std::vector<unsigned char> png;
  EncodePng(picture, png);
  return std::string(png.begin(), png.end());
}

// Little-endian 32-bit integer bytes.
inline std::string Int32Bytes(std::int32_t value) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// A record file of the magic and the five integers.
inline std::string RecordBytes(const char* magic, std::int32_t version, std::int32_t mode,
                               std::int32_t cg, std::int32_t music, std::int32_t scene) {
  return std::string(magic, 8) + Int32Bytes(version) + Int32Bytes(mode) + Int32Bytes(cg) +
         Int32Bytes(music) + Int32Bytes(scene);
}

inline CVariable BoolVariable(bool value) {
  return CVariable(CScriptType(kKindBool), MakeBoolVariant(value ? 1 : 0));
}

}  // namespace gallery_test
