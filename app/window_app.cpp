/*
 * Carries one window application from its settings to the end of its loop and routes the messages
 * of its main window. Run publishes the application in a file-wide pointer, and the listener
 * functions reach the window through that pointer, so they do nothing outside that stretch. The
 * window procedure rescales mouse positions, offers the message to the listener chain and falls
 * back on the default when the answer is 0. An agreed close only clears a flag, which the pump
 * reports to its caller.
 */
#include "app/window_app.h"

#include "foundation/file_path.h"
#include "foundation/main_window_handle.h"
#include "platform/message_queue.h"
#include "platform/platform.h"

namespace {

CWindowApp* g_application = nullptr;
std::vector<std::string> g_arguments;

platform::WindowHandle CurrentMainWindow() {
  return g_application != nullptr ? g_application->GetMainWindow().GetHandle() : nullptr;
}

// The mouse messages whose position is rescaled to the picture (not the wheel, whose position
// is on the screen).
bool IsScaledMouseMessage(uint32_t message) {
  switch (message) {
    case platform::WM_MOUSEMOVE:
    case platform::WM_LBUTTONDOWN:
    case platform::WM_LBUTTONUP:
    case platform::WM_RBUTTONDOWN:
    case platform::WM_RBUTTONUP:
    case platform::WM_MBUTTONDOWN:
    case platform::WM_MBUTTONUP: return true;
    default: return false;
  }
}

}  // namespace

CWindowApp::CWindowApp() = default;

CWindowApp::~CWindowApp() {
  // Run clears both itself; this covers an application destroyed while still published, and leaves
  // another one's entry alone.
  if (g_application == this) {
    g_application = nullptr;
    SetMainWindowSource(nullptr);
  }
}

int CWindowApp::GetWindowSettings(CWindowSettings& settings) {
  settings.title = "Application";
  settings.className = "APPLICATION";
  settings.clientWidth = 800;
  settings.clientHeight = 600;
  settings.style = kStyleCaption | kStyleSysMenu | kStyleMinimizeBox;
  return 0;
}

int CWindowApp::Run() {
  m_running = true;
  m_exited = false;
  CWindowSettings settings;
  if (GetWindowSettings(settings) != 0) return kRunSettingsRefused;
  if (m_mainWindow.Create(settings) != 0) return kRunNoWindow;
  if (OnStartup() != 0) return kRunStartupRefused;
  m_mainWindow.Show(true);
  m_mainWindow.Attach();
  // Publishing comes before AddMainWindowListener, which does nothing while the pointer is null.
  // For the same reason, listeners added that way from OnStartup would be dropped.
  g_application = this;
  SetMainWindowSource(&CurrentMainWindow);
  platform::Windows().SetMainWindow(m_mainWindow.GetHandle());
  AddMainWindowListener(this, 0);
  RunBody();
  RunExitHook();
  // Sent while this object is still in the chain, so that OnMessage gets it and posts the quit
  // message.
  platform::SendMessage(m_mainWindow.GetHandle(), platform::WM_DESTROY, 0, 0);
  RemoveMainWindowListener(this);
  g_application = nullptr;
  SetMainWindowSource(nullptr);
  platform::Windows().SetMainWindow(nullptr);
  return kRunDone;
}

int CWindowApp::RunExitHook() {
  if (m_exited) return 0;
  // Set before the call, so an OnExit that leads back here does not run twice. Later calls answer
  // 0, not OnExit's result.
  m_exited = true;
  return OnExit();
}

bool CWindowApp::PumpMessages() {
  platform::WindowMessage message;
  while (platform::PeekMessage(message)) {
    if (m_messageTap) m_messageTap(message);
    platform::DispatchMessage(message);
  }
  // The flag is read only once the queue is empty, so messages queued behind a close are still
  // dispatched.
  return m_running;
}

int CWindowApp::OnMessage(platform::WindowHandle, uint32_t message, platform::WPARAM,
                          platform::LPARAM) {
  switch (message) {
    case platform::WM_DESTROY: platform::PostQuitMessage(0); return 0;
    case platform::WM_CLOSE:
      if (QueryClose() == 0) m_running = false;
      return 1;
    default: return 0;
  }
}

CWindowApp* GetApplication() { return g_application; }

void AddMainWindowListener(platform::CMessageListener* listener, int priority) {
  if (g_application != nullptr)
    g_application->GetMainWindow().GetListeners().AddListener(listener, priority);
}

void RemoveMainWindowListener(platform::CMessageListener* listener) {
  if (g_application != nullptr)
    g_application->GetMainWindow().GetListeners().RemoveListener(listener);
}

bool IsRepaintRequested() { return IsErrorBoxUp(); }

void SetWinMainArguments(std::vector<std::string> arguments) {
  g_arguments = std::move(arguments);
  SetBaseDirectory(GetProgramDirectory());
}

const std::vector<std::string>& GetWinMainArguments() { return g_arguments; }

int ToBool(int value) { return value != 0 ? 1 : 0; }

platform::LPARAM ScaleMousePosition(const CMainWindow& window, uint32_t message,
                                    platform::LPARAM lParam) {
  if (!IsScaledMouseMessage(message)) return lParam;
  // Divides by the window's scale: with sx 2.0, a client x of 301 becomes 150 and -3 becomes -1.
  // The signed words keep positions left of or above the client area negative.
  double sx = 0.0;
  double sy = 0.0;
  window.GetWindowScale(sx, sy);
  if (sx == 0.0 || sy == 0.0) return 0;
  // Truncation toward zero, as the picture's coordinates are whole pixels.
  const int x = static_cast<int>(platform::SignedLoWord(static_cast<uintptr_t>(lParam)) / sx);
  const int y = static_cast<int>(platform::SignedHiWord(static_cast<uintptr_t>(lParam)) / sy);
  return platform::MakeLParam(x, y);
}

platform::LPARAM MainWindowProc(platform::WindowHandle window, uint32_t message,
                                platform::WPARAM wParam, platform::LPARAM lParam) {
  auto* mainWindow = static_cast<CMainWindow*>(window->GetUserData());
  if (mainWindow == nullptr) return platform::DefWindowProc(window, message, wParam, lParam);
  lParam = ScaleMousePosition(*mainWindow, message, lParam);
  const int result = mainWindow->GetListeners().Dispatch(window, message, wParam, lParam);
  // -1 from a listener: handled, and the answer to the system is 0 (a refused log-off).
  if ((message == platform::WM_QUERYENDSESSION || message == platform::WM_IME_COMPOSITION) &&
      result == -1) {
    // A listener cannot answer 0 itself, since 0 means unhandled and would pass the message to the
    // default.
    return 0;
  }
  if (result != 0) return result;
  return platform::DefWindowProc(window, message, wParam, lParam);
}
