#pragma once
// System hands a command value to the running script's context (the game screens answer their
// own orders this way; a plain stage ignores it). Trace is accepted everywhere, constructors
// included, and compiles to nothing.

#include "script/compiler/statement_instructions.h"
#include "script/values/command_value.h"

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

class CCallCommandInstruction
    : public CStatementKind<CCallCommandInstruction, kKindRunCommandValue> {
 public:
  explicit CCallCommandInstruction(const CCommandValue& order) : m_order(order) {}
  // The context's command hook (CExecutionContext::RaiseEvent) takes the value.
  void Execute(CExecutionContext& context) const override;

  const CCommandValue& GetOrder() const { return m_order; }

 private:
  CCommandValue m_order;
};

// System: "order" (command value).
void CompileSystemCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
// Draw: no keywords; ends the script's work for the frame so the screen is drawn.
void CompileDrawCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
// Trace: "text", "sound" (strings); checks them and appends nothing.
void CompileTraceCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
