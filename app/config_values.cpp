/*
 * Turns "key = value" text into typed values and back. ReadConfigFile runs one tokenizer over the
 * whole text and hands it to the caller's function after each "=", and that function calls the
 * value reader that fits the key. The tokenizer's position is the state they share: a reader
 * leaves it behind its value, and SkipConfigLine moves it on when the key is refused. The writers
 * build each line from ConfigKeyPrefix and a formatted value.
 */
#include "app/config_values.h"

#include "foundation/file_reader.h"
#include "foundation/sjis_string.h"
#include "script/values/operator_table.h"
#include "script/values/token_source.h"
#include "script/values/tokenizer.h"

namespace {

// Three tab stops of eight columns; the tab count in ConfigKeyPrefix is only valid below this
// length.
constexpr int kPaddedKeyLimit = 24;

// An optionally signed run of digits; false (value 0) for anything else. The value token is
// consumed whatever it is; after a sign, only a digit run is taken.
bool ReadSignedInt(CTokenSource& tokens, int& value, bool& negative) {
  value = 0;
  negative = false;
  std::string token;
  const int kind = tokens.NextToken(token);
  int sign = 1;
  // A sign is a token of its own, so "-12" is read as "-" and then "12".
  if (kind == kTokenOperator && (token == "+" || token == "-")) {
    sign = token == "-" ? -1 : 1;
    negative = sign < 0;
    if (tokens.ReadInteger(token) != kTokenSuccess) return false;
  } else if (kind != kTokenNumber) {
    return false;
  }
  int magnitude = 0;
  // The digits go into a local first, so a refused run leaves `value` at 0, which ReadConfigInt
  // relies on.
  if (!DigitsToInt(token, &magnitude)) return false;
  // Unsigned arithmetic: a wrapped magnitude stays defined.
  value = static_cast<int>(static_cast<unsigned>(sign) * static_cast<unsigned>(magnitude));
  return true;
}

}  // namespace

bool ReadConfigBool(CTokenSource& tokens) {
  std::string token;
  const int kind = tokens.NextToken(token);
  return kind == kTokenIdentifier && token == "true";
}

int ReadConfigInt(CTokenSource& tokens) {
  int value = 0;
  bool negative = false;
  ReadSignedInt(tokens, value, negative);
  return value;
}

double ReadConfigFloat(CTokenSource& tokens) {
  int whole = 0;
  bool negative = false;
  if (!ReadSignedInt(tokens, whole, negative)) return 0.0;
  double value = whole;
  if (tokens.ExpectSymbol(".") == kTokenSuccess) {
    std::string digits;
    double fraction = 0.0;
    if (tokens.ReadInteger(digits) != kTokenSuccess || !DigitsToFraction(digits, &fraction))
      return 0.0;
    // The sign covers the fraction too; "-0.5" has a whole part of 0 and keeps its sign.
    value = negative ? value - fraction : value + fraction;
  }
  // Passing through float drops the extra digits, so "0.1" comes back as about 0.100000001.
  return static_cast<float>(value);
}

// Works on the raw characters, so `text` must be the same buffer the tokenizer reads. The line
// count rises only when a newline was found; on the last line the position stops at `length`.
void SkipConfigLine(CTokenSource& tokens, const char* text, int length) {
  CTokenPosition position = tokens.GetPosition();
  int offset = position.offset;
  while (offset < length && text[offset] != '\n') ++offset;
  if (offset < length) {
    ++offset;
    ++position.line;
  }
  position.offset = offset;
  tokens.SetPosition(position);
}

int ReadConfigFile(
    const CFilePath& path,
    const std::function<bool(const std::string& key, CTokenSource& tokens)>& readValue) {
  CFileReader reader;
  if (reader.Open(path, true) != 0) return 1;
  const char* text = reader.GetData();
  const int length = static_cast<int>(reader.GetSize());
  CTokenizer tokens(text, length, true);
  COperatorTable operators;
  tokens.SetOperatorTable(operators);
  for (;;) {
    std::string key;
    // The end of the text and an unreadable token both stop the loop, and the result is still 0;
    // entries handed over before that keep their effect.
    if (!IsTokenKind(tokens.NextToken(key))) break;
    std::string equals;
    if (!IsTokenKind(tokens.NextToken(equals)) || equals != "=") break;
    if (!readValue(key, tokens)) SkipConfigLine(tokens, text, length);
  }
  return 0;
}

std::string ConfigKeyPrefix(const std::string& key) {
  const int length = static_cast<int>(key.size());
  // With tab stops of eight the "=" lands in the same column: a 5-character key gets 3 tabs, one
  // of 8 gets 2 and one of 17 gets 1.
  const int tabs = length < kPaddedKeyLimit ? 3 - length / 8 : 0;
  return key + std::string(static_cast<size_t>(tabs), '\t');
}

void WriteConfigInt(CFileReader& writer, const std::string& key, int value) {
  writer.WriteString(ConfigKeyPrefix(key) + FormatString("= %d\n", value));
}

void WriteConfigFloat(CFileReader& writer, const std::string& key, double value) {
  // Only two decimals are kept, so 0.333 is read back as 0.33.
  writer.WriteString(ConfigKeyPrefix(key) + FormatString("= %4.2f\n", value));
}

void WriteConfigBool(CFileReader& writer, const std::string& key, bool value) {
  writer.WriteString(ConfigKeyPrefix(key) + (value ? "= true\n" : "= false\n"));
}
