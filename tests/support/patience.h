#pragma once
// The one rule for a test that waits on a program: a patience runs out only when the program has
// made no progress for all of it, never because the machine is slow.
//
// The time a wait counts is the program's own: the real time less the time the program's main
// thread waited for a processor it was ready to use (the kernel's run delay, which a loaded
// machine and a capped share of the processors both add to). A machine half as fast stretches the
// wait as much as it stretches the program. The kernel charges a wait for a processor only once
// the program runs again, so no patience is shorter than the period of a capped share (100 ms):
// a shorter one could run out while the cap held the program back.
//
// Two kinds of wait use it:
// - A wait for something the program shows or answers (a picture, a window, an exit after the
//   session's end) counts the program's time alone: a picture that never comes fails after the
//   patience even while the program draws on.
// - A wait on long work (a whole run, a replay that reaches a frame) starts its count again
//   whenever the program used processor time, or a measure of its progress that the caller
//   watches advanced: only a stall runs it out, however long the work takes on this machine. A
//   run paced by the real clock is such work.
// A failed wait says where the program stood (`Where`).

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace test_support {

// A process's main thread as the kernel counts it: the time it ran on a processor and the time
// it waited, ready, for one (/proc/PID/schedstat), in nanoseconds; `known` false once the process
// is gone (or was never there).
struct CProgramTimes {
  long long onProcessor = 0;
  long long waitingForProcessor = 0;
  bool known = false;
};
CProgramTimes ReadProgramTimes(pid_t pid);

// Where a process stood: its state, what it waited in, its processor time.
std::string DescribeProcess(pid_t pid);

// The programs a test has started and that still run: a wait that names no program counts their
// time (the slowest of them), or the test's own where none runs. A child process of the test
// registers itself for its life.
void WatchProgram(pid_t pid);
void UnwatchProgram(pid_t pid);

class CPatience {
 public:
  // A wait for something the watched programs show or answer, counted on their time.
  explicit CPatience(std::chrono::milliseconds patience);
  // A wait on the program `pid`; with `processorTimeIsProgress`, a wait on its long work, whose
  // count starts again whenever it used processor time.
  CPatience(pid_t pid, std::chrono::milliseconds patience, bool processorTimeIsProgress);

  // Counts the time since the last call (or since the wait began); true while the patience lasts.
  bool Lasts();
  // A measure of the program's progress that the caller watches advanced: the count starts again.
  void Progressed();
  // Where the watched programs stood, and how long the wait counted without progress: for the
  // message of a wait that ran out.
  std::string Where() const;

 private:
  struct CWatched {
    pid_t pid;
    CProgramTimes last;
  };

  std::vector<CWatched>& Watched();

  std::chrono::nanoseconds m_patience;
  std::chrono::steady_clock::time_point m_last;
  std::chrono::nanoseconds m_count{0};
  // The programs this wait was made for (-1: those registered, looked up at each count).
  pid_t m_pid = -1;
  bool m_processorTimeIsProgress = false;
  std::vector<CWatched> m_watched;
};

}  // namespace test_support
