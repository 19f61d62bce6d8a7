// The demo in a real window, idle as a player leaves it: the processor time the program takes
// over ten seconds, as a share of one core, on its title (the gem turning, the music playing) and
// at its first line once typed (waiting for the player), beside the smallest SDL program that
// shows an 800 x 600 streaming texture as SDL's documentation shows it (streaming_texture.cpp).
// Each program is pinned to one core and runs with the renderer SDL gives a player (the variable
// SDL_RENDER_DRIVER that the display tests set is removed). Run under an X server, for example:
//
//   tests/app/display/run_display_test.sh build/release/bench/idle_window_bench
//
// The program is started as a player starts it; the first two seconds (start-up, the logo's
// move) are not counted. Reaching the first line takes a click on "Start", which needs the
// display tests' X harness (a build with the tests).
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_folders.h"

#if defined(VELMORA_FIRST_LINE)
#include "raster/surface.h"
#include "tests/program/display/x_window_harness.h"
#endif

extern char** environ;

namespace {

const std::string kProgram = VELMORA_PROGRAM;
const std::string kComparator = VELMORA_STREAMING_TEXTURE;
const std::string kDemoData = VELMORA_DEMO_DATA;
constexpr auto kSettle = std::chrono::seconds(2);
constexpr auto kMeasured = std::chrono::seconds(10);
constexpr double kTitleTarget = 10.0;
constexpr double kWaitingTarget = 2.0;

// User and system time the process has taken, in clock ticks; -1 when it has ended.
long ProcessorTicks(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return -1;
  // The fields after the command's name, which is in parentheses and may hold spaces.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  // A process that ended stays a zombie until it is waited for.
  if (line.size() <= line.rfind(')') + 2 || line[line.rfind(')') + 2] == 'Z') return -1;
  long user = 0;
  long system = 0;
  // State is field 3 of the whole line; user time is field 14, system time 15.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) user = std::stol(field);
    if (index == 15) system = std::stol(field);
  }
  return user + system;
}

// A program started on one core (the last this process may use), ended with SIGTERM when the
// object goes.
class CPinnedChild {
 public:
  explicit CPinnedChild(std::vector<std::string> arguments) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    int core = -1;
    for (int index = 0; index < CPU_SETSIZE; ++index) {
      if (CPU_ISSET(index, &allowed)) core = index;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The child takes the core over from this process, which gets its own cores back at once.
    sched_setaffinity(0, sizeof one, &one);
    if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) m_pid = -1;
    sched_setaffinity(0, sizeof allowed, &allowed);
  }
  // Ended as the session's end ends it; killed when it has not ended within 20 seconds (a box
  // left open waits for an answer).
  ~CPinnedChild() { Stop(); }
  void Stop() {
    if (m_pid <= 0) return;
    const pid_t pid = m_pid;
    m_pid = -1;
    kill(pid, SIGTERM);
    for (int tenth = 0; tenth < 200; ++tenth) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  CPinnedChild(const CPinnedChild&) = delete;
  CPinnedChild& operator=(const CPinnedChild&) = delete;

  bool Started() const { return m_pid > 0; }
  // The share of one core the program took over kMeasured from now, in per cent; negative when
  // it ended.
  double MeasureShare() const {
    const long before = ProcessorTicks(m_pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kMeasured);
    const long after = ProcessorTicks(m_pid);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (before < 0 || after < 0) return -1;
    return 100.0 * static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)) /
           seconds;
  }

 private:
  pid_t m_pid = -1;
};

// The demo in a fresh user-data folder; the folder goes with the object.
class CDemoRun {
 public:
  CDemoRun()
      : m_userData("velmora-idle-bench"),
        m_child({kProgram, "--data", kDemoData, "--user-data", m_userData.Path().string()}) {}
  // The program ends first: it writes the player's files into the folder as it ends (a folder
  // gone before would leave it in an error box until it is killed).
  ~CDemoRun() { m_child.Stop(); }
  const CPinnedChild& Child() const { return m_child; }

 private:
  test_support::CScratchFolder m_userData;
  CPinnedChild m_child;
};

double TitleShare() {
  CDemoRun run;
  if (!run.Child().Started()) return -1;
  std::this_thread::sleep_for(kSettle);
  return run.Child().MeasureShare();
}

#if defined(VELMORA_FIRST_LINE)
// The title's top right corner (sky and the game's name, away from the gem and the buttons) as
// the window shows it, without the alpha bytes; empty when the window cannot be read. While it
// stays the same, the title stands.
std::vector<uint32_t> Corner(display_test::CXScreen& x, const char* title) {
  CSurface shot;
  if (!x.Capture(x.WaitForWindow(title), 800, 600, shot)) return {};
  std::vector<uint32_t> corner;
  for (int py = 0; py < 120; ++py) {
    for (int px = 600; px < 800; ++px) corner.push_back(shot.GetPixel(px, py) & 0xFFFFFFu);
  }
  return corner;
}

// The demo's window once its first line is typed: once the title stands still, "Start" is
// clicked (again while the title stays: a click before the window has the focus may be lost),
// then the window is watched until it shows the line as the recorded play draws it.
double WaitingShare() {
  CSurface firstLine;
  if (!display_test::ReadPng(VELMORA_FIRST_LINE, firstLine)) return -1;
  CDemoRun run;
  display_test::CXScreen x;
  if (!run.Child().Started() || !x.IsOpen() || !x.HasXTest()) return -1;
  constexpr const char* kTitle = "Velmora!";
  const auto deadline = std::chrono::steady_clock::now() + display_test::kPatience;
  std::vector<uint32_t> title;
  for (std::vector<uint32_t> previous; std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    title = Corner(x, kTitle);
    // The logo stands on black: the title is the first still corner of more than one colour.
    const bool drawn =
        !title.empty() && std::count(title.begin(), title.end(), title.front()) != ssize(title);
    if (drawn && title == previous) break;
    previous = title;
  }
  while (std::chrono::steady_clock::now() < deadline) {
    x.Click(kTitle, 590, 224);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::vector<uint32_t> now = Corner(x, kTitle);
    if (!now.empty() && now != title) break;
  }
  while (std::chrono::steady_clock::now() < deadline) {
    if (x.Compare(x.WaitForWindow(kTitle), firstLine).empty()) return run.Child().MeasureShare();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return -1;
}
#endif

double ComparatorShare() {
  CPinnedChild child({kComparator});
  if (!child.Started()) return -1;
  std::this_thread::sleep_for(kSettle);
  return child.MeasureShare();
}

void PrintRow(const char* what, double ours, double comparator, double target) {
  if (ours < 0) {
    std::printf("%-38s %12s\n", what, "failed");
    return;
  }
  std::printf("%-38s %12.2f %12.2f %8.2f %8.2f\n", what, ours, comparator, target, ours / target);
}

}  // namespace

int main() {
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr,
                 "idle_window_bench: needs an X server; run it through "
                 "tests/app/display/run_display_test.sh\n");
    return 1;
  }
  unsetenv("SDL_RENDER_DRIVER");
  // The demo first: a window created while the X harness's window manager is still starting
  // never gets its map notification, and SDL's window creation waits for it without end (the
  // comparator then stands still and reads 0 %). By the end of the title's row the manager
  // stands.
  const double title = TitleShare();
  const double comparator = ComparatorShare();
#if defined(VELMORA_FIRST_LINE)
  const double waiting = WaitingShare();
#endif
  std::printf("%-38s %12s %12s %8s %8s   (%% of one core, lower is better)\n", "", "ours",
              "minimal SDL", "target", "ratio");
  PrintRow("title in a window, 10 s", title, comparator, kTitleTarget);
#if defined(VELMORA_FIRST_LINE)
  PrintRow("first line typed, waiting, 10 s", waiting, comparator, kWaitingTarget);
#endif
  std::printf("ratio = ours / target (at most 1 means the idle program leaves the core alone)\n");
  return title < 0 ? 1 : 0;
}
