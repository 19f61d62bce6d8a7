// The game's definition files: "System/Voice.def" (the voice table) and "System/Save.def" (the
// save definitions), what each accepts and every line each refuses.

#include <gtest/gtest.h>

#include "foundation/file_path.h"
#include "game/data/save_definition.h"
#include "game/data/voice_table.h"
#include "platform/headless/headless_platform.h"
#include "tests/fatal_reports.h"
#include "tests/game/support/player_files.h"

namespace {

void LoadVoices(const std::string& text) {
  game_test::PrepareGameFolder("", {{"Voice.def", text}});
  VoiceTable().Load(CFilePath(kVoiceTableFile));
}

void PrepareSaveDefinition(const std::string& text) {
  game_test::PrepareGameFolder("", {{"Save.def", text}});
}

}  // namespace

// Names and channels as the lines give them; comment and blank lines are skipped, keys differing
// in case are different speakers, and tokens after the channel are ignored.
TEST(VoiceTableTest, LinesGiveEntries) {
  platform::headless::InstallHeadless();
  LoadVoices(
      "# speakers\r\n\r\n  // a comment\r\nMio, \"Mio Aoi\", VOICE3\r\nmio, \"\", VOICE\r\n"
      "Ren, Ren, VOICE012 extra, tokens\r\n\"Old Man\", \"Elder\", VOICE7");
  EXPECT_EQ(VoiceTable().GetSize(), 4);
  const struct {
    const char* key;
    const char* name;
    int channel;
  } kCases[] = {{"Mio", "Mio Aoi", 3}, {"mio", "", 0}, {"Ren", "Ren", 12}, {"Old Man", "Elder", 7}};
  for (const auto& test : kCases) {
    const CVoiceEntry* entry = VoiceTable().Find(test.key);
    ASSERT_NE(entry, nullptr) << test.key;
    EXPECT_EQ(entry->name, test.name);
    EXPECT_EQ(entry->channel, test.channel);
  }
  EXPECT_EQ(VoiceTable().Find("MIO"), nullptr);
  LoadVoices("# nothing\r\n\r\n");
  EXPECT_EQ(VoiceTable().GetSize(), 0);
  EXPECT_EQ(VoiceTable().Find("Mio"), nullptr);
}

// Every malformed line is the "Internal Error" of its check; a missing file is the load error.
TEST(VoiceTableTest, MalformedLinesAreFatal) {
  const struct {
    const char* text;
    const char* report;
  } kCases[] = {
      {"\"Mio\r\n", "Internal Error 50060-55"},
      {"Mio\r\n", "Internal Error 50060-56"},
      {"Mio Name\r\n", "Internal Error 50060-56"},
      {"Mio,\r\n", "Internal Error 50060-57"},
      {"Mio, \"Name\"\r\n", "Internal Error 50060-58"},
      {"Mio, \"Name\",\r\n", "Internal Error 50060-59"},
      {"Mio, A, VOICE1\r\nMio, B, VOICE2\r\n", "Internal Error 50060-65"},
      {"Mio, A, VOICE3a\r\n", "Internal Error 50060-74"},
      {"Mio, A, voice3\r\n", "Internal Error 50060-79"},
      {"Mio, A, SE3\r\n", "Internal Error 50060-79"},
  };
  for (const auto& test : kCases) {
    platform::headless::InstallHeadless();
    EXPECT_EQ(velmora_test::FatalReports([&] { LoadVoices(test.text); }),
              std::vector<std::string>{test.report})
        << test.text;
  }
  platform::headless::InstallHeadless();
  game_test::PrepareGameFolder("");
  const std::vector<std::string> reports =
      velmora_test::FatalReports([] { VoiceTable().Load(CFilePath(kVoiceTableFile)); });
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("50060-36"), std::string::npos) << reports[0];
}

// Dated lines and the special kinds (a pattern holding "*" is quoted: a field is one token); the
// first matching line in file order answers, so a closing "*" line catches every other name; an
// empty name matches nothing; a month of 0 is accepted.
TEST(SaveDefinitionTest, FirstMatchingLineAnswers) {
  platform::headless::InstallHeadless();
  PrepareSaveDefinition(
      "# dates\r\n\"Day1*\", 7, 14\r\nDay2, 0, 15\r\nLast, Finale, x\r\nRoll, Credits, 0\r\n"
      "\"Day1 again\", 9, 9\r\n\"*\", Epilog, 0\r\n");
  const struct {
    const char* name;
    int type;
    int month;
    int day;
  } kCases[] = {
      {"Day1", 0, 7, 14}, {"Day1 again", 0, 7, 14}, {"Day2", 0, 0, 15},    {"Last", 2, 0, 0},
      {"Roll", 3, 0, 0},  {"Day3", 1, 0, 0},        {"anything", 1, 0, 0},
  };
  for (const auto& test : kCases) {
    int type = -1;
    int month = -1;
    int day = -1;
    EXPECT_TRUE(HasSaveDefinition(test.name)) << test.name;
    ASSERT_TRUE(FindSaveDefinition(test.name, type, month, day)) << test.name;
    EXPECT_EQ(type, test.type) << test.name;
    EXPECT_EQ(month, test.month) << test.name;
    EXPECT_EQ(day, test.day) << test.name;
  }
  int type = -1;
  int month = -1;
  int day = -1;
  EXPECT_FALSE(FindSaveDefinition("", type, month, day));
  EXPECT_EQ(type, -1);

  // Read once per run: a new file is not read until the table is forgotten.
  PrepareSaveDefinition("Day1, 1, 1\r\n");
  LoadSaveDefinition(CFilePath(kSaveDefinitionFile));
  EXPECT_FALSE(HasSaveDefinition("Other"));
  ResetSaveDefinition();
  PrepareSaveDefinition("# none\r\n");
  EXPECT_FALSE(HasSaveDefinition("Day1"));
  EXPECT_FALSE(FindSaveDefinition("Day1", type, month, day));
}

// Every malformed line is fatal with the line of its check; a missing file is the load error.
TEST(SaveDefinitionTest, MalformedLinesAreFatal) {
  const struct {
    const char* text;
    const char* report;
  } kCases[] = {
      {"\"Day1, 7, 14\r\n", "Internal Error 50027-98"},
      {"Day1\r\n", "Internal Error 50027-99"},
      {"Day1,\r\n", "Internal Error 50027-100"},
      {"Day1, 7\r\n", "Internal Error 50027-101"},
      {"Day1, 7,\r\n", "Internal Error 50027-102"},
      {"Day1, 07, 14\r\n", "Sintax Error 50027-129"},
      {"Day1, July, 14\r\n", "Sintax Error 50027-129"},
      {"Day1, 7, 014\r\n", "Sintax Error 50027-131"},
      {"Day1, 7, -1\r\n", "Sintax Error 50027-131"},
  };
  for (const auto& test : kCases) {
    platform::headless::InstallHeadless();
    PrepareSaveDefinition(test.text);
    EXPECT_EQ(velmora_test::FatalReports([] { HasSaveDefinition("Day1"); }),
              std::vector<std::string>{test.report})
        << test.text;
  }
  platform::headless::InstallHeadless();
  game_test::PrepareGameFolder("");
  const std::vector<std::string> reports =
      velmora_test::FatalReports([] { HasSaveDefinition("Day1"); });
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("50027-79"), std::string::npos) << reports[0];
}
