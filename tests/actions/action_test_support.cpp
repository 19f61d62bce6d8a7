#include "tests/actions/action_test_support.h"

#include <vector>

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
  std::string path = VELMORA_SOURCE_DIR;
  path += "/demo/scenes/";
  path += name;
  return PackedScriptText(path);
}

}  // namespace velmora_test
