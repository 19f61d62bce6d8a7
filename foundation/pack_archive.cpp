/*
 * Finds and reads members of pack archives. A member's directory names the archive, and the MD5
 * digest of its lower-case file name is its key in that archive's index. Lookup does this for
 * finding, reading and streaming alike, calling LoadIndex when the index is not yet in the
 * process-wide cache, which one mutex guards. The data is then read from the archive, with a
 * keystream derived from the file name XORed over the member's first bytes and LZSS expansion
 * where the two sizes differ.
 */
#include "foundation/pack_archive.h"

#include <sys/stat.h>

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/lzss.h"
#include "foundation/md5.h"

namespace {

// Member operations add these to a loader code.
constexpr int kReadLoaderOffset = 100;
// A loader code c comes out as 100 + c from ReadMember, 200 + c from OpenMemberStream and 256 + c
// from FindMember, so one number shows both the operation and the cause.
constexpr int kStreamLoaderOffset = 200;
constexpr int kFindLoaderOffset = 256;
constexpr int kFindIndexMissing = 512;
constexpr int kFindNoMember = 768;

constexpr int kIndexMissing = 2;
constexpr int kNoMember = 3;
constexpr int kCannotOpen = 4;
constexpr int kReadFailed = 5;
static_assert(kPackMemberNoMemory != kReadFailed);

struct CIndexCaches {
  std::mutex mutex;
  std::map<std::string, CPackArchive::Index> byArchive[2];  // versions 4 and 5
};

CIndexCaches& Caches() {
  static CIndexCaches* caches = new CIndexCaches;  // lives until the process ends
  return *caches;
}

// The caller must hold the cache mutex for as long as it uses the returned map. A version other
// than 4 lands in the second slot.
std::map<std::string, CPackArchive::Index>& CacheOf(int version) {
  return Caches().byArchive[version == 4 ? 0 : 1];
}

struct CFileCloser {
  void operator()(FILE* stream) const { std::fclose(stream); }
};
using CFileHandle = std::unique_ptr<FILE, CFileCloser>;

bool ReadExactly(FILE* stream, void* out, size_t n) {
  return n == 0 || std::fread(out, 1, n, stream) == n;
}

bool ReadWord(FILE* stream, uint32_t& word) {
  unsigned char bytes[4];
  if (!ReadExactly(stream, bytes, 4)) return false;
  word = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
         uint32_t(bytes[3]) << 24;
  return true;
}

uint32_t WordAt(const unsigned char* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
         uint32_t(bytes[3]) << 24;
}

std::string LowerFileName(const CFilePath& member) {
  std::string name = member.GetFileName();
  ToLowerSjis(name);
  return name;
}

bool FileSizeOf(FILE* stream, uint64_t& size) {
  struct stat status;
  if (fstat(fileno(stream), &status) != 0) return false;
  size = uint64_t(status.st_size);
  return true;
}

// The outcome of finding a member: its entry, or where the search stopped.
struct CLookup {
  int code = 0;        // 0 found, kIndexMissing, kNoMember, or -1 for a loader failure
  int loaderCode = 0;  // with code -1
  CPackEntry entry{};
  CFilePath archive;
  std::string lowerFileName;
};

CLookup Lookup(int version, const CFilePath& member) {
  CLookup result;
  result.archive = CFilePath(PackArchiveName(member));
  const std::string& key = result.archive.GetLowerName();
  bool cached;
  {
    // The lock is dropped before LoadIndex, which takes the same non-recursive mutex to store its
    // result. Two threads may therefore load one archive at the same time; the later store
    // replaces the earlier.
    std::lock_guard lock(Caches().mutex);
    cached = CacheOf(version).count(key) != 0;
  }
  if (!cached) {
    const int loaded = CPackArchive::LoadIndex(version, result.archive);
    // These two failures come after the header was accepted, and LoadIndex has cached the entries
    // it got, so the search goes on. Earlier failures cache nothing, so the next lookup opens the
    // archive again.
    if (loaded != kPackLoadDone && loaded != kPackCountUnreadable &&
        loaded != kPackEntryUnreadable) {
      result.code = -1;
      result.loaderCode = loaded;
      return result;
    }
  }
  result.lowerFileName = LowerFileName(member);
  std::lock_guard lock(Caches().mutex);
  const auto archive = CacheOf(version).find(key);
  // Reached when ForgetIndexes empties the cache between the check or load above and this lock.
  if (archive == CacheOf(version).end()) {
    result.code = kIndexMissing;
    return result;
  }
  // No member has an empty name; its digest is not looked for.
  if (result.lowerFileName.empty()) {
    result.code = kNoMember;
    return result;
  }
  unsigned char digest[16];
  PackMemberDigest(result.lowerFileName, digest);
  const auto entry = archive->second.find(DigestToHex(digest));
  if (entry == archive->second.end()) {
    result.code = kNoMember;
    return result;
  }
  // Copied under the lock, so the result stays valid when the cache is cleared or the index
  // replaced.
  result.entry = entry->second;
  return result;
}

}  // namespace

std::string PackArchiveName(const CFilePath& member) { return member.GetDirectory() + ".dat"; }

void PackMemberDigest(const std::string& lowerFileName, unsigned char digest[16]) {
  CMd5 md5;
  md5.HashBytes(lowerFileName.data(), lowerFileName.size());
  md5.GetDigest(digest);
}

void BuildPackKeystream(int version, const std::string& lowerFileName,
                        const CPackScramble& parameters, CPackKeystream& keystream) {
  CMd5 md5;
  if (version == 4) {
    // The context that produced the lookup key goes on to make the keystream.
    md5.HashBytes(lowerFileName.data(), lowerFileName.size());
    for (unsigned i = 0; i < kPackHeadDigests; ++i) {
      // Nothing is reset between rounds, so each 16-byte digest depends on the name and on all
      // rounds before it; the loop cannot be reordered or started midway.
      md5.HashBytes(&parameters.message, 1);
      md5.GetDigest(keystream.bytes + i * 16);
    }
  } else {
    const std::string reversed(lowerFileName.rbegin(), lowerFileName.rend());
    const size_t length = reversed.size();
    for (unsigned i = 0; i < kPackHeadDigests; ++i) {
      // The start moves one byte per round and wraps: for ab.x, reversed x.ba, the rounds take
      // x.ba, .ba, ba, a, then x.ba again. The context chains here too, so a repeated text still
      // continues from a new state. An empty name is skipped, since i % 0 is undefined.
      if (length > 0) md5.HashString(reversed.c_str() + i % length);
      md5.GetDigest(keystream.bytes + i * 16);
    }
  }
  keystream.built = 1;
}

void XorKeystream(char* bytes, unsigned position, unsigned n, const CPackKeystream& keystream) {
  if (position >= kPackHeadLength) return;
  // Clipped by subtraction, as position + n could wrap. With 4 head bytes left and n = 10, 4 bytes
  // change and the other 6 stay, since data past the head is not scrambled.
  const unsigned count = n < kPackHeadLength - position ? n : kPackHeadLength - position;
  for (unsigned i = 0; i < count; ++i) bytes[i] = char(bytes[i] ^ keystream.bytes[position + i]);
}

int CPackArchive::LoadIndex(int version, const CFilePath& archive) {
  CFileHandle file(std::fopen(OsPathOf(archive).c_str(), "rb"));
  if (!file) return kPackOpenFailed;

  char magic[8];
  if (!ReadExactly(file.get(), magic, sizeof magic)) return kPackMagicUnreadable;
  if (std::memcmp(magic, kPackMagic, sizeof magic) != 0) return kPackMagicDiffers;
  uint32_t storedVersion;
  if (!ReadWord(file.get(), storedVersion)) return kPackVersionUnreadable;
  if (storedVersion != uint32_t(version)) return kPackVersionDiffers;

  // The stored name is the archive's own file name with its extension.
  const CPackScramble parameters = GetPackScramble(version);
  uint32_t nameLength;
  if (!ReadWord(file.get(), nameLength) || nameLength > kPackMaxNameLength)
    return kPackNameLengthUnreadable;
  // The spare zero byte ends the text even when the name has the full kPackMaxNameLength bytes.
  unsigned char storedName[kPackMaxNameLength + 1] = {};
  if (!ReadExactly(file.get(), storedName, nameLength)) return kPackNameUnreadable;
  UnscrambleWords(storedName, nameLength, parameters.nameKey, parameters);
  std::string stored(reinterpret_cast<const char*>(storedName));
  std::string expected = archive.GetFileName();
  ToLowerSjis(stored);
  ToLowerSjis(expected);
  // Both sides are in lower case, so an archive renamed on disk is refused unless only the letter
  // case changed.
  if (stored != expected) return kPackNameDiffers;

  // From here the archive stays cached, with the entries read before any failure.
  Index index;
  int result = kPackLoadDone;
  uint32_t count;
  if (!ReadWord(file.get(), count)) {
    result = kPackCountUnreadable;
  } else {
    for (uint32_t i = 0; i < count; ++i) {
      unsigned char bytes[kPackEntrySize];
      if (!ReadExactly(file.get(), bytes, sizeof bytes)) {
        result = kPackEntryUnreadable;
        break;
      }
      UnscrambleWords(bytes, sizeof bytes, parameters.entryKey, parameters);
      CPackEntry entry;
      std::memcpy(entry.digest, bytes, 16);
      entry.offset = WordAt(bytes + 16);
      entry.storedSize = WordAt(bytes + 20);
      entry.originalSize = WordAt(bytes + 24);
      entry.reserved = WordAt(bytes + 28);
      // Of two entries with the same digest, the later one stays in the index.
      index[DigestToHex(entry.digest)] = entry;
    }
  }
  std::lock_guard lock(Caches().mutex);
  CacheOf(version)[archive.GetLowerName()] = std::move(index);
  return result;
}

int CPackArchive::FindMember(int version, const CFilePath& member) {
  const CLookup lookup = Lookup(version, member);
  if (lookup.code == -1) return kFindLoaderOffset + lookup.loaderCode;
  if (lookup.code == kIndexMissing) return kFindIndexMissing;
  if (lookup.code == kNoMember) return kFindNoMember;
  return 0;
}

int CPackArchive::ReadEntry(FILE* archive, uint64_t fileSize, const CPackEntry& entry,
                            const CPackKeystream& keystream, std::unique_ptr<char[]>& data) {
  // An entry must lie inside the archive, and a compressed one cannot expand without bound.
  const bool compressed = entry.storedSize != entry.originalSize;
  // Summed in 64 bits: offset 0xfffffff0 with size 0x20 would wrap to 0x10 in 32 bits and pass.
  if (uint64_t(entry.offset) + entry.storedSize > fileSize) return kReadFailed;
  if (compressed && entry.originalSize > LzssMaxExpansion(entry.storedSize)) return kReadFailed;
  if (fseeko(archive, off_t(entry.offset), SEEK_SET) != 0) return kReadFailed;

  // The extra byte holds a NUL after the member, so text can be used as a C string, and even an
  // empty member gets a buffer.
  std::unique_ptr<char[]> result(new (std::nothrow) char[size_t(entry.originalSize) + 1]);
  if (!result) return kPackMemberNoMemory;
  result[entry.originalSize] = '\0';
  if (!compressed) {
    if (!ReadExactly(archive, result.get(), entry.storedSize)) return kReadFailed;
    XorKeystream(result.get(), 0, entry.storedSize, keystream);
  } else {
    std::unique_ptr<char[]> stored(new (std::nothrow) char[size_t(entry.storedSize) + 1]);
    if (!stored) return kPackMemberNoMemory;
    if (!ReadExactly(archive, stored.get(), entry.storedSize)) return kReadFailed;
    // The keystream covers the stored form, so it must come off before the decoder sees the bytes.
    XorKeystream(stored.get(), 0, entry.storedSize, keystream);
    const LzssResult expanded = LzssDecode(reinterpret_cast<const unsigned char*>(stored.get()),
                                           entry.storedSize, result.get(), entry.originalSize);
    if (expanded == kLzssTruncated) return kReadFailed;
  }
  // Handed over only after every step succeeded, so a failed call leaves the caller's data as it
  // was.
  data = std::move(result);
  return 0;
}

namespace {

// The whole member that lookup found, unscrambled and expanded (CPackArchive::ReadMember).
int ReadFoundMember(int version, const CLookup& lookup, std::unique_ptr<char[]>& data) {
  FILE* raw = std::fopen(OsPathOf(lookup.archive).c_str(), "rb");
  if (raw == nullptr) return kCannotOpen;
  CFileHandle file(raw);
  uint64_t fileSize;
  if (!FileSizeOf(raw, fileSize)) return kReadFailed;
  CPackKeystream keystream;
  BuildPackKeystream(version, lookup.lowerFileName, GetPackScramble(version), keystream);
  std::unique_ptr<char[]> result;
  const int read = CPackArchive::ReadEntry(raw, fileSize, lookup.entry, keystream, result);
  if (read != 0) return read;
  // The handle gives up ownership first, so the stream is closed once, and a failed close is
  // reported before data is handed over.
  if (std::fclose(file.release()) != 0) return kReadFailed;
  data = std::move(result);
  return 0;
}

}  // namespace

int CPackArchive::ReadMember(int version, const CFilePath& member, std::unique_ptr<char[]>& data,
                             unsigned& size) {
  const CLookup lookup = Lookup(version, member);
  if (lookup.code == -1) return kReadLoaderOffset + lookup.loaderCode;
  if (lookup.code != 0) return lookup.code;
  const int read = ReadFoundMember(version, lookup, data);
  if (read != 0) return read;
  size = lookup.entry.originalSize;
  return 0;
}

int CPackArchive::OpenMemberStream(int version, const CFilePath& member, FILE*& stream,
                                   unsigned& base, unsigned& size, bool& scrambled,
                                   std::unique_ptr<char[]>& expanded) {
  const CLookup lookup = Lookup(version, member);
  if (lookup.code == -1) return kStreamLoaderOffset + lookup.loaderCode;
  if (lookup.code != 0) return lookup.code;

  // Compressed bytes mean nothing before they are expanded, and an expansion cannot start at
  // any offset: such a member is read whole.
  if (lookup.entry.storedSize != lookup.entry.originalSize) {
    const int read = ReadFoundMember(version, lookup, expanded);
    if (read != 0) return read;
    // A null stream tells the caller to read from expanded, which already holds plain bytes; hence
    // scrambled is false.
    stream = nullptr;
    base = 0;
    size = lookup.entry.originalSize;
    scrambled = false;
    return 0;
  }

  FILE* raw = OpenFileStream(lookup.archive, "rb");
  if (raw == nullptr) return kCannotOpen;
  CFileHandle file(raw);
  // A stored member is read in place: its bytes from its offset.
  uint64_t fileSize;
  if (!FileSizeOf(raw, fileSize) ||
      uint64_t(lookup.entry.offset) + lookup.entry.originalSize > fileSize ||
      fseeko(raw, off_t(lookup.entry.offset), SEEK_SET) != 0)
    return kReadFailed;
  stream = file.release();
  base = lookup.entry.offset;
  size = lookup.entry.originalSize;
  // The stream yields raw archive bytes, so the caller has to pass what it reads to
  // UnscrambleHead, with positions counted from base. The caller now also owns the stream.
  scrambled = true;
  return 0;
}

void CPackArchive::UnscrambleHead(int version, const CFilePath& member, unsigned position,
                                  char* bytes, unsigned n, CPackKeystream& keystream) {
  if (position >= kPackHeadLength) return;
  // Built on the first read that touches the head and reused after that. The keystream object must
  // stay with one version and member, as nothing here checks which name it was built from.
  if (!keystream.built)
    BuildPackKeystream(version, LowerFileName(member), GetPackScramble(version), keystream);
  XorKeystream(bytes, position, n, keystream);
}

// Hands out a copy that later cache changes do not touch. It does not load anything: an archive
// not yet cached gives false and leaves out alone.
bool CPackArchive::CopyIndex(int version, const std::string& archiveLowerName, Index& out) {
  std::lock_guard lock(Caches().mutex);
  const auto found = CacheOf(version).find(archiveLowerName);
  if (found == CacheOf(version).end()) return false;
  out = found->second;
  return true;
}

// Later lookups load their archives again; entries already copied out by Lookup or CopyIndex are
// not affected.
void CPackArchive::ForgetIndexes() {
  std::lock_guard lock(Caches().mutex);
  CacheOf(4).clear();
  CacheOf(5).clear();
}
