#pragma once
// Starting other programs and opening documents and addresses with the desktop's default
// program. Programs are started from an argument vector, never through a shell, so no text of
// a document name or address can change what is run.

#include <string>
#include <vector>

namespace platform {

class ILauncher {
 public:
  virtual ~ILauncher() = default;
  // Starts arguments[0] (looked up on PATH when it has no '/') with the rest as its
  // arguments, in the current folder and environment. With wait set, returns after the program
  // has ended. False when it could not be started (or arguments is empty).
  virtual bool Run(const std::vector<std::string>& arguments, bool wait) = 0;
  // Opens a document or an address with the desktop's default program (xdg-open). False when
  // that could not be started.
  virtual bool Open(const std::string& target) = 0;
};

}  // namespace platform
