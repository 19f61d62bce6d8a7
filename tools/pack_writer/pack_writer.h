#pragma once
// Builds pack archives (versions 4 and 5) for the engine's reader: members are keyed by the MD5 of
// their lower-cased Shift-JIS file name, their head is XORed with the member's keystream, and they
// are stored plain or LZSS-compressed. Members that the engine streams (sounds, pictures, raster
// fonts) are best stored plain: a stream reads a stored member in place, a compressed one only
// after expanding it whole.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/pack_scramble.h"

// A member the writer refuses: empty or duplicate name, an archive beyond 4 GiB, a version other
// than 4 or 5, an archive name longer than 255 bytes.
class CPackWriterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CPackWriter {
 public:
  explicit CPackWriter(int version);
  CPackWriter(int version, const CPackScramble& parameters);

  // name: the member's file name in Shift-JIS, without folder. With compress set the member is
  // stored LZSS-compressed when that makes it smaller; otherwise (and always for an empty member)
  // it is stored plain. Names that differ only in the case of ASCII letters are one member.
  void AddMember(const std::string& name, const std::string& bytes, bool compress);

  // The archive's bytes; archiveFileName is its own file name with extension ("System.dat").
  std::string Build(const std::string& archiveFileName) const;

  size_t GetMemberCount() const { return m_members.size(); }
  // Stored (after compression) and original sizes of member i, in the order added.
  uint32_t GetStoredSize(size_t i) const { return uint32_t(m_members[i].stored.size()); }
  uint32_t GetOriginalSize(size_t i) const { return m_members[i].originalSize; }

 private:
  struct CMember {
    std::string lowerName;
    std::string stored;  // compressed or plain, not yet scrambled
    uint32_t originalSize;
  };

  int m_version;
  CPackScramble m_parameters;
  std::vector<CMember> m_members;
};

// True for members the engine reads as streams: Ogg, RIFF (WAVE, AVI), PNG and raster-font data,
// known by their first bytes or by their extension.
bool IsStreamedMember(const std::string& name, const std::string& bytes);

// What PackFolder did.
struct CPackFolderReport {
  std::vector<std::string> packed;   // UTF-8 names of the members
  std::vector<std::string> skipped;  // UTF-8 names of subfolders and other non-files
};

// Packs every regular file directly inside the folder (an OS path) into the archive at
// outputPath, named after the folder + ".dat" inside; subfolders are separate archives and are
// skipped. Streamed members are stored plain, the rest compressed. The archive is written to a
// temporary file and renamed over outputPath. Throws CPackWriterError with a message on failure.
CPackFolderReport PackFolder(const std::string& folder, int version, const std::string& outputPath);
// The archive path beside a folder: "<folder>.dat".
std::string ArchivePathForFolder(const std::string& folder);
