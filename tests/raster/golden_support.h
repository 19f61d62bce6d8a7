#pragma once
// Pictures compared with pictures: drawn against expected, and against the golden pictures under
// tests/raster/goldens/ (small PNG files compared exactly on their colour channels). With
// VELMORA_UPDATE_GOLDENS=1 in the environment the golden comparison rewrites the file instead
// (check the new picture by eye before keeping it).

#include <cstdint>
#include <functional>
#include <string>

class CSurface;

namespace compositing_tests {

// Names the part of a contact sheet that pixel (x, y) belongs to ("Wave at 0.25, colour").
using CellNamer = std::function<std::string(int x, int y)>;

// Empty when the pixels agree on the given channels (bits of 0xAARRGGBB), else how many differ
// and the first of them in row order: its position, its cell when cellOf is given, and both
// colours.
std::string PictureDifference(const CSurface& actual, const CSurface& expected,
                              std::uint32_t channels = 0xFFFFFFFFu, const CellNamer& cellOf = {});

// Empty when the picture's R, G and B equal the golden's, else what differs (see
// PictureDifference).
std::string CompareWithGolden(const CSurface& picture, const std::string& fileName,
                              const CellNamer& cellOf = {});

}  // namespace compositing_tests
