/*
 * Moves a folder's files into memory for a record and back onto disk for a replay. Reading walks
 * the tree, sorts what it found, then loads each file while keeping a running total of the
 * record's size. Writing goes through a staging folder next to the destination: every file is
 * written there first, and renames then bring the result into place. Failures come back as false
 * with a text in error, and the writer clears its staging folder before it returns one.
 */
#include "program/carried_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Writes the bytes as a new file: 0, or the errno of the failure.
int WriteNewFile(const fs::path& path, const std::string& bytes) {
  // The "x" mode refuses an existing file, so a path carried twice fails with EEXIST instead of
  // overwriting the first copy.
  FILE* file = std::fopen(path.c_str(), "wbx");
  if (file == nullptr) return errno;
  int code = 0;
  // Empty files skip fwrite, which returns 0 for a zero size and would look like a failure.
  if (!bytes.empty() && std::fwrite(bytes.data(), bytes.size(), 1, file) != 1) code = errno;
  // Buffered bytes may reach the disk only at fclose, so its result counts too; an earlier error
  // is kept.
  if (std::fclose(file) != 0 && code == 0) code = errno;
  return code;
}

// Makes a new, empty folder beside the given one, named after it: its path, or empty with the
// reason.
std::string MakeFolderBeside(const fs::path& folder, std::string& error) {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  // Starting at EEXIST lets the loop run; afterwards only a name collision earns another try, and
  // any other error ends it.
  int code = EEXIST;
  for (int tries = 0; tries < 100 && code == EEXIST; ++tries) {
    std::string name = folder.string() + ".seeding-";
    for (int i = 0; i < 6; ++i) name += kAlphabet[random() % (sizeof kAlphabet - 1)];
    // mkdir both tests and claims the name, leaving no gap in which another process could take it.
    if (mkdir(name.c_str(), 0777) == 0) return name;
    code = errno;
  }
  error = "cannot make a folder beside " + folder.string() + ": " + std::strerror(code);
  return std::string();
}

}  // namespace

// Appends to files and leftOut without clearing them; after a false return they may already hold
// part of the result.
bool ReadCarriedFiles(const std::string& folder, std::vector<CCarriedFile>& files,
                      std::vector<std::string>& leftOut, std::string& error, uint64_t maxBytes,
                      size_t maxFiles) {
  std::error_code failed;
  if (!fs::is_directory(folder, failed)) return true;
  std::vector<fs::path> found;
  std::vector<std::pair<fs::path, bool>> others;  // and whether each is a symbolic link
  for (fs::recursive_directory_iterator it(folder, failed), end; !failed && it != end;
       it.increment(failed)) {
    // symlink_status looks at the link itself; a plain status would report a linked file as a
    // regular one.
    const fs::file_status status = it->symlink_status(failed);
    if (failed) break;
    if (fs::is_regular_file(status)) {
      found.push_back(it->path());
    } else if (!fs::is_directory(status)) {
      others.emplace_back(it->path(), fs::is_symlink(status));
    }
  }
  if (failed) {
    error = "cannot read the player's files in " + folder + ": " + failed.message();
    return false;
  }
  std::sort(others.begin(), others.end());
  for (const auto& [path, link] : others) {
    leftOut.push_back("the record leaves out " +
                      (link ? "the symbolic link " + path.string()
                            : path.string() + ", which is neither a file nor a folder"));
  }
  // Checked before any contents are loaded.
  if (found.size() > maxFiles) {
    error = "the player's folder " + folder + " holds more than " + std::to_string(maxFiles) +
            " files, which a record cannot carry";
    return false;
  }
  // In name order, so that two records of the same folder carry it alike.
  std::sort(found.begin(), found.end());
  uint64_t recordBytes = 0;
  for (const fs::path& path : found) {
    // With folder "save", the path "save/a/b.dat" is carried as "a/b.dat".
    const std::string inner = path.lexically_relative(folder).generic_string();
    // Its size as the folder lists it is checked before the file is read, and again with the
    // bytes read.
    const auto refused = [&](uint64_t size) {
      if (CarriedFileLineBytes(inner, size) > kMaxRecordLineBytes) {
        error = "the player's file " + path.string() + " has too long a path for a record";
        return true;
      }
      // recordBytes covers the files accepted so far. With maxBytes 1000 and 900 used, an entry of
      // 100 fits and one of 101 is refused.
      if (recordBytes + CarriedFileRecordBytes(inner, size) > maxBytes) {
        error = "the player's file " + path.string() + " would take the record past " +
                std::to_string(maxBytes) + " bytes, which a replay refuses";
        return true;
      }
      return false;
    };
    const uintmax_t listed = fs::file_size(path, failed);
    if (!failed && refused(listed)) return false;
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (failed || (!file && !file.eof())) {
      error = "cannot read " + path.string();
      return false;
    }
    // The file may have grown since it was listed, so the bytes in hand decide.
    if (refused(bytes.size())) return false;
    recordBytes += CarriedFileRecordBytes(inner, bytes.size());
    files.push_back({inner, std::move(bytes)});
  }
  return true;
}

// The existence test comes first because is_empty answers false with an error for a missing path.
bool IsEmptyFolder(const std::string& folder) {
  std::error_code failed;
  return !fs::exists(folder, failed) || fs::is_empty(folder, failed);
}

bool WriteCarriedFiles(const std::string& folder, const std::vector<CCarriedFile>& files,
                       std::string& error) {
  // A folder named through a symbolic link is put in place where the link leads.
  std::error_code failed;
  fs::path target = fs::weakly_canonical(folder, failed);
  if (failed) target = fs::path(folder).lexically_normal();
  // "save/" has no last name; dropping the slash gives "save", so the staging folder lands beside
  // it and not inside.
  if (!target.has_filename()) target = target.parent_path();
  // Error texts use the path as the caller gave it, not the resolved one.
  const fs::path named = fs::path(folder).lexically_normal();
  fs::create_directories(target.parent_path(), failed);
  if (failed) {
    error = "cannot make " + target.parent_path().string() + ": " + failed.message();
    return false;
  }
  const std::string seeding = MakeFolderBeside(target, error);
  if (seeding.empty()) return false;
  // The caller's text is built before remove_all runs, which matters because remove_all overwrites
  // failed.
  const auto fail = [&](const std::string& what) {
    error = what;
    fs::remove_all(seeding, failed);
    return false;
  };
  for (const CCarriedFile& carried : files) {
    const fs::path path = fs::path(seeding) / carried.path;
    fs::create_directories(path.parent_path(), failed);
    const int code = failed ? failed.value() : WriteNewFile(path, carried.bytes);
    if (code != 0) {
      return fail("cannot write the record's player's file " + (named / carried.path).string() +
                  ": " + std::strerror(code));
    }
  }
  struct stat existing;
  // With nothing at the target, a single rename puts the whole staging folder in place.
  if (stat(target.c_str(), &existing) != 0) {
    if (std::rename(seeding.c_str(), target.c_str()) != 0)
      return fail("cannot put the record's player's files in " + named.string() + ": " +
                  std::strerror(errno));
    return true;
  }
  // An empty folder in the way stays where it is, with its permissions: the running copy holds
  // its single-instance lock on that very folder. The seeded entries move into it, all of them,
  // or none when one cannot.
  if (!fs::is_empty(target, failed))
    return fail("cannot put the record's player's files in " + named.string() + ": " +
                std::strerror(failed ? failed.value() : ENOTEMPTY));
  // Names are gathered before any move, so the folder is not changed while it is being listed.
  std::vector<fs::path> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(seeding, failed))
    entries.push_back(entry.path().filename());
  if (failed) return fail("cannot read " + seeding + ": " + failed.message());
  for (std::size_t moved = 0; moved < entries.size(); ++moved) {
    const fs::path from = fs::path(seeding) / entries[moved];
    if (std::rename(from.c_str(), (target / entries[moved]).c_str()) != 0) {
      // Saved now, since the renames that undo the move can change errno.
      const int code = errno;
      // Undoes only the moves that succeeded, last first: if entry 2 fails, entries 1 and 0 go
      // back, and fail then removes them with the staging folder.
      while (moved-- > 0) {
        std::rename((target / entries[moved]).c_str(),
                    (fs::path(seeding) / entries[moved]).c_str());
      }
      return fail("cannot put the record's player's files in " + named.string() + ": " +
                  std::strerror(code));
    }
  }
  // Every entry has moved out by now, so the staging folder is empty and a plain remove is enough;
  // its result does not affect the answer.
  fs::remove(seeding, failed);
  return true;
}
