// Feeds outside bytes to the token-file loader, then replays the tokens it accepted.

#include <cstdint>
#include <string>

#include "foundation/exception.h"
#include "fuzz_stream.h"
#include "script/values/token_file_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSerialStream stream(false);
  if (!values_fuzz::LoadBytes(data, size, stream)) return 0;
  CTokenFileSource source;
  try {
    // Both a nonzero result and a CException end the run, so the replay below sees only tokens the
    // loader accepted.
    if (source.LoadFromStream(stream) != 0) return 0;
  } catch (const CException&) {
    return 0;
  }
  std::string text;
  const CTokenPosition start = source.GetPosition();
  while (!source.IsAtEnd()) {
    source.GetLine();
    source.PeekToken(text);
    source.ExpectSymbol("(");
    source.ReadIdentifier(text);
    // Moves the loop on even when neither read above takes a token; without it the loop might not
    // end.
    source.SkipToken();
  }
  source.SetPosition(start);
  source.NextToken(text);
  return 0;
}
