#pragma once
// CFocusNavigator: the keyboard focus among the controls of one stage. Every control registers
// its focus target here in tab order; the stage attaches the navigator to its own listener chain
// when it activates, remembers the focused control's path before it calls or jumps to another
// stage and gives the focus back when a called stage returns, and detaches the navigator at
// shut-down.
//
// Keys reach the navigator as the key filter's private messages (press, repeat, release). A key
// goes to the focused control first; what it leaves, the navigator uses: Tab and Shift+Tab walk
// the tab order (wrapping), the arrows move to the nearest control in their direction. Scripts
// and the controls' arrow neighbours move the focus by name through SetFocus. The release that
// ends a hold goes to each control that took a press of it, wherever the focus went meanwhile
// (a press that opens a question moves it): a control never stays pressed by a key it took.

#include <list>
#include <string>
#include <vector>

#include "platform/message_listener.h"

class CDecor;
class CFocusNavigator;
class CStageShell;

// What a control offers the navigator.
class CFocusTarget {
 public:
  // The position in the tab order.
  virtual int GetTabIndex() = 0;
  // The control's full path under its stage's root decor.
  virtual std::string GetFocusPath() = 0;
  // The control is visible, enabled and accepts the focus now.
  virtual bool CanFocus() = 0;
  // The screen position of the control's local origin (y grows downward).
  virtual void GetFocusPosition(double& x, double& y) = 0;
  // The control takes or loses the focus and raises its event; nothing when it already has or
  // lacks it.
  virtual void SetFocus() = 0;
  virtual void KillFocus() = 0;
  // A key pressed (or repeated) and released while the control has the focus; nonzero when the
  // control used it.
  virtual int OnKeyDown(CFocusNavigator& navigator, int virtualKey) = 0;
  virtual int OnKeyUp(int virtualKey) = 0;

 protected:
  ~CFocusTarget() = default;
};

class CFocusNavigator : public platform::CMessageListener {
 public:
  // The arrows' directions in degrees, counter-clockwise from the right.
  static constexpr double kAngleRight = 0.0;
  static constexpr double kAngleUp = 90.0;
  static constexpr double kAngleLeft = 180.0;
  static constexpr double kAngleDown = 270.0;

  // Forgets the focus and the controls, takes the window's active flag from the shell (which
  // stays the navigator's source of the configuration and the key state), then joins the list
  // with priority 0.
  void Attach(platform::CMessageListenerList& list, CStageShell* shell);
  // Forgets the focus and the controls, then leaves the list.
  void Detach(platform::CMessageListenerList& list);

  // Inserts after every control of a tab index not greater than the new one's.
  void AddControl(CFocusTarget* control);
  // Forgets the focus when it is this control; removes every entry of it.
  void RemoveControl(CFocusTarget* control);
  // Nothing when the control has the focus already. Otherwise the focused control loses it
  // (KillFocus) and the new one becomes the focused one when it is registered and can take the
  // focus; its SetFocus is left to the caller.
  void FocusControl(CFocusTarget* control);
  // Forgets the focus when it is this control, without KillFocus.
  void ClearIfFocused(CFocusTarget* control);
  CFocusTarget* GetFocused() const { return m_focused; }

  // Moves the focus by a list of names (comma-separated, blanks around them dropped), each the
  // path of a control below base (the stage's root without base), the first that can take the
  // focus winning. "" clears the focus, "." keeps it, "*" takes the nearest control in the
  // direction angle (degrees). True when an entry succeeded.
  bool SetFocus(CDecor* base, const std::string& names, double angle);
  // Tab and Shift+Tab: the next (previous) control that can take the focus, wrapping; 1 when a
  // control has the focus afterwards.
  int FocusNext();
  int FocusPrevious();
  // An arrow: the nearest control in the direction, or the first in tab order when nothing has
  // the focus; 1 when a control has the focus afterwards.
  int MoveFocus(double angle);
  // The control that can take the focus nearest in the direction from the focused one, scored
  // by half the distance and the angle off the direction, each squared; null when none lies
  // less than 90 degrees off.
  CFocusTarget* FindNearestInDirection(double angle);

  // When a control has the focus: its path becomes the pending focus and the focus is dropped
  // (the control keeps its focused look).
  void RememberFocus();
  // When a path is pending and nothing has the focus: the first registered control of that
  // path that can take the focus gets it. The pending path is cleared in every case.
  void RestoreFocus();
  const std::string& GetPendingFocus() const { return m_pendingFocus; }

  // WM_ACTIVATE updates the active flag; the key filter's press and repeat go to OnKey, its
  // release to OnKeyUp. Every other message goes on.
  int OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                platform::LPARAM lParam) override;
  // A key pressed or repeated: the focused control's, then Tab, Shift and the arrows. Nothing
  // while the window is inactive and the configuration pauses then.
  int OnKey(int virtualKey);
  // The hold ended with the release of the key: each control that took a press of the hold
  // hears the release of the key it took; without one, the focused control hears this key's.
  int OnKeyUp(int virtualKey);
  bool IsActive() const { return m_active; }

 private:
  struct SControl {
    CFocusTarget* control;
    int tabIndex;
  };
  // A press a control took while the key filter's hold lasts.
  struct SKeyTaker {
    CFocusTarget* control;
    int virtualKey;
  };
  void Forget();
  bool IsRegistered(const CFocusTarget* control) const;
  // The window is inactive and the configuration pauses the game then: keys are not used.
  bool IsPaused() const;
  // The old focused control loses the focus, the new one takes it.
  void MoveFocusTo(CFocusTarget* control);
  // Clears the focus with KillFocus on the control that had it.
  void KillFocus();
  // The walk of FocusNext over the list in either direction.
  template <class Iterator>
  CFocusTarget* FindFocusable(Iterator begin, Iterator end) const;
  template <class Iterator>
  int FocusFollowing(Iterator begin, Iterator end);

  bool m_active = true;
  CStageShell* m_shell = nullptr;
  CFocusTarget* m_focused = nullptr;
  std::list<SControl> m_controls;
  // The presses the controls took since the hold began, to be released when it ends.
  std::vector<SKeyTaker> m_keyTakers;
  std::string m_pendingFocus;
};
