/*
 * Checks the System, Draw and Trace commands and turns the first two into instructions. Each reads
 * its keywords before looking at the deferred state, so a deferred call is checked as well; the
 * value System stores is handed to the context whenever its instruction executes.
 */
#include "actions/script_context_commands.h"

#include <memory>
#include <string>

#include "script/compiler/code_block.h"
#include "script/compiler/keyword_parameters.h"
#include "script/compiler/script_compiler.h"
#include "script/compiler/statement_instructions.h"
#include "script/values/script_interfaces.h"

void CCallCommandInstruction::Execute(CExecutionContext& context) const {
  context.RaiseEvent(m_order);
}

void CompileSystemCommand(CScriptCompiler& compiler, CCommandInterface& command,
                          CCodeBlock& block) {
  CCommandValue order;
  compiler.ParseKeywordParameters(command, {{"order", &order}});
  if (compiler.IsDeferred()) return;
  block.Append(std::make_unique<CCallCommandInstruction>(order));
}

void CompileDrawCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
  compiler.ParseKeywordParameters(command, {});
  if (compiler.IsDeferred()) return;
  block.Append(std::make_unique<CDrawInstruction>());
}

void CompileTraceCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock&) {
  // These receive the keywords for the check and are dropped on return.
  std::string text;
  std::string sound = "None";
  compiler.ParseKeywordParameters(command, {{"text", &text}, {"sound", &sound}});
}
