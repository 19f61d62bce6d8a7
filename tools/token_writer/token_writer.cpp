/*
 * Runs the engine's tokenizer over a whole script and serialises the resulting records. The two
 * steps share only the token vector, which keeps the script's order.
 */
#include "tools/token_writer/token_writer.h"

#include <cstdint>

#include "foundation/serial_stream.h"
#include "script/values/operator_table.h"
#include "script/values/tokenizer.h"

bool TokenizeScript(const std::string& scriptText, std::vector<CTokenRecord>& tokens,
                    CTokenizeFailure& failure) {
  COperatorTable operators;
  CTokenizer tokenizer(scriptText, true);
  tokenizer.SetOperatorTable(operators);
  tokens.clear();
  for (;;) {
    CTokenRecord record;
    // Blanks and comments before the token are skipped first, so the line is the token's own.
    if (tokenizer.IsAtEnd()) return true;
    record.line = tokenizer.GetLine();
    const int kind = tokenizer.NextToken(record.text);
    // NextToken returns a token kind or a failure code in the same int, so it is checked before
    // being narrowed to a byte.
    if (!IsTokenKind(kind)) {
      failure.code = kind;
      failure.line = tokenizer.GetLine();
      return false;
    }
    record.kind = static_cast<uint8_t>(kind);
    tokens.push_back(std::move(record));
  }
}

std::string EncodeTokenFile(const std::vector<CTokenRecord>& tokens) {
  CSerialStream stream(true);
  stream.WriteBytes(CTokenFileSource::kMagic, sizeof(CTokenFileSource::kMagic));
  uint32_t version = CTokenFileSource::kVersion;
  uint32_t count = static_cast<uint32_t>(tokens.size());
  // The count precedes the records, each of which is then written as line, kind and text in that
  // order.
  stream.Transfer(version).Transfer(count);
  for (const CTokenRecord& token : tokens) {
    uint32_t line = static_cast<uint32_t>(token.line);
    uint8_t kind = token.kind;
    std::string text = token.text;
    stream.Transfer(line).Transfer(kind).TransferString(text);
  }
  return std::string(stream.GetBytes().begin(), stream.GetBytes().end());
}
