/*
 * Finds menu items and dialog controls by number and applies the player's actions to them. An
 * action on a control looks it up by page and id, refuses it when it is absent, disabled or of the
 * wrong kind, stores the new state and only then calls the handler, so the handler reads the new
 * value from the model. Typing, choosing or sliding to the value already held returns false
 * without a call.
 */
#include "platform/dialogs.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

// Depth-first search in list order, so the first of several items with the same command wins. As a
// template it serves the const and the mutable Find alike, the pointer type following from the
// list passed in.
template <typename Items>
auto FindIn(Items& items, int command) -> decltype(&items.front()) {
  for (auto& item : items) {
    if (item.kind == MenuItemKind::Command && item.command == command) return &item;
    if (item.kind == MenuItemKind::Popup) {
      if (auto* found = FindIn(item.items, command)) return found;
    }
  }
  return nullptr;
}

template <typename Dialog>
auto FindControl(Dialog& dialog, int page, int id) -> decltype(&dialog.controls.front()) {
  // The cast keeps the comparison signed: against an unsigned size, page -1 would turn into a huge
  // number and the dialog's own controls could never be reached.
  if (page >= static_cast<int>(dialog.pages.size())) return nullptr;
  auto& controls = page < 0 ? dialog.controls : dialog.pages[page].controls;
  for (auto& control : controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

}  // namespace

MenuItem* CMenu::Find(int command) { return FindIn(items, command); }

// For 'f' or 'F' the text searched for is "(F)". The cast to unsigned char matters because toupper
// is undefined for negative values other than EOF, which a plain char above 127 may be.
int FindMenuMnemonic(const std::vector<MenuItem>& items, char key) {
  // '(' is never the second byte of a Shift-JIS character, so the search cannot start inside one.
  const char mnemonic[] = {'(', static_cast<char>(std::toupper(static_cast<unsigned char>(key))),
                           ')', '\0'};
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind != MenuItemKind::Separator &&
        items[i].text.find(mnemonic) != std::string::npos)
      return static_cast<int>(i);
  }
  return -1;
}

int CMenu::FindMnemonic(char key) const {
  const int found = FindMenuMnemonic(items, key);
  return found >= 0 && items[found].kind == MenuItemKind::Popup ? found : -1;
}
const MenuItem* CMenu::Find(int command) const { return FindIn(items, command); }

// A command that is not in the menu is ignored; the queries below answer false for it.
void CMenu::Enable(int command, bool enabled) {
  if (MenuItem* item = Find(command)) item->enabled = enabled;
}

void CMenu::Check(int command, bool checked) {
  if (MenuItem* item = Find(command)) item->checked = checked;
}

bool CMenu::IsEnabled(int command) const {
  const MenuItem* item = Find(command);
  return item != nullptr && item->enabled;
}

bool CMenu::IsChecked(int command) const {
  const MenuItem* item = Find(command);
  return item != nullptr && item->checked;
}

DialogControl* CDialog::Find(int page, int id) { return FindControl(*this, page, id); }
const DialogControl* CDialog::Find(int page, int id) const { return FindControl(*this, page, id); }

bool CDialog::Press(IDialogHandler& handler, int page, int id) {
  DialogControl* control = Find(page, id);
  if (control == nullptr || !control->enabled) return false;
  if (control->kind == ControlKind::CheckBox) {
    control->checked = !control->checked;
  } else if (control->kind != ControlKind::Button) {
    return false;
  }
  // The handler comes last and `control` is not used after it, so a handler that rebuilds the
  // control lists leaves no dangling pointer in use here.
  handler.OnCommand(page, id, BN_CLICKED);
  return true;
}

bool CDialog::Type(IDialogHandler& handler, int page, int id, const std::string& text) {
  DialogControl* control = Find(page, id);
  if (control == nullptr || !control->enabled || control->kind != ControlKind::Edit) return false;
  // Characters past the limit are refused, as a full edit refuses a key.
  std::string accepted = text;
  if (control->limit > 0 && accepted.size() > static_cast<size_t>(control->limit))
    accepted.resize(control->limit);
  // With a limit of 3, "abcd" becomes "abc"; if the edit already holds "abc", nothing has changed
  // and the handler is not called.
  if (accepted == control->text) return false;
  control->text = accepted;
  handler.OnCommand(page, id, EN_CHANGE);
  return true;
}

bool CDialog::Scroll(IDialogHandler& handler, int page, int id, int code) {
  DialogControl* control = Find(page, id);
  if (control == nullptr || !control->enabled || control->kind != ControlKind::ScrollBar)
    return false;
  // A scroll bar holds no position of its own here: the code goes to the handler as it came, and
  // what it moves is up to the handler.
  handler.OnScroll(page, id, code, false);
  return true;
}

bool CDialog::Choose(IDialogHandler& handler, int page, int id, int item) {
  DialogControl* control = Find(page, id);
  if (control == nullptr || !control->enabled || control->kind != ControlKind::ComboBox)
    return false;
  if (item < 0 || item >= static_cast<int>(control->items.size()) || item == control->selected)
    return false;
  control->selected = item;
  handler.OnCommand(page, id, CBN_SELCHANGE);
  return true;
}

bool CDialog::Slide(IDialogHandler& handler, int page, int id, int position) {
  DialogControl* control = Find(page, id);
  if (control == nullptr || !control->enabled || control->kind != ControlKind::TrackBar)
    return false;
  // In a range of 0 to 100, 130 is kept as 100 and -5 as 0. Pushing a slider further against its
  // end therefore gives the same position and no notification.
  const int kept =
      position < control->minimum ? control->minimum : std::min(position, control->maximum);
  if (kept == control->position) return false;
  control->position = kept;
  handler.OnScroll(page, id, TB_THUMBPOSITION, true);
  return true;
}

// selectedPage is only read here; the handler is told of the page, and the field keeps its value
// unless the handler sets it.
bool CDialog::SelectPage(IDialogHandler& handler, int page) {
  if (page < 0 || page >= static_cast<int>(pages.size()) || page == selectedPage) return false;
  handler.OnSelectPage(page);
  return true;
}

}  // namespace platform
