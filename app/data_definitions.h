#pragma once
// CDataDefinitions: the declarations of "System/Data.def", the persistent variables of the game's
// scripts. Share variables belong to the player's installation and outlive every play-through
// (their current values live in CSharedData and "UserData/Share.dat"); play variables belong to
// one play-through and travel with its save files. A name is declared once across both tables.
//
// The file is a sequence of declarations read with the script tokenizer (so layout and comments
// are free):  share|play  type-name  "$" name  "=" constant ";"
// Every problem in it is fatal: a "Sintax Error" box at the failed check, then a "Script Error"
// box for the file.

#include <string>

#include "script/values/script_type.h"
#include "script/values/variable.h"

class CFilePath;

// The kind a declaration's type word names: "bool", "int", "float", "percent", "color", "string",
// "command", "variant" and "void" (exact, case-sensitive); any other word gives kind 0.
int ScriptTypeFromName(const std::string& name);

class CDataDefinitions {
 public:
  virtual ~CDataDefinitions() = default;

  // Empties both tables.
  void Clear();
  // Clears both tables, then reads the file from its folder's pack archive (never a plain file).
  // A file that cannot be opened is a fatal load error; a declaration it cannot accept is fatal.
  void Load(const CFilePath& file);

  const CVariableMap& GetShareDeclarations() const { return m_share; }
  const CVariableMap& GetPlayDeclarations() const { return m_play; }

 private:
  CVariableMap m_share;
  CVariableMap m_play;
};

// The program's one set of declarations.
CDataDefinitions& DataDefinitions();
