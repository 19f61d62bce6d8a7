// The shared word-table search: exact matches only, first row first, and the fatal report a
// miss raises with the caller's file id and line.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "script/values/named_value.h"
#include "tests/fatal_reports.h"

using velmora_test::FatalReports;

namespace {

// A name repeated with another value shows which row wins; a name that is a prefix of another
// shows that length counts.
constexpr CNamedValue kTable[] = {
    {"All", 1}, {"Move", 2}, {"MoveTo", 3}, {"Move", 4}, {"Zero", 0}, {"Minus", -7},
};

struct CWordCase {
  const char* word;
  std::optional<int> value;
};

constexpr CWordCase kWords[] = {
    {"All", 1},
    {"Move", 2},  // the first of the two rows
    {"MoveTo", 3},
    {"Zero", 0},  // a hit whose value is 0 is still a hit
    {"Minus", -7},
    {"all", std::nullopt},  // case counts
    {"ALL", std::nullopt},
    {"Mov", std::nullopt},      // a prefix of a name
    {"MoveToo", std::nullopt},  // a name with more after it
    {"All ", std::nullopt},
    {"", std::nullopt},
};

TEST(NamedWord, FindNamedWordMatchesWholeWordsExactly) {
  for (const CWordCase& c : kWords) {
    EXPECT_EQ(FindNamedWord(kTable, c.word), c.value) << '"' << c.word << '"';
  }
  EXPECT_EQ(FindNamedWord({}, "All"), std::nullopt);
  EXPECT_EQ(FindNamedWord({}, ""), std::nullopt);
}

TEST(NamedWord, ParseNamedWordAnswersWhatFindFinds) {
  for (const CWordCase& c : kWords) {
    if (!c.value) continue;
    EXPECT_EQ(ParseNamedWord(kTable, c.word, 20507, 1), *c.value) << c.word;
  }
}

// A miss is the "Sintax Error" box at the file id and line the caller gives, whatever the word.
TEST(NamedWord, ParseNamedWordRaisesTheCallersSyntaxErrorOnAMiss) {
  struct CMissCase {
    const char* word;
    int fileId;
    int line;
    const char* report;
  };
  constexpr CMissCase kMisses[] = {
      {"all", 20507, 860, "Sintax Error 20507-860"},
      {"", 20660, 951, "Sintax Error 20660-951"},
      {"MoveToo", 20510, 268, "Sintax Error 20510-268"},
  };
  for (const CMissCase& c : kMisses) {
    EXPECT_EQ(FatalReports([&] { ParseNamedWord(kTable, c.word, c.fileId, c.line); }),
              std::vector<std::string>{c.report})
        << '"' << c.word << '"';
  }
  EXPECT_EQ(FatalReports([] { ParseNamedWord({}, "All", 20507, 2); }),
            std::vector<std::string>{"Sintax Error 20507-2"});
}

}  // namespace
