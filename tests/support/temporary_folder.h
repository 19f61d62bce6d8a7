#pragma once
// A folder of a test's own under the system's temporary folder ($TMPDIR, else /tmp), removed
// with everything in it when the object goes, or when the test program is stopped before
// (scratch_folders.h): a test run leaves nothing behind.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_folders.h"

namespace test_support {

class CTemporaryFolder {
 public:
  // Makes a fresh folder named "<prefix>-XXXXXX"; throws std::runtime_error when it cannot.
  explicit CTemporaryFolder(const std::string& prefix = "velmora");
  // Removes the folder and its content; a failure to do so fails the running test.
  ~CTemporaryFolder();
  CTemporaryFolder(const CTemporaryFolder&) = delete;
  CTemporaryFolder& operator=(const CTemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return m_folder.Path(); }
  // The OS path of name (relative, with '/') inside the folder.
  std::string File(const std::string& name) const;
  // Writes name inside the folder, making its folders as needed; returns its OS path.
  std::string Write(const std::string& name, std::string_view content) const;
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& content) const;
  // The bytes of name inside the folder; empty when it cannot be read.
  std::string Read(const std::string& name) const;

 private:
  CScratchFolder m_folder;
};

// The names of the entries in a folder, in name order; none when it cannot be read.
std::vector<std::string> NamesIn(const std::filesystem::path& folder);

}  // namespace test_support
