#pragma once
// CControlGroupIndex: a stage's controls by group name, which the SetControlGroup,
// PushControlGroup and PopControlGroup commands enable and disable together. Only the controls
// of the selected groups are enabled: a menu selects its own group, which disables the buttons of
// the screen underneath, and restores the earlier selection when it closes. Controls linked
// without group names are kept apart and never enabled or disabled here.
//
// Group lists are comma-separated, blanks around each name ignored; names compare as exact
// bytes. Groups are made on first use and stay until Clear.

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

// What a control decor offers its groups.
class CGroupControl {
 public:
  virtual void Enable() = 0;
  virtual void Disable() = 0;

 protected:
  ~CGroupControl() = default;
};

class CControlGroupIndex {
 public:
  CControlGroupIndex() = default;
  CControlGroupIndex(const CControlGroupIndex&) = delete;
  CControlGroupIndex& operator=(const CControlGroupIndex&) = delete;
  virtual ~CControlGroupIndex() { Clear(); }

  // A control linked without groups; removal drops every entry of it.
  void AddControl(CGroupControl* control);
  void RemoveControl(CGroupControl* control);
  // A control with groups is linked: it joins each group (made when missing) and is enabled when
  // one of them is selected, else disabled (also when nothing is selected).
  void JoinGroups(const std::string& names, CGroupControl* control);
  // The control is disabled and leaves each named group that exists.
  void LeaveGroups(const std::string& names, CGroupControl* control);
  // A group of exactly that name is selected.
  bool IsSelected(const std::string& name) const;

  // "SetControlGroup": the named groups become the selection (an empty list selects nothing);
  // the controls of the old selection are disabled, those of the new one enabled.
  void SetGroup(const std::string& names);
  // "PushControlGroup": the current selection is kept on the stack, then the names are selected.
  void PushGroup(const std::string& names);
  // "PopControlGroup": the selection kept last comes back; nothing with an empty stack.
  void PopGroup();
  // Forgets every group, control and selection (the stage's shut-down).
  void Clear();

 private:
  struct CControlGroup {
    std::string name;
    std::list<CGroupControl*> controls;
  };
  using CSelection = std::set<CControlGroup*>;

  CControlGroup& GroupOf(const std::string& name);
  // With no selection current: disables the controls of the previous one (kept or deleted by
  // the caller), then makes the named groups current and enables theirs; an empty list selects
  // nothing.
  void SelectGroups(const CSelection* previous, const std::string& names);
  static void EnableAll(const CSelection* selection, bool enable);

  std::map<std::string, std::unique_ptr<CControlGroup>> m_groups;
  CControlGroup m_ungrouped;
  std::unique_ptr<CSelection> m_current;
  // Selections kept by PushGroup, the latest at the back; null entries stand for "nothing".
  std::list<std::unique_ptr<CSelection>> m_stack;
};
