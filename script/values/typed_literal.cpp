/*
 * Turns the next tokens of a source into one literal value. ParseTypedLiteral takes a token and
 * chooses by its kind; colours, number tails and command literals then read on from the same
 * source. A command literal calls ParseTypedLiteral again for each parameter, so the two recurse
 * into each other, bounded by a nesting count kept per thread. Bad input ends in Fail with a
 * number that tells which check refused it, and Fail does not return, so the code after a check
 * relies on it having passed.
 */
#include "script/values/typed_literal.h"

#include <cstdint>
#include <cstring>

#include "foundation/exception.h"
#include "foundation/sjis_string.h"
#include "script/values/command_value.h"
#include "script/values/script_errors.h"
#include "script/values/token_source.h"
#include "script/values/variant.h"

namespace {

constexpr int kTypedLiteralFileId = 20521;

[[noreturn]] void Fail(int line) { RaiseScriptSyntaxError(kTypedLiteralFileId, line); }

struct CNamedColor {
  const char* name;
  uint32_t argb;
};

// The colour words, exact and case-sensitive.
constexpr CNamedColor kNamedColors[] = {
    {"clear", 0x00000000u},  {"black", 0xFF000000u},   {"gray", 0xFF808080u},
    {"silver", 0xFFC0C0C0u}, {"white", 0xFFFFFFFFu},   {"red", 0xFFFF0000u},
    {"lime", 0xFF00FF00u},   {"blue", 0xFF0000FFu},    {"yellow", 0xFFFFFF00u},
    {"aqua", 0xFF00FFFFu},   {"fuchsia", 0xFFFF00FFu}, {"maroon", 0xFF800000u},
    {"green", 0xFF008000u},  {"navy", 0xFF000080u},    {"olive", 0xFF808000u},
    {"teal", 0xFF008080u},   {"purple", 0xFF800080u},
};

// False leaves argb untouched. "Red" is not found, as the comparison is exact, and the caller then
// treats it as any other word.
bool FindNamedColor(const std::string& word, uint32_t* argb) {
  for (const CNamedColor& color : kNamedColors) {
    if (word == color.name) {
      *argb = color.argb;
      return true;
    }
  }
  return false;
}

// The kind is tested as well as the text, so a string token holding ")" cannot close a parameter
// list.
bool IsOperator(int kind, const std::string& text, const char* symbol) {
  return kind == kTokenOperator && IsSameText(text, symbol);
}

// The next token must be the operator symbol; otherwise the report of that line.
void Expect(CTokenSource& source, const char* symbol, int line) {
  std::string text;
  // The text is passed by reference and read only inside IsOperator, after NextToken has filled
  // it, so the order in which the arguments are evaluated does not matter.
  if (!IsOperator(source.NextToken(text), text, symbol)) Fail(line);
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#" and 3, 4, 6 or 8 hexadecimal digits. Three or four digits give each channel its digit as
// the high nibble; alpha is 0xFF unless given, and comes last in the text.
uint32_t ReadHexColor(CTokenSource& source) {
  std::string digits;
  const int kind = source.NextToken(digits);
  // The digits must form one token, whose kind depends on their mix: "FF8000" is an identifier,
  // "808080" a number and "1A2B3C" a digit word.
  if (kind != kTokenIdentifier && kind != kTokenNumber && kind != kTokenDigitWord) Fail(117);
  for (char c : digits) {
    // Every digit is checked before any is converted, so the -1 of HexDigitValue never reaches the
    // shifts below.
    if (HexDigitValue(c) < 0) Fail(125);
  }
  uint32_t channels[4] = {0, 0, 0, 0xFF};
  // The digit is not doubled: "F80" gives 0xF0, 0x80 and 0x00, hence 0xFFF08000, and "FFF" gives
  // 0xFFF0F0F0, which is not the named white.
  switch (digits.size()) {
    case 3:
    case 4:
      for (size_t i = 0; i < digits.size(); ++i)
        channels[i] = static_cast<uint32_t>(HexDigitValue(digits[i])) << 4;
      break;
    case 6:
    case 8:
      // Two digits make a channel: "FF800040" gives FF, 80, 00 and alpha 40, packed below as
      // 0x40FF8000.
      for (size_t i = 0; i < digits.size() / 2; ++i) {
        channels[i] = static_cast<uint32_t>(HexDigitValue(digits[2 * i]) * 16 +
                                            HexDigitValue(digits[2 * i + 1]));
      }
      break;
    default: Fail(213);
  }
  return channels[3] << 24 | channels[0] << 16 | channels[1] << 8 | channels[2];
}

// "(" r "," g "," b ["," a] ")" with each channel a signed integer in 0..255. lines holds the
// report lines of the punctuation, then of the ranges, in reading order.
uint32_t ReadChannelColor(CTokenSource& source, int channelCount, const int* punctuationLines,
                          const int* rangeLines) {
  Expect(source, "(", punctuationLines[0]);
  int channels[4] = {0, 0, 0, 0xFF};
  for (int i = 0; i < channelCount; ++i) {
    ParseSignedInteger(source, &channels[i]);
    Expect(source, i + 1 < channelCount ? "," : ")", punctuationLines[i + 1]);
  }
  // Ranges are checked only after the closing parenthesis, so "RGB(300, 0; 0)" is reported for its
  // ";" (69) and not for the 300 (73). A sign is accepted by the parser, which is why values below
  // 0 have to be refused here.
  for (int i = 0; i < channelCount; ++i) {
    if (channels[i] < 0 || channels[i] > 255) Fail(rangeLines[i]);
  }
  const int alpha = channelCount == 4 ? channels[3] : 0xFF;
  return static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(channels[0]) << 16 |
         static_cast<uint32_t>(channels[1]) << 8 | static_cast<uint32_t>(channels[2]);
}

// After the whole-number part: an optional "." and fraction digits, then an optional "%".
// negative applies to the whole value. The lines differ when a sign came first.
void ReadNumberTail(CTokenSource& source, CVariant& out, int whole, bool negative,
                    int fractionTokenLine, int fractionDigitsLine) {
  // The tail is peeked before it is taken, so after a plain number the next token, such as the ","
  // of a parameter list, stays for the caller.
  if (source.NextIs(kTokenOperator, ".")) {
    source.SkipToken();
    std::string digits;
    if (source.NextToken(digits) != kTokenNumber) Fail(fractionTokenLine);
    double fraction = 0.0;
    if (!DigitsToFraction(digits, &fraction)) Fail(fractionDigitsLine);
    // The fraction is added before the sign is applied: 1 and 0.5 with a minus give -1.5, where
    // negating the whole part first would give -0.5.
    double value = static_cast<double>(whole) + fraction;
    if (negative) value = -value;
    if (source.NextIs(kTokenOperator, "%")) {
      source.SkipToken();
      out.SetPercent(value);
    } else {
      out.SetFloat(value);
    }
    return;
  }
  // The sign is applied in unsigned arithmetic, so "-2147483648" reads without overflow.
  const int signedWhole = negative ? static_cast<int>(0u - static_cast<uint32_t>(whole)) : whole;
  if (source.NextIs(kTokenOperator, "%")) {
    source.SkipToken();
    // The percent keeps the number as written: "50%" is stored as 50.0, not 0.5.
    out.SetPercent(static_cast<double>(signedWhole));
    return;
  }
  out.SetInt(signedWhole);
}

// Command literals nest in each other's parameters, and each level recurses once. Real scripts
// nest a few levels; a damaged or hostile text could nest deeply enough to exhaust the stack, so
// beyond this depth the literal is a syntax error of its own line.
constexpr int kMaxCommandNesting = 128;
constexpr int kLineTooDeep = 470;
thread_local int g_commandNesting = 0;

class CCommandNestingGuard {
 public:
  CCommandNestingGuard() {
    // The test comes before the increment because a constructor left by an exception gets no
    // destructor call, which would leave the count one too high. With 128 literals open, the next
    // one is refused.
    if (g_commandNesting >= kMaxCommandNesting) Fail(kLineTooDeep);
    ++g_commandNesting;
  }
  ~CCommandNestingGuard() { --g_commandNesting; }
  CCommandNestingGuard(const CCommandNestingGuard&) = delete;
  CCommandNestingGuard& operator=(const CCommandNestingGuard&) = delete;
};

void ReplaceWithCommand(CVariant& out, const CCommandValue& command) {
  out.ReleaseValue();
  out.SetCommand(command);
}

}  // namespace

void ParseTypedLiteral(CTokenSource& source, CVariant& out, bool allowCharacters,
                       bool allowBareWords) {
  std::string text;
  const int kind = source.NextToken(text);
  switch (kind) {
    // No break is needed after Fail, since it is declared as not returning.
    case kTokenMalformed: Fail(20);
    case kTokenString:
      out.ReleaseValue();
      out.SetString(text);
      return;
    case kTokenCharacter:
      if (!allowCharacters) Fail(33);
      out.ReleaseValue();
      out.SetString(text);
      return;
    case kTokenIdentifier: {
      out.ReleaseValue();
      uint32_t argb = 0;
      // The fixed words win over bare words: red is a colour even with allowBareWords set, and
      // only a quoted "red" gives the string.
      if (text == "true" || text == "false") {
        out.SetBool(text == "true");
      } else if (FindNamedColor(text, &argb)) {
        out.SetColor(argb);
      } else if (text == "RGB") {
        static constexpr int kPunctuation[] = {65, 67, 69, 71};
        static constexpr int kRanges[] = {73, 74, 75};
        out.SetColor(ReadChannelColor(source, 3, kPunctuation, kRanges));
      } else if (text == "RGBA") {
        static constexpr int kPunctuation[] = {83, 85, 87, 89, 91};
        static constexpr int kRanges[] = {93, 94, 95, 96};
        out.SetColor(ReadChannelColor(source, 4, kPunctuation, kRanges));
      } else if (allowBareWords) {
        out.SetString(text);
      } else {
        Fail(350);
      }
      return;
    }
    case kTokenOperator:
      if (text == "#") {
        // The colour is read in full before out is released, so out still holds its old value
        // while the digits are checked.
        const uint32_t argb = ReadHexColor(source);
        out.ReleaseValue();
        out.SetColor(argb);
        return;
      }
      if (text == "+" || text == "-") {
        // The digits go into a string of their own because text must still hold the sign when the
        // tail is read.
        std::string digits;
        if (source.NextToken(digits) != kTokenNumber) Fail(229);
        int whole = 0;
        if (!DigitsToInt(digits, &whole)) Fail(232);
        out.ReleaseValue();
        ReadNumberTail(source, out, whole, text == "-", 247, 250);
        return;
      }
      if (text == "@") {
        std::string name;
        if (source.NextToken(name) != kTokenIdentifier) Fail(289);
        // The command is built in a local and put into out once its whole list has been read. Both
        // flags are handed down, so nested parameters follow the rules of the outermost literal.
        CCommandValue command;
        ParseCommandLiteral(source, name.c_str(), command, allowCharacters, allowBareWords);
        ReplaceWithCommand(out, command);
        return;
      }
      Fail(350);
    case kTokenNumber: {
      int whole = 0;
      if (!DigitsToInt(text, &whole)) Fail(301);
      out.ReleaseValue();
      ReadNumberTail(source, out, whole, false, 312, 315);
      return;
    }
    // Digit words such as "1A" end here, and so do the end of the source and the failure codes
    // other than kTokenMalformed.
    default: Fail(350);
  }
}

bool ParseSignedInteger(CTokenSource& source, int* out) {
  std::string text;
  const int kind = source.NextToken(text);
  int value = 0;
  if (kind == kTokenOperator) {
    if (text != "+" && text != "-") Fail(363);
    std::string digits;
    if (source.ReadInteger(digits) != kTokenSuccess) Fail(379);
    // The sign is applied to the finished magnitude in unsigned arithmetic: for "-5", 0u - 5 is
    // 0xFFFFFFFB, which is -5 as an int.
    if (!DigitsToInt(digits, &value)) Fail(381);
    *out = text == "-" ? static_cast<int>(0u - static_cast<uint32_t>(value)) : value;
    return true;
  }
  if (kind != kTokenNumber) Fail(373);
  if (!DigitsToInt(text, &value)) Fail(368);
  *out = value;
  return true;
}

void ParseCommandLiteral(CTokenSource& source, const char* name, CCommandValue& out,
                         bool allowCharacters, bool allowBareWords) {
  // Counts this level until the function is left by any path. It stands before the try, so a
  // refusal for depth does not pass through this level's own catch.
  const CCommandNestingGuard nesting;
  out = CCommandValue(name);
  try {
    Expect(source, "(", 395);
    std::string text;
    // Only peeked: a ")" here means an empty list, as in "@name()", while any other token must
    // remain for the loop to read as the first parameter name.
    int kind = source.PeekToken(text);
    if (!IsTokenKind(kind)) Fail(401);
    if (IsOperator(kind, text, ")")) {
      source.SkipToken();
      return;
    }
    for (;;) {
      std::string paramName;
      // After a "," a name is required again, so "(a=1,)" fails at the ")" with 421. The end of
      // the source is tested first to get its own report, 423.
      kind = source.NextToken(paramName);
      if (!IsTokenKind(kind)) Fail(423);
      if (kind != kTokenIdentifier) Fail(421);
      Expect(source, "=", 432);
      CVariant value;
      // Takes only the tokens of the literal itself, nested command included, so the separator is
      // the next token read below. Names are not compared here; a repeated one is passed to
      // AddParam like the first.
      ParseTypedLiteral(source, value, allowCharacters, allowBareWords);
      out.AddParam(paramName, value);
      kind = source.NextToken(text);
      if (!IsTokenKind(kind)) Fail(442);
      // A ";" is tested ahead of the general case only to be reported as 444 instead of 448.
      if (IsOperator(kind, text, ";")) Fail(444);
      if (IsOperator(kind, text, ")")) return;
      if (!IsOperator(kind, text, ",")) Fail(448);
    }
  } catch (const CException&) {
    // A CException from any step of the list, nested literals included, is replaced by this one
    // report.
    Fail(462);
  }
}
