// Feeds outside text to both text tokenizers, with comments on and off: every token, typed
// reads, peeks and position restores, and the line tokenizer's line operations. A position must
// never leave the text, and every reading pass must end.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "script/values/line_tokenizer.h"
#include "script/values/tokenizer.h"

namespace {

void CheckInside(CTokenSource& source, size_t size) {
  const CTokenPosition position = source.GetPosition();
  if (position.offset < 0 || static_cast<size_t>(position.offset) > size) abort();
}

void ReadAll(CTokenizer& tokenizer, size_t size) {
  std::string text;
  for (size_t steps = 0; steps <= size + 1; ++steps) {
    const CTokenPosition before = tokenizer.GetPosition();
    tokenizer.PeekToken(text);
    const int kind = tokenizer.NextToken(text);
    CheckInside(tokenizer, size);
    if (kind == kTokenEnd) return;
    if (!IsTokenKind(kind)) {
      // A failure consumes nothing: step over one character as a reader that recovers would.
      tokenizer.SetPosition(before);
      if (tokenizer.ReadRawCharacter(text) != kTokenSuccess) return;
    }
  }
  abort();  // more tokens than bytes: the reader is not moving
}

void ReadLines(const std::string& input, bool comments) {
  CLineTokenizer tokenizer(input.data(), static_cast<int>(input.size()), comments);
  std::string text;
  for (size_t steps = 0; steps <= input.size() + 1; ++steps) {
    if (tokenizer.IsAtEnd()) return;
    if (!tokenizer.StartsWith("#")) {
      while (IsTokenKind(tokenizer.NextToken(text))) CheckInside(tokenizer, input.size());
    }
    if (steps % 3 == 0) {
      tokenizer.ReadRestOfLine(text);
    } else {
      tokenizer.NextLine();
    }
    CheckInside(tokenizer, input.size());
  }
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (bool comments : {true, false}) {
    CTokenizer tokenizer(input, comments);
    ReadAll(tokenizer, size);
    ReadLines(input, comments);
    CTokenizer typed(input, comments);
    std::string text;
    typed.ReadString(text);
    typed.ReadCharacter(text);
    typed.ReadInteger(text);
    typed.ReadNumber(text);
    typed.ExpectSymbol("-=");
    typed.IsAtEnd();
    CheckInside(typed, size);
  }
  return 0;
}
