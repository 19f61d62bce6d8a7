// velmora-pack: builds the pack archive of each data folder named on the command line.
//
//   velmora-pack [-4 | -5] [-o ARCHIVE] FOLDER...
//
// Each FOLDER becomes FOLDER.dat beside it (or ARCHIVE, with a single folder). Version 5 is the
// default. Sounds, pictures and raster fonts are stored plain; everything else is LZSS-compressed
// when that makes it smaller.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/pack_writer/pack_writer.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: velmora-pack [-4 | -5] [-o ARCHIVE] FOLDER...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int version = 5;
  std::string output;
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "-4" || argument == "-5") {
      version = argument[1] - '0';
    } else if (argument == "-o") {
      if (++i >= argc) return Usage();
      output = argv[i];
    } else if (argument == "-h" || argument == "--help") {
      Usage();
      return 0;
    } else if (!argument.empty() && argument[0] == '-') {
      return Usage();
    } else {
      folders.push_back(argument);
    }
  }
  if (folders.empty() || (!output.empty() && folders.size() > 1)) return Usage();

  int status = 0;
  for (const std::string& folder : folders) {
    const std::string archive = output.empty() ? ArchivePathForFolder(folder) : output;
    try {
      const CPackFolderReport report = PackFolder(folder, version, archive);
      std::printf("%s: %zu members, version %d\n", archive.c_str(), report.packed.size(), version);
      for (const std::string& skipped : report.skipped)
        std::printf("  skipped %s (not a file; a subfolder has its own archive)\n",
                    skipped.c_str());
    } catch (const CPackWriterError& error) {
      std::fprintf(stderr, "velmora-pack: %s\n", error.what());
      status = 1;
    }
  }
  return status;
}
