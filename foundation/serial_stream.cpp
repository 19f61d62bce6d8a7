/*
 * Moves fields between objects and one byte vector, in the direction fixed at construction.
 * Writing appends to the vector, which SaveToFile hands whole to WriteWholeFile; reading takes
 * bytes put there by LoadFromFile or LoadFromBytes and advances one read position. Nested objects
 * share the stream and that position, so a field skipped or reordered in one direction shifts all
 * that follow. Data that runs out ends in ThrowReadError.
 */
#include "foundation/serial_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "foundation/file_reader.h"
#include "foundation/file_system.h"
#include "foundation/text_encoding.h"

namespace {
constexpr int kSourceFileId = 10102;
constexpr int kSaveSourceFileId = 10108;
}  // namespace

CSerialStream::CSerialStream(bool writing) : m_writing(writing) {}

CSerialStream::~CSerialStream() = default;

CSerialStream& CSerialStream::TransferBytes(void* data, int n) {
  if (n <= 0) return *this;
  if (m_writing) {
    const char* bytes = static_cast<const char*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + n);
    return *this;
  }
  // Checked before the copy, so a failed read leaves both data and position alone: with 10 bytes
  // and position 8, a request for 4 finds 2 and throws.
  if (int(m_bytes.size()) - m_readPosition < n) ThrowReadError();
  std::memcpy(data, m_bytes.data() + m_readPosition, size_t(n));
  m_readPosition += n;
  return *this;
}

CSerialStream& CSerialStream::WriteBytes(const char* data, int n) {
  if (!m_writing)
    RaiseFatalError(kSourceFileId, 78, 0, "Internal Error",
                    ShiftJisFromUtf8("内部で不正な処理を行いました"));
  if (n > 0) m_bytes.insert(m_bytes.end(), data, data + n);
  return *this;
}

CSerialStream& CSerialStream::TransferString(std::string& text) {
  if (m_writing) {
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    m_bytes.push_back('\0');
    return *this;
  }
  text.clear();
  const size_t remaining = m_bytes.size() - size_t(m_readPosition);
  if (remaining == 0) ThrowReadError();
  const char* start = m_bytes.data() + m_readPosition;
  const void* end = std::memchr(start, '\0', remaining);
  if (end == nullptr) {
    // The data ends before the NUL: the bytes read so far stay in text, as a byte-wise read
    // would leave them.
    text.assign(start, remaining);
    // Unlike a failed TransferBytes, this uses up the rest of the data before it throws.
    m_readPosition = int(m_bytes.size());
    ThrowReadError();
  }
  const size_t length = size_t(static_cast<const char*>(end) - start);
  text.assign(start, length);
  m_readPosition += int(length) + 1;
  return *this;
}

CSerialStream& CSerialStream::Serialize(CSerializable& object) {
  object.Serialize(*this);
  return *this;
}

CSerialStream& CSerialStream::Transfer(bool& value) {
  // A reading stream must not look at the field: it may not hold a bool yet.
  unsigned char byte = m_writing && value ? 1 : 0;
  // When reading, this throws before value is assigned, so a failed read keeps the old value.
  TransferBytes(&byte, 1);
  // Any stored byte other than 0 reads as true; a bool never holds another value.
  value = byte != 0;
  return *this;
}

int CSerialStream::SaveToFile(const CFilePath& file) {
  m_file = CFilePath();
  return WriteWholeFile(file, m_bytes.data(), m_bytes.size());
}

int CSerialStream::LoadFromFile(const CFilePath& file, bool plainFirst, unsigned maxBytes) {
  m_file = file;
  CFileReader reader;
  const int code = reader.Open(file, plainFirst, maxBytes);
  if (code != 0) return code;
  m_bytes.assign(reader.GetData(), reader.GetData() + reader.GetSize());
  // New bytes bring a fresh allowance for ClaimElementRoom; a failed open has already returned and
  // leaves the old claims standing with the old bytes.
  m_claimedBytes = 0;
  return 0;
}

void CSerialStream::LoadFromBytes(const char* data, size_t size, const CFilePath& source) {
  m_file = source;
  m_bytes.assign(data, data + size);
  m_claimedBytes = 0;
}

uint32_t CSerialStream::ClaimElementRoom(uint32_t count, unsigned minBytes) {
  if (m_writing || minBytes == 0) return 0;
  // Claims count against the whole size, not the unread part. With 100 bytes loaded, a claim of
  // 1000 elements of 8 bytes gets 12 and uses up 96; a following claim of 4-byte elements gets 1,
  // and the next gets 0.
  const size_t unclaimed = m_bytes.size() > m_claimedBytes ? m_bytes.size() - m_claimedBytes : 0;
  const uint32_t room = uint32_t(std::min<size_t>(count, unclaimed / minBytes));
  m_claimedBytes += size_t(room) * minBytes;
  return room;
}

void CSerialStream::ThrowReadError() const {
  throw CException_IO(ShiftJisFromUtf8("ファイルの読み込みに失敗しました\n") + m_file.GetName());
}

int CSerialStream::WriteWholeFile(const CFilePath& file, const void* data, size_t n) {
  // Refused before the file system is touched, which is what keeps the earlier file.
  if (n > kMaxStoredFileBytes) {
    ReportSaveError(kSaveSourceFileId, 72, unsigned(EFBIG), file);
    return 2;
  }
  int error = 0;
  const int result = ReplaceFileAtomically(OsPathOf(file), data, n, error);
  if (result == 1) ReportSaveError(kSaveSourceFileId, 60, unsigned(error), file);
  if (result == 2) ReportSaveError(kSaveSourceFileId, 72, unsigned(error), file);
  // Only a completed replacement clears the failed-save record; result 3 goes back to the caller
  // with neither a report nor a clearing here.
  if (result == 0) ForgetFailedSave(file);
  return result;
}
