#pragma once
// CButton: the push button behind every choice, menu entry and screen button. It draws nothing
// itself: its script class adds the pictures as children and handles the events the button
// raises by name ("OnButton_Focus", "OnButton_Down", "OnButton_Up", ...). It follows the pointer
// (hovered when the topmost decor under the pointer is the button or one of its children), the
// press button and keys its script context counts as presses, and the keyboard focus; while a
// press is held it may repeat "OnButton_Press" on the engine's clock. Scripts drive it with the
// messages "Enable", "Disable", "ButtonPush", "ButtonDown", "ButtonUp", "ButtonFocus",
// "ButtonUnFocus", "ButtonPressLock", "ButtonPressRelease" and "HoverTest".
//
// Events reach the script only while the button is enabled and its input is not locked; a new
// event cuts the handler of the previous one short. Every press holds one count of the main
// window's pointer capture until the press ends in any way.
//
// The button's machinery is a template over the control class it is built on (CButtonOn), so
// the 3D stage builds its button on its own control; its members are in button_impl.h, included
// only where it is instantiated.

#include <cstdint>

#include "decor/library/controls/control.h"

template <class TControl>
class CButtonOn : public TControl {
 public:
  // pressBegin: milliseconds a press is held before it repeats (0 or less: never); pressCycle:
  // milliseconds between repeats (0 or less: a single repeat). The control is built from
  // controlArgs.
  template <class... TControlArgs>
  CButtonOn(int pressBegin, int pressCycle, TControlArgs... controlArgs)
      : TControl(controlArgs...), m_pressBegin(pressBegin), m_pressCycle(pressCycle) {}
  // The control's settings and the press timing; the state is set by Start.
  CButtonOn(const CButtonOn& other);
  // While started: OnRelease, and a held press gives the capture back.
  ~CButtonOn() override;

  bool IsEnabled() const { return m_enabled; }
  bool IsPressed() const { return m_pressed; }
  bool IsFocused() const { return m_focused; }
  bool IsPressLocked() const { return m_pressLocked; }
  int GetPressBegin() const { return m_pressBegin; }
  int GetPressCycle() const { return m_pressCycle; }

  // ---- Decor operations ----

  // Enabled and idle, the control's start, then "OnButton_Create".
  void Start() override;
  // "OnButton_Destroy", a held press dropped, then the control's stop.
  void Stop() override;
  void ReleaseActions() override;
  void PropagateTransform(const CTransform2D& transform) override;
  void ReceiveMessage(const CVariant& message) override;
  void Suspend() override;
  void Resume() override;
  // The pending hover test (unless the keyboard is in use), the actions, then the repeats.
  void TickContent(unsigned scaledMs) override;
  // After "#Unlock" the hover is tested again at the next tick.
  void OnUnlocked() override { m_hoverPending = true; }

  // ---- CFocusTarget ----

  bool CanFocus() override;
  void SetFocus() override;
  void KillFocus() override;
  // A press key of the button's context presses it; an arrow with a neighbour name moves the
  // focus there (handled even when no control takes it).
  int OnKeyDown(CFocusNavigator& navigator, int virtualKey) override;
  int OnKeyUp(int virtualKey) override;

  // ---- The state machine ----

  void Enable();
  void Disable();
  void Down();
  void Up();
  void Focus();
  void UnFocus();
  void PressLock();
  void PressRelease();
  // Focused when the topmost decor under the pointer is the button or below it, else not.
  void HoverTest();
  // A mouse press (message, or -1 / 1 for a wheel notch up / down) at the picture point: when
  // the context counts it as a press and it lands on the button, Down (and for a wheel notch Up
  // at once when ClicksOnWheel); 1 when it did.
  int PressTest(int message, int x, int y);

 protected:
  // The event hooks, in their fixed order; each raises its event unless said otherwise.
  virtual void OnCreate();
  virtual void OnDestroy();
  // Nothing.
  virtual void OnRelease() {}
  // Nothing ("OnButton_Disable" is raised before).
  virtual void OnDisabled() {}
  virtual void OnEnable();
  virtual void OnFocus();
  virtual void OnUnFocus();
  virtual void OnDown();
  virtual void OnUp();
  virtual void OnPress();
  virtual void OnPressLock();
  virtual void OnPressRelease();

  // A wheel notch the context counts as a press is a whole click; false: it only presses.
  virtual bool ClicksOnWheel() const { return false; }

  void ActivateGroup() override;
  int OnWindowMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                      platform::LPARAM lParam) override;

 private:
  // Passes the event, a command value of that name, to ReceiveMessage.
  void Raise(const char* event);
  // Enabled, input not locked and not press-locked: what most transitions need.
  bool IsOperable() const;
  // Ends a held press without an event, giving the capture back.
  void DropPress();
  // The repeats due since the press began.
  void StepRepeat();
  bool IsNavigatorFocus();

  bool m_enabled = false;
  bool m_pressed = false;
  bool m_focused = false;
  bool m_pressLocked = false;
  bool m_hoverPending = false;
  bool m_inHoverTest = false;
  int m_pressBegin;
  int m_pressCycle;
  uint32_t m_pressTime = 0;
  int m_repeatCount = 0;
  // The wheel's travel short of a whole notch.
  int m_wheelRemainder = 0;
};

// The script's 2D button (kind 3011).
class CButton : public CButtonOn<CControl> {
 public:
  CButton(int x, int y, int orderKey, const CFilePath& scriptFile,
          const CCommandValue& classCommand, bool tabValid, int tabIndex, int pressBegin,
          int pressCycle)
      : CButtonOn(pressBegin, pressCycle, x, y, orderKey, scriptFile, classCommand, tabValid,
                  tabIndex) {}
  CButton(const CButton& other) = default;

  CDecor* Clone() const override;
  int GetKind() const override;
};

extern template class CButtonOn<CControl>;
