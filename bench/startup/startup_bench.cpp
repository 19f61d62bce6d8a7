// Start to first frame, whole process: the real program run headless for one frame (loading,
// the window, the title script compiled and started, the logo read and decoded, the frame drawn,
// the shut-down), started 20 times, beside starting a program that only decodes the logo with
// libpng. Each side prints the median wall time from the spawn to the child's exit and the median
// processor time (user and system, all its threads) the child took. Pin it to one quiet core:
//
//   taskset -c 6 build/release/bench/startup_bench
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch_folders.h"

extern char** environ;

namespace {

constexpr int kRuns = 20;

struct CRunTimes {
  double wall = -1;       // ms from the spawn to the exit
  double processor = -1;  // ms of user and system time
};

double Milliseconds(const timeval& time) { return time.tv_sec * 1e3 + time.tv_usec / 1e3; }

// The times of one run; negative figures when it failed.
CRunTimes TimeRun(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return {};
  return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count(),
          Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime)};
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return (times[kRuns / 2 - 1] + times[kRuns / 2]) / 2;
}

// The medians of kRuns runs; negative figures when a run failed.
CRunTimes MedianRun(const char* what, const std::vector<std::string>& arguments) {
  std::vector<double> walls;
  std::vector<double> processors;
  for (int run = 0; run < kRuns; ++run) {
    const CRunTimes times = TimeRun(arguments);
    if (times.wall < 0) {
      std::fprintf(stderr, "startup_bench: %s failed: %s\n", what, arguments[0].c_str());
      return {};
    }
    walls.push_back(times.wall);
    processors.push_back(times.processor);
  }
  return {Median(walls), Median(processors)};
}

}  // namespace

int main() {
  test_support::CScratchFolder folder("velmora-startup-bench");
  const std::string userData = (folder.Path() / "UserData").string();
  const CRunTimes ours =
      MedianRun("velmora", {VELMORA_PROGRAM, "--headless", "--frames", "1", "--data",
                            VELMORA_DEMO_DATA, "--user-data", userData});
  const CRunTimes theirs = MedianRun("logo_decode", {VELMORA_LOGO_DECODE, VELMORA_DEMO_LOGO});
  folder.Remove();
  if (ours.wall < 0 || theirs.wall < 0) return 1;
  std::printf("Start to first frame, whole process, median of %d runs\n", kRuns);
  std::printf("%-42s %12s %12s %8s   (ms, lower is better)\n", "", "ours", "libpng", "ratio");
  std::printf("%-42s %12.3f %12.3f %8.2f\n", "start to first frame, headless, wall", ours.wall,
              theirs.wall, ours.wall / theirs.wall);
  std::printf("%-42s %12.3f %12.3f %8.2f   (target: ours < 80)\n",
              "start to first frame, headless, processor", ours.processor, theirs.processor,
              ours.processor / theirs.processor);
  std::printf("ratio = ours / libpng (at most 1 means ours is as fast or faster)\n");
  return 0;
}
