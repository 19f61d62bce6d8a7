#include "patience.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include <dirent.h>
#include <unistd.h>

namespace test_support {
namespace {

std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}
std::vector<pid_t>& Registry() {
  static std::vector<pid_t> programs;
  return programs;
}

std::string ReadFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string Seconds(long long nanoseconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(nanoseconds) / 1e9);
  return text;
}

// Reads the two first fields of a schedstat file: the time on a processor and the time waiting
// for one.
bool ReadSchedStat(const std::string& path, long long& onProcessor, long long& waiting) {
  std::ifstream in(path);
  return static_cast<bool>(in >> onProcessor >> waiting);
}

}  // namespace

std::vector<CThreadTimes> ReadThreadTimes(pid_t pid) {
  std::vector<CThreadTimes> threads;
  if (pid <= 0) return threads;
  const std::string folder = "/proc/" + std::to_string(pid) + "/task";
  DIR* tasks = opendir(folder.c_str());
  if (tasks == nullptr) return threads;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    CThreadTimes thread;
    thread.tid = static_cast<pid_t>(std::stol(entry->d_name));
    // A thread that ended since the folder was listed is left out.
    if (ReadSchedStat(folder + "/" + entry->d_name + "/schedstat", thread.onProcessor,
                      thread.waitingForProcessor)) {
      threads.push_back(thread);
    }
  }
  closedir(tasks);
  std::stable_partition(threads.begin(), threads.end(),
                        [pid](const CThreadTimes& thread) { return thread.tid == pid; });
  return threads;
}

CProgramTimes ReadProgramTimes(pid_t pid) {
  CProgramTimes times;
  if (pid <= 0) return times;
  times.known = ReadSchedStat("/proc/" + std::to_string(pid) + "/schedstat", times.onProcessor,
                              times.waitingForProcessor);
  return times;
}

std::string DescribeProcess(pid_t pid) {
  const std::string folder = "/proc/" + std::to_string(pid);
  // The state follows the command's closing parenthesis in the stat line.
  const std::string stat = ReadFirstLine(folder + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) {
    return "process " + std::to_string(pid) + " has ended";
  }
  std::ostringstream out;
  out << "process " << pid << " in state " << stat[close + 2];
  const std::string waitingIn = ReadFirstLine(folder + "/wchan");
  if (!waitingIn.empty() && waitingIn != "0") out << " (waiting in " << waitingIn << ")";
  const CProgramTimes times = ReadProgramTimes(pid);
  if (times.known) {
    out << ", its main thread " << Seconds(times.onProcessor) << " on a processor and "
        << Seconds(times.waitingForProcessor) << " waiting for one";
  }
  const std::vector<CThreadTimes> threads = ReadThreadTimes(pid);
  if (threads.size() > 1) {
    long long onProcessor = 0;
    const CThreadTimes* mostWaiting = &threads.front();
    for (const CThreadTimes& thread : threads) {
      onProcessor += thread.onProcessor;
      if (thread.waitingForProcessor > mostWaiting->waitingForProcessor) mostWaiting = &thread;
    }
    out << ", its " << threads.size() << " threads " << Seconds(onProcessor)
        << " on a processor, the one that waited longest for one (" << mostWaiting->tid << ") "
        << Seconds(mostWaiting->waitingForProcessor);
  }
  return out.str();
}

void WatchProgram(pid_t pid) {
  std::lock_guard<std::mutex> hold(RegistryLock());
  Registry().push_back(pid);
}

void UnwatchProgram(pid_t pid) {
  std::lock_guard<std::mutex> hold(RegistryLock());
  auto& programs = Registry();
  programs.erase(std::remove(programs.begin(), programs.end(), pid), programs.end());
}

CPatience::CPatience(std::chrono::milliseconds patience) : CPatience(-1, patience, false) {}

CPatience::CPatience(pid_t pid, std::chrono::milliseconds patience, bool processorTimeIsProgress)
    : m_patience(patience),
      m_last(std::chrono::steady_clock::now()),
      m_pid(pid),
      m_processorTimeIsProgress(processorTimeIsProgress) {
  Watched();
}

std::vector<CPatience::CWatched>& CPatience::Watched() {
  std::vector<pid_t> programs;
  if (m_pid > 0) {
    programs.push_back(m_pid);
  } else {
    std::lock_guard<std::mutex> hold(RegistryLock());
    programs = Registry();
  }
  // A test that started no program waits on what runs in its own process.
  if (programs.empty()) programs.push_back(getpid());
  // A program registered since the last count starts from its times now; one that went is
  // dropped, and what its threads waited stays taken off the count.
  for (const CWatched& program : m_watched) {
    if (std::find(programs.begin(), programs.end(), program.pid) == programs.end())
      m_droppedWaited = std::max(m_droppedWaited, LongestWait(program));
  }
  std::vector<CWatched> watched;
  for (const pid_t pid : programs) {
    const auto known = std::find_if(m_watched.begin(), m_watched.end(),
                                    [pid](const CWatched& entry) { return entry.pid == pid; });
    if (known != m_watched.end()) {
      watched.push_back(std::move(*known));
      continue;
    }
    CWatched program{pid, ReadProgramTimes(pid), {}, 0};
    for (const CThreadTimes& thread : ReadThreadTimes(pid))
      program.threads[thread.tid] = CThreadWait{thread.waitingForProcessor, 0};
    watched.push_back(std::move(program));
  }
  m_watched = std::move(watched);
  return m_watched;
}

long long CPatience::LongestWait(const CWatched& program) {
  long long longest = program.endedWaited;
  for (const auto& [tid, thread] : program.threads) longest = std::max(longest, thread.waited);
  return longest;
}

void CPatience::CountThreadWaits(CWatched& program) {
  const std::vector<CThreadTimes> threads = ReadThreadTimes(program.pid);
  // A program that has ended keeps what its threads waited.
  if (threads.empty()) return;
  std::map<pid_t, CThreadWait> counted;
  for (const CThreadTimes& thread : threads) {
    const auto known = program.threads.find(thread.tid);
    long long waited = thread.waitingForProcessor;
    // A thread seen before adds what it waited since; one not seen before started since the
    // last read, and all it waited counts (so does a new thread that took an ended one's id,
    // whose wait stands below the one read before).
    if (known != program.threads.end()) {
      const CThreadWait& before = known->second;
      if (waited >= before.lastWaiting) waited -= before.lastWaiting;
      waited += before.waited;
    }
    counted[thread.tid] = CThreadWait{thread.waitingForProcessor, waited};
  }
  for (const auto& [tid, before] : program.threads) {
    if (counted.count(tid) == 0) program.endedWaited = std::max(program.endedWaited, before.waited);
  }
  program.threads = std::move(counted);
}

void CPatience::Restart() {
  m_real = std::chrono::nanoseconds(0);
  m_count = std::chrono::nanoseconds(0);
  m_droppedWaited = 0;
  for (CWatched& program : m_watched) {
    program.endedWaited = 0;
    for (auto& [tid, thread] : program.threads) thread.waited = 0;
  }
}

bool CPatience::Lasts() {
  const auto now = std::chrono::steady_clock::now();
  m_real += now - m_last;
  m_last = now;
  long long longestWait = m_droppedWaited;
  bool progressed = false;
  for (CWatched& program : Watched()) {
    const CProgramTimes times = ReadProgramTimes(program.pid);
    if (times.known && program.last.known && times.onProcessor > program.last.onProcessor)
      progressed = true;
    program.last = times;
    CountThreadWaits(program);
    longestWait = std::max(longestWait, LongestWait(program));
  }
  if (m_processorTimeIsProgress && progressed) {
    Restart();
  } else {
    // The kernel adds a wait to a thread's count only once the thread runs again, so a wait that
    // began before the count did may be taken off it: the count may stand below zero for a while.
    m_count = m_real - std::chrono::nanoseconds(longestWait);
  }
  return m_count < m_patience;
}

void CPatience::Progressed() {
  Restart();
  m_last = std::chrono::steady_clock::now();
}

std::string CPatience::Where() const {
  std::ostringstream out;
  out << Seconds(m_count.count()) << " of the program's time without "
      << (m_processorTimeIsProgress ? "progress" : "the awaited result");
  for (const CWatched& program : m_watched) out << "; " << DescribeProcess(program.pid);
  return out.str();
}

}  // namespace test_support
