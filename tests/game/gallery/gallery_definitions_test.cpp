// The gallery's definition files: the common line form and its fatal faults (one line of a file
// for every fault of each file), unlock conditions over share variables compiled in a stage's
// scope, and the CG file's picture lists with their conditions.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/gallery/gallery_definitions.h"
#include "script/values/script_type.h"
#include "script/values/variable.h"
#include "script/values/variant.h"
#include "tests/fatal_reports.h"
#include "tests/game/gallery/gallery_test_support.h"
#include "tests/support/script_packs.h"
#include "tests/support/stage_runner.h"

namespace fs = std::filesystem;

namespace {

using gallery_test::BoolVariable;

class GalleryDefinitionsTest : public ::testing::Test {
 protected:
  GalleryDefinitionsTest() {
    shared.variables.SetVariable("CG01", BoolVariable(true));
    shared.variables.SetVariable("CG02", BoolVariable(true));
    shared.variables.SetVariable("Route2Seen", BoolVariable(false));
    shared.variables.SetVariable("Count", CVariable(CScriptType(kKindInt), MakeIntVariant(3)));
    // Declared bool, holding no value: a condition that reads it yields none.
    shared.variables.SetVariable("Broken", CVariable(CScriptType(kKindBool), CVariant()));
    runner.manager.SetSharedData(&shared);
  }

  // Packs the three files in "System" (each "" when not given).
  void Pack(const std::string& cg, const std::string& music = "", const std::string& scene = "") {
    velmora_test::WriteScriptPack(
        "System",
        {{"GalleryCG.def", cg}, {"GalleryMusic.def", music}, {"GalleryScene.def", scene}});
  }

  int ReadCG(std::vector<CGalleryCGEntry>& entries) {
    return ReadCGDefinition(CFilePath("System\\GalleryCG.def"), stage, entries);
  }

  velmora_test::CTestSharedData shared;
  velmora_test::CStageRunner runner;
  CStage& stage = runner.Start(velmora_test::EmptyStage());
};

}  // namespace

// Entry lines in file order, each condition over the share variables: blank lines, "#" lines
// and what follows the third field are skipped. An entry whose condition holds but whose every
// picture is behind a false condition stays locked and is not counted; a false picture
// condition drops only its picture.
TEST_F(GalleryDefinitionsTest, CGEntriesFollowTheirConditions) {
  Pack(
      "# the event pictures\r\n"
      "\r\n"
      "\"$CG01\", \"Thumb\\\\t01.png\", \"cg01a, cg01b,,cg01c\"\r\n"
      "\"$CG02 && $Route2Seen\", \"Thumb\\\\t02.png\", cg02 ignored, words\r\n"
      "   \"$CG02 || $Route2Seen\", \"Thumb\\\\t03.png\", "
      "\"{$Route2Seen}cg03a,{$Count>2}cg03b\"\r\n"
      "true, \"Thumb\\\\t04.png\", \"{$Route2Seen}cg04a {false}cg04b\"\r\n"
      "false, \"Thumb\\\\t05.png\", \"cg05\"");
  std::vector<CGalleryCGEntry> entries;
  EXPECT_EQ(ReadCG(entries), 2);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_TRUE(entries[0].unlocked);
  EXPECT_EQ(entries[0].thumbnail.GetRawName(), "Thumb\\t01.png");
  EXPECT_EQ(entries[0].images, "cg01a,cg01b,cg01c");
  EXPECT_FALSE(entries[1].unlocked);
  EXPECT_EQ(entries[1].images, "cg02");
  EXPECT_TRUE(entries[2].unlocked);
  EXPECT_EQ(entries[2].images, "cg03b");
  EXPECT_FALSE(entries[3].unlocked);
  EXPECT_EQ(entries[3].images, "");
  EXPECT_FALSE(entries[4].unlocked);

  // The conditions are read anew at every reading: a change of a share variable shows.
  shared.variables.Find("Route2Seen")->GetValue() = MakeBoolVariant(1);
  EXPECT_EQ(ReadCG(entries), 4);
  EXPECT_TRUE(entries[1].unlocked);
  EXPECT_EQ(entries[2].images, "cg03a,cg03b");
  EXPECT_TRUE(entries[3].unlocked);
  EXPECT_EQ(entries[3].images, "cg04a");
}

// The music and scene files: condition and two paths; an empty file has no entries.
TEST_F(GalleryDefinitionsTest, MusicAndSceneEntries) {
  Pack("", "\"$CG01\", \"Music\\\\t1.png\", \"Sound\\\\bgm01.ogg\"\r\nfalse, t2, b2\r\n",
       "true, \"Scene\\\\s1.png\", \"Scene\\\\s01.ssc\"\r\n");
  std::vector<CGalleryMusicEntry> music;
  EXPECT_EQ(ReadMusicDefinition(CFilePath("System\\GalleryMusic.def"), stage, music), 1);
  ASSERT_EQ(music.size(), 2u);
  EXPECT_TRUE(music[0].unlocked);
  EXPECT_EQ(music[0].titlePicture.GetRawName(), "Music\\t1.png");
  EXPECT_EQ(music[0].sound.GetRawName(), "Sound\\bgm01.ogg");
  EXPECT_FALSE(music[1].unlocked);
  EXPECT_EQ(music[1].sound.GetRawName(), "b2");
  std::vector<CGallerySceneEntry> scenes;
  EXPECT_EQ(ReadSceneDefinition(CFilePath("System\\GalleryScene.def"), stage, scenes), 1);
  EXPECT_EQ(scenes[0].sceneFile.GetRawName(), "Scene\\s01.ssc");
  std::vector<CGalleryCGEntry> cg{CGalleryCGEntry()};
  EXPECT_EQ(ReadCG(cg), 0);
  EXPECT_TRUE(cg.empty());
}

// A plain file beside the data is read before the member of the pack.
TEST_F(GalleryDefinitionsTest, APlainFileWinsOverThePack) {
  Pack("true, packed, cg\r\n");
  const fs::path plain = fs::path(velmora_test::ScriptPackFolder()) / "System" / "GalleryCG.def";
  fs::create_directories(plain.parent_path());
  std::ofstream(plain, std::ios::binary) << "true, plain, cg\r\n";
  std::vector<CGalleryCGEntry> entries;
  ReadCG(entries);
  fs::remove_all(plain.parent_path());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].thumbnail.GetRawName(), "plain");
}

// Every fault of the three files from a file of one line: the box and the code line each gives.
TEST_F(GalleryDefinitionsTest, EveryFaultOfTheTable) {
  enum EFile { kCG, kMusic, kScene };
  struct CCase {
    EFile file;
    const char* line;  // nullptr: the file is missing
    const char* report;
  };
  const CCase cases[] = {
      {kCG, nullptr, "Load Error 50039-196"},
      {kCG, ", t, \"a\"", "Internal Error 50039-217"},
      {kCG, "true t, \"a\"", "Internal Error 50039-218"},
      {kCG, "true, , \"a\"", "Internal Error 50039-219"},
      {kCG, "true, t \"a\"", "Internal Error 50039-220"},
      {kCG, "true, t,", "Internal Error 50039-221"},
      {kCG, "true, t", "Internal Error 50039-220"},
      {kCG, "\"$Nowhere\", t, a", "Sintax Error 50039-290"},
      {kCG, "\"true false\", t, a", "Sintax Error 50039-290"},
      {kCG, "\"$Count + 1\", t, a", "Sintax Error 50039-292"},
      {kCG, "\"$Broken\", t, a", "Sintax Error 50039-295"},
      {kCG, "true, t, \"{$Nowhere}a\"", "Sintax Error 50039-251"},
      {kCG, "true, t, \"{$CG01\"", "Sintax Error 50039-251"},
      {kCG, "true, t, \"{$Count}a\"", "Sintax Error 50039-253"},
      {kCG, "true, t, \"{$Broken}a\"", "Sintax Error 50039-257"},
      // The picture conditions come before the entry's.
      {kCG, "\"$Count\", t, \"{$Broken}a\"", "Sintax Error 50039-257"},
      {kMusic, nullptr, "Load Error 50041-238"},
      {kMusic, ", t, s", "Internal Error 50041-259"},
      {kMusic, "true t, s", "Internal Error 50041-260"},
      {kMusic, "true, , s", "Internal Error 50041-261"},
      {kMusic, "true, t s", "Internal Error 50041-262"},
      {kMusic, "true, t,", "Internal Error 50041-263"},
      {kMusic, "\"$Nowhere\", t, s", "Sintax Error 50041-278"},
      {kMusic, "\"$Count\", t, s", "Sintax Error 50041-280"},
      {kMusic, "\"$Broken\", t, s", "Sintax Error 50041-283"},
      {kScene, nullptr, "Load Error 50042-199"},
      {kScene, ", t, s", "Internal Error 50042-220"},
      {kScene, "true t, s", "Internal Error 50042-221"},
      {kScene, "true, , s", "Internal Error 50042-222"},
      {kScene, "true, t s", "Internal Error 50042-223"},
      {kScene, "true, t,", "Internal Error 50042-224"},
      {kScene, "\"true false\", t, s", "Sintax Error 50042-254"},
      {kScene, "\"\\\"s\\\"\", t, s", "Sintax Error 50042-256"},
      {kScene, "\"$Broken\", t, s", "Sintax Error 50042-259"},
  };
  const char* const names[] = {"GalleryCG.def", "GalleryMusic.def", "GalleryScene.def"};
  for (const CCase& test : cases) {
    if (test.line != nullptr) {
      velmora_test::WriteScriptPack("System",
                                    {{names[test.file], std::string(test.line) + "\r\n"}});
    } else {
      velmora_test::WriteScriptPack("System", {{"Other.def", ""}});
    }
    const CFilePath file(std::string("System\\") + names[test.file]);
    const auto reports = velmora_test::FatalReports([&] {
      std::vector<CGalleryCGEntry> cg;
      std::vector<CGalleryMusicEntry> music;
      std::vector<CGallerySceneEntry> scenes;
      switch (test.file) {
        case kCG: ReadCGDefinition(file, stage, cg); break;
        case kMusic: ReadMusicDefinition(file, stage, music); break;
        case kScene: ReadSceneDefinition(file, stage, scenes); break;
      }
    });
    EXPECT_EQ(reports, (std::vector<std::string>{test.report}))
        << names[test.file] << ": " << (test.line != nullptr ? test.line : "(missing)");
  }
}

// The list splitter cuts at commas, blanks and tabs; a double-byte character, the double-byte
// blank included, stays part of its name.
TEST(GalleryListTest, SplitsAtCommasBlanksAndTabs) {
  EXPECT_EQ(SplitGalleryList("a,b  c\t,d"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitGalleryList(""), std::vector<std::string>{});
  EXPECT_EQ(SplitGalleryList("x\x81\x40y,z"), (std::vector<std::string>{"x\x81\x40y", "z"}));
}
