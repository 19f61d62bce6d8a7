#pragma once
// What the action command tests share: compiling one motion body in a pack of its own.

#include <string>

namespace velmora_test {

// The first box compiling "motion Main() { <body> }" shows, or "no fatal error"; the action
// commands are bound for the compile.
std::string FirstCompileReport(const std::string& body);

}  // namespace velmora_test
