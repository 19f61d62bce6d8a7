#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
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

// Every lock file of these tests lands in a runtime folder of the test's own, which goes with it.
class InstanceGuardTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) m_previousRuntime = previous;
    setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
  }
  void TearDown() override {
    if (m_previousRuntime) {
      setenv("XDG_RUNTIME_DIR", m_previousRuntime->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }

  test_support::CTemporaryFolder m_runtime{"velmora-runtime"};
  std::optional<std::string> m_previousRuntime;
};

std::string UniqueProgramPath(const char* tag) {
  return "\\velmora-test\\" + std::to_string(getpid()) + "\\" + tag + "\\Game";
}

// A name can be held once; the next holder may take it after the first lets go.
TEST_F(InstanceGuardTest, NamedMutexExcludesASecondHolder) {
  std::string name = InstanceLockName(UniqueProgramPath("mutex"));
  CNamedMutex second;
  {
    CNamedMutex first;
    EXPECT_FALSE(first.Create(name));
    EXPECT_TRUE(
        std::filesystem::exists(m_runtime.File("velmora-" + CNamedMutex::KeyOf(name) + ".lock")));
    EXPECT_TRUE(second.Create(name));
    EXPECT_FALSE(first.Create(name));  // taking it again after releasing it
  }
  EXPECT_FALSE(second.Create(name));
}

// Within one process: a second guard of the same program is not first, and the first guard's
// main window has been raised by the time the second's constructor returns.
TEST_F(InstanceGuardTest, SecondGuardRaisesTheFirstWindow) {
  auto& headless = platform::headless::InstallHeadless();
  auto* window = headless.windows.OpenWindow();
  std::string program = UniqueProgramPath("guard");
  {
    CInstanceGuard first(false, program);
    EXPECT_TRUE(first.IsFirstInstance());
    EXPECT_EQ(window->raises.load(), 0);
    {
      CInstanceGuard noWindowYet(false, program);
      EXPECT_FALSE(noWindowYet.IsFirstInstance());
      EXPECT_EQ(window->raises.load(), 0);  // no main window: nothing to show
    }
    headless.windows.SetMainWindow(window);
    CInstanceGuard second(true, program);
    EXPECT_FALSE(second.IsFirstInstance());
    EXPECT_EQ(window->raises.load(), 1);
    CInstanceGuard elsewhere(false, UniqueProgramPath("other"));
    EXPECT_TRUE(elsewhere.IsFirstInstance());
  }
  CInstanceGuard again(false, program);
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

class GuardedPrograms : public InstanceGuardTest {
 protected:
  void SetUp() override {
    InstanceGuardTest::SetUp();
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
