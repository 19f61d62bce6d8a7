/*
 * Gives one reading interface over plain files and pack members, and a writing one that goes
 * through a replacement file. Loaded or expanded bytes live in m_data and are walked by
 * m_readOffset; a file stream is instead seen as the window of m_size bytes starting at m_base, so
 * callers always work with positions inside the file or member. The stream calls choose between
 * the two by whether m_stream or m_data is set. Both ways of opening begin with Close, which also
 * commits a write still pending, and all state is put back in Release.
 */
#include "foundation/file_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/file_system.h"

namespace {

// Callers add offsets as long long, so a sum below zero or past 32 bits arrives here intact
// instead of wrapping.
unsigned Clamp(long long value, unsigned size) {
  if (value < 0) return 0;
  if (value > (long long)size) return size;
  return unsigned(value);
}

}  // namespace

CFileReader::CFileReader() = default;

CFileReader::~CFileReader() { Release(false); }

// A plain file that fails for whatever reason falls through to the packs, and of the two pack
// results only the version-4 code is reported, unless version 5 ran out of memory.
int CFileReader::Open(const CFilePath& file, bool plainFirst, unsigned maxSize) {
  Close();
  m_path = file;
  m_scrambled = false;
  if (plainFirst && ReadPlainFile(file, m_data, m_size, maxSize) == 0) {
    m_source = kSourcePlainFile;
    return 0;
  }
  const int fromV5 = CPackArchive::ReadMemberV5(file, m_data, m_size);
  if (fromV5 == 0) {
    m_source = kSourcePackV5;
  } else if (fromV5 == kPackMemberNoMemory) {
    // The member is there: trying the older archive would only hide why it was not read.
    return kReaderNoMemory;
  } else {
    const int code = CPackArchive::ReadMemberV4(file, m_data, m_size);
    if (code != 0) return kReaderPackCodeBase + code;
    m_source = kSourcePackV4;
  }
  // Only pack members get here, already loaded whole: the limit bounds what is kept, not what is
  // read.
  if (m_size > maxSize) {
    Close();
    return kReaderMemberTooLarge;
  }
  return 0;
}

// Comparing n with the bytes left avoids an overflowing sum: with size 10 and offset 8, a request
// for 4 copies 2.
unsigned CFileReader::Read(void* out, unsigned n) {
  if (!m_data || m_readOffset >= m_size) return 0;
  const unsigned count = n < m_size - m_readOffset ? n : m_size - m_readOffset;
  std::memcpy(out, m_data.get() + m_readOffset, count);
  m_readOffset += count;
  return count;
}

int CFileReader::Seek(int offset, int origin) {
  long long from = 0;
  if (origin == 1) from = m_readOffset;
  if (origin == 2) from = m_size;
  m_readOffset = Clamp(from + offset, m_size);
  return 0;
}

// Addresses are compared as integers because the pointer may lie outside the buffer; one before
// it, null included, gives offset 0.
void CFileReader::SetReadPointer(const char* position) {
  if (!m_data) return;
  const auto start = reinterpret_cast<uintptr_t>(m_data.get());
  const auto at = reinterpret_cast<uintptr_t>(position);
  m_readOffset = at < start ? 0 : Clamp((long long)(at - start), m_size);
}

int CFileReader::OpenStream(const CFilePath& file, const std::string& mode, bool plainFirst) {
  Close();
  m_path = file;
  m_scrambled = false;
  const bool writing = mode.find('w') != std::string::npos;
  const bool appending = mode.find('a') != std::string::npos;
  if (!writing && !appending) {
    if (plainFirst && OpenPlainStream(file, m_stream, m_base, m_size) == 0) {
      m_source = kSourcePlainFile;
    } else if (CPackArchive::OpenMemberStreamV5(file, m_stream, m_base, m_size, m_scrambled,
                                                m_data) == 0) {
      m_source = kSourcePackV5;
    } else {
      const int code =
          CPackArchive::OpenMemberStreamV4(file, m_stream, m_base, m_size, m_scrambled, m_data);
      if (code != 0) return kReaderPackCodeBase + code;
      m_source = kSourcePackV4;
    }
    // Close has dropped an own buffer, so each opened stream starts with a fresh one; a caller's
    // buffer is kept and reused.
    if (m_keystream == nullptr) {
      m_ownKeystream = std::make_unique<CPackKeystream>();
      m_keystream = m_ownKeystream.get();
    }
    return 0;
  }

  // Writing and appending replace the file only on Close, by way of a temporary file beside it
  // (which, for appending, starts as a copy of the file). The OS knows no text mode: line ends are
  // made by WriteString.
  m_textMode = mode.find('b') == std::string::npos;
  // This state lives across WriteString calls, so it must be reset for each file.
  m_lastWasCarriageReturn = false;
  m_writeFailed = false;
  auto replacement = std::make_unique<CReplacementFile>();
  if (replacement->Open(OsPathOf(file), appending) != 0) return kReaderCannotWrite;
  m_replacement = std::move(replacement);
  m_stream = m_replacement->GetStream();
  m_writing = true;
  m_appending = appending;
  m_size = 0;
  m_base = 0;
  return 0;
}

// With base 1000, size 50 and the stream at 1040, a request for 20 bytes has position 40 and reads
// 10. The position is taken before reading because unscrambling needs the member offset of the
// first byte.
unsigned CFileReader::ReadStream(char* out, unsigned n) {
  if (IsStreamInMemory()) return Read(out, n);
  if (m_stream == nullptr) return 0;
  const off_t at = ftello(m_stream);
  if (at < off_t(m_base)) return 0;
  const uint64_t position = uint64_t(at) - m_base;
  if (position >= m_size) return 0;
  const unsigned count = uint64_t(n) < m_size - position ? n : unsigned(m_size - position);
  // The bytes are read as one item, so a short read counts as a failure and returns 0, not a
  // partial count.
  if (count == 0 || std::fread(out, count, 1, m_stream) != 1) return 0;
  if (m_scrambled && m_keystream != nullptr)
    CPackArchive::UnscrambleHead(m_source, m_path, unsigned(position), out, count, *m_keystream);
  return count;
}

int CFileReader::SeekStream(int offset, int origin) {
  if (origin < 0 || origin > 2) return 0;
  if (IsStreamInMemory()) return Seek(offset, origin);
  if (m_stream == nullptr) return 0;
  long long from = 0;
  if (origin == 1) from = TellStream();
  if (origin == 2) from = m_size;
  // A file being written has no size to clamp to (m_size stays 0): it seeks where asked, and a
  // place before its start fails as fseek does.
  if (m_writing) {
    if (from + offset < 0) return -1;
    return fseeko(m_stream, off_t(from + offset), SEEK_SET);
  }
  // Clamping happens in member positions and the base is added afterwards: size 50, offset -10
  // from the end gives 40, which at base 1000 is 1040 in the archive.
  const unsigned target = Clamp(from + offset, m_size);
  return fseeko(m_stream, off_t(m_base) + off_t(target), SEEK_SET);
}

int CFileReader::TellStream() const {
  if (IsStreamInMemory()) return int(m_readOffset);
  if (m_stream == nullptr) return -1;
  return int(ftello(m_stream) - off_t(m_base));
}

// In text mode "a\nb" becomes "a\r\nb", while an existing "\r\n" stays, even when its two
// characters come in separate calls.
int CFileReader::WriteString(const std::string& text) {
  if (m_stream == nullptr || !m_writing) return kWriteNoStream;
  std::string out;
  if (m_textMode) {
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
      if (c == '\n' && !m_lastWasCarriageReturn) out += '\r';
      out += c;
      m_lastWasCarriageReturn = c == '\r';
    }
  }
  const std::string& bytes = m_textMode ? out : text;
  // An empty write must stop here: fwrite returns 0 for zero bytes, which would be taken for a
  // failure.
  if (bytes.empty()) return 0;
  // Appending writes at the end wherever a seek left the position, as "a" does.
  if ((m_appending && fseeko(m_stream, 0, SEEK_END) != 0) ||
      std::fwrite(bytes.data(), bytes.size(), 1, m_stream) != 1) {
    // The mark stays until the next open for writing, so later successful writes cannot make this
    // file commit.
    m_writeFailed = true;
    return kWriteFailed;
  }
  return 0;
}

// Only the pointer is kept, so the buffer must outlive its use here. Null hands the choice back:
// the next stream opened for reading makes its own.
void CFileReader::SetKeystreamBuffer(CPackKeystream* buffer) {
  m_ownKeystream.reset();
  m_keystream = buffer;
  m_callersKeystream = buffer != nullptr;
}

int CFileReader::Commit() {
  if (m_stream == nullptr || !m_writing) return EOF;
  return Close();
}

int CFileReader::Close() { return Release(true); }

int CFileReader::Release(bool keepWrite) {
  int result = 0;
  m_source = kSourcePlainFile;
  if (!m_callersKeystream) {
    m_ownKeystream.reset();
    m_keystream = nullptr;
  }
  // The replacement closes its own stream, so m_stream is cleared first; otherwise the fclose
  // below would close it a second time.
  if (m_replacement) {
    m_stream = nullptr;  // the replacement's own stream
    // A write that failed is never committed: the target keeps its earlier bytes.
    if (keepWrite) result = !m_writeFailed && m_replacement->Commit() == 0 ? 0 : EOF;
    m_replacement.reset();  // removes the temporary when it was not committed
  }
  if (m_stream != nullptr) {
    result = std::fclose(m_stream);
    m_stream = nullptr;
  }
  // m_path is left alone, so GetPath still names the last file after a close or a failed open.
  m_data.reset();
  m_size = 0;
  m_readOffset = 0;
  m_base = 0;
  m_scrambled = false;
  m_writing = false;
  m_appending = false;
  return result;
}
