// Feeds outside text to the reader of the map warp's map files. Every input must end in a grid
// or a fatal box (an exception on the headless platform). A grid that is read is read again as
// the second map of the same warp, which must give the same points.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "actions/map_transform_action.h"
#include "foundation/exception.h"
#include "platform/headless/headless_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  platform::headless::InstallHeadless();
  const std::string text(reinterpret_cast<const char*>(data), size);
  CMapGrid first;
  try {
    ParseMapGrid(text.data(), static_cast<int>(text.size()), first, nullptr);
  } catch (const CException&) {
    return 0;  // the fatal report of a malformed map
  }
  if (first.columns < 2 || first.rows < 2 || first.columns > kMaxMapSide ||
      first.rows > kMaxMapSide ||
      first.points.size() != static_cast<std::size_t>(first.columns * first.rows)) {
    abort();  // a grid the warp cannot draw was accepted
  }
  CMapGrid second;
  try {
    ParseMapGrid(text.data(), static_cast<int>(text.size()), second, &first);
  } catch (const CException&) {
    abort();  // the same text refused as the second map
  }
  if (second.points != first.points) abort();
  return 0;
}
