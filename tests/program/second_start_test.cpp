// A second start of the program on the same player's data: it ends at once with code 0 and no
// window of its own, and the running copy's window is brought to the front. A start on other
// player's data runs beside it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/instance_guard.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform.h"
#include "program/program.h"
#include "tests/support/temporary_folder.h"
#include "tools/pack_writer/pack_writer.h"

namespace {

// Starts the program (the first argument) with the rest of the arguments and waits for its end:
// its exit code (-1 when it did not end normally, 128 + the signal when one ended it); what it
// wrote on standard error goes to the file errors names, when one is named.
int RunCommand(std::vector<std::string> all, const std::string& errors = {}) {
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!errors.empty())
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program velmora with the arguments, as RunCommand.
int RunProgram(const std::vector<std::string>& arguments, const std::string& errors = {}) {
  std::vector<std::string> all = {VELMORA_PROGRAM};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return RunCommand(all, errors);
}

// Writes a small game (a title that waits) into the folder's Game folder: its path.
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

// The files of a folder, each with its bytes.
std::map<std::string, std::string> FilesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

}  // namespace

TEST(SecondStartTest, SecondCopyOnTheSameDataRaisesTheFirstAndEnds) {
  test_support::CTemporaryFolder folder;
  const std::string data = WriteWaitingGame(folder);
  const std::string userData = folder.File("UserData");

  platform::headless::CHeadlessPlatform* headless = nullptr;
  int secondCode = -2;
  int besideCode = -2;
  std::string secondSaid;
  std::map<std::string, std::string> beforeSecond, afterSecond;
  int raisesAfterSecond = -1;
  CProgramHooks hooks;
  hooks.consoleBoxes = false;
  hooks.afterInstall = [&] { headless = &platform::headless::InstallHeadless(); };
  hooks.beforeFrame = [&](int frame) {
    if (frame == 5) {
      // The first copy stands still in its frame while the second runs: a second copy that
      // waited for it would never end.
      beforeSecond = FilesIn(userData);
      secondCode =
          RunProgram({"--data", data, "--user-data", userData, "--headless", "--frames", "3"},
                     folder.File("second.txt"));
      secondSaid = folder.Read("second.txt");
      afterSecond = FilesIn(userData);
    } else if (frame == 6) {
      // The request is carried out on the first copy's listener thread; it has answered by the
      // time the second copy ended.
      auto* window =
          static_cast<platform::headless::WindowRecord*>(platform::Windows().MainWindow());
      raisesAfterSecond = window != nullptr ? window->raises.load() : -1;
      besideCode = RunProgram({"--data", data, "--user-data", folder.File("OtherUserData"),
                               "--headless", "--frames", "3"});
    }
  };
  EXPECT_EQ(
      RunVelmora({"--data", data, "--user-data", userData, "--headless", "--frames", "8"}, hooks),
      0);
  EXPECT_EQ(secondCode, 0);
  // It ended at its start, before the game: it said only that, and it loaded and wrote nothing
  // of the player's.
  EXPECT_EQ(secondSaid,
            "velmora: the game already runs on this UserData folder; its window was brought to "
            "the front\n");
  EXPECT_FALSE(beforeSecond.empty());
  EXPECT_EQ(afterSecond, beforeSecond) << "the second copy changed the player's files";
  EXPECT_EQ(raisesAfterSecond, 1);
  // Other player's data: a copy of its own, which runs its frames and ends.
  EXPECT_EQ(besideCode, 0);
  platform::headless::InstallHeadless();
}

// A second start asked for a record, a replay, frame hashes or captures on the same player's data
// cannot do its work beside the running copy: it ends with 2, saying why, and writes nothing.
TEST(SecondStartTest, SecondCopyAskedForWorkEndsWithItsReason) {
  test_support::CTemporaryFolder folder;
  const std::string data = WriteWaitingGame(folder);
  const std::string userData = folder.File("UserData");
  const std::string record = folder.Write("replayed.rec", "velmora-record 2\nseed 1\nend\n");
  const struct {
    std::vector<std::string> asked;
    const char* work;
    const char* written;  // what the run would have made, in the folder
  } kCases[] = {
      {{"--replay", record}, "the replay", nullptr},
      {{"--headless", "--frames", "3", "--record", folder.File("made.rec")},
       "the recording",
       "made.rec"},
      {{"--headless", "--frames", "3", "--frame-hashes", folder.File("hashes.txt")},
       "the frame hashes",
       "hashes.txt"},
      {{"--headless", "--frames", "3", "--capture", folder.File("shots")}, "the capture", "shots"},
  };
  std::vector<int> codes;
  std::vector<std::string> errors;
  CProgramHooks hooks;
  hooks.consoleBoxes = false;
  hooks.afterInstall = [] { platform::headless::InstallHeadless(); };
  hooks.beforeFrame = [&](int frame) {
    if (frame != 2) return;
    for (const auto& c : kCases) {
      std::vector<std::string> arguments = {"--data", data, "--user-data", userData};
      arguments.insert(arguments.end(), c.asked.begin(), c.asked.end());
      codes.push_back(RunProgram(arguments, folder.File("errors.txt")));
      errors.push_back(folder.Read("errors.txt"));
    }
  };
  EXPECT_EQ(
      RunVelmora({"--data", data, "--user-data", userData, "--headless", "--frames", "3"}, hooks),
      0);
  platform::headless::InstallHeadless();
  ASSERT_EQ(codes.size(), std::size(kCases));
  for (size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(kCases[i].work);
    EXPECT_EQ(codes[i], 2);
    EXPECT_EQ(errors[i], std::string("velmora: the game already runs on this UserData folder, "
                                     "and ") +
                             kCases[i].work +
                             " cannot run beside it: end that game or name another folder with "
                             "--user-data DIR\n");
    if (kCases[i].written != nullptr) {
      EXPECT_FALSE(std::filesystem::exists(folder.File(kCases[i].written)));
    }
  }
}

namespace {

// Runs velmora-game with the arguments where the system does not say where the program lies (no
// /proc, here hidden under an empty file system in a namespace of the test's own): its exit code,
// with the lines it wrote on standard error; skip is set, with the reason, when this machine
// cannot make such a namespace. (A sanitized build's run time reads /proc: its warnings are not
// the program's lines, and are left out.)
int RunGameWithoutProc(const test_support::CTemporaryFolder& folder,
                       const std::vector<std::string>& arguments, std::string& said,
                       std::string& skip) {
  if (RunCommand({"unshare", "-r", "-m", "true"}) != 0) {
    skip = "this process cannot make a user namespace";
    return -1;
  }
  std::vector<std::string> all = {
      "unshare", "-r", "-m", "sh", "-c", "mount -t tmpfs none /proc && exec \"$0\" \"$@\"",
      (std::filesystem::path(VELMORA_PROGRAM).parent_path() / "velmora-game").string()};
  all.insert(all.end(), arguments.begin(), arguments.end());
  const int code = RunCommand(all, folder.File("errors.txt"));
  const std::string errors = folder.Read("errors.txt");
  if (errors.starts_with("mount:")) skip = errors;
  said.clear();
  std::istringstream lines(errors);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("==")) said += line + "\n";
  }
  return code;
}

}  // namespace

// velmora-game started by itself where the system does not say where the program lies and
// without --data: it cannot find the game's data, says so in one line and ends with 2. (A
// sanitized build's leak check, which fails without /proc, gives the exit code.)
TEST(ProgramStartTest, UnknownProgramFolderWithoutDataEndsWithItsReason) {
  test_support::CTemporaryFolder folder;
  std::string said, skip;
  const int code = RunGameWithoutProc(folder, {"--headless", "--frames", "2"}, said, skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(code, 2) << said;
#else
  EXPECT_NE(code, 134) << said;
#endif
  EXPECT_TRUE(
      said.starts_with("velmora: cannot find the program's folder, where the game's data "
                       "lies (/proc/self/exe: "))
      << said;
  EXPECT_TRUE(said.ends_with("); --data DIR names the data folder\n")) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// With --data the game is found without the program's folder: the run plays through its
// start-up check, which leaves the program's drive unjudged, and its diagnosis report names the
// look-up that failed. Nothing ends it with an error box.
TEST(ProgramStartTest, UnknownProgramFolderWithDataPlays) {
  test_support::CTemporaryFolder folder;
  const std::string data = WriteWaitingGame(folder);
  std::string said, skip;
  const int code = RunGameWithoutProc(
      folder,
      {"--data", data, "--user-data", folder.File("UserData"), "--headless", "--frames", "2"}, said,
      skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(code, 0) << said;
#else
  EXPECT_NE(code, 4) << said;
#endif
  EXPECT_EQ(said.find("Error"), std::string::npos) << said;
  const std::string report = folder.Read("UserData/Info.txt");
  EXPECT_NE(report.find("GetModuleFileName Error\r\n" + std::string(strerrordesc_np(ENOENT))),
            std::string::npos)
      << report;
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
    EXPECT_EQ(RunProgram({"--data", data, "--user-data", userData, "--headless", "--frames", "3"}),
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
