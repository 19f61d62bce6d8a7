#pragma once
// CControl: the base of the decors that take the keyboard focus and belong to control groups
// (buttons, sliders, edit boxes). It is an Object decor whose script class handles the events
// the control raises. The control's machinery is a template over the object class it is built
// on (CControlOn), so the 3D stage builds its controls on its own objects; its members are in
// control_impl.h, included only where it is instantiated. While it is started (or linked) with an
// execution context it is registered with its stage's focus navigator, in tab order, and with the
// stage's control-group index under its group names; stopping, unlinking or releasing it takes it
// out of both.
//
// A control may take the focus only while its tab index is valid ("tab" was not "Invalid"), it is
// effectively visible, its input is not locked and one of its groups is the current one (or it
// has none). Its four arrow neighbours are paths below the root of the nearest script context
// above it.

#include <string>

#include "decor/core/control_groups.h"
#include "decor/core/focus_navigator.h"
#include "decor/core/script_object.h"

class CStageShell;
class CVariant;

// The name a message to a control carries: a command value's name or a string; "" otherwise.
std::string MessageName(const CVariant& message);
// An event or message by name: a command value of that name without parameters.
CVariant NamedMessage(const char* name);
// "#Lock" and "#Unlock" lock and unlock the object's input. True when the message ends there:
// it was one of them, or the input is locked.
template <class TObject>
bool TakeLockMessage(TObject& object, const std::string& name) {
  if (name == "#Lock") {
    object.LockInput();
  } else if (name == "#Unlock") {
    object.UnlockInput();
  }
  return name == "#Lock" || name == "#Unlock" || object.IsInputLocked();
}
// A pending hover re-test is due: the flag is cleared, and the answer is true unless the player
// works by keyboard (then the re-test waits for the pointer).
bool TakeHoverRetest(CDecor& decor, bool& pending);

// The path of the topmost decor at the picture point on the decor's stage; false when the decor
// is on no stage or nothing there is hit.
bool HitPathAt(CDecor& decor, int x, int y, std::string& path);
// The shell of the stage manager the decor's stage runs under; null outside a managed stage.
CStageShell* FindStageShell(CDecor& decor);
// The pointer tests of controls and hit areas may run: the decor is on a managed stage, the
// window is active or the configuration does not pause when it is not, and the idle pointer is
// not hidden. The shell, or null when they may not.
CStageShell* ShellForPointerTest(CDecor& decor);
// Where the pointer is by the hover path of the decor's stage: 1 over the decor or a decor below
// it, 0 elsewhere, -1 when no pointer test may run or a press holds the pointer.
int HoverState(CDecor& decor);
// The hover test of a control: focus() over it, unfocus() elsewhere, nothing when no test may
// run; `running` guards against a test started from inside one.
template <class Focus, class UnFocus>
void RunHoverTest(CDecor& decor, bool& running, Focus&& focus, UnFocus&& unfocus) {
  if (running) return;
  const int state = HoverState(decor);
  if (state < 0) return;
  running = true;
  if (state == 1) {
    focus();
  } else {
    unfocus();
  }
  running = false;
}
// A wheel message as the press code of its turn (-1 notches up, 1 down) at the picture point
// (the wheel reports the pointer on the screen); 0 while no whole notch has turned.
int WheelPress(CDecor& decor, platform::WPARAM wParam, platform::LPARAM lParam, int& remainder,
               int& x, int& y);
// The topmost decor at the picture point is the decor or one below it.
bool IsHitAt(CDecor& decor, int x, int y);

// Abstract: each control says how it takes and loses the focus and what it does with keys, and
// where it stands for the focus navigation.
template <class TObject>
class CControlOn : public TObject, public CFocusTarget {
 public:
  // The object (built from objectArgs) with no groups and no neighbours; tabValid false keeps
  // the control out of the keyboard focus (its index is then 0).
  template <class... TObjectArgs>
  CControlOn(bool tabValid, int tabIndex, TObjectArgs... objectArgs)
      : TObject(objectArgs...), m_tabValid(tabValid), m_tabIndex(tabValid ? tabIndex : 0) {}
  // The settings, groups, neighbours and the group state; registration is not copied.
  CControlOn(const CControlOn& other);
  // Unregisters while started.
  ~CControlOn() override;

  // Comma-separated group names; while started with a context the control leaves its old groups
  // and joins the new ones.
  void SetGroups(const std::string& names);
  const std::string& GetGroups() const { return m_groups; }
  void SetKeyNeighbours(const std::string& left, const std::string& right, const std::string& up,
                        const std::string& down);
  bool IsTabValid() const { return m_tabValid; }
  // None of the control's groups is the current one.
  bool IsGroupInactive() const { return m_groupInactive; }

  // ---- Decor operations ----

  // Registers after the Object's start.
  void Start() override;
  // Unregisters before the Object's stop.
  void Stop() override;
  // Unregisters while started, then the Object's release.
  void ReleaseActions() override;
  void Link() override;
  void Unlink() override;
  bool IsControl() override { return true; }

  // ---- CFocusTarget ----

  int GetTabIndex() override { return m_tabIndex; }
  std::string GetFocusPath() override { return this->GetFullPath(); }
  bool CanFocus() override;

 protected:
  // The group index made one of the control's groups current, or none of them.
  virtual void ActivateGroup() { m_groupInactive = false; }
  virtual void DeactivateGroup() { m_groupInactive = true; }
  // The focus navigator and the control-group index of the control's stage; null without a
  // context.
  CFocusNavigator* GetNavigator();
  // The tab place after construction: an invalid one keeps index 0.
  void SetTabPlace(bool valid, int index) {
    m_tabValid = valid;
    m_tabIndex = valid ? index : 0;
  }
  // Moves the focus to the neighbour of an arrow key (from the anchor of the neighbour names);
  // false for other keys and for an arrow without a neighbour name.
  bool FocusNeighbour(CFocusNavigator& navigator, int virtualKey);

 private:
  // What the control-group index sees of the control.
  class CGroupMember : public CGroupControl {
   public:
    explicit CGroupMember(CControlOn& control) : m_control(control) {}
    void Enable() override { m_control.ActivateGroup(); }
    void Disable() override { m_control.DeactivateGroup(); }

   private:
    CControlOn& m_control;
  };

  // With a context: joins the navigator and the group index (under the groups, or ungrouped).
  void Register();
  void Unregister();
  void JoinGroupIndex(CControlGroupIndex& index);
  void LeaveGroupIndex(CControlGroupIndex& index);

  std::string m_groups;
  bool m_tabValid;
  int m_tabIndex;
  std::string m_keyLeft;
  std::string m_keyRight;
  std::string m_keyUp;
  std::string m_keyDown;
  // How the neighbour names are anchored (a ResolveTargetDecor kind): the root of the nearest
  // script context above the control.
  int m_keyTargetKind = 2;
  bool m_groupInactive = false;
  CGroupMember m_groupMember{*this};
};

// The script's 2D control (kind 3010), built on the Object decor.
class CControl : public CControlOn<CObject> {
 public:
  CControl(int x, int y, int orderKey, const CFilePath& scriptFile,
           const CCommandValue& classCommand, bool tabValid, int tabIndex)
      : CControlOn(tabValid, tabIndex, x, y, orderKey, scriptFile, classCommand) {}
  CControl(const CControl& other) = default;

  int GetKind() const override;
  // The control's global position.
  void GetFocusPosition(double& x, double& y) override;
};

extern template class CControlOn<CObject>;
