#include "platform/console_backend.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/text_console.h"

namespace platform {

MessageBoxAnswer DefaultAnswer(MessageBoxButtons buttons) {
  switch (buttons) {
    case MessageBoxButtons::Ok:
    case MessageBoxButtons::OkCancel:
      return MessageBoxAnswer::Ok;
    case MessageBoxButtons::YesNo:
    case MessageBoxButtons::YesNoCancel:
      return MessageBoxAnswer::Yes;
    case MessageBoxButtons::RetryCancel:
      return MessageBoxAnswer::Retry;
  }
  return MessageBoxAnswer::Ok;
}

MessageBoxAnswer CConsoleMessageBoxes::Show(const MessageBoxRequest& request) {
  std::fprintf(stderr, "[%s]\n%s\n", ConsoleText(request.caption).c_str(),
               ConsoleText(request.text).c_str());
  return DefaultAnswer(request.buttons);
}

uint64_t CSteadyClock::NowMicroseconds() const {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

void CSteadyClock::SleepMilliseconds(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform
