#include "watched_child_run.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "memory_peak.h"
#include "patience.h"
#include "permission_bound_run.h"

namespace test_support {

std::optional<CWatchedChildRun> RunWatchedChild(const std::function<int(std::string& text)>& body,
                                                long maxMb, double maxSeconds) {
  const auto start = std::chrono::steady_clock::now();
  int ends[2];
  const pid_t child = ForkWithPipe(ends);
  if (child < 0) return std::nullopt;
  if (child == 0) {
    close(ends[0]);
    std::string text;
    const int code = body(text);
    // The child's own peak first, then the body's text; one short write, whole through a pipe.
    const std::string message =
        std::to_string(ProcessStatusKb("/proc/self/status", "VmHWM:") / 1024) + "\n" + text;
    if (write(ends[1], message.data(), message.size()) < 0) {
      // The parent finds no text: nothing more to do.
    }
    close(ends[1]);
    _exit(code & 0xFF);  // no test framework, leak check or buffered output of the parent's
  }
  close(ends[1]);
  CWatchedChildRun run;
  // The bound on time is counted on the child's own time: a loaded or slower machine stretches
  // it as much as it slows the child.
  CPatience bound(child, std::chrono::milliseconds(static_cast<long long>(maxSeconds * 1000)),
                  false);
  const std::string statusFile = "/proc/" + std::to_string(child) + "/status";
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) break;
    const long peakMb = ProcessStatusKb(statusFile, "VmHWM:") / 1024;
    if (peakMb > run.peakMb) run.peakMb = peakMb;
    const long residentMb = ProcessStatusKb(statusFile, "VmRSS:") / 1024;
    if (!run.ended && (residentMb > maxMb || !bound.Lasts())) {
      kill(child, SIGKILL);
      run.ended = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const std::string received = ReadPipeToEnd(ends[0]);
  close(ends[0]);
  const size_t newline = received.find('\n');
  if (newline != std::string::npos) {
    const long peakMb = std::stol("0" + received.substr(0, newline));
    if (peakMb > run.peakMb) run.peakMb = peakMb;
    run.text = received.substr(newline + 1);
  }
  return run;
}

}  // namespace test_support
