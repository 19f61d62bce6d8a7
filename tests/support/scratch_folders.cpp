#include "tests/support/scratch_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace test_support {

namespace {

// A folder to remove when the process ends: the id of the process that made it (0 for a free
// slot, -1 for one being filled) and its path. Plain memory and system calls only: a signal's
// handler reads the slots.
struct CKeptFolder {
  std::atomic<pid_t> owner{0};
  char path[PATH_MAX];
};
// Past this many folders at once, a folder is still removed when done with, but not at the end.
constexpr size_t kMaxKeptFolders = 64;
CKeptFolder g_kept[kMaxKeptFolders];

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};

// Removes the entry name of the folder open as parent, a folder with everything in it, by system
// calls alone: 0, or the errno of the first entry that stayed.
int RemoveEntryAt(int parent, const char* name) {
  if (unlinkat(parent, name, 0) == 0 || errno == ENOENT) return 0;
  const int unlinkError = errno;
  const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return errno == ENOTDIR ? unlinkError : errno;
  int error = 0;
  alignas(dirent64) char entries[2048];
  // Entries removed while the folder is read may hide others from the same read: it is read
  // again from its start until a read removes nothing.
  for (bool removed = true; removed;) {
    removed = false;
    lseek(folder, 0, SEEK_SET);
    for (ssize_t length; (length = getdents64(folder, entries, sizeof entries)) > 0;) {
      for (ssize_t at = 0; at < length;) {
        const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
        at += entry->d_reclen;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        const int failed = RemoveEntryAt(folder, entry->d_name);
        if (failed == 0) {
          removed = true;
        } else if (error == 0) {
          error = failed;
        }
      }
    }
  }
  close(folder);
  if (unlinkat(parent, name, AT_REMOVEDIR) != 0 && errno != ENOENT && error == 0) error = errno;
  return error;
}

// Removes the folders this process made and still keeps.
void RemoveKeptFolders() {
  const pid_t self = getpid();
  for (CKeptFolder& kept : g_kept) {
    if (kept.owner.load() != self) continue;
    RemoveEntryAt(AT_FDCWD, kept.path);
    kept.owner.store(0);
  }
}

void RemoveAtSignal(int signal) {
  const int savedErrno = errno;
  RemoveKeptFolders();
  errno = savedErrno;
  // The handler was reset on entry: the signal, delivered once this returns, ends the process
  // as it would have.
  raise(signal);
}

// At the first folder: removal at exit, and at each end signal whose action is still the default.
void WatchTheEnd() {
  static std::once_flag watched;
  std::call_once(watched, [] {
    std::atexit(RemoveKeptFolders);
    for (const int signal : kEndSignals) {
      struct sigaction current = {};
      if (sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
          current.sa_handler != SIG_DFL)
        continue;
      struct sigaction removal = {};
      removal.sa_handler = RemoveAtSignal;
      removal.sa_flags = SA_RESETHAND;
      sigemptyset(&removal.sa_mask);
      sigaction(signal, &removal, nullptr);
    }
  });
}

void Keep(const std::string& path) {
  WatchTheEnd();
  if (path.size() >= PATH_MAX) return;
  for (CKeptFolder& kept : g_kept) {
    pid_t free = 0;
    if (!kept.owner.compare_exchange_strong(free, -1)) continue;
    std::memcpy(kept.path, path.c_str(), path.size() + 1);
    kept.owner.store(getpid());
    return;
  }
}

void Forget(const std::string& path) {
  const pid_t self = getpid();
  for (CKeptFolder& kept : g_kept) {
    if (kept.owner.load() == self && path == kept.path) {
      kept.owner.store(0);
      return;
    }
  }
}

}  // namespace

std::filesystem::path MakeScratchFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder " + pattern + ": " +
                             std::strerror(errno));
  }
  Keep(pattern);
  return pattern;
}

int RemoveScratchFolder(const std::filesystem::path& folder) {
  const int error = RemoveEntryAt(AT_FDCWD, folder.c_str());
  Forget(folder.string());
  return error;
}

}  // namespace test_support
