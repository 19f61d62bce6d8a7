/*
 * Offers a message to listeners in priority order while letting them change the list from inside
 * the call. Dispatch counts its nesting in m_busy; while that is above zero, removals only disable
 * entries, and the outermost call purges them at its end.
 */
#include "platform/message_listener.h"

namespace platform {

int CMessageListenerList::Dispatch(WindowHandle window, uint32_t message, WPARAM wParam,
                                   LPARAM lParam) {
  if (m_busy == 0) m_dirty = false;
  ++m_busy;
  int result = 0;
  // std::list keeps every iterator valid across insertions, and removals during the walk only
  // disable entries, so the walk may go on whatever the listeners do to the list.
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if (!it->enabled) continue;
    result = it->listener->OnMessage(window, message, wParam, lParam);
    if (result != 0) break;
  }
  --m_busy;
  // A nested dispatch leaves the purge to the outer one, whose iterator may stand on a disabled
  // entry.
  if (m_busy == 0 && m_dirty) Purge();
  return result;
}

void CMessageListenerList::AddListener(CMessageListener* listener, int priority) {
  // Adding priority 5 to 9, 5, 1 passes the equal 5 and gives 9, 5, 5, 1.
  auto it = m_entries.begin();
  while (it != m_entries.end() && it->priority >= priority) ++it;
  m_entries.insert(it, Entry{true, listener, priority});
}

void CMessageListenerList::RemoveListener(CMessageListener* listener) {
  // Remove takes null as every entry, so null must stop here.
  if (listener != nullptr) Remove(listener);
}

void CMessageListenerList::Clear() { Remove(nullptr); }

void CMessageListenerList::Remove(const CMessageListener* listener) {
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (listener != nullptr && it->listener != listener) {
      ++it;
    } else if (m_busy > 0) {
      it->enabled = false;
      m_dirty = true;
      ++it;
    } else {
      it = m_entries.erase(it);
    }
  }
}

void CMessageListenerList::Purge() {
  m_entries.remove_if([](const Entry& entry) { return !entry.enabled; });
  m_dirty = false;
}

int CMessageListenerList::CountListeners() const {
  int count = 0;
  for (const Entry& entry : m_entries) count += entry.enabled ? 1 : 0;
  return count;
}

}  // namespace platform
