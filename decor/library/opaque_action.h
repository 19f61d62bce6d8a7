#pragma once
// COpaqueAction: the opacity tween of the Opaque channel. It fades a decor from the opacity it
// has when the action begins to a target given as a percent (absolute, or added to the start
// when relative), or keeps it ("Intact") while still occupying the channel for its time. One of
// 0 ms sets the end value as the decor takes it and leaves nothing running.
//
// The Create commands build one to give a new decor an "alpha" other than 100 %; the extended
// button fades its state pictures with them; the game screens fade with them.

#include <memory>

#include "decor/core/action.h"
#include "foundation/easing.h"
#include "script/values/variant.h"

inline constexpr int kKindOpaqueAction = 40013;

class COpaqueAction : public CAction {
 public:
  // alpha is a fraction (1.0 = opaque), kept as the percent alpha x 100. A null easing is
  // linear.
  COpaqueAction(unsigned timeMs, double alpha, bool relative, EaseFunction ease);
  // The target as the script gave it: a percent or "Intact" (checked when the action begins).
  COpaqueAction(unsigned timeMs, EaseFunction ease, const CVariant& alpha, bool relative);

  std::unique_ptr<CInstructionRoot> Clone() const override { return CloneAction(); }
  int GetCategory() const override { return kCategoryOpacity; }
  int GetKind() const override { return kKindOpaqueAction; }
  void Serialize(CSerialStream&) override {}
  // A copy with the tween's elapsed time.
  std::unique_ptr<CAction> CloneAction() const override {
    return std::make_unique<COpaqueAction>(*this);
  }
  // Reads the decor's opacity and works out the end; a target of another kind, or a word other
  // than "Intact", is an internal error.
  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;
  bool IsRunning() const override { return m_tween.IsRunning(); }
  unsigned GetRestTime() const override { return m_tween.GetRemaining(); }

  double GetEndOpacity() const { return m_end; }

 private:
  // What every step reads first, the target only Begin reads after.
  CTween m_tween;
  double m_start = 0.0;
  double m_end = 0.0;
  CVariant m_target;
  bool m_relative;
};
