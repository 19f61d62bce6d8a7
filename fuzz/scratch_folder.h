#pragma once
// The base directory a fuzz target writes its files into: a fresh folder under the system's
// temporary folder, made at the first input and removed with its content when the program ends.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/file_path.h"
#include "foundation/text_encoding.h"

namespace fuzz_support {

class CScratchFolder {
 public:
  explicit CScratchFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    m_path = pattern;
    SetBaseDirectory(ShiftJisFromUtf8(m_path + "/"));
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

}  // namespace fuzz_support
