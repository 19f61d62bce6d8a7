#include "game/data/message_log.h"

#include <algorithm>

#include "foundation/serial_stream.h"
#include "game/data/log_layout.h"

namespace {

constexpr uint32_t kMessageLogVersion = 100;
// The space between an entry and the next, pixels.
constexpr int kEntryGap = 8;
// The fewest bytes an entry takes in the stored form: its kind and rectangle.
constexpr unsigned kMinEntryBytes = 4 + 16;

bool IsStoredCoordinate(int32_t value) {
  return value >= -kMaxLogCoordinate && value <= kMaxLogCoordinate;
}

// Where the entry after one whose rectangle is `rect` starts.
int32_t OriginAfter(const CIntRect& rect) { return rect.bottom + kEntryGap; }

// The bytes the entry takes in the stored form: its kind, its rectangle and its strings with
// their NULs, by kind as TransferEntries stores them.
size_t StoredBytes(const CMessageLogEntry& entry) {
  size_t bytes = kMinEntryBytes;
  switch (entry.kind) {
    case kLogTitle:
    case kLogSentence: bytes += entry.text.size() + 1; break;
    case kLogVoiced:
      bytes += entry.voiceId.size() + entry.text.size() + entry.voiceFile.size() + 3;
      break;
    default: break;
  }
  return bytes;
}

// Whether a log of `count` entries taking `bytes` in the stored form, whose last entry ends at
// `bottom`, is within the bounds of a growing log, or with `kept` within what is kept below them.
bool IsWithinBounds(size_t count, size_t bytes, int64_t bottom, bool kept) {
  const auto bound = [kept](uint64_t value) { return kept ? KeptBelowBound(value) : value; };
  return count <= bound(kMaxLogEntries) && bytes <= bound(kMaxLogStoredBytes) &&
         bottom <= static_cast<int64_t>(bound(kMaxLogCoordinate));
}

// The rectangle of an entry of the kind measured at its own origin, when it follows `previous`
// (null when it opens the log): a sentence after a sentence, and a line of the same speaker after
// that speaker's, are measured as following on.
CIntRect MeasureEntry(int kind, const std::string& voiceId, const std::string& text,
                      const CMessageLogEntry* previous) {
  switch (kind) {
    case kLogTitle: return MeasureTitleEntry(text);
    case kLogSentence:
      return MeasureSentenceEntry(text, previous != nullptr && previous->kind == kLogSentence);
    case kLogVoiced:
      return MeasureVoicedEntry(
          voiceId, text,
          previous != nullptr && previous->kind == kLogVoiced && previous->voiceId == voiceId);
    default: return MeasureBorderEntry();
  }
}

}  // namespace

bool IsStoredPlace(const CIntRect& rect, int32_t origin) {
  return IsStoredCoordinate(rect.left) && IsStoredCoordinate(rect.right) &&
         IsStoredCoordinate(rect.top) && IsStoredCoordinate(rect.bottom) && rect.top >= origin &&
         rect.top - origin <= kLogEntryDeepestTop && rect.bottom >= origin;
}

CMessageLog& CMessageLog::operator=(const CMessageLog& other) {
  if (this != &other) {
    Clear();
    AppendCopies(other);
  }
  return *this;
}

void CMessageLog::AppendCopies(const CMessageLog& other) {
  m_entries.reserve(m_entries.size() + other.m_entries.size());
  for (const auto& entry : other.m_entries)
    m_entries.push_back(std::make_unique<CMessageLogEntry>(*entry));
  m_storedBytes += other.m_storedBytes;
}

void CMessageLog::Append(int kind, const std::string& voiceId, const std::string& voiceFile,
                         const std::string& text) {
  const int offset = m_entries.empty() ? 0 : OriginAfter(m_entries.back()->rect);
  auto entry = std::make_unique<CMessageLogEntry>();
  entry->kind = kind;
  entry->voiceId = voiceId;
  entry->voiceFile = voiceFile;
  entry->text = text;
  entry->rect = MeasureEntry(kind, voiceId, text, Last());
  entry->rect.top += offset;
  entry->rect.bottom += offset;
  m_storedBytes += StoredBytes(*entry);
  m_entries.push_back(std::move(entry));
  KeepWithinBounds();
}

void CMessageLog::KeepWithinBounds() {
  const size_t total = m_entries.size();
  const int64_t bottom = Last()->rect.bottom;
  if (IsWithinBounds(total, m_storedBytes, bottom, false)) return;
  size_t dropped = 0;
  size_t bytes = m_storedBytes;
  int32_t shift = 0;  // the first kept entry's origin
  while (dropped + 1 < total && !IsWithinBounds(total - dropped, bytes, bottom - shift, true)) {
    const CMessageLogEntry& oldest = *m_entries[dropped];
    bytes -= StoredBytes(oldest);
    shift = OriginAfter(oldest.rect);
    ++dropped;
  }
  m_entries.erase(m_entries.begin(), m_entries.begin() + static_cast<ptrdiff_t>(dropped));
  // The first entry kept opens the log now: a sentence or a line that followed on is measured
  // anew as opening it, as the history shows it, and the others move with its bottom.
  CMessageLogEntry& first = *m_entries.front();
  CIntRect opening = first.rect;
  opening.OffsetIntRect(0, -shift);
  if (first.kind == kLogSentence || first.kind == kLogVoiced)
    opening = MeasureEntry(first.kind, first.voiceId, first.text, nullptr);
  const int32_t move = opening.bottom - first.rect.bottom;
  first.rect = opening;
  for (size_t i = 1; i < m_entries.size(); ++i) m_entries[i]->rect.OffsetIntRect(0, move);
  m_storedBytes = bytes;
  if (m_onDropped) m_onDropped(static_cast<int>(dropped));
}

void CMessageLog::AddTitle(const std::string& text) { Append(kLogTitle, "", "", text); }

void CMessageLog::AddSentence(const std::string& text) { Append(kLogSentence, "", "", text); }

void CMessageLog::AddVoiced(const std::string& voiceId, const std::string& voiceFile,
                            const std::string& text) {
  Append(kLogVoiced, voiceId, voiceFile, text);
}

void CMessageLog::AddBorder() { Append(kLogBorder, "", "", ""); }

void CMessageLog::Truncate(int count) {
  const size_t keep = static_cast<size_t>(std::max(count, 0));
  if (keep >= m_entries.size()) return;
  for (size_t i = keep; i < m_entries.size(); ++i) m_storedBytes -= StoredBytes(*m_entries[i]);
  m_entries.resize(keep);
}

void CMessageLog::Serialize(CSerialStream& stream) {
  uint32_t version = kMessageLogVersion;
  if (stream.IsWriting()) {
    stream.Transfer(version);
    TransferEntries(stream);
    return;
  }
  Clear();
  stream.Transfer(version);
  if (version != kMessageLogVersion) return;
  try {
    TransferEntries(stream);
  } catch (...) {
    Clear();
    throw;
  }
  for (const auto& entry : m_entries) m_storedBytes += StoredBytes(*entry);
}

void CMessageLog::TransferEntries(CSerialStream& stream) {
  if (stream.IsWriting()) {
    uint32_t count = static_cast<uint32_t>(m_entries.size());
    stream.Transfer(count);
  } else {
    uint32_t count = 0;
    stream.Transfer(count);
    if (count > kMaxLogEntries) stream.ThrowReadError();
    const uint32_t room = stream.ClaimElementRoom(count, kMinEntryBytes);
    if (room < count) stream.ThrowReadError();
    m_entries.reserve(room);
    for (uint32_t i = 0; i < count; ++i) m_entries.push_back(std::make_unique<CMessageLogEntry>());
  }
  int32_t origin = 0;
  for (auto& entry : m_entries) {
    stream.Transfer(entry->kind);
    stream.Transfer(entry->rect.left);
    stream.Transfer(entry->rect.top);
    stream.Transfer(entry->rect.right);
    stream.Transfer(entry->rect.bottom);
    if (!stream.IsWriting() && !IsStoredPlace(entry->rect, origin)) stream.ThrowReadError();
    origin = OriginAfter(entry->rect);
    switch (entry->kind) {
      case kLogTitle:
      case kLogSentence: stream.TransferString(entry->text); break;
      case kLogVoiced:
        stream.TransferString(entry->voiceId);
        stream.TransferString(entry->text);
        stream.TransferString(entry->voiceFile);
        break;
      default: break;
    }
  }
}

bool CMessageLog::IsStorable() const {
  if (m_entries.size() > kMaxLogEntries) return false;
  int32_t origin = 0;
  for (const auto& entry : m_entries) {
    if (!IsStoredPlace(entry->rect, origin)) return false;
    origin = OriginAfter(entry->rect);
  }
  return true;
}

bool CMessageLog::operator==(const CMessageLog& other) const {
  return std::equal(m_entries.begin(), m_entries.end(), other.m_entries.begin(),
                    other.m_entries.end(), [](const auto& a, const auto& b) { return *a == *b; });
}
