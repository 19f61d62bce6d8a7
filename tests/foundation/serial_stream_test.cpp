#include "foundation/serial_stream.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "foundation/text_encoding.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/temporary_folder.h"
#include "tools/pack_writer/pack_writer.h"

namespace {

namespace fs = std::filesystem;

enum class Weekday { Monday = 1, Sunday = 7 };

struct Inner : CSerializable {
  std::string label;
  void Serialize(CSerialStream& stream) override { stream.TransferString(label); }
};

// A persistent record with every stored kind of field.
struct Record : CSerializable {
  int number = 0;
  unsigned colour = 0;
  bool flag = false;
  double ratio = 0;
  std::string name;
  std::string empty;
  Weekday day = Weekday::Monday;
  Inner inner;

  void Serialize(CSerialStream& stream) override {
    stream.Transfer(number).Transfer(colour).Transfer(flag).Transfer(ratio);
    stream.TransferString(name).TransferString(empty);
    stream.Transfer(day).Serialize(inner);
  }
};

using file_test::FileText;

class SerialStreamTest : public testing::Test {
 protected:
  void SetUp() override {
    m_platform = &platform::headless::InstallHeadless();
    ResetErrorReportFlags();
    SetBaseDirectory(ShiftJisFromUtf8(m_folder.Path().string() + "/"));
  }
  void TearDown() override { SetBaseDirectory(""); }

  platform::headless::CHeadlessPlatform* m_platform = nullptr;
  test_support::CTemporaryFolder m_folder{"velmora-stream"};
};

// Every field kind round-trips through a file, in the documented byte layout: 4-byte little-endian
// integers and enumerations, a 1-byte bool, an 8-byte double, strings ended by a NUL.
TEST_F(SerialStreamTest, RoundTripsEveryFieldKind) {
  Record written;
  written.number = -2;
  written.colour = 0xFF102030u;
  written.flag = true;
  written.ratio = 1.0;
  written.name = ShiftJisFromUtf8("セーブ");
  written.day = Weekday::Sunday;
  written.inner.label = "in";
  CSerialStream out(true);
  out.Serialize(written);
  const std::string expected = std::string("\xFE\xFF\xFF\xFF\x30\x20\x10\xFF\x01", 9) +
                               std::string("\0\0\0\0\0\0\xF0\x3F", 8) + written.name +
                               std::string("\0\0\x07\0\0\0in\0", 9);
  EXPECT_EQ(std::string(out.GetBytes().begin(), out.GetBytes().end()), expected);
  ASSERT_EQ(out.SaveToFile(CFilePath("Save.dat")), 0);

  CSerialStream in(false);
  ASSERT_EQ(in.LoadFromFile(CFilePath("save.DAT"), true), 0);
  Record read;
  read.empty = "not empty";
  in.Serialize(read);
  EXPECT_EQ(read.number, -2);
  EXPECT_EQ(read.colour, 0xFF102030u);
  EXPECT_TRUE(read.flag);
  EXPECT_EQ(read.ratio, 1.0);
  EXPECT_EQ(read.name, written.name);
  EXPECT_EQ(read.empty, "");
  EXPECT_EQ(read.day, Weekday::Sunday);
  EXPECT_EQ(read.inner.label, "in");
  EXPECT_EQ(in.GetReadPosition(), in.GetSize());
}

// Reads past the end throw CException_IO naming the file, even after the caller's path object is
// gone; a fixed-size read that does not fit leaves the position where it was.
TEST_F(SerialStreamTest, TruncatedDataThrowsWithTheFileName) {
  std::ofstream(m_folder.Path() / "Short.dat", std::ios::binary) << std::string("\x01\x02\x03", 3);
  CSerialStream in(false);
  {
    const CFilePath path("Short.dat");
    ASSERT_EQ(in.LoadFromFile(path, true), 0);
  }
  const std::string expectedMessage =
      ShiftJisFromUtf8("ファイルの読み込みに失敗しました\n") + CFilePath("Short.dat").GetName();
  int number = 0;
  try {
    in.Transfer(number);
    FAIL() << "no exception";
  } catch (const CException_IO& error) {
    EXPECT_EQ(error.GetMessage(), expectedMessage);
    EXPECT_EQ(error.Name(), "IOException");
  }
  EXPECT_EQ(in.GetReadPosition(), 0);

  std::string text;
  EXPECT_THROW(in.TransferString(text), CException_IO);  // no NUL before the end
  EXPECT_THROW(in.TransferString(text), CException_IO);  // nothing left at all

  // Bytes held in memory read the same way, and their errors name the source given.
  CSerialStream memory(false);
  memory.LoadFromBytes("\x01\x02\x03", 3, CFilePath("Short.dat"));
  try {
    memory.Transfer(number);
    FAIL() << "no exception";
  } catch (const CException_IO& error) {
    EXPECT_EQ(error.GetMessage(), expectedMessage);
  }
}

// A string read stops at the first NUL; a stored byte other than 0 or 1 reads as true.
TEST_F(SerialStreamTest, StringsSplitAtNulAndBoolsAreNormalised) {
  CSerialStream out(true);
  out.WriteBytes("ab\0cd\0\x02", 7).WriteBytes("ignored", 0);
  EXPECT_EQ(out.GetSize(), 7);
  ASSERT_EQ(out.SaveToFile(CFilePath("Split.dat")), 0);
  CSerialStream in(false);
  ASSERT_EQ(in.LoadFromFile(CFilePath("Split.dat"), true), 0);
  std::string first, second;
  bool flag = false;
  in.TransferString(first).TransferString(second).Transfer(flag);
  EXPECT_EQ(first, "ab");
  EXPECT_EQ(second, "cd");
  EXPECT_TRUE(flag);
}

// Reading a bool never looks at what the field held before: a field whose bytes are not yet a
// bool (an object being filled from the stream) reads like any other.
TEST_F(SerialStreamTest, ReadingABoolIgnoresItsEarlierBytes) {
  CSerialStream in(false);
  in.LoadFromBytes("\x01\x00", 2, CFilePath("Flags.dat"));
  struct Flags {
    bool first;
    bool second;
  } flags;
  std::memset(&flags, 0x5A, sizeof flags);
  in.Transfer(flags.first).Transfer(flags.second);
  EXPECT_TRUE(flags.first);
  EXPECT_FALSE(flags.second);
}

// Appending to a reading stream is a broken internal rule: the fatal box, then CException_Internal.
TEST_F(SerialStreamTest, WriteBytesOnAReadingStreamIsFatal) {
  CSerialStream in(false);
  EXPECT_THROW(in.WriteBytes("x", 0), CException_Internal);
  ASSERT_EQ(m_platform->messageBoxes.Shown().size(), 1u);
  EXPECT_EQ(m_platform->messageBoxes.Shown()[0].caption, "Velmora! - Internal Error");
  EXPECT_NE(m_platform->messageBoxes.Shown()[0].text.find("Code: KR07VX-1.0-10102-78 [00000000]"),
            std::string::npos);
}

// Saving replaces the whole earlier content and creates a missing file; loading a missing file
// answers the reader's code and keeps the bytes.
TEST_F(SerialStreamTest, SaveReplacesAndLoadFailureKeepsTheBytes) {
  std::ofstream(m_folder.Path() / "Share.dat", std::ios::binary) << "a much longer earlier content";
  CSerialStream out(true);
  std::string text = "new";
  out.TransferString(text);
  ASSERT_EQ(out.SaveToFile(CFilePath("Share.dat")), 0);
  EXPECT_EQ(FileText(m_folder.Path() / "Share.dat"), std::string("new\0", 4));

  CSerialStream in(false);
  ASSERT_EQ(in.LoadFromFile(CFilePath("Share.dat"), true), 0);
  EXPECT_EQ(in.LoadFromFile(CFilePath("Missing.dat"), true), 1101);
  EXPECT_EQ(in.GetSize(), 4);
}

// A save that cannot create its file, or whose write fails half-way, answers 1 or 2 after the
// save-error box and leaves the earlier file exactly as it was.
TEST_F(SerialStreamTest, FailedSaveKeepsTheEarlierFile) {
  const fs::path save = m_folder.Path() / "Save.dat";
  std::ofstream(save, std::ios::binary) << "earlier";
  CSerialStream out(true);
  std::string big(100000, 'x');
  out.TransferString(big);

  // Answered No, the next save error is reported again.
  m_platform->messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
  EXPECT_EQ(out.SaveToFile(CFilePath("NoFolder\\Save.dat")), 1);
  ASSERT_EQ(m_platform->messageBoxes.Shown().size(), 1u);
  EXPECT_EQ(m_platform->messageBoxes.Shown()[0].caption, "Velmora! - Save Error");
  EXPECT_NE(m_platform->messageBoxes.Shown()[0].text.find("10108-60"), std::string::npos);

  signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limited = saved;
  limited.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const int result = out.SaveToFile(CFilePath("Save.dat"));
  setrlimit(RLIMIT_FSIZE, &saved);

  EXPECT_EQ(result, 2);
  EXPECT_EQ(FileText(save), "earlier");
  EXPECT_EQ(std::distance(fs::directory_iterator(m_folder.Path()), fs::directory_iterator()), 1);
  ASSERT_EQ(m_platform->messageBoxes.Shown().size(), 2u);
  EXPECT_NE(m_platform->messageBoxes.Shown()[1].text.find("10108-72"), std::string::npos);
}

// Files beyond the stored-file limit (saves, shared data, token files: 64 MB, far above any real
// one) are refused before anything is read, with the reader's code and the bytes unchanged; a
// caller may name another limit, for plain files and pack members alike.
TEST_F(SerialStreamTest, FilesBeyondTheLimitAreRefused) {
  std::ofstream(m_folder.Path() / "Huge.dat").close();
  fs::resize_file(m_folder.Path() / "Huge.dat",
                  uintmax_t{kMaxStoredFileBytes} + 1);  // sparse: nothing written
  std::ofstream(m_folder.Path() / "Ten.dat", std::ios::binary) << "0123456789";
  CPackWriter pack(5);
  pack.AddMember("Member.bin", std::string(100, 'm'), true);
  std::ofstream(m_folder.Path() / "Data.dat", std::ios::binary) << pack.Build("Data.dat");

  CSerialStream in(false);
  EXPECT_EQ(in.LoadFromFile(CFilePath("Huge.dat"), true), 1101);
  EXPECT_EQ(in.GetSize(), 0);
  const struct {
    const char* file;
    bool plainFirst;
    unsigned limit;
    int expected;
  } kCases[] = {
      {"Ten.dat", true, 10, 0},
      {"Ten.dat", true, 9, 1101},
      {"Data\\Member.bin", false, 100, 0},
      {"Data\\Member.bin", false, 99, 1005},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " within " + std::to_string(c.limit));
    CSerialStream stream(false);
    EXPECT_EQ(stream.LoadFromFile(CFilePath(c.file), c.plainFirst, c.limit), c.expected);
    EXPECT_EQ(stream.GetSize(), c.expected == 0 ? int(c.limit) : 0);
  }
}

// What the readers would refuse is never written: a whole file of exactly the stored-file limit
// is written and loads again; one byte more is a failed write (2, after the save-error box) that
// keeps the earlier file.
TEST_F(SerialStreamTest, WritesBeyondTheLimitAreRefused) {
  const std::vector<char> bytes(size_t{kMaxStoredFileBytes} + 1, 's');
  const fs::path share = m_folder.Path() / "Share.dat";
  ASSERT_EQ(
      CSerialStream::WriteWholeFile(CFilePath("Share.dat"), bytes.data(), kMaxStoredFileBytes), 0);
  EXPECT_EQ(fs::file_size(share), kMaxStoredFileBytes);
  CSerialStream in(false);
  EXPECT_EQ(in.LoadFromFile(CFilePath("Share.dat"), true), 0);

  std::ofstream(share, std::ios::binary) << "earlier";
  EXPECT_EQ(CSerialStream::WriteWholeFile(CFilePath("Share.dat"), bytes.data(), bytes.size()), 2);
  EXPECT_EQ(FileText(share), "earlier");
  ASSERT_EQ(m_platform->messageBoxes.Shown().size(), 1u);
  EXPECT_NE(m_platform->messageBoxes.Shown()[0].text.find("10108-72"), std::string::npos);
}

}  // namespace
