#pragma once
// The value actions only a sub-stage takes (the in-game screen hands them to its sub-stages):
// a tween of the sub-stage's animated value (the front layer's opacity), a tween of its shared
// text scale, and a timed switch that holds the sub-stage's script for a time.

#include <memory>

#include "decor/core/sub_stage.h"
#include "foundation/easing.h"

// The tween of the animated value, in the Effect channel as far as waits are concerned.
class CValueTweenAction : public CSubStageValueAction {
 public:
  CValueTweenAction(unsigned timeMs, double target, EaseFunction ease);

  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CValueTweenAction>(*this);
  }
  int GetKind() const override { return kKindValueTween; }
  void Serialize(CSerialStream&) override {}
  bool Begin(CDecor& subStage) override;
  void Step(CDecor& subStage, unsigned elapsedMs) override;
  bool IsRunning() const override { return m_tween.IsRunning(); }
  unsigned GetRestTime() const override { return m_tween.GetRemaining(); }

 protected:
  // The value the tween moves, of the sub-stage.
  virtual double GetValue(CDecor& subStage) const;
  virtual void SetValue(CDecor& subStage, double value) const;

 private:
  double m_start = 0.0;
  double m_target;
  CTween m_tween;
};

// The tween of the shared text scale of the sub-stage's text decors.
class CValueTween2Action : public CValueTweenAction {
 public:
  using CValueTweenAction::CValueTweenAction;

  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CValueTween2Action>(*this);
  }
  int GetKind() const override { return kKindValueTween2; }

 protected:
  double GetValue(CDecor& subStage) const override;
  void SetValue(CDecor& subStage, double value) const override;
};

// Holds the sub-stage's script from Begin until its time has run out (or it is finished at
// once), then lets it go on; it lets go once at the most.
class CTimedSwitchAction : public CSubStageValueAction {
 public:
  explicit CTimedSwitchAction(unsigned timeMs);

  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CTimedSwitchAction>(*this);
  }
  int GetKind() const override { return kKindTimedSwitch; }
  void Serialize(CSerialStream&) override {}
  bool Begin(CDecor& subStage) override;
  void Step(CDecor& subStage, unsigned elapsedMs) override;
  bool IsRunning() const override { return m_tween.IsRunning(); }
  unsigned GetRestTime() const override { return m_tween.GetRemaining(); }
  // Lets the script go on unless it was let go already.
  void FinishSwitch(CDecor& subStage) override;

 private:
  CTween m_tween;
  bool m_released = false;
};
