#pragma once
// The save definition table of "System/Save.def": which scene titles fall on which in-game date
// (month and day), or are of a special kind, as the save and load screen shows for a save. Each
// line is "pattern, month, day" or "pattern, Epilog|Finale|Credits, x"; "*" in a pattern stands
// for any run of characters. Read once per run; every malformed line is fatal.

#include <string>

class CFilePath;

// Types of an entry.
constexpr int kSaveDefinitionDate = 0;
constexpr int kSaveDefinitionEpilog = 1;
constexpr int kSaveDefinitionFinale = 2;
constexpr int kSaveDefinitionCredits = 3;

// Reads the file once per run (later calls do nothing, also after a failure). A missing file is
// the load error, a malformed line an "Internal Error" or "Sintax Error" (all fatal).
void LoadSaveDefinition(const CFilePath& path);
// Loads "System\Save.def" when not yet loaded; true when some entry's pattern matches the name.
bool HasSaveDefinition(const std::string& name);
// Loads it when not yet loaded; the first entry in file order whose pattern matches gives its
// type, month and day. False, the outputs untouched, when none matches.
bool FindSaveDefinition(const std::string& name, int& type, int& month, int& day);
// Forgets the table, as at the start of a run (for tests).
void ResetSaveDefinition();

// "System\Save.def".
inline constexpr const char* kSaveDefinitionFile = "System\\Save.def";
