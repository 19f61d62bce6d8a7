// The patience of a wait on a program: it runs out when the program made no progress for all of
// it, and never sooner than the patience; a program whose main thread works on keeps a wait on
// its long work alive, and the time any of its threads waits for a processor does not count.
#include "tests/support/patience.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Each read of a volatile object is work the loop must do.
[[noreturn]] void Spin() {
  volatile int spin = 0;
  for (;;) static_cast<void>(spin);
}

// A child process whose threads spin until it is killed: `spinning` of them, the main thread
// among them unless `mainSleeps`, all pinned to `core` when one is given.
class CSpinner {
 public:
  explicit CSpinner(int core = -1, int spinning = 1, bool mainSleeps = false) {
    m_pid = fork();
    if (m_pid == 0) {
      if (core >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(core, &set);
        sched_setaffinity(0, sizeof set, &set);
      }
      for (int thread = mainSleeps ? 0 : 1; thread < spinning; ++thread) std::thread(Spin).detach();
      if (!mainSleeps) Spin();
      for (;;) pause();
    }
  }
  ~CSpinner() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  pid_t Pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
};

// Calls Lasts() every few milliseconds until it answers false or `longest` passed: the real time
// the wait lasted since `start`, taken before the wait was made, or nothing when it lasted
// `longest`.
std::optional<std::chrono::steady_clock::duration> LastedFor(
    test_support::CPatience& patience, std::chrono::steady_clock::time_point start,
    std::chrono::steady_clock::duration longest) {
  while (patience.Lasts()) {
    if (std::chrono::steady_clock::now() - start >= longest) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
  return std::chrono::steady_clock::now() - start;
}

TEST(PatienceTest, AStoppedProgramRunsOutEveryKindOfWaitButNeverSooner) {
  CSpinner program;
  ASSERT_GT(program.Pid(), 0);
  ASSERT_EQ(kill(program.Pid(), SIGSTOP), 0);
  for (const bool longWork : {false, true}) {
    SCOPED_TRACE(longWork ? "long work" : "an answer");
    const auto start = std::chrono::steady_clock::now();
    test_support::CPatience patience(program.Pid(), 300ms, longWork);
    const auto lasted = LastedFor(patience, start, 600s);
    ASSERT_TRUE(lasted) << patience.Where();
    EXPECT_GE(*lasted, 300ms);
    EXPECT_FALSE(patience.Lasts());
    EXPECT_NE(patience.Where().find("in state T"), std::string::npos) << patience.Where();
  }
}

TEST(PatienceTest, AProgramThatWorksOnKeepsAWaitOnItsLongWork) {
  CSpinner program;
  ASSERT_GT(program.Pid(), 0);
  // The patience is longer than the kernel's period for a capped share of processors (100 ms):
  // a program kept from a processor is charged its wait only once it runs again, so a shorter
  // patience could run out while the cap held everything back.
  test_support::CPatience longWork(program.Pid(), 500ms, true);
  const auto start = std::chrono::steady_clock::now();
  // Four times the patience of real time, in which the program kept using its processor.
  while (std::chrono::steady_clock::now() - start < 2s) {
    ASSERT_TRUE(longWork.Lasts()) << longWork.Where();
    std::this_thread::sleep_for(5ms);
  }
}

// A program whose main thread stalls runs out a wait on its long work, though another of its
// threads runs on: only the main thread's processor time is progress.
TEST(PatienceTest, AThreadBesideAStalledMainThreadIsNoProgress) {
  CSpinner program(-1, 1, true);
  ASSERT_GT(program.Pid(), 0);
  const auto start = std::chrono::steady_clock::now();
  test_support::CPatience longWork(program.Pid(), 300ms, true);
  const auto lasted = LastedFor(longWork, start, 600s);
  ASSERT_TRUE(lasted) << longWork.Where();
  EXPECT_GE(*lasted, 300ms);
}

// The time any thread of the program waits for a processor does not count, its main thread's or
// another's: with two threads ready on one core, each has it at most half the time and waits the
// rest, so that a wait lasts about twice its patience in real time, or longer on a busier
// machine; never the patience alone. Yet a program whose threads keep each other waiting still
// runs a wait out: the waits of two threads at once do not add up to more than the real time.
TEST(PatienceTest, TheTimeAnyThreadWaitsForAProcessorDoesNotCount) {
  const struct {
    const char* what;
    int spinning;
    bool mainSleeps;
    bool besideAnother;  // another program spins on the same core
  } kCases[] = {
      {"the main thread, beside another program", 1, false, true},
      {"another thread, beside another program, the main thread asleep", 1, true, true},
      {"two threads of the program, alone", 2, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    CSpinner program(0, c.spinning, c.mainSleeps);
    std::optional<CSpinner> beside;
    if (c.besideAnother) beside.emplace(0);
    ASSERT_GT(program.Pid(), 0);
    const auto start = std::chrono::steady_clock::now();
    test_support::CPatience patience(program.Pid(), 300ms, false);
    const auto lasted = LastedFor(patience, start, 600s);
    ASSERT_TRUE(lasted) << patience.Where();
    EXPECT_GE(*lasted, 450ms) << patience.Where();
  }
}

TEST(PatienceTest, AWaitWithoutAProgramCountsTheTestsOwnTime) {
  const auto start = std::chrono::steady_clock::now();
  test_support::CPatience patience(100ms);
  EXPECT_TRUE(patience.Lasts());
  const auto lasted = LastedFor(patience, start, 600s);
  ASSERT_TRUE(lasted);
  EXPECT_GE(*lasted, 100ms);
  EXPECT_NE(patience.Where().find("process " + std::to_string(getpid())), std::string::npos)
      << patience.Where();
}

}  // namespace
