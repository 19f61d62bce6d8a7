/*
 * Compiles small script bodies for tests and hands back what came of them. A body goes into a
 * newly written pack and through a module table that lasts for one call, under a stage environment
 * created first. Demo scenes skip all this and are only converted to packed text.
 */
#include "tests/actions/action_test_support.h"

#include <vector>

#include "script/compiler/code_block.h"
#include "script/compiler/module_cache.h"
#include "tests/fatal_reports.h"
#include "tests/support/script_packs.h"
#include "tests/support/stage_shell.h"

namespace velmora_test {

namespace {

// A new pack holding "Main.txt" with the motion; its path.
std::string PackMotion(const std::string& body) {
  static int packs = 0;
  // Counting up before use makes the first folder "ActionCommands1", and later calls get new
  // names.
  const std::string folder = "ActionCommands" + std::to_string(++packs);
  WriteScriptPack(folder, {{"Main.txt", "motion Main() { " + body + " }"}});
  return folder + "\\Main.txt";
}

}  // namespace

std::string FirstCompileReport(const std::string& body) {
  CStageTestEnvironment environment;
  const std::string path = PackMotion(body);
  CModuleTable table;
  const std::vector<std::string> reports = FatalReports([&] { table.GetModule(CFilePath(path)); });
  return reports.empty() ? std::string() : reports.front();
}

std::unique_ptr<CInstructionRoot> FirstCompiledOfCategory(const std::string& body, int category) {
  CStageTestEnvironment environment;
  const CFilePath path(PackMotion(body));
  CModuleTable table;
  for (int position = 0;; ++position) {
    const CCodeBlockEntry* entry = table.GetInstruction(path, "Main", position);
    if (entry == nullptr) return nullptr;
    // The table dies on return, so the caller gets a clone that it owns.
    if (entry->GetCategory() == category) return entry->GetInstruction()->Clone();
  }
}

std::string PackedDemoScene(const std::string& name) {
  std::string path = VELMORA_SOURCE_DIR;
  path += "/demo/scenes/";
  path += name;
  return PackedScriptText(path);
}

}  // namespace velmora_test
