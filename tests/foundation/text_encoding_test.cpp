#include "foundation/text_encoding.h"

#include <gtest/gtest.h>

namespace {

// Japanese text converts both ways through CP932, including the characters whose trail byte is
// '\' and the ones where CP932 differs from plain Shift-JIS.
TEST(TextEncoding, JapaneseConvertsBothWays) {
  struct Case {
    const char* utf8;
    const char* shiftJis;
  };
  constexpr Case cases[] = {
      {"", ""},
      {"abc\\~", "abc\\~"},  // ASCII stays ASCII (no yen sign)
      {"あ", "\x82\xA0"},
      {"表示", "\x95\x5C\x8E\xA6"},  // 表: trail byte 0x5C
      {"ソフト", "\x83\x5C\x83\x74\x83\x67"},
      {"日本語のテキスト", "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67"},
      {"～①", "\x81\x60\x87\x40"},  // CP932's wave dash and circled digit
      {"ｱ", "\xB1"},                // half-width katakana: one byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShiftJisFromUtf8(c.utf8), c.shiftJis) << c.utf8;
    EXPECT_EQ(Utf8FromShiftJis(c.shiftJis), c.utf8) << c.utf8;
    EXPECT_EQ(WideToAnsi(AnsiToWide(c.shiftJis)), c.shiftJis) << c.utf8;
  }
  EXPECT_EQ(AnsiToWide("\x95\x5C"
                       "a"),
            L"\u8868a");
  EXPECT_EQ(WideToAnsi(L"\u3042"), "\x82\xA0");
}

// Broken input never stops the conversion: each bad character becomes one '?'.
TEST(TextEncoding, BrokenInputBecomesQuestionMarks) {
  EXPECT_EQ(Utf8FromShiftJis("ab\x82"), "ab?");  // lone lead at the end
  EXPECT_EQ(Utf8FromShiftJis("\x82\x0A"
                             "x"),
            "?\nx");  // a lead before a line break
  EXPECT_EQ(ShiftJisFromUtf8("a\xF0\x9F\x98\x80"
                             "b"),
            "a?b");  // no CP932 form
  EXPECT_EQ(ShiftJisFromUtf8("a\xE3\x81"
                             "b"),
            "a?b");  // cut UTF-8 sequence
  EXPECT_EQ(AnsiToWide("a\x82"), L"a?");
  EXPECT_EQ(WideToAnsi(L"x\U0001F600y"), "x?y");
  std::string longText(5000, 'a');
  longText += "あ";
  EXPECT_EQ(Utf8FromShiftJis(ShiftJisFromUtf8(longText)), longText);
}

}  // namespace
