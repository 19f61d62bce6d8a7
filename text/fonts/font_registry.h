#pragma once
// The font registry: text styles name their face by an alias, which "System/Font.def" maps to a
// system face (drawn through the font layer) or to a raster font file. Without the file every
// alias is accepted and used as a system face name.
//
// "System/Font.def" holds entries of three quoted strings,  "alias", "System"|"Custom", "value"
// one after another, read with the script tokenizer (comments allowed). Every problem in it is
// fatal: a "Sintax Error" box at the failed check, then a "Script Error" box for the file.

#include <string>

#include "foundation/file_path.h"

struct CFontEntry {
  bool custom = false;  // a raster font file, else a system face
  CFilePath file;       // custom entries
  std::string face;     // system entries: face name or shortcut
};

// Empties the registry, then reads the file from its folder's pack archive; the registry counts
// as loaded once the whole file was read. A file that cannot be opened is the load warning.
void LoadFontDefinitions(const CFilePath& file);
// Empties the registry; it is no longer loaded.
void ClearFontRegistry();
// Any alias while nothing is loaded; afterwards exactly the registered ones.
bool IsRegisteredFont(const std::string& alias);
// The alias is registered as a raster font file.
bool IsCustomFont(const std::string& alias);
// The entry of the alias; null when it is not registered.
const CFontEntry* GetFontEntry(const std::string& alias);
