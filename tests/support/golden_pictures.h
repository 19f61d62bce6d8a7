#pragma once
// Pictures compared with pictures: drawn against expected, and against golden pictures (small
// PNG files under tests/, compared exactly on their colour channels). With
// VELMORA_UPDATE_GOLDENS=1 in the environment the golden comparison rewrites the file instead
// (check the new picture by eye before keeping it); other golden files (texts, records) follow
// the same switch through IsUpdatingGoldens.

#include <cstdint>
#include <functional>
#include <string>

class CSurface;

namespace velmora_test {

// Names the part of a contact sheet that pixel (x, y) belongs to ("Wave at 0.25, colour").
using CellNamer = std::function<std::string(int x, int y)>;

// Empty when the pixels agree on the given channels (bits of 0xAARRGGBB), else how many differ
// and the first of them in row order: its position, its cell when cellOf is given, and both
// colours.
std::string PictureDifference(const CSurface& actual, const CSurface& expected,
                              std::uint32_t channels = 0xFFFFFFFFu, const CellNamer& cellOf = {});

// VELMORA_UPDATE_GOLDENS=1 is set: golden files are to be written, not compared.
bool IsUpdatingGoldens();

// The golden file at `path`, relative to the tests folder ("raster/goldens/lines.png").
std::string GoldenPath(const std::string& path);

// Empty when the picture's R, G and B equal those of the golden at `path` (relative to the tests
// folder), else what differs (see PictureDifference). While goldens are updated, the picture is
// written there (opaque) instead.
std::string CompareWithGolden(const CSurface& picture, const std::string& path,
                              const CellNamer& cellOf = {});

}  // namespace velmora_test
