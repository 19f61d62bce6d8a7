#pragma once
// One class turns every persistent object into bytes and back. A persistent class implements
// CSerializable::Serialize once; the stream, made for one direction, either appends each field's
// bytes or fills the field from them. Stored forms: int, unsigned, enumerations and colours are
// 4 little-endian bytes, bool 1 byte (0 or 1), double 8 bytes (IEEE 754, little-endian), a string
// its bytes followed by one NUL. The stream adds nothing of its own (no header, no lengths).

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/serializable.h"

static_assert(std::endian::native == std::endian::little,
              "stored formats are little-endian and are transferred as in-memory bytes");

// The largest file a reading stream loads unless told otherwise: saves, shared data and the other
// player files, and token files, are far smaller; a larger one is refused before it is read.
inline constexpr unsigned kMaxStoredFileBytes = 64u << 20;
// A limit that lets every file through (data files such as layered pictures).
inline constexpr unsigned kNoFileSizeLimit = 0xFFFFFFFFu;

class CSerialStream {
 public:
  explicit CSerialStream(bool writing);
  virtual ~CSerialStream();
  CSerialStream(const CSerialStream&) = delete;
  CSerialStream& operator=(const CSerialStream&) = delete;

  bool IsWriting() const { return m_writing; }

  // Writing: appends n bytes. Reading: copies the next n bytes out, or throws CException_IO
  // (position unchanged) when fewer than n remain.
  CSerialStream& TransferBytes(void* data, int n);
  // Appends n bytes (nothing when n < 1). Fatal on a reading stream.
  CSerialStream& WriteBytes(const char* data, int n);
  // Writing: the characters and one NUL. Reading: the bytes up to the next NUL, which is consumed;
  // CException_IO when the data ends first.
  CSerialStream& TransferString(std::string& text);
  // object.Serialize(*this).
  CSerialStream& Serialize(CSerializable& object);

  // Fixed-size fields: int, unsigned, enumerations (4 bytes), double (8 bytes), bool (1 byte).
  CSerialStream& Transfer(bool& value);
  template <typename T>
  requires(std::is_arithmetic_v<T> || std::is_enum_v<T>) CSerialStream& Transfer(T& value) {
    return TransferBytes(&value, int(sizeof(T)));
  }

  // Writes every byte as the whole file, replacing it without ever destroying the earlier copy:
  // 0 done; 1 the file cannot be created, 2 the write failed, 3 closing or replacing failed (1 and
  // 2 after the save-error dialog). Forgets the remembered path.
  int SaveToFile(const CFilePath& file);
  // Replaces the bytes with the whole file read through CFileReader::Open (a plain file first when
  // plainFirst, else only the member of the folder's pack archive), refusing one larger than
  // maxBytes. 0, or the reader's code with the bytes unchanged. The read position is not changed.
  // Remembers the path for messages.
  int LoadFromFile(const CFilePath& file, bool plainFirst, unsigned maxBytes = kMaxStoredFileBytes);
  // Replaces the bytes with a copy of size bytes at data, for objects kept in memory; read
  // errors then name `source`.
  void LoadFromBytes(const char* data, size_t size, const CFilePath& source);

  // Reading: how many of `count` stored elements, each at least minBytes long, a reader may make
  // room for before reading them. Every element of a well-formed stream has bytes of its own, so
  // the claims of all readers together (since the bytes were loaded) never pass the stream's size:
  // a damaged count gets no more room than the data could fill, however deeply containers nest.
  uint32_t ClaimElementRoom(uint32_t count, unsigned minBytes);

  // Throws CException_IO: "ファイルの読み込みに失敗しました\n" and the file's absolute name.
  [[noreturn]] void ThrowReadError() const;

  // The whole-file write behind SaveToFile (same codes), for callers that hold their own bytes.
  // More than kMaxStoredFileBytes, which no reader would load again, is a failed write (2, EFBIG)
  // that keeps the earlier file.
  static int WriteWholeFile(const CFilePath& file, const void* data, size_t n);

  const std::vector<char>& GetBytes() const { return m_bytes; }
  int GetSize() const { return int(m_bytes.size()); }
  int GetReadPosition() const { return m_readPosition; }

 private:
  CFilePath m_file;  // a copy, so messages never depend on the caller's object
  std::vector<char> m_bytes;
  bool m_writing;
  int m_readPosition = 0;
  size_t m_claimedBytes = 0;  // by ClaimElementRoom
};
