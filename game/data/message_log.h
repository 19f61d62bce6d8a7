#pragma once
// The message log: what the player has read, in order (scene titles, sentences, voiced sentences
// with their speaker, borders between blocks), shown by the message history screen. Each entry
// keeps the rectangle its items take in the history's log coordinates: measured when it is
// recorded (log_layout.h) and placed 8 pixels below the previous entry.
//
// Stored form (inside a save file): version 100, the count of entries, then per entry its kind,
// its rectangle (left, top, right, bottom) and by kind: a title or sentence its text; a voiced
// sentence its voice id, text and voice file. Integers 32-bit little-endian, strings end with NUL.

#include <memory>
#include <string>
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

// Whether an entry's rectangle lies where appending places one whose origin (the previous
// entry's bottom + 8, 0 for the first) is `origin`: its top from the origin to
// kLogEntryDeepestTop below it, its bottom not above the origin (a rectangle measured empty may
// end above its top), and every coordinate within kMaxLogCoordinate either way. So entries follow
// one another down the log and a page of the history holds a bounded number of them.
bool IsStoredPlace(const CIntRect& rect, int32_t origin);

class CMessageLog : public CSerializable {
 public:
  CMessageLog() = default;
  CMessageLog(const CMessageLog& other) { AppendCopies(other); }
  // Clears, then appends copies of every entry of other.
  CMessageLog& operator=(const CMessageLog& other);
  ~CMessageLog() override = default;

  void Clear() { m_entries.clear(); }
  void AddTitle(const std::string& text);
  void AddSentence(const std::string& text);
  void AddVoiced(const std::string& voiceId, const std::string& voiceFile, const std::string& text);
  void AddBorder();
  // Deletes the entries from index count on; a negative count acts as 0.
  void Truncate(int count);
  void AppendCopies(const CMessageLog& other);
  // Exchanges the entries with other's, without copying them.
  void Swap(CMessageLog& other) noexcept { m_entries.swap(other.m_entries); }

  int GetCount() const { return static_cast<int>(m_entries.size()); }
  const CMessageLogEntry& GetEntry(int index) const {
    return *m_entries[static_cast<size_t>(index)];
  }

  // Reading clears first; a version other than 100 leaves the log empty and reads nothing more.
  // A count the data cannot hold or above kMaxLogEntries, a rectangle that is not stored where
  // the log places it (IsStoredPlace), or data that ends early, throws CException_IO.
  void Serialize(CSerialStream& stream) override;
  // Whether reading the stored form takes back every entry: at most kMaxLogEntries of them, each
  // in its stored place (false for a log that grew past what a save may hold).
  bool IsStorable() const;

  bool operator==(const CMessageLog& other) const;

 private:
  // Appends an entry placed 8 pixels below the last one (at 0 in an empty log).
  void Append(int kind, const std::string& voiceId, const std::string& voiceFile,
              const std::string& text, const CIntRect& measured);
  const CMessageLogEntry* Last() const {
    return m_entries.empty() ? nullptr : m_entries.back().get();
  }

  std::vector<std::unique_ptr<CMessageLogEntry>> m_entries;
};
