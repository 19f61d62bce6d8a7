#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/instance_guard.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/temporary_folder.h"

namespace {

// Only single-byte backslashes become '+': the trail byte 0x5C of a double-byte character stays.
TEST(InstanceGuard, LockNamesReplaceSingleByteBackslashes) {
  struct Case {
    const char* path;
    const char* name;
  };
  constexpr Case kCases[] = {
      {"C:\\Games\\X\\Game.exe", "C:+Games+X+Game.exe"},
      {"\\home\\\x95\x5C\\game", "+home+\x95\x5C+game"},  // a folder named with 0x95 0x5C
      {"\\\\", "++"},
      {"", ""},
  };
  for (const Case& c : kCases) EXPECT_EQ(InstanceLockName(c.path), c.name);
  EXPECT_EQ(CNamedMutex::KeyOf("+a").size(), 32u);
  EXPECT_NE(CNamedMutex::KeyOf("+a"), CNamedMutex::KeyOf("+b"));
}

// The guarded folders of these tests lie in a folder of the test's own.
class InstanceGuardTest : public testing::Test {
 protected:
  // A folder of the test's own, made on first use.
  std::string Folder(const char* tag) const {
    std::filesystem::create_directories(m_folder.Path() / tag);
    return m_folder.File(tag);
  }
  static std::string NameOf(const std::string& folder) { return InstanceLockName(folder); }

  test_support::CTemporaryFolder m_folder{"velmora-guarded"};
};

// A name can be held once; the next holder may take it after the first lets go. The lock is held
// on the folder itself, read-only or not, and makes nothing in it or beside it.
TEST_F(InstanceGuardTest, NamedMutexExcludesASecondHolderOnTheFolderItself) {
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only folder" : "writable folder");
    const std::string folder = Folder(readOnly ? "read-only" : "writable");
    if (readOnly)
      std::filesystem::permissions(folder, std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::remove);
    const std::string name = NameOf(folder);
    CNamedMutex second;
    {
      CNamedMutex first;
      EXPECT_FALSE(first.Create(name, folder));
      EXPECT_TRUE(second.Create(name, folder));
      EXPECT_FALSE(first.Create(name, folder));  // taking it again after releasing it
    }
    EXPECT_FALSE(second.Create(name, folder));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
  }
  // Beside the guarded folders, nothing either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()),
                          std::filesystem::directory_iterator()),
            2);
}

// A path that cannot be locked (here: one that does not exist) never stops a start.
TEST_F(InstanceGuardTest, APathThatCannotBeLockedCountsAsTaken) {
  const std::string missing = m_folder.File("missing");
  CNamedMutex first;
  CNamedMutex second;
  EXPECT_FALSE(first.Create(NameOf(missing), missing));
  EXPECT_FALSE(second.Create(NameOf(missing), missing));
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// Within one process: a second guard of the same folder is not first, and the first guard's
// main window has been raised by the time the second's constructor returns.
TEST_F(InstanceGuardTest, SecondGuardRaisesTheFirstWindow) {
  auto& headless = platform::headless::InstallHeadless();
  auto* window = headless.windows.OpenWindow();
  const std::string folder = Folder("guard");
  {
    CInstanceGuard first(false, folder, folder);
    EXPECT_TRUE(first.IsFirstInstance());
    EXPECT_EQ(window->raises.load(), 0);
    {
      CInstanceGuard noWindowYet(false, folder, folder);
      EXPECT_FALSE(noWindowYet.IsFirstInstance());
      EXPECT_EQ(window->raises.load(), 0);  // no main window: nothing to show
    }
    headless.windows.SetMainWindow(window);
    CInstanceGuard second(true, folder, folder);
    EXPECT_FALSE(second.IsFirstInstance());
    EXPECT_EQ(window->raises.load(), 1);
    const std::string other = Folder("other");
    CInstanceGuard elsewhere(false, other, other);
    EXPECT_TRUE(elsewhere.IsFirstInstance());
  }
  CInstanceGuard again(false, folder, folder);
  EXPECT_TRUE(again.IsFirstInstance());
  headless.windows.SetMainWindow(nullptr);
}

// One started copy of the guarded program, with pipes to its standard input and output.
class CGuardedProcess {
 public:
  explicit CGuardedProcess(const std::string& program) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    m_input = in[1];
    m_output = fdopen(out[0], "r");
  }
  ~CGuardedProcess() {
    CloseInput();
    if (m_pid > 0 && Wait() == -1) kill(m_pid, SIGKILL);
    if (m_output) std::fclose(m_output);
  }
  // The next line the program prints, without its line break; empty at the end.
  std::string ReadLine() {
    char line[64] = {};
    if (!m_output || !std::fgets(line, sizeof line, m_output)) return "";
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  void CloseInput() {
    if (m_input >= 0) close(m_input);
    m_input = -1;
  }
  // The exit code, or -1.
  int Wait() {
    int status = 0;
    if (m_pid <= 0 || waitpid(m_pid, &status, 0) != m_pid) return -1;
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t m_pid = -1;
  int m_input = -1;
  FILE* m_output = nullptr;
};

class GuardedPrograms : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* copy : {"a", "b"}) {
      std::filesystem::create_directory(m_programs.Path() / copy);
      std::filesystem::copy_file(VELMORA_GUARDED_PROGRAM, m_programs.Path() / copy / "game");
    }
  }
  std::string Program(const char* copy) const {
    return (m_programs.Path() / copy / "game").string();
  }

  test_support::CTemporaryFolder m_programs{"velmora-guard"};
};

// Two starts from one folder: the second ends and the first is asked to raise its window. A copy
// in another folder runs beside the first.
TEST_F(GuardedPrograms, SecondStartEndsAndRaisesTheFirst) {
  CGuardedProcess first(Program("a"));
  ASSERT_EQ(first.ReadLine(), "first");
  {
    CGuardedProcess second(Program("a"));
    EXPECT_EQ(second.ReadLine(), "second");
    EXPECT_EQ(second.Wait(), 3);
  }
  EXPECT_EQ(first.ReadLine(), "raised");

  CGuardedProcess beside(Program("b"));
  EXPECT_EQ(beside.ReadLine(), "first");
  beside.CloseInput();
  EXPECT_EQ(beside.Wait(), 0);
  first.CloseInput();
  EXPECT_EQ(first.Wait(), 0);

  // Once the first has ended, the next start is first again.
  CGuardedProcess next(Program("a"));
  EXPECT_EQ(next.ReadLine(), "first");
}

}  // namespace
