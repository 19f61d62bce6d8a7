// A stop signal to a headless run whose writes of the player's files fail: every write that
// fails at the end the signal asked for is told on standard error, although a box before it
// silenced the boxes of save errors (the start-up report's, which a headless run answers by its
// first button, or the box of a UserData folder that cannot be made), and the run ends with 5.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/patience.h"
#include "tests/support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

// The player's files the end of a run writes.
constexpr const char* kEndFiles[] = {"Passage.dat", "Key.dat", "VLConfig.ini", "Share.dat",
                                     "Config.ini"};

struct SSignalledRun {
  int code = -1000;  // the exit code, or -signal when a signal ended the process
  std::string said;  // standard error
};

// Reads what the descriptor holds now, waiting at most 20 ms: false at its end.
bool ReadSome(int descriptor, std::string& into) {
  pollfd ready{descriptor, POLLIN, 0};
  if (poll(&ready, 1, 20) <= 0) return true;
  char buffer[4096];
  const ssize_t count = read(descriptor, buffer, sizeof buffer);
  if (count < 0) return errno == EINTR || errno == EAGAIN;
  into.append(buffer, static_cast<size_t>(count));
  return count > 0;
}

// Starts the program headless on the demo's data with the player's data in userData, sends it
// `signal` once its first box stands on standard error (the game starts, or has started), and
// reads standard error to the program's end.
SSignalledRun RunSignalled(const fs::path& userData, int signal) {
  std::vector<std::string> all = {VELMORA_PROGRAM,   "--data",     VELMORA_DEMO_DATA, "--user-data",
                                  userData.string(), "--headless", "--frames",        "1000000"};
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int errors[2];
  SSignalledRun run;
  if (pipe2(errors, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, VELMORA_PROGRAM, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(errors[1]);
  if (spawned != 0) {
    close(errors[0]);
    return run;
  }
  bool open = true;
  test_support::CPatience boxShown(pid, std::chrono::seconds(20), false);
  while (open && run.said.find("[Velmora!") == std::string::npos && boxShown.Lasts())
    open = ReadSome(errors[0], run.said);
  EXPECT_NE(run.said.find("[Velmora!"), std::string::npos) << boxShown.Where();
  kill(pid, signal);
  test_support::CPatience ended(pid, std::chrono::seconds(20), true);
  while (open && ended.Lasts()) open = ReadSome(errors[0], run.said);
  EXPECT_FALSE(open) << ended.Where();
  if (open) kill(pid, SIGKILL);
  close(errors[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) == pid)
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return run;
}

}  // namespace

// Each stop signal, after each box that silences the boxes of save errors: every file of the end
// is named on a line of its own (the text of its box), and the run ends with 5. The writes fail
// whoever runs the test, root included: a folder stands where each file goes, or a plain file
// where the UserData folder's parent would be.
TEST(SignalReportsTest, EveryFailedWriteAfterAStopSignalIsTold) {
  struct SBlock {
    const char* name;
    // Makes the writes into the UserData folder fail; answers that folder.
    std::function<fs::path(const test_support::CTemporaryFolder&)> make;
  };
  const SBlock blocks[] = {
      {"a folder where each file goes",
       [](const test_support::CTemporaryFolder& folder) {
         const fs::path userData = folder.Path() / "UserData";
         for (const char* file : kEndFiles) fs::create_directories(userData / file);
         fs::create_directories(userData / "Info.txt");
         return userData;
       }},
      {"a UserData folder that cannot be made",
       [](const test_support::CTemporaryFolder& folder) {
         folder.Write("Blocked", "a plain file");
         return folder.Path() / "Blocked" / "UserData";
       }},
  };
  const std::pair<const char*, int> signals[] = {
      {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
  for (const SBlock& block : blocks) {
    for (const auto& [signalName, signal] : signals) {
      const std::string what = std::string(block.name) + ", " + signalName;
      test_support::CTemporaryFolder folder;
      const fs::path userData = block.make(folder);
      const SSignalledRun run = RunSignalled(userData, signal);
      EXPECT_EQ(run.code, 5) << what << "\n" << run.said;
      for (const char* file : kEndFiles) {
        EXPECT_NE(run.said.find("\n" + (userData / file).string() + "\n"), std::string::npos)
            << what << ": " << file << " untold\n"
            << run.said;
      }
    }
  }
}
