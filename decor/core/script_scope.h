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
// - 2 to 22 otherwise: RunRequest, the root decor's RunAction by default.
// A non-empty target hands an action to every decor the path pattern names under the root decor.

#include <memory>
#include <string>
#include <vector>

#include "script/compiler/code_block.h"
#include "script/compiler/script_slice.h"
#include "script/compiler/script_thread.h"
#include "script/compiler/wait_action.h"
#include "script/values/scope_stack.h"
#include "script/values/script_interfaces.h"

class CAction;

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
  // The common dispatch; scopes adapt it through RunRequest and RunValueAction.
  void RunInstruction(const std::string& target, const CInstructionRoot* instruction) final;
  void ExecuteInstruction(const CInstructionRoot* instruction) override { RunInstruction(std::string(), instruction); }
  // The held wait action hears of the ended channel.
  void NotifyWait(int channel) override;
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
  void RunEntry(const CCodeBlockEntry& entry) final { RunInstruction(entry.GetTarget(), entry.GetInstruction()); }

 protected:
  // The common part of YieldFrame: no further instruction and no more time this frame.
  void CloseSlice() { m_sliceOpen = false; }
  // Evaluates the expression over this scope's lookups; a value of kind 0 is the scope's fatal
  // internal error at its own source-file id and line.
  CVariant EvaluateIn(const CExpression& expression, int fileId, int line);
  // After the thread entered the routine the command names (a call, a jump to an entry): binds
  // the command's parameters to the routine, a motion of the module the table holds for the
  // thread's file (compiled on demand). No module, or no such routine in it, is the scope's fatal
  // internal error at its own lines.
  void BindEntryArguments(CModuleTable& table, const CCommandValue& command, int fileId, int noModuleLine,
                          int noRoutineLine);
  // An action request of category 2 to 22 (but 15, 21, 22) with an empty target.
  virtual void RunRequest(CAction& request);
  // A sub-stage value action (category 15); nothing by default.
  virtual void RunValueAction(const CInstructionRoot& instruction) {}
  // Where this scope's endless-loop report points.
  virtual CEndlessLoopSite GetEndlessLoopSite() = 0;

 private:
  // Counts the calls into the held wait in progress, so that a wait ending itself from inside
  // one is kept until the outermost returns.
  class CWaitCall;
  void PollHeldWait(unsigned ms);

  CScriptThread m_thread;
  CScopeStack m_scopeStack;
  bool m_running = false;
  bool m_sliceOpen = false;
  std::unique_ptr<CWaitActionBase> m_wait;
  int m_waitCallDepth = 0;
  std::vector<std::unique_ptr<CWaitActionBase>> m_endedWaits;
};
