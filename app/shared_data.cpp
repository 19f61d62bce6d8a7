#include "app/shared_data.h"

#include <bit>
#include <cstring>
#include <vector>

#include "app/data_definitions.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/serial_stream.h"

namespace {

constexpr char kMagic[8] = {'S', 'h', 'a', 'r', 'D', 'a', 't', 'a'};
constexpr uint32_t kVersion = 100;
// The check word that opens the scrambled region: a key word that does not belong to the file
// makes the check word come out wrong.
constexpr uint32_t kCheckWord = 0x7E1A0D5Bu;
// Header: magic and version; the scrambled region follows; the key word ends the file.
constexpr size_t kHeaderBytes = 12;
constexpr size_t kKeyWordBytes = 4;

// The state after a byte whose plain value is `plain`.
uint32_t MixState(uint32_t state, uint8_t plain) {
  state = (state ^ plain) * 0x9E3779B1u;
  return std::rotl(state, 7) + 0x6D2B79F5u;
}

// The stored bytes of the variables.
std::vector<char> StoredBytes(const CVariableMap& variables) {
  CVariableMap copy = variables;
  CSerialStream stream(true);
  stream.Serialize(copy);
  return stream.GetBytes();
}

}  // namespace

uint32_t ScrambleBytes(char* data, size_t size, uint32_t seed) {
  uint32_t state = seed;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t plain = static_cast<uint8_t>(data[i]);
    data[i] = static_cast<char>(plain ^ static_cast<uint8_t>(state));
    state = MixState(state, plain);
  }
  return state;
}

uint32_t UnscrambleBytes(char* data, size_t size, uint32_t seed) {
  uint32_t state = seed;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t plain = static_cast<uint8_t>(data[i]) ^ static_cast<uint8_t>(state);
    data[i] = static_cast<char>(plain);
    state = MixState(state, plain);
  }
  return state;
}

void CSharedData::Reset() {
  m_timestamp = GetStoredLocalTime();
  m_current = DataDefinitions().GetShareDeclarations();
  m_saved = m_current;
}

int CSharedData::Load(const CFilePath& file) {
  CSerialStream header(false);
  if (header.LoadFromFile(file, true) != 0) return kShareUnreadable;
  Timestamp timestamp{};
  CVariableMap loaded;
  try {
    char magic[sizeof kMagic];
    header.TransferBytes(magic, sizeof magic);
    if (std::memcmp(magic, kMagic, sizeof kMagic) != 0) return kShareWrongMagic;
    uint32_t version = 0;
    header.Transfer(version);
    if (version != kVersion) return kShareWrongVersion;
    const size_t size = static_cast<size_t>(header.GetSize());
    if (size < kHeaderBytes + kKeyWordBytes) return kShareTruncated;

    std::vector<char> region(header.GetBytes().begin() + kHeaderBytes,
                             header.GetBytes().end() - kKeyWordBytes);
    uint32_t keyWord = 0;
    std::memcpy(&keyWord, header.GetBytes().data() + size - kKeyWordBytes, sizeof keyWord);
    UnscrambleBytes(region.data(), region.size(), keyWord);
    // The key word is also the check value of the body: the state that scrambling the plain
    // bytes with the fixed seed ends in. Any changed byte changes it.
    if (UnscrambleBytes(region.data(), region.size(), kShareScrambleSeed) != keyWord)
      return kShareWrongCheckWord;

    CSerialStream body(false);
    body.LoadFromBytes(region.data(), region.size(), file);
    uint32_t checkWord = 0;
    body.Transfer(checkWord);
    if (checkWord != kCheckWord) return kShareWrongCheckWord;
    for (int32_t& field : timestamp) body.Transfer(field);
    body.Serialize(loaded);
  } catch (const CException_IO&) {
    // The file ends early: the player is offered the reset like for any other damage.
    return kShareTruncated;
  }
  m_timestamp = timestamp;
  m_current = loaded;
  if (!m_current.HasSameDeclarations(DataDefinitions().GetShareDeclarations()))
    return kShareOtherDeclarations;
  m_saved = m_current;
  return 0;
}

int CSharedData::Save(const CFilePath& file) {
  CSerialStream stream(true);
  stream.WriteBytes(kMagic, sizeof kMagic);
  uint32_t version = kVersion;
  stream.Transfer(version);
  uint32_t checkWord = kCheckWord;
  stream.Transfer(checkWord);
  Timestamp timestamp = GetStoredLocalTime();
  for (int32_t& field : timestamp) stream.Transfer(field);
  stream.Serialize(m_current);

  std::vector<char> bytes = stream.GetBytes();
  char* region = bytes.data() + kHeaderBytes;
  const size_t regionSize = bytes.size() - kHeaderBytes;
  const uint32_t keyWord = ScrambleBytes(region, regionSize, kShareScrambleSeed);
  ScrambleBytes(region, regionSize, keyWord);
  bytes.resize(bytes.size() + kKeyWordBytes);
  std::memcpy(bytes.data() + bytes.size() - kKeyWordBytes, &keyWord, sizeof keyWord);

  m_timestamp = timestamp;
  const int result = CSerialStream::WriteWholeFile(file, bytes.data(), bytes.size());
  if (result == 0) m_saved = m_current;
  return result;
}

bool CSharedData::HasChanged() { return StoredBytes(m_current) != StoredBytes(m_saved); }

CSharedData& SharedData() {
  static CSharedData* sharedData = new CSharedData;  // lives until the process ends
  return *sharedData;
}
