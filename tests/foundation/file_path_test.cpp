#include "foundation/file_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string_view>

#include "foundation/exception.h"
#include "foundation/serial_stream.h"
#include "platform/console_backend.h"
#include "platform/headless/headless_platform.h"
#include "sjis_test_support.h"
#include "tests/support/temporary_folder.h"

namespace {

using sjis_test::kHyou;
using sjis_test::S;

class FilePath : public testing::Test {
 protected:
  void SetUp() override {
    platform::headless::InstallHeadless();
    SetBaseDirectory("C:\\Game\\");
  }
  void TearDown() override { SetBaseDirectory(""); }
};

TEST_F(FilePath, NamesThatDifferInCaseAndSlashesAreEqual) {
  CFilePath a("Data/A.PNG");
  CFilePath b("data\\a.png");
  EXPECT_TRUE(a.Equals(b));
  EXPECT_EQ(a.GetName(), "C:\\Game\\Data\\A.PNG");
  EXPECT_EQ(a.GetLowerName(), "c:\\game\\data\\a.png");
  EXPECT_FALSE(a.Equals(CFilePath("data\\b.png")));
  // Only ASCII letters are lower-cased: full-width letters stay distinct.
  EXPECT_FALSE(CFilePath("\x82\x60.png").Equals(CFilePath("\x82\x81.png")));
}

TEST_F(FilePath, DerivedForms) {
  CFilePath path("Data/Pic.Old/Title.PNG");
  EXPECT_EQ(path.GetFileName(), "Title.PNG");
  EXPECT_EQ(path.GetDirectory(), "C:\\Game\\Data\\Pic.Old");
  EXPECT_EQ(path.GetExtension(), "png");
  EXPECT_EQ(path.GetFullPath(), "data\\pic.old\\title.png");
  EXPECT_EQ(path.GetWideName(), L"C:\\Game\\Data\\Pic.Old\\Title.PNG");
  EXPECT_EQ(path.GetRawName(), "Data/Pic.Old/Title.PNG");
  EXPECT_EQ(CFilePath(static_cast<const char*>(nullptr)).GetRawName(), "");
  EXPECT_EQ(CFilePath(S(kHyou, ".txt")).GetWideName(), L"C:\\Game\\\u8868.txt");
}

// Copies share one record: a form computed through one copy is the form of all, and it is kept
// when the base directory changes afterwards.
TEST_F(FilePath, CachedFormsAreSharedAndSurviveANewBase) {
  CFilePath original("Save/Play0001.dat");
  CFilePath copy = original;
  CFilePath assigned;
  assigned = copy;
  EXPECT_EQ(original.GetName(), "C:\\Game\\Save\\Play0001.dat");
  EXPECT_EQ(original.GetFullPath(), "save\\play0001.dat");

  SetBaseDirectory("D:\\Other");
  EXPECT_EQ(copy.GetName(), "C:\\Game\\Save\\Play0001.dat");
  EXPECT_EQ(assigned.GetFullPath(), "save\\play0001.dat");
  EXPECT_TRUE(copy.Equals(original));
  // A new path made from the same text resolves against the new base.
  EXPECT_EQ(CFilePath("Save/Play0001.dat").GetName(), "D:\\Other\\Save\\Play0001.dat");
  assigned = assigned;  // self-assignment keeps the record
  EXPECT_EQ(assigned.GetName(), "C:\\Game\\Save\\Play0001.dat");
}

TEST_F(FilePath, StringPartsNeverTakeATrailByteForASeparator) {
  struct Case {
    std::string text, directory, file, title, extension, withoutExtension;
  };
  const Case cases[] = {
      {"a.txt", "a.txt", "a.txt", "a", "txt", "a"},
      {"dir.old\\name", "dir.old", "name", "name", "", "dir"},
      {"x.TKN", "x.TKN", "x.TKN", "x", "tkn", "x"},
      {"d/e\\f.b.C", "d/e", "f.b.C", "f.b", "c", "d/e\\f.b"},
      {S("d\\", kHyou), "d", S(kHyou), S(kHyou), "", S("d\\", kHyou)},
      {S(kHyou, ".png"), S(kHyou, ".png"), S(kHyou, ".png"), S(kHyou), "png", S(kHyou)},
      {"dir\\", "dir", "", "", "", "dir\\"},
      {"a\\b\x82", "a", "b\x82", "b\x82", "", "a\\b\x82"},
      {"", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(GetDirectoryPart(c.text), c.directory);
    EXPECT_EQ(GetFilePart(c.text), c.file);
    EXPECT_EQ(GetFileTitle(c.text), c.title);
    EXPECT_EQ(GetExtensionPart(c.text), c.extension);
    EXPECT_EQ(RemoveExtension(c.text), c.withoutExtension);
  }
}

// Slash turning touches single-byte characters only: the trail byte '\' of 表 stays.
TEST_F(FilePath, SlashesChangeSingleByteCharactersOnly) {
  std::string text = "a/\x95\x5C/b\\";
  ToForwardSlashes(text);
  EXPECT_EQ(text, "a/\x95\x5C/b/");
  ToBackslashes(text);
  EXPECT_EQ(text, "a\\\x95\x5C\\b\\");
}

TEST_F(FilePath, CanonicalNames) {
  struct Case {
    const char* base;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"C:\\game\\", "", ""},
      {"C:\\game\\", "data/a.png", "C:\\game\\data\\a.png"},
      {"C:\\game\\", "\\data\\a.png", "C:\\data\\a.png"},
      {"C:\\game\\", "C:", "C:\\"},
      {"C:\\game\\", "C:data", "C:\\data"},
      {"C:\\game\\", "D:\\x\\..\\y", "D:\\x\\..\\y"},
      {"C:\\game\\", "\\\\srv\\share\\x", "\\\\srv\\share\\x"},
      {"C:\\game\\", "//srv/share", "\\\\srv\\share"},
      {"", "data/a.png", "data\\a.png"},  // no base: stays relative
      {"", "\\data", "\\data"},
      {"\\home\\player\\", "Data\\a", "\\home\\player\\Data\\a"},
      {"\\home\\player\\", "/usr/x", "\\usr\\x"},                    // a base without a drive
      {"C:\\game\\", S(kHyou, ":x"), S("C:\\game\\", kHyou, ":x")},  // a drive is a letter
  };
  for (const Case& c : cases) {
    SetBaseDirectory(c.base);
    EXPECT_EQ(CanonicalizeName(c.text), c.expected) << c.base << " + " << c.text;
  }
  SetBaseDirectory("C:\\game\\");
  EXPECT_EQ(GetDrivePart("x\\y"), "C:");
  EXPECT_EQ(GetDrivePart("E:x"), "E:");
  EXPECT_EQ(GetDrivePart("\\\\srv\\share"), "");
  SetBaseDirectory("\\home\\player");
  EXPECT_EQ(GetDrivePart("\\x"), "");
}

// Only a letter and ':' at the start make a drive: a ':' anywhere else is part of a name, which
// stays below the base and survives being stored and read back unchanged.
TEST_F(FilePath, AColonInsideANameIsNoDrive) {
  SetBaseDirectory("\\home\\player\\");
  const struct {
    const char* text;
    const char* canonical;
    const char* normalized;
    const char* resolvedInScript;  // ResolvePath("Script", text)
  } kCases[] = {
      {"UserData\\a:b.dat", "\\home\\player\\UserData\\a:b.dat", "UserData\\a:b.dat",
       "Script\\UserData\\a:b.dat"},
      {"ab:c", "\\home\\player\\ab:c", "ab:c", "Script\\ab:c"},
      {"1:x", "\\home\\player\\1:x", "1:x", "Script\\1:x"},
      {":x", "\\home\\player\\:x", ":x", "Script\\:x"},
      {"e:x", "e:\\x", "e:\\x", "e:x"},
      {"Z:\\a:b\\..\\c", "Z:\\a:b\\..\\c", "Z:\\c", "Z:\\a:b\\..\\c"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CanonicalizeName(c.text), c.canonical);
    EXPECT_EQ(NormalizePath(c.text), c.normalized);
    EXPECT_EQ(ResolvePath("Script", c.text), c.resolvedInScript);
  }
  EXPECT_EQ(GetDrivePart("UserData\\a:b.dat"), "");
  EXPECT_EQ(GetDrivePart("e:x"), "e:");

  CSerialStream writer(true);
  CFilePath stored("UserData\\a:b.dat");
  writer.Serialize(stored);
  CSerialStream reader(false);
  reader.LoadFromBytes(writer.GetBytes().data(), writer.GetBytes().size(), CFilePath("stored.bin"));
  CFilePath loaded;
  loaded.Serialize(reader);
  EXPECT_EQ(loaded.GetName(), "\\home\\player\\userdata\\a:b.dat");
  EXPECT_TRUE(loaded.Equals(stored));
}

TEST_F(FilePath, RelativeNames) {
  struct Case {
    std::string base;
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {"c:\\game\\", "C:\\Game\\Data\\A.png", "data\\a.png"},
      {"c:\\game\\", "C:\\other\\x.txt", "..\\other\\x.txt"},
      {"c:\\game\\", "C:\\gamex\\y", "..\\gamex\\y"},
      {"c:\\game\\", "D:\\x", "d:\\x"},
      {"c:\\game\\sub\\", "C:\\x", "..\\..\\x"},
      {"c:\\game\\", "C:\\Game\\", ".\\"},                // the base itself, not the empty name
      {"c:\\game\\", "C:\\Game\\a:b.dat", ".\\a:b.dat"},  // not the drive a:
      {"c:\\game\\", "C:\\Game\\Sub\\a:b.dat", "sub\\a:b.dat"},
      {"c:\\", "C:\\\\\\x\\y", ".\\\\\\x\\y"},  // not the server share \\x
      {S("c:\\", kHyou, "\\"), S("C:\\", kHyou, "\\A"), "a"},
      {S("c:\\", kHyou, "\\"), "C:\\\x95\x5D\\a", S("..\\\x95\x5D\\a")},
      {"\\\\srv\\share\\game\\", "\\\\SRV\\share\\game\\a", "a"},
      {"\\\\srv\\share\\game\\", "\\\\srv\\share\\other\\a", "..\\other\\a"},
      {"\\\\srv\\share\\game\\", "\\\\srv\\other\\a", "\\\\srv\\other\\a"},  // server only
      // Another server, or a share below a base without one, is another root: never relative.
      {"\\\\server\\share\\game\\", "\\\\srv\\share\\game\\a", "\\\\srv\\share\\game\\a"},
      {"\\home\\player\\", "\\\\srv\\share\\x", "\\\\srv\\share\\x"},
      {"\\\\srv\\share\\game\\", "\\x", "\\x"},
      {"\\home\\player\\", "\\home\\player\\Save\\1.dat", "save\\1.dat"},
  };
  for (const Case& c : cases) {
    SetBaseDirectory(c.base);
    EXPECT_EQ(MakeRelativeName(c.name), c.expected) << c.base << " / " << c.name;
  }
}

// Every input stays inside its string, whatever it holds; '..' never climbs above a root.
TEST_F(FilePath, NormalizeResolvesDotsWithinTheRoot) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"a/./b/../c", "a\\c"},
      {"C:\\x\\..\\..\\y", "C:\\y"},
      {"\\\\srv\\share\\..\\x", "\\\\srv\\share\\x"},
      {"..\\..\\x", "..\\..\\x"},
      {"a\\..\\..\\x", "..\\x"},
      {"a\\..\\", ""},
      {".\\", ""},
      {"a\\..", ""},
      {".", ""},
      {"..", ".."},
      {"", ""},
      {"\\..", "\\"},
      {"\\..\\x\\", "\\x\\"},
      {"C:..", "C:\\"},
      {"C:", "C:\\"},
      {"\\\\", "\\\\"},
      {"a\\.hidden", "a\\hidden"},
      {"a\\b\\", "a\\b\\"},
      {"a\\\\b", "a\\b"},
      {S(kHyou, "\\..\\x"), "x"},
      {S("a\\", kHyou), S("a\\", kHyou)},
      {"a\\b\x82", "a\\b\x82"},
      {"a\\\x82", "a\\\x82"},
      {"\x82", "\x82"},
      {"a\\..\\b\\..\\..\\", "..\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizePath(c.text), c.expected) << testing::PrintToString(c.text);
  }
}

TEST_F(FilePath, ResolveAgainstAFolder) {
  struct Case {
    std::string base;
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {"", "a/b", "a\\b"},
      {"Script", "", ""},
      {"Script/Sub/..", "Img/a.png", "Script\\Img\\a.png"},
      {"Script\\", "a.png", "Script\\a.png"},
      {"Script", "\\\\srv\\x", "\\\\srv\\x"},
      {"Script", "C:x", "C:x"},
      {"Script", "\\root", "\\root"},
      {"Script", "/top", "Script\\\\top"},  // a leading '/' is joined, not rooted
      {"a\\..", "x.png", "x.png"},          // the base names the current folder
      {S(kHyou), "a", S(kHyou, "\\a")},
      {"C:\\", "a", "C:\\a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolvePath(c.base, c.path), c.expected) << c.base << " + " << c.path;
  }
}

TEST_F(FilePath, BaseDirectoryEndsWithASeparator) {
  SetBaseDirectory("C:/Game");
  EXPECT_EQ(GetBaseDirectory(), "C:\\Game\\");
  SetBaseDirectory(S("C:\\", kHyou));  // trail byte '\' is no separator
  EXPECT_EQ(GetBaseDirectory(), S("C:\\", kHyou, "\\"));
  // With no base set, the program's folder becomes the base.
  SetBaseDirectory("");
  EXPECT_EQ(GetBaseDirectory(), GetProgramDirectory());
}

// The program file is the running test program itself, in the system's form.
TEST_F(FilePath, ProgramFileIsTheRunningProgram) {
  char buffer[4096];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  ASSERT_GT(length, 0);
  std::string expected(buffer, length);
  ToBackslashes(expected);
  EXPECT_EQ(GetProgramFilePath(), expected);
  EXPECT_EQ(GetProgramDirectory(), GetDirectoryPart(expected) + "\\");
  EXPECT_EQ(ConfirmProgramFile(expected), expected);
}

// A program file that is not there ends the run with a message naming the place.
TEST_F(FilePath, MissingProgramFileEndsWithAMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto confirm = [](const std::string& name) {
    platform::CConsoleMessageBoxes console;
    platform::InstallServices({&console, nullptr, nullptr});
    ConfirmProgramFile(name);
  };
  EXPECT_EXIT(confirm("\\nonexistent\\velmora-missing"), testing::ExitedWithCode(1),
              "Velmora!.*\\\\nonexistent\\\\velmora-missing");
  EXPECT_EXIT(confirm("\\tmp"), testing::ExitedWithCode(1), "tmp");  // a folder is no program
}

// A path is stored relative to the base, and read back against the base of the reading run.
TEST_F(FilePath, SerializeStoresTheRelativeForm) {
  CSerialStream writer(true);
  CFilePath path("C:\\Game\\Save\\Play0001.dat");
  writer.Serialize(path);
  std::string stored(writer.GetBytes().begin(), writer.GetBytes().end());
  EXPECT_EQ(stored, std::string("save\\play0001.dat", 18));

  const test_support::CTemporaryFolder folder("velmora-path");
  folder.Write("stored.bin", stored);
  // The reading run lives in another folder: the stored name resolves against it.
  std::string moved = folder.Path().string();
  ToBackslashes(moved);
  SetBaseDirectory(moved);
  CSerialStream reader(false);
  ASSERT_EQ(reader.LoadFromFile(CFilePath("stored.bin"), true), 0);
  CFilePath loaded("old");
  CFilePath sharer = loaded;
  loaded.Serialize(reader);
  EXPECT_EQ(loaded.GetName(), moved + "\\save\\play0001.dat");
  EXPECT_EQ(sharer.GetRawName(), "old");  // the old record is left to its other owners

  // The data is used up: a failed read leaves the path as it was.
  EXPECT_THROW(loaded.Serialize(reader), CException_IO);
  EXPECT_EQ(loaded.GetRawName(), "save\\play0001.dat");
}

}  // namespace
