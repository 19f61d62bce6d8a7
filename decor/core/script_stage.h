#pragma once
// CScriptStage: a stage driven by a state machine whose states are integers the derived screen
// chooses. Changing state leaves the old state, may run a labelled entry of the stage script,
// and enters the new state once that entry has finished; a history of states lets a screen go
// back to where it came from. Every game screen derives from it and reacts to entering and
// leaving states. States 0 (after Start) and 1 (a change in progress) are the engine's own.

#include <deque>

#include "decor/core/stage.h"

class CScriptStage : public CStage {
 public:
  CScriptStage(const CFilePath& scriptFile, const CCommandValue& startCommand);

  // ResetState(0), then the stage's activation.
  void Start(CStageManager& manager) override;
  // The stage's update; then a pending change whose entry has finished enters its state.
  void Update(unsigned elapsedMs) override;
  int GetStageKind() const override { return 3; }

  // Enters the routine of the stage script that the command names, with its parameters, and
  // runs it to its first wait: true. False when the stage has no module for its script; a
  // routine the module lacks is an internal error (a stage's compiler mode is above 100).
  virtual bool RunEntry(const CCommandValue& command);
  // The scope's run of one entry of a routine stays callable beside the run of a whole routine.
  using CStage::RunEntry;
  virtual bool RunEntryByName(const std::string& name);
  // The stage's script has stopped.
  virtual bool IsEntryFinished();
  virtual void OnEnterState(int state) = 0;
  virtual void OnLeaveState(int state) = 0;

  void ResetState(int state);
  void EnterState(int state);
  // Leaves the current state and enters the new one; nothing for the current state or while a
  // change is pending. The current state afterwards.
  int ChangeState(int state);
  // The same, running the command's entry between leaving and entering: the state is entered
  // once the entry has finished (at once when it finished in its first run).
  void ChangeStateWithEntry(int state, const CCommandValue& command);
  // ChangeState and ChangeStateWithEntry without their two guards.
  void ForceState(int state);
  void ForceStateWithEntry(int state, const CCommandValue& command);
  // Remembers the current state, then changes with the entry.
  void ChangeStateWithHistory(int state, const CCommandValue& command);
  // Back to the last remembered state (nothing with an empty history or a pending change).
  void ReturnToPreviousState();
  void ReturnToPreviousStateWithEntry(const CCommandValue& command);

  int GetState() const { return m_state; }
  bool IsChangePending() const { return m_changePending; }
  int GetPendingState() const { return m_pendingState; }
  const std::deque<int>& GetHistory() const { return m_history; }

 private:
  // The change itself, once the guards have passed.
  void LeaveAndEnter(int state);
  void LeaveAndEnterWithEntry(int state, const CCommandValue& command);

  int m_state = 0;
  bool m_changePending = false;
  int m_pendingState = 0;
  std::deque<int> m_history;
};
