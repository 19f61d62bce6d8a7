/*
 * Answers which type, month and day a scene title has, from a table built out of the definition
 * file the first time it is needed. Both public lookups go through FindEntry, which triggers the
 * load and then scans the entries in file order. The table is one process-wide object shared by
 * the functions here, and its loaded flag, not its contents, decides whether the file is read.
 */
#include "game/data/save_definition.h"

#include <vector>

#include "foundation/file_path.h"
#include "foundation/sjis_string.h"
#include "foundation/wildcard.h"
#include "game/data/definition_lines.h"
#include "script/values/script_errors.h"

namespace {

constexpr int kSaveDefinitionFileId = 50027;
constexpr int kLineCannotRead = 79;
constexpr int kItemLines[] = {98, 99, 100, 101, 102};
constexpr int kLineBadMonth = 129;
constexpr int kLineBadDay = 131;

struct SaveDefinitionEntry {
  std::string pattern;
  int type;
  int day;
  int month;
};

// The special kinds, by the word of the second field.
struct SpecialKind {
  const char* word;
  int type;
};
constexpr SpecialKind kSpecialKinds[] = {{"Epilog", kSaveDefinitionEpilog},
                                         {"Finale", kSaveDefinitionFinale},
                                         {"Credits", kSaveDefinitionCredits}};

struct SaveDefinitionTable {
  bool loaded = false;
  std::vector<SaveDefinitionEntry> entries;
};

SaveDefinitionTable& Table() {
  static SaveDefinitionTable* table = new SaveDefinitionTable;  // lives until the process ends
  return *table;
}

const SaveDefinitionEntry* FindEntry(const std::string& name) {
  // The load comes before the empty-name test, so a lookup with an empty name still reads the file
  // and brings out its faults.
  if (!Table().loaded) LoadSaveDefinition(CFilePath(kSaveDefinitionFile));
  if (name.empty()) return nullptr;
  for (const SaveDefinitionEntry& entry : Table().entries) {
    // The first match wins, so a narrow pattern has to stand above a wide one: with "*" on the
    // first line, no later entry is reached.
    if (MatchWildcard(entry.pattern, name)) return &entry;
  }
  return nullptr;
}

}  // namespace

void LoadSaveDefinition(const CFilePath& path) {
  SaveDefinitionTable& table = Table();
  if (table.loaded) return;
  table.loaded = true;
  ReadDefinitionLines(path, {kSaveDefinitionFileId, kLineCannotRead, kItemLines},
                      [&table](const std::vector<std::string>& fields) {
                        // Starts as a date with month and day 0; a special kind changes just the
                        // type, so both stay 0 and its third field is not looked at.
                        SaveDefinitionEntry entry{fields[0], kSaveDefinitionDate, 0, 0};
                        bool special = false;
                        for (const SpecialKind& kind : kSpecialKinds) {
                          if (fields[1] == kind.word) {
                            entry.type = kind.type;
                            special = true;
                          }
                        }
                        if (!special) {
                          if (!ParseUnsignedInt(fields[1], &entry.month))
                            RaiseScriptSyntaxError(kSaveDefinitionFileId, kLineBadMonth);
                          if (!ParseUnsignedInt(fields[2], &entry.day))
                            RaiseScriptSyntaxError(kSaveDefinitionFileId, kLineBadDay);
                        }
                        table.entries.push_back(entry);
                      });
}

bool HasSaveDefinition(const std::string& name) { return FindEntry(name) != nullptr; }

bool FindSaveDefinition(const std::string& name, int& type, int& month, int& day) {
  const SaveDefinitionEntry* entry = FindEntry(name);
  if (entry == nullptr) return false;
  type = entry->type;
  month = entry->month;
  day = entry->day;
  return true;
}

void ResetSaveDefinition() {
  Table().loaded = false;
  Table().entries.clear();
}
