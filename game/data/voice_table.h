#pragma once
// The voice table: the name the message history shows above each speaker's lines, by the speaker
// key of voiced log entries, read once from "System/Voice.def". Each line of the file is
// "key, name, VOICEn" (blank lines and lines beginning with "#" are skipped); every malformed
// line is fatal.

#include <map>
#include <string>

class CFilePath;

struct CVoiceEntry {
  std::string name;  // may be empty: no name is shown
  int channel = 0;   // the n of the voice channel VOICEn
};

class CVoiceTable {
 public:
  CVoiceTable() = default;
  virtual ~CVoiceTable() = default;

  // Empties the table, then reads the file from its folder's pack archive. A missing file is the
  // load error, a malformed line an "Internal Error" (both fatal).
  void Load(const CFilePath& path);
  // The entry of exactly that key (byte for byte), or null.
  const CVoiceEntry* Find(const std::string& key) const;
  // The entry of the key, inserted empty when absent.
  CVoiceEntry& GetOrAdd(const std::string& key) { return m_entries[key]; }
  void Clear() { m_entries.clear(); }
  int GetSize() const { return static_cast<int>(m_entries.size()); }

 private:
  std::map<std::string, CVoiceEntry> m_entries;
};

// The program's one voice table.
CVoiceTable& VoiceTable();

// "System\Voice.def".
inline constexpr const char* kVoiceTableFile = "System\\Voice.def";
