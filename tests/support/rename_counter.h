#pragma once
// Counts the renames onto file names in one folder, by any process: a write that replaces a file
// through a temporary ends in exactly one rename onto it.

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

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
    ReadEvents();
    return m_counts[name];
  }
  // The names renamed onto since the counter was made, in the order of the renames.
  const std::vector<std::string>& Order() {
    ReadEvents();
    return m_order;
  }

 private:
  void ReadEvents() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(m_watch, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0) {
          ++m_counts[event->name];
          m_order.emplace_back(event->name);
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  int m_watch;
  std::map<std::string, int> m_counts;
  std::vector<std::string> m_order;
};

}  // namespace test_support
