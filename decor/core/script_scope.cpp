/*
 * Keeps the execution state of one script and carries out what its instructions ask. RunTimeSlice
 * drives the thread, and RunOtherInstruction sorts instructions by category: to a higher layer, a
 * targeted decor, the held wait, the stage context or the scope's own root decor. Waits can call
 * back into the scope, so a call depth guards their lifetime; nested expressions are kept apart by
 * evaluation levels. During a struct method, m_currentObject and m_currentClass name its instance
 * and class, and the lookups search them ahead of the running module.
 */
#include "decor/core/script_scope.h"

#include "decor/core/action.h"
#include "decor/core/decor.h"
#include "script/compiler/code_block.h"
#include "script/compiler/module_cache.h"
#include "script/compiler/module_scope.h"
#include "script/compiler/statement_instructions.h"
#include "script/values/eval_context.h"
#include "script/values/native_function.h"
#include "script/values/script_errors.h"

namespace {

bool IsActionCategory(int category) {
  // Both range tests depend on the order of the category constants, so a new category must be
  // placed inside the right range.
  return category >= kCategoryApplyAtOnce && category <= kCategoryLastAction;
}

// The categories the engine's scopes run or drop themselves; a higher layer owns the others.
bool IsEngineCategory(int category) {
  return category >= kCategoryLoopMarker && category <= kCategoryFlow;
}

// Actions are requests: decors never change them, they run copies of their own. Code blocks hand
// out their instructions read-only, and the decor interface takes requests as they are.
CAction& AsRequest(const CInstructionRoot* instruction) {
  // The downcast is unchecked; callers must have tested IsActionCategory first.
  return const_cast<CAction&>(*static_cast<const CAction*>(instruction));
}

// Counts an evaluation in progress for its duration.
class CEvaluationDepth {
 public:
  explicit CEvaluationDepth(size_t& depth) : m_depth(depth) { ++m_depth; }
  // Counting down in the destructor restores the depth even when an exception leaves the
  // evaluation.
  ~CEvaluationDepth() { --m_depth; }
  CEvaluationDepth(const CEvaluationDepth&) = delete;
  CEvaluationDepth& operator=(const CEvaluationDepth&) = delete;

 private:
  size_t& m_depth;
};

}  // namespace

// Brackets each call into a wait, because the wait may end itself through the scope while its own
// method is still running. Example: a poll raises the depth to 1 and the wait calls EndWait, whose
// bracket goes to 2 and back to 1; the wait is then parked in m_endedWaits and destroyed when the
// poll returns and the depth reaches 0.
class CScriptScope::CWaitCall {
 public:
  explicit CWaitCall(CScriptScope& scope) : m_scope(scope) { ++m_scope.m_waitCallDepth; }
  ~CWaitCall() {
    if (--m_scope.m_waitCallDepth == 0) m_scope.m_endedWaits.clear();
  }
  CWaitCall(const CWaitCall&) = delete;
  CWaitCall& operator=(const CWaitCall&) = delete;

 private:
  CScriptScope& m_scope;
};

// Context and scratch value of one evaluation level; an expression evaluated while another is in
// progress needs its own, or it would overwrite the outer result.
struct CScriptScope::CEvaluationLevel {
  explicit CEvaluationLevel(CScriptScope& scope) : context(&scope, &scope) {}
  CEvalContext context;
  CVariant scratch;
};

CScriptScope::CScriptScope() { CountChanges(this, m_thread.GetChangeCount()); }

CScriptScope::~CScriptScope() = default;

// A held wait is left alone here; ending it is the task of EndWait.
void CScriptScope::StopScript() {
  m_thread.Reset();
  m_scopeStack.Clear();
  m_running = false;
}

void CScriptScope::SetRunning(bool running) {
  // Cleared for either value. This is the thread's own wait, separate from the object in m_wait,
  // which is why StartScriptAt calls EndWait as well.
  m_thread.ClearWait();
  m_running = running;
}

void CScriptScope::EndWait() {
  if (!m_wait) return;
  // Taken out of m_wait before End runs, so a nested EndWait finds nothing to do, and a new wait
  // set by the callback is not destroyed with this one.
  std::unique_ptr<CWaitActionBase> ending = std::move(m_wait);
  {
    CWaitCall call(*this);
    ending->End();
  }
  // A depth above 0 means that a method of some wait, perhaps this one, is still on the call
  // stack, so destruction is put off. At 0 the wait is destroyed on return.
  if (m_waitCallDepth > 0) m_endedWaits.push_back(std::move(ending));
}

void CScriptScope::RunOtherInstruction(const std::string& target,
                                       const CInstructionRoot* instruction) {
  const int category = instruction->GetCategory();
  if (!IsEngineCategory(category)) {
    RunHigherLayerInstruction(*instruction);
    return;
  }
  if (!target.empty()) {
    CDecor* root = GetRootDecor();
    // With a target, only actions go on, to the root decor along with the target's name. Other
    // instructions, and actions in a scope without root decor, are dropped.
    if (root != nullptr && IsActionCategory(category))
      root->RunActionOn(target, AsRequest(instruction));
    return;
  }
  // Statements and flow instructions without a target were run by RunInstruction.
  switch (category) {
    case kCategoryWaitAction: {
      EndWait();
      // The instruction in the code block is read-only and may run many times, so the state of the
      // wait lives in a copy.
      m_wait = static_cast<const CWaitActionBase*>(instruction)->CloneWait();
      // Begin may end the wait at once and so empty or replace m_wait. The plain pointer is taken
      // beforehand, and the bracket keeps the object alive until Begin returns.
      CWaitActionBase* wait = m_wait.get();
      CWaitCall call(*this);
      wait->Begin(*this);
      return;
    }
    case kCategorySubStageValue: RunValueAction(*instruction); return;
    case kCategoryFirstStageAction:
    case kCategoryLastAction: {
      CExecutionContext* stage = GetStageContext();
      // The comparison with this keeps a stage's own context from handing the instruction to
      // itself without end.
      if (stage != nullptr && stage != this) stage->ExecuteInstruction(instruction);
      return;
    }
    default:
      if (IsActionCategory(category)) RunRequest(AsRequest(instruction));
      return;
  }
}

void CScriptScope::NotifyWait(int channel) {
  if (!m_wait) return;
  CWaitCall call(*this);
  m_wait->OnActionEnd(channel);
}

CQuietEntryRunner CScriptScope::GetQuietEntryRunner() {
  return CQuietEntryRunner{*this, CurrentEvaluationLevel().context, m_localsMemo};
}

void CScriptScope::RunTimeSlice(unsigned elapsedMs) {
  // Set before the run, not after it, so that whatever the script does to the flag during the
  // slice stands.
  m_sliceOpen = true;
  RunScriptSlice(m_thread, *this, elapsedMs, GetEndlessLoopSite());
}

void CScriptScope::PollHeldWait(unsigned ms) {
  CWaitCall call(*this);
  // A wait must be held: unlike NotifyWait, this does not test for one.
  m_wait->Poll(ms);
}

CScriptScope::CEvaluationLevel& CScriptScope::AddEvaluationLevel() {
  CEvaluationLevel& level =
      *m_evaluationLevels.emplace_back(std::make_unique<CEvaluationLevel>(*this));
  const CEndlessLoopSite noValue = GetNoValueSite();
  AddHeldLevel(CHeldEvaluations{&level.context, &level.scratch, noValue.fileId, noValue.line,
                                &m_scopeStack});
  return level;
}

CVariant CScriptScope::EvaluateIn(const CExpression& expression, int fileId, int line) {
  CVariant scratch;
  const CVariant& value = EvaluateAt(expression, scratch, fileId, line);
  // The value may lie in a variable's storage; the copy gives the caller a result that later
  // changes to the variable do not reach.
  CopyVariant(value, scratch);
  return scratch;
}

const CVariant& CScriptScope::EvaluateValueIn(const CExpression& expression, int fileId, int line) {
  return EvaluateAt(expression, CurrentEvaluationLevel().scratch, fileId, line);
}

const CVariant& CScriptScope::EvaluateAt(const CExpression& expression, CVariant& scratch,
                                         int fileId, int line) {
  // Chosen before the depth is raised, as EvaluateValueIn chooses its scratch value, so both come
  // from the same level.
  CEvalContext& context = CurrentEvaluationLevel().context;
  const CEvaluationDepth depth(m_evaluationDepth);
  const CVariant& value = context.EvaluateValue(expression, scratch);
  // An unknown kind means the expression gave no value. That is fatal at the caller's error
  // position, so callers need not test for it.
  if (value.GetKind() == kKindUnknown) RaiseScriptInternalError(fileId, line);
  return value;
}

void CScriptScope::RunRequest(CAction& request) {
  if (CDecor* root = GetRootDecor()) root->RunAction(request);
}

void CScriptScope::BindEntryArguments(CModuleTable& table, const CCommandValue& command, int fileId,
                                      int noModuleLine, int noRoutineLine) {
  // File and label come from the thread, so the call must be placed there before its arguments are
  // bound.
  const CFilePath file = m_thread.GetCurrentFile();
  table.GetModule(file);
  const CScriptModule* module = table.Find(file);
  if (module == nullptr) RaiseScriptInternalError(fileId, noModuleLine);
  const CCodeBlock* routine = module->GetGlobalScope().GetMethod(m_thread.GetCurrentLabel());
  if (routine == nullptr) RaiseScriptInternalError(fileId, noRoutineLine);
  routine->BindArguments(*this, command);
}

// ---- Lookups over a module table ----

CScriptModule* CScriptScope::RunningModule(const CModuleTable& table) {
  if (m_thread.IsStopped()) return nullptr;
  // A module the thread has already resolved saves the search in the table. A call placed with a
  // label alone has an empty file name and, if nothing is resolved, gives null.
  if (CScriptModule* resolved = m_thread.GetCurrentModule()) return resolved;
  const CFilePath file = m_thread.GetCurrentFile();
  return file.GetRawName().empty() ? nullptr : table.Find(file);
}

CVariable* CScriptScope::FindScriptVariable(const CModuleTable& table, int symbol,
                                            const std::string& name) {
  // In a struct method the members of the instance hide module globals of the same name.
  if (m_currentObject != nullptr) {
    if (CVariable* member = m_currentObject->Find(symbol, name)) return member;
  }
  CScriptModule* module = RunningModule(table);
  return module != nullptr ? module->GetGlobalScope().GetVariables().Find(symbol, name) : nullptr;
}

const CCodeBlock* CScriptScope::FindScriptFunction(const CModuleTable& table,
                                                   const std::string& name) {
  if (m_currentClass != nullptr) {
    if (const CCodeBlock* method = m_currentClass->FindFunction(name)) return method;
  }
  CScriptModule* module = RunningModule(table);
  return module != nullptr ? module->GetGlobalScope().FindFunction(name) : nullptr;
}

bool CScriptScope::GetScriptFunctionType(const CModuleTable& table, CScriptType& result,
                                         const std::string& name,
                                         const std::vector<CScriptType>& argumentTypes) {
  if (m_currentClass != nullptr) {
    if (const CCodeBlock* method = m_currentClass->FindFunction(name)) {
      // A class method gives its declared type without a look at the arguments, whereas a module
      // function checks them below.
      result = method->GetResultType();
      return true;
    }
  }
  if (CScriptModule* module = RunningModule(table)) {
    if (const CCodeBlock* function = module->GetGlobalScope().FindFunction(name)) {
      result = function->CheckArguments(argumentTypes);
      return true;
    }
  }
  // The result is untouched here, which leaves the caller free to search elsewhere.
  return false;
}

const CHeldEvaluations* CScriptScope::HoldNewEvaluations() {
  // Called for its effect only: it provides the level that the next line returns.
  CurrentEvaluationLevel();
  return HoldRecordedLevel();
}

CVariant& CScriptScope::CallScriptFunction(CVariant& result, const CCodeBlock& function,
                                           const CFunctionCall& call) {
  // The result is written only after the function has ended, so a result variable that the
  // function also reads keeps its old value while it runs.
  CVariant value = function.CallSynchronously(*this, call.GetArguments());
  result.Swap(value);
  return result;
}

bool CScriptScope::TryCallScriptFirst(const CModuleTable& table, CVariant& result,
                                      const std::string& name, const CNativeFunction* builtin,
                                      std::span<CVariant> arguments, CCallTarget* target) {
  // The search depends on the running class and module, and holds while the table's stamp does.
  const CScriptModule* module = RunningModule(table);
  const void* moduleScope = module != nullptr ? &module->GetGlobalScope() : nullptr;
  // A kept function counts only for the same class, module scope and stamp. If it was kept at
  // stamp 4 and the table is now at 5, Find gives null and the search is made again.
  const CCodeBlock* function = target != nullptr
                                   ? static_cast<const CCodeBlock*>(target->Find(
                                         m_currentClass, moduleScope, table.GetStamp()))
                                   : nullptr;
  if (function == nullptr) {
    function = FindScriptFunction(table, name);
    if (function == nullptr) {
      // Script functions are tried first and so hide a built-in one of the same name.
      return CFunctionLookup::TryCallFunction(result, name, builtin, arguments, target);
    }
    if (target != nullptr) target->Keep(m_currentClass, moduleScope, table.GetStamp(), function);
  }
  if (target != nullptr) KeepCounts(*target, table.GetStampLocation());
  function->CallInPlace(*this, arguments, result);
  return true;
}

CVariant& CScriptScope::CallScriptMethod(const CModuleTable& table, CVariant& result,
                                         CVariableMap* members, const std::string& className,
                                         const CFunctionCall& call, int fileId, int noClassLine,
                                         int noMethodLine) {
  // The instance and class of the caller come back however the method ends.
  struct CKeep {
    CScriptScope& scope;
    CVariableMap* object;
    CModuleScope* scopeClass;
    ~CKeep() {
      scope.m_currentObject = object;
      scope.m_currentClass = scopeClass;
      // Lookups depend on the current class, so each change of it is noted, on the way back as
      // well as on entry.
      scope.NoteClassChange();
    }
  } keep{*this, m_currentObject, m_currentClass};
  m_currentObject = members;
  CScriptModule* module = RunningModule(table);
  CModuleScope* scopeClass = module != nullptr ? module->FindStruct(className) : nullptr;
  if (scopeClass == nullptr) RaiseScriptInternalError(fileId, noClassLine);
  m_currentClass = scopeClass;
  NoteClassChange();
  // Only the struct's own scope is searched; a module function of the same name does not stand in
  // for a missing method.
  const CCodeBlock* method = scopeClass->FindFunction(call.GetName());
  if (method == nullptr) RaiseScriptInternalError(fileId, noMethodLine);
  return CallScriptFunction(result, *method, call);
}
