/*
 * Drives a screen's integer state machine on top of the stage's script. A change reports the old
 * state as left, may start a routine of the stage script, and then enters the new state: at once
 * when the routine has already finished, otherwise from a later Update that finds the script
 * stopped. Between leaving and entering, m_state holds 1, and while m_changePending is set the
 * guarded changes do nothing.
 */
#include "decor/core/script_stage.h"

#include "script/values/script_errors.h"

namespace {

constexpr int kScriptStageFileId = 20543;
constexpr int kLineNoEntry = 290;
// The compiler mode above which a missing entry is an error rather than a refusal.
constexpr int kStrictEntryMode = 100;
// The state a stage is in while a change runs.
constexpr int kChangingState = 1;

}  // namespace

CScriptStage::CScriptStage(const CFilePath& scriptFile, const CCommandValue& startCommand)
    : CStage(scriptFile, startCommand) {}

void CScriptStage::Start(CStageManager& manager) {
  // This must come before the base start, which may run the start script and call Update(0), and
  // that reads m_changePending.
  ResetState(0);
  CStage::Start(manager);
}

void CScriptStage::Update(unsigned elapsedMs) {
  CStage::Update(elapsedMs);
  if (m_changePending && IsEntryFinished()) {
    // The flag is cleared first, so OnEnterState can request a further change; the guarded changes
    // would refuse it otherwise.
    m_changePending = false;
    EnterState(m_pendingState);
  }
}

bool CScriptStage::RunEntry(const CCommandValue& command) {
  CScriptModule* module = GetModuleTable()->Find(GetScriptFile());
  if (module == nullptr) return false;
  if (module->GetGlobalScope().HasMethod(command.GetName())) {
    CallEntry(GetScriptFile(), command);
    // A slice of 0 ms runs the routine up to its first wait, so the caller can ask at once whether
    // it has finished.
    RunTimeSlice(0);
    return true;
  }
  if (GetCompilerMode() > kStrictEntryMode)
    RaiseScriptInternalError(kScriptStageFileId, kLineNoEntry);
  return false;
}

bool CScriptStage::RunEntryByName(const std::string& name) { return RunEntry(CCommandValue(name)); }

bool CScriptStage::IsEntryFinished() { return GetScriptThread()->IsStopped(); }

void CScriptStage::ResetState(int state) {
  m_state = state;
  m_pendingState = 0;
  m_changePending = false;
  m_history.clear();
}

void CScriptStage::EnterState(int state) {
  m_state = state;
  m_pendingState = 0;
  OnEnterState(state);
}

void CScriptStage::LeaveAndEnter(int state) {
  const int old = m_state;
  m_state = kChangingState;
  m_changePending = false;
  OnLeaveState(old);
  EnterState(state);
}

void CScriptStage::LeaveAndEnterWithEntry(int state, const CCommandValue& command) {
  const int old = m_state;
  m_state = kChangingState;
  OnLeaveState(old);
  if (!command.GetName().empty() && RunEntry(command)) {
    if (IsEntryFinished()) {
      m_changePending = false;
      EnterState(state);
    } else {
      m_pendingState = state;
      m_changePending = true;
    }
    return;
  }
  m_changePending = false;
  EnterState(state);
}

int CScriptStage::ChangeState(int state) {
  if (state != m_state && !m_changePending) LeaveAndEnter(state);
  // OnEnterState may itself change the state, so this can differ from the requested one.
  return m_state;
}

void CScriptStage::ChangeStateWithEntry(int state, const CCommandValue& command) {
  if (state != m_state && !m_changePending) LeaveAndEnterWithEntry(state, command);
}

void CScriptStage::ForceState(int state) { LeaveAndEnter(state); }

void CScriptStage::ForceStateWithEntry(int state, const CCommandValue& command) {
  LeaveAndEnterWithEntry(state, command);
}

void CScriptStage::ChangeStateWithHistory(int state, const CCommandValue& command) {
  // The guards of ChangeStateWithEntry are repeated here so that a refused change leaves no entry
  // in the history. Going from state 2 to 5 pushes 2, and a later return pops 2 and enters it.
  if (state == m_state || m_changePending) return;
  m_history.push_back(m_state);
  ChangeStateWithEntry(state, command);
}

void CScriptStage::ReturnToPreviousState() {
  if (m_history.empty() || m_changePending) return;
  const int state = m_history.back();
  m_history.pop_back();
  ChangeState(state);
}

void CScriptStage::ReturnToPreviousStateWithEntry(const CCommandValue& command) {
  if (m_history.empty() || m_changePending) return;
  const int state = m_history.back();
  m_history.pop_back();
  ChangeStateWithEntry(state, command);
}
