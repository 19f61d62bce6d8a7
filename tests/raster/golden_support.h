#pragma once
// Golden pictures of the compositing tests: small PNG files under tests/raster/goldens/,
// compared exactly on their colour channels. With VELMORA_UPDATE_GOLDENS=1 in the environment
// the comparison rewrites the file instead (check the new picture by eye before keeping it).

#include <string>

class CSurface;

namespace compositing_tests {

// Empty when the picture's R, G and B equal the golden's, else what differs.
std::string CompareWithGolden(const CSurface& picture, const std::string& fileName);

}  // namespace compositing_tests
