#pragma once
// Runs part of a test where the file system's permissions hold for it, also when the tests run as
// root (as in CI), where a folder that may not be read or written would refuse nothing: in a
// forked child that has given up the capabilities which pass over permissions.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace test_support {

// What the child's body answered, and the text it handed back.
struct CPermissionBoundRun {
  int code = 0;
  std::string text;
};

// Runs body in a forked child without the capabilities to read, write and search past a file's
// permissions (which a user without them never had); the child ends with body's answer (0 to 255;
// 128 + the signal when a signal ended it). nullopt when the child could not give them up: the
// caller skips.
// A pipe (ends[0] to read, ends[1] to write) and a forked child sharing it: fork's answer, -1
// (nothing left open) when either cannot be made.
pid_t ForkWithPipe(int ends[2]);
// Everything a pipe's other end writes until it closes it.
std::string ReadPipeToEnd(int descriptor);

std::optional<CPermissionBoundRun> RunBoundByPermissions(
    const std::function<int(std::string& text)>& body);

}  // namespace test_support
