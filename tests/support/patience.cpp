#include "patience.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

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

}  // namespace

CProgramTimes ReadProgramTimes(pid_t pid) {
  CProgramTimes times;
  if (pid <= 0) return times;
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  if (in >> times.onProcessor >> times.waitingForProcessor) times.known = true;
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
  // dropped.
  std::vector<CWatched> watched;
  for (const pid_t pid : programs) {
    const auto known = std::find_if(m_watched.begin(), m_watched.end(),
                                    [pid](const CWatched& entry) { return entry.pid == pid; });
    watched.push_back(known != m_watched.end() ? *known : CWatched{pid, ReadProgramTimes(pid)});
  }
  m_watched = std::move(watched);
  return m_watched;
}

bool CPatience::Lasts() {
  const auto now = std::chrono::steady_clock::now();
  const std::chrono::nanoseconds passed = now - m_last;
  m_last = now;
  long long waited = 0;
  bool progressed = false;
  for (CWatched& program : Watched()) {
    const CProgramTimes times = ReadProgramTimes(program.pid);
    if (!times.known || !program.last.known) {
      program.last = times;
      continue;
    }
    waited = std::max(waited, times.waitingForProcessor - program.last.waitingForProcessor);
    if (times.onProcessor > program.last.onProcessor) progressed = true;
    program.last = times;
  }
  if (m_processorTimeIsProgress && progressed) {
    m_count = std::chrono::nanoseconds(0);
  } else {
    // The kernel adds a wait to the program's count only once the program runs again, so one
    // count may take off more than its own stretch of real time: the sum is what counts, and it
    // may stand below zero for a while.
    m_count += passed - std::chrono::nanoseconds(waited);
  }
  return m_count < m_patience;
}

void CPatience::Progressed() {
  m_count = std::chrono::nanoseconds(0);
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
