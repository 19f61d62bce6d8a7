#pragma once
// The base directory a fuzz target writes its files into: a fresh folder under the system's
// temporary folder, made at the first input and removed with its content when the program ends
// (with an empty "UserData" folder in it for the readers of the player's files); and the writing
// and reading of a file there.

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "foundation/file_path.h"
#include "foundation/text_encoding.h"

namespace fuzz_support {

class CScratchFolder {
 public:
  explicit CScratchFolder(const std::string& prefix, bool withUserData = false) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    m_path = pattern;
    SetBaseDirectory(ShiftJisFromUtf8(m_path + "/"));
    if (withUserData) std::filesystem::create_directories(m_path + "/UserData");
  }
  ~CScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  CScratchFolder(const CScratchFolder&) = delete;
  CScratchFolder& operator=(const CScratchFolder&) = delete;

  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// Writes the bytes as the whole file at the OS path; the process ends when it cannot (the target
// would test nothing).
inline void WriteScratchFile(const std::string& path, std::string_view bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) abort();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// The whole file at the OS path; empty when it cannot be read.
inline std::string ReadScratchFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace fuzz_support
