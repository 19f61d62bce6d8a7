#pragma once
// The one rule for a test that waits on a program: a patience runs out only when the program has
// made no progress for all of it, never because the machine is slow.
//
// The time a wait counts is the program's own: the real time less the time the program waited
// for a processor it was ready to use (the kernel's run delay, which a loaded machine and a
// capped share of the processors both add to). A machine half as fast stretches the wait as much
// as it stretches the program.
//
// A program runs in several threads, and what a test waits for may need any of them (a picture
// needs the main thread, the end of a piece of music the sound thread that paces it). So a wait
// counts the own time of the program's most held-back thread: the real time less the longest
// that any one of its threads waited for a processor since the count began (a thread started
// since then counts all its waits; one that ended keeps those it had). The count thus never
// exceeds the time any one thread of the program had free of such waits: the time a thread that
// the awaited result needs was held back never counts, whichever thread that is, and a wait runs
// out only once every thread had the whole patience to run in. (The sum of the threads' waits would
// take off more than the real time whenever two threads are ready at once: a program whose threads
// keep each other from a processor would then never run a wait out, however long it stalled.) With
// several programs watched, their threads count together.
//
// The kernel charges a wait for a processor only once the thread runs again, so no patience is
// shorter than the period of a capped share (100 ms): a shorter one could run out while the cap
// held the program back.
//
// Two kinds of wait use it:
// - A wait for something the program shows or answers (a picture, a window, an exit after the
//   session's end) counts the program's time alone: a picture that never comes fails after the
//   patience even while the program draws on.
// - A wait on long work (a whole run, a replay that reaches a frame) starts its count again
//   whenever the program's main thread used processor time, or a measure of its progress that
//   the caller watches advanced: only a stall runs it out, however long the work takes on this
//   machine. A run paced by the real clock is such work. The main thread does the program's
//   work; a thread that keeps running beside a stalled main thread (a sound device's mixer) is
//   no sign that the work goes on.
// A failed wait says where the program stood (`Where`).

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace test_support {

// A thread as the kernel counts it: the time it ran on a processor and the time it waited, ready,
// for one (/proc/PID/task/TID/schedstat), in nanoseconds.
struct CThreadTimes {
  pid_t tid = 0;
  long long onProcessor = 0;
  long long waitingForProcessor = 0;
};
// Every thread of the process, the main thread first; empty once the process is gone (or was
// never there).
std::vector<CThreadTimes> ReadThreadTimes(pid_t pid);

// A process's main thread as the kernel counts it (/proc/PID/schedstat); `known` false once the
// process is gone (or was never there).
struct CProgramTimes {
  long long onProcessor = 0;
  long long waitingForProcessor = 0;
  bool known = false;
};
CProgramTimes ReadProgramTimes(pid_t pid);

// Where a process stood: its state, what its main thread waited in, the processor time of its main
// thread and of all its threads, and the longest wait for a processor of any one thread.
std::string DescribeProcess(pid_t pid);

// The programs a test has started and that still run: a wait that names no program counts their
// time (the most held-back thread of any of them), or the test's own where none runs. A child
// process of the test registers itself for its life.
void WatchProgram(pid_t pid);
void UnwatchProgram(pid_t pid);

class CPatience {
 public:
  // A wait for something the watched programs show or answer, counted on their time.
  explicit CPatience(std::chrono::milliseconds patience);
  // A wait on the program `pid`; with `processorTimeIsProgress`, a wait on its long work, whose
  // count starts again whenever its main thread used processor time.
  CPatience(pid_t pid, std::chrono::milliseconds patience, bool processorTimeIsProgress);

  // Counts the time since the last call (or since the wait began); true while the patience lasts.
  bool Lasts();
  // A measure of the program's progress that the caller watches advanced: the count starts again.
  void Progressed();
  // Where the watched programs stood, and how long the wait counted without progress: for the
  // message of a wait that ran out.
  std::string Where() const;

 private:
  // What a count has taken off for one thread: the thread's wait for a processor when last read,
  // and how much of it fell since the count began.
  struct CThreadWait {
    long long lastWaiting = 0;
    long long waited = 0;
  };
  struct CWatched {
    pid_t pid;
    CProgramTimes last;
    std::map<pid_t, CThreadWait> threads;
    // The longest wait since the count began of the threads that have ended.
    long long endedWaited = 0;
  };

  std::vector<CWatched>& Watched();
  // Reads the program's threads: what each waited since the last read joins its count.
  static void CountThreadWaits(CWatched& program);
  // The longest that any thread of the program waited since the count began.
  static long long LongestWait(const CWatched& program);
  // The count starts again from zero.
  void Restart();

  std::chrono::nanoseconds m_patience;
  std::chrono::steady_clock::time_point m_last;
  // The real time since the count began, and the count: that time less the longest wait of one
  // thread.
  std::chrono::nanoseconds m_real{0};
  std::chrono::nanoseconds m_count{0};
  // The longest wait since the count began of a thread of the programs no longer watched.
  long long m_droppedWaited = 0;
  // The programs this wait was made for (-1: those registered, looked up at each count).
  pid_t m_pid = -1;
  bool m_processorTimeIsProgress = false;
  std::vector<CWatched> m_watched;
};

}  // namespace test_support
