#pragma once
// CScriptPosition: where a script is: the file, the script version in force, the routine (its
// label) and the statement number inside it.

#include <string>

#include "foundation/file_path.h"

class CScriptPosition {
 public:
  CScriptPosition() = default;
  CScriptPosition(const CFilePath& file, int version, const std::string& label, int statement)
      : file(file), version(version), label(label), statement(statement) {}

  CFilePath file;
  int version = 0;
  std::string label;
  int statement = 0;
};
