// The declarations of "System/Data.def" and the share variables with their file
// "UserData/Share.dat": what the declarations accept and refuse, the file's round trip and every
// answer of its reader, the change test, and saves that fail or are interrupted.

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/data_definitions.h"
#include "app/shared_data.h"
#include "decor/core/stage.h"
#include "decor/core/stage_manager.h"
#include "foundation/error_dialogs.h"
#include "foundation/file_path.h"
#include "platform/headless/headless_platform.h"
#include "tests/fatal_reports.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/script_packs.h"
#include "tests/support/stage_runner.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kShareFile = "UserData\\Share.dat";

std::string ReadWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The bytes between the version and the key word with the outer scrambling pass undone (the
// pass seeded with the key word); each byte depends only on those before it.
std::string InnerRegion(const std::string& file) {
  std::string region = file.substr(12, file.size() - 16);
  uint32_t key = 0;
  std::memcpy(&key, file.data() + file.size() - 4, 4);
  UnscrambleBytes(region.data(), region.size(), key);
  return region;
}

// A file of the header and an inner region, scrambled again with the key word, which ends it.
std::string Framed(const std::string& header, std::string inner, uint32_t key) {
  ScrambleBytes(inner.data(), inner.size(), key);
  return header + inner + std::string(reinterpret_cast<const char*>(&key), 4);
}

// The region between the version and the key word as the program wrote it, both scrambling
// passes undone.
std::string PlainRegion(const std::string& file) {
  std::string region = InnerRegion(file);
  UnscrambleBytes(region.data(), region.size(), kShareScrambleSeed);
  return region;
}

// A file of the header and a plain region, scrambled as the program scrambles it.
std::string Sealed(const std::string& header, std::string plain) {
  const uint32_t key = ScrambleBytes(plain.data(), plain.size(), kShareScrambleSeed);
  return Framed(header, plain, key);
}

class SharedDataTest : public ::testing::Test {
 protected:
  SharedDataTest() {
    Define("share int $Count = 0;\r\nshare string $Name = \"x\";\r\nplay bool $Seen = false;\r\n");
  }

  // Packs the declarations as "System/Data.def" and loads them; a fresh UserData folder.
  void Define(const std::string& text) {
    velmora_test::WriteScriptPack("System", {{"Data.def", text}});
    fs::remove_all(UserData());
    fs::create_directories(UserData());
    DataDefinitions().Load(CFilePath("System\\Data.def"));
    shared.Reset();
  }
  static fs::path UserData() { return fs::path(velmora_test::ScriptPackFolder()) / "UserData"; }
  static fs::path ShareFile() { return UserData() / "Share.dat"; }

  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  CSharedData shared;
};

}  // namespace

// Declarations land in the table of their keyword with their type and value; a variant takes a
// constant of any type.
TEST_F(SharedDataTest, DeclarationsFillTheirTables) {
  Define(
      "/* flags */ share int $Count = 0; play bool $Seen = false;\r\n// any value\r\nshare variant "
      "$v = 1;");
  const CVariableMap& share = DataDefinitions().GetShareDeclarations();
  const CVariableMap& play = DataDefinitions().GetPlayDeclarations();
  ASSERT_EQ(share.GetSize(), 2);
  ASSERT_EQ(play.GetSize(), 1);
  EXPECT_EQ(share.Find("Count")->GetType().GetKind(), kKindInt);
  EXPECT_EQ(share.Find("Count")->GetValue().GetInt(), 0);
  EXPECT_EQ(share.Find("v")->GetType().GetKind(), kKindVariant);
  EXPECT_EQ(share.Find("v")->GetValue().GetInt(), 1);
  EXPECT_EQ(play.Find("Seen")->GetType().GetKind(), kKindBool);
  EXPECT_FALSE(share.Contains("Seen"));
  // The shared data starts from the share declarations.
  shared.Reset();
  EXPECT_EQ(shared.GetCurrent(), share);
  EXPECT_FALSE(shared.HasChanged());
}

// Each refused declaration shows its "Sintax Error" box, then the file's "Script Error" box.
TEST_F(SharedDataTest, RefusedDeclarationsAreFatal) {
  const struct {
    const char* text;
    int line;
  } kCases[] = {
      {"play int $a = 1; share int $a = 2;", 163},
      {"share int $a = 1; play int $a = 2;", 161},
      {"share int $a = 1; share int $a = 2;", 161},
      {"share float $x = 1;", 157},
      {"share int $x = 1", 146},
      {"share int $x = 1 share", 146},
      {"shared int $x = 1;", 116},
      {"42", 121},
      {"share number $x = 1;", 151},
      {"share void $x = 1;", 153},
      {"share int x = 1;", 136},
      {"share int $x 1;", 140},
  };
  for (const auto& test : kCases) {
    velmora_test::WriteScriptPack("System", {{"Data.def", test.text}});
    platform::headless::InstallHeadless();
    const std::vector<std::string> expected = {"Sintax Error 20409-" + std::to_string(test.line),
                                               "Script Error 20409-70"};
    EXPECT_EQ(
        velmora_test::FatalReports([] { DataDefinitions().Load(CFilePath("System\\Data.def")); }),
        expected)
        << test.text;
  }
}

// A Data.def the System archive does not hold is a fatal load error.
TEST_F(SharedDataTest, MissingDefinitionsAreALoadError) {
  const std::vector<std::string> reports =
      velmora_test::FatalReports([] { DataDefinitions().Load(CFilePath("System\\Missing.def")); });
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("20409-52"), std::string::npos) << reports[0];
}

// Saved, then loaded: 0, the values of the save, the saved copy equal to current, and the time
// of the save; the file hides its content and ends with the key word.
TEST_F(SharedDataTest, SaveThenLoadRoundTrips) {
  headless.clock.SetLocalTime(2026, 12, 14, 13, 45, 30);
  shared.GetCurrent().Find("Count")->GetValue().SetInt(7);
  shared.GetCurrent().Find("Name")->GetValue().SetString("Velmora");
  EXPECT_TRUE(shared.HasChanged());
  ASSERT_EQ(shared.Save(CFilePath(kShareFile)), 0);
  EXPECT_FALSE(shared.HasChanged());
  const std::string bytes = ReadWhole(ShareFile());
  ASSERT_GT(bytes.size(), 16u);
  EXPECT_EQ(bytes.substr(0, 12), std::string("SharData\x64\0\0\0", 12));
  EXPECT_EQ(bytes.find("Velmora"), std::string::npos);

  CSharedData loaded;
  loaded.Reset();
  ASSERT_EQ(loaded.Load(CFilePath(kShareFile)), 0);
  EXPECT_EQ(loaded.GetCurrent().Find("Count")->GetValue().GetInt(), 7);
  EXPECT_EQ(loaded.GetCurrent().Find("Name")->GetValue().GetString(), "Velmora");
  EXPECT_EQ(loaded.GetCurrent(), loaded.GetSaved());
  EXPECT_FALSE(loaded.HasChanged());
  // Monday, the 348th day of the year.
  EXPECT_EQ(loaded.GetTimestamp(), (CSharedData::Timestamp{30, 45, 13, 14, 11, 126, 1, 347, 0}));
}

// Every answer of the reader: a file of other declarations 100, another magic 2, version 101 3,
// a changed check word or a body that its key word does not check 5, and a file that ends
// early, wherever it ends, 4 (never an escaping read error); on every failing code but 100 the
// current variables stay as they were.
TEST_F(SharedDataTest, LoadAnswersEachDamage) {
  shared.GetCurrent().Find("Count")->GetValue().SetInt(3);
  ASSERT_EQ(shared.Save(CFilePath(kShareFile)), 0);
  const std::string good = ReadWhole(ShareFile());
  const std::string header = good.substr(0, 12);
  const std::string inner = InnerRegion(good);
  const std::string plain = PlainRegion(good);
  ASSERT_EQ(Framed(header, inner, 0x12345678u).size(), good.size());
  uint32_t key = 0;
  std::memcpy(&key, good.data() + good.size() - 4, 4);
  // The value "x" of $Name read as "y": a body that still reads, under the old key word.
  std::string flippedInner = plain;
  const size_t nameValue = plain.find('x', plain.find(std::string("Name", 5)) + 5);
  ASSERT_NE(nameValue, std::string::npos);
  flippedInner[nameValue] ^= 1;
  ScrambleBytes(flippedInner.data(), flippedInner.size(), kShareScrambleSeed);
  // A damaged copy of the good file.
  auto with = [&](size_t offset, char byte) {
    std::string bytes = good;
    bytes[offset] = byte;
    return bytes;
  };
  const struct {
    const char* what;
    std::string bytes;
    int code;
  } kCases[] = {
      {"magic", with(0, 's'), kShareWrongMagic},
      {"version 101", with(8, 101), kShareWrongVersion},
      {"check word", with(12, static_cast<char>(good[12] ^ 1)), kShareWrongCheckWord},
      {"empty", std::string(), kShareTruncated},
      {"inside the magic", good.substr(0, 5), kShareTruncated},
      {"inside the version", good.substr(0, 11), kShareTruncated},
      {"no key word", good.substr(0, 14), kShareTruncated},
      {"inside the check word", Sealed(header, plain.substr(0, 2)), kShareTruncated},
      {"inside the time", Sealed(header, plain.substr(0, 20)), kShareTruncated},
      {"inside the variables", Sealed(header, plain.substr(0, plain.size() - 3)), kShareTruncated},
      // The key word is the check value of the body: the state its scrambling ended in.
      {"whole, with another key word", Framed(header, inner, 7), kShareWrongCheckWord},
      {"one bit of a value, the key word kept", Framed(header, flippedInner, key),
       kShareWrongCheckWord},
  };
  for (const auto& test : kCases) {
    WriteWhole(ShareFile(), test.bytes);
    CSharedData target;
    target.Reset();
    EXPECT_EQ(target.Load(CFilePath(kShareFile)), test.code) << test.what;
    EXPECT_EQ(target.GetCurrent().Find("Count")->GetValue().GetInt(), test.code == 0 ? 3 : 0)
        << test.what;
  }

  // Damage inside the variables the scrambling hides: a value kind no value has (one bit of the
  // int's kind 2 flipped, or 7), and a declared string holding an int.
  const size_t count = plain.find(std::string("Count", 6));
  ASSERT_NE(count, std::string::npos);
  const size_t declaredKind = count + 6;
  const size_t valueKind = declaredKind + 4;
  ASSERT_EQ(plain[declaredKind], kKindInt);
  ASSERT_EQ(plain[valueKind], kKindInt);
  const auto plainWith = [&](size_t offset, char byte) {
    std::string bytes = plain;
    bytes[offset] = byte;
    return Sealed(header, bytes);
  };
  ASSERT_EQ(plainWith(valueKind, kKindInt), good);
  const struct {
    const char* what;
    std::string bytes;
  } kDamagedValues[] = {
      {"value kind 3, a float in an int", plainWith(valueKind, kKindInt ^ 1)},
      {"value kind 7", plainWith(valueKind, 7)},
      {"an int declared string", plainWith(declaredKind, kKindString)},
  };
  for (const auto& test : kDamagedValues) {
    WriteWhole(ShareFile(), test.bytes);
    CSharedData target;
    target.Reset();
    EXPECT_EQ(target.Load(CFilePath(kShareFile)), kShareTruncated) << test.what;
    EXPECT_EQ(target.GetCurrent().Find("Count")->GetValue().GetInt(), 0) << test.what;
  }
  EXPECT_TRUE(headless.messageBoxes.Shown().empty());

  // A file written before a new share variable was declared.
  Define("share int $Count = 0; share string $Name = \"x\"; share bool $New = false;");
  WriteWhole(ShareFile(), good);
  EXPECT_EQ(shared.Load(CFilePath(kShareFile)), kShareOtherDeclarations);
  EXPECT_EQ(shared.GetCurrent().Find("Count")->GetValue().GetInt(), 3);
  EXPECT_FALSE(shared.GetCurrent().Contains("New"));
}

// A write that fails half-way keeps the previous file whole and leaves no temporary behind; the
// saved copy keeps its old values, so the change is still seen and the next save writes it.
TEST_F(SharedDataTest, FailedSaveKeepsTheFileAndIsRetried) {
  ASSERT_EQ(shared.Save(CFilePath(kShareFile)), 0);
  const std::string before = ReadWhole(ShareFile());
  shared.GetCurrent().Find("Name")->GetValue().SetString(std::string(4096, 'n'));
  headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
  {
    const test_support::CFileSizeLimit limit(1024);
    EXPECT_EQ(shared.Save(CFilePath(kShareFile)), 2);
  }
  EXPECT_EQ(ReadWhole(ShareFile()), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(UserData()), fs::directory_iterator()), 1);
  EXPECT_TRUE(shared.HasChanged());
  EXPECT_EQ(shared.Save(CFilePath(kShareFile)), 0);
  EXPECT_FALSE(shared.HasChanged());
  CSharedData loaded;
  ASSERT_EQ(loaded.Load(CFilePath(kShareFile)), 0);
  EXPECT_EQ(loaded.GetCurrent().Find("Name")->GetValue().GetString().size(), 4096u);
}

// A variant share variable holding a struct is compared without a fatal error: changed after
// the struct is stored, unchanged once saved, and the struct reads back.
TEST_F(SharedDataTest, VariantHoldingAStructComparesByItsBytes) {
  Define("share variant $v = 1;");
  CVariableMap members;
  members.SetVariable("x", CVariable(CScriptType(kKindInt), [] {
                        CVariant value;
                        value.SetInt(5);
                        return value;
                      }()));
  shared.GetCurrent().Find("v")->GetValue().SetStruct("Point", members);
  EXPECT_TRUE(shared.HasChanged());
  ASSERT_EQ(shared.Save(CFilePath(kShareFile)), 0);
  EXPECT_FALSE(shared.HasChanged());
  CSharedData loaded;
  ASSERT_EQ(loaded.Load(CFilePath(kShareFile)), 0);
  const CVariant& value = loaded.GetCurrent().Find("v")->GetValue();
  ASSERT_EQ(value.GetKind(), kKindStruct);
  EXPECT_EQ(value.GetStruct()->Find("x")->GetValue().GetInt(), 5);
}

namespace {

using velmora_test::EmptyStage;
using velmora_test::ScriptStage;

// A stage manager whose switches save the program's kind of shared data, with stages whose
// scripts come from a pack.
class SharedDataSwitchTest : public SharedDataTest {
 protected:
  SharedDataSwitchTest() { manager.SetSharedData(&shared); }

  velmora_test::CStageRunner runner;
  CStageManager& manager = runner.manager;
};

}  // namespace

// A script that changes a share variable makes the next switch write the file; a switch with
// nothing changed writes nothing.
TEST_F(SharedDataSwitchTest, ASwitchWritesOnlyAfterAChange) {
  manager.SetFirstStage(ScriptStage("motion Main() { operate $Count += 1; }"));
  EXPECT_EQ(shared.GetCurrent().Find("Count")->GetValue().GetInt(), 1);
  EXPECT_FALSE(fs::exists(ShareFile()));
  manager.JumpStage(EmptyStage());
  ASSERT_TRUE(fs::exists(ShareFile()));
  CSharedData loaded;
  ASSERT_EQ(loaded.Load(CFilePath(kShareFile)), 0);
  EXPECT_EQ(loaded.GetCurrent().Find("Count")->GetValue().GetInt(), 1);

  fs::remove(ShareFile());
  manager.CallStage(EmptyStage());
  manager.ReturnStage("");
  EXPECT_FALSE(fs::exists(ShareFile()));
}

// A save that fails at a call shows the save-error box with the manager's line of a call, keeps
// the old file, and is tried again at the next switch.
TEST_F(SharedDataSwitchTest, AFailedSaveIsReportedAndRetried) {
  ASSERT_EQ(shared.Save(CFilePath(kShareFile)), 0);
  const std::string before = ReadWhole(ShareFile());
  manager.SetFirstStage(EmptyStage());
  shared.GetCurrent().Find("Name")->GetValue().SetString(std::string(4096, 'n'));
  headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
  headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
  {
    const test_support::CFileSizeLimit limit(1024);
    manager.CallStage(EmptyStage());
  }
  EXPECT_EQ(ReadWhole(ShareFile()), before);
  ASSERT_EQ(headless.messageBoxes.Shown().size(), 2u);
  EXPECT_NE(headless.messageBoxes.Shown()[1].text.find("20594-121"), std::string::npos);
  EXPECT_EQ(manager.GetStageCount(), 2);

  manager.ReturnStage("");
  EXPECT_EQ(headless.messageBoxes.Shown().size(), 2u);
  EXPECT_NE(ReadWhole(ShareFile()), before);
  EXPECT_FALSE(shared.HasChanged());
}
