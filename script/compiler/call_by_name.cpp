/*
 * Expands a command into instructions each time it runs: Execute fills a fresh local block through
 * Expand and passes its entries to the context in order, so nothing compiled is kept between runs.
 * The compiler comes from a factory pointer shared by the whole program.
 */
#include "script/compiler/call_by_name.h"

#include "script/compiler/code_block.h"
#include "script/compiler/script_compiler.h"
#include "script/values/command_value.h"
#include "script/values/script_interfaces.h"

namespace {

CRunTimeCompilerFactory g_compilerFactory = nullptr;

}  // namespace

std::unique_ptr<CScriptCompiler> MakeScriptCompiler(CVariableLookup* variables,
                                                    CFunctionLookup* functions, int mode) {
  if (g_compilerFactory != nullptr) return g_compilerFactory(variables, functions, mode);
  return std::make_unique<CScriptCompiler>(variables, functions, mode);
}

// After the swap the parameter holds the previous factory, which a caller can keep to restore
// later.
CRunTimeCompilerFactory SetRunTimeCompilerFactory(CRunTimeCompilerFactory factory) {
  std::swap(g_compilerFactory, factory);
  return factory;
}

void CCallByName::Expand(CExecutionContext& context, CCodeBlock& block) const {
  CCommandValue value;
  m_command.Evaluate(value, context);
  CVariableLookup* variables = context.GetVariableLookup();
  // Without a variable lookup the compile uses mode 0.
  const int mode = variables != nullptr ? variables->GetCompilerMode() : 0;
  std::unique_ptr<CScriptCompiler> compiler =
      MakeScriptCompiler(variables, context.GetFunctionLookup(), mode);
  compiler->CompileCommand(value, m_position, block);
}

void CCallByName::Execute(CExecutionContext& context) const {
  CCodeBlock block;
  Expand(context, block);
  for (int i = 0; i < block.GetInstructionCount(); ++i) {
    const CCodeBlockEntry* entry = block.GetInstruction(i);
    // The local block owns the instruction, so this pointer is valid only until Execute returns.
    context.RunInstruction(entry->GetTarget(), entry->GetInstruction());
  }
}
