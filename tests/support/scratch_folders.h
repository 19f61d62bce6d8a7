#pragma once
// Folders of a test's or benchmark's own under the system's temporary folder ($TMPDIR, else
// /tmp), removed with everything in them when they are done with, and at the latest when the
// process ends: by returning from main or exit(), or by SIGINT, SIGTERM, SIGHUP, SIGQUIT or
// SIGABRT while that signal still has its default action (the folders go, then the signal ends
// the process as it would have). A process forked from the maker removes none of them. What a
// process ended by SIGKILL or _exit made stays.

#include <filesystem>
#include <string>

namespace test_support {

// Makes a fresh folder "<prefix>-XXXXXX"; throws std::runtime_error when it cannot.
std::filesystem::path MakeScratchFolder(const std::string& prefix);

// Removes the folder with its content now, and forgets it: 0, or the errno of the first entry
// that could not be removed. A folder already gone is no failure.
int RemoveScratchFolder(const std::filesystem::path& folder);

// A scratch folder that goes with the object, or with the process before.
class CScratchFolder {
 public:
  // Makes a fresh folder "<prefix>-XXXXXX" as MakeScratchFolder does.
  explicit CScratchFolder(const std::string& prefix) : m_path(MakeScratchFolder(prefix)) {}
  ~CScratchFolder() { Remove(); }
  CScratchFolder(const CScratchFolder&) = delete;
  CScratchFolder& operator=(const CScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  // Removes the folder now, once: as RemoveScratchFolder.
  int Remove() {
    if (m_removed) return 0;
    m_removed = true;
    return RemoveScratchFolder(m_path);
  }

 private:
  std::filesystem::path m_path;
  bool m_removed = false;
};

}  // namespace test_support
