#pragma once
// The state of one play-through as a save file holds it: where the current scene started (its
// title, the play variables then and the length of the message log then), the scene history that
// lets the player go back to earlier scenes and choices, the message log, the save time and a
// thumbnail. One global instance, announcing its changes, is the live play; the save screens and
// quick saves use further instances to read and write "UserData/Play%04d.dat" and
// "UserData/Quick%02d.dat".
//
// A save file: "PlayData", version 106, then two sections, each as its length, its check value
// and its bytes scrambled twice (player_scramblers.h). Section 1: the marker, the save time, the
// thumbnail's width, height and pixels (B, G, R, A, rows top-down), the scene-start title and
// variables. Section 2: the marker, the scene-start log mark, the history entries (title, changed
// values, log mark), the return marks and the message log. A save resumes at the start of the
// scene in which it was made.

#include <memory>
#include <string>
#include <vector>

#include "foundation/stored_time.h"
#include "game/data/message_log.h"
#include "raster/surface.h"
#include "script/values/script_containers.h"
#include "script/values/variable.h"

class CFilePath;

// Answers of Load and LoadSummary besides 0; on every one the object is unchanged.
constexpr int kPlayWrongMagic = 1;
constexpr int kPlayWrongVersion = 2;
constexpr int kPlaySection1Truncated = 3;  // the file ends inside section 1's header or data
constexpr int kPlaySection1Damaged = 4;    // wrong marker or check value, or content that does
                                           // not read or lies outside what the game writes
constexpr int kPlaySection2Truncated = 5;
constexpr int kPlaySection2Damaged = 6;
constexpr int kPlayUnreadable = 7;           // the file cannot be read
constexpr int kPlayOtherDeclarations = 100;  // the saved variables are not the declared ones
// The load screen's answer for a save whose scene point the scene flow does not hold.
constexpr int kPlayUnknownScenePoint = 101;

// The private window message sent to the main window (both parameters 0) when the live play
// changes as a whole: a reset, a load, a going back.
inline constexpr uint32_t kPlayDataChangedMessage = 0x8004;

// The size of a fresh thumbnail, and the largest a save file may hold.
constexpr int kThumbnailWidth = 120;
constexpr int kThumbnailHeight = 90;

// The most history entries and return marks a save file may hold: one a scene start and one a
// choice, far beyond any play, so that a damaged count cannot make a load cost gigabytes. A play
// that passes one of them drops its oldest down to KeptBelowBound, as it drops the oldest
// entries of its log (message_log.h).
constexpr uint32_t kMaxHistoryEntries = 1u << 16;
constexpr uint32_t kMaxReturnMarks = 1u << 16;
// The most bytes a growing history's entries keep in the stored form: a quarter of what a save
// file may hold, beside the log's half, so that a play of many variables changing at every scene
// stays within a save's size and within the bytes script values may hold. A play that passes it
// drops its oldest entries as past kMaxHistoryEntries.
constexpr size_t kMaxHistoryStoredBytes = size_t{8} << 20;
// The largest save file read and written: the counts' limits hold any real play far below it,
// and reading one costs a few times its size.
constexpr unsigned kMaxSaveFileBytes = 32u << 20;
static_assert(kMaxLogStoredBytes <= kMaxSaveFileBytes / 2, "a log leaves room for the rest");
static_assert(kMaxLogStoredBytes + kMaxHistoryStoredBytes <= kMaxSaveFileBytes / 4 * 3,
              "a log and a history leave room for the variables");

// Save's answer for a play too large for a save file (beyond kMaxSaveFileBytes, or beyond what
// a load takes back), once its box has said so.
constexpr int kPlaySaveTooLarge = 3;

// One state of a play.
struct CScenePoint {
  std::string title;
  CVariableMap variables;
  int32_t logMark = 0;  // a number of message-log entries
};

// One step back: the play variables whose value at that earlier scene start differed from the
// later one, with their earlier values.
struct CSceneHistoryEntry {
  std::string title;
  CValueDictionary changedValues;
  int32_t logMark = 0;
  size_t storedBytes = 0;  // the bytes of the entry in the stored form
};

class CPlayData {
 public:
  // Empty, then Reset, but with no save time yet (all its fields 0): a new object does not read
  // the clock, so a run reads it as often whether or not an earlier run in the process made the
  // program's play data already.
  explicit CPlayData(bool announce);
  virtual ~CPlayData() = default;
  // Every member but the announce flag; the thumbnail's pixels are copied (a source without any
  // gives a fresh one). Announces.
  CPlayData& operator=(const CPlayData& other);
  CPlayData(const CPlayData&) = delete;

  // Empty title, the play declarations, log marks 0, scene start = current, no history or return
  // marks, save time now, a fresh thumbnail, an empty log. Announces.
  void Reset();
  // A new scene whose title the scene flow has stored in the current point: the history gets the
  // previous scene start, and the scene start becomes the current point. No announcement.
  void BeginScene();
  // Appends the scene start (title, log mark, and the variables whose scene-start value differs
  // from the current one, with that value) to the history. Past kMaxHistoryEntries entries or
  // kMaxHistoryStoredBytes the fewest oldest entries go (all but the newest at most) that bring
  // the history within KeptBelowBound of both, and with them the return marks of choices made at
  // their scene starts.
  void PushHistory();
  // At a choice: remembers the history length (when there is a history). Past kMaxReturnMarks
  // the oldest marks go (down to KeptBelowBound).
  void PushReturnMark();
  // Back to the scene start: current point = scene start, the log cut to its mark. Announces.
  void RestartScene();
  // Back to the start of the previous scene (nothing without a history). Announces.
  void BackToPreviousScene();
  // Back to the scene start current when the last choice was made (nothing without a return
  // mark). Announces.
  void ReturnToChoice();
  void ClearHistory() {
    m_history.clear();
    m_historyStoredBytes = 0;
  }

  // Sets the save time to now and writes the file through a temporary: 0, or
  // CSerialStream::SaveToFile's code. A play that Load would not take back (IsStorable false, or
  // a file beyond kMaxSaveFileBytes) writes nothing: the box of a save too large is shown, naming
  // `askedFor`, the file the player asked for (the quick saves write theirs beside the others
  // first), and the answer is kPlaySaveTooLarge.
  int Save(const CFilePath& path, const CFilePath& askedFor);
  int Save(const CFilePath& path) { return Save(path, path); }
  // Whether the history, the return marks and the log are within what a save file may hold.
  bool IsStorable() const;
  // Section 1 only, then current point = scene start: 0 (announces) or a code above.
  int LoadSummary(const CFilePath& path);
  // The same into a new object that does not announce: null, with the code, when the file does
  // not read. No fresh play is made first only to be replaced.
  static std::unique_ptr<CPlayData> ReadSummary(const CFilePath& path, int& code);
  // The whole file: 0 (announces) or a code above.
  int Load(const CFilePath& path);

  CScenePoint& GetCurrent() { return m_current; }
  const CScenePoint& GetCurrent() const { return m_current; }
  const CScenePoint& GetSceneStart() const { return m_sceneStart; }
  const CStoredTime& GetSaveTime() const { return m_saveTime; }
  CSurface& GetThumbnail() { return *m_thumbnail; }
  // Hands the thumbnail over without copying its pixels; the object keeps one without pixels.
  std::unique_ptr<CSurface> TakeThumbnail();
  const CSurface& GetThumbnail() const { return *m_thumbnail; }
  CMessageLog& GetLog() { return m_log; }
  const CMessageLog& GetLog() const { return m_log; }
  int GetReturnMarkCount() const { return static_cast<int>(m_returnMarks.size()); }
  int32_t GetReturnMark(int index) const { return m_returnMarks[static_cast<size_t>(index)]; }
  int GetHistoryCount() const { return static_cast<int>(m_history.size()); }
  // The bytes the history's entries take in the stored form (their count not counted).
  size_t GetHistoryStoredBytes() const { return m_historyStoredBytes; }
  const CSceneHistoryEntry& GetHistoryEntry(int index) const {
    return *m_history[static_cast<size_t>(index)];
  }

 private:
  // A hollow object for a read to fill: no declarations, no thumbnail pixels, no announcing. The
  // read sets every member a load or a summary takes over.
  struct SHollow {};
  explicit CPlayData(SHollow) : m_announce(false) {}

  // The private message 0x8004 to the main window, when announcing and one exists.
  void Announce() const;
  // The log's oldest `count` entries went: every log mark moves down as many (not below 0).
  void OnLogEntriesDropped(int count);
  // Everything but the announce flag, without announcing.
  void CopyFrom(const CPlayData& other);
  // The same, taking other's members without copying them (other is left hollow).
  void TakeFrom(CPlayData& other);
  // The last history entry undone into the scene start, and removed.
  void UnwindHistoryEntry();
  // Drops the oldest history entries as PushHistory says; answers how many went.
  size_t KeepHistoryWithinBounds();
  // Current point = scene start, log cut to its mark.
  void ReturnToSceneStart();
  // Reset's new play-through without its save time and its announcement.
  void StartPlay();
  void ResetThumbnail();
  // The source's pixels in a thumbnail of its size; a fresh thumbnail when it has none.
  void CopyThumbnail(const CSurface& source);
  // The file into this object (fresh, not announcing): 0 or a code; wholeFile false stops after
  // section 1.
  int Read(const CFilePath& path, bool wholeFile);

  bool m_announce;
  CScenePoint m_current;
  CStoredTime m_saveTime{};
  // Never null; a load takes the read thumbnail over instead of copying its pixels, and
  // TakeThumbnail hands it on.
  std::unique_ptr<CSurface> m_thumbnail = std::make_unique<CSurface>();
  CMessageLog m_log{[this](int count) { OnLogEntriesDropped(count); }};
  CScenePoint m_sceneStart;
  std::vector<int32_t> m_returnMarks;
  std::vector<std::unique_ptr<CSceneHistoryEntry>> m_history;
  size_t m_historyStoredBytes = 0;  // GetHistoryStoredBytes
};

// The live play.
CPlayData& PlayData();
