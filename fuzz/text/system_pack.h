#pragma once
// The "System" folder of the text fuzz targets: a scratch base folder whose "System.dat" holds
// the members of one input, the readers made to forget the last one's.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/pack_archive.h"
#include "fuzz/scratch_folder.h"
#include "platform/headless/headless_platform.h"
#include "tools/pack_writer/pack_writer.h"

namespace fuzz_support {

inline void WriteSystemPack(const std::vector<std::pair<std::string, std::string>>& members) {
  static const CScratchFolder folder("velmora-text-fuzz");
  CPackWriter writer(5);
  // Raster fonts are read as streams, which take a member as stored.
  for (const auto& [name, bytes] : members) writer.AddMember(name, bytes, false);
  const std::string archive = writer.Build("System.dat");
  FILE* file = std::fopen((folder.Path() + "/System.dat").c_str(), "wb");
  if (file == nullptr) abort();
  std::fwrite(archive.data(), 1, archive.size(), file);
  std::fclose(file);
  CPackArchive::ForgetIndexes();
  ForgetResolvedPaths();
  // The recorder keeps every box; each input starts without the last one's.
  platform::headless::InstallHeadless();
}

}  // namespace fuzz_support
