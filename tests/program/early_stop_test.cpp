// SIGTERM sent to the program in the first instants of its start, while the system still loads and
// links its shared libraries or the game starts, ends it as a later one does: exit code 0, the
// player's files those of a run that nobody stopped, and whole (the next start reads every one
// without a question).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/patience.h"
#include "tests/support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

// Starts the program headless on the demo's data with the player's data in userData; when
// stopAfter is set, sends SIGTERM that long after the start. Answers the exit code, or -signal
// when a signal ended the process.
int RunDemo(const std::string& userData, int frames, std::chrono::milliseconds* stopAfter) {
  std::vector<std::string> all = {VELMORA_PROGRAM,  "--data",     VELMORA_DEMO_DATA,
                                  "--user-data",    userData,     "--headless",
                                  "--frames",       std::to_string(frames)};
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, VELMORA_PROGRAM, &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return -1000;
  if (stopAfter != nullptr) {
    // The instants count from the moment the system begins to map the C library into the
    // program: on a busy machine a process may wait long for its first instruction, and before
    // that nothing of it can hold a signal back.
    const std::string maps = "/proc/" + std::to_string(pid) + "/maps";
    test_support::CPatience waiting(pid, std::chrono::seconds(10), false);
    while (waiting.Lasts()) {
      std::ifstream in(maps);
      const std::string mapped(std::istreambuf_iterator<char>(in), {});
      if (mapped.find("/libc.so") != std::string::npos) break;
    }
    std::this_thread::sleep_for(*stopAfter);
    kill(pid, SIGTERM);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1000;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// The names of the files in a folder but the start-up check's report (Info.txt), which is there
// only when the signal came after the check: a check that the session's end cut short leaves none.
std::set<std::string> FilesOf(const fs::path& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() != "Info.txt") files.insert(entry.path().filename().string());
  }
  return files;
}

}  // namespace

TEST(EarlyStopTest, SigtermInTheFirstInstantsEndsTheRunCleanly) {
  test_support::CTemporaryFolder folder;
  ASSERT_EQ(RunDemo(folder.File("Reference"), 1, nullptr), 0);
  const std::set<std::string> reference = FilesOf(folder.File("Reference"));
  ASSERT_FALSE(reference.empty());

  // 16 instants over the first 0.15 s, closer together at first, while the libraries load.
  for (int run = 0; run < 16; ++run) {
    std::chrono::milliseconds stopAfter(run * run * 150 / 225);
    const std::string userData = folder.File("Stopped" + std::to_string(run));
    ASSERT_EQ(RunDemo(userData, 100000, &stopAfter), 0)
        << "SIGTERM after " << stopAfter.count() << " ms";
    EXPECT_EQ(FilesOf(userData), reference) << "SIGTERM after " << stopAfter.count() << " ms";
    // A damaged player's file would be a question, which a headless run ends on with code 4.
    EXPECT_EQ(RunDemo(userData, 1, nullptr), 0) << "SIGTERM after " << stopAfter.count() << " ms";
  }
}
