#pragma once
// Window-message listeners: every message of the main window is offered to a chain of them, in
// order, until one answers nonzero. A list of listeners is itself a listener, so chains nest
// (the stage manager's list sits in the main window's list and holds the stages).

#include <cstdint>
#include <list>

#include "platform/window.h"
#include "platform/window_messages.h"

namespace platform {

class CMessageListener {
 public:
  virtual ~CMessageListener() = default;
  // 0: not handled, the message goes on to the next listener. Anything else ends the chain and
  // becomes the window procedure's answer.
  virtual int OnMessage(WindowHandle window, uint32_t message, WPARAM wParam, LPARAM lParam) = 0;
};

// Listeners ordered by priority (higher first; equal priorities in registration order). The
// list may be changed while it dispatches, from inside a listener: a removed entry is only
// disabled until the outermost dispatch returns, so the walk in progress stays valid.
class CMessageListenerList : public CMessageListener {
 public:
  CMessageListenerList() = default;
  CMessageListenerList(const CMessageListenerList&) = delete;
  CMessageListenerList& operator=(const CMessageListenerList&) = delete;

  int OnMessage(WindowHandle window, uint32_t message, WPARAM wParam, LPARAM lParam) override {
    return Dispatch(window, message, wParam, lParam);
  }
  // Offers the message to the enabled entries in order; the first nonzero answer, else 0.
  virtual int Dispatch(WindowHandle window, uint32_t message, WPARAM wParam, LPARAM lParam);

  // Inserts before the first entry of a lower priority. The same listener may be added twice.
  void AddListener(CMessageListener* listener, int priority);
  // Removes every entry of the listener.
  void RemoveListener(CMessageListener* listener);
  // Removes every entry.
  void Clear();

  // Entries still enabled (those a dispatch would call).
  int CountListeners() const;
  bool IsDispatching() const { return m_busy > 0; }

 private:
  struct Entry {
    bool enabled;
    CMessageListener* listener;
    int priority;
  };
  // Unlinks the entries that match (all when listener is null), or only disables them while a
  // dispatch is running.
  void Remove(const CMessageListener* listener);
  void Purge();

  std::list<Entry> m_entries;
  int m_busy = 0;
  bool m_dirty = false;
};

}  // namespace platform
