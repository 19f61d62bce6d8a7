#pragma once
// Counts the renames onto file names in one folder, by any process: a write that replaces a file
// through a temporary ends in exactly one rename onto it.

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

namespace test_support {

class CRenameCounter {
 public:
  // Watches the folder, which exists, from now on.
  explicit CRenameCounter(const std::filesystem::path& folder)
      : m_watch(inotify_init1(IN_NONBLOCK)) {
    inotify_add_watch(m_watch, folder.c_str(), IN_MOVED_TO);
  }
  ~CRenameCounter() { close(m_watch); }
  CRenameCounter(const CRenameCounter&) = delete;
  CRenameCounter& operator=(const CRenameCounter&) = delete;

  // The renames onto `name` since the counter was made.
  int Count(const std::string& name) {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(m_watch, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0) ++m_counts[event->name];
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return m_counts[name];
  }

 private:
  int m_watch;
  std::map<std::string, int> m_counts;
};

}  // namespace test_support
