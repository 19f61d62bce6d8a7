#pragma once
// The already-read record: every pass point of the scene scripts that the player has reached in
// any play-through, so that the game tells read text from new text. A point is a script position
// (file, first integer, label, second integer), kept in a four-level index. Files are keyed by
// their stored name, lower-cased and relative to the base folder, so the record survives a move of
// the game's folder while files of different folders never match.
//
// "UserData/Passage.dat": "PassData", version 101, the body's length and check value, then the
// body scrambled (player_scramblers.h). The body: the count of files, and per file its name, the
// count of first integers, per first integer the count of labels, per label the count of second
// integers and each of them; every level in ascending order. Integers are 32-bit little-endian,
// names end with a NUL.

#include <cstdint>
#include <map>
#include <set>
#include <string>

struct CScriptPosition;
class CFilePath;
class CSerialStream;

// Answers of SerializeFile and Load besides 0.
constexpr int kPassUnreadable = 1;  // Load only: the file cannot be read, or is larger than any
                                    // record's (the record is kept)
constexpr int kPassWrongMagic = 2;
constexpr int kPassWrongVersion = 3;
constexpr int kPassTruncated = 4;  // shorter than its header, its body or its counts, or with
                                   // more elements than any record holds
constexpr int kPassWrongCheck = 5;

class CPassData {
 public:
  CPassData() = default;
  virtual ~CPassData() = default;

  bool IsPassed(const CScriptPosition& position) const;
  // Records the position; marking it again changes nothing.
  void MarkPassed(const CScriptPosition& position);
  void Clear() {
    m_files.clear();
    m_changed = false;
  }
  bool IsEmpty() const { return m_files.empty(); }
  // A position was marked since the record was last cleared, read or written whole.
  bool HasChanged() const { return m_changed; }

  // The body, either direction. Reading throws CException_IO when the data ends first.
  void Serialize(CSerialStream& stream);
  // The whole file image, either direction. Reading clears the record first (a failure leaves
  // it empty) and answers 0 or a code above; writing answers 0.
  int SerializeFile(CSerialStream& stream);
  // Writes the file through a temporary: 0, or CSerialStream::SaveToFile's code. Written, the
  // record counts as unchanged.
  int Save(const CFilePath& path);
  // 1 when the file cannot be read (the record is kept), else SerializeFile's answer.
  int Load(const CFilePath& path);

  bool operator==(const CPassData& other) const { return m_files == other.m_files; }

 private:
  using Labels = std::map<std::string, std::set<int32_t>>;
  using Blocks = std::map<int32_t, Labels>;
  std::map<std::string, Blocks> m_files;
  bool m_changed = false;
};

// The program's one already-read record.
CPassData& PassData();

// Writes the program's record to its file (kPassDataFile), through a temporary, and reports a
// failure as a save error of the caller's file and line; 0 or CPassData::Save's code. The game
// writes it when its last screen closes, with every save and at every switch of screens where
// it changed, so that a program killed later loses only what was read since.
int SavePassData(int fileId, int line);

// "UserData\Passage.dat".
inline constexpr const char* kPassDataFile = "UserData\\Passage.dat";
