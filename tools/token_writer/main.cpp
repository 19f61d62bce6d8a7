// velmora-tokens: writes the token file (".tkn") of a script, for shipping a script
// pre-tokenised instead of as its source text.
//
//   velmora-tokens <script file> <token file>
//
// The script is read as Shift-JIS bytes. Exit status 0 when written, 1 on a usage, read or write
// error, 2 when the script holds something the tokenizer cannot read (the line is printed).

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/token_writer/token_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <script file> <token file>\n", argv[0]);
    return 1;
  }
  std::ifstream input(argv[1], std::ios::binary);
  if (!input) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());

  std::vector<CTokenRecord> tokens;
  CTokenizeFailure failure;
  if (!TokenizeScript(text, tokens, failure)) {
    std::fprintf(stderr, "%s:%d: cannot tokenise (code %d)\n", argv[1], failure.line, failure.code);
    return 2;
  }
  const std::string bytes = EncodeTokenFile(tokens);
  // Written beside the target and renamed over it, so a failed write leaves no partial file.
  const std::string temporary = std::string(argv[2]) + ".tmp";
  {
    std::ofstream output(temporary, std::ios::binary | std::ios::trunc);
    output.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!output.flush()) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], temporary.c_str());
      std::remove(temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
