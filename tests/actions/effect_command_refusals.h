#pragma once
// Compiling one command line the way a stage script of the engine does, as the tests of the
// picture effect and Create commands see it.

#include <memory>
#include <string>

class CDecor;

namespace effect_test {

struct CCompiledLine {
  // The first fatal box ("Internal Error 20176-25") the compile showed, or "".
  std::string refusal;
  // The create instructions the line left in the method.
  int creations = 0;
  // Every instruction the line left in the method.
  int instructions = 0;
  // A copy of the decor the first create instruction holds, or null.
  std::unique_ptr<CDecor> prototype;
};

// Compiles "motion Main() { <line> }" at the engine stages' version level, after the classes.
CCompiledLine CompileLine(const std::string& line, const std::string& classes = "");

// The refusal alone.
inline std::string CompileRefusal(const std::string& line) { return CompileLine(line).refusal; }

}  // namespace effect_test
