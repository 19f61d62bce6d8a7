#pragma once
// File-system access for data and player files. Names inside the system are Shift-JIS with '\'
// separators; the OS sees UTF-8 with '/'. Windows names are case-insensitive and the game's data
// relies on that, so a name is resolved component by component against the directory listings,
// ignoring the case of ASCII letters.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/file_path.h"

// The OS name of an internal name: separators to '/', Shift-JIS to UTF-8, and each component
// matched case-insensitively against its directory when the exact name does not exist. Components
// that match nothing are kept as written (a file about to be created).
std::string ResolveOsPath(const std::string& name);
// The same for a path's absolute name.
std::string OsPathOf(const CFilePath& file);
// Forgets the remembered directory resolutions (after a folder was renamed or removed).
void ForgetResolvedPaths();
// Names inside the folder (matched without regard to the case of ASCII letters) resolve inside
// the OS folder instead: the player's data may lie apart from the game's. An empty OS folder
// removes the redirect.
void SetFolderRedirect(const CFilePath& folder, const std::string& osFolder);

// The file exists and is not a directory.
bool PlainFileExists(const CFilePath& file);
// The file is a member of its folder's version-5 pack, or else of its version-4 pack.
bool ArchiveMemberExists(const CFilePath& file);
// 0 when the file is a member of its version-5 or version-4 pack; otherwise the version-5 lookup
// code OR 0x60000000.
int CheckArchiveMember(const CFilePath& file);
// 1 for an empty raw name (without touching the disk); 0 deleted, 1 failed.
int DeletePlainFile(const CFilePath& file);
// 0 done, -1 failed; refuses an existing target.
int RenameFile(const CFilePath& from, const CFilePath& to);
// 0 done, 1 failed (also when failIfExists and the target exists).
int CopyPlainFile(const CFilePath& from, const CFilePath& to, bool failIfExists);
// 0 when the folder exists or was created; 1 otherwise.
int EnsureDirectory(const CFilePath& folder);

// Opens the file for reading when it is a regular one, without waiting on what is not (a FIFO
// with no writer, a device): the descriptor, or -1 with errno set (EINVAL: not a regular file).
int OpenRegularFile(const std::string& osPath);
// The whole plain file with a NUL after its last byte: 0 done; 1 cannot open; 2 not a regular
// file (refused without waiting), or its size cannot be had or passes maxSize (checked before
// anything is allocated); 3 no memory; 4 the read failed or came short. Nothing is kept on
// failure.
int ReadPlainFile(const CFilePath& file, std::unique_ptr<char[]>& data, unsigned& size,
                  unsigned maxSize = 0xFFFFFFFFu);
// The plain file opened for streamed reading: 2 it cannot be opened, 1 the stream cannot be made;
// 0 with base 0 and its size.
int OpenPlainStream(const CFilePath& file, FILE*& stream, unsigned& base, unsigned& size);
// fopen of the resolved name with a C mode.
FILE* OpenFileStream(const CFilePath& file, const char* mode);
// The running program's file; returns the length of its name, 0 on failure.
int GetModuleFilePath(CFilePath& out);

// A new content for a file, written beside it and put in its place only by Commit, so that a
// failed, abandoned or killed write never costs the earlier file. The temporary file lies in the
// target's folder, named after the target with ".tmp-" and six random characters, and is locked
// while it is written; a symbolic link is followed, so the file it points at is rewritten and the
// link stays. Destroyed or discarded without Commit, the writer removes its temporary.
class CReplacementFile {
 public:
  CReplacementFile() = default;
  ~CReplacementFile() { Discard(); }
  CReplacementFile(const CReplacementFile&) = delete;
  CReplacementFile& operator=(const CReplacementFile&) = delete;

  // Removes the temporaries that dead writers left beside the target, then creates this writer's
  // own (with the target's permission bits when the target exists). An existing target that is
  // not a regular file is refused: EISDIR for a folder, EPERM for a device, pipe or socket. With
  // startWithTarget it holds a copy of the target's bytes (none when there is no target yet) and
  // the stream stands at their end, for appending. 0, or the errno of the failure.
  int Open(const std::string& osPath, bool startWithTarget = false);
  // The temporary's stream, binary, for reading and writing; null when none is open.
  FILE* GetStream() const { return m_stream; }
  // Flushes the data to the disk, renames the temporary over the target and flushes the folder,
  // so that after a power cut the folder holds the old or the new file whole (a folder that cannot
  // be flushed fails nothing: the file is in place). With keepExisting an
  // existing target is refused (EEXIST). 0, or the errno of the failure; the temporary is gone
  // either way, and after a failure before the rename the target is as it was.
  int Commit(bool keepExisting = false);
  // Removes the temporary; the target is left as it was.
  void Discard();

 private:
  int CopyTargetIntoTemporary();

  FILE* m_stream = nullptr;
  std::string m_temporary;
  std::string m_target;
};

// Removes the temporaries of replacement writes that no live writer holds: those of the file
// named `fileName` in the folder, or of every file in it when fileName is empty (at start-up).
void RemoveStaleTemporaries(const std::string& osFolder, const std::string& fileName);

// Writes `size` bytes as the whole file at an OS path through a CReplacementFile. 0 done; 1 the
// temporary file cannot be created; 2 the write failed; 3 flushing, closing or the rename
// failed. `error` receives the errno of the failure.
int ReplaceFileAtomically(const std::string& osPath, const void* data, size_t size, int& error);
