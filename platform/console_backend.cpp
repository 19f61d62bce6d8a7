/*
 * Serves time, message boxes and process starts from the standard library and POSIX calls, with no
 * window involved. Message boxes return at once with the answer DefaultAnswer picks for their
 * buttons. The launcher spawns a child and reaps it either in the calling thread or in a detached
 * one; Open is a Run that does not wait.
 */
#include "platform/console_backend.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "platform/sjis_conversion.h"

namespace platform {

MessageBoxAnswer DefaultAnswer(MessageBoxButtons buttons) {
  switch (buttons) {
    case MessageBoxButtons::Ok:
    case MessageBoxButtons::OkCancel: return MessageBoxAnswer::Ok;
    case MessageBoxButtons::YesNo:
    case MessageBoxButtons::YesNoCancel: return MessageBoxAnswer::Yes;
    case MessageBoxButtons::RetryCancel: return MessageBoxAnswer::Retry;
  }
  return MessageBoxAnswer::Ok;
}

MessageBoxAnswer CConsoleMessageBoxes::Show(const MessageBoxRequest& request) {
  std::fprintf(stderr, "[%s]\n%s\n", Utf8FromShiftJis(request.caption).c_str(),
               Utf8FromShiftJis(request.text).c_str());
  return DefaultAnswer(request.buttons);
}

uint64_t CSteadyClock::NowMicroseconds() const {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

void CSteadyClock::SleepMilliseconds(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

CalendarTime CSteadyClock::LocalTime() const {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm fields{};
  localtime_r(&now.tv_sec, &fields);
  // tm counts years from 1900 and months from 0, so tm_year 100 and tm_mon 0 become January 2000.
  return {.year = fields.tm_year + 1900,
          .month = fields.tm_mon + 1,
          .day = fields.tm_mday,
          .weekDay = fields.tm_wday,
          .yearDay = fields.tm_yday,
          .hour = fields.tm_hour,
          .minute = fields.tm_min,
          .second = fields.tm_sec,
          .milliseconds = static_cast<int>(now.tv_nsec / 1000000)};
}

}  // namespace platform

namespace platform {

bool CProcessLauncher::Run(const std::vector<std::string>& arguments, bool wait) {
  if (arguments.empty() || arguments[0].empty()) return false;
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  // The pointers borrow the strings of `arguments`, which outlive the spawn call; the cast is
  // there because the call takes char* elements.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  // Captures pid by value because the detached thread can outlive this call. An interrupted
  // waitpid is repeated, else the child would stay a zombie.
  auto reap = [pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  };
  if (wait) {
    reap();
  } else {
    std::thread(reap).detach();
  }
  // The exit status is dropped: true means the program was started, even after waiting for it.
  return true;
}

bool CProcessLauncher::Open(const std::string& target) { return Run({"xdg-open", target}, false); }

}  // namespace platform
