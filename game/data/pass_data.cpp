/*
 * Keeps an index of the script positions already reached and carries it to and from a scrambled
 * file. Lookups and marks walk the same four nested levels, which Serialize moves as nested
 * counted lists. SerializeFile wraps that body in a header, and Save and Load connect it to a file
 * on disk. New marks raise the change flag; clearing the record or a successful save lowers it.
 */
#include "game/data/pass_data.h"

#include <cstring>
#include <vector>

#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/serial_stream.h"
#include "game/data/player_scramblers.h"
#include "script/values/script_position.h"

namespace {

constexpr char kPassMagic[8] = {'P', 'a', 's', 's', 'D', 'a', 't', 'a'};
constexpr uint32_t kPassVersion = 101;

// The fewest bytes an element of each level takes in a well-formed body: a name's NUL or an
// integer, and the count of the level below.
constexpr unsigned kMinFileBytes = 1 + 4;
constexpr unsigned kMinBlockBytes = 4 + 4;
constexpr unsigned kMinLabelBytes = 1 + 4;
constexpr unsigned kMinPointBytes = 4;

// The most elements (files, blocks, labels and points together) a stored record may hold, and
// the largest file read: far beyond the pass points of any game, so that a damaged record cannot
// make every start cost gigabytes and minutes.
constexpr uint64_t kMaxStoredElements = 1u << 19;
constexpr unsigned kMaxPassFileBytes = 16u << 20;

// Writing: the map's size. Reading: the stored count, refused (CException_IO) when the data left
// cannot hold that many elements.
template <class Container>
uint32_t TransferCount(CSerialStream& stream, const Container& container, unsigned minBytes) {
  uint32_t count = static_cast<uint32_t>(container.size());
  stream.Transfer(count);
  // For example, a stored count of 1000 labels at 5 bytes or more each needs at least 5000 bytes
  // left; with fewer, the read fails before the caller's loop creates an element.
  if (!stream.IsWriting() && stream.ClaimElementRoom(count, minBytes) < count)
    stream.ThrowReadError();
  return count;
}

}  // namespace

// Uses find at each level, since indexing a map would insert empty levels for positions that were
// merely asked about.
bool CPassData::IsPassed(const CScriptPosition& position) const {
  const auto file = m_files.find(position.file.GetFullPath());
  if (file == m_files.end()) return false;
  const auto block = file->second.find(position.version);
  if (block == file->second.end()) return false;
  const auto label = block->second.find(position.label);
  return label != block->second.end() && label->second.count(position.statement) != 0;
}

void CPassData::MarkPassed(const CScriptPosition& position) {
  // Indexing creates the missing levels on the way down. The insertion reports true only for a new
  // statement, so marking a known point leaves the change flag alone.
  if (m_files[position.file.GetFullPath()][position.version][position.label]
          .insert(position.statement)
          .second)
    m_changed = true;
}

void CPassData::Serialize(CSerialStream& stream) {
  if (stream.IsWriting()) {
    TransferCount(stream, m_files, kMinFileBytes);
    for (auto& [name, blocks] : m_files) {
      // Map keys are const, while the stream's transfer calls take a variable they could also
      // fill, so a copy is passed.
      std::string key = name;
      stream.TransferString(key);
      TransferCount(stream, blocks, kMinBlockBytes);
      for (auto& [first, labels] : blocks) {
        int32_t number = first;
        stream.Transfer(number);
        TransferCount(stream, labels, kMinLabelBytes);
        for (auto& [label, points] : labels) {
          std::string text = label;
          stream.TransferString(text);
          TransferCount(stream, points, kMinPointBytes);
          for (int32_t point : points) stream.Transfer(point);
        }
      }
    }
    // The change flag stays as it is here, because bytes in a stream are not yet a file; Save
    // lowers it.
    return;
  }
  Clear();
  uint64_t elements = 0;
  // The total runs across all four levels and is checked before each loop. Two labels claiming
  // 300000 points each reach 600000, past the limit of 524288, so the second is refused before its
  // points are read. 64 bits keep the sum of 32-bit counts from wrapping.
  const auto readCount = [&stream, &elements](const auto& container, unsigned minBytes) {
    const uint32_t count = TransferCount(stream, container, minBytes);
    elements += count;
    if (elements > kMaxStoredElements) stream.ThrowReadError();
    return count;
  };
  const uint32_t files = readCount(m_files, kMinFileBytes);
  for (uint32_t f = 0; f < files; ++f) {
    std::string name;
    stream.TransferString(name);
    // A name stored twice reaches the same map again, so its contents merge; the inner levels
    // behave alike.
    Blocks& blocks = m_files[name];
    const uint32_t blockCount = readCount(blocks, kMinBlockBytes);
    for (uint32_t b = 0; b < blockCount; ++b) {
      int32_t first = 0;
      stream.Transfer(first);
      Labels& labels = blocks[first];
      const uint32_t labelCount = readCount(labels, kMinLabelBytes);
      for (uint32_t l = 0; l < labelCount; ++l) {
        std::string label;
        stream.TransferString(label);
        std::set<int32_t>& points = labels[label];
        const uint32_t pointCount = readCount(points, kMinPointBytes);
        for (uint32_t p = 0; p < pointCount; ++p) {
          int32_t point = 0;
          stream.Transfer(point);
          points.insert(point);
        }
      }
    }
  }
}

int CPassData::SerializeFile(CSerialStream& stream) {
  if (stream.IsWriting()) {
    stream.WriteBytes(kPassMagic, sizeof kPassMagic);
    uint32_t version = kPassVersion;
    stream.Transfer(version);
    // The body is built in its own stream because its length and check value precede it in the
    // file and are known only once it is complete and scrambled.
    CSerialStream body(true);
    Serialize(body);
    std::vector<char> bytes = body.GetBytes();
    uint32_t check = ScramblePassageBytes(bytes.data(), bytes.size(), kPassageScrambleSeed);
    uint32_t length = static_cast<uint32_t>(bytes.size());
    stream.Transfer(length);
    stream.Transfer(check);
    stream.WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
    return 0;
  }
  Clear();
  try {
    char magic[sizeof kPassMagic];
    stream.TransferBytes(magic, sizeof magic);
    if (std::memcmp(magic, kPassMagic, sizeof kPassMagic) != 0) return kPassWrongMagic;
    uint32_t version = 0;
    stream.Transfer(version);
    if (version != kPassVersion) return kPassWrongVersion;
    uint32_t length = 0;
    uint32_t check = 0;
    stream.Transfer(length);
    stream.Transfer(check);
    const size_t start = static_cast<size_t>(stream.GetReadPosition());
    // The header takes 20 bytes, so a 120-byte file has room for a body of 100 and a length of 101
    // is refused. Subtracting avoids a sum that could wrap.
    if (stream.GetBytes().size() - start < length) return kPassTruncated;
    std::vector<char> bytes(stream.GetBytes().begin() + static_cast<ptrdiff_t>(start),
                            stream.GetBytes().begin() + static_cast<ptrdiff_t>(start + length));
    if (UnscramblePassageBytes(bytes.data(), bytes.size(), kPassageScrambleSeed) != check)
      return kPassWrongCheck;
    CSerialStream body(false);
    body.LoadFromBytes(bytes.data(), bytes.size(), CFilePath(kPassDataFile));
    Serialize(body);
  } catch (const CException_IO&) {
    // Parsing may have stopped halfway, so the part already read is dropped.
    Clear();
    return kPassTruncated;
  }
  return 0;
}

int CPassData::Save(const CFilePath& path) {
  CSerialStream stream(true);
  SerializeFile(stream);
  const int code = stream.SaveToFile(path);
  // After a failed write the flag stays raised, so HasChanged still asks for a save.
  if (code == 0) m_changed = false;
  return code;
}

int CPassData::Load(const CFilePath& path) {
  CSerialStream stream(false);
  // Returning before SerializeFile, which clears first, is what keeps the current record.
  if (stream.LoadFromFile(path, true, kMaxPassFileBytes) != 0) return kPassUnreadable;
  return SerializeFile(stream);
}

CPassData& PassData() {
  static CPassData* passData = new CPassData;  // lives until the process ends
  return *passData;
}

int SavePassData(int fileId, int line) {
  const CFilePath file(kPassDataFile);
  const int code = PassData().Save(file);
  if (code != 0) ReportSaveError(fileId, line, static_cast<unsigned>(code), file);
  return code;
}
