#include "platform/message_queue.h"

#include <algorithm>
#include <array>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/platform.h"

namespace platform {
namespace {

// A queued message, or only a change of key state (a key let go without a message), with the
// change it carries.
struct QueuedEntry {
  WindowMessage message;
  bool isMessage = true;
  int key = 0;  // the key or button whose state changes as the entry is taken; 0: none
  bool down = false;
};

struct Queue {
  // Posting may come from other threads (a sound or timer thread); everything else runs on the
  // user-interface thread.
  std::mutex lock;
  std::deque<QueuedEntry> entries;
  std::vector<WindowHandle> windows;
  // The keys and buttons down as the entries taken so far left them.
  std::array<bool, kVirtualKeyCount> keysTaken{};
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

bool IsWindowLocked(const Queue& queue, WindowHandle window) {
  return std::find(queue.windows.begin(), queue.windows.end(), window) != queue.windows.end();
}

// Takes the entries before the oldest message, and that message, carrying out their key changes;
// false when no message is left.
bool TakeLocked(Queue& queue, WindowMessage& out) {
  while (!queue.entries.empty()) {
    const QueuedEntry entry = queue.entries.front();
    queue.entries.pop_front();
    if (entry.key != 0) queue.keysTaken[static_cast<size_t>(entry.key)] = entry.down;
    if (entry.isMessage) {
      out = entry.message;
      return true;
    }
  }
  return false;
}

}  // namespace

WindowHandle CreateWindow(const WindowCreateParams& params) {
  WindowHandle window = Windows().CreateWindow(params);
  if (window == nullptr) return nullptr;
  window->SetProc(params.proc);
  Queue& queue = TheQueue();
  std::lock_guard<std::mutex> guard(queue.lock);
  queue.windows.push_back(window);
  return window;
}

bool IsWindow(WindowHandle window) {
  if (window == nullptr) return false;
  Queue& queue = TheQueue();
  std::lock_guard<std::mutex> guard(queue.lock);
  return IsWindowLocked(queue, window);
}

void DestroyWindow(WindowHandle window) {
  if (!IsWindow(window)) return;
  SendMessage(window, WM_DESTROY, 0, 0);
  {
    Queue& queue = TheQueue();
    std::lock_guard<std::mutex> guard(queue.lock);
    std::erase(queue.windows, window);
    // The window's messages go; the key changes they carry stay in their places.
    std::erase_if(queue.entries, [window](const QueuedEntry& entry) {
      return entry.isMessage && entry.message.window == window && entry.key == 0;
    });
    for (QueuedEntry& entry : queue.entries) {
      if (entry.message.window == window) entry.isMessage = false;
    }
  }
  if (Windows().MainWindow() == window) Windows().SetMainWindow(nullptr);
  Windows().FreeWindow(window);
}

LPARAM SendMessage(WindowHandle window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(window)) return 0;
  WindowProc proc = window->GetProc();
  if (proc == nullptr) return DefWindowProc(window, message, wParam, lParam);
  return proc(window, message, wParam, lParam);
}

bool PostMessage(WindowHandle window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  Queue& queue = TheQueue();
  std::lock_guard<std::mutex> guard(queue.lock);
  if (window != nullptr && !IsWindowLocked(queue, window)) return false;
  queue.entries.push_back({{window, message, wParam, lParam}});
  return true;
}

bool PostKeyMessage(WindowHandle window, uint32_t message, WPARAM wParam, LPARAM lParam,
                    int virtualKey, bool down) {
  Queue& queue = TheQueue();
  std::lock_guard<std::mutex> guard(queue.lock);
  const bool posted = message != 0 && (window == nullptr || IsWindowLocked(queue, window));
  const bool changes = virtualKey > 0 && virtualKey < kVirtualKeyCount;
  if (posted || changes) {
    queue.entries.push_back(
        {{window, message, wParam, lParam}, posted, changes ? virtualKey : 0, down});
  }
  return posted;
}

bool IsKeyDownAsTaken(int virtualKey) {
  if (virtualKey < 0 || virtualKey >= kVirtualKeyCount) return false;
  Queue& queue = TheQueue();
  std::lock_guard<std::mutex> guard(queue.lock);
  return queue.keysTaken[static_cast<size_t>(virtualKey)];
}

void PostQuitMessage(int exitCode) {
  PostMessage(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

bool PeekMessage(WindowMessage& out) {
  Queue& queue = TheQueue();
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    if (TakeLocked(queue, out)) return true;
  }
  Windows().PollEvents();
  std::lock_guard<std::mutex> guard(queue.lock);
  return TakeLocked(queue, out);
}

LPARAM DispatchMessage(const WindowMessage& message) {
  if (message.window == nullptr) return 0;
  return SendMessage(message.window, message.id, message.wParam, message.lParam);
}

LPARAM DefWindowProc(WindowHandle window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  IWindowService& windows = Windows();
  switch (message) {
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(window, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: windows.Show(window, ShowCommand::Minimise); break;
        case SC_RESTORE: windows.Show(window, ShowCommand::Restore); break;
        default: break;  // SC_MAXIMIZE among them: the window keeps its size
      }
      return 0;
    case WM_SYSKEYDOWN:
      // F10 and Alt with a letter open the window's menu: the letter picks the popup.
      if (wParam == static_cast<WPARAM>(VK_F10)) {
        SendMessage(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
      } else if (wParam >= 'A' && wParam <= 'Z') {
        SendMessage(window, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam - 'A' + 'a'));
      }
      return 0;
    case WM_WINDOWPOSCHANGED:
      // The window manager maximised the window; the picture keeps the size the player chose.
      if (windows.IsMaximised(window)) windows.Show(window, ShowCommand::Restore);
      return 0;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_QUERYENDSESSION: return 1;
    default: return 0;
  }
}

void ResetMessageQueue() {
  Queue& queue = TheQueue();
  std::lock_guard<std::mutex> guard(queue.lock);
  queue.entries.clear();
  queue.windows.clear();
  queue.keysTaken.fill(false);
}

int CountQueuedMessages() {
  Queue& queue = TheQueue();
  std::lock_guard<std::mutex> guard(queue.lock);
  return static_cast<int>(std::count_if(queue.entries.begin(), queue.entries.end(),
                                        [](const QueuedEntry& entry) { return entry.isMessage; }));
}

bool IsSessionEndQueued() {
  Windows().PollEvents();
  Queue& queue = TheQueue();
  std::lock_guard<std::mutex> guard(queue.lock);
  return std::any_of(queue.entries.begin(), queue.entries.end(), [](const QueuedEntry& entry) {
    return entry.isMessage && entry.message.id == WM_ENDSESSION && entry.message.wParam != 0;
  });
}

}  // namespace platform
