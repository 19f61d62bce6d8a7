#pragma once
// The boxes a fatal error path shows, in a form tests compare: "<caption> <file id>-<line>".

#include <functional>
#include <string>
#include <vector>

namespace velmora_test {

// Runs action, which must end the program through the fatal path (CException_Internal), and
// returns each box shown on the way as "<caption> <file id>-<line>" ("Internal Error 20660-221"),
// the caption without the product name. A run that returns gives {"no fatal error"}.
std::vector<std::string> FatalReports(const std::function<void()>& action);

}  // namespace velmora_test
