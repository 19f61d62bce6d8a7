/*
 * Packs the regular files of a folder into one archive that is put together in memory. Members are
 * collected first, each kept plain or compressed; Build then lays out the header, the index and
 * the data in the order of adding. It scrambles copies, so the collected members stay as they were
 * and it can be called again. PackFolder drives the whole: it lists, sorts, converts names, adds
 * members and finally replaces the output file.
 */
#include "tools/pack_writer/pack_writer.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/lzss.h"
#include "foundation/md5.h"
#include "foundation/pack_archive.h"
#include "foundation/text_encoding.h"

namespace {

void PutWord(std::string& out, uint32_t word) {
  for (int i = 0; i < 4; ++i) out += char(uint8_t(word >> (8 * i)));
}

void PutWordAt(unsigned char* at, uint32_t word) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(word >> (8 * i));
}

bool StartsWith(const std::string& bytes, const char* magic, size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), magic, length) == 0;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw CPackWriterError("cannot open " + path + ": " + std::strerror(errno));
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Reaching the end of the file is normal here; bad() singles out a real read error.
  if (file.bad()) throw CPackWriterError("cannot read " + path);
  return bytes;
}

}  // namespace

CPackWriter::CPackWriter(int version) : CPackWriter(version, GetPackScramble(version)) {}

CPackWriter::CPackWriter(int version, const CPackScramble& parameters)
    : m_version(version), m_parameters(parameters) {
  if (version != 4 && version != 5) throw CPackWriterError("archive versions are 4 and 5");
}

void CPackWriter::AddMember(const std::string& name, const std::string& bytes, bool compress) {
  if (name.empty()) throw CPackWriterError("a member needs a name");
  // The byte search can also hit the trail byte of a double-byte character, such as 0x95 0x5C, so
  // a name is refused only when GetFilePart returns something different as well.
  if (name.find_first_of("\\/") != std::string::npos && GetFilePart(name) != name)
    throw CPackWriterError("a member name has no folder: " + name);
  if (bytes.size() >= 0xFFFFFFFFu) throw CPackWriterError("member too large: " + name);
  std::string lower = name;
  // The lower-cased name serves the duplicate check here and, in Build, both the digest and the
  // keystream, so all three must use the same form.
  ToLowerSjis(lower);
  for (const CMember& member : m_members)
    if (member.lowerName == lower) throw CPackWriterError("duplicate member: " + name);

  // The member starts out plain. Its original size is taken now, because stored may be replaced by
  // the compressed bytes below.
  CMember member{lower, bytes, uint32_t(bytes.size())};
  if (compress && !bytes.empty()) {
    std::string packed = LzssEncode(bytes.data(), bytes.size());
    // A stored size equal to the original size means "plain" to the reader.
    if (packed.size() < bytes.size()) member.stored = std::move(packed);
  }
  m_members.push_back(std::move(member));
}

std::string CPackWriter::Build(const std::string& archiveFileName) const {
  if (archiveFileName.empty() || archiveFileName.size() > kPackMaxNameLength)
    throw CPackWriterError("an archive name has 1 to 255 bytes");

  std::string out(kPackMagic, sizeof kPackMagic);
  PutWord(out, uint32_t(m_version));
  PutWord(out, uint32_t(archiveFileName.size()));
  // The length before it is written unscrambled; the name itself is scrambled in a copy.
  std::string name = archiveFileName;
  ScrambleWords(reinterpret_cast<unsigned char*>(name.data()), unsigned(name.size()),
                m_parameters.nameKey, m_parameters);
  out += name;
  PutWord(out, uint32_t(m_members.size()));

  const size_t indexAt = out.size();
  uint64_t offset = indexAt + uint64_t(kPackEntrySize) * m_members.size();
  // Reserves the index as zero bytes, so that entries can be copied into their slots while data is
  // appended behind them. From here on offset equals out.size() at the start of each member.
  out.resize(size_t(offset));
  for (size_t i = 0; i < m_members.size(); ++i) {
    const CMember& member = m_members[i];
    // The sum is made in 64 bits and cannot wrap; checking the member's end keeps the 32-bit casts
    // below exact.
    if (offset + member.stored.size() > 0xFFFFFFFFu)
      throw CPackWriterError("an archive holds at most 4 GiB");

    unsigned char entry[kPackEntrySize] = {};
    // The digest fills the first 16 bytes; offset, stored size and original size follow. The entry
    // is scrambled only once it is complete.
    PackMemberDigest(member.lowerName, entry);
    PutWordAt(entry + 16, uint32_t(offset));
    PutWordAt(entry + 20, uint32_t(member.stored.size()));
    PutWordAt(entry + 24, member.originalSize);
    ScrambleWords(entry, kPackEntrySize, m_parameters.entryKey, m_parameters);
    std::memcpy(out.data() + indexAt + i * kPackEntrySize, entry, kPackEntrySize);

    CPackKeystream keystream;
    BuildPackKeystream(m_version, member.lowerName, m_parameters, keystream);

    std::string data = member.stored;
    XorKeystream(data.data(), 0, unsigned(data.size()), keystream);
    out += data;
    offset += data.size();
  }
  return out;
}

bool IsStreamedMember(const std::string& name, const std::string& bytes) {
  static constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // Contents are tested before the extension, so Ogg data under any name counts as streamed.
  // Raster fonts are known by their first bytes alone.
  if (StartsWith(bytes, "OggS", 4) || StartsWith(bytes, "RIFF", 4) ||
      StartsWith(bytes, "RASTFONT", 8) ||
      StartsWith(bytes, reinterpret_cast<const char*>(kPngSignature), 8))
    return true;
  static const std::set<std::string> kStreamedExtensions = {"ogg", "wav", "avi", "png"};
  return kStreamedExtensions.count(GetExtensionPart(name)) != 0;
}

std::string ArchivePathForFolder(const std::string& folder) {
  // Trailing slashes go first, so "data/" gives "data.dat" rather than "data/.dat".
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path + ".dat";
}

CPackFolderReport PackFolder(const std::string& folder, int version,
                             const std::string& outputPath) {
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr)
    throw CPackWriterError("cannot list " + folder + ": " + std::strerror(errno));
  std::vector<std::string> names;
  CPackFolderReport report;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status;
    // stat follows links, so a link to a regular file is packed; an entry whose stat fails lands
    // in skipped.
    if (stat((folder + "/" + name).c_str(), &status) == 0 && S_ISREG(status.st_mode))
      names.push_back(name);
    else
      report.skipped.push_back(name);
  }
  closedir(listing);
  // readdir promises no order; sorting keeps the member order the same from run to run.
  std::sort(names.begin(), names.end());
  std::sort(report.skipped.begin(), report.skipped.end());

  CPackWriter writer(version);
  for (const std::string& name : names) {
    // Member names are Shift-JIS inside the archive; a name that has no Shift-JIS form is refused
    // rather than stored under a name the engine would never ask for.
    const std::string shiftJis = ShiftJisFromUtf8(name);
    if (Utf8FromShiftJis(shiftJis) != name)
      throw CPackWriterError("file name has no Shift-JIS form: " + name);
    const std::string bytes = ReadWholeFile(folder + "/" + name);
    writer.AddMember(shiftJis, bytes, !IsStreamedMember(shiftJis, bytes));
    report.packed.push_back(name);
  }

  std::string folderName = folder;
  while (folderName.size() > 1 && folderName.back() == '/') folderName.pop_back();
  // Without a slash find_last_of returns npos, and npos + 1 wraps to 0, which keeps the whole
  // name.
  folderName = folderName.substr(folderName.find_last_of('/') + 1);
  const std::string archive = writer.Build(ShiftJisFromUtf8(folderName + ".dat"));
  int error = 0;
  // The archive is complete before outputPath is touched, so a refused member leaves an existing
  // file as it was.
  if (ReplaceFileAtomically(outputPath, archive.data(), archive.size(), error) != 0)
    throw CPackWriterError("cannot write " + outputPath + ": " + std::strerror(error));
  return report;
}
