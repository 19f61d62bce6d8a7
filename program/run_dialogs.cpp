/*
 * Turns the player's answers to menus, dialogs and message boxes into lists, and feeds those lists
 * back. Recording runs the real dialog with a noting handler in front of the game's; replaying
 * drives the dialog model straight from the notes. Dialogs are told apart by a number counted up
 * at each RunDialog, so both runs must open them in the same order, while menu choices and box
 * answers are matched by position.
 */
#include "program/run_dialogs.h"

#include "platform/console_backend.h"

namespace {

// Hears the dialog's events on their way to the game's handler and notes each as the action on
// the dialog that caused it, read from the control's state (the model changes a control before
// its handler hears of it).
class CNotingHandler final : public platform::IDialogHandler {
 public:
  CNotingHandler(platform::CDialog& dialog, platform::IDialogHandler& handler, int number,
                 std::vector<CRecordedDialogAction>& actions)
      : m_dialog(dialog), m_handler(handler), m_number(number), m_actions(actions) {}

  void OnCommand(int page, int control, int notification) override {
    CRecordedDialogAction done{m_number, EDialogAction::kPress, page, control};
    const platform::DialogControl* found = m_dialog.Find(page, control);
    // Only a fitting pair of control kind and notification makes a typing or a choice; any other
    // command stays a press. The whole text is noted: an edit reporting each letter of "ab" leaves
    // "a", then "ab".
    if (found != nullptr && found->kind == platform::ControlKind::Edit &&
        notification == platform::EN_CHANGE) {
      done.action = EDialogAction::kType;
      done.text = found->text;
    } else if (found != nullptr && found->kind == platform::ControlKind::ComboBox &&
               notification == platform::CBN_SELCHANGE) {
      done.action = EDialogAction::kChoose;
      done.value = found->selected;
    }
    m_actions.push_back(done);
    m_handler.OnCommand(page, control, notification);
  }
  void OnScroll(int page, int control, int code, bool horizontal) override {
    CRecordedDialogAction done{m_number, EDialogAction::kScroll, page, control, code};
    const platform::DialogControl* found = m_dialog.Find(page, control);
    // A horizontal event is noted by the position the control now has, which the replay hands to
    // Slide. A vertical one, or one whose control is not found, keeps the scroll code.
    if (horizontal && found != nullptr) {
      done.action = EDialogAction::kSlide;
      done.value = found->position;
    }
    m_actions.push_back(done);
    m_handler.OnScroll(page, control, code, horizontal);
  }
  void OnSelectPage(int page) override {
    m_actions.push_back({m_number, EDialogAction::kPage, page, 0});
    m_handler.OnSelectPage(page);
  }
  bool IsEnded() const override { return m_handler.IsEnded(); }

 private:
  platform::CDialog& m_dialog;
  platform::IDialogHandler& m_handler;
  int m_number;
  std::vector<CRecordedDialogAction>& m_actions;
};

}  // namespace

int CRecordingDialogs::RunMenu(platform::WindowHandle window, platform::CMenu& menu,
                               int keyboardPopup) {
  const int command = m_base.RunMenu(window, menu, keyboardPopup);
  m_record.menuChoices.push_back(command);
  return command;
}

bool CRecordingDialogs::RunDialog(platform::WindowHandle owner, platform::CDialog& dialog,
                                  platform::IDialogHandler& handler) {
  CNotingHandler noting(dialog, handler, m_dialogs++, m_record.dialogActions);
  return m_base.RunDialog(owner, dialog, noting);
}

int CReplayDialogs::RunMenu(platform::WindowHandle, platform::CMenu& menu, int) {
  if (m_nextMenu >= m_record.menuChoices.size()) return 0;
  const int command = m_record.menuChoices[m_nextMenu++];
  // The choice is used up even when refused: a command that the replay's menu has disabled is
  // answered as 0, as when the choices have run out.
  return command != 0 && menu.IsEnabled(command) ? command : 0;
}

bool CReplayDialogs::RunDialog(platform::WindowHandle, platform::CDialog& dialog,
                               platform::IDialogHandler& handler) {
  const int number = m_dialogs++;
  const std::vector<CRecordedDialogAction>& actions = m_record.dialogActions;
  // The notes of earlier dialogs that a dialog left unread are passed over.
  while (m_nextAction < actions.size() && actions[m_nextAction].dialog < number) ++m_nextAction;
  for (; m_nextAction < actions.size() && actions[m_nextAction].dialog == number; ++m_nextAction) {
    // Once the dialog has ended, its remaining notes are passed without effect: of notes numbered
    // 3, 3, 3, 4, with the end at the second, the third is skipped and the 4 is left for its own
    // dialog.
    if (handler.IsEnded()) continue;
    const CRecordedDialogAction& done = actions[m_nextAction];
    switch (done.action) {
      case EDialogAction::kPress: dialog.Press(handler, done.page, done.control); break;
      case EDialogAction::kType: dialog.Type(handler, done.page, done.control, done.text); break;
      case EDialogAction::kScroll:
        dialog.Scroll(handler, done.page, done.control, done.value);
        break;
      case EDialogAction::kChoose:
        dialog.Choose(handler, done.page, done.control, done.value);
        break;
      case EDialogAction::kSlide: dialog.Slide(handler, done.page, done.control, done.value); break;
      case EDialogAction::kPage: dialog.SelectPage(handler, done.page); break;
    }
  }
  // Left open: the player pressed Esc.
  if (!handler.IsEnded()) handler.OnCommand(-1, platform::IDCANCEL, platform::BN_CLICKED);
  return true;
}

platform::MessageBoxAnswer CRecordingBoxes::Show(const platform::MessageBoxRequest& request) {
  const platform::MessageBoxAnswer answer = m_base.Show(request);
  // Taken only after the box is answered, so a box still waiting does not keep another thread from
  // noting its answer.
  const std::lock_guard<std::mutex> guard(m_lock);
  m_record.boxAnswers.push_back(answer);
  return answer;
}

platform::MessageBoxAnswer CReplayBoxes::Show(const platform::MessageBoxRequest& request) {
  // A shown box's answer counts only when the record has none left; until then the recorded one is
  // returned, whatever was pressed. A box not shown falls back to its buttons' default answer.
  const platform::MessageBoxAnswer shown =
      m_shown ? m_base.Show(request) : platform::DefaultAnswer(request.buttons);
  const std::lock_guard<std::mutex> guard(m_lock);
  if (m_next >= m_record.boxAnswers.size()) return shown;
  return m_record.boxAnswers[m_next++];
}
