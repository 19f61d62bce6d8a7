#pragma once
// Reading of pack archives: each data folder of the game ships as one file named after the folder
// with the extension ".dat", lying beside it. Members are found by the MD5 of their lower-cased
// file name, their first kPackHeadLength bytes are XORed with a keystream derived from that name,
// and they are LZSS-expanded when stored compressed. Versions 4 and 5 share the layout and differ
// in their scrambling. The archive file is found case-insensitively on disk; its lower-cased
// absolute name is only the key of the process-wide index caches.
//
// Layout (little-endian 32-bit words): "VornPack", version, name length n (at most 255), the
// archive's own file name (n bytes, scrambled), entry count, 32-byte entries (each scrambled on its
// own), then member data anywhere after.

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "foundation/file_path.h"
#include "foundation/pack_scramble.h"

inline constexpr char kPackMagic[8] = {'V', 'o', 'r', 'n', 'P', 'a', 'c', 'k'};
inline constexpr unsigned kPackMaxNameLength = 255;
inline constexpr unsigned kPackEntrySize = 32;

// One index entry after unscrambling.
struct CPackEntry {
  unsigned char digest[16];  // MD5 of the lower-cased member file name
  uint32_t offset;           // of the member's data from the start of the archive file
  uint32_t storedSize;
  uint32_t originalSize;  // differs from storedSize when the member is LZSS-compressed
  uint32_t reserved;
};

// The keystream of one member's head, built on first use (flag byte, then the stream).
struct CPackKeystream {
  unsigned char built = 0;
  unsigned char bytes[kPackHeadLength];
};
static_assert(sizeof(CPackKeystream) == 1 + kPackHeadLength);

// Loader codes of LoadIndexV4 / LoadIndexV5.
enum PackLoaderCode {
  kPackLoadDone = 0,
  kPackOpenFailed = 1,
  kPackMagicUnreadable = 2,
  kPackMagicDiffers = 3,
  kPackVersionUnreadable = 4,
  kPackVersionDiffers = 5,
  kPackNameLengthUnreadable = 6,  // also a stored name longer than 255 bytes
  kPackNameUnreadable = 7,
  kPackNameDiffers = 8,  // the archive was renamed
  kPackCountUnreadable = 9,
  kPackEntryUnreadable = 10,
};

// Result codes of the member operations: 0 done; 2 the index is missing after loading; 3 no such
// member; 4 the archive cannot be opened; 5 a seek or read failure (also an entry that lies
// outside the archive or whose sizes cannot be right); 6 (kPackMemberNoMemory) the memory for the
// member's bytes cannot be had; a loader failure c gives 100 + c (whole reads), 200 + c
// (streams). FindMember answers 0, 512, 768 or 256 + c.
inline constexpr int kPackMemberNoMemory = 6;
class CPackArchive {
 public:
  using Index = std::map<std::string, CPackEntry>;  // DigestToHex of the digest -> entry

  static int LoadIndexV4(const CFilePath& archive) { return LoadIndex(4, archive); }
  static int LoadIndexV5(const CFilePath& archive) { return LoadIndex(5, archive); }

  // The whole member, unscrambled and expanded, with a NUL after its last byte; size is the
  // original size.
  static int ReadMemberV4(const CFilePath& member, std::unique_ptr<char[]>& data, unsigned& size) {
    return ReadMember(4, member, data, size);
  }
  static int ReadMemberV5(const CFilePath& member, std::unique_ptr<char[]>& data, unsigned& size) {
    return ReadMember(5, member, data, size);
  }

  // A stored member: the archive opened for reading and positioned at the member (base), whose
  // bytes are read in place and whose head must be unscrambled (scrambled). A compressed member:
  // no stream, its bytes expanded whole in `expanded` (as ReadMember gives them, nothing to
  // unscramble). size is the original size.
  static int OpenMemberStreamV4(const CFilePath& member, FILE*& stream, unsigned& base,
                                unsigned& size, bool& scrambled,
                                std::unique_ptr<char[]>& expanded) {
    return OpenMemberStream(4, member, stream, base, size, scrambled, expanded);
  }
  static int OpenMemberStreamV5(const CFilePath& member, FILE*& stream, unsigned& base,
                                unsigned& size, bool& scrambled,
                                std::unique_ptr<char[]>& expanded) {
    return OpenMemberStream(5, member, stream, base, size, scrambled, expanded);
  }

  static int FindMemberV4(const CFilePath& member) { return FindMember(4, member); }
  static int FindMemberV5(const CFilePath& member) { return FindMember(5, member); }
  static bool MemberExistsV4(const CFilePath& member) { return FindMember(4, member) == 0; }
  static bool MemberExistsV5(const CFilePath& member) { return FindMember(5, member) == 0; }

  // Unscrambles the part of a streamed read of n bytes at member `position` that lies in the
  // head, building the keystream first when it is not built yet.
  static void UnscrambleHeadV4(const CFilePath& member, unsigned position, char* bytes, unsigned n,
                               CPackKeystream& keystream) {
    UnscrambleHead(4, member, position, bytes, n, keystream);
  }
  static void UnscrambleHeadV5(const CFilePath& member, unsigned position, char* bytes, unsigned n,
                               CPackKeystream& keystream) {
    UnscrambleHead(5, member, position, bytes, n, keystream);
  }

  static int LoadIndex(int version, const CFilePath& archive);
  static int ReadMember(int version, const CFilePath& member, std::unique_ptr<char[]>& data,
                        unsigned& size);
  static int OpenMemberStream(int version, const CFilePath& member, FILE*& stream, unsigned& base,
                              unsigned& size, bool& scrambled, std::unique_ptr<char[]>& expanded);
  static int FindMember(int version, const CFilePath& member);
  static void UnscrambleHead(int version, const CFilePath& member, unsigned position, char* bytes,
                             unsigned n, CPackKeystream& keystream);

  // A copy of the cached index of an archive (by its lower-cased absolute name); false when it
  // is not cached. For tools and tests.
  static bool CopyIndex(int version, const std::string& archiveLowerName, Index& out);
  // Reads one entry's data from an open archive file of `fileSize` bytes: checks the entry against
  // the file, reads, unscrambles with `keystream` and expands. 0, 5 or kPackMemberNoMemory.
  static int ReadEntry(FILE* archive, uint64_t fileSize, const CPackEntry& entry,
                       const CPackKeystream& keystream, std::unique_ptr<char[]>& data);
  // Empties both index caches (tests and fuzzers that rewrite one archive path).
  static void ForgetIndexes();
};

// The archive that holds `member`: its folder's absolute name + ".dat".
std::string PackArchiveName(const CFilePath& member);
// The lookup key of a member: the digest of its lower-cased file name (from a fresh context).
void PackMemberDigest(const std::string& lowerFileName, unsigned char digest[16]);
// The member's keystream (lower-cased file name) for one version and its parameters.
void BuildPackKeystream(int version, const std::string& lowerFileName,
                        const CPackScramble& parameters, CPackKeystream& keystream);
// XORs the bytes of a buffer that starts at member `position` for the positions below the head.
void XorKeystream(char* bytes, unsigned position, unsigned n, const CPackKeystream& keystream);
