#include "game/stage/screen_question.h"

#include <utility>

#include "decor/core/focus_navigator.h"
#include "decor/core/stage_services.h"
#include "platform/window_messages.h"

bool IsLeavingKey(int virtualKey) {
  switch (virtualKey) {
    case platform::VK_BACK:
    case platform::VK_ESCAPE:
    case platform::VK_PRIOR:
    case platform::VK_NEXT:
    case platform::VK_END:
    case platform::VK_HOME:
    case platform::VK_INSERT:
    case platform::VK_DELETE:
    case platform::VK_APPS: return true;
    default: return virtualKey >= platform::VK_F1 && virtualKey <= platform::VK_F12;
  }
}

CScreenQuestion::CScreenQuestion(const std::string& box, bool byKeyMap)
    : m_box(box),
      m_buttons(box + "/Back"),
      m_yes(m_buttons + "/Yes"),
      m_no(m_buttons + "/No"),
      m_byKeyMap(byKeyMap) {}

void CScreenQuestion::RememberAsker(CFocusNavigator& navigator, bool keys) {
  CFocusTarget* focused = navigator.GetFocused();
  RememberAsker(focused != nullptr ? focused->GetFocusPath() : std::string(), keys);
}

void CScreenQuestion::RememberAsker(const std::string& asker, bool keys) {
  m_asker = asker;
  m_askedByKeys = keys;
}

void CScreenQuestion::AnsweredNo(bool relight) {
  m_relight = relight ? std::exchange(m_asker, std::string()) : std::string();
}

bool CScreenQuestion::RelightAsker(CFocusNavigator& navigator, CDecor* root, bool keys,
                                   CStageShell* shell) {
  const std::string asker = std::exchange(m_relight, std::string());
  if (asker.empty() || !(keys || m_askedByKeys)) return false;
  // Asked by the keyboard and answered by the pointer: the keyboard has its place back, so that
  // the hover re-tests of the controls that the pointer does not stand over leave the light be.
  if (!keys && shell != nullptr) shell->ResumeKeyOperation();
  return navigator.SetFocus(root, asker, 0.0);
}
