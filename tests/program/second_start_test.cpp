// A second start of the program on the same player's data: it ends at once with code 0 and no
// window of its own, and the running copy's window is brought to the front. A start on other
// player's data runs beside it.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/instance_guard.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform.h"
#include "program/program.h"
#include "tests/support/temporary_folder.h"
#include "tools/pack_writer/pack_writer.h"

namespace {

// Starts the program with the arguments and waits for its end: its exit code (-1 when it did
// not end normally) and how long it ran.
int RunProgram(const std::vector<std::string>& arguments, std::chrono::milliseconds& took) {
  std::vector<std::string> all = {VELMORA_PROGRAM};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  if (posix_spawn(&pid, VELMORA_PROGRAM, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes a small game into the folder's "Game": its title waits, long. Answers its OS path.
std::string WriteWaitingGame(const test_support::CTemporaryFolder& folder) {
  CPackWriter title(5);
  title.AddMember("Title.txt", "motion TitleLong() { wait 100000; }\r\nmotion TitleMain() { }\r\n",
                  false);
  folder.Write("Game/General/Title.dat", title.Build("Title.dat"));
  CPackWriter system(5);
  system.AddMember("BalloonPadding.def", "", false);
  system.AddMember("Voice.def", "", false);
  folder.Write("Game/System.dat", system.Build("System.dat"));
  return folder.File("Game");
}

// Sets an environment variable (or unsets it, for null) for the object's life.
class CEnvironmentSetting {
 public:
  CEnvironmentSetting(const char* name, const char* value) : m_name(name) {
    if (const char* previous = std::getenv(name)) m_previous = previous;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~CEnvironmentSetting() {
    if (m_previous) {
      setenv(m_name.c_str(), m_previous->c_str(), 1);
    } else {
      unsetenv(m_name.c_str());
    }
  }
  CEnvironmentSetting(const CEnvironmentSetting&) = delete;
  CEnvironmentSetting& operator=(const CEnvironmentSetting&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_previous;
};

}  // namespace

TEST(SecondStartTest, SecondCopyOnTheSameDataRaisesTheFirstAndEnds) {
  test_support::CTemporaryFolder folder;
  const std::string data = WriteWaitingGame(folder);
  const std::string userData = folder.File("UserData");

  platform::headless::CHeadlessPlatform* headless = nullptr;
  int secondCode = -2;
  int besideCode = -2;
  std::chrono::milliseconds secondTook{0};
  std::chrono::milliseconds besideTook{0};
  int raisesAfterSecond = -1;
  CProgramHooks hooks;
  hooks.consoleBoxes = false;
  hooks.afterInstall = [&] { headless = &platform::headless::InstallHeadless(); };
  hooks.beforeFrame = [&](int frame) {
    if (frame == 5) {
      secondCode = RunProgram(
          {"--data", data, "--user-data", userData, "--headless", "--frames", "3"}, secondTook);
    } else if (frame == 6) {
      // The request is carried out on the first copy's listener thread; it has answered by the
      // time the second copy ended.
      auto* window =
          static_cast<platform::headless::WindowRecord*>(platform::Windows().MainWindow());
      raisesAfterSecond = window != nullptr ? window->raises.load() : -1;
      besideCode = RunProgram({"--data", data, "--user-data", folder.File("OtherUserData"),
                               "--headless", "--frames", "3"},
                              besideTook);
    }
  };
  EXPECT_EQ(
      RunVelmora({"--data", data, "--user-data", userData, "--headless", "--frames", "8"}, hooks),
      0);
  EXPECT_EQ(secondCode, 0);
  // Within a second of what the bare start of the program takes (a sanitized build alone may take
  // a second to load).
  std::chrono::milliseconds bareStart{0};
  ASSERT_EQ(RunProgram({"--help"}, bareStart), 0);
  EXPECT_LT(secondTook.count(), bareStart.count() + 1000);
  EXPECT_EQ(raisesAfterSecond, 1);
  // Other player's data: a copy of its own, which runs its frames and ends.
  EXPECT_EQ(besideCode, 0);
  platform::headless::InstallHeadless();
}

// Runs on new player's data leave nothing behind in the temporary folders, with TMPDIR set and
// no runtime folder named: not in TMPDIR, and nothing in /tmp named after a run's lock.
TEST(SecondStartTest, RunsLeaveNothingInTheTemporaryFolders) {
  test_support::CTemporaryFolder folder;
  const std::string data = WriteWaitingGame(folder);
  test_support::CTemporaryFolder temporary("velmora-tmpdir");
  const CEnvironmentSetting tmpdir("TMPDIR", temporary.Path().c_str());
  const CEnvironmentSetting runtime("XDG_RUNTIME_DIR", nullptr);
  std::vector<std::string> keys;
  for (const char* name : {"UserData1", "UserData2", "UserData3"}) {
    const std::string userData = folder.File(name);
    keys.push_back(CNamedMutex::KeyOf(InstanceLockName(userData)));
    std::chrono::milliseconds took{0};
    EXPECT_EQ(
        RunProgram({"--data", data, "--user-data", userData, "--headless", "--frames", "3"}, took),
        0)
        << name;
  }
  EXPECT_TRUE(std::filesystem::is_empty(temporary.Path()));
  std::vector<std::string> left;
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator("/tmp", failed)) {
    const std::string name = entry.path().filename().string();
    for (const std::string& key : keys)
      if (name.find(key) != std::string::npos) left.push_back(name);
  }
  EXPECT_EQ(left, std::vector<std::string>{});
}
