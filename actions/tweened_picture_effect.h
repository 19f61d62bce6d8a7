#pragma once
// CTweenedPictureEffect: what the picture effects that run on one tween share (Blur,
// MapTransform, Transform): their category and kind, the copies their copy constructors make,
// and the time questions the tween answers. Each draws whatever it likes through any transform
// unless it says otherwise.

#include <memory>

#include "decor/core/action.h"
#include "foundation/easing.h"

template <class Derived, int Kind>
class CTweenedPictureEffect : public CPictureEffect {
 public:
  std::unique_ptr<CInstructionRoot> Clone() const override { return CloneAction(); }
  int GetCategory() const override { return kCategoryPictureEffect; }
  int GetKind() const override { return Kind; }
  void Serialize(CSerialStream&) override {}
  std::unique_ptr<CAction> CloneAction() const override { return Copy(); }
  std::unique_ptr<CPictureEffect> ClonePictureEffect() const override { return Copy(); }

  bool IsRunning() const override { return m_tween.IsRunning(); }
  unsigned GetRestTime() const override { return m_tween.GetRemaining(); }
  bool AcceptsTransform(const CTransform2D&) override { return true; }

 protected:
  // A tween of whole milliseconds; a null easing is linear.
  CTweenedPictureEffect(unsigned timeMs, EaseFunction ease) : m_tween(timeMs, ease, 1) {}
  CTweenedPictureEffect(const CTweenedPictureEffect&) = default;

  CTween m_tween;

 private:
  std::unique_ptr<Derived> Copy() const {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};
