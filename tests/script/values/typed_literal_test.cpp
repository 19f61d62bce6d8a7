// The literal reader: every literal form, what it leaves in the source, and its refusals.

#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless_platform.h"
#include "script/values/command_value.h"
#include "script/values/operator_table.h"
#include "script/values/tokenizer.h"
#include "script/values/typed_literal.h"
#include "script/values/variant.h"

namespace {

// One accepted text with the two permissions it is read under. A row checks both the value and
// where reading stopped: "42 x" must give 42 and leave x as the next token.
struct CLiteralCase {
  const char* text;
  // Lets 'c' be read as a one-character string; the same text is a refusal row below, where this
  // permission is off.
  bool allowCharacters;
  // Turns an unknown word into a string: "Red" reads as "Red" with it and is refused without it,
  // while lowercase navy is a colour either way.
  bool allowBareWords;
  const char* value;  // the text form of the value read
  const char* rest;   // the next token left in the source ("" at the end)
};

// Short colours put each hex digit in the high half of its byte, so #08F gives 0, 8*16=128 and
// 15*16=240, not 255. A colour without alpha gets 255. The parts of a number are separate tokens,
// which is why "1 . 25%" still reads as 1.25%.
constexpr CLiteralCase kLiterals[] = {
    {"0", false, false, "0", ""},
    {"42 x", false, false, "42", "x"},
    {"1.5", false, false, "1.5", ""},
    {"1 . 25%", false, false, "1.25%", ""},
    {"50%", false, false, "50.0%", ""},
    {"-0.5", false, false, "-0.5", ""},
    {"-2.25%", false, false, "-2.25%", ""},
    {"+7", false, false, "7", ""},
    {"-2147483648", false, false, "-2147483648", ""},
    {"\"a b\"", false, false, "\"a b\"", ""},
    {"'c'", true, false, "\"c\"", ""},
    {"true", false, false, "true", ""},
    {"false", false, false, "false", ""},
    {"navy", false, false, "RGBA(0,0,128,255)", ""},
    {"clear", false, false, "RGBA(0,0,0,0)", ""},
    {"Red", false, true, "\"Red\"", ""},
    {"#08F", false, false, "RGBA(0,128,240,255)", ""},
    {"#F80", false, false, "RGBA(240,128,0,255)", ""},
    {"#1234", false, false, "RGBA(16,32,48,64)", ""},
    {"#00FF0080", false, false, "RGBA(0,255,0,128)", ""},
    {"#abcdef", false, false, "RGBA(171,205,239,255)", ""},
    {"#123456", false, false, "RGBA(18,52,86,255)", ""},
    {"RGB(1, 2, 3)", false, false, "RGBA(1,2,3,255)", ""},
    {"RGBA(1, +2, 3, 4)", false, false, "RGBA(1,2,3,4)", ""},
    {"@Go()", false, false, "@Go()", ""},
    {"@Go(a=1, b=\"x\", a=red) z", false, false, "@Go(a=1, b=\"x\", a=RGBA(255,0,0,255))", "z"},
    {"@Go(w=word)", false, true, "@Go(w=\"word\")", ""},
};

TEST(TypedLiteralTest, ReadsEveryLiteralForm) {
  platform::headless::InstallHeadless();
  COperatorTable operators;
  for (const CLiteralCase& c : kLiterals) {
    const std::string text = c.text;
    CTokenizer tokenizer(text, true);
    tokenizer.SetOperatorTable(operators);
    CVariant value;
    ParseTypedLiteral(tokenizer, value, c.allowCharacters, c.allowBareWords);
    // Comparing printed forms means the rows hold normalized text: 50% comes back as 50.0%, and +7
    // as 7.
    EXPECT_EQ(value.ToString(), c.value) << c.text;
    std::string rest;
    // Only the text is compared, not the returned kind, so at the end of the source the fresh
    // string has to stay empty.
    tokenizer.NextToken(rest);
    EXPECT_EQ(rest, c.rest) << c.text;
  }
}

// Has no flag for characters because the test always passes false for it, which is what makes 'c'
// a refusal.
struct CRefusalCase {
  const char* text;
  bool allowBareWords;
  // The number expected in the error message, not a line of the script text.
  int line;
};

// The numbers tell apart which check refused: a missing first comma is 67, a missing second one 69
// and a missing closing parenthesis 71. Text that begins no literal at all, such as % or the empty
// string, ends at 350.
constexpr CRefusalCase kRefusals[] = {
    {"\"a\r\nb\"", false, 20},
    {"'c'", false, 33},
    {"word", false, 350},
    {"Red", false, 350},
    {"RGB 1", false, 65},
    {"RGB(1 2", false, 67},
    {"RGB(1, 2 3", false, 69},
    {"RGB(1, 2, 3", false, 71},
    {"RGB(-1, 0, 0)", false, 73},
    {"RGB(255, 0, 256)", false, 75},
    {"RGBA(0, 0, 0, 300)", false, 96},
    {"# ,", false, 117},
    {"#12G", false, 125},
    {"#12345", false, 213},
    {"- x", false, 229},
    {"-05", false, 232},
    {"-1.x", false, 247},
    {"@ 1", false, 289},
    {"05", false, 301},
    {"1.x", false, 312},
    {"%", false, 350},
    {"", false, 350},
    {"RGB(+x", false, 379},
    {"RGB(*", false, 363},
    {"RGB(x", false, 373},
    // A command literal reports its own error, then its catch-all line.
    {"@Go", false, 462},
    {"@Go(a=1 + 2)", false, 462},
    {"@Go(1=2)", false, 462},
};

TEST(TypedLiteralTest, RefusesMalformedLiteralsWithTheirLines) {
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  COperatorTable operators;
  for (const CRefusalCase& c : kRefusals) {
    // Boxes add up across rows; without this, a row that showed none would be judged by the box of
    // the row before.
    headless.messageBoxes.Clear();
    const std::string text = c.text;
    CTokenizer tokenizer(text, true);
    tokenizer.SetOperatorTable(operators);
    CVariant value;
    EXPECT_THROW(ParseTypedLiteral(tokenizer, value, false, c.allowBareWords), CException_Internal)
        << c.text;
    const auto boxes = headless.messageBoxes.Shown();
    ASSERT_FALSE(boxes.empty()) << c.text;
    // The last box counts because a command literal shows two, the inner error first.
    EXPECT_EQ(boxes.back().caption, "Velmora! - Sintax Error");
    // The trailing space ends the number, so an expected 20 does not match a message with 205.
    const std::string codeLine = "-20521-" + std::to_string(c.line) + " ";
    EXPECT_NE(boxes.back().text.find(codeLine), std::string::npos)
        << c.text << ": " << boxes.back().text;
  }
}

TEST(TypedLiteralTest, CommandLiteralShowsTheInnerErrorFirst) {
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  COperatorTable operators;
  const std::string text = "@Go(a=1 + 2)";
  CTokenizer tokenizer(text, true);
  tokenizer.SetOperatorTable(operators);
  CVariant value;
  EXPECT_THROW(ParseTypedLiteral(tokenizer, value, false, false), CException_Internal);
  const auto boxes = headless.messageBoxes.Shown();
  // Must stop the test on a mismatch, as both boxes are indexed next. Nothing is cleared here, so
  // the count also relies on InstallHeadless starting with no boxes.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].text.find("-20521-448 "), std::string::npos);
  EXPECT_NE(boxes[1].text.find("-20521-462 "), std::string::npos);
}

// Three reads from one tokenizer: each must take its optional sign and digits and nothing more, or
// the next value would be wrong.
TEST(TypedLiteralTest, ReadsSignedIntegers) {
  platform::headless::InstallHeadless();
  COperatorTable operators;
  const std::string text = "-12 +3 7";
  CTokenizer tokenizer(text, true);
  tokenizer.SetOperatorTable(operators);
  int value = 0;
  EXPECT_TRUE(ParseSignedInteger(tokenizer, &value));
  EXPECT_EQ(value, -12);
  EXPECT_TRUE(ParseSignedInteger(tokenizer, &value));
  EXPECT_EQ(value, 3);
  EXPECT_TRUE(ParseSignedInteger(tokenizer, &value));
  EXPECT_EQ(value, 7);
}

}  // namespace

namespace {

// Command literals nested in each other's parameters deeper than any script writes them are a
// syntax error instead of a recursion that exhausts the stack.
TEST(TypedLiteralTest, RefusesCommandLiteralsNestedTooDeeply) {
  platform::headless::InstallHeadless();
  COperatorTable operators;
  // Builds depth commands, each the parameter of the one before: nested(2) is "@a(x=@a(x=1))".
  auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "@a(x=";
    text += "1";
    for (int i = 0; i < depth; ++i) text += ")";
    return text;
  };
  // Twenty levels must still be accepted, so the depth limit cannot be set below that.
  const std::string shallow = nested(20);
  CTokenizer shallowTokenizer(shallow, true);
  shallowTokenizer.SetOperatorTable(operators);
  CVariant value;
  ParseTypedLiteral(shallowTokenizer, value, false, false);
  ASSERT_EQ(value.GetKind(), kKindCommand);
  // Shows that all twenty closing parentheses were consumed.
  EXPECT_TRUE(shallowTokenizer.IsAtEnd());

  // About 1.2 million characters. Unlimited recursion would end the whole test program here
  // instead of failing one test.
  const std::string deep = nested(200000);
  CTokenizer deepTokenizer(deep, true);
  deepTokenizer.SetOperatorTable(operators);
  EXPECT_THROW(ParseTypedLiteral(deepTokenizer, value, false, false), CException_Internal);
}

}  // namespace
