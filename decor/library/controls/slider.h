#pragma once
// CSlider: an integer value control made of two children its script class builds, a "Bar" and a
// "Head" that moves along it on one axis. The value runs from min to max in multiples of pitch;
// length is the head's travel, in the slider's own units, from min to max. The player changes
// the value by dragging the head, clicking on the bar (landing on multiples of snap when it is
// set), turning the wheel over the slider, the arrow and page keys while it has the focus, and
// scripts do so with the messages "Dec", "Inc", "Down", "Up", "PageUp", "PageDown" and
// "SetHead". The slider raises "OnSlider_*" events to its class; the change events carry the
// slider's name and value and go to the decors its notify pattern names (the slider itself when
// empty).
//
// A pitch of 0 or less counts as 1; with a length of 0 or less the pointer cannot be turned into
// a value, so drags and bar clicks leave it unchanged (their press and release events still
// come).

#include <cstdint>
#include <string>

#include "decor/library/controls/control.h"

// The settings a slider's value follows, in the order Configure takes them.
struct CSliderRange {
  int min = 0;
  int max = 0;
  int init = 0;
  int pitch = 1;
  int page = 0;
  int snap = 0;
  int length = 0;
};

class CSlider : public CControl {
 public:
  // notify: the pattern of the decors told of changes ("" for the slider itself); vertical: the
  // head moves along y; reverse: the wheel and the page keys work the other way round.
  CSlider(int x, int y, int orderKey, const CFilePath& scriptFile,
          const CCommandValue& classCommand, bool tabValid, int tabIndex, const std::string& notify,
          const CSliderRange& range, bool vertical, bool reverse);
  // The control's settings and the slider's; the value and the pointer state are set by Start.
  CSlider(const CSlider& other);
  // While started, a held press gives the pointer capture back.
  ~CSlider() override;

  int GetValue() const { return m_value; }
  const CSliderRange& GetRange() const { return m_range; }
  const std::string& GetNotify() const { return m_notify; }
  bool IsVertical() const { return m_vertical; }
  bool IsReverse() const { return m_reverse; }
  bool IsEnabled() const { return m_enabled; }
  bool IsHeadFocused() const { return m_headFocused; }
  bool IsBarFocused() const { return m_barFocused; }
  bool IsHeadPressed() const { return m_headPressed; }
  bool IsBarPressed() const { return m_barPressed; }

  // Rounds the value to the nearest multiple of pitch (halves up), clamps it to min..max and
  // stores it, then moves the head to it. False, without moving the head, when the value did not
  // change (unless forced), there is no "Head" or the range is empty. Raises no event.
  bool SetValue(int value, bool force);
  // SetValue without force; "OnSlider_Changed" when it changed.
  void ChangeValue(int value);
  // Takes all seven settings, then moves to init whatever the value was.
  void Configure(const CSliderRange& range);
  // The wheel turned by notches (up is positive): one pitch down per notch up, the other way
  // when reversed; "OnSlider_Changed" when the value changed.
  void WheelStep(int notches);

  // ---- Decor operations ----

  CDecor* Clone() const override;
  // Idle, enabled, at init; the control's start, the head placed, then "OnSlider_Create".
  void Start() override;
  // A held press is dropped without an event, then the control's stop.
  void Stop() override;
  void ReleaseActions() override;
  void ReceiveMessage(const CVariant& message) override;
  void Suspend() override;
  void Resume() override;
  int GetKind() const override;
  // The pending hover test (unless the keyboard is in use), then the actions.
  void TickContent(unsigned scaledMs) override;

  // ---- CFocusTarget ----

  bool CanFocus() override;
  void SetFocus() override;
  void KillFocus() override;
  // Arrows with a neighbour name move the focus; the page keys and the arrows along the axis
  // change the value; the context's press keys are swallowed.
  int OnKeyDown(CFocusNavigator& navigator, int virtualKey) override;
  int OnKeyUp(int virtualKey) override { return 0; }

  // The head and the bar take the pointer's hover from the topmost decor under it.
  void HoverTest();
  // A mouse press at the picture point: on the head it starts a drag, on the bar a bar press
  // (the value jumps under the pointer); 1 when it did either.
  int PressTest(int message, int x, int y);

 protected:
  // The event hooks, in their fixed order; each raises its event unless said otherwise.
  virtual void OnCreate();
  // Nothing (called at Stop).
  virtual void OnStopped() {}
  // Nothing ("OnSlider_Disable" is started before).
  virtual void OnDisabled() {}
  virtual void OnEnable();
  virtual void OnBarFocus();
  virtual void OnBarUnFocus();
  virtual void OnBarDown();
  virtual void OnBarUp();
  virtual void OnHeadFocus();
  virtual void OnHeadUnFocus();
  virtual void OnHeadDown();
  virtual void OnHeadUp();
  // These two carry "name" and "value" to the notify pattern.
  virtual void OnChanged();
  virtual void OnChangedByControl();

  void ActivateGroup() override;
  int OnWindowMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                      platform::LPARAM lParam) override;

 private:
  void Raise(const char* event);
  // A change event with the slider's name and value, sent to the notify pattern.
  void Notify(const char* event);
  // The pitch quantising values: at least 1.
  int Pitch() const;
  // The nearest multiple of pitch (halves up), clamped to min..max.
  int Quantize(int64_t value) const;
  // Puts the head at the value's place on the axis; false without "Head" or range.
  bool PlaceHead();
  // SetValue without force, then "OnSlider_Changed" when it changed.
  void StepBy(int64_t delta);
  // The point of the picture in the slider's child space.
  void PictureToLocal(double& x, double& y);
  // The pointer's place on the axis in the slider's child space.
  double PointerAlongAxis();
  // The value under an axis position; false when the length gives no mapping.
  bool ValueAt(double along, int64_t& value) const;
  // Moves to the value of the pointer (minus the grab offset when the head is held).
  void DragHead();
  // Moves to the value under the pointer, landing on multiples of snap.
  void ClickBar();
  // Stores a value the pointer chose; ChangedByControl then Changed when it changed.
  void TakePointerValue(int64_t value);
  void PressHead(int x, int y);
  void PressBar();
  void EndHeadDrag();
  void EndBarPress();
  // Ends a held press without an event, giving the capture back.
  void DropPresses();
  // Enabled, effectively visible and input not locked: what the pointer's events need.
  bool TakesPointer();
  void Enable();
  void Disable();

  std::string m_notify;
  CSliderRange m_range;
  bool m_vertical;
  bool m_reverse;
  int m_value = 0;
  bool m_enabled = false;
  bool m_headPressed = false;
  bool m_barPressed = false;
  bool m_headFocused = false;
  bool m_barFocused = false;
  double m_grabX = 0.0;
  double m_grabY = 0.0;
  bool m_hoverPending = false;
  bool m_inHoverTest = false;
  // The wheel's travel short of a whole notch.
  int m_wheelRemainder = 0;
};
