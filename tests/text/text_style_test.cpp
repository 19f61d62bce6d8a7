// The text style file and the font definition file (CR LF lines, as the readers take them):
// what each definition gives, and every refusal as the boxes the load ends with.

#include <gtest/gtest.h>

#include "foundation/text_encoding.h"
#include "platform/headless/headless_platform.h"
#include "tests/text/text_fixture.h"
#include "text/fonts/font_registry.h"
#include "text/fonts/text_services.h"
#include "text/fonts/text_style.h"

using text_fixture::FatalCaptions;
using text_fixture::WriteSystemPack;

namespace {

const std::vector<std::string> kSyntaxThenScript = {"Sintax Error", "Script Error"};
const std::vector<std::string> kInternalThenScript = {"Internal Error", "Script Error"};

class TextStyleTest : public text_fixture::CTextTest {
 protected:
  static void LoadStyles(const std::string& text) {
    WriteSystemPack({{"TextStyle.def", text}});
    CTextStyleTable::Load(CFilePath("System\\TextStyle.def"));
  }
  static void LoadFonts(const std::string& text) {
    WriteSystemPack({{"Font.def", text}});
    LoadFontDefinitions(CFilePath("System\\Font.def"));
  }
};

}  // namespace

// A derived style takes its base's values and flags and adds its own; a style may name itself
// as its base and then starts from the defaults.
TEST_F(TextStyleTest, DerivedStyleTakesItsBase) {
  LoadStyles(
      "style A { color = #FF0000, bold = true, italic = true }\r\n"
      "// a comment\r\n"
      "style B : A { size = 20 }\r\n"
      "style S : S { }\r\n");
  const CTextStyleEntry* b = CTextStyleTable::Find("B");
  ASSERT_NE(b, nullptr);
  CTextStyle target;
  target.under = true;
  b->ApplyTo(target, 1.0);
  EXPECT_EQ(target.size, 20);
  EXPECT_EQ(target.color, CTextStyleTable::Find("A")->color);
  EXPECT_TRUE(target.bold);
  EXPECT_TRUE(target.italic);
  EXPECT_TRUE(target.under);
  EXPECT_TRUE(b->specified[CTextStyleEntry::kColor]);
  EXPECT_FALSE(b->specified[CTextStyleEntry::kShadow]);

  const CTextStyleEntry* self = CTextStyleTable::Find("S");
  ASSERT_NE(self, nullptr);
  for (bool flag : self->specified) EXPECT_FALSE(flag);
}

// Interval and speed are scaled by the time scale and truncated.
TEST_F(TextStyleTest, TimesAreScaledAndTruncated) {
  LoadStyles("style T { interval = 100, speed = 200 }");
  struct Case {
    double scale;
    uint32_t interval;
    uint32_t speed;
  };
  constexpr Case kCases[] = {{1.0, 100, 200}, {0.55, 55, 110}, {0.999, 99, 199}};
  for (const Case& c : kCases) {
    CTextStyle target;
    CTextStyleTable::Find("T")->ApplyTo(target, c.scale);
    EXPECT_EQ(target.interval, c.interval) << c.scale;
    EXPECT_EQ(target.speed, c.speed) << c.scale;
  }
}

// A relative sound is resolved against the style file's folder; a rooted one stays.
TEST_F(TextStyleTest, SoundResolvesAgainstTheFileFolder) {
  LoadStyles("style A { sound = \"type.wav\" } style B { sound = \"\\\\Other\\\\x.wav\" }");
  EXPECT_EQ(CTextStyleTable::Find("A")->sound.GetRawName(), "System\\type.wav");
  EXPECT_EQ(CTextStyleTable::Find("B")->sound.GetRawName(), "\\Other\\x.wav");
}

// Every refusal of the style file, with the boxes it ends with.
TEST_F(TextStyleTest, RefusalsAreFatal) {
  struct Case {
    const char* text;
    const std::vector<std::string>* boxes;
  };
  const Case kCases[] = {
      {"style A { bold = 1 }", &kSyntaxThenScript},
      {"style A { effect = \"normal\" }", &kSyntaxThenScript},
      {"style A { } style A { }", &kInternalThenScript},
      {"style B : A { }", &kSyntaxThenScript},
      {"style A { size = 20 ; }", &kSyntaxThenScript},
      {"style A { size = 20", &kSyntaxThenScript},
      {"style A { weight = 2 }", &kSyntaxThenScript},
      {"font A { }", &kSyntaxThenScript},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(FatalCaptions([&] { LoadStyles(c.text); }), *c.boxes) << c.text;
  }
  LoadStyles("style A { effect = \"Splash\" }");
  CTextStyle target;
  CTextStyleTable::Find("A")->ApplyTo(target, 1.0);
  EXPECT_EQ(target.effect, 13);
}

// Any face passes while no font file is loaded; once one is, only its aliases do.
TEST_F(TextStyleTest, FacesFollowTheRegistry) {
  LoadStyles("style A { face = \"Anything\" }");
  EXPECT_EQ(CTextStyleTable::Find("A")->face, "Anything");
  LoadFonts("\"Known\", \"System\", \"G\"");
  LoadStyles("style A { face = \"Known\" }");
  EXPECT_EQ(FatalCaptions([] { LoadStyles("style A { face = \"Anything\" }"); }),
            kSyntaxThenScript);
}

// The font file: its entries, and a loaded empty file that passes no alias.
TEST_F(TextStyleTest, FontDefinitionsRegisterAliases) {
  LoadFonts(
      "\"Title\", \"Custom\", \"System\\\\title.fnt\"\r\n"
      "/* the body */ \"Body\", \"System\", \"M\"\r\n");
  EXPECT_TRUE(IsCustomFont("Title"));
  EXPECT_EQ(GetFontEntry("Title")->file.GetRawName(), "System\\title.fnt");
  EXPECT_FALSE(IsCustomFont("Body"));
  EXPECT_EQ(GetFontEntry("Body")->face, "M");
  EXPECT_FALSE(IsRegisteredFont("Other"));

  LoadFonts("");
  EXPECT_FALSE(IsRegisteredFont("Body"));
  EXPECT_EQ(GetFontEntry("Body"), nullptr);
}

TEST_F(TextStyleTest, FontDefinitionRefusalsAreFatal) {
  constexpr const char* kCases[] = {
      "\"A\", \"System\", \"G\" \"A\", \"System\", \"M\"",
      "\"A\", \"System\", \"G\",",
      "\"A\", \"system\", \"G\"",
      "\"A\", \"\", \"G\"",
      "\"A\" \"System\", \"G\"",
      "A, \"System\", \"G\"",
      "\"A\", \"System\"",
  };
  for (const char* text : kCases)
    EXPECT_EQ(FatalCaptions([&] { LoadFonts(text); }), kSyntaxThenScript) << text;
}

// A missing font file is a warning, after which every alias passes.
TEST_F(TextStyleTest, MissingFontFileWarnsAndPassesAll) {
  auto& boxes = platform::headless::InstallHeadless().messageBoxes;
  WriteSystemPack({{"Other.def", ""}});
  boxes.Clear();
  LoadFontDefinitions(CFilePath("System\\Font.def"));
  EXPECT_EQ(boxes.Shown().size(), 1u);
  EXPECT_TRUE(IsRegisteredFont("Anything"));
  EXPECT_FALSE(IsCustomFont("Anything"));
}

// The start-up reads each definition file only from its folder's pack: a style file alone
// leaves every face open; both read together bind the styles' faces to the font file.
TEST_F(TextStyleTest, StartupReadsPackedDefinitions) {
  WriteSystemPack({{"TextStyle.def", "style A { face = \"Anything\", size = 30 }"}});
  LoadTextDefinitions();
  EXPECT_TRUE(IsRegisteredFont("Other"));
  ASSERT_NE(CTextStyleTable::Find("A"), nullptr);
  EXPECT_EQ(CTextStyleTable::Find("A")->size, 30);

  WriteSystemPack({{"Font.def", "\"G\", \"System\", \"G\""},
                   {"TextStyle.def", "style A { face = \"Anything\" }"}});
  EXPECT_EQ(FatalCaptions([] { LoadTextDefinitions(); }), kSyntaxThenScript);
  ClearTextLibrary();
  EXPECT_TRUE(IsRegisteredFont("Other"));
  EXPECT_EQ(CTextStyleTable::Find("A"), nullptr);
}
