// velmora-tokens: writes the token file (".tkn") of a script, for shipping a script
// pre-tokenised instead of as its source text.
//
//   velmora-tokens <script file> <token file>
//
// The script is read as Shift-JIS bytes. Exit status 0 when written, 1 on a usage, read or write
// error, 2 when the script holds something the tokenizer cannot read (the line is printed).

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/file_system.h"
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
  // Written beside the target and put in its place only once whole, so a failed write leaves
  // the earlier file and no partial one.
  int error = 0;
  if (ReplaceFileAtomically(argv[2], bytes.data(), bytes.size(), error) != 0) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[2], std::strerror(error));
    return 1;
  }
  return 0;
}
