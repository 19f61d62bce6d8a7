/*
 * Formats, walks, searches, splits and parses Shift-JIS byte strings. SjisCharLength decides how
 * wide a character is and NextSjisPos turns that into a step; the searches, FindFieldEnd and the
 * counting loops advance by it, so a start position must be a character boundary. SplitString
 * alternates FindFieldEnd with SkipBlanks to cut its fields. Nothing here keeps state between
 * calls. The two Read functions end the program on a bad position, whereas the searches answer -1.
 */
#include "foundation/sjis_string.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "foundation/error_dialogs.h"
#include "foundation/text_encoding.h"

namespace {

constexpr int kSourceId = 10196;

bool IsBlank(unsigned char byte) { return byte == ' ' || byte == '\t'; }

// True when the pair 0x0C 0x0D, which counts as one blank, starts at pos.
bool IsBlankPair(const std::string& text, size_t pos) {
  // The caller has already checked pos against the size; only the second byte needs a bound test,
  // so a 0x0C in last place is no pair.
  return text[pos] == '\x0C' && pos + 1 < text.size() && text[pos + 1] == '\x0D';
}

[[noreturn]] void RaiseBadCharacter(int line) {
  RaiseFatalError(kSourceId, line, 0, "Internal Error",
                  ShiftJisFromUtf8("内部で不正な処理を行いました"));
}

// Checks that a whole character starts at pos; the failure lines tell which reader failed.
void CheckCharacterAt(const std::string& text, int pos, int lineOutside, int lineLoneLead) {
  // RaiseBadCharacter does not return, so the next test can index text[pos] knowing that it is in
  // range.
  if (pos < 0 || static_cast<size_t>(pos) >= text.size()) RaiseBadCharacter(lineOutside);
  if (IsSjisLeadByte(text[pos]) && static_cast<size_t>(pos) + 1 == text.size())
    RaiseBadCharacter(lineLoneLead);
}

}  // namespace

// ---- Formatting ----

int FormatToBufferV(char* buffer, int size, const char* format, va_list args) {
  if (buffer == nullptr || size < 1) return -1;
  int length = std::vsnprintf(buffer, static_cast<size_t>(size), format, args);
  if (length < 0) {
    buffer[0] = '\0';
    return -1;
  }
  // vsnprintf reports the length the whole text needs: with size 8, length 7 fits beside the NUL,
  // while length 8 was cut and gives -1.
  return length < size ? length : -1;
}

int FormatToBuffer(char* buffer, int size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int length = FormatToBufferV(buffer, size, format, args);
  va_end(args);
  return length;
}

std::string FormatStringV(const char* format, va_list args) {
  va_list measure;
  // The measuring pass uses up its va_list, so it works on a copy and leaves args fresh for the
  // writing pass.
  va_copy(measure, args);
  int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  // An empty result and a formatting error both end here as the empty string.
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(length), '\0');
  // The extra byte is the string's own terminator, which vsnprintf overwrites with the same NUL.
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

std::string FormatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatStringV(format, args);
  va_end(args);
  return text;
}

std::string StringFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatStringV(format, args);
  va_end(args);
  return text;
}

// ---- Characters ----

int SjisCharLength(const std::string& text, int pos) {
  if (pos < 0 || static_cast<size_t>(pos) >= text.size()) return 0;
  return IsSjisLeadByte(text[pos]) && static_cast<size_t>(pos) + 1 < text.size() ? 2 : 1;
}

// Outside the text the length is 0 and pos comes back unchanged, so a loop must test the bound
// itself or it would never end.
int NextSjisPos(const std::string& text, int pos) { return pos + SjisCharLength(text, pos); }

int ReadSjisChar(const std::string& text, int pos, char out[3]) {
  CheckCharacterAt(text, pos, 534, 539);
  int length = SjisCharLength(text, pos);
  out[0] = text[pos];
  // The check has ruled out length 0, so a character that is not two bytes long is one byte
  // followed by two NULs.
  out[1] = length == 2 ? text[pos + 1] : '\0';
  out[2] = '\0';
  return pos + length;
}

int ReadSjisCode(const std::string& text, int pos, unsigned short* code) {
  CheckCharacterAt(text, pos, 557, 562);
  // Where char is signed, the lead byte 0x82 would otherwise count as -126. With the cast, 0x82
  // 0xA0 gives 0x82 * 256 + 0xA0 = 0x82A0.
  auto byte = [&](int at) { return static_cast<unsigned char>(text[at]); };
  if (SjisCharLength(text, pos) == 2) {
    *code = static_cast<unsigned short>(byte(pos) * 256 + byte(pos + 1));
    return pos + 2;
  }
  *code = byte(pos);
  return pos + 1;
}

std::string SjisCodeToString(unsigned short code) {
  // These ranges are the codes whose high byte is a lead byte: 0x82A0 becomes two bytes, while
  // 0x0141 loses its high byte and becomes 'A'.
  if ((code >= 0x8100 && code <= 0x9FFF) || (code >= 0xE000 && code <= 0xFCFF))
    return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  char low = static_cast<char>(code & 0xFF);
  return low == '\0' ? std::string() : std::string(1, low);
}

int CountSjisChars(const std::string& text) {
  int count = 0;
  for (int pos = 0; pos < static_cast<int>(text.size()); pos = NextSjisPos(text, pos)) ++count;
  return count;
}

std::string LastSjisChar(const std::string& text) {
  int last = -1;
  // The walk has to start at the front: read backwards, a trail byte cannot be told from a lead
  // byte or a single one.
  for (int pos = 0; pos < static_cast<int>(text.size()); pos = NextSjisPos(text, pos)) last = pos;
  if (last < 0 || (IsSjisLeadByte(text[last]) && SjisCharLength(text, last) == 1)) return {};
  return text.substr(last);
}

// ---- Search and comparison ----

int FindCharSjis(const std::string& text, char c) { return FindCharSjisFrom(text, 0, c); }

int FindCharSjisFrom(const std::string& text, int start, char c) {
  for (int pos = start < 0 ? 0 : start; pos < static_cast<int>(text.size());
       pos = NextSjisPos(text, pos)) {
    if (SjisCharLength(text, pos) == 1 && text[pos] == c) return pos;
  }
  return -1;
}

int FindLastCharSjis(const std::string& text, char c) {
  int found = -1;
  // A match is a single-byte character, so pos + 1 is again a character boundary.
  for (int pos = FindCharSjis(text, c); pos >= 0; pos = FindCharSjisFrom(text, pos + 1, c))
    found = pos;
  return found;
}

bool StringEqualsChars(const std::string& text, int c1, ...) {
  va_list args;
  va_start(args, c1);
  size_t pos = 0;
  bool equal = true;
  for (int c = c1; c != 0; c = va_arg(args, int)) {
    // A mismatch only clears the result; the loop runs on so that pos ends as the number of listed
    // characters, which the final size test needs.
    if (pos >= text.size() ||
        static_cast<unsigned char>(text[pos]) != static_cast<unsigned char>(c))
      equal = false;
    ++pos;
  }
  va_end(args);
  return equal && pos == text.size();
}

std::string StringFromChars(int c1, ...) {
  va_list args;
  va_start(args, c1);
  std::string text;
  for (int c = c1; c != 0; c = va_arg(args, int)) text.push_back(static_cast<char>(c));
  va_end(args);
  return text;
}

// ---- Editing ----

int SkipBlanks(const std::string& text, int pos) {
  size_t at = pos < 0 ? 0 : static_cast<size_t>(pos);
  while (at < text.size()) {
    if (IsBlank(text[at])) {
      ++at;
    } else if (IsBlankPair(text, at)) {
      at += 2;
    } else {
      break;
    }
  }
  // A pos past the end, or a pair's double step, is held to the size.
  return static_cast<int>(at < text.size() ? at : text.size());
}

int FindFieldEnd(const std::string& text, int pos, char separator) {
  int at = pos < 0 ? 0 : pos;
  while (at < static_cast<int>(text.size())) {
    if (SjisCharLength(text, at) == 1 &&
        (IsBlank(text[at]) || text[at] == separator || IsBlankPair(text, at)))
      return at;
    at = NextSjisPos(text, at);
  }
  return static_cast<int>(text.size());
}

void SplitString(char separator, const std::string& text, std::vector<std::string>& out) {
  int size = static_cast<int>(text.size());
  int pos = 0;
  while (pos < size) {
    int begin = SkipBlanks(text, pos);
    int end = begin;
    pos = begin;
    do {
      // A blank ends the field only provisionally: end stays at it while pos looks beyond. In ' a
      // b , c' begin is 1 and end first 2; 'b' follows, so the loop repeats, end becomes 4 and the
      // comma at 5 closes the field 'a b'.
      end = FindFieldEnd(text, pos, separator);
      pos = SkipBlanks(text, end);
      if (pos < size && text[pos] == separator) {
        ++pos;
        break;
      }
    } while (pos < size);
    // For 'a, ' the second turn starts with begin equal to size; substr accepts that and yields
    // the empty second field.
    out.push_back(text.substr(begin, end - begin));
  }
}

std::string JoinStrings(const std::string& separator, const std::vector<std::string>& items) {
  std::string joined;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) joined += separator;
    joined += items[i];
  }
  return joined;
}

void AppendWithSeparator(std::string& target, const char* separator, const char* text) {
  // Only target decides about the separator, so an empty text still adds one; a null separator or
  // text is skipped.
  if (!target.empty() && separator) target += separator;
  if (text) target += text;
}

void AppendWithSeparator(std::string& target, const char* separator, const std::string& text) {
  // Passing c_str() means that text is appended only up to its first NUL byte.
  AppendWithSeparator(target, separator, text.c_str());
}

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  // This keeps the size subtraction below from wrapping, and an empty from from matching forever
  // without moving pos.
  if (from.empty() || from.size() > text.size()) return text;
  std::string result;
  size_t pos = 0;
  while (pos <= text.size() - from.size()) {
    if (text.compare(pos, from.size(), from) == 0) {
      result += to;
      pos += from.size();
    } else {
      int length = SjisCharLength(text, static_cast<int>(pos));
      result.append(text, pos, length);
      pos += length;
    }
  }
  // The tail is shorter than from and cannot match. Replacing 'aa' by 'b' in 'aaa' stops at pos 2
  // and copies the last 'a', giving 'ba'.
  if (pos < text.size()) result.append(text, pos, std::string::npos);
  return result;
}

// ---- Numbers ----

bool DigitsToInt(const std::string& text, int* out) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  unsigned value = 0;
  // Unsigned arithmetic makes overflow wrap instead of being undefined: '4294967297' gives 1.
  for (char digit : text) value = value * 10u + static_cast<unsigned>(digit - '0');
  *out = static_cast<int>(value);
  return true;
}

bool ParseUnsignedInt(const std::string& text, int* out) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  // Empty text passes the loop above and is refused here, as is '07'; a plain '0' is accepted.
  return DigitsToInt(text, out);
}

bool DigitsToFraction(const std::string& digits, double* out) {
  if (digits.empty()) return false;
  double value = 0.0;
  double scale = 1.0;
  for (char digit : digits) {
    // For '25' scale is 10 and then 100, so value goes from 0.2 to 0.25.
    scale *= 10.0;
    value += (digit - '0') / scale;
  }
  *out = value;
  return true;
}

