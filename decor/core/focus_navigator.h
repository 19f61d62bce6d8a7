#pragma once
// CFocusNavigator: the keyboard focus among the controls of one stage. Every control registers
// its focus target here in tab order; the stage attaches the navigator to its own listener chain
// when it activates, remembers the focused control's path before it calls or jumps to another
// stage and gives the focus back when a called stage returns, and detaches the navigator at
// shut-down. The key handling (Tab and the arrow keys) comes with the controls.

#include <list>
#include <string>

#include "platform/message_listener.h"

// What a control offers the navigator.
class CFocusTarget {
 public:
  // The control's full path under its stage's root decor.
  virtual std::string GetFocusPath() = 0;
  // The control is visible, enabled and accepts the focus now.
  virtual bool CanFocus() = 0;

 protected:
  ~CFocusTarget() = default;
};

class CFocusNavigator : public platform::CMessageListener {
 public:
  // Forgets the focus and the controls, then joins the list with priority 0.
  void Attach(platform::CMessageListenerList& list);
  // Forgets the focus and the controls, then leaves the list.
  void Detach(platform::CMessageListenerList& list);

  // Inserts after every control of a tab index not greater than the new one's.
  void AddControl(CFocusTarget* control, int tabIndex);
  // Forgets the focus when it is this control; removes every entry of it.
  void RemoveControl(CFocusTarget* control);
  // Makes the control the focused one when it is registered and can take the focus; otherwise
  // the focus is cleared.
  void FocusControl(CFocusTarget* control);
  CFocusTarget* GetFocused() const { return m_focused; }

  // When a control has the focus: its path becomes the pending focus and the focus is dropped
  // (the control keeps its focused look).
  void RememberFocus();
  // When a path is pending and nothing has the focus: the first registered control of that
  // path that can take the focus gets it. The pending path is cleared in every case.
  void RestoreFocus();
  const std::string& GetPendingFocus() const { return m_pendingFocus; }

  // No key is taken yet: every message goes on.
  int OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                platform::LPARAM lParam) override;

 private:
  struct SControl {
    CFocusTarget* control;
    int tabIndex;
  };
  void Forget();
  bool IsRegistered(const CFocusTarget* control) const;

  CFocusTarget* m_focused = nullptr;
  std::list<SControl> m_controls;
  std::string m_pendingFocus;
};
