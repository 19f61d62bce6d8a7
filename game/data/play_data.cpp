#include "game/data/play_data.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "app/data_definitions.h"
#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/file_reader.h"
#include "foundation/main_window_handle.h"
#include "foundation/serial_stream.h"
#include "game/data/player_scramblers.h"
#include "platform/message_queue.h"

namespace {

constexpr char kPlayDataMagic[8] = {'P', 'l', 'a', 'y', 'D', 'a', 't', 'a'};
constexpr uint32_t kPlayDataVersion = 106;

// Where a save that the reader would refuse is reported, before anything is written.
constexpr int kPlayDataFileId = 50028;
constexpr int kLineSaveBeyondLimits = 280;

// The fewest bytes a history entry (a title's NUL, the count of changed values, the log mark)
// and a return mark take.
constexpr unsigned kMinHistoryEntryBytes = 1 + 4 + 4;
constexpr unsigned kMinReturnMarkBytes = 4;

// The ranges of the stored save time's fields, in their order (a leap second included, daylight
// saving known, not known or unknown): a time outside them is no time the game wrote.
constexpr int32_t kSaveTimeRanges[9][2] = {{0, 60},          {0, 59}, {0, 23},  {1, 31}, {0, 11},
                                           {0, 9999 - 1900}, {0, 6},  {0, 365}, {-1, 1}};

// Drops the oldest elements of a list that has passed its bound, down to what is kept below it.
// Answers how many went.
template <typename T>
size_t DropOldestPast(std::vector<T>& list, uint32_t bound) {
  if (list.size() <= bound) return 0;
  const size_t dropped = list.size() - KeptBelowBound(bound);
  list.erase(list.begin(), list.begin() + static_cast<ptrdiff_t>(dropped));
  return dropped;
}

// An entry of the history in the stored form, either way: its title, its changed values and its
// log mark.
void TransferHistoryEntry(CSerialStream& stream, CSceneHistoryEntry& entry) {
  stream.TransferString(entry.title);
  stream.Serialize(entry.changedValues);
  stream.Transfer(entry.logMark);
}

size_t StoredBytesOf(CSceneHistoryEntry& entry) {
  CSerialStream stream(true);
  TransferHistoryEntry(stream, entry);
  return stream.GetBytes().size();
}

bool IsStoredTime(const CStoredTime& time) {
  for (size_t i = 0; i < time.size(); ++i) {
    if (time[i] < kSaveTimeRanges[i][0] || time[i] > kSaveTimeRanges[i][1]) return false;
  }
  return true;
}

// Appends the section to the file's bytes: its length, its check value and its bytes, scrambled
// twice in place in the file.
void AppendSection(std::vector<char>& file, const std::vector<char>& plain) {
  const size_t start = file.size();
  file.resize(start + 2 * sizeof(uint32_t) + plain.size());
  char* bytes = file.data() + start + 2 * sizeof(uint32_t);
  if (!plain.empty()) std::memcpy(bytes, plain.data(), plain.size());
  const uint32_t check = ScrambleSaveSection(bytes, plain.size());
  const uint32_t length = static_cast<uint32_t>(plain.size());
  std::memcpy(file.data() + start, &length, sizeof length);
  std::memcpy(file.data() + start + sizeof length, &check, sizeof check);
}

// The bytes of a save file as read, taken from the front; the read's own copy, so that each
// section is unscrambled where it lies.
struct SFileBytes {
  char* data;
  size_t size;
  size_t position = 0;

  // Copies the next n bytes to out: false when fewer remain.
  bool Take(void* out, size_t n) {
    if (size - position < n) return false;
    std::memcpy(out, data + position, n);
    position += n;
    return true;
  }
};

// Reads the next section of the file into section, unscrambled: false when the file ends inside
// its header or its bytes. The check value and the marker are compared: damaged is set when the
// bytes do not end in the stored check value or the marker is not the program's.
bool ReadSection(SFileBytes& file, CSerialStream& section, const CFilePath& path, bool& damaged) {
  uint32_t length = 0;
  uint32_t check = 0;
  if (!file.Take(&length, sizeof length) || !file.Take(&check, sizeof check)) return false;
  if (file.size - file.position < length) return false;
  char* bytes = file.data + file.position;
  file.position += length;
  // The first pass ends in the check value only when every plain byte is the one written.
  const uint32_t plainCheck = UnscrambleSaveSection(bytes, length, check);
  section.LoadFromBytes(bytes, length, path);
  uint32_t marker = 0;
  damaged = plainCheck != check || section.GetSize() < static_cast<int>(sizeof marker);
  if (!damaged) section.Transfer(marker);
  damaged = damaged || marker != kSaveSectionMarker;
  return true;
}

// The bytes of a save file that a read parses, read straight into `bytes`: the whole file, or for
// a summary only the header and section 1, so that a slot's details never cost the reading of a
// long message log. Either way the file is refused when larger than kMaxSaveFileBytes. False when
// it cannot be read.
bool ReadSaveBytes(const CFilePath& path, bool wholeFile, std::vector<char>& bytes) {
  CFileReader reader;
  if (reader.OpenStream(path, "rb", true) != 0 || reader.GetSize() > kMaxSaveFileBytes)
    return false;
  const unsigned size = reader.GetSize();
  if (wholeFile) {
    bytes.resize(size);
    return size == 0 || reader.ReadStream(bytes.data(), size) == size;
  }
  // The magic, the version, then section 1's length and check value.
  constexpr unsigned kHeadBytes =
      sizeof kPlayDataMagic + sizeof kPlayDataVersion + 2 * sizeof(uint32_t);
  bytes.resize(size < kHeadBytes ? size : kHeadBytes);
  if (reader.ReadStream(bytes.data(), static_cast<unsigned>(bytes.size())) != bytes.size())
    return false;
  if (bytes.size() == kHeadBytes) {
    uint32_t length = 0;
    std::memcpy(&length, bytes.data() + kHeadBytes - 2 * sizeof(uint32_t), sizeof length);
    // A section longer than the rest of the file is left short: the parse finds it truncated.
    const unsigned available = std::min(length, size - kHeadBytes);
    bytes.resize(kHeadBytes + available);
    if (available != 0 && reader.ReadStream(bytes.data() + kHeadBytes, available) != available)
      return false;
  }
  return true;
}

}  // namespace

CPlayData::CPlayData(bool announce) : m_announce(announce) {
  StartPlay();
  Announce();
}

CPlayData& CPlayData::operator=(const CPlayData& other) {
  if (this != &other) CopyFrom(other);
  Announce();
  return *this;
}

void CPlayData::CopyThumbnail(const CSurface& source) {
  int width = 0;
  int height = 0;
  source.GetSize(width, height);
  if (width > 0 && height > 0 && m_thumbnail->Create(width, height) == CSurface::kOk) {
    for (int y = 0; y < height; ++y)
      std::memcpy(m_thumbnail->GetRow(y), source.GetRow(y), static_cast<size_t>(width) * 4);
  } else {
    ResetThumbnail();
  }
}

void CPlayData::CopyFrom(const CPlayData& other) {
  m_current = other.m_current;
  m_saveTime = other.m_saveTime;
  CopyThumbnail(*other.m_thumbnail);
  m_log = other.m_log;
  m_sceneStart = other.m_sceneStart;
  m_returnMarks = other.m_returnMarks;
  m_history.clear();
  m_history.reserve(other.m_history.size());
  for (const auto& entry : other.m_history)
    m_history.push_back(std::make_unique<CSceneHistoryEntry>(*entry));
  m_historyStoredBytes = other.m_historyStoredBytes;
}

void CPlayData::TakeFrom(CPlayData& other) {
  m_current = std::move(other.m_current);
  m_saveTime = other.m_saveTime;
  m_thumbnail.swap(other.m_thumbnail);
  if (m_thumbnail->GetPixels() == nullptr) ResetThumbnail();
  m_log.Swap(other.m_log);
  m_sceneStart = std::move(other.m_sceneStart);
  m_returnMarks = std::move(other.m_returnMarks);
  m_history = std::move(other.m_history);
  m_historyStoredBytes = std::exchange(other.m_historyStoredBytes, 0);
}

std::unique_ptr<CSurface> CPlayData::TakeThumbnail() {
  return std::exchange(m_thumbnail, std::make_unique<CSurface>());
}

void CPlayData::Announce() const {
  if (!m_announce) return;
  if (platform::WindowHandle window = GetMainWindowHandle())
    platform::SendMessage(window, kPlayDataChangedMessage, 0, 0);
}

void CPlayData::ResetThumbnail() {
  m_thumbnail->CreateFilled(kThumbnailWidth, kThumbnailHeight, 0);
}

void CPlayData::StartPlay() {
  m_current = CScenePoint();
  m_current.variables = DataDefinitions().GetPlayDeclarations();
  m_sceneStart = m_current;
  ClearHistory();
  m_returnMarks.clear();
  m_thumbnail->Free();
  ResetThumbnail();
  m_log.Clear();
}

void CPlayData::Reset() {
  StartPlay();
  m_saveTime = GetStoredLocalTime();
  Announce();
}

void CPlayData::BeginScene() {
  PushHistory();
  m_sceneStart.title = m_current.title;
  m_sceneStart.variables = m_current.variables;
  m_sceneStart.logMark = m_log.GetCount();
}

void CPlayData::PushHistory() {
  auto entry = std::make_unique<CSceneHistoryEntry>();
  entry->title = m_sceneStart.title;
  entry->logMark = m_sceneStart.logMark;
  m_current.variables.CollectChanges(entry->changedValues, m_sceneStart.variables);
  entry->storedBytes = StoredBytesOf(*entry);
  m_historyStoredBytes += entry->storedBytes;
  m_history.push_back(std::move(entry));
  const size_t dropped = KeepHistoryWithinBounds();
  if (dropped == 0) return;
  // A mark is the history's length at a choice: a choice made at a scene start that went can no
  // longer be returned to, and the others' lengths move down.
  const int32_t shift = static_cast<int32_t>(dropped);
  std::erase_if(m_returnMarks, [shift](int32_t mark) { return mark < shift; });
  for (int32_t& mark : m_returnMarks) mark -= shift;
}

size_t CPlayData::KeepHistoryWithinBounds() {
  if (m_history.size() <= kMaxHistoryEntries && m_historyStoredBytes <= kMaxHistoryStoredBytes)
    return 0;
  const size_t keptCount = KeptBelowBound(kMaxHistoryEntries);
  const size_t keptBytes = KeptBelowBound(kMaxHistoryStoredBytes);
  size_t dropped = 0;
  size_t bytes = m_historyStoredBytes;
  while (dropped + 1 < m_history.size() &&
         (m_history.size() - dropped > keptCount || bytes > keptBytes)) {
    bytes -= m_history[dropped]->storedBytes;
    ++dropped;
  }
  m_history.erase(m_history.begin(), m_history.begin() + static_cast<ptrdiff_t>(dropped));
  m_historyStoredBytes = bytes;
  return dropped;
}

void CPlayData::PushReturnMark() {
  if (m_history.empty()) return;
  m_returnMarks.push_back(static_cast<int32_t>(m_history.size()));
  DropOldestPast(m_returnMarks, kMaxReturnMarks);
}

void CPlayData::OnLogEntriesDropped(int count) {
  const auto moveDown = [count](int32_t& mark) { mark = mark > count ? mark - count : 0; };
  moveDown(m_current.logMark);
  moveDown(m_sceneStart.logMark);
  for (const auto& entry : m_history) moveDown(entry->logMark);
}

void CPlayData::ReturnToSceneStart() {
  m_current = m_sceneStart;
  m_log.Truncate(m_sceneStart.logMark);
}

void CPlayData::RestartScene() {
  ReturnToSceneStart();
  Announce();
}

void CPlayData::UnwindHistoryEntry() {
  const CSceneHistoryEntry& entry = *m_history.back();
  m_sceneStart.title = entry.title;
  m_sceneStart.logMark = entry.logMark;
  for (const auto& [name, value] : entry.changedValues.GetEntries()) {
    if (CVariable* variable = m_sceneStart.variables.Find(name)) variable->Assign(value);
  }
  m_historyStoredBytes -= entry.storedBytes;
  m_history.pop_back();
}

void CPlayData::BackToPreviousScene() {
  if (m_history.empty()) return;
  UnwindHistoryEntry();
  ReturnToSceneStart();
  const int32_t length = static_cast<int32_t>(m_history.size());
  while (!m_returnMarks.empty() && m_returnMarks.back() >= length) m_returnMarks.pop_back();
  Announce();
}

void CPlayData::ReturnToChoice() {
  if (m_returnMarks.empty()) return;
  const int32_t mark = m_returnMarks.back();
  m_returnMarks.pop_back();
  while (mark >= 0 && static_cast<size_t>(mark) < m_history.size()) UnwindHistoryEntry();
  ReturnToSceneStart();
  Announce();
}

bool CPlayData::IsStorable() const {
  return m_history.size() <= kMaxHistoryEntries && m_returnMarks.size() <= kMaxReturnMarks &&
         m_log.IsStorable();
}

int CPlayData::Save(const CFilePath& path, const CFilePath& askedFor) {
  // A play past what the reader takes back is refused whole: a file that would load as damaged
  // is a lost save, and the old file stays as it was.
  const auto refuse = [&askedFor]() {
    ReportSaveTooLarge(kPlayDataFileId, kLineSaveBeyondLimits, askedFor);
    return kPlaySaveTooLarge;
  };
  if (!IsStorable()) return refuse();
  m_saveTime = GetStoredLocalTime();
  CSerialStream first(true);
  uint32_t marker = kSaveSectionMarker;
  first.Transfer(marker);
  for (int32_t& field : m_saveTime) first.Transfer(field);
  int width = 0;
  int height = 0;
  m_thumbnail->GetSize(width, height);
  uint32_t storedWidth = static_cast<uint32_t>(width);
  uint32_t storedHeight = static_cast<uint32_t>(height);
  first.Transfer(storedWidth);
  first.Transfer(storedHeight);
  for (int y = 0; y < height; ++y)
    first.WriteBytes(reinterpret_cast<const char*>(m_thumbnail->GetRow(y)), width * 4);
  first.TransferString(m_sceneStart.title);
  first.Serialize(m_sceneStart.variables);

  CSerialStream second(true);
  second.Transfer(marker);
  second.Transfer(m_sceneStart.logMark);
  uint32_t historyCount = static_cast<uint32_t>(m_history.size());
  second.Transfer(historyCount);
  for (auto& entry : m_history) TransferHistoryEntry(second, *entry);
  uint32_t markCount = static_cast<uint32_t>(m_returnMarks.size());
  second.Transfer(markCount);
  for (int32_t& mark : m_returnMarks) second.Transfer(mark);
  second.Serialize(m_log);

  // The file's bytes are put together once, each section scrambled where it lies.
  std::vector<char> file;
  file.reserve(sizeof kPlayDataMagic + sizeof kPlayDataVersion + 4 * sizeof(uint32_t) +
               first.GetBytes().size() + second.GetBytes().size());
  file.insert(file.end(), kPlayDataMagic, kPlayDataMagic + sizeof kPlayDataMagic);
  const uint32_t version = kPlayDataVersion;
  file.insert(file.end(), reinterpret_cast<const char*>(&version),
              reinterpret_cast<const char*>(&version) + sizeof version);
  AppendSection(file, first.GetBytes());
  AppendSection(file, second.GetBytes());
  if (file.size() > kMaxSaveFileBytes) return refuse();
  return CSerialStream::WriteWholeFile(path, file.data(), file.size());
}

int CPlayData::Read(const CFilePath& path, bool wholeFile) {
  std::vector<char> bytes;
  if (!ReadSaveBytes(path, wholeFile, bytes)) return kPlayUnreadable;
  SFileBytes file{bytes.data(), bytes.size()};
  char magic[sizeof kPlayDataMagic];
  if (!file.Take(magic, sizeof magic)) return kPlaySection1Truncated;
  if (std::memcmp(magic, kPlayDataMagic, sizeof kPlayDataMagic) != 0) return kPlayWrongMagic;
  uint32_t version = 0;
  if (!file.Take(&version, sizeof version)) return kPlaySection1Truncated;
  if (version != kPlayDataVersion) return kPlayWrongVersion;

  bool damaged = false;
  CSerialStream first(false);
  if (!ReadSection(file, first, path, damaged)) return kPlaySection1Truncated;
  if (damaged) return kPlaySection1Damaged;
  try {
    for (int32_t& field : m_saveTime) first.Transfer(field);
    if (!IsStoredTime(m_saveTime)) return kPlaySection1Damaged;
    uint32_t width = 0;
    uint32_t height = 0;
    first.Transfer(width);
    first.Transfer(height);
    m_thumbnail->Free();
    if (width != 0 && height != 0) {
      // The game writes thumbnails of one size; the pixels' size is checked against the section
      // before anything is allocated.
      const uint64_t bytes = uint64_t{width} * height * 4;
      if (width > kThumbnailWidth || height > kThumbnailHeight ||
          bytes > static_cast<uint64_t>(first.GetSize() - first.GetReadPosition()) ||
          m_thumbnail->Create(static_cast<int>(width), static_cast<int>(height)) != CSurface::kOk)
        return kPlaySection1Damaged;
      for (uint32_t y = 0; y < height; ++y)
        first.TransferBytes(m_thumbnail->GetRow(static_cast<int>(y)), static_cast<int>(width * 4));
    }
    first.TransferString(m_sceneStart.title);
    first.Serialize(m_sceneStart.variables);
  } catch (const CException_IO&) {
    return kPlaySection1Damaged;
  }
  if (!wholeFile) return 0;

  CSerialStream second(false);
  if (!ReadSection(file, second, path, damaged)) return kPlaySection2Truncated;
  if (damaged) return kPlaySection2Damaged;
  try {
    second.Transfer(m_sceneStart.logMark);
    uint32_t historyCount = 0;
    second.Transfer(historyCount);
    if (historyCount > kMaxHistoryEntries) return kPlaySection2Damaged;
    m_history.reserve(second.ClaimElementRoom(historyCount, kMinHistoryEntryBytes));
    for (uint32_t i = 0; i < historyCount; ++i) {
      auto entry = std::make_unique<CSceneHistoryEntry>();
      const int start = second.GetReadPosition();
      TransferHistoryEntry(second, *entry);
      entry->storedBytes = static_cast<size_t>(second.GetReadPosition() - start);
      m_historyStoredBytes += entry->storedBytes;
      m_history.push_back(std::move(entry));
    }
    uint32_t markCount = 0;
    second.Transfer(markCount);
    if (markCount > kMaxReturnMarks) return kPlaySection2Damaged;
    m_returnMarks.reserve(second.ClaimElementRoom(markCount, kMinReturnMarkBytes));
    for (uint32_t i = 0; i < markCount; ++i) {
      int32_t mark = 0;
      second.Transfer(mark);
      m_returnMarks.push_back(mark);
    }
    second.Serialize(m_log);
  } catch (const CException_IO&) {
    return kPlaySection2Damaged;
  }
  if (!m_sceneStart.variables.HasSameDeclarations(DataDefinitions().GetPlayDeclarations()))
    return kPlayOtherDeclarations;
  return 0;
}

std::unique_ptr<CPlayData> CPlayData::ReadSummary(const CFilePath& path, int& code) {
  std::unique_ptr<CPlayData> loaded(new CPlayData(SHollow()));
  code = loaded->Read(path, false);
  if (code != 0) return nullptr;
  loaded->m_current = loaded->m_sceneStart;
  if (loaded->m_thumbnail->GetPixels() == nullptr) loaded->ResetThumbnail();
  return loaded;
}

int CPlayData::LoadSummary(const CFilePath& path) {
  int code = 0;
  std::unique_ptr<CPlayData> loaded = ReadSummary(path, code);
  if (!loaded) return code;
  TakeFrom(*loaded);
  Announce();
  return 0;
}

int CPlayData::Load(const CFilePath& path) {
  CPlayData loaded{SHollow()};
  const int code = loaded.Read(path, true);
  if (code != 0) return code;
  loaded.ReturnToSceneStart();
  TakeFrom(loaded);
  Announce();
  return 0;
}

CPlayData& PlayData() {
  static CPlayData* playData = new CPlayData(true);  // lives until the process ends
  return *playData;
}
