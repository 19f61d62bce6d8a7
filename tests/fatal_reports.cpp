/*
 * Runs an action on the headless platform, catches only the internal exception that ends it, and
 * boils the recorded message boxes down to short strings.
 */
#include "fatal_reports.h"

#include "foundation/exception.h"
#include "platform/headless/headless_platform.h"

namespace velmora_test {

std::vector<std::string> FatalReports(const std::function<void()>& action) {
  auto& boxes = platform::headless::InstallHeadless().messageBoxes;
  try {
    action();
    return {"no fatal error"};
  } catch (const CException_Internal&) {
  }
  std::vector<std::string> reports;
  for (const auto& box : boxes.Shown()) {
    const std::string prefix = "Velmora! - ";
    std::string caption =
        box.caption.rfind(prefix, 0) == 0 ? box.caption.substr(prefix.size()) : box.caption;
    const std::string marker = "KR07VX-1.0-";
    const size_t at = box.text.find(marker);
    std::string code;
    // A box without the marker keeps an empty code, so its report ends in a space.
    if (at != std::string::npos) {
      code = box.text.substr(at + marker.size());
      // Cuts before the bracketed part: "10009-73 [00000000]" gives "10009-73"; with no space,
      // npos keeps everything.
      code = code.substr(0, code.find(' '));
    }
    reports.push_back(caption + " " + code);
  }
  return reports;
}

}  // namespace velmora_test
