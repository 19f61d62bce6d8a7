#pragma once
// Every read of a data file goes through CFileReader: the bytes come from a plain file or from the
// member of the pack archive that stands for the file's folder (version 5 tried first, then 4),
// loaded whole into memory or opened as a seekable stream. The reader also opens real files for
// writing text; a file opened for writing ("w" or "a") is written beside its target and replaces it
// only on Close, so a failed or abandoned write never destroys the previous copy.

#include <cstdio>
#include <memory>
#include <string>

#include "foundation/file_path.h"
#include "foundation/pack_archive.h"

// Where the reader's bytes came from.
enum FileReaderSource {
  kSourcePlainFile = 0,
  kSourcePackV4 = 4,
  kSourcePackV5 = 5,
};

// Codes of Open and OpenStream besides 0: 1000 + the version-4 pack code when every try failed
// (1003 missing member of a version-4 pack, 1105 / 1205 the folder's pack is version 5, 1101 /
// 1201 no pack at all); 1 when a file cannot be opened for writing.
inline constexpr int kReaderPackCodeBase = 1000;
inline constexpr int kReaderCannotWrite = 1;
// Code of Open for a pack member larger than the caller's limit: the pack code of a member that
// cannot be read (5).
inline constexpr int kReaderMemberTooLarge = kReaderPackCodeBase + 5;
// Code of Open for a pack member whose bytes the memory cannot hold now: the member is there, so
// the caller reports memory that ran out, not a file that cannot be opened.
inline constexpr int kReaderNoMemory = kReaderPackCodeBase + kPackMemberNoMemory;
// Codes of WriteString.
inline constexpr int kWriteFailed = 2;
inline constexpr int kWriteNoStream = 100;

class CReplacementFile;

class CFileReader {
 public:
  CFileReader();
  virtual ~CFileReader();
  CFileReader(const CFileReader&) = delete;
  CFileReader& operator=(const CFileReader&) = delete;

  // Loads the whole file: the plain file first when plainFirst, then the pack member (v5, v4).
  // A file larger than maxSize is not loaded: a plain one as if it could not be read, a member
  // with kReaderMemberTooLarge.
  int Open(const CFilePath& file, bool plainFirst, unsigned maxSize = 0xFFFFFFFFu);
  // The loaded bytes, followed by one NUL so text can be scanned as a C string; null when nothing
  // is loaded.
  const char* GetData() const { return m_data.get(); }
  unsigned GetSize() const { return m_size; }
  int GetSource() const { return m_source; }
  const CFilePath& GetPath() const { return m_path; }

  // Copies up to n bytes from the read position, clipped to the end; returns the count.
  unsigned Read(void* out, unsigned n);
  // Moves the read position to offset from the start (origin 0), the current position (1) or the
  // end (2), clamped to [0, size]. Returns 0.
  int Seek(int offset, int origin);
  // Sets the read position to a pointer into GetData(), clamped to the loaded bytes.
  void SetReadPointer(const char* position);
  const char* GetReadPointer() const { return m_data ? m_data.get() + m_readOffset : nullptr; }
  unsigned GetReadOffset() const { return m_readOffset; }

  // Streamed reading (a mode without "w" or "a"; a compressed pack member is expanded whole and
  // read from memory), or writing ("w" starts empty, "a" starts with the
  // file's bytes and writes at their end; either replaces the file on Close; pack archives are
  // never consulted for writing).
  int OpenStream(const CFilePath& file, const std::string& mode, bool plainFirst);
  // Reads up to n bytes at the stream position, clipped to the file or member, unscrambling a
  // member's head; returns the count (0 at the end or when the read fails).
  unsigned ReadStream(char* out, unsigned n);
  // fseek within the file or member: origin 0 from its start, 1 from the current position, 2 from
  // its end; when reading, the result is clamped to [0, size]. Any other origin does nothing and
  // returns 0; otherwise fseek's result.
  int SeekStream(int offset, int origin);
  // The position from the start of the file or member.
  int TellStream() const;
  // Writes the text to the stream opened for writing; in text mode (a mode without "b") a lone
  // "\n" becomes CR LF. 0 done, 2 the write failed, 100 no stream open for writing.
  int WriteString(const std::string& text);

  // Uses the caller's keystream buffer from now on (kept across Close); it starts with built = 0.
  void SetKeystreamBuffer(CPackKeystream* buffer);

  // Close for a file open for writing; EOF when nothing is open for writing.
  int Commit();
  // Releases what is open. What was written replaces the target now, as fclose keeps it: 0, or EOF
  // when a write or the replacement failed (the earlier file is then left as it was). Otherwise
  // fclose's result, or 0. A reader destroyed without Close (an exception unwinding) throws its
  // write away.
  int Close();

 private:
  // Close; an unfinished write is committed when keepWrite, thrown away otherwise.
  int Release(bool keepWrite);
  // A stream opened for reading whose bytes were expanded into m_data (no file stream).
  bool IsStreamInMemory() const { return m_stream == nullptr && m_data != nullptr; }

  CFilePath m_path;
  unsigned m_size = 0;
  int m_source = kSourcePlainFile;
  std::unique_ptr<char[]> m_data;
  unsigned m_readOffset = 0;
  FILE* m_stream = nullptr;
  unsigned m_base = 0;
  bool m_scrambled = false;
  std::unique_ptr<CPackKeystream> m_ownKeystream;
  CPackKeystream* m_keystream = nullptr;  // the caller's buffer, or m_ownKeystream
  bool m_callersKeystream = false;
  // Writing: the temporary file that replaces the target on Commit (m_stream is its stream), and
  // the text-mode state.
  std::unique_ptr<CReplacementFile> m_replacement;
  bool m_writing = false;
  bool m_appending = false;
  bool m_writeFailed = false;
  bool m_textMode = false;
  bool m_lastWasCarriageReturn = false;
};
