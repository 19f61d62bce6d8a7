#pragma once
// Runs part of a test that may, when the program is at fault, take the machine's memory or run
// for ever: in a forked child that the test watches and ends (SIGKILL) once its resident memory
// or its time passes a bound, so that such a fault fails the test instead of harming the machine.

#include <functional>
#include <optional>
#include <string>

namespace test_support {

struct CWatchedChildRun {
  // What the body answered (0 to 255), or 128 + the signal that ended the child.
  int code = 0;
  // The text the body handed back (up to a few kilobytes).
  std::string text;
  // The child's peak resident memory in megabytes as it last saw it (as the watch last saw it
  // when it was ended), and the seconds it ran.
  long peakMb = 0;
  double seconds = 0.0;
  // The watch ended the child: its memory or its time passed the bound.
  bool ended = false;
};

// Runs body in a forked child and waits for it, ending it when its resident memory passes maxMb
// or it runs longer than maxSeconds of its own time (tests/support/patience.h). nullopt when no
// child could be made.
std::optional<CWatchedChildRun> RunWatchedChild(const std::function<int(std::string& text)>& body,
                                                long maxMb, double maxSeconds);

}  // namespace test_support
