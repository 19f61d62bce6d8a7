#include "tools/text_converter/shift_jis_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temporary_folder.h"

namespace {

// UTF-8 text with LF line ends becomes Shift-JIS with CR LF; a last line without an end keeps
// none.
TEST(ShiftJisText, ConvertsUtf8LinesToShiftJisWithCrLf) {
  struct Case {
    const char* utf8;
    const char* shiftJis;
  };
  constexpr Case kCases[] = {
      {"", ""},
      {"\n", "\r\n"},
      {"abc", "abc"},
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\r\nb\n", "a\r\nb\r\n"},  // a CR LF already there stays one line end
      {"表示\n\n～①ｱ\n", "\x95\x5C\x8E\xA6\r\n\r\n\x81\x60\x87\x40\xB1\r\n"},
      {"\tSay(\"こんにちは\");\n", "\tSay(\"\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\");\r\n"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ShiftJisTextFromUtf8(c.utf8, "scene.txt"), c.shiftJis) << c.utf8;
  }
}

// Text that would not come back unchanged stops the conversion, naming the file and the line.
TEST(ShiftJisText, RefusesWhatDoesNotConvertNamingFileAndLine) {
  struct Case {
    const char* utf8;
    const char* where;
  };
  constexpr Case kCases[] = {
      {"ok\n\xE3\x81\n", "scenes/a.txt:2: "},   // a cut UTF-8 sequence
      {"\xFF", "scenes/a.txt:1: "},             // a byte UTF-8 never uses
      {"ok\nok\n😀\n", "scenes/a.txt:3: "},      // no Shift-JIS form
      {"ok\n?\n\xC3\xA9", "scenes/a.txt:3: "},  // é: no Shift-JIS form; '?' itself is fine
  };
  for (const Case& c : kCases) {
    try {
      ShiftJisTextFromUtf8(c.utf8, "scenes/a.txt");
      ADD_FAILURE() << "converted: " << c.utf8;
    } catch (const CTextConversionError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.where, 0), 0u) << error.what();
    }
  }
}

// A file is converted into its output; a file that cannot be read is named.
TEST(ShiftJisText, ConvertsFiles) {
  test_support::CTemporaryFolder folder("velmora-sjis");
  const std::string input = folder.Write("Title.txt", "あ\nb\n");
  ConvertTextFile(input, folder.File("out.txt"));
  EXPECT_EQ(folder.Read("out.txt"), "\x82\xA0\r\nb\r\n");
  const std::string missing = folder.File("missing.txt");
  EXPECT_THROW(
      {
        try {
          ConvertTextFile(missing, folder.File("never.txt"));
        } catch (const CTextConversionError& error) {
          EXPECT_EQ(std::string(error.what()).rfind(missing, 0), 0u) << error.what();
          throw;
        }
      },
      CTextConversionError);
}

}  // namespace
