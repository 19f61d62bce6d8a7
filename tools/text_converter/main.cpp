// velmora-sjis: converts text files kept as UTF-8 with LF line ends into the Shift-JIS text with
// CR LF line ends that the engine reads.
//
//   velmora-sjis -o FOLDER FILE...
//
// Each FILE is written to FOLDER under its own name. A file that does not convert stops the run
// with a message naming it and its line, and the exit status 1.

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/text_converter/shift_jis_text.h"

int main(int argc, char** argv) {
  if (argc < 4 || std::string(argv[1]) != "-o") {
    std::fprintf(stderr, "usage: velmora-sjis -o FOLDER FILE...\n");
    return 2;
  }
  const std::filesystem::path folder = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::filesystem::path output = folder / std::filesystem::path(argv[i]).filename();
    try {
      ConvertTextFile(argv[i], output.string());
    } catch (const CTextConversionError& error) {
      std::fprintf(stderr, "velmora-sjis: %s\n", error.what());
      return 1;
    }
  }
  return 0;
}
