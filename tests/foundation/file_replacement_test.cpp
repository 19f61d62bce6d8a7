// Writes that replace a player's file: the new content takes the old one's place only when the
// writer commits it, whole, and nothing a writer leaves behind (an abandoned or killed write)
// ever costs the earlier file or piles up beside it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "file_test_support.h"
#include "foundation/file_reader.h"
#include "foundation/file_system.h"
#include "foundation/serial_stream.h"
#include "foundation/text_encoding.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using file_test::Bytes;
using file_test::FileText;
using file_test::WriteText;

// Ends the calling process at once, as a kill does: no destructor runs.
[[noreturn]] void Die() {
  raise(SIGKILL);
  _exit(1);
}

// Runs body in a child process, which body ends with Die, and waits for it.
void RunInChild(const std::function<void()>& body) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
}

class FileReplacementTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::headless::InstallHeadless();
    SetBaseDirectory(ShiftJisFromUtf8(m_folder.string() + "/"));
  }
  void TearDown() override { SetBaseDirectory(""); }

  test_support::CTemporaryFolder m_temporary{"VelmoraReplace"};
  const fs::path m_folder = m_temporary.Path();
};

// A stream opened for writing whose reader is destroyed without Close (an exception on the way)
// throws its temporary away: the earlier file stays whole and nothing is left beside it. Reopening
// and Close keep what was written, as fclose does.
TEST_F(FileReplacementTest, WriteDestroyedWithoutCloseLeavesTheTargetUntouched) {
  const std::string original = Bytes(1 << 20, 1);
  WriteText(m_folder / "Save.dat", original);

  EXPECT_THROW(
      {
        CFileReader writer;
        if (writer.OpenStream(CFilePath("Save.dat"), "wb", true) == 0)
          writer.WriteString("partial");
        throw std::runtime_error("the save was interrupted");
      },
      std::runtime_error);
  EXPECT_TRUE(FileText(m_folder / "Save.dat") == original);
  EXPECT_EQ(test_support::NamesIn(m_folder), std::vector<std::string>{"Save.dat"});

  CFileReader writer;
  ASSERT_EQ(writer.OpenStream(CFilePath("Save.dat"), "wb", true), 0);
  EXPECT_EQ(writer.WriteString("reopened"), 0);
  ASSERT_EQ(writer.OpenStream(CFilePath("Save.dat"), "ab", true), 0);
  EXPECT_EQ(writer.WriteString(" closed"), 0);
  EXPECT_EQ(writer.Close(), 0);
  EXPECT_EQ(FileText(m_folder / "Save.dat"), "reopened closed");

  ASSERT_EQ(writer.OpenStream(CFilePath("Save.dat"), "wb", true), 0);
  EXPECT_EQ(writer.WriteString("committed"), 0);
  EXPECT_EQ(writer.Commit(), 0);
  EXPECT_EQ(writer.Close(), 0);
  EXPECT_EQ(FileText(m_folder / "Save.dat"), "committed");
  EXPECT_EQ(test_support::NamesIn(m_folder), std::vector<std::string>{"Save.dat"});
}

// The temporaries of writers that died are removed by the next write of that file, whichever way
// it is written, while a writer that is still at work keeps its own; writers of other files
// leave them alone.
TEST_F(FileReplacementTest, NextWriteRemovesTemporariesOfDeadWriters) {
  WriteText(m_folder / "Save.dat", "earlier");
  WriteText(m_folder / "Other.dat", "other");
  for (const char* name : {"Save.dat", "Save.dat", "Other.dat"}) {
    RunInChild([name] {
      CFileReader writer;
      writer.OpenStream(CFilePath(name), "wb", true);
      writer.WriteString(std::string(5000, 'x'));
      Die();
    });
  }
  // The second writer of Save.dat has removed the first one's temporary.
  ASSERT_EQ(test_support::NamesIn(m_folder).size(), 4u);

  CFileReader live;
  ASSERT_EQ(live.OpenStream(CFilePath("Save.dat"), "wb", true), 0);
  EXPECT_EQ(live.WriteString("live"), 0);
  // One temporary of Save.dat: the live writer's.
  EXPECT_EQ(test_support::NamesIn(m_folder).size(), 4u);
  EXPECT_EQ(CSerialStream::WriteWholeFile(CFilePath("SAVE.dat"), "whole", 5), 0);
  EXPECT_EQ(FileText(m_folder / "Save.dat"), "whole");
  EXPECT_EQ(test_support::NamesIn(m_folder).size(), 4u);

  EXPECT_EQ(live.Commit(), 0);
  EXPECT_EQ(FileText(m_folder / "Save.dat"), "live");
  EXPECT_EQ(test_support::NamesIn(m_folder).size(), 3u);
  EXPECT_EQ(CopyPlainFile(CFilePath("Save.dat"), CFilePath("Other.dat"), false), 0);
  EXPECT_EQ(test_support::NamesIn(m_folder), (std::vector<std::string>{"Other.dat", "Save.dat"}));
}

// Every way of replacing a file keeps the target's permission bits, and through a symbolic link
// rewrites the file the link points at, keeping the link.
TEST_F(FileReplacementTest, ReplacingKeepsTheModeAndTheLink) {
  const struct {
    const char* name;
    std::function<int()> write;  // writes "new" over Save.dat
  } kWriters[] = {
      {"whole-file write",
       [] { return CSerialStream::WriteWholeFile(CFilePath("Save.dat"), "new", 3); }},
      {"stream",
       [] {
         CFileReader writer;
         if (writer.OpenStream(CFilePath("Save.dat"), "wb", true) != 0 ||
             writer.WriteString("new") != 0)
           return -1;
         return writer.Commit();
       }},
      {"copy", [] { return CopyPlainFile(CFilePath("Source.dat"), CFilePath("Save.dat"), false); }},
  };
  fs::create_directories(m_folder / "Real");
  for (const auto& writer : kWriters) {
    SCOPED_TRACE(writer.name);
    WriteText(m_folder / "Source.dat", "new");
    WriteText(m_folder / "Real" / "Save.dat", "old");
    fs::permissions(m_folder / "Real" / "Save.dat",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::remove(m_folder / "Save.dat");
    fs::create_symlink(fs::path("Real") / "Save.dat", m_folder / "Save.dat");

    ASSERT_EQ(writer.write(), 0);
    EXPECT_TRUE(fs::is_symlink(m_folder / "Save.dat"));
    EXPECT_EQ(FileText(m_folder / "Real" / "Save.dat"), "new");
    struct stat status;
    ASSERT_EQ(stat((m_folder / "Real" / "Save.dat").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(test_support::NamesIn(m_folder / "Real"), std::vector<std::string>{"Save.dat"});
  }
}

// A target that is not a regular file is never replaced: a pipe (reached directly or through a
// link) is refused with EPERM and a folder with EISDIR, by every writer, and each stays what it
// was with nothing left beside it.
TEST_F(FileReplacementTest, TargetsThatAreNoRegularFilesAreRefused) {
  ASSERT_EQ(mkfifo((m_folder / "Pipe").c_str(), 0600), 0);
  fs::create_symlink("Pipe", m_folder / "Link");
  fs::create_directories(m_folder / "Folder");
  const struct {
    const char* name;
    int error;
  } kTargets[] = {{"Pipe", EPERM}, {"Link", EPERM}, {"Folder", EISDIR}};
  for (const auto& target : kTargets) {
    SCOPED_TRACE(target.name);
    const std::string path = (m_folder / target.name).string();
    int error = 0;
    EXPECT_EQ(ReplaceFileAtomically(path, "new", 3, error), 1);
    EXPECT_EQ(error, target.error);
    CReplacementFile file;
    EXPECT_EQ(file.Open(path), target.error);
    EXPECT_EQ(CSerialStream::WriteWholeFile(CFilePath(target.name), "new", 3), 1);
  }
  EXPECT_TRUE(fs::is_fifo(m_folder / "Pipe"));
  EXPECT_TRUE(fs::is_symlink(m_folder / "Link"));
  EXPECT_TRUE(fs::is_directory(m_folder / "Folder"));
  EXPECT_EQ(test_support::NamesIn(m_folder), (std::vector<std::string>{"Folder", "Link", "Pipe"}));
}

// A large save killed at random moments always leaves the earlier or the new file whole; the
// temporary a killed save leaves is removed by the next save of that file, and the sweep a start
// makes leaves nothing behind. VELMORA_CRASH_SAVE_MB sets the size of a save (default 8; a
// manual run uses 200).
TEST_F(FileReplacementTest, KilledSavesLeaveTheOldOrTheNewFileWhole) {
  const char* setting = std::getenv("VELMORA_CRASH_SAVE_MB");
  const size_t megabytes =
      setting != nullptr && std::atoi(setting) > 0 ? size_t(std::atoi(setting)) : 8;
  constexpr int kKills = 16;
  // Two contents of different sizes, so that a cut one is never mistaken for either.
  const std::string contents[2] = {std::string(megabytes << 20, 'o'),
                                   std::string((megabytes << 20) + 4096, 'n')};
  ASSERT_EQ(CSerialStream::WriteWholeFile(CFilePath("Save.dat"), contents[0].data(),
                                          int(contents[0].size())),
            0);

  // Starts a save of contents[which] in a child; returns once the child is about to write, with
  // the pipe on which the child reports the end of its save.
  auto startSave = [&](int which, int& pid, int& done) {
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(channel[0]);
      char signal = 1;
      if (write(channel[1], &signal, 1) != 1) _exit(2);
      signal = char(CSerialStream::WriteWholeFile(CFilePath("Save.dat"), contents[which].data(),
                                                  int(contents[which].size())));
      if (write(channel[1], &signal, 1) != 1) _exit(2);
      _exit(0);
    }
    close(channel[1]);
    char signal = 0;
    ASSERT_EQ(read(channel[0], &signal, 1), 1);
    done = channel[0];
  };
  auto current = [&] {
    const std::string text = FileText(m_folder / "Save.dat");
    for (int which : {0, 1})
      if (text == contents[which]) return which;
    return -1;
  };

  // One uncut save measures how long a save takes; the kills fall within 1.2 times that.
  int pid = 0;
  int done = -1;
  startSave(1, pid, done);
  const auto start = std::chrono::steady_clock::now();
  char result = -1;
  ASSERT_EQ(read(done, &result, 1), 1);
  const auto duration = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  close(done);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_EQ(result, 0);
  ASSERT_EQ(current(), 1);

  std::mt19937 random(13);
  std::uniform_int_distribution<long> delay(0, std::max<long>(1000, duration.count() * 6 / 5));
  int cutShort = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    const int before = current();
    startSave(1 - before, pid, done);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(pid, SIGKILL);
    close(done);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const int after = current();
    EXPECT_NE(after, -1) << "kill " << kill << " tore the file";
    // A save killed before its rename leaves its temporary; the next save removes it.
    EXPECT_LE(test_support::NamesIn(m_folder).size(), 2u);
    if (after == before) ++cutShort;
  }
  std::printf("%d of %d saves of %zu MB were cut short (a save took %lld us)\n", cutShort, kKills,
              megabytes, static_cast<long long>(duration.count()));

  RemoveStaleTemporaries(m_folder.string(), "");
  EXPECT_EQ(test_support::NamesIn(m_folder), std::vector<std::string>{"Save.dat"});
}

}  // namespace
