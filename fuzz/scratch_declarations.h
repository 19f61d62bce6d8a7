#pragma once
// The declarations of the game's variables (Data.def) for fuzz targets whose reader checks stored
// variables against them: packed into the scratch folder's System.dat, as the game holds them.

#include <string>

#include "app/data_definitions.h"
#include "foundation/file_path.h"
#include "fuzz/scratch_pack.h"

namespace fuzz_support {

// Loads the declarations into DataDefinitions(); the text loaded last is not loaded again.
inline void LoadScratchDeclarations(const std::string& folder, const char* declarations) {
  static const char* loaded = nullptr;
  if (declarations == loaded) return;
  WriteScratchPack(folder, "System.dat", "Data.def", declarations);
  DataDefinitions().Load(CFilePath("System\\Data.def"));
  loaded = declarations;
}

}  // namespace fuzz_support
