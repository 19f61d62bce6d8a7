// The demo's title screen, waiting for a key in a real window: the processor time the program
// takes over ten seconds, as a share of one core, beside the most an idle program should take
// (5 %). Run under an X server, for example:
//
//   tests/app/display/run_display_test.sh build/release/bench/idle_window_bench
//
// The program is started as a player starts it; the first two seconds (start-up, the logo's
// move) are not counted.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const std::string kProgram = VELMORA_PROGRAM;
const std::string kDemoData = VELMORA_DEMO_DATA;
constexpr auto kSettle = std::chrono::seconds(2);
constexpr auto kMeasured = std::chrono::seconds(10);
constexpr double kTargetPercent = 5.0;

// User and system time the process has taken, in clock ticks; -1 when it is gone.
long ProcessorTicks(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return -1;
  // The fields after the command's name, which is in parentheses and may hold spaces.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long user = 0;
  long system = 0;
  // State is field 3 of the whole line; user time is field 14, system time 15.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) user = std::stol(field);
    if (index == 15) system = std::stol(field);
  }
  return user + system;
}

}  // namespace

int main() {
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr,
                 "idle_window_bench: needs an X server; run it through "
                 "tests/app/display/run_display_test.sh\n");
    return 1;
  }
  const std::filesystem::path userData =
      std::filesystem::temp_directory_path() / ("idle_window_bench." + std::to_string(getpid()));
  std::vector<std::string> arguments = {kProgram, "--data", kDemoData, "--user-data",
                                        userData.string()};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, kProgram.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "idle_window_bench: cannot start %s\n", kProgram.c_str());
    return 1;
  }
  std::this_thread::sleep_for(kSettle);
  const long before = ProcessorTicks(pid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(kMeasured);
  const long after = ProcessorTicks(pid);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  std::error_code ignored;
  std::filesystem::remove_all(userData, ignored);
  if (before < 0 || after < 0) {
    std::fprintf(stderr, "idle_window_bench: the program ended early\n");
    return 1;
  }
  const double percent =
      100.0 * static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)) /
      seconds;
  std::printf("%-34s %12s %12s %8s   (%% of one core, lower is better)\n", "", "ours", "target",
              "ratio");
  std::printf("%-34s %12.2f %12.2f %8.2f\n", "idle title screen, 10 s in a window", percent,
              kTargetPercent, percent / kTargetPercent);
  std::printf("ratio = ours / target (at most 1 means the idle program leaves the core alone)\n");
  return 0;
}
