// Feeds outside text to the literal reader, as scripts and definition files give it: typed
// literals ("#hex", "RGB(...)", numbers, strings, bare words, "@cmd(...)") one after another
// through the script tokenizer, signed whole numbers, and definition lines ("key = literal")
// through the line tokenizer. Every input must end in values or the fatal report (an
// exception on the headless platform); the reader must always move on.
//
// The first byte chooses: bit 0 character literals, bit 1 bare words, bit 2 comments, bits 3-4
// the reading (0 and 1 literals, 2 signed numbers, 3 definition lines).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/exception.h"
#include "platform/headless/headless_platform.h"
#include "script/values/line_tokenizer.h"
#include "script/values/operator_table.h"
#include "script/values/tokenizer.h"
#include "script/values/typed_literal.h"
#include "script/values/variant.h"

namespace {

// Literals until the end of the text; every literal read consumes at least one token.
void ReadLiterals(CTokenSource& source, size_t size, bool characters, bool bareWords) {
  for (size_t steps = 0; steps <= size; ++steps) {
    if (source.IsAtEnd()) return;
    CVariant value;
    ParseTypedLiteral(source, value, characters, bareWords);
    value.ToString();
  }
  abort();  // more literals than bytes: the reader is not moving
}

void ReadSignedNumbers(CTokenSource& source, size_t size) {
  for (size_t steps = 0; steps <= size; ++steps) {
    if (source.IsAtEnd()) return;
    int value = 0;
    ParseSignedInteger(source, &value);
  }
  abort();
}

// "key = literal" lines, as definition files hold them; blank and comment lines are skipped.
void ReadDefinitionLines(CLineTokenizer& lines, size_t size, bool characters, bool bareWords) {
  for (size_t steps = 0; steps <= size + 1; ++steps) {
    if (lines.IsAtEnd()) return;
    if (!lines.IsAtLineEnd()) {
      std::string key;
      if (lines.ReadIdentifier(key) == kTokenSuccess && lines.ExpectSymbol("=") == kTokenSuccess) {
        CVariant value;
        ParseTypedLiteral(lines, value, characters, bareWords);
      }
    }
    lines.NextLine();
  }
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  platform::headless::InstallHeadless();
  const unsigned choice = data[0];
  const bool characters = (choice & 1) != 0;
  const bool bareWords = (choice & 2) != 0;
  const bool comments = (choice & 4) != 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  COperatorTable operators;
  try {
    if ((choice >> 3 & 3) == 3) {
      CLineTokenizer lines(text.data(), static_cast<int>(text.size()), comments);
      lines.SetOperatorTable(operators);
      ReadDefinitionLines(lines, text.size(), characters, bareWords);
    } else {
      CTokenizer tokenizer(text, comments);
      tokenizer.SetOperatorTable(operators);
      if ((choice >> 3 & 3) == 2) {
        ReadSignedNumbers(tokenizer, text.size());
      } else {
        ReadLiterals(tokenizer, text.size(), characters, bareWords);
      }
    }
  } catch (const CException&) {
    // The fatal report of a malformed literal.
  }
  return 0;
}
