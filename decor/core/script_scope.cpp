#include "decor/core/script_scope.h"

#include "decor/core/action.h"
#include "decor/core/decor.h"
#include "script/compiler/code_block.h"
#include "script/compiler/module_cache.h"
#include "script/compiler/statement_instructions.h"
#include "script/values/eval_context.h"
#include "script/values/script_errors.h"

namespace {

bool IsActionCategory(int category) { return category >= kCategoryApplyAtOnce && category <= kCategoryLastAction; }

// Actions are requests: decors never change them, they run copies of their own. Code blocks hand
// out their instructions read-only, and the decor interface takes requests as they are.
CAction& AsRequest(const CInstructionRoot* instruction) {
  return const_cast<CAction&>(*static_cast<const CAction*>(instruction));
}

}  // namespace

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

CScriptScope::CScriptScope() = default;

CScriptScope::~CScriptScope() = default;

void CScriptScope::StopScript() {
  m_thread.Reset();
  m_scopeStack.Clear();
  m_running = false;
}

void CScriptScope::SetRunning(bool running) {
  m_thread.ClearWait();
  m_running = running;
}

void CScriptScope::EndWait() {
  if (!m_wait) return;
  std::unique_ptr<CWaitActionBase> ending = std::move(m_wait);
  {
    CWaitCall call(*this);
    ending->End();
  }
  if (m_waitCallDepth > 0) m_endedWaits.push_back(std::move(ending));
}

void CScriptScope::RunInstruction(const std::string& target, const CInstructionRoot* instruction) {
  const int category = instruction->GetCategory();
  if (!target.empty()) {
    CDecor* root = GetRootDecor();
    if (root != nullptr && IsActionCategory(category)) root->RunActionOn(target, AsRequest(instruction));
    return;
  }
  switch (category) {
    case kCategoryStatement:
      static_cast<const CInstruction*>(instruction)->Execute(*this);
      return;
    case kCategoryFlow:
      static_cast<const CFlowInstruction*>(instruction)->Execute(m_thread);
      return;
    case kCategoryWaitAction: {
      EndWait();
      m_wait = static_cast<const CWaitActionBase*>(instruction)->CloneWait();
      CWaitActionBase* wait = m_wait.get();
      CWaitCall call(*this);
      wait->Begin(*this);
      return;
    }
    case kCategorySubStageValue:
      RunValueAction(*instruction);
      return;
    case kCategoryFirstStageAction:
    case kCategoryLastAction: {
      CExecutionContext* stage = GetStageContext();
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

void CScriptScope::RunTimeSlice(unsigned elapsedMs) {
  m_sliceOpen = true;
  RunScriptSlice(m_thread, *this, elapsedMs, GetEndlessLoopSite());
}

void CScriptScope::PollHeldWait(unsigned ms) {
  CWaitCall call(*this);
  m_wait->Poll(ms);
}

CVariant CScriptScope::EvaluateIn(const CExpression& expression, int fileId, int line) {
  CEvalContext context(this, this);
  CVariant result;
  context.Evaluate(result, expression);
  if (result.GetKind() == kKindUnknown) RaiseScriptInternalError(fileId, line);
  return result;
}

void CScriptScope::RunRequest(CAction& request) {
  if (CDecor* root = GetRootDecor()) root->RunAction(request);
}

void CScriptScope::BindEntryArguments(CModuleTable& table, const CCommandValue& command, int fileId,
                                      int noModuleLine, int noRoutineLine) {
  const CFilePath file = m_thread.GetCurrentFile();
  table.GetModule(file);
  const CScriptModule* module = table.Find(file);
  if (module == nullptr) RaiseScriptInternalError(fileId, noModuleLine);
  const CCodeBlock* routine = module->GetGlobalScope().GetMethod(m_thread.GetCurrentLabel());
  if (routine == nullptr) RaiseScriptInternalError(fileId, noRoutineLine);
  routine->BindArguments(*this, command);
}
