#pragma once
// A text packed as the one member of an archive in a fuzz target's scratch folder, as the game's
// data is packed (version 5), for targets whose reader takes its file only from an archive.

#include <string>

#include "foundation/pack_archive.h"
#include "fuzz/scratch_folder.h"
#include "tools/pack_writer/pack_writer.h"

namespace fuzz_support {

// Writes <folder>/<archive> holding the text as its member, and makes the archives' indexes be
// read anew.
inline void WriteScratchPack(const std::string& folder, const std::string& archive,
                             const std::string& member, const std::string& text) {
  CPackWriter writer(5);
  writer.AddMember(member, text, false);
  WriteScratchFile(folder + "/" + archive, writer.Build(archive));
  CPackArchive::ForgetIndexes();
}

}  // namespace fuzz_support
