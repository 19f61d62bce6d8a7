// Start to first frame, whole process: the real program run headless for one frame (loading,
// the window, the title script compiled and started, the logo read and decoded, the frame drawn,
// the shut-down), started 20 times, beside starting a program that only decodes the logo with
// libpng. Each side prints the median wall time from the spawn to the child's exit.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 20;

// Milliseconds from spawning the program to its exit, or a negative figure when it failed.
double TimeRun(const std::vector<std::string>& arguments) {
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
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// The median of kRuns runs in milliseconds, or a negative figure when a run failed.
double MedianRun(const char* what, const std::vector<std::string>& arguments) {
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    const double ms = TimeRun(arguments);
    if (ms < 0) {
      std::fprintf(stderr, "startup_bench: %s failed: %s\n", what, arguments[0].c_str());
      return -1;
    }
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  return (times[kRuns / 2 - 1] + times[kRuns / 2]) / 2;
}

}  // namespace

int main() {
  char folder[] = "/tmp/velmora-startup-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string userData = std::string(folder) + "/UserData";
  const double ours = MedianRun("velmora", {VELMORA_PROGRAM, "--headless", "--frames", "1",
                                            "--data", VELMORA_DEMO_DATA, "--user-data", userData});
  const double theirs = MedianRun("logo_decode", {VELMORA_LOGO_DECODE, VELMORA_DEMO_LOGO});
  std::filesystem::remove_all(folder);
  if (ours < 0 || theirs < 0) return 1;
  std::printf("Start to first frame, whole process, median of %d runs\n", kRuns);
  std::printf("%-34s %12s %12s %8s   (ms, lower is better)\n", "", "ours", "libpng", "ratio");
  std::printf("%-34s %12.3f %12.3f %8.2f\n", "start to first frame, headless", ours, theirs,
              ours / theirs);
  std::printf("ratio = ours / libpng (at most 1 means ours is as fast or faster)\n");
  return 0;
}
