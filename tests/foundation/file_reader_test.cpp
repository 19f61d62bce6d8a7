#include "foundation/file_reader.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "foundation/file_system.h"
#include "foundation/serial_stream.h"
#include "foundation/text_encoding.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/fifo_release.h"
#include "tests/support/temporary_folder.h"
#include "tools/pack_writer/pack_writer.h"

namespace {

namespace fs = std::filesystem;
using file_test::Bytes;
using file_test::FileText;
using file_test::WriteText;

struct Member {
  std::string name;
  std::string bytes;
  bool compress;
};

// An install folder whose path has upper-case letters and a space, made the base directory.
class FileReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::headless::InstallHeadless();
    m_game = m_root.Path() / "Game Data";
    fs::create_directories(m_game);
    SetBaseDirectory(ShiftJisFromUtf8(m_game.string() + "/"));
  }
  void TearDown() override { SetBaseDirectory(""); }

  // Builds <game>/<folder>.dat with the writer's library.
  CPackWriter Pack(const std::string& folder, int version, const std::vector<Member>& members) {
    CPackWriter writer(version);
    for (const Member& member : members)
      writer.AddMember(member.name, member.bytes, member.compress);
    WriteText(m_game / (folder + ".dat"), writer.Build(folder + ".dat"));
    return writer;
  }

  test_support::CTemporaryFolder m_root{"VelmoraReader"};
  fs::path m_game;
};

// The game's data round-trips through the writer and the reader: a compressed definition file and
// a stored member shorter than the scrambled head in a version-5 archive, a version-4 archive in
// another folder, all found although the reader is asked in other letter cases.
TEST_F(FileReaderTest, ReadsMembersOfBothVersionsByteExactly) {
  std::string fontDef;
  for (int i = 0; i < 200; ++i) fontDef += "Font" + std::to_string(i % 9) + " = \"Custom\"\r\n";
  const std::string shortMember = "tiny";
  const std::string longPlain = Bytes(3000, 1);
  const CPackWriter system = Pack("System", 5,
                                  {{"Font.def", fontDef, true},
                                   {"Short.txt", shortMember, false},
                                   {"Long.bin", longPlain, false}});
  ASSERT_LT(system.GetStoredSize(0), system.GetOriginalSize(0));
  const std::string script = Bytes(5000, 2);
  Pack("Script", 4, {{"Start.txt", script, true}});

  struct Case {
    const char* path;
    const std::string* expected;
    int source;
  };
  const Case cases[] = {
      {"System\\Font.def", &fontDef, kSourcePackV5},
      {"SYSTEM\\font.DEF", &fontDef, kSourcePackV5},
      {"system/Short.txt", &shortMember, kSourcePackV5},
      {"System\\long.bin", &longPlain, kSourcePackV5},
      {"script\\START.TXT", &script, kSourcePackV4},
  };
  for (const Case& c : cases) {
    CFileReader reader;
    ASSERT_EQ(reader.Open(CFilePath(c.path), false), 0) << c.path;
    EXPECT_EQ(reader.GetSource(), c.source) << c.path;
    ASSERT_EQ(reader.GetSize(), c.expected->size()) << c.path;
    EXPECT_EQ(std::string(reader.GetData(), reader.GetSize()), *c.expected) << c.path;
    EXPECT_EQ(reader.GetData()[reader.GetSize()], '\0');
  }
}

// Streams read a stored member as it is, unscrambling only its head, in any chunking.
TEST_F(FileReaderTest, StreamsUnscrambleTheHeadInAnyChunking) {
  const std::string sound = "RIFF" + Bytes(2500, 3);
  Pack("Sound", 5, {{"Voice.wav", sound, false}, {"Tiny.wav", "RIFFab", false}});
  Pack("Font", 4, {{"Main.fnt", "RASTFONT" + Bytes(1500, 4), false}});

  for (const unsigned chunk : {1u, 7u, 100u, 1024u, 4096u}) {
    CFileReader reader;
    ASSERT_EQ(reader.OpenStream(CFilePath("sound\\VOICE.WAV"), "rb", false), 0);
    std::string read;
    std::vector<char> buffer(chunk);
    while (unsigned got = reader.ReadStream(buffer.data(), chunk)) read.append(buffer.data(), got);
    EXPECT_EQ(read, sound) << chunk;
  }

  // A caller's keystream buffer is built on the first read and kept across Close.
  CPackKeystream keystream;
  CFileReader reader;
  reader.SetKeystreamBuffer(&keystream);
  ASSERT_EQ(reader.OpenStream(CFilePath("Font\\Main.fnt"), "rb", false), 0);
  char head[8];
  ASSERT_EQ(reader.ReadStream(head, 8), 8u);
  EXPECT_EQ(std::string(head, 8), "RASTFONT");
  EXPECT_EQ(keystream.built, 1);
  reader.Close();
  ASSERT_EQ(reader.OpenStream(CFilePath("Font\\Main.fnt"), "rb", false), 0);
  ASSERT_EQ(reader.ReadStream(head, 8), 8u);
  EXPECT_EQ(std::string(head, 8), "RASTFONT");
}

// A compressed member streams its expanded bytes, in either version: in any chunking, and with
// positions and seeks inside the expanded member as a stored one has them.
TEST_F(FileReaderTest, StreamsOfCompressedMembersGiveTheExpandedBytes) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "Line " + std::to_string(i % 7) + " of the script\r\n";
  const CPackWriter five = Pack("Five", 5, {{"Text.txt", text, true}});
  const CPackWriter four = Pack("Four", 4, {{"Text.txt", text, true}});
  ASSERT_LT(five.GetStoredSize(0), five.GetOriginalSize(0));
  ASSERT_LT(four.GetStoredSize(0), four.GetOriginalSize(0));

  for (const char* path : {"five\\TEXT.txt", "Four\\text.TXT"}) {
    for (const unsigned chunk : {1u, 100u, 1024u, 65536u}) {
      CFileReader reader;
      ASSERT_EQ(reader.OpenStream(CFilePath(path), "rb", false), 0) << path;
      std::string read;
      std::vector<char> buffer(chunk);
      while (unsigned got = reader.ReadStream(buffer.data(), chunk))
        read.append(buffer.data(), got);
      EXPECT_EQ(read, text) << path << " " << chunk;
    }
    CFileReader reader;
    ASSERT_EQ(reader.OpenStream(CFilePath(path), "rb", false), 0);
    char buffer[16];
    EXPECT_EQ(reader.SeekStream(0, 2), 0);
    EXPECT_EQ(reader.TellStream(), int(text.size()));
    EXPECT_EQ(reader.ReadStream(buffer, 16), 0u);
    reader.SeekStream(-6, 2);
    ASSERT_EQ(reader.ReadStream(buffer, 16), 6u);
    EXPECT_EQ(std::string(buffer, 6), text.substr(text.size() - 6));
    reader.SeekStream(-100, 0);
    EXPECT_EQ(reader.TellStream(), 0);
    reader.SeekStream(30, 1);
    ASSERT_EQ(reader.ReadStream(buffer, 10), 10u);
    EXPECT_EQ(std::string(buffer, 10), text.substr(30, 10));
    EXPECT_EQ(reader.SeekStream(3, 7), 0);
    EXPECT_EQ(reader.TellStream(), 40);
    reader.Close();
    EXPECT_EQ(reader.TellStream(), -1);
    EXPECT_EQ(reader.ReadStream(buffer, 16), 0u);
  }
}

// Positions are the member's, never the archive file's: seeks clamp to the member, a read near
// its end is clipped, and the end is base + size.
TEST_F(FileReaderTest, StreamPositionsStayInsideTheMember) {
  const std::string first = Bytes(300, 5);
  const std::string second = Bytes(200, 6);
  Pack("Data", 5, {{"First.bin", first, false}, {"Second.bin", second, false}});
  CFileReader reader;
  ASSERT_EQ(reader.OpenStream(CFilePath("Data\\Second.bin"), "rb", false), 0);
  char buffer[100];
  EXPECT_EQ(reader.SeekStream(0, 2), 0);
  EXPECT_EQ(reader.TellStream(), 200);
  EXPECT_EQ(reader.ReadStream(buffer, 100), 0u);
  reader.SeekStream(-10, 2);
  ASSERT_EQ(reader.ReadStream(buffer, 100), 10u);
  EXPECT_EQ(std::string(buffer, 10), second.substr(190));
  reader.SeekStream(-50, 0);
  EXPECT_EQ(reader.TellStream(), 0);
  reader.SeekStream(5000, 1);
  EXPECT_EQ(reader.TellStream(), 200);
  EXPECT_EQ(reader.SeekStream(3, 7), 0);
  EXPECT_EQ(reader.TellStream(), 200);
  reader.SeekStream(20, 0);
  ASSERT_EQ(reader.ReadStream(buffer, 5), 5u);
  EXPECT_EQ(std::string(buffer, 5), second.substr(20, 5));
}

// Every way of not finding a file gives its own code, the same for both letter cases of a name.
TEST_F(FileReaderTest, FailuresGiveTheirCodes) {
  Pack("V5", 5, {{"Font.def", "five", true}});
  Pack("V4", 4, {{"Font.def", "four", true}});
  Pack("Gone5", 5, {{"Font.def", "x", false}});
  Pack("Gone4", 4, {{"Font.def", "x", false}});
  fs::rename(m_game / "Gone5.dat", m_game / "Renamed5.dat");
  fs::rename(m_game / "Gone4.dat", m_game / "Renamed4.dat");
  fs::create_directories(m_game / "Loose");
  WriteText(m_game / "Loose" / "Font.def", "loose");

  struct Case {
    const char* path;
    int open;
    int openStream;
    int check;  // CheckArchiveMember
  };
  constexpr Case kCases[] = {
      {"V5\\Font.DEF", 0, 0, 0},
      {"v5\\font.def", 0, 0, 0},
      {"V5\\Missing.def", 1105, 1205, 0x60000000 | 768},
      {"V4\\Missing.def", 1003, 1003, 0x60000000 | (256 + 5)},
      {"Nowhere\\Font.def", 1101, 1201, 0x60000000 | (256 + 1)},
      {"Loose\\Font.def", 1101, 1201, 0x60000000 | (256 + 1)},
      {"Renamed5\\Font.def", 1105, 1205, 0x60000000 | (256 + 8)},
      {"Renamed4\\Font.def", 1108, 1208, 0x60000000 | (256 + 5)},
  };
  for (const Case& c : kCases) {
    CFileReader reader;
    EXPECT_EQ(reader.Open(CFilePath(c.path), false), c.open) << c.path;
    EXPECT_EQ(reader.OpenStream(CFilePath(c.path), "rb", false), c.openStream) << c.path;
    EXPECT_EQ(CheckArchiveMember(CFilePath(c.path)), c.check) << c.path;
    EXPECT_EQ(ArchiveMemberExists(CFilePath(c.path)), c.open == 0) << c.path;
  }
  CFileReader reader;
  ASSERT_EQ(reader.Open(CFilePath("V5\\FONT.def"), false), 0);
  EXPECT_STREQ(reader.GetData(), "five");
  ASSERT_EQ(reader.Open(CFilePath("v4\\font.DEF"), false), 0);
  EXPECT_STREQ(reader.GetData(), "four");
}

// Loose files are read only when asked for first, and found whatever the case of their name.
TEST_F(FileReaderTest, PlainFilesFirstAndCaseInsensitively) {
  fs::create_directories(m_game / "UserData");
  WriteText(m_game / "UserData" / "Config.ini", "a=1");
  Pack("UserData", 5, {{"Config.ini", "packed", false}});
  CFileReader reader;
  ASSERT_EQ(reader.Open(CFilePath("userdata\\CONFIG.INI"), true), 0);
  EXPECT_EQ(reader.GetSource(), kSourcePlainFile);
  EXPECT_STREQ(reader.GetData(), "a=1");
  ASSERT_EQ(reader.Open(CFilePath("UserData\\Config.ini"), false), 0);
  EXPECT_STREQ(reader.GetData(), "packed");
  EXPECT_EQ(reader.Open(CFilePath("UserData\\Nothing.ini"), true), 1105);

  ASSERT_EQ(reader.OpenStream(CFilePath("USERDATA\\config.ini"), "rb", true), 0);
  char buffer[8];
  EXPECT_EQ(reader.ReadStream(buffer, 8), 3u);
  EXPECT_EQ(reader.SeekStream(0, 2), 0);
  EXPECT_EQ(reader.TellStream(), 3);
  EXPECT_TRUE(PlainFileExists(CFilePath("UserData\\config.INI")));
  EXPECT_FALSE(PlainFileExists(CFilePath("UserData")));
}

// Whole-file reads clip and clamp: reading past the end gives 0 and leaves the position.
TEST_F(FileReaderTest, WholeFileReadsClipAndSeeksClamp) {
  Pack("Data", 5, {{"Ten.bin", "0123456789", false}});
  CFileReader reader;
  char buffer[16] = {};
  EXPECT_EQ(reader.Read(buffer, 4), 0u);  // nothing loaded
  ASSERT_EQ(reader.Open(CFilePath("Data\\Ten.bin"), false), 0);
  EXPECT_EQ(reader.Read(buffer, 4), 4u);
  EXPECT_EQ(reader.Read(buffer, 16), 6u);
  EXPECT_EQ(reader.Read(buffer, 16), 0u);
  EXPECT_EQ(reader.GetReadOffset(), 10u);
  reader.Seek(-3, 2);
  EXPECT_EQ(reader.Read(buffer, 16), 3u);
  reader.Seek(-100, 1);
  EXPECT_EQ(reader.GetReadOffset(), 0u);
  reader.Seek(100, 0);
  EXPECT_EQ(reader.GetReadOffset(), 10u);
  reader.SetReadPointer(reader.GetData() + 2);
  EXPECT_EQ(reader.Read(buffer, 1), 1u);
  EXPECT_EQ(buffer[0], '2');
  reader.SetReadPointer(reader.GetData() + 50);
  EXPECT_EQ(reader.GetReadOffset(), 10u);
}

// Text written in text mode gets CR LF line ends (an existing CR LF is kept); the target is
// replaced only when the write is committed; "a" appends; no stream for writing gives 100.
TEST_F(FileReaderTest, WritesTextWithCrLfAndReplacesOnCommit) {
  const fs::path config = m_game / "Config.ini";
  WriteText(config, "old");
  CFileReader writer;
  EXPECT_EQ(writer.WriteString("x"), kWriteNoStream);
  ASSERT_EQ(writer.OpenStream(CFilePath("config.ini"), "wt", true), 0);
  EXPECT_EQ(writer.WriteString("a\nb\r"), 0);
  EXPECT_EQ(writer.WriteString("\nc\n"), 0);
  EXPECT_EQ(FileText(config), "old");
  EXPECT_EQ(writer.Commit(), 0);
  EXPECT_EQ(FileText(config), "a\r\nb\r\nc\r\n");

  ASSERT_EQ(writer.OpenStream(CFilePath("Config.ini"), "a", true), 0);
  EXPECT_EQ(writer.WriteString("d\n"), 0);
  EXPECT_EQ(writer.Close(), 0);
  EXPECT_EQ(FileText(config), "a\r\nb\r\nc\r\nd\r\n");

  ASSERT_EQ(writer.OpenStream(CFilePath("Raw.bin"), "wb", true), 0);
  EXPECT_EQ(writer.WriteString("x\ny"), 0);
  EXPECT_EQ(writer.Commit(), 0);
  EXPECT_EQ(FileText(m_game / "Raw.bin"), "x\ny");

  ASSERT_EQ(writer.OpenStream(CFilePath("Config.ini"), "rb", true), 0);
  EXPECT_EQ(writer.WriteString("x"), kWriteNoStream);
  EXPECT_EQ(writer.OpenStream(CFilePath("NoFolder\\x.ini"), "wt", true), kReaderCannotWrite);
  EXPECT_EQ(std::distance(fs::directory_iterator(m_game), fs::directory_iterator()), 2);
}

// Seeking a stream opened for writing moves within what was written: a seek by 0 from the current
// position leaves it where it is, and a later write goes there instead of over the start.
TEST_F(FileReaderTest, SeeksWithinAFileBeingWritten) {
  CFileReader writer;
  ASSERT_EQ(writer.OpenStream(CFilePath("Raw.bin"), "w+b", true), 0);
  EXPECT_EQ(writer.WriteString("abcdef"), 0);
  EXPECT_EQ(writer.SeekStream(0, 1), 0);
  EXPECT_EQ(writer.TellStream(), 6);
  EXPECT_EQ(writer.WriteString("gh"), 0);
  EXPECT_EQ(writer.SeekStream(2, 0), 0);
  EXPECT_EQ(writer.TellStream(), 2);
  EXPECT_EQ(writer.WriteString("X"), 0);
  EXPECT_EQ(writer.SeekStream(-1, 1), 0);
  EXPECT_EQ(writer.TellStream(), 2);
  EXPECT_NE(writer.SeekStream(-5, 1), 0);
  EXPECT_EQ(writer.TellStream(), 2);
  EXPECT_EQ(writer.Commit(), 0);
  EXPECT_EQ(FileText(m_game / "Raw.bin"), "abXdefgh");
}

// A write that fails half-way leaves the earlier file as it was and no temporary file behind.
TEST_F(FileReaderTest, FailedWriteKeepsTheEarlierFile) {
  const fs::path config = m_game / "Config.ini";
  WriteText(config, "earlier");
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limited = saved;
  limited.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

  CFileReader writer;
  ASSERT_EQ(writer.OpenStream(CFilePath("Config.ini"), "wt", true), 0);
  const int written = writer.WriteString(std::string(100000, 'x'));
  const int closed = writer.Commit();
  setrlimit(RLIMIT_FSIZE, &saved);

  EXPECT_EQ(written, kWriteFailed);
  EXPECT_NE(closed, 0);
  EXPECT_EQ(FileText(config), "earlier");
  EXPECT_EQ(std::distance(fs::directory_iterator(m_game), fs::directory_iterator()), 1);
}

// Close keeps what was written, as fclose does, by replacing the file whole: "w" replaces the old
// bytes, "a" appends to them (even after a seek). Only a failed write, a failed replacement or a
// reader destroyed without Close leaves the old file as it was, and never a temporary behind.
TEST_F(FileReaderTest, CloseKeepsTheWriteUnlessItFailed) {
  enum Failure { kNone, kWriteFails, kNotClosed, kFolderGone };
  struct Case {
    const char* mode;
    const char* earlier;  // the file before the write; null when there is none
    bool seekToStart;
    Failure failure;
    const char* expected;  // the file after Close; null when the folder is gone
  };
  static constexpr Case kCases[] = {
      {"wt", "old\r\n", false, kNone, "new\r\nline\r\n"},
      {"w", nullptr, false, kNone, "new\r\nline\r\n"},
      {"wb", "old\r\n", false, kNone, "new\nline\n"},
      {"a", "old\r\n", false, kNone, "old\r\nnew\r\nline\r\n"},
      {"at", nullptr, false, kNone, "new\r\nline\r\n"},
      {"a+b", "old\n", true, kNone, "old\nnew\nline\n"},
      {"wt", "old\r\n", false, kWriteFails, "old\r\n"},
      {"a", "old\r\n", false, kWriteFails, "old\r\n"},
      {"wt", "old\r\n", false, kNotClosed, "old\r\n"},
      {"a", "old\r\n", false, kNotClosed, "old\r\n"},
      {"wt", nullptr, false, kNotClosed, nullptr},
      {"wt", "old\r\n", false, kFolderGone, nullptr},
      {"a", "old\r\n", false, kFolderGone, nullptr},
  };
  signal(SIGXFSZ, SIG_IGN);
  const fs::path folder = m_game / "Out";
  const fs::path file = folder / "Log.txt";
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.mode << " failure " << int(c.failure));
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (c.earlier != nullptr) WriteText(file, c.earlier);
    int closed = 0;
    {
      CFileReader writer;
      ASSERT_EQ(writer.OpenStream(CFilePath("out\\Log.txt"), c.mode, true), 0);
      EXPECT_EQ(writer.WriteString("new\n"), 0);
      if (c.seekToStart) {
        EXPECT_EQ(writer.SeekStream(0, 0), 0);
      }
      if (c.failure == kWriteFails) {
        rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        limited.rlim_cur = 64;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        EXPECT_EQ(writer.WriteString(std::string(100000, 'x')), kWriteFailed);
        setrlimit(RLIMIT_FSIZE, &saved);
      } else {
        EXPECT_EQ(writer.WriteString("line\n"), 0);
      }
      if (c.failure == kFolderGone) fs::remove_all(folder);
      if (c.failure != kNotClosed) closed = writer.Close();
    }
    EXPECT_EQ(closed == 0, c.failure == kNone || c.failure == kNotClosed);
    if (c.expected == nullptr) {
      EXPECT_FALSE(fs::exists(file));
    } else {
      EXPECT_EQ(FileText(file), c.expected);
    }
    if (fs::exists(folder)) {
      EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
                fs::exists(file) ? 1 : 0);
    }
  }
}

// The file operations: rename refuses an existing target, copy may or may not replace, delete of
// an empty name touches nothing, folders are made once.
TEST_F(FileReaderTest, FileOperations) {
  WriteText(m_game / "A.txt", "a");
  WriteText(m_game / "B.txt", "b");
  EXPECT_EQ(RenameFile(CFilePath("a.txt"), CFilePath("B.txt")), -1);
  EXPECT_EQ(FileText(m_game / "B.txt"), "b");
  EXPECT_EQ(RenameFile(CFilePath("a.TXT"), CFilePath("C.txt")), 0);
  EXPECT_EQ(FileText(m_game / "C.txt"), "a");

  EXPECT_EQ(CopyPlainFile(CFilePath("C.txt"), CFilePath("B.txt"), true), 1);
  EXPECT_EQ(FileText(m_game / "B.txt"), "b");
  EXPECT_EQ(CopyPlainFile(CFilePath("C.txt"), CFilePath("B.txt"), false), 0);
  EXPECT_EQ(FileText(m_game / "B.txt"), "a");
  EXPECT_EQ(CopyPlainFile(CFilePath("C.txt"), CFilePath("D.txt"), true), 0);
  EXPECT_EQ(FileText(m_game / "D.txt"), "a");
  EXPECT_EQ(CopyPlainFile(CFilePath("Missing.txt"), CFilePath("E.txt"), false), 1);

  EXPECT_EQ(DeletePlainFile(CFilePath("")), 1);
  EXPECT_EQ(DeletePlainFile(CFilePath("d.txt")), 0);
  EXPECT_FALSE(fs::exists(m_game / "D.txt"));
  EXPECT_EQ(DeletePlainFile(CFilePath("d.txt")), 1);

  EXPECT_EQ(EnsureDirectory(CFilePath("UserData")), 0);
  EXPECT_TRUE(fs::is_directory(m_game / "UserData"));
  EXPECT_EQ(EnsureDirectory(CFilePath("USERDATA")), 0);
  EXPECT_EQ(EnsureDirectory(CFilePath("No\\Such\\Place")), 1);

  CFilePath program;
  EXPECT_GT(GetModuleFilePath(program), 0);
  EXPECT_TRUE(PlainFileExists(program));
  EXPECT_EQ(std::distance(fs::directory_iterator(m_game), fs::directory_iterator()), 3);
}

// A player's file that is a FIFO with no writer is refused at once by the readers of whole files
// and by the copy, never waited on: the whole read answers 2 and the reader goes on to the
// archives, which do not hold it either; the FIFO stays what it was.
TEST_F(FileReaderTest, FilesThatAreNoRegularFilesAreRefusedAtOnce) {
  fs::create_directories(m_game / "UserData");
  const fs::path fifo = m_game / "UserData" / "Share.dat";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const test_support::CFifoRelease guard({fifo.string()}, std::chrono::seconds(5));
  const CFilePath file("UserData\\Share.dat");
  {
    std::unique_ptr<char[]> data;
    unsigned size = 0;
    EXPECT_EQ(ReadPlainFile(file, data, size), 2);
  }
  CFileReader reader;
  EXPECT_NE(reader.Open(file, true), 0);
  CSerialStream stream(false);
  EXPECT_NE(stream.LoadFromFile(file, true), 0);
  EXPECT_EQ(CopyPlainFile(file, CFilePath("UserData\\Copy.dat"), false), 1);
  EXPECT_FALSE(guard.Released());
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_FALSE(fs::exists(m_game / "UserData" / "Copy.dat"));
  // A regular file opened so is read as before.
  WriteText(m_game / "UserData" / "Key.dat", "keys");
  std::unique_ptr<char[]> data;
  unsigned size = 0;
  ASSERT_EQ(ReadPlainFile(CFilePath("UserData\\Key.dat"), data, size), 0);
  EXPECT_EQ(std::string(data.get(), size), "keys");
}

// Names resolve against the listing component by component; what matches nothing is kept.
TEST_F(FileReaderTest, ResolvesOsPathsIgnoringCase) {
  fs::create_directories(m_game / "Save" / "Slot");
  WriteText(m_game / "Save" / "Slot" / "Play.dat", "");
  const std::string game = m_game.string();
  const std::string gameName = ShiftJisFromUtf8(game);
  EXPECT_EQ(ResolveOsPath(gameName + "\\SAVE\\slot\\play.DAT"), game + "/Save/Slot/Play.dat");
  EXPECT_EQ(ResolveOsPath(gameName + "\\save\\Slot\\New.dat"), game + "/Save/Slot/New.dat");
  EXPECT_EQ(ResolveOsPath(gameName + "\\none\\Slot\\x"), game + "/none/Slot/x");
  // "." and ".." go by the text, as the names' own system takes them, also through folders that
  // do not exist on disk (a script's folder inside an archive).
  EXPECT_EQ(ResolveOsPath(gameName + "\\General\\Title\\..\\..\\save\\.\\slot\\play.DAT"),
            game + "/Save/Slot/Play.dat");
  EXPECT_EQ(ResolveOsPath(gameName + "\\Save\\..\\Missing\\..\\Save\\New.dat"),
            game + "/Save/New.dat");
  // Shift-JIS names reach the OS as UTF-8.
  const std::string utf8 = "\xE8\xA1\xA8\xE7\xA4\xBA.txt";  // 表示.txt
  WriteText(m_game / utf8, "");
  EXPECT_EQ(ResolveOsPath(gameName + "\\" + ShiftJisFromUtf8("表示.TXT")), game + "/" + utf8);
}

// A name of many folders that do not exist is kept as written, in time linear in its length
// (each component used to copy everything before it).
TEST_F(FileReaderTest, LongMissingNamesResolveAtOnce) {
  const std::string component = "Missing_Folder_";
  std::string name = ShiftJisFromUtf8(m_game.string());
  std::string expected = m_game.string();
  for (int i = 0; i < 250000; ++i) {
    name += "\\" + component;
    expected += "/" + component;
  }
  EXPECT_TRUE(ResolveOsPath(name) == expected);
  EXPECT_TRUE(ResolveOsPath(name + "\\\\x\\") == expected + "/x");
}

}  // namespace
