#include "game/stage/screen_question.h"

#include <utility>

#include "decor/core/focus_navigator.h"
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

void CScreenQuestion::RememberAsker(CFocusNavigator& navigator) {
  CFocusTarget* focused = navigator.GetFocused();
  m_asker = focused != nullptr ? focused->GetFocusPath() : std::string();
}

void CScreenQuestion::AnsweredNo(bool relight) {
  m_relight = relight ? std::exchange(m_asker, std::string()) : std::string();
}

void CScreenQuestion::RelightAsker(CFocusNavigator& navigator, CDecor* root, bool keys) {
  const std::string asker = std::exchange(m_relight, std::string());
  if (keys && !asker.empty()) navigator.SetFocus(root, asker, 0.0);
}
