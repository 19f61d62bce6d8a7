// velmora-rastfont: draws a system face through the font layer into a raster font file.
// Usage: velmora-rastfont --face NAME --sizes 16,24 [--compact] [--depth 1|4] OUTPUT
// NAME is the Windows face name in UTF-8 ("ＭＳ ゴシック"); every printable Shift-JIS character
// is included.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/sjis_conversion.h"
#include "tools/raster_font_writer/raster_font_writer.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: velmora-rastfont --face NAME --sizes 16,24 [--compact] [--depth 1|4] "
               "OUTPUT\n");
  // Status 2 stands for a wrong command line; main returns 1 when drawing or writing fails.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  CRasterFaceOptions options;
  std::string output;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // An option that ends the line without its value, such as a last "--sizes", matches no branch
    // and, because of its dashes, is not taken for the output either, so it ends in Usage.
    const bool hasValue = i + 1 < argc;
    if (argument == "--face" && hasValue) {
      options.face = platform::ShiftJisFromUtf8(argv[++i]);
    } else if (argument == "--sizes" && hasValue) {
      std::stringstream list(argv[++i]);
      for (std::string item; std::getline(list, item, ',');) {
        // atoi gives 0 for text without a number, so the empty item in "16,,24" is refused too.
        const int size = std::atoi(item.c_str());
        if (size <= 0 || size > 1024) return Usage();
        options.sizes.push_back(size);
      }
    } else if (argument == "--depth" && hasValue) {
      options.depth = std::atoi(argv[++i]);
      if (options.depth != 1 && options.depth != 4) return Usage();
    } else if (argument == "--compact") {
      options.compact = true;
    } else if (output.empty() && argument.rfind("--", 0) != 0) {
      // Only the first plain argument is the output; a second one falls through to Usage.
      output = argument;
    } else {
      return Usage();
    }
  }
  if (options.face.empty() || options.sizes.empty() || output.empty()) return Usage();
  options.codes = PrintableSjisCodes();
  const CRasterFontSource font = RenderRasterFace(options);
  // This test comes before the file is opened, so a face that yields no sizes leaves an existing
  // output alone.
  if (font.sizes.empty()) {
    std::fprintf(stderr, "velmora-rastfont: the face cannot be drawn\n");
    return 1;
  }
  std::ofstream file(output, std::ios::binary);
  const std::string bytes = WriteRasterFont(font);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open or write leaves the stream in its failed state, so this one test after the flush
  // catches those as well.
  if (!file.flush()) {
    std::fprintf(stderr, "velmora-rastfont: %s cannot be written\n", output.c_str());
    return 1;
  }
  return 0;
}
