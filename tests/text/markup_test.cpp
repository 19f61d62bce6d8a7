// The markup both typing text decors read: one table per dialect holds the edge cases of the
// language, the Text decor's through CText::ParseMarkup, the DynamicText decor's through the
// shared parser; then what carries from one piece to the next, the escaping of plain text, and
// the values the log writes that the tag reader must take back unchanged.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "foundation/markup_escape.h"
#include "foundation/sjis_string.h"
#include "foundation/text_encoding.h"
#include "script/values/variant.h"
#include "tests/fatal_reports.h"
#include "tests/text/markup_description.h"
#include "tests/text/text_fixture.h"
#include "text/decors/dynamic_text.h"
#include "text/decors/text.h"
#include "text/fonts/font_registry.h"
#include "text/markup/markup_writer.h"

namespace {

using text_fixture::DescribeElements;
using text_fixture::DescribeItems;

// One row of a dialect table. The defaults let a row give only the markup and its result; a row
// sets the later fields when the result depends on them.
struct CMarkupCase {
  const char* markup;    // UTF-8
  const char* expected;  // the description, or "!" and the caption of the fatal box
  // Passed to SetSpaceKind. It decides what some markup means: for the Text decor "漢(かん)" is six
  // plain characters at 200 and a ruby at 400, and TYPE is taken at 200 but fatal at 500.
  int version = 500;
  // The size that percentages are taken of: 50% of 16 is 8, and 50% of 15, which is 7.5, also
  // gives 8.
  int baseSize = 16;
  // Above zero it puts a wait after the opening style, so 120 gives "S W120 x".
  int startDelay = 0;
};

// The description of a run, or "!<caption>" when it ended with a fatal box.
std::string Outcome(const std::function<std::string()>& parse) {
  // Set from inside the lambda, so it holds a result only when the parse came to its end.
  std::string description;
  const std::vector<std::string> reports =
      velmora_test::FatalReports([&] { description = parse(); });
  // A run without a fatal box is reported as this one fixed string, not as an empty list.
  if (reports.size() == 1 && reports[0] == "no fatal error") return description;
  // Drops the last word of the first report and keeps the caption before it, such as "Sintax
  // Error", so the tables need not spell out what follows the caption.
  return "!" + reports[0].substr(0, reports[0].rfind(' '));
}

// Gives the cases the faces and the named style they refer to, and runs a row through either decor
// with the same base values, so that the two tables can be compared row by row.
class MarkupTest : public text_fixture::CTextTest {
 protected:
  // The pack has to be written before the two loads, which read their files from it. "Big" is the
  // one named style, so style="Small" is refused, as is face="Nope". Its #0000FF comes back as
  // FF0000FF, with full alpha added.
  void SetUp() override {
    CTextTest::SetUp();
    text_fixture::WriteSystemPack(
        {{"Font.def", "\"M\", \"System\", \"M\"\r\n\"G\", \"System\", \"G\"\r\n"},
         {"TextStyle.def", "style Big { size = 40, color = #0000FF }\r\n"}});
    LoadFontDefinitions(CFilePath("System\\Font.def"));
    CTextStyleTable::Load(CFilePath("System\\TextStyle.def"));
  }

  // The decor takes its markup in the constructor and parses it only on ParseMarkup, after the
  // base values are set. Percentages are worked from these: speed=50% of 200 gives speed=100. The
  // items are described against the decor's own base style, so a plain "S" means a return to that
  // base.
  static std::string ParseText(const CMarkupCase& c) {
    return Outcome([&] {
      CText text(0, 0, 0, 0, 0, ShiftJisFromUtf8(c.markup));
      text.SetSpaceKind(c.version);
      text.SetBaseSize(c.baseSize);
      text.SetBaseSpeed(200);
      text.SetBaseInterval(100);
      text.SetStartDelay(c.startDelay);
      text.ParseMarkup(true);
      return DescribeItems(text.GetItems(), text.GetBaseStyle());
    });
  }

  // Unlike the Text decor, this one gets the markup with the call, together with a style that the
  // parse reads and changes.
  static std::string ParseDynamic(const CMarkupCase& c) {
    return Outcome([&] {
      CDynamicText text(0, 0, 0, 0, 0);
      text.SetSpaceKind(c.version);
      text.SetBaseSize(c.baseSize);
      text.SetBaseSpeed(200);
      text.SetBaseInterval(100);
      text.SetStartDelay(c.startDelay);
      // Copied after the base setters, so that the parse starts from the same style the elements
      // are described against and the first token is a plain "S".
      text.GetCurrentStyle() = text.GetBaseStyle();
      text.ParseMarkup(ShiftJisFromUtf8(c.markup), text.GetCurrentStyle(), true);
      return DescribeElements(text.GetElements(), text.GetBaseStyle());
    });
  }
};

// The Text decor's language.
const CMarkupCase kTextCases[] = {
    {"A,B.C", "S A W500 B W100 C"},
    {"&<&&&,", "S < & ,"},
    {"a&", "!Internal Error"},
    {"<FONT color=#FF0000 size=50%>x</FONT>y", "S S[size=8 color=FFFF0000] x S y"},
    {"<FONT size=50%>x", "S S[size=8] x S", 500, 15},
    {"<FONT size=-1>", "!Sintax Error"},
    {"<FONT speed=-10%>", "!Sintax Error"},
    {"<FONT size=1.5>", "!Sintax Error"},
    {"<FONT color=\"red\">", "!Sintax Error"},
    {"<FONT style=\"Big\" color=#00FF00>x", "S S[size=40 color=FF0000FF] x S"},
    {"<FONT style=Big>", "!Sintax Error"},
    {"<FONT style=\"Small\">", "!Sintax Error"},
    {"<FONT face=\"G\">x", "S S[face=G] x S"},
    {"<FONT face=\"Nope\">", "!Sintax Error"},
    {"<FONT effect=\"Bang\" speed=50% interval=10>x", "S S[effect=3 speed=100 interval=10] x S"},
    {"<FONT effect=\"bang\">", "!Sintax Error"},
    {"<FONT under=true bold=true>x", "S S[b u] x S"},
    {"<B x=1>", "!Sintax Error"},
    {"<BR x=1>", "!Sintax Error"},
    {"<PR>", "!Sintax Error"},
    {"<br>", "!Sintax Error"},
    {"<FOO>", "!Sintax Error"},
    {"<W>", "!Sintax Error"},
    {"<OBJECT src=@Foo(a=1)>", "!Sintax Error"},
    {"<IMG src=\"a.png\" font_size=true>", "!Sintax Error"},
    {"<B", "!Sintax Error"},
    {"<B x", "!Sintax Error"},
    {"< B >x", "S S[b] x S"},
    {"<B '>x</B \">y", "S S[b] x S y"},
    {"<WAIT time=250><SPACE size=5><BR>", "S W250 SP5 BR"},
    {"<WAIT><SPACE>", "S W0 SP0"},
    {"<SOUND src=\"a.wav\"><IMG src=\"a.png\">", "S SND IMG"},
    {"<TYPE speed=100 style=\"Fade\">x</TYPE>", "S S[effect=5 speed=100] x S", 200},
    {"<TYPE speed=100>x</TYPE>", "!Sintax Error", 500},
    {"</TYPE>", "!Sintax Error", 500},
    {"<RUBY text='か'>漢</RUBY>", "S Rか 漢 /R"},
    {"<RUBY>x</RUBY>", "S R x /R"},
    {"(漢/か)", "S Rか 漢 /R"},
    {"漢(か)", "S Rか 漢 /R"},
    {"日本(にほん)", "S Rにほん 日 本 /R"},
    {"漢(かん)", "S 漢 ( か ん )", 200},
    {"漢(かん)", "S Rかん 漢 /R", 400},
    {"かな(かな)", "!Sintax Error"},
    {"a(b)", "!Sintax Error"},
    {"(/x)", "!Sintax Error"},
    {"(x/)", "!Sintax Error"},
    {"(x", "!Sintax Error"},
    {"(漢/か", "S Rか 漢 /R"},
    {"(a,b/x)", "!Sintax Error"},
    {"(a/x.y)", "!Sintax Error"},
    {"(<B>a/x)", "!Sintax Error"},
    {"(a/x/y)", "!Sintax Error"},
    {"(&,/x)", "S Rx , /R"},
    {"a)b", "S a ) b"},
    {"a\nb", "S a \n b"},
    {"<B><FONT color=#FF0000>x</B>y</FONT>z", "S S[b] S[color=FFFF0000 b] x S[b] S y z"},
    {"<B><I>x</B>y", "S S[b] S[b i] x S[b] S y"},
    {"<B>x", "S S[b] x S"},
    {"</U>x", "S x"},
    {"x", "S W120 x", 500, 16, 120},
};

// A failed row does not stop the others, and the message names the version because the same markup
// can appear under several. In the nesting rows a closing tag also closes what was opened inside
// it: in "<B><FONT color=#FF0000>x</B>y</FONT>z" the </B> first ends FONT, giving "S[b]", then B,
// giving "S". The later </FONT> finds nothing open and leaves no token, like the lone "</U>".
TEST_F(MarkupTest, TextDialectTable) {
  for (const CMarkupCase& c : kTextCases) {
    EXPECT_EQ(ParseText(c), c.expected) << c.markup << " (version " << c.version << ")";
  }
}

// The DynamicText decor's language, where it differs from the Text decor's and where both agree.
const CMarkupCase kDynamicTextCases[] = {
    {"A,B.C", "S A W500 B W100 C"},
    {"&<&&&,", "S < & ,"},
    {"a&", "!Internal Error"},
    {"a)b", "!Sintax Error"},
    {"a\nb", "!Sintax Error"},
    {"a\tb", "!Sintax Error"},
    {"a\rb", "!Sintax Error"},
    {"&)&\n", "S ) \n"},
    {"a/b>c", "S a / b > c"},
    {"漢(かん)", "S Rかん 漢 /R", 200},
    {"(漢/か)", "S Rか 漢 /R"},
    {"(漢/か", "S Rか 漢 /R"},
    {"かな(かな)", "!Sintax Error"},
    {"a(b)", "!Sintax Error"},
    {"(/x)", "!Sintax Error"},
    {"(x/)", "!Sintax Error"},
    {"(x", "!Sintax Error"},
    {"(a.b/x)", "!Sintax Error"},
    {"<PR>", "!Sintax Error"},
    {"<W>x<W>", "S CW0 x CW1"},
    {"<W x=1>", "!Sintax Error"},
    {"<OBJECT src=@Foo(a=1)>", "S OBJ"},
    {"<OBJECT src=\"Foo\">", "!Sintax Error"},
    {"<IMG src=\"a.png\" font_size=true font_color=false font_shape=true>", "S IMG"},
    {"<IMG src=\"a.png\" font_size=1>", "!Sintax Error"},
    {"<IMG src=\"a.png\" width=1>", "!Sintax Error"},
    {"<RUBY text='か'\">漢</RUBY>", "!Sintax Error"},
    {"<FONT color=#FF0000 size=50%>x</FONT>y", "S S[size=8 color=FFFF0000] x S y"},
    {"<FONT size=50%>x", "S S[size=8] x S", 500, 15},
    {"<FONT style=\"Big\" color=#00FF00>x", "S S[size=40 color=FF0000FF] x S"},
    {"<FONT style=Big>", "!Sintax Error"},
    {"<FONT size=-1>", "!Sintax Error"},
    {"<B x=1>", "!Sintax Error"},
    {"<br>", "!Sintax Error"},
    {"<TYPE speed=100>x</TYPE>", "S S[speed=100] x S", 200},
    {"<TYPE speed=100>x</TYPE>", "!Sintax Error", 500},
    {"<B><FONT color=#FF0000>x</B>y</FONT>z", "S S[b] S[color=FFFF0000 b] x S[b] S y z"},
    {"x", "S W120 x", 500, 16, 120},
};

// The rows that differ from the Text table show the stricter side of this dialect: a bare ")", tab
// or line break is fatal unless "&" stands before it, and a stray quote inside a tag is refused.
// Other rows show what it adds: <W> becomes a click wait numbered from 0, OBJECT is accepted with
// an "@" source, and a ruby in brackets works at version 200 already.
TEST_F(MarkupTest, DynamicTextDialectTable) {
  for (const CMarkupCase& c : kDynamicTextCases) {
    EXPECT_EQ(ParseDynamic(c), c.expected) << c.markup << " (version " << c.version << ")";
  }
}

// Pieces parsed one after another share the style and the open tags: "<I>" in one leaves the
// next italic; a start delay waits before the first piece only.
TEST_F(MarkupTest, DynamicTextPiecesCarryTagsAndStyle) {
  CDynamicText text(0, 0, 0, 0, 0);
  // A default style as the base makes the CTextStyle() used as reference below equal to it.
  text.SetBaseStyle(CTextStyle());
  text.SetStartDelay(30);
  text.GetCurrentStyle() = text.GetBaseStyle();
  for (const char* piece : {"<I>a", "b<B>", "漢(かん)", "c</I>d"}) {
    // With false as the last argument an open tag stays open for the next piece. The tables pass
    // true, and there an unclosed "<B>x" ends with a closing "S".
    text.ParseMarkup(ShiftJisFromUtf8(piece), text.GetCurrentStyle(), false);
  }
  EXPECT_EQ(DescribeElements(text.GetElements(), CTextStyle()),
            "S W30 S[i] a S[i] b S[b i] S[b i] Rかん 漢 /R S[b i] c S[i] S d");
  // The characters a, b, 漢, c and d; the ruby text かん is not counted.
  EXPECT_EQ(text.GetMarkupState().characterCount, 5);
  EXPECT_TRUE(text.GetMarkupState().tagStack.empty());
  // The parse changed the caller's style in place, so closing the tags has to show here as well.
  EXPECT_FALSE(text.GetCurrentStyle().italic);
}

// The markup writer: a ruby bracket comes back as a RUBY tag, a break as BR, escapes where
// they are needed; waits and styles are left out.
TEST_F(MarkupTest, DynamicTextExportsMarkup) {
  CDynamicText text(0, 0, 0, 0, 0);
  // The comma in the expected text comes from this "&,". The bare comma of the second piece is
  // read as a wait and so leaves nothing in the export.
  text.ParseMarkup(ShiftJisFromUtf8("日(に)<BR>&,"), text.GetCurrentStyle(), true);
  text.ParseMarkup(ShiftJisFromUtf8("<B>&<&&x</B>,<OBJECT src=@Face(n=1)>"), text.GetCurrentStyle(),
                   true);
  const int count = static_cast<int>(text.GetElements().size());
  EXPECT_EQ(Utf8FromShiftJis(text.ExportMarkup(0, count)),
            "<RUBY text='に'>日</RUBY><BR>,&<&&x<OBJECT src=@Face(n=1)>");
  // The first element is the opening style, which the writer leaves out.
  EXPECT_EQ(text.ExportMarkup(0, 1), "");
}

// Plain text escaped for the markup reads back as the same characters in both dialects.
TEST_F(MarkupTest, EscapedTextParsesBackUnchanged) {
  // Each string holds something the markup would otherwise act on: brackets that start or end a
  // ruby, a final "&" that is fatal on its own, an unknown tag, and a comma and a period that
  // would turn into waits and vanish from the text.
  for (const char* plain : {"(x)", "a)b", "&", "<OK>", "かな(", "1,000.5"}) {
    const std::string text = ShiftJisFromUtf8(plain);
    const std::string markup = EscapeMarkupText(text);

    CDynamicText dynamic(0, 0, 0, 0, 0);
    dynamic.ParseMarkup(markup, dynamic.GetCurrentStyle(), true);
    std::string characters;
    // Only character entries are gathered, so the opening style does not matter, while a character
    // taken as a wait or as ruby text would be missing from the result.
    for (const auto& element : dynamic.GetElements()) {
      if (element->GetKind() == kTextElementCharacter)
        characters += static_cast<const CTextCharElement&>(*element).character;
    }
    EXPECT_EQ(characters, text) << plain;

    CText decor(0, 0, 0, 0, 0, markup);
    decor.ParseMarkup(true);
    // The string is used again; without this the characters of the first decor would stand in
    // front.
    characters.clear();
    for (const auto& item : decor.GetItems()) {
      if (item->GetKind() == kTextItemCharacter)
        characters += static_cast<const CTextCharItem&>(*item).character;
    }
    EXPECT_EQ(characters, text) << plain;
  }
}

// Ruby texts and picture paths written into the log between quotes come back unchanged through
// the tag reader: a quote, a backslash and a Shift-JIS character whose trail byte is 0x5C.
TEST_F(MarkupTest, LoggedRubyTextsAndPathsReadBackUnchanged) {
  // The second byte equals a backslash, so code that escapes byte by byte, without regard to lead
  // bytes, would split the character.
  const std::string so = "\x83\x5C";  // "ソ"
  const std::vector<std::string> rubyTexts = {"it's", "a\\b", so, "\"q\""};
  for (const std::string& rubyText : rubyTexts) {
    std::string tag;
    AppendRubyTag(tag, rubyText);
    std::string name;
    std::map<std::string, CVariant> attributes;
    for (EMarkupDialect dialect : {EMarkupDialect::kText, EMarkupDialect::kDynamicText}) {
      // Emptied for each dialect, so that a value left by the first reader cannot satisfy the
      // check of the second.
      attributes.clear();
      // The reader starts behind the "<" and returns how many bytes it took up to and including
      // the ">", which is the tag's length less one.
      const int read = ReadMarkupTag(tag.substr(1), dialect, name, attributes);
      EXPECT_EQ(read, static_cast<int>(tag.size()) - 1) << tag;
      EXPECT_EQ(name, "RUBY");
      EXPECT_EQ(attributes["text"].GetString(), rubyText) << tag;
    }
  }
  const CFilePath picture("pic\"ture\\a" + so + ".png");
  std::string tag;
  AppendImageTag(tag, picture);
  std::string name;
  std::map<std::string, CVariant> attributes;
  ReadMarkupTag(tag.substr(1), EMarkupDialect::kText, name, attributes);
  // The path is expected back in full and with forward slashes, so the comparison value is built
  // from the full path rather than from the literal.
  std::string expected = picture.GetFullPath();
  for (size_t i = 0; i < expected.size(); ++i) {
    if (IsSjisLeadByte(static_cast<unsigned char>(expected[i]))) {
      // Steps over the trail byte, so the 0x5C inside "ソ" is kept while the backslash before "a"
      // becomes "/".
      ++i;
    } else if (expected[i] == '\\') {
      expected[i] = '/';
    }
  }
  EXPECT_EQ(attributes["src"].GetString(), expected);
  // Checks the loop above: had it changed the trail byte too, a writer with the same mistake would
  // still have matched.
  EXPECT_NE(expected.find(so), std::string::npos) << "the trail byte 0x5C stays";
}

}  // namespace
