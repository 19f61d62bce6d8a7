// The balloon's shape names, the padding file (its records, its refusals as the boxes a load
// ends with, a missing file) and the words of rim styles and text entry.

#include <gtest/gtest.h>

#include <set>

#include "foundation/file_path.h"
#include "platform/headless/headless_platform.h"
#include "tests/text/text_fixture.h"
#include "text/balloon/balloon_tables.h"

using text_fixture::FatalCaptions;
using text_fixture::WriteSystemPack;

namespace {

class BalloonTablesTest : public text_fixture::CTextTest {
 protected:
  void TearDown() override {
    CBalloonPaddingTable::Clear();
    CTextTest::TearDown();
  }
  static void LoadPadding(const std::string& text) {
    WriteSystemPack({{"BalloonPadding.def", text}});
    CBalloonPaddingTable::Load(CFilePath("System\\BalloonPadding.def"));
  }
};

constexpr int kPolyRect = 16;
constexpr int kRectangle = 9;
constexpr int kEllipse = 2;

// Every id from 1 to 92 has exactly one name; names compare byte for byte.
TEST_F(BalloonTablesTest, ShapeTableKnowsEveryName) {
  const auto& entries = CBalloonShapeTable::GetEntries();
  EXPECT_EQ(entries.size(), 92u);
  std::set<int> ids;
  for (const auto& [name, id] : entries) ids.insert(id);
  EXPECT_EQ(ids.size(), 92u);
  EXPECT_EQ(*ids.begin(), 1);
  EXPECT_EQ(*ids.rbegin(), 92);
  struct CCase {
    const char* name;
    int id;
  };
  constexpr CCase kCases[] = {{"None", 1},        {"Ellipse", 2},  {"PolyRect", 16},
                              {"StrainRect", 18}, {"Explode", 49}, {"PopUrchin", 86},
                              {"Urchin", 90},     {"Mist", 92},    {"rectangle", 0},
                              {"Rectangle ", 0},  {"", 0},         {"Rectangle", 9}};
  for (const CCase& c : kCases) EXPECT_EQ(CBalloonShapeTable::FindId(c.name), c.id) << c.name;
}

// A record's values are read left, right, top, bottom and stored left, top, right, bottom; a
// pattern reaches every name it matches, and a later record wins.
TEST_F(BalloonTablesTest, RecordsGiveTheirShapesPadding) {
  LoadPadding("\"*Rect\", 4, 4, 2, 2\r\n");
  EXPECT_EQ(CBalloonPaddingTable::Find(kPolyRect), (CBalloonPadding{4, 2, 4, 2}));
  EXPECT_EQ(CBalloonPaddingTable::Find(20), (CBalloonPadding{4, 2, 4, 2}));  // FlickerRect
  EXPECT_FALSE(CBalloonPaddingTable::Find(kRectangle).has_value());
  EXPECT_FALSE(CBalloonPaddingTable::Find(kEllipse).has_value());

  LoadPadding(
      "// margins\r\n\"Ellipse, PolyRect\", 1, 2, 3, 4 \"PolyRect\", -5, 6, 7, 8\r\n"
      "/* nothing matches */ \"Square\", 9, 9, 9, 9");
  EXPECT_EQ(CBalloonPaddingTable::Find(kEllipse), (CBalloonPadding{1, 3, 2, 4}));
  EXPECT_EQ(CBalloonPaddingTable::Find(kPolyRect), (CBalloonPadding{-5, 7, 6, 8}));
  EXPECT_EQ(CBalloonPaddingTable::GetEntryCount(), 2);
}

TEST_F(BalloonTablesTest, EmptyFilesGiveNoEntries) {
  for (const char* text : {"", "// only a comment\r\n", "/* a block */ \r\n"}) {
    LoadPadding("\"*\", 1, 1, 1, 1");
    ASSERT_EQ(CBalloonPaddingTable::GetEntryCount(), 92);
    LoadPadding(text);
    EXPECT_EQ(CBalloonPaddingTable::GetEntryCount(), 0) << text;
  }
}

// A malformed record is a syntax error that the load reports again as a script error.
TEST_F(BalloonTablesTest, MalformedRecordsAreFatal) {
  const std::vector<std::string> kSyntaxThenScript = {"Sintax Error", "Script Error"};
  constexpr const char* kMalformed[] = {
      "PolyRect, 1, 2, 3, 4",        // the list is not a string
      "\"PolyRect\" 1, 2, 3, 4",     // no comma after the list
      "\"PolyRect\", 1, 2, 3 4",     // no comma before the last value
      "\"PolyRect\", 1, 2, 3",       // a value missing
      "\"PolyRect\", 1, 2.5, 3, 4",  // not an integer
      "\"PolyRect\", 1, \"2\", 3, 4",
      "\"PolyRect\", 1, 2, 3, 4,",  // a stray comma starts no record
  };
  for (const char* text : kMalformed) {
    EXPECT_EQ(FatalCaptions([&] { LoadPadding(text); }), kSyntaxThenScript) << text;
  }
}

// A missing file is the load warning; the table stays empty and the start-up goes on.
TEST_F(BalloonTablesTest, MissingFileWarnsAndLeavesNoEntries) {
  auto& boxes = platform::headless::InstallHeadless().messageBoxes;
  LoadPadding("\"*\", 1, 1, 1, 1");
  WriteSystemPack({{"Other.def", ""}});
  boxes.Clear();
  CBalloonPaddingTable::Load(CFilePath("System\\BalloonPadding.def"));
  EXPECT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(CBalloonPaddingTable::GetEntryCount(), 0);
}

// The start-up hook reads the padding file before the font and style files.
TEST_F(BalloonTablesTest, StartupReadsThePaddingFile) {
  auto& boxes = platform::headless::InstallHeadless().messageBoxes;
  WriteSystemPack({{"BalloonPadding.def", "\"PolyRect\", 1, 2, 3, 4"}});
  boxes.Clear();
  LoadBalloonAndTextDefinitions();
  EXPECT_TRUE(boxes.Shown().empty());
  EXPECT_EQ(CBalloonPaddingTable::Find(kPolyRect), (CBalloonPadding{1, 3, 2, 4}));
}

TEST(BalloonWordsTest, RimStylesAndTextEntryWords) {
  struct CCase {
    const char* word;
    int rim;
    int enter;
  };
  constexpr CCase kCases[] = {{"None", 1, 3},   {"Vivide", 2, 0}, {"Fade", 3, 0},
                              {"Shadow", 4, 0}, {"Before", 0, 1}, {"After", 0, 2},
                              {"fade", 0, 0},   {"Vivid", 0, 0},  {"", 0, 0}};
  for (const CCase& c : kCases) {
    EXPECT_EQ(ParseBalloonRimStyle(c.word), c.rim) << c.word;
    EXPECT_EQ(ParseBalloonTextEnter(c.word), c.enter) << c.word;
  }
}

}  // namespace
