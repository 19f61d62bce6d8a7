#pragma once
// Shared by the value fuzz targets: outside bytes become a reading stream, and fatal reports go
// to the headless platform, whose record is emptied at every run.

#include <cstdint>

#include "foundation/file_path.h"
#include "foundation/serial_stream.h"
#include "platform/headless/headless_platform.h"

namespace values_fuzz {

// Loads the bytes into stream; always succeeds.
inline bool LoadBytes(const uint8_t* data, size_t size, CSerialStream& stream) {
  platform::headless::InstallHeadless();
  stream.LoadFromBytes(reinterpret_cast<const char*>(data), size, CFilePath("input.bin"));
  return true;
}

}  // namespace values_fuzz
