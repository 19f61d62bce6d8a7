#pragma once
// What the shell's tests share: a window application that runs a test's body inside Run, on the
// headless backend, and a listener that records what reaches it.

#include <functional>
#include <string>
#include <vector>

#include "app/window_app.h"
#include "platform/headless/headless_platform.h"
#include "platform/message_listener.h"

namespace shell_test {

// Runs `body` as the application's RunBody: the main window exists, is attached and published.
class CTestApp : public CWindowApp {
 public:
  std::function<void(CTestApp&)> body;
  std::function<int(CWindowSettings&)> settings;
  int startupResult = 0;
  int queryCloseResult = 0;
  // Every message the application's own listener saw, in order.
  std::vector<uint32_t> seen;

  int OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                platform::LPARAM lParam) override {
    seen.push_back(message);
    return CWindowApp::OnMessage(window, message, wParam, lParam);
  }

 protected:
  void RunBody() override {
    if (body) body(*this);
  }
  int GetWindowSettings(CWindowSettings& out) override {
    CWindowApp::GetWindowSettings(out);
    out.title = "Velmora!";
    out.style = 0xCB0000;  // caption, system menu, minimise and maximise boxes
    out.menu = 193;
    return settings ? settings(out) : 0;
  }
  int OnStartup() override { return startupResult; }
  int QueryClose() override { return queryCloseResult; }
};

// Records each message with its parameters under a name, into a log several recorders share.
struct Delivery {
  std::string who;
  uint32_t message;
  platform::WPARAM wParam;
  platform::LPARAM lParam;
};

class CRecorder : public platform::CMessageListener {
 public:
  CRecorder(std::string name, std::vector<Delivery>& log, int answer = 0)
      : m_name(std::move(name)), m_log(log), m_answer(answer) {}
  int OnMessage(platform::WindowHandle, uint32_t message, platform::WPARAM wParam,
                platform::LPARAM lParam) override {
    m_log.push_back({m_name, message, wParam, lParam});
    return m_answer;
  }

 private:
  std::string m_name;
  std::vector<Delivery>& m_log;
  int m_answer;
};

// The messages of the log that one recorder received.
inline std::vector<uint32_t> MessagesOf(const std::vector<Delivery>& log, const std::string& who) {
  std::vector<uint32_t> out;
  for (const Delivery& delivery : log) {
    if (delivery.who == who) out.push_back(delivery.message);
  }
  return out;
}

// Input events as a test injects them.
inline platform::InputEvent Key(platform::InputEventKind kind, int key) {
  platform::InputEvent event;
  event.kind = kind;
  event.virtualKey = key;
  return event;
}

inline platform::InputEvent Pointer(platform::InputEventKind kind, int x, int y) {
  platform::InputEvent event;
  event.kind = kind;
  event.x = x;
  event.y = y;
  return event;
}

inline platform::headless::WindowRecord& RecordOf(CWindowApp& app) {
  return *static_cast<platform::headless::WindowRecord*>(app.GetMainWindow().GetHandle());
}

}  // namespace shell_test
