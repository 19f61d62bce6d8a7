#pragma once
// Shared by the value fuzz targets: outside bytes become a reading stream through a file in a
// temporary base directory (a reading stream is filled only from a file), and fatal reports go
// to the headless platform, whose record is emptied at every run.

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/file_path.h"
#include "foundation/serial_stream.h"
#include "platform/headless/headless_platform.h"

namespace values_fuzz {

inline const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/VelmoraValuesFuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) abort();
    SetBaseDirectory(std::string(made) + "/");
    return std::string(made);
  }();
  return folder;
}

// Loads the bytes into stream; false when the file could not be written or read back.
inline bool LoadBytes(const uint8_t* data, size_t size, CSerialStream& stream) {
  platform::headless::InstallHeadless();
  FILE* file = std::fopen((Folder() + "/input.bin").c_str(), "wb");
  if (file == nullptr) abort();
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
  return stream.LoadFromFile(CFilePath("input.bin"), true) == 0;
}

}  // namespace values_fuzz
