// A small guarded program for the instance-guard test. It builds the guard for its own program
// file and prints "first" or "second". The second ends at once (exit code 3). The first shows a
// main window and stays until its standard input closes, printing "raised" each time another
// start asks it to come to the front.

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "foundation/instance_guard.h"
#include "platform/headless/headless_platform.h"

int main() {
  auto& headless = platform::headless::InstallHeadless();
  auto* window = headless.windows.OpenWindow();
  headless.windows.SetMainWindow(window);

  CInstanceGuard guard(false);
  if (!guard.IsFirstInstance()) {
    std::printf("second\n");
    return 3;
  }
  std::printf("first\n");
  std::fflush(stdout);

  int reported = 0;
  for (;;) {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    int ready = poll(&input, 1, 5);
    if (ready > 0) {
      char byte;
      if (read(STDIN_FILENO, &byte, 1) <= 0) return 0;  // the test closed our input: done
    }
    for (int raises = window->raises.load(); reported < raises; ++reported) {
      std::printf("raised\n");
      std::fflush(stdout);
    }
  }
}
