#pragma once
// What the action command tests share: compiling one motion body in a pack of its own, and the
// demo's scenes as the build packs them.

#include <memory>
#include <string>

class CInstructionRoot;

namespace velmora_test {

// The first box compiling "motion Main() { <body> }" shows, or "no fatal error"; the action
// commands are bound for the compile.
std::string FirstCompileReport(const std::string& body);

// A copy of the first instruction of the category that "motion Main() { <body> }" compiles to;
// null when there is none. The action commands are bound for the compile.
std::unique_ptr<CInstructionRoot> FirstCompiledOfCategory(const std::string& body, int category);

// The demo scene of that name (in demo/scenes) in Shift-JIS with CR LF line ends.
std::string PackedDemoScene(const std::string& name);

}  // namespace velmora_test
