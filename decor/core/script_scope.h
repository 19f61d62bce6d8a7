#pragma once
// CScriptScope: what every script scope of the decor tree shares (the stage, the sub-stage and
// the script object decors). It is the scope's execution context, variable lookup and function
// lookup in one object, and holds the run-time state of the scope's own script: the thread, the
// stack of local variables, the running and slice flags, and the wait or select action the script
// is held by. It dispatches the thread's instructions by category, holds and polls that action,
// and runs the frame's time slice; the scopes add their lookups, their services and where their
// script's instructions and time come from.
//
// Dispatch of an instruction with an empty target:
// - 21, 22: run by the stage at the top of the chain (a stage itself ignores them);
// - 23 (wait or select): the held action is ended, the instruction's copy becomes the held one
//   and begins in this context;
// - 24 (statement): Execute with this context; 25 (flow): Execute with the scope's thread;
// - 15 (sub-stage value actions): RunValueAction, nothing by default;
// - 2 to 22 otherwise: RunRequest, the root decor's RunAction by default;
// - any category the engine does not run (the game's 28): RunHigherLayerInstruction, nothing by
//   default.
// A non-empty target hands an action to every decor the path pattern names under the root decor;
// an instruction of a category the engine does not run goes to RunHigherLayerInstruction whatever
// its target.

#include <memory>
#include <string>
#include <vector>

#include "decor/core/ready_state.h"
#include "script/compiler/code_block.h"
#include "script/compiler/script_slice.h"
#include "script/compiler/script_thread.h"
#include "script/compiler/wait_action.h"
#include "script/values/scope_stack.h"
#include "script/values/script_interfaces.h"

class CAction;
class CEvalContext;

class CScriptScope : public CExecutionContext,
                     public CVariableLookup,
                     public CFunctionLookup,
                     public CScriptSliceOwner {
 public:
  CScriptScope();
  CScriptScope(const CScriptScope&) = delete;
  CScriptScope& operator=(const CScriptScope&) = delete;
  // A wait still held is deleted without End: a scope ends its wait in its own shutdown, while
  // the context the wait talks to is still whole.
  ~CScriptScope() override;

  // ---- The scope's own script ----

  // Thread reset, variable stack cleared, running cleared.
  void StopScript() override;
  // Clears the thread's wait count and sets the running flag.
  void SetRunning(bool running) override;
  bool IsScriptStopped() override { return m_thread.IsStopped(); }
  bool CanRun() final { return m_running && m_sliceOpen; }
  // Ends and deletes the held wait action. A wait that ends itself from inside one of its own
  // operations is deleted once that operation has returned.
  void EndWait() override;
  CScriptThread* GetScriptThread() override { return &m_thread; }
  CScopeStack* GetScopeStack() override { return &m_scopeStack; }
  // The common dispatch; scopes adapt it through RunRequest and RunValueAction. Statements and
  // flow instructions without a target, nearly every instruction a script runs, are run here.
  void RunInstruction(const std::string& target, const CInstructionRoot* instruction) final {
    DispatchInstruction(target, instruction, instruction->GetCategory());
  }
  void ExecuteInstruction(const CInstructionRoot* instruction) override {
    RunUntargeted(instruction, instruction->GetCategory());
  }
  // The held wait action hears of the ended channel.
  void NotifyWait(int channel) override;
  // Every scope searches its stack of local variables before anything else (its FindVariable
  // overrides keep that order), so expressions may search it first by number.
  CScopeStack* GetLocalVariables() override { return &m_scopeStack; }
  // The local variables, then the rest of the scope's order (FindVariableBeyondLocals).
  CVariable* FindVariable(const std::string& name) final {
    if (CVariable* local = m_scopeStack.FindVariable(name)) return local;
    return FindVariableBeyondLocals(kNoVariableSymbol, name);
  }
  CVariableLookup* GetVariableLookup() override { return this; }
  CFunctionLookup* GetFunctionLookup() override { return this; }

  // One frame's time slice of elapsedMs: the slice opens, the script runs until it waits for
  // more time than the frame has, cannot run or stops, and the content receives the time.
  void RunTimeSlice(unsigned elapsedMs);
  bool IsRunning() const { return m_running; }
  // The wait or select action the script is held by, or null.
  CWaitActionBase* GetWaitAction() const { return m_wait.get(); }

  // ---- CScriptSliceOwner ----

  bool IsSliceOpen() final { return m_sliceOpen; }
  void PollWait(unsigned ms) final {
    if (m_wait) PollHeldWait(ms);
  }
  bool HoldsWait() final { return m_wait != nullptr; }
  // RunInstruction with the category the entry holds.
  void RunEntry(const CCodeBlockEntry& entry) final {
    DispatchInstruction(entry.GetTarget(), entry.GetInstruction(), entry.GetCategory());
  }
  // With the evaluation context of the current level of evaluations.
  CQuietEntryRunner GetQuietEntryRunner() final;
  bool IsPreparingAhead() final { return m_readyState != nullptr && m_readyState->IsActive(); }
  unsigned AdvancePreparation(unsigned ms) final { return m_readyState->Advance(ms); }

 protected:
  // The common part of YieldFrame: no further instruction and no more time this frame.
  void CloseSlice() { m_sliceOpen = false; }
  // The scope's ready state, which takes the slice's time while it prepares a "ready" block
  // (not owned; null: the scope has none).
  void UseReadyState(CReadyState* readyState) { m_readyState = readyState; }
  // Evaluates the expression over this scope's lookups; a value of kind 0 is the scope's fatal
  // internal error at its own source-file id and line.
  CVariant EvaluateIn(const CExpression& expression, int fileId, int line);
  // The same for EvaluateValue: the value in the scratch value of its level of evaluations or in
  // the storage the expression denotes.
  const CVariant& EvaluateValueIn(const CExpression& expression, int fileId, int line);
  // After the thread entered the routine the command names (a call, a jump to an entry): binds
  // the command's parameters to the routine, a motion of the module the table holds for the
  // thread's file (compiled on demand). No module, or no such routine in it, is the scope's fatal
  // internal error at its own lines.
  void BindEntryArguments(CModuleTable& table, const CCommandValue& command, int fileId,
                          int noModuleLine, int noRoutineLine);
  // The lookups of the scopes that run script files from a module table (a stage, a sub-stage).
  // A file whose module is still being compiled has none in the table yet: the compiler asks the
  // scope about the names it does not know itself, and these answer null instead of ending the
  // program, so the lookups go on beyond the module.
  //
  // The module the table holds for the running routine's file; null while stopped or without one.
  CScriptModule* RunningModule(const CModuleTable& table);
  // Beyond the local variables: the members of the instance whose method runs, then the running
  // module's globals; null when none has the name. symbol as FindVariableBeyondLocals's.
  CVariable* FindScriptVariable(const CModuleTable& table, int symbol, const std::string& name);
  // A function of the class whose method runs, else one of the running module.
  const CCodeBlock* FindScriptFunction(const CModuleTable& table, const std::string& name);
  // The declared result type of a function of the running class (no argument check), else a
  // module function's checked type; false when neither has the name.
  bool GetScriptFunctionType(const CModuleTable& table, CScriptType& result,
                             const std::string& name,
                             const std::vector<CScriptType>& argumentTypes);
  // Runs a script function inside an expression with this scope's context.
  CVariant& CallScriptFunction(CVariant& result, const CCodeBlock& function,
                               const CFunctionCall& call);
  // TryCallFunction for a scope whose script functions come first: FindScriptFunction's function
  // runs on the caller's argument values, found once; the rest as CFunctionLookup's default.
  bool TryCallScriptFirst(const CModuleTable& table, CVariant& result, const std::string& name,
                          const CNativeFunction* builtin, std::span<CVariant> arguments,
                          CCallTarget* target);
  // Runs the method of the running module's class on the instance's members: while it runs, its
  // class and members come first in the lookups. A missing class or method is fatal at the lines.
  CVariant& CallScriptMethod(const CModuleTable& table, CVariant& result, CVariableMap* members,
                             const std::string& className, const CFunctionCall& call, int fileId,
                             int noClassLine, int noMethodLine);

  // An action request of category 2 to 22 (but 15, 21, 22) with an empty target.
  virtual void RunRequest(CAction& request);
  // A sub-stage value action (category 15); nothing by default.
  virtual void RunValueAction(const CInstructionRoot& instruction) {}
  // An instruction of a category that a higher layer owns (the game's statements, kCategoryGame),
  // with or without a target: the engine's scopes run nothing of it; a higher layer's scope
  // overrides this to run it with itself.
  virtual void RunHigherLayerInstruction(const CInstructionRoot& instruction) {}
  // Where this scope's endless-loop report points.
  virtual CEndlessLoopSite GetEndlessLoopSite() = 0;
  // The source-file id and line of the scope's fatal error for an expression without a value
  // (as its Evaluate reports it), for the levels HoldEvaluations hands out.
  virtual CEndlessLoopSite GetNoValueSite() = 0;
  // The level EvaluateValueIn would evaluate at next, made and held one deeper for the caller.
  const CHeldEvaluations* HoldNewEvaluations() override;

 private:
  // Counts the calls into the held wait in progress, so that a wait ending itself from inside
  // one is kept until the outermost returns.
  class CWaitCall;
  void PollHeldWait(unsigned ms);
  // The evaluation context of a level of evaluations, and the scratch value its EvaluateValueIn
  // evaluates into.
  struct CEvaluationLevel;
  // The level of evaluations not reached before.
  [[gnu::noinline]] CEvaluationLevel& AddEvaluationLevel();
  // The current level of evaluations, made on first use.
  CEvaluationLevel& CurrentEvaluationLevel() {
    return m_evaluationDepth < m_evaluationLevels.size() ? *m_evaluationLevels[m_evaluationDepth]
                                                         : AddEvaluationLevel();
  }
  // EvaluateIn and EvaluateValueIn: the value in scratch or in the storage the expression denotes.
  const CVariant& EvaluateAt(const CExpression& expression, CVariant& scratch, int fileId,
                             int line);
  // RunInstruction for the instruction of that category.
  void DispatchInstruction(const std::string& target, const CInstructionRoot* instruction,
                           int category) {
    if (target.empty()) {
      RunUntargeted(instruction, category);
    } else {
      RunOtherInstruction(target, instruction);
    }
  }
  // RunInstruction with an empty target, for the instruction of that category.
  void RunUntargeted(const CInstructionRoot* instruction, int category) {
    switch (category) {
      case kCategoryStatement:
        static_cast<const CInstruction*>(instruction)->Execute(*this);
        return;
      case kCategoryFlow:
        static_cast<const CFlowInstruction*>(instruction)->Execute(m_thread);
        return;
      default: RunOtherInstruction(std::string(), instruction); return;
    }
  }
  // RunInstruction for every other instruction: actions, waits, and instructions with a target.
  void RunOtherInstruction(const std::string& target, const CInstructionRoot* instruction);

  CScriptThread m_thread;
  CScopeStack m_scopeStack;
  // The quiet runs' memo of the local variables, kept from run to run (CLocalsMemo::Refresh).
  CLocalsMemo m_localsMemo{&m_scopeStack};
  // The levels of EvaluateIn, one for each level of evaluations in progress (a function that an
  // expression calls evaluates its own statements one level deeper), made on first use and kept:
  // an evaluation sets nothing up, and each level keeps its own state.
  std::vector<std::unique_ptr<CEvaluationLevel>> m_evaluationLevels;
  bool m_running = false;
  bool m_sliceOpen = false;
  std::unique_ptr<CWaitActionBase> m_wait;
  int m_waitCallDepth = 0;
  std::vector<std::unique_ptr<CWaitActionBase>> m_endedWaits;
  CReadyState* m_readyState = nullptr;
  // Set only while CallScriptMethod runs a method.
  CModuleScope* m_currentClass = nullptr;
  CVariableMap* m_currentObject = nullptr;
};
