#pragma once
// Free functions on the system's text: Shift-JIS bytes held in std::string.
//
// A byte in 0x81-0x9F or 0xE0-0xFC is a lead byte and forms one character with the byte after
// it; every other byte is a character by itself. Every scan here walks character by character
// from the start (or from a position the caller knows to be a character boundary), so a trail
// byte that happens to equal '\' or ',' is never taken for one. A lead byte in the last position
// is a character of one byte: no scan ever reads past the end of its string.
//
// Positions are byte indexes; -1 means "not found".

#include <climits>
#include <cmath>
#include <cstdarg>
#include <string>
#include <vector>

// ---- Formatting ----

// printf-style formatting into buffer, at most size bytes including the NUL. The buffer always
// ends with a NUL (when size > 0); text that does not fit is cut to size - 1 bytes. Returns the
// text's length, or a negative number when the text was cut (or size < 1).
int FormatToBuffer(char* buffer, int size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int FormatToBufferV(char* buffer, int size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// printf-style formatting into a std::string of whatever length the text needs (never cut).
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// Another name for FormatString.
std::string StringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Byte classes ----

// 0x81-0x9F or 0xE0-0xFC: the first byte of a double-byte character.
constexpr bool IsSjisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
// 0x88-0x9F or 0xE0-0xFC: the lead bytes of kanji.
constexpr bool IsSjisKanjiLeadByte(unsigned char byte) {
  return (byte >= 0x88 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// ---- Characters ----

// The byte length of the character at pos: 2 for a lead byte followed by another byte, 1 for
// any other byte (a lone lead byte at the end included), 0 when pos is outside the text.
int SjisCharLength(const std::string& text, int pos);
// The position after the character at pos, never past the end of the text.
int NextSjisPos(const std::string& text, int pos);

// Copies the character at pos (one or two bytes) into out, NUL-terminated; returns the position
// after it. Ends the program (fatal box, "Internal Error") when pos is not inside the text or
// a lead byte stands in the last position.
int ReadSjisChar(const std::string& text, int pos, char out[3]);
// Stores the character code at pos (the byte, or lead x 256 + trail); same failures.
int ReadSjisCode(const std::string& text, int pos, unsigned short* code);
// Two bytes (high, then low) for a code in 0x8100-0x9FFF or 0xE000-0xFCFF; otherwise the low
// byte alone, and the empty string when that byte is 0.
std::string SjisCodeToString(unsigned short code);
// The number of characters; a lead byte in the last position counts as one.
int CountSjisChars(const std::string& text);
// The last whole character; empty when the text is empty or ends with a lone lead byte.
std::string LastSjisChar(const std::string& text);

// ---- Search and comparison ----

// Index of the first single-byte character equal to c, or -1.
int FindCharSjis(const std::string& text, char c);
// The same from start (a character boundary; a negative start counts as 0); -1 when start is at
// or past the end.
int FindCharSjisFrom(const std::string& text, int start, char c);
// Index of the last single-byte character equal to c, or -1.
int FindLastCharSjis(const std::string& text, char c);
// True when text consists of exactly the listed characters (bytes), in order; the list ends with 0.
bool StringEqualsChars(const std::string& text, int c1, ...);
// The listed characters (bytes) as a string; the list ends with 0.
std::string StringFromChars(int c1, ...);

// ---- Editing ----

// The first position at or after pos that holds no blank (0x20), tab (0x09) or the pair
// 0x0C 0x0D (skipped as one blank); a lone 0x0C is an ordinary character. Returns the size when
// the rest is blank.
int SkipBlanks(const std::string& text, int pos);
// The first position at or after pos that holds a blank, a tab, the separator or the start of
// the pair 0x0C 0x0D; double-byte characters are stepped over whole. Returns the size when none
// follows.
int FindFieldEnd(const std::string& text, int pos, char separator);
// Appends the fields of text to out: leading and trailing blanks of each field are dropped,
// blanks inside it kept; 'a,,b' gives three fields, 'a,' one, 'a, ' two.
void SplitString(char separator, const std::string& text, std::vector<std::string>& out);
// The items with the separator between each two.
std::string JoinStrings(const std::string& separator, const std::vector<std::string>& items);
// Appends the separator when target is not empty, then the text.
void AppendWithSeparator(std::string& target, const char* separator, const char* text);
void AppendWithSeparator(std::string& target, const char* separator, const std::string& text);
// Every non-overlapping occurrence of from (at character boundaries) replaced by to; the
// replacement is not searched again. Text unchanged when from is empty or longer than text.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to);

// ---- Numbers ----

// The decimal value of text whose bytes the caller knows to be digits (each byte contributes
// byte - '0'; values past 32 bits wrap). False, out untouched, for the empty text and for two
// or more characters beginning with '0'.
bool DigitsToInt(const std::string& text, int* out);
// DigitsToInt that first checks every byte is '0'-'9' (no sign, no blanks).
bool ParseUnsignedInt(const std::string& text, int* out);
// The digits as the fraction 0.d1d2d3... ('25' gives 0.25). False only for the empty text.
bool DigitsToFraction(const std::string& digits, double* out);
// floor(x + 0.5): halves round up (2.5 gives 3, -2.5 gives -2). Results outside the int range
// are clamped to it; NaN gives 0.
inline int RoundToInt(double x) {
  const double rounded = std::floor(x + 0.5);
  if (std::isnan(rounded)) return 0;
  if (rounded <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (rounded >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(rounded);
}
// (a / 2) x 2 with division toward zero (7 gives 6, -7 gives -6).
constexpr int RoundDownToEven(int a) { return (a / 2) * 2; }
