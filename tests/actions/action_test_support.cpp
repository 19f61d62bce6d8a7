#include "tests/actions/action_test_support.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/text_encoding.h"

#include "script/compiler/module_cache.h"
#include "tests/fatal_reports.h"
#include "tests/support/script_packs.h"
#include "tests/support/stage_shell.h"

namespace velmora_test {

std::string FirstCompileReport(const std::string& body) {
  static int packs = 0;
  CStageTestEnvironment environment;
  const std::string folder = "ActionCommands" + std::to_string(++packs);
  WriteScriptPack(folder, {{"Main.txt", "motion Main() { " + body + " }"}});
  CModuleTable table;
  const std::vector<std::string> reports =
      FatalReports([&] { table.GetModule(CFilePath(folder + "\\Main.txt")); });
  return reports.empty() ? std::string() : reports.front();
}

std::string PackedDemoScene(const std::string& name) {
  std::ifstream file(std::string(VELMORA_SOURCE_DIR) + "/demo/scenes/" + name);
  std::stringstream text;
  text << file.rdbuf();
  std::string lines;
  for (char c : ShiftJisFromUtf8(text.str()))
    lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return lines;
}

}  // namespace velmora_test
