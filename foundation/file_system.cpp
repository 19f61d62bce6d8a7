#include "foundation/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <new>
#include <random>
#include <utility>
#include <vector>

#include "foundation/os_folders.h"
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

// Appends a component to a path in place (a copy per component would make long names quadratic).
void AppendComponent(std::string& path, const std::string& component) {
  if (!path.empty() && path.back() != '/') path += '/';
  path += component;
}

std::string Join(std::string prefix, const std::string& component) {
  AppendComponent(prefix, component);
  return prefix;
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

// Copies what is left to read from one descriptor to another, straight between the descriptors
// (nothing passes through a stream's buffer); false with errno set on failure.
bool CopyDescriptor(int source, int destination) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = read(source, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) return true;
    if (got < 0 || !WriteAll(destination, buffer.data(), size_t(got))) return false;
  }
}

// Temporaries of replacement writes: the target's name, the mark and random characters.
constexpr char kTemporaryMark[] = ".tmp-";
constexpr size_t kTemporaryRandomChars = 6;
constexpr char kTemporaryAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kMaxCreateTries = 100;
constexpr int kMaxSymbolicLinks = 40;

std::string FolderOf(const std::string& osPath) {
  const size_t slash = osPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : osPath.substr(0, slash);
}

std::string NameOf(const std::string& osPath) { return osPath.substr(osPath.rfind('/') + 1); }

// Replaces path by the file it names once symbolic links are followed (a relative link counts
// from the link's folder); a path that is no link, or names nothing, stays. False with errno
// ELOOP after too many links.
bool FollowLinks(std::string& path) {
  for (int hops = 0; hops < kMaxSymbolicLinks; ++hops) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
    std::vector<char> link(size_t(status.st_size > 0 ? status.st_size : 4096) + 1);
    const ssize_t length = readlink(path.c_str(), link.data(), link.size());
    if (length < 0 || size_t(length) >= link.size()) return true;  // changed meanwhile: as it is
    const std::string to(link.data(), size_t(length));
    path = to[0] == '/' ? to : FolderOf(path) + "/" + to;
  }
  errno = ELOOP;
  return false;
}

// The entry is a replacement temporary of fileName (of any file when fileName is empty).
bool IsTemporaryOf(const std::string& entry, const std::string& fileName) {
  const size_t markLength = sizeof kTemporaryMark - 1;
  if (entry.size() <= markLength + kTemporaryRandomChars) return false;
  const size_t nameLength = entry.size() - markLength - kTemporaryRandomChars;
  if (!fileName.empty() &&
      (nameLength != fileName.size() || entry.compare(0, nameLength, fileName) != 0))
    return false;
  if (entry.compare(nameLength, markLength, kTemporaryMark) != 0) return false;
  return entry.find_first_not_of(kTemporaryAlphabet, nameLength + markLength) == std::string::npos;
}

// Flushes a folder's entries to the disk (a rename is durable only then), where the folder can be
// opened and its file system flushes folders.
void FlushFolder(const std::string& folder) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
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

// Whether the written OS name lies in the folder (lower-cased, without a final '/'), or is it.
bool IsUnder(const std::string& written, const std::string& folder) {
  const std::string lower = LowerAscii(written);
  return lower.compare(0, folder.size(), folder) == 0 &&
         (lower.size() == folder.size() || lower[folder.size()] == '/');
}

// The written OS name with a redirected folder replaced by its OS folder.
std::string ApplyRedirect(const std::string& written) {
  CFolderRedirect& redirect = Redirect();
  std::lock_guard lock(redirect.mutex);
  if (redirect.from.empty() || !IsUnder(written, redirect.from)) return written;
  return redirect.to + written.substr(redirect.from.size());
}

// The OS folders whose names Shift-JIS cannot hold: the written form of the engine's name
// (lower-cased, without a final '/') and the OS's bytes.
struct COsFolders {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> folders;
};

COsFolders& OsFolders() {
  static COsFolders* folders = new COsFolders;  // lives until the process ends
  return *folders;
}

// The written OS name with the engine's name of a recorded OS folder replaced by its bytes.
std::string ApplyOsFolders(const std::string& written) {
  COsFolders& known = OsFolders();
  std::lock_guard lock(known.mutex);
  for (const auto& [from, to] : known.folders) {
    if (IsUnder(written, from)) return to + written.substr(from.size());
  }
  return written;
}

// An OS folder name without its final '/' (the root keeps it).
std::string WithoutFinalSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

void SetFolderRedirect(const CFilePath& folder, const std::string& osFolder) {
  std::string from =
      folder.GetRawName().empty() ? std::string() : LowerAscii(Utf8FromShiftJis(folder.GetName()));
  for (char& c : from)
    if (c == '\\') c = '/';
  while (!from.empty() && from.back() == '/') from.pop_back();
  const std::string to = WithoutFinalSlash(osFolder);
  CFolderRedirect& redirect = Redirect();
  std::lock_guard lock(redirect.mutex);
  redirect.from = osFolder.empty() ? std::string() : from;
  redirect.to = to;
}

// The written OS form of an engine name: UTF-8 with '/' separators.
std::string WrittenOsName(const std::string& name) {
  std::string written = Utf8FromShiftJis(name);
  for (char& c : written)
    if (c == '\\') c = '/';
  return written;
}

std::string InternalFolderOf(const std::string& osFolder) {
  std::string internal = ShiftJisFromUtf8(osFolder);
  for (char& c : internal)
    if (c == '/') c = '\\';
  if (internal.empty() || internal.back() != '\\') internal += '\\';
  const std::string written = WithoutFinalSlash(WrittenOsName(internal));
  const std::string os = WithoutFinalSlash(osFolder);
  if (written != os) {
    COsFolders& known = OsFolders();
    std::lock_guard lock(known.mutex);
    const std::string key = LowerAscii(written);
    std::erase_if(known.folders, [&key](const auto& folder) { return folder.first == key; });
    known.folders.emplace_back(key, os);
  }
  return internal;
}

namespace {

// The components of a written name, "." and ".." taken away as the names' own system takes them:
// by the text, whether or not the folders they pass through exist ("Title/../Sound" is "Sound"
// even where "Title" is no folder on disk); a ".." above the first component stays.
std::vector<std::string> LexicalComponents(const std::string& written) {
  std::vector<std::string> components;
  size_t start = 0;
  while (start <= written.size()) {
    size_t end = written.find('/', start);
    if (end == std::string::npos) end = written.size();
    const std::string component = written.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == ".." && !components.empty() && components.back() != "..") {
      components.pop_back();
      continue;
    }
    if (component == ".." && written[0] == '/') continue;  // nothing lies above the root
    components.push_back(component);
  }
  return components;
}

}  // namespace

std::string ResolveOsPath(const std::string& name) {
  // The redirect first: it is named in the engine's form of the folders above it.
  std::string written = ApplyOsFolders(ApplyRedirect(WrittenOsName(name)));
  if (written.empty()) return written;
  // A name without "." or ".." components is looked up as written before it is taken apart.
  const bool dotted = written.find("/.") != std::string::npos || written.starts_with("./") ||
                      written.starts_with("../");
  std::vector<std::string> components;
  if (dotted) {
    components = LexicalComponents(written);
    std::string lexical = written[0] == '/' ? "/" : "";
    for (const std::string& component : components) AppendComponent(lexical, component);
    if (written.back() == '/' && lexical.back() != '/') lexical += '/';
    written = lexical;
  }
  if (Exists(written)) return written;
  if (!dotted) components = LexicalComponents(written);

  std::string real = written[0] == '/' ? "/" : "";
  std::string key = real;  // the lower-cased prefix as written
  for (size_t i = 0; i < components.size(); ++i) {
    const std::string& component = components[i];
    AppendComponent(key, LowerAscii(component));
    const bool last = i + 1 == components.size();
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
      // Only a ".." above the first component is left to meet here.
      if (component == ".." || !FindIgnoringCase(real, component, found)) {
        // Nothing on disk matches: the rest is kept as written.
        for (size_t j = i + 1; j < components.size(); ++j) AppendComponent(next, components[j]);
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
  const int source = OpenRegularFile(OsPathOf(from));
  if (source < 0) return 1;
  CReplacementFile copy;
  if (copy.Open(target) != 0) {
    close(source);
    return 1;
  }
  const bool good = CopyDescriptor(source, fileno(copy.GetStream()));
  close(source);
  return good && copy.Commit(failIfExists) == 0 ? 0 : 1;
}

int OpenRegularFile(const std::string& osPath) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer that may never come; on a regular
  // file the flag changes nothing, and it is cleared again all the same.
  const int descriptor = open(osPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return -1;
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(descriptor);
    errno = EINVAL;
    return -1;
  }
  return descriptor;
}

int EnsureDirectory(const CFilePath& folder) {
  const std::string path = OsPathOf(folder);
  struct stat status;
  if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return 0;
  return mkdir(path.c_str(), 0777) == 0 ? 0 : 1;
}

int ReadPlainFile(const CFilePath& file, std::unique_ptr<char[]>& data, unsigned& size,
                  unsigned maxSize) {
  const int descriptor = OpenRegularFile(OsPathOf(file));
  if (descriptor < 0) return errno == EINVAL ? 2 : 1;
  struct stat status;
  if (fstat(descriptor, &status) != 0 || uint64_t(status.st_size) >= 0xFFFFFFFFu ||
      uint64_t(status.st_size) > maxSize) {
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
  const std::string os(buffer);
  const size_t slash = os.find_last_of('/');
  const std::string name = slash == std::string::npos ? ShiftJisFromUtf8(os)
                                                      : InternalFolderOf(os.substr(0, slash + 1)) +
                                                            ShiftJisFromUtf8(os.substr(slash + 1));
  out = CFilePath(name);
  return int(name.size());
}

int CReplacementFile::Open(const std::string& osPath, bool startWithTarget) {
  Discard();
  std::string target = osPath;
  if (!FollowLinks(target)) return errno;
  struct stat existing;
  const bool exists = stat(target.c_str(), &existing) == 0;
  // A folder, device, pipe or socket is never replaced by a file: the rename would take its place
  // (a device node among them, for whoever may write to its folder).
  if (exists && !S_ISREG(existing.st_mode)) return S_ISDIR(existing.st_mode) ? EISDIR : EPERM;
  RemoveStaleTemporaries(FolderOf(target), NameOf(target));
  const bool keepMode = exists;

  std::random_device random;
  for (int tries = 0; tries < kMaxCreateTries; ++tries) {
    std::string temporary = target + kTemporaryMark;
    for (size_t i = 0; i < kTemporaryRandomChars; ++i)
      temporary += kTemporaryAlphabet[random() % (sizeof kTemporaryAlphabet - 1)];
    const int descriptor = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    // A cleaner may have found the new file before it was locked: it removes it, so take
    // another name. (A file system without locks leaves the temporary unlocked.)
    struct stat created;
    if ((flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) ||
        (fstat(descriptor, &created) == 0 && created.st_nlink == 0)) {
      close(descriptor);
      continue;
    }
    if (keepMode) fchmod(descriptor, existing.st_mode & 07777);
    m_stream = fdopen(descriptor, "w+b");
    if (m_stream == nullptr) {
      const int error = errno;
      unlink(temporary.c_str());
      close(descriptor);
      return error;
    }
    m_temporary = std::move(temporary);
    m_target = std::move(target);
    return startWithTarget ? CopyTargetIntoTemporary() : 0;
  }
  return EEXIST;
}

int CReplacementFile::CopyTargetIntoTemporary() {
  const int source = open(m_target.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0 && errno == ENOENT) return 0;  // nothing yet: the file starts empty
  int error = 0;
  if (source < 0 || !CopyDescriptor(source, fileno(m_stream)) || fseeko(m_stream, 0, SEEK_END) != 0)
    error = errno;
  if (source >= 0) close(source);
  if (error != 0) Discard();
  return error;
}

int CReplacementFile::Commit(bool keepExisting) {
  if (m_stream == nullptr) return EBADF;
  // The rename happens while the temporary is still open, and so still locked against cleaners.
  int error = 0;
  if (std::fflush(m_stream) != 0 || fsync(fileno(m_stream)) != 0) {
    error = errno;
  } else if (keepExisting) {
    if (link(m_temporary.c_str(), m_target.c_str()) != 0) error = errno;
    unlink(m_temporary.c_str());
  } else if (rename(m_temporary.c_str(), m_target.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) unlink(m_temporary.c_str());
  if (std::fclose(m_stream) != 0 && error == 0) error = errno;
  m_stream = nullptr;
  m_temporary.clear();
  // Renamed, the file is in place: a folder that cannot be flushed (one that may be written but
  // not read, say) costs the rename's durability at a power cut, never the save.
  if (error == 0) FlushFolder(FolderOf(m_target));
  return error;
}

void CReplacementFile::Discard() {
  if (m_stream == nullptr) return;
  unlink(m_temporary.c_str());
  std::fclose(m_stream);
  m_stream = nullptr;
  m_temporary.clear();
}

void RemoveStaleTemporaries(const std::string& osFolder, const std::string& fileName) {
  DIR* listing = opendir(osFolder.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    if (!IsTemporaryOf(entry->d_name, fileName)) continue;
    const std::string path = osFolder + "/" + entry->d_name;
    const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) continue;
    // A live writer holds the lock on its temporary until it has committed or discarded it.
    struct stat status;
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
        flock(descriptor, LOCK_EX | LOCK_NB) == 0)
      unlink(path.c_str());
    close(descriptor);
  }
  closedir(listing);
}

int ReplaceFileAtomically(const std::string& osPath, const void* data, size_t size, int& error) {
  CReplacementFile file;
  if ((error = file.Open(osPath)) != 0) return 1;
  if (size > 0 &&
      (std::fwrite(data, size, 1, file.GetStream()) != 1 || std::fflush(file.GetStream()) != 0)) {
    error = errno;
    return 2;
  }
  if ((error = file.Commit()) != 0) return 3;
  return 0;
}
