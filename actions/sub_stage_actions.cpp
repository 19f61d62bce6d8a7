/*
 * Moves one number of a sub-stage over time, or stops its script for a time. Begin reads the start
 * value or stops the script, and each Step advances the tween and acts on the result. Both value
 * tweens share that path and differ only in the accessor pair.
 */
#include "actions/sub_stage_actions.h"

#include "decor/core/shared_text_scale.h"

namespace {

// The decor these actions are given is always the sub-stage that took them.
CSubStage& SubStageOf(CDecor& decor) { return static_cast<CSubStage&>(decor); }

}  // namespace

CValueTweenAction::CValueTweenAction(unsigned timeMs, double target, EaseFunction ease)
    : m_target(target), m_tween(timeMs, ease, 1) {}

bool CValueTweenAction::Begin(CDecor& subStage) {
  // Read here and not at construction, so the tween sets out from whatever value the sub-stage has
  // by then.
  m_start = GetValue(subStage);
  return true;
}

void CValueTweenAction::Step(CDecor& subStage, unsigned elapsedMs) {
  m_tween.Advance(elapsedMs);
  SetValue(subStage, m_tween.InterpolateReal(m_start, m_target));
}

double CValueTweenAction::GetValue(CDecor& subStage) const {
  return SubStageOf(subStage).GetAnimatedValue();
}

void CValueTweenAction::SetValue(CDecor& subStage, double value) const {
  SubStageOf(subStage).SetAnimatedValue(value);
}

double CValueTween2Action::GetValue(CDecor& subStage) const {
  return SubStageOf(subStage).GetSharedTextScale()->Get();
}

void CValueTween2Action::SetValue(CDecor& subStage, double value) const {
  SubStageOf(subStage).GetSharedTextScale()->Set(value);
}

CTimedSwitchAction::CTimedSwitchAction(unsigned timeMs) : m_tween(timeMs, nullptr, 1) {}

bool CTimedSwitchAction::Begin(CDecor& subStage) {
  SubStageOf(subStage).SetRunning(false);
  m_released = false;
  return true;
}

void CTimedSwitchAction::Step(CDecor& subStage, unsigned elapsedMs) {
  m_tween.Advance(elapsedMs);
  if (!m_tween.IsRunning()) FinishSwitch(subStage);
}

void CTimedSwitchAction::FinishSwitch(CDecor& subStage) {
  // Both Step and outside callers can end the switch; the flag keeps a second call from restarting
  // a script that was stopped again since.
  if (m_released) return;
  SubStageOf(subStage).SetRunning(true);
  m_released = true;
}
