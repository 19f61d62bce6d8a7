/*
 * Wraps one command line in a method Main, writes it as a script pack and compiles it through a
 * module table. It then walks Main's code block to count instructions and copy the first created
 * decor. The script is compiled but never run, so a result shows only what the compiler built or
 * refused.
 */
#include "tests/actions/effect_command_refusals.h"

#include <vector>

#include "actions/create_instructions.h"
#include "decor/core/decor.h"
#include "platform/headless/headless_platform.h"
#include "program/engine_libraries.h"
#include "script/compiler/code_block.h"
#include "script/compiler/module_cache.h"
#include "tests/fatal_reports.h"
#include "tests/support/null_execution_context.h"
#include "tests/support/script_packs.h"

namespace {

// A compiling host at the engine stages' version level.
class CCompileHost : public velmora_test::CNullExecutionContext, public CVariableLookup {
 public:
  CVariableLookup* GetVariableLookup() override { return this; }
  // Every lookup answers null, so a line can't lean on names from the host.
  CVariable* FindVariable(const std::string&) override { return nullptr; }
  CVariable* FindGlobalVariable(const std::string&) override { return nullptr; }
  CStructDeclaration* FindStruct(const std::string&) override { return nullptr; }
  int GetCompilerMode() override { return 500; }
};

}  // namespace

namespace effect_test {

CCompiledLine CompileLine(const std::string& line, const std::string& classes) {
  platform::headless::InstallHeadless();
  InstallEngineLibraries();
  // Numbers the folders EffectCommand1, EffectCommand2 and so on, so no call overwrites an earlier
  // call's Main.txt.
  static int packs = 0;
  const std::string folder = "EffectCommand" + std::to_string(++packs);
  velmora_test::WriteScriptPack(folder,
                                {{"Main.txt", classes + " motion Main() { " + line + " }"}});
  CCompileHost host;
  CModuleTable table;
  table.SetHost(&host);
  CCompiledLine compiled;
  const std::vector<std::string> reports = velmora_test::FatalReports([&] {
    const CCodeBlock& block =
        *table.GetModule(CFilePath(folder + "\\Main.txt"))->GetGlobalScope().GetMethod("Main");
    for (int i = 0; i < block.GetInstructionCount(); ++i) {
      const CInstructionRoot* instruction = block.GetEntry(i).GetInstruction();
      // Entries without an instruction are left out of the count.
      if (instruction != nullptr) ++compiled.instructions;
      if (instruction == nullptr || instruction->GetKind() != kKindCreateDecor) continue;
      ++compiled.creations;
      // Later creations raise the count but don't replace the first copy.
      if (!compiled.prototype) {
        // Cloned because the table is local to this call, while the result outlives it.
        compiled.prototype.reset(
            static_cast<const CCreateDecorInstruction&>(*instruction).GetPrototype().Clone());
      }
    }
  });
  // A clean run reports exactly this one string, which leaves refusal empty.
  if (reports != std::vector<std::string>{"no fatal error"}) compiled.refusal = reports.front();
  return compiled;
}

}  // namespace effect_test
