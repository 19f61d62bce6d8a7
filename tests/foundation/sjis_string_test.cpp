#include "foundation/sjis_string.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string_view>

#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "platform/headless/headless_platform.h"
#include "sjis_test_support.h"

namespace {

// Shift-JIS fixtures: 表 (kHyou) is 0x95 0x5C (trail byte '\'), ア is 0x83 0x41 (trail byte
// 'A'), あ is 0x82 0xA0.
using sjis_test::kHyou;
using sjis_test::S;
constexpr std::string_view kKatakanaA = "\x83\x41";
constexpr std::string_view kHiraganaA = "\x82\xA0";

// Scans step over a lead byte and its trail together, and a lead byte at the end is one
// character of its own: no position ever leaves the string, a trail byte 0x5C is never a '\',
// and lower-casing touches ASCII letters only.
TEST(SjisString, ScansNeverSplitACharacterNorLeaveTheString) {
  struct Case {
    std::string text;
    int chars;
    std::string last;
    int firstBackslash;
    int lastBackslash;
    std::string lowered;
  };
  const Case cases[] = {
      {"", 0, "", -1, -1, ""},
      {S(kHyou), 1, S(kHyou), -1, -1, S(kHyou)},  // trail 0x5C is no backslash
      {S("A\\", kHyou, "\\"), 4, "\\", 1, 4, S("a\\", kHyou, "\\")},
      {"a\x82\xA0"
       "B",
       3, "B", -1, -1,
       "a\x82\xA0"
       "b"},
      {"AB\x82", 3, "", -1, -1, "ab\x82"},                                 // lone lead at the end
      {S("Z", kKatakanaA), 2, S(kKatakanaA), -1, -1, S("z", kKatakanaA)},  // trail 'A' kept
      {"\\\x82", 2, "", 0, 0, "\\\x82"},
      {"\x82\x60\x82\x81", 2, "\x82\x81", -1, -1, "\x82\x60\x82\x81"},  // full-width letters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(CountSjisChars(c.text), c.chars);
    EXPECT_EQ(LastSjisChar(c.text), c.last);
    EXPECT_EQ(FindCharSjis(c.text, '\\'), c.firstBackslash);
    EXPECT_EQ(FindLastCharSjis(c.text, '\\'), c.lastBackslash);
    std::string lowered = c.text;
    ToLowerSjis(lowered);
    EXPECT_EQ(lowered, c.lowered);
    int steps = 0;
    for (int pos = 0; pos < static_cast<int>(c.text.size()); pos = NextSjisPos(c.text, pos)) {
      ASSERT_GT(SjisCharLength(c.text, pos), 0);
      ASSERT_LE(NextSjisPos(c.text, pos), static_cast<int>(c.text.size()));
      ++steps;
    }
    EXPECT_EQ(steps, c.chars);
  }
  EXPECT_EQ(SjisCharLength("ab", 2), 0);
  EXPECT_EQ(SjisCharLength("ab", -1), 0);
}

TEST(SjisString, ByteClasses) {
  struct Case {
    unsigned char byte;
    bool lead;
    bool kanjiLead;
  };
  constexpr Case cases[] = {{0x80, false, false}, {0x81, true, false}, {0x87, true, false},
                            {0x88, true, true},   {0x9F, true, true},  {0xA0, false, false},
                            {0xDF, false, false}, {0xE0, true, true},  {0xFC, true, true},
                            {0xFD, false, false}, {0x5C, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsSjisLeadByte(c.byte), c.lead) << int(c.byte);
    EXPECT_EQ(IsSjisKanjiLeadByte(c.byte), c.kanjiLead) << int(c.byte);
  }
}

TEST(SjisString, FindFromAStartPosition) {
  std::string text = S("a,", kHyou, ",b");
  EXPECT_EQ(FindCharSjisFrom(text, 0, ','), 1);
  EXPECT_EQ(FindCharSjisFrom(text, 2, ','), 4);
  EXPECT_EQ(FindCharSjisFrom(text, 6, ','), -1);
  EXPECT_EQ(FindCharSjisFrom(text, 60, ','), -1);
  EXPECT_EQ(FindCharSjisFrom(text, -3, 'a'), 0);
  EXPECT_EQ(FindCharSjis("", 'a'), -1);
}

TEST(SjisString, ReadCharactersAndCodes) {
  std::string text = S("A", kHiraganaA);
  char out[3] = {'x', 'x', 'x'};
  EXPECT_EQ(ReadSjisChar(text, 0, out), 1);
  EXPECT_STREQ(out, "A");
  EXPECT_EQ(ReadSjisChar(text, 1, out), 3);
  EXPECT_EQ(std::string(out), S(kHiraganaA));
  unsigned short code = 0;
  EXPECT_EQ(ReadSjisCode(text, 1, &code), 3);
  EXPECT_EQ(code, 0x82A0);
  EXPECT_EQ(ReadSjisCode(text, 0, &code), 1);
  EXPECT_EQ(code, 0x41);
}

// Reading outside the text or a cut character is a broken internal rule: fatal box, then the
// terminating exception. The line in the code tells which case it was.
TEST(SjisString, ReadingABrokenCharacterIsFatal) {
  struct Case {
    const char* text;
    int pos;
    bool code;
    const char* codeLine;
  };
  const Case cases[] = {
      {"ab", 2, false, "10196-534"},    {"ab", -1, false, "10196-534"},
      {"a\x82", 1, false, "10196-539"}, {"ab", 5, true, "10196-557"},
      {"a\x82", 1, true, "10196-562"},
  };
  for (const Case& c : cases) {
    auto& headless = platform::headless::InstallHeadless();
    char out[3];
    unsigned short code;
    if (c.code) {
      EXPECT_THROW(ReadSjisCode(c.text, c.pos, &code), CException_Internal);
    } else {
      EXPECT_THROW(ReadSjisChar(c.text, c.pos, out), CException_Internal);
    }
    auto shown = headless.messageBoxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Velmora! - Internal Error");
    EXPECT_NE(shown[0].text.find(std::string("KR07VX-1.0-") + c.codeLine), std::string::npos)
        << c.codeLine;
  }
}

TEST(SjisString, CodeToString) {
  struct Case {
    unsigned short code;
    std::string_view bytes;
  };
  constexpr Case cases[] = {
      {0x82A0, "\x82\xA0"},      {0x41, "A"},          {0xA0A1, "\xA1"}, {0x0000, ""},
      {0x8100, {"\x81\x00", 2}}, {0xE040, "\xE0\x40"}, {0xFD41, "A"},    {0x8000, ""}};
  for (const Case& c : cases) EXPECT_EQ(SjisCodeToString(c.code), c.bytes) << c.code;
}

TEST(SjisString, CharacterLists) {
  EXPECT_TRUE(StringEqualsChars(".dat", '.', 'd', 'a', 't', 0));
  EXPECT_FALSE(StringEqualsChars(".dat", '.', 'd', 'a', 0));
  EXPECT_FALSE(StringEqualsChars(".da", '.', 'd', 'a', 't', 0));
  EXPECT_FALSE(StringEqualsChars(".dAt", '.', 'd', 'a', 't', 0));
  EXPECT_TRUE(StringEqualsChars("", 0));
  EXPECT_TRUE(StringEqualsChars(S(kHiraganaA), 0x82, 0xA0, 0));
  EXPECT_EQ(StringFromChars('.', 't', 'k', 'n', 0), ".tkn");
  EXPECT_EQ(StringFromChars(0x82, 0xA0, 0), S(kHiraganaA));
}

TEST(SjisString, FormatToBufferCutsAndSaysSo) {
  char buffer[6];
  EXPECT_EQ(FormatToBuffer(buffer, sizeof buffer, "%d", 12345), 5);
  EXPECT_STREQ(buffer, "12345");
  // A text exactly as long as the buffer loses its last byte and is still terminated.
  EXPECT_LT(FormatToBuffer(buffer, sizeof buffer, "%s", "abcdef"), 0);
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_LT(FormatToBuffer(buffer, 0, "x"), 0);
}

// FormatString gives the whole text, however long: nothing shown or stored is cut.
TEST(SjisString, FormatStringIsNeverCut) {
  std::string longText(10000, 'x');
  std::string formatted = FormatString("[%s]%d", longText.c_str(), 7);
  EXPECT_EQ(formatted, "[" + longText + "]7");
  EXPECT_EQ(StringFormat("%s-%03d", "a", 5), "a-005");
  EXPECT_EQ(FormatString("%s", ""), "");
}

TEST(SjisString, BlanksAndFieldEnds) {
  EXPECT_EQ(SkipBlanks(" \t\x0C\x0Dx", 0), 4);
  EXPECT_EQ(SkipBlanks("   ", 1), 3);
  EXPECT_EQ(SkipBlanks("\x0Cx", 0), 0);  // a lone 0x0C is no blank
  EXPECT_EQ(SkipBlanks(" \x82\xA0", 0), 1);
  EXPECT_EQ(FindFieldEnd("ab c", 0, ','), 2);
  EXPECT_EQ(FindFieldEnd("ab,c", 0, ','), 2);
  EXPECT_EQ(FindFieldEnd("ab\x0C\x0D", 0, ','), 2);
  EXPECT_EQ(FindFieldEnd("a\x0C"
                         "b",
                         0, ','),
            3);
  EXPECT_EQ(FindFieldEnd("a\x82", 0, ','), 2);   // lone lead at the end
  EXPECT_EQ(FindFieldEnd("\x82 x", 0, ','), 3);  // a malformed pair is stepped over whole
}

TEST(SjisString, SplitFields) {
  struct Case {
    std::string text;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"", {}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,", {"a"}},
      {"a, ", {"a", ""}},
      {"a b , c", {"a b", "c"}},
      {"  x ,\ty  ", {"x", "y"}},
      {"  ", {""}},
      {"a\x0C\x0D,\x0C\x0D"
       "b",
       {"a", "b"}},
      {"a\x0C,b", {"a\x0C", "b"}},  // a lone 0x0C belongs to its field
      {S("x", kHyou, ",y"), {S("x", kHyou), "y"}},
      {"a\x82,b", {"a\x82,b"}},  // the byte after a lead is never a separator
      {"a,b\x82", {"a", "b\x82"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> out{"kept"};
    SplitString(',', c.text, out);
    std::vector<std::string> expected{"kept"};
    expected.insert(expected.end(), c.fields.begin(), c.fields.end());
    EXPECT_EQ(out, expected) << testing::PrintToString(c.text);
  }
}

TEST(SjisString, JoinAndAppend) {
  EXPECT_EQ(JoinStrings(", ", {"a", "b", "c"}), "a, b, c");
  EXPECT_EQ(JoinStrings(",", {}), "");
  EXPECT_EQ(JoinStrings(",", {""}), "");
  std::string target;
  AppendWithSeparator(target, ";", "a");
  AppendWithSeparator(target, ";", std::string("b"));
  EXPECT_EQ(target, "a;b");
}

TEST(SjisString, ReplaceAllAtCharacterBoundaries) {
  struct Case {
    std::string text, from, to, expected;
  };
  const Case cases[] = {
      {"a-b-c", "-", "+", "a+b+c"},
      {"aaa", "aa", "b", "ba"},  // matches never overlap
      {"ab", "b", "bb", "abb"},  // the replacement is not searched again
      {"abc", "", "x", "abc"},
      {"ab", "abc", "x", "ab"},
      {S(kHiraganaA, kHiraganaA), "\xA0\x82", "x", S(kHiraganaA, kHiraganaA)},
      {S(kKatakanaA, "A"), "A", "b", S(kKatakanaA, "b")},
      {"ab\x82", "b", "c", "ac\x82"},  // lone lead at the end is kept as it is
      {"a\x82", "\x82", "z", "az"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.expected) << c.text;
}

TEST(SjisString, NumberParsers) {
  struct Case {
    const char* text;
    bool digitsOk;
    bool parseOk;
    int value;
  };
  constexpr Case cases[] = {
      {"0", true, true, 0},
      {"42", true, true, 42},
      {"007", false, false, 0},
      {"", false, false, 0},
      {"+1", true, false, 0},
      {"1 ", true, false, 0},
      {"2147483647", true, true, INT_MAX},
      {"4294967297", true, true, 1},  // wraps past 32 bits
  };
  for (const Case& c : cases) {
    int parsed = -99;
    EXPECT_EQ(ParseUnsignedInt(c.text, &parsed), c.parseOk) << c.text;
    EXPECT_EQ(parsed, c.parseOk ? c.value : -99) << c.text;
    int digits = -99;
    EXPECT_EQ(DigitsToInt(c.text, &digits), c.digitsOk) << c.text;
    if (!c.digitsOk) {
      EXPECT_EQ(digits, -99) << c.text;
    }
  }
  double fraction = -1;
  EXPECT_TRUE(DigitsToFraction("25", &fraction));
  EXPECT_DOUBLE_EQ(fraction, 0.25);
  EXPECT_TRUE(DigitsToFraction("05", &fraction));
  EXPECT_DOUBLE_EQ(fraction, 0.05);
  EXPECT_FALSE(DigitsToFraction("", &fraction));
  EXPECT_DOUBLE_EQ(fraction, 0.05);
}

TEST(SjisString, Rounding) {
  struct Case {
    double x;
    int rounded;
  };
  const Case cases[] = {
      {2.5, 3}, {-2.5, -2},       {-0.5, 0},         {0.49999, 0}, {-1.5, -1},
      {7.0, 7}, {1e300, INT_MAX}, {-1e300, INT_MIN}, {NAN, 0},     {2147483647.4, INT_MAX}};
  for (const Case& c : cases) EXPECT_EQ(RoundToInt(c.x), c.rounded) << c.x;
  static_assert(RoundDownToEven(7) == 6 && RoundDownToEven(-7) == -6 && RoundDownToEven(8) == 8);
}

}  // namespace
