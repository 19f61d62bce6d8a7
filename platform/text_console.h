#pragma once
// Shift-JIS text of the system as UTF-8 for the console and the window system.

#include <string>

namespace platform {

// Converts CP932 bytes to UTF-8; bytes that do not convert come out as '?'.
std::string ConsoleText(const std::string& shiftJis);

}  // namespace platform
