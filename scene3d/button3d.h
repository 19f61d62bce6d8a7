#pragma once
// The controls of the 3D stage. C3DControl (kind 2012, abstract) makes a 3D script object take
// part in its stage's keyboard focus navigation and control groups, as the 2D control does; it
// stands for the navigation at the projected origin of its renderer node. C3DButton (kind 2013)
// is the clickable 3D decor built on it, with the 2D button's states, events and messages. It
// draws nothing itself: what it looks like comes from its 3D children, and it counts as under
// the pointer when the stage's hit test finds one of its descendants' models on top there.
//
// Beyond the 2D button: a wheel notch its context counts as a press is a whole click (Down, then
// Up at once), and a button resumed while it has the focus takes the navigator's focus again.

#include "decor/library/controls/button.h"
#include "scene3d/object3d.h"

class C3DControl : public CControlOn<C3DConfigObject> {
 public:
  C3DControl(const CFilePath& scriptFile, const CCommandValue& classCommand, bool tabValid,
             int tabIndex)
      : CControlOn(tabValid, tabIndex, scriptFile, classCommand) {}
  C3DControl(const C3DControl& other) = default;

  int GetKind() const override;
  // The screen point of the node's projected origin; (0, 0) without node.
  void GetFocusPosition(double& x, double& y) override;
};

class C3DButton : public CButtonOn<C3DControl> {
 public:
  // The Create3DButton command's button: focusable, first in tab order, repeating after 500 ms
  // every 100 ms.
  static constexpr int kPressBegin = 500;
  static constexpr int kPressCycle = 100;

  C3DButton(const CFilePath& scriptFile, const CCommandValue& classCommand, bool tabValid,
            int tabIndex, int pressBegin, int pressCycle)
      : CButtonOn(pressBegin, pressCycle, scriptFile, classCommand, tabValid, tabIndex) {}
  C3DButton(const C3DButton& other) = default;

  CDecor* Clone() const override;
  int GetKind() const override;
  // A hover re-test is due; a focused button takes the navigator's focus again; then the
  // control's resume.
  void Resume() override;

 protected:
  bool ClicksOnWheel() const override { return true; }
};

extern template class CControlOn<C3DConfigObject>;
extern template class CButtonOn<C3DControl>;
