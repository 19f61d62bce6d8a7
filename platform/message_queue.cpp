#include "platform/message_queue.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/platform.h"

namespace platform {
namespace {

struct Queue {
  // Posting may come from other threads (a sound or timer thread); everything else runs on the
  // user-interface thread.
  std::mutex lock;
  std::deque<WindowMessage> messages;
  std::vector<WindowHandle> windows;
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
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
  return std::find(queue.windows.begin(), queue.windows.end(), window) != queue.windows.end();
}

void DestroyWindow(WindowHandle window) {
  if (!IsWindow(window)) return;
  SendMessage(window, WM_DESTROY, 0, 0);
  {
    Queue& queue = TheQueue();
    std::lock_guard<std::mutex> guard(queue.lock);
    std::erase(queue.windows, window);
    std::erase_if(queue.messages, [window](const WindowMessage& m) { return m.window == window; });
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
  if (window != nullptr && !IsWindow(window)) return false;
  Queue& queue = TheQueue();
  std::lock_guard<std::mutex> guard(queue.lock);
  queue.messages.push_back({window, message, wParam, lParam});
  return true;
}

void PostQuitMessage(int exitCode) {
  PostMessage(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

bool PeekMessage(WindowMessage& out) {
  Queue& queue = TheQueue();
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    if (!queue.messages.empty()) {
      out = queue.messages.front();
      queue.messages.pop_front();
      return true;
    }
  }
  Windows().PollEvents();
  std::lock_guard<std::mutex> guard(queue.lock);
  if (queue.messages.empty()) return false;
  out = queue.messages.front();
  queue.messages.pop_front();
  return true;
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
  queue.messages.clear();
  queue.windows.clear();
}

int CountQueuedMessages() {
  Queue& queue = TheQueue();
  std::lock_guard<std::mutex> guard(queue.lock);
  return static_cast<int>(queue.messages.size());
}

bool IsSessionEndQueued() {
  Windows().PollEvents();
  Queue& queue = TheQueue();
  std::lock_guard<std::mutex> guard(queue.lock);
  return std::any_of(queue.messages.begin(), queue.messages.end(),
                     [](const WindowMessage& m) { return m.id == WM_ENDSESSION && m.wParam != 0; });
}

}  // namespace platform
