// The patience of a wait on a program: it runs out when the program made no progress for all of
// it, and never sooner than the patience; a program that works on keeps a wait on its long work
// alive, and the time it waits for a processor does not count.
#include "tests/support/patience.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A child process that spins until it is killed, pinned to `core` when one is given.
class CSpinner {
 public:
  explicit CSpinner(int core = -1) {
    m_pid = fork();
    if (m_pid == 0) {
      if (core >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(core, &set);
        sched_setaffinity(0, sizeof set, &set);
      }
      // Each read of a volatile object is work the loop must do.
      volatile int spin = 0;
      for (;;) static_cast<void>(spin);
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
// the wait lasted since `start`, taken before the wait was made.
std::chrono::steady_clock::duration LastedFor(test_support::CPatience& patience,
                                              std::chrono::steady_clock::time_point start,
                                              std::chrono::steady_clock::duration longest) {
  while (patience.Lasts() && std::chrono::steady_clock::now() - start < longest)
    std::this_thread::sleep_for(5ms);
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
    EXPECT_GE(lasted, 300ms);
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

TEST(PatienceTest, TheTimeAProgramWaitsForAProcessorDoesNotCount) {
  // Two spinners on one core: each has it at most half the time and waits for it the rest, so
  // that a wait on one of them lasts about twice its patience in real time, or longer on a busier
  // machine; never the patience alone.
  CSpinner program(0);
  CSpinner beside(0);
  ASSERT_GT(program.Pid(), 0);
  ASSERT_GT(beside.Pid(), 0);
  const auto start = std::chrono::steady_clock::now();
  test_support::CPatience patience(program.Pid(), 300ms, false);
  EXPECT_GE(LastedFor(patience, start, 600s), 450ms);
}

TEST(PatienceTest, AWaitWithoutAProgramCountsTheTestsOwnTime) {
  const auto start = std::chrono::steady_clock::now();
  test_support::CPatience patience(100ms);
  EXPECT_TRUE(patience.Lasts());
  EXPECT_GE(LastedFor(patience, start, 600s), 100ms);
  EXPECT_NE(patience.Where().find("process " + std::to_string(getpid())), std::string::npos)
      << patience.Where();
}

}  // namespace
