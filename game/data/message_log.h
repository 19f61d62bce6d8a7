#pragma once
// The message log: what the player has read, in order (scene titles, sentences, voiced sentences
// with their speaker, borders between blocks), shown by the message history screen. Each entry
// keeps the rectangle its items take in the history's log coordinates: measured when it is
// recorded (log_layout.h) and placed 8 pixels below the previous entry.
//
// Stored form (inside a save file): version 100, the count of entries, then per entry its kind,
// its rectangle (left, top, right, bottom) and by kind: a title or sentence its text; a voiced
// sentence its voice id, text and voice file. Integers 32-bit little-endian, strings end with NUL.
//
// A log that grows by its appends keeps within what a save holds: once an append takes it past
// a bound, its oldest entries go until it is back below each bound by a 64th of it (so that the
// rest move up seldom), and the others move up so that the first starts at 0, as a fresh log
// places them.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/serializable.h"
#include "raster/geometry.h"

// Kinds of entries.
constexpr int kLogTitle = 100;
constexpr int kLogSentence = 101;
constexpr int kLogVoiced = 103;
constexpr int kLogBorder = 104;

struct CMessageLogEntry {
  int kind = 0;
  std::string voiceId;    // the speaker key of a voiced sentence
  std::string voiceFile;  // kept with voiced sentences (recorded empty)
  std::string text;       // the markup of titles and sentences
  CIntRect rect;

  bool operator==(const CMessageLogEntry&) const = default;
};

// The most entries a stored log may hold: far beyond the lines of any play, so that a damaged
// count cannot make a load cost gigabytes.
inline constexpr uint32_t kMaxLogEntries = 1u << 18;
// The largest magnitude of a stored rectangle coordinate: entries are placed below one another
// from 0, so any real log stays far inside it, and adding entries after it cannot overflow.
inline constexpr int32_t kMaxLogCoordinate = 1 << 30;
// The most bytes a growing log's entries keep in the stored form: half of what a save file may
// hold, the rest left to the play's history and variables.
inline constexpr size_t kMaxLogStoredBytes = size_t{16} << 20;
// What is kept of a list grown past one of a save's bounds once its oldest go: a 64th below the
// bound, so that the rest move seldom.
constexpr uint64_t KeptBelowBound(uint64_t bound) { return bound - bound / 64; }

// Whether an entry's rectangle lies where appending places one whose origin (the previous
// entry's bottom + 8, 0 for the first) is `origin`: its top from the origin to
// kLogEntryDeepestTop below it, its bottom not above the origin (a rectangle measured empty may
// end above its top), and every coordinate within kMaxLogCoordinate either way. So entries follow
// one another down the log and a page of the history holds a bounded number of them.
bool IsStoredPlace(const CIntRect& rect, int32_t origin);

class CMessageLog : public CSerializable {
 public:
  // Told the number of the oldest entries that went to keep the log within its bounds, after
  // they went: the owner's marks into the log move down by as many.
  using DroppedListener = std::function<void(int count)>;

  CMessageLog() = default;
  explicit CMessageLog(DroppedListener onDropped) : m_onDropped(std::move(onDropped)) {}
  // The entries only; the copy tells no one of its drops.
  CMessageLog(const CMessageLog& other) { AppendCopies(other); }
  // Clears, then appends copies of every entry of other; the listener stays.
  CMessageLog& operator=(const CMessageLog& other);
  ~CMessageLog() override = default;

  void Clear() {
    m_entries.clear();
    m_storedBytes = 0;
  }
  // Each append keeps the log within kMaxLogEntries entries, kMaxLogStoredBytes stored bytes and
  // kMaxLogCoordinate, dropping its oldest entries when it passes one of them.
  void AddTitle(const std::string& text);
  void AddSentence(const std::string& text);
  void AddVoiced(const std::string& voiceId, const std::string& voiceFile, const std::string& text);
  void AddBorder();
  // Deletes the entries from index count on; a negative count acts as 0.
  void Truncate(int count);
  // Appends copies of other's entries as they are (no bound is kept).
  void AppendCopies(const CMessageLog& other);
  // Exchanges the entries with other's, without copying them; the listeners stay.
  void Swap(CMessageLog& other) noexcept {
    m_entries.swap(other.m_entries);
    std::swap(m_storedBytes, other.m_storedBytes);
  }

  int GetCount() const { return static_cast<int>(m_entries.size()); }
  // The bytes the entries take in the stored form (the version and count not counted).
  size_t GetStoredBytes() const { return m_storedBytes; }
  const CMessageLogEntry& GetEntry(int index) const {
    return *m_entries[static_cast<size_t>(index)];
  }

  // Reading clears first; a version other than 100 leaves the log empty and reads nothing more.
  // A count the data cannot hold or above kMaxLogEntries, a rectangle that is not stored where
  // the log places it (IsStoredPlace), or data that ends early, throws CException_IO and leaves
  // the log empty.
  void Serialize(CSerialStream& stream) override;
  // Whether reading the stored form takes back every entry: at most kMaxLogEntries of them, each
  // in its stored place (false for a log that grew past what a save may hold).
  bool IsStorable() const;

  bool operator==(const CMessageLog& other) const;

 private:
  // Appends an entry measured by its kind and the entry before it, placed 8 pixels below the
  // last one (at 0 in an empty log).
  void Append(int kind, const std::string& voiceId, const std::string& voiceFile,
              const std::string& text);
  const CMessageLogEntry* Last() const {
    return m_entries.empty() ? nullptr : m_entries.back().get();
  }
  // The count and the entries of the stored form, after its version.
  void TransferEntries(CSerialStream& stream);
  // When the log has passed a bound: drops the fewest oldest entries (all but the last at most)
  // that bring it within KeptBelowBound of every bound, moves the others up so that the first
  // starts at 0 and lies as in a log it opens, and tells the listener.
  void KeepWithinBounds();

  std::vector<std::unique_ptr<CMessageLogEntry>> m_entries;
  size_t m_storedBytes = 0;  // GetStoredBytes
  DroppedListener m_onDropped;
};
