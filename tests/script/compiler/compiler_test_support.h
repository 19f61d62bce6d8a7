#pragma once
// Fixtures of the compiler tests: scripts packed into archives under a temporary base folder,
// fake command and statement handlers that record what they read, instruction dumps, the boxes
// a fatal compile shows, and a small execution context.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "script/compiler/code_block.h"
#include "script/compiler/handler_registry.h"
#include "script/compiler/module_scope.h"
#include "script/values/command_value.h"
#include "script/values/scope_stack.h"
#include "script/values/script_interfaces.h"
#include "script/values/variable.h"
#include "tests/fatal_reports.h"
#include "tests/support/null_execution_context.h"

namespace compiler_test {

// Kind ids of the fake instructions.
constexpr int kFakeMoveKind = 99001;
constexpr int kFakeDrawKind = 99004;

using CMembers = std::vector<std::pair<std::string, std::string>>;

// Writes "<folder>.dat" (version 5) under the base folder with the members (file names without
// folder, contents), and makes the readers and the module cache forget what they had.
void WritePack(const std::string& folder, const CMembers& members);
// The token file of a script text.
std::string TokenFileOf(const std::string& script);

using velmora_test::FatalReports;
// The texts of the boxes shown since the last FatalReports began.
std::vector<std::string> ShownBoxTexts();

// An instruction the fake handlers append: a kind and the text of what the handler read.
class CFakeInstruction : public CInstruction {
 public:
  CFakeInstruction(int kind, std::string payload) : m_kind(kind), m_payload(std::move(payload)) {}
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CFakeInstruction>(*this);
  }
  int GetKind() const override { return m_kind; }
  void Serialize(CSerialStream&) override {}
  void Execute(CExecutionContext&) const override {}
  const std::string& GetPayload() const { return m_payload; }

 private:
  int m_kind;
  std::string m_payload;
};

// One line per entry: the kind; "/operation" and, for blocks, "/depth" for scope instructions;
// " @target payload" for fake instructions ("99001 @bg x=7"); the statement number for marks;
// " +2" for relative jumps, " skip 1" for conditional jumps, the cases and the default offset of
// a switch, the time of a constant wait, the text of a placeholder, the result kind of a value
// return, the routine of a call, the description of a fake wait; " @target" after the rest.
std::vector<std::string> Dump(const CCodeBlock& block);
// Every routine and variable of the module, by scope, for comparing two compiles.
std::vector<std::string> DumpModule(const CScriptModule& module);

// Binds fake command handlers for the test's lifetime and restores the earlier ones after:
// "Move" (to 13, x 9, y 9, time 3, z 4, step 16, image 15) appends kFakeMoveKind at its "to"
// unless deferred; "Draw" (no parameters) appends kFakeDrawKind.
class CFakeHandlers {
 public:
  CFakeHandlers();
  ~CFakeHandlers();
  CFakeHandlers(const CFakeHandlers&) = delete;
  CFakeHandlers& operator=(const CFakeHandlers&) = delete;

  // Handler runs of "Move", deferred ones included.
  int moveCalls = 0;
  // The "time" the last Move read.
  int lastTime = 0;

 private:
  CCommandHandler m_move;
  CCommandHandler m_draw;
};

// An execution context over a variable map and a scope stack that records what it runs.
class CFakeContext : public velmora_test::CNullExecutionContext,
                     public CVariableLookup,
                     public CFunctionLookup {
 public:
  CVariableMap variables;
  CScopeStack scopeStack;
  // "target|kind|payload" per instruction run.
  std::vector<std::string> ran;
  // "enter|leave|done <routine> <statement>" per mark.
  std::vector<std::string> marks;

  CVariant Evaluate(const CExpression& expression) override;
  CScopeStack* GetScopeStack() override { return &scopeStack; }
  void RunInstruction(const std::string& target, const CInstructionRoot* instruction) override;
  CVariableLookup* GetVariableLookup() override { return this; }
  CFunctionLookup* GetFunctionLookup() override { return this; }
  void EnterStatement(const CScriptPosition& position) override;
  void LeaveStatement(const CScriptPosition& position) override;
  void StatementDone(const CScriptPosition& position) override;

  CVariable* FindVariable(const std::string& name) override;
  CVariable* FindGlobalVariable(const std::string& name) override { return variables.Find(name); }
  CStructDeclaration* FindStruct(const std::string&) override { return nullptr; }
  int GetCompilerMode() override { return 500; }
  bool IsFunction(const std::string&) override { return false; }
  CScriptType& GetFunctionType(CScriptType& result, const std::string&,
                               const std::vector<CScriptType>&) override;
  bool QuerySideEffects(const std::string&, bool*) override { return false; }
  CVariant& CallFunction(CVariant& result, const CFunctionCall&) override { return result; }
  CVariant& CallMethod(CVariant& result, CVariableMap*, const std::string&,
                       const CFunctionCall&) override {
    return result;
  }
};

// Packs the text as "Script/Main.txt" and compiles it without host into a new module.
std::unique_ptr<CScriptModule> CompileMain(const std::string& text, bool statementMarks);
// The dump of a motion of the global scope.
std::vector<std::string> DumpMotion(const CScriptModule& module, const std::string& name);

}  // namespace compiler_test
