/*
 * Keeps raw control pointers in named groups and calls Enable or Disable on them as the selection
 * changes. A selection is a set of pointers into the group map, so a control that joins a selected
 * group later still takes part in the next switch. Set, push and pop each disable the old
 * selection before enabling the new one, so a control in both ends up enabled.
 */
#include "decor/core/control_groups.h"

#include <vector>

#include "foundation/sjis_string.h"

namespace {

std::vector<std::string> GroupNames(const std::string& names) {
  std::vector<std::string> out;
  SplitString(',', names, out);
  return out;
}

}  // namespace

void CControlGroupIndex::AddControl(CGroupControl* control) {
  m_ungrouped.controls.push_back(control);
}

void CControlGroupIndex::RemoveControl(CGroupControl* control) {
  m_ungrouped.controls.remove(control);
}

CControlGroupIndex::CControlGroup& CControlGroupIndex::GroupOf(const std::string& name) {
  // The map holds each group through a pointer, so the group's address stays valid in selections
  // while other groups are added.
  std::unique_ptr<CControlGroup>& group = m_groups[name];
  if (!group) {
    group = std::make_unique<CControlGroup>();
    group->name = name;
  }
  return *group;
}

void CControlGroupIndex::JoinGroups(const std::string& names, CGroupControl* control) {
  bool selected = false;
  for (const std::string& name : GroupNames(names)) {
    GroupOf(name).controls.push_back(control);
    // One selected group is enough: joining "a,b" with only "b" selected enables the control.
    if (!selected && IsSelected(name)) selected = true;
  }
  if (selected) {
    control->Enable();
  } else {
    control->Disable();
  }
}

void CControlGroupIndex::LeaveGroups(const std::string& names, CGroupControl* control) {
  control->Disable();
  for (const std::string& name : GroupNames(names)) {
    // Looks the name up without GroupOf, so leaving an unknown group doesn't create it.
    const auto found = m_groups.find(name);
    if (found != m_groups.end()) found->second->controls.remove(control);
  }
}

bool CControlGroupIndex::IsSelected(const std::string& name) const {
  if (!m_current) return false;
  const auto found = m_groups.find(name);
  return found != m_groups.end() && m_current->count(found->second.get()) != 0;
}

void CControlGroupIndex::EnableAll(const CSelection* selection, bool enable) {
  if (selection == nullptr) return;
  for (CControlGroup* group : *selection) {
    for (CGroupControl* control : group->controls) {
      if (enable) {
        control->Enable();
      } else {
        control->Disable();
      }
    }
  }
}

void CControlGroupIndex::SelectGroups(const CSelection* previous, const std::string& names) {
  EnableAll(previous, false);
  const std::vector<std::string> list = GroupNames(names);
  if (list.empty()) return;
  auto selection = std::make_unique<CSelection>();
  for (const std::string& name : list) selection->insert(&GroupOf(name));
  EnableAll(selection.get(), true);
  // Stored only after the Enable calls, so IsSelected answers false while they run.
  m_current = std::move(selection);
}

void CControlGroupIndex::SetGroup(const std::string& names) {
  const std::unique_ptr<CSelection> previous = std::move(m_current);
  SelectGroups(previous.get(), names);
}

void CControlGroupIndex::PushGroup(const std::string& names) {
  // A null selection is pushed too, so each push has an entry to pop.
  m_stack.push_back(std::move(m_current));
  SelectGroups(m_stack.back().get(), names);
}

void CControlGroupIndex::PopGroup() {
  if (m_stack.empty()) return;
  std::unique_ptr<CSelection> restored = std::move(m_stack.back());
  m_stack.pop_back();
  EnableAll(m_current.get(), false);
  EnableAll(restored.get(), true);
  m_current = std::move(restored);
}

void CControlGroupIndex::Clear() {
  // Selections point into m_groups, so they go before the groups do.
  m_current.reset();
  m_stack.clear();
  m_groups.clear();
  m_ungrouped.controls.clear();
}
