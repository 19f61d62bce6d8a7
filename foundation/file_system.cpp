#include "foundation/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "foundation/pack_archive.h"
#include "foundation/text_encoding.h"

namespace {

// Remembered resolutions of folders: the lower-cased OS prefix as written -> the real prefix.
struct CResolvedFolders {
  std::mutex mutex;
  std::map<std::string, std::string> byLowerName;
};

CResolvedFolders& ResolvedFolders() {
  static CResolvedFolders* folders = new CResolvedFolders;  // lives until the process ends
  return *folders;
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

bool EqualsIgnoringAsciiCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == '\0') return false;
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return b[i] == '\0';
}

bool Exists(const std::string& osPath) {
  struct stat status;
  return lstat(osPath.c_str(), &status) == 0;
}

// The entry of `folder` whose name equals `component` but for the case of ASCII letters.
bool FindIgnoringCase(const std::string& folder, const std::string& component, std::string& found) {
  DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return false;
  bool matched = false;
  while (const dirent* entry = readdir(listing)) {
    if (EqualsIgnoringAsciiCase(component, entry->d_name)) {
      found = entry->d_name;
      matched = true;
      break;
    }
  }
  closedir(listing);
  return matched;
}

std::string Join(const std::string& prefix, const std::string& component) {
  if (prefix.empty()) return component;
  if (prefix.back() == '/') return prefix + component;
  return prefix + "/" + component;
}

// Writes all of `size` bytes to a descriptor; false with errno set on failure.
bool WriteAll(int descriptor, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(descriptor, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= size_t(written);
  }
  return true;
}

// The folder redirect: names under `from` (lower-cased OS form) resolve under `to`.
struct CFolderRedirect {
  std::mutex mutex;
  std::string from;
  std::string to;
};

CFolderRedirect& Redirect() {
  static CFolderRedirect* redirect = new CFolderRedirect;  // lives until the process ends
  return *redirect;
}

// The written OS name with a redirected folder replaced by its OS folder.
std::string ApplyRedirect(const std::string& written) {
  CFolderRedirect& redirect = Redirect();
  std::lock_guard lock(redirect.mutex);
  if (redirect.from.empty()) return written;
  const std::string lower = LowerAscii(written);
  if (lower.compare(0, redirect.from.size(), redirect.from) != 0) return written;
  if (lower.size() > redirect.from.size() && lower[redirect.from.size()] != '/') return written;
  return redirect.to + written.substr(redirect.from.size());
}

}  // namespace

void SetFolderRedirect(const CFilePath& folder, const std::string& osFolder) {
  std::string from = folder.GetRawName().empty() ? std::string() : LowerAscii(Utf8FromShiftJis(folder.GetName()));
  for (char& c : from)
    if (c == '\\') c = '/';
  while (!from.empty() && from.back() == '/') from.pop_back();
  std::string to = osFolder;
  while (to.size() > 1 && to.back() == '/') to.pop_back();
  CFolderRedirect& redirect = Redirect();
  std::lock_guard lock(redirect.mutex);
  redirect.from = osFolder.empty() ? std::string() : from;
  redirect.to = to;
}

std::string ResolveOsPath(const std::string& name) {
  std::string written = Utf8FromShiftJis(name);
  for (char& c : written)
    if (c == '\\') c = '/';
  written = ApplyRedirect(written);
  if (written.empty() || Exists(written)) return written;

  std::vector<std::string> components;
  size_t start = 0;
  while (start <= written.size()) {
    size_t end = written.find('/', start);
    if (end == std::string::npos) end = written.size();
    if (end > start) components.push_back(written.substr(start, end - start));
    start = end + 1;
  }

  std::string real = written[0] == '/' ? "/" : "";
  std::string asWritten = real;
  for (size_t i = 0; i < components.size(); ++i) {
    const std::string& component = components[i];
    asWritten = Join(asWritten, component);
    const bool last = i + 1 == components.size();
    const std::string key = LowerAscii(asWritten);
    if (!last) {
      std::lock_guard lock(ResolvedFolders().mutex);
      const auto known = ResolvedFolders().byLowerName.find(key);
      if (known != ResolvedFolders().byLowerName.end()) {
        real = known->second;
        continue;
      }
    }
    std::string next = Join(real, component);
    std::string found;
    if (!Exists(next)) {
      if (component == "." || component == ".." || !FindIgnoringCase(real, component, found)) {
        // Nothing on disk matches: the rest is kept as written.
        for (size_t j = i + 1; j < components.size(); ++j) next = Join(next, components[j]);
        return next;
      }
      next = Join(real, found);
    }
    real = next;
    if (!last) {
      std::lock_guard lock(ResolvedFolders().mutex);
      ResolvedFolders().byLowerName[key] = real;
    }
  }
  if (written.back() == '/' && real.back() != '/') real += '/';
  return real;
}

std::string OsPathOf(const CFilePath& file) { return ResolveOsPath(file.GetName()); }

void ForgetResolvedPaths() {
  std::lock_guard lock(ResolvedFolders().mutex);
  ResolvedFolders().byLowerName.clear();
}

bool PlainFileExists(const CFilePath& file) {
  struct stat status;
  return stat(OsPathOf(file).c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool ArchiveMemberExists(const CFilePath& file) {
  return CPackArchive::MemberExistsV5(file) || CPackArchive::MemberExistsV4(file);
}

int CheckArchiveMember(const CFilePath& file) {
  const int version5 = CPackArchive::FindMemberV5(file);
  if (version5 == 0 || CPackArchive::FindMemberV4(file) == 0) return 0;
  return version5 | 0x60000000;
}

int DeletePlainFile(const CFilePath& file) {
  if (file.GetRawName().empty()) return 1;
  return unlink(OsPathOf(file).c_str()) == 0 ? 0 : 1;
}

int RenameFile(const CFilePath& from, const CFilePath& to) {
  const std::string source = OsPathOf(from);
  const std::string target = OsPathOf(to);
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the no-replace rename: refuse a target that exists, then rename.
  if (Exists(target)) return -1;
  return rename(source.c_str(), target.c_str()) == 0 ? 0 : -1;
}

int CopyPlainFile(const CFilePath& from, const CFilePath& to, bool failIfExists) {
  const std::string target = OsPathOf(to);
  if (failIfExists && Exists(target)) return 1;
  const int source = open(OsPathOf(from).c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return 1;
  const std::string temporary = TemporaryNameBeside(target);
  const int copy = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (copy < 0) {
    close(source);
    return 1;
  }
  std::vector<char> buffer(1 << 16);
  bool good = true;
  for (;;) {
    const ssize_t got = read(source, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      good = got == 0;
      break;
    }
    if (!WriteAll(copy, buffer.data(), size_t(got))) {
      good = false;
      break;
    }
  }
  close(source);
  good = fsync(copy) == 0 && good;
  good = close(copy) == 0 && good;
  if (good) {
    // A hard link refuses an existing target; a rename replaces it.
    if (failIfExists) {
      good = link(temporary.c_str(), target.c_str()) == 0;
    } else {
      good = rename(temporary.c_str(), target.c_str()) == 0;
      if (good) return 0;
    }
  }
  unlink(temporary.c_str());
  return good ? 0 : 1;
}

int EnsureDirectory(const CFilePath& folder) {
  const std::string path = OsPathOf(folder);
  struct stat status;
  if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return 0;
  return mkdir(path.c_str(), 0777) == 0 ? 0 : 1;
}

int ReadPlainFile(const CFilePath& file, std::unique_ptr<char[]>& data, unsigned& size) {
  const int descriptor = open(OsPathOf(file).c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return 1;
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      uint64_t(status.st_size) >= 0xFFFFFFFFu) {
    close(descriptor);
    return 2;
  }
  const size_t length = size_t(status.st_size);
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[length + 1]);
  if (!bytes) {
    close(descriptor);
    return 3;
  }
  bytes[length] = '\0';
  size_t done = 0;
  while (done < length) {
    const ssize_t got = read(descriptor, bytes.get() + done, length - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += size_t(got);
  }
  if (close(descriptor) != 0 && done == length) return 5;
  if (done != length) return 4;
  data = std::move(bytes);
  size = unsigned(length);
  return 0;
}

int OpenPlainStream(const CFilePath& file, FILE*& stream, unsigned& base, unsigned& size) {
  const std::string path = OsPathOf(file);
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      uint64_t(status.st_size) > 0xFFFFFFFFu)
    return 2;
  FILE* opened = std::fopen(path.c_str(), "rb");
  if (opened == nullptr) return 1;
  stream = opened;
  base = 0;
  size = unsigned(status.st_size);
  return 0;
}

FILE* OpenFileStream(const CFilePath& file, const char* mode) {
  // The C library here knows no text mode: "t" is dropped.
  std::string posixMode;
  for (const char* c = mode; *c != '\0'; ++c)
    if (*c != 't') posixMode += *c;
  return std::fopen(OsPathOf(file).c_str(), posixMode.c_str());
}

int GetModuleFilePath(CFilePath& out) {
  char buffer[4096];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return 0;
  buffer[length] = '\0';
  const std::string name = ShiftJisFromUtf8(buffer);
  out = CFilePath(name);
  return int(name.size());
}

std::string TemporaryNameBeside(const std::string& osPath) {
  static std::atomic<unsigned> counter{0};
  return osPath + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

int ReplaceFileAtomically(const std::string& osPath, const void* data, size_t size, int& error) {
  const std::string temporary = TemporaryNameBeside(osPath);
  const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    error = errno;
    return 1;
  }
  if (!WriteAll(descriptor, static_cast<const char*>(data), size)) {
    error = errno;
    close(descriptor);
    unlink(temporary.c_str());
    return 2;
  }
  bool good = fsync(descriptor) == 0;
  if (!good) error = errno;
  if (close(descriptor) != 0 && good) {
    good = false;
    error = errno;
  }
  if (good && rename(temporary.c_str(), osPath.c_str()) != 0) {
    good = false;
    error = errno;
  }
  if (good) return 0;
  unlink(temporary.c_str());
  return 3;
}

bool CommitTemporaryFile(FILE* stream, const std::string& temporary, const std::string& target) {
  bool good = std::fflush(stream) == 0 && fsync(fileno(stream)) == 0;
  int error = errno;
  if (std::fclose(stream) != 0 && good) {
    good = false;
    error = errno;
  }
  if (good && rename(temporary.c_str(), target.c_str()) == 0) return true;
  if (good) error = errno;
  unlink(temporary.c_str());
  errno = error;
  return false;
}
