#pragma once
// The waits on decor actions, sound actions and time that the script's WaitDecor and Wait
// commands build.
//
// CWaitDecorAction holds a script until no decor its path list names runs an action of its
// channel (1 All ... 7 Tempo). It sleeps the script thread for the longest rest time it finds;
// an action end seen meanwhile (a replaced action ends early) makes it look again. An endless
// action holds the context itself until the decors are idle.
//
// CWaitSoundAction holds a script while CStageSound::IsBusy says the sound channels its list
// names still run a sound action of its kind (1 All, 2 Play, 3 Volume, 4 Pan, 5 Frequency).
//
// CWaitAction holds a script at least its time (counted from Begin), then until its decor part
// and its sound part (CStageSound::IsBusy and GetRestTime) are idle. With no part it ends at once.

#include <memory>
#include <string>

#include "script/compiler/wait_action.h"

class CExecutionContext;

class CWaitDecorAction : public CWaitActionBase {
 public:
  CWaitDecorAction(std::string targets, int channel);

  int GetKind() const override { return kKindWaitDecorAction; }
  std::unique_ptr<CWaitActionBase> CloneWait() const override {
    return std::make_unique<CWaitDecorAction>(*this);
  }
  void Begin(CExecutionContext& context) override;
  // Lets the context run again when the wait held it for an endless action.
  void End() override;
  void Poll(unsigned elapsedMs) override;
  void OnActionEnd(int channel) override;

  const std::string& GetTargets() const { return m_targets; }
  int GetChannel() const { return m_channel; }

 private:
  void Rearm();

  std::string m_targets;
  int m_channel;
  CExecutionContext* m_context = nullptr;
  bool m_endSeen = false;
  // The wait cleared the context's running flag itself (an endless action).
  bool m_holding = false;
};

class CWaitAction : public CWaitActionBase {
 public:
  explicit CWaitAction(const CWaitParts& parts);

  int GetKind() const override { return kKindWaitAction; }
  std::unique_ptr<CWaitActionBase> CloneWait() const override {
    return std::make_unique<CWaitAction>(*this);
  }
  void Begin(CExecutionContext& context) override;
  void End() override;
  void Poll(unsigned elapsedMs) override;
  // Counts only while the decor part is on.
  void OnActionEnd(int channel) override;

  const CWaitParts& GetParts() const { return m_parts; }

 private:
  void Rearm();
  bool IsDecorOrSoundBusy();

  CWaitParts m_parts;
  CExecutionContext* m_context = nullptr;
  bool m_begun = false;
  bool m_endSeen = false;
  unsigned m_elapsed = 0;
};

class CWaitSoundAction : public CWaitActionBase {
 public:
  CWaitSoundAction(std::string targets, int soundAction);

  int GetKind() const override { return kKindWaitSoundAction; }
  std::unique_ptr<CWaitActionBase> CloneWait() const override {
    return std::make_unique<CWaitSoundAction>(m_targets, m_soundAction);
  }
  // Announces the channels to the context, then polls.
  void Begin(CExecutionContext& context) override;
  // Lets the script run again.
  void End() override;
  void Poll(unsigned elapsedMs) override;
  void OnActionEnd(int channel) override {}

  const std::string& GetTargets() const { return m_targets; }
  int GetSoundAction() const { return m_soundAction; }

 private:
  std::string m_targets;
  int m_soundAction;
  CExecutionContext* m_context = nullptr;
};
