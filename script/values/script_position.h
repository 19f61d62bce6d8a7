#pragma once
// A position in a script: the file, the script version in force there, the routine (label) and
// the number of the statement inside it. Statement marks report it to the running context, and
// stages keep it to say where their script stands.

#include <string>

#include "foundation/file_path.h"

struct CScriptPosition {
  CFilePath file;
  int version = 0;
  std::string label;
  int statement = 0;
};
