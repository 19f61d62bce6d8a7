#pragma once
// The window application: owns the main window, runs the window's whole life in a fixed order,
// pumps the message queue, and is the root of the listener chain every window message travels.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "platform/message_listener.h"

class CFrameObserver;

// What the program asks of its main window (GetWindowSettings fills it).
struct CWindowSettings {
  std::string title;      // Shift-JIS
  std::string className;  // names the program to the instance guard
  int clientWidth = 640;
  int clientHeight = 480;
  uint32_t style = 0x10CA0000;  // window style bits (WS_*)
  uint16_t largeIcon = 0;
  uint16_t smallIcon = 0;
  uint16_t menu = 0;  // 0: no menu
  bool arrowCursor = true;
};

class CWindowApp : public platform::CMessageListener {
 public:
  // Results of Run.
  static constexpr int kRunDone = 0;
  static constexpr int kRunSettingsRefused = 1;
  static constexpr int kRunNoWindow = 2;
  static constexpr int kRunStartupRefused = 3;

  CWindowApp();
  ~CWindowApp() override;
  CWindowApp(const CWindowApp&) = delete;
  CWindowApp& operator=(const CWindowApp&) = delete;

  // The application's own listener: WM_DESTROY posts the quit message; WM_CLOSE asks QueryClose
  // and ends the loop when it agrees, answering 1 either way so the window is never destroyed
  // behind the program's back.
  int OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                platform::LPARAM lParam) override;

  // The whole window life: settings, window, start-up hook, show, attach, publish, body, exit
  // hook, WM_DESTROY. 0 after a normal end; 1, 2, 3 when settings, window or start-up refused.
  int Run();
  // Empties the message queue without waiting; answers whether the program goes on.
  bool PumpMessages();
  // Called with every message the pump takes from the queue, before it is dispatched (a run
  // being recorded keeps the player's input). Empty: none.
  using CMessageTap = std::function<void(const platform::WindowMessage&)>;
  void SetMessageTap(CMessageTap tap) { m_messageTap = std::move(tap); }
  // The loop ends at its next pump.
  void RequestStop() { m_running = false; }
  // The exit hook, run once however often the end is reached (a session's end runs it early).
  int RunExitHook();
  bool IsRunning() const { return m_running; }

  CMainWindow& GetMainWindow() { return m_mainWindow; }
  // The observer of the frames of every engine application run inside this one's Run (a run's
  // record, replay, hashes and captures); not owned; null: none.
  void SetFrameObserver(CFrameObserver* observer) { m_frameObserver = observer; }
  CFrameObserver* GetFrameObserver() const { return m_frameObserver; }

 protected:
  // The program's work (the engine application's frame loop).
  virtual void RunBody() = 0;
  // Nonzero stops Run before the window is made.
  virtual int GetWindowSettings(CWindowSettings& settings);
  // Nonzero stops Run before the window is shown.
  virtual int OnStartup() { return 0; }
  // Nonzero refuses a close request.
  virtual int QueryClose() { return 0; }
  virtual int OnExit() { return 0; }

 private:
  CMainWindow m_mainWindow;
  bool m_running = false;
  bool m_exited = false;
  CMessageTap m_messageTap;
  CFrameObserver* m_frameObserver = nullptr;
};

// The application inside its Run, else null.
CWindowApp* GetApplication();
// The current application's main-window listener list (nothing without one).
void AddMainWindowListener(platform::CMessageListener* listener, int priority);
void RemoveMainWindowListener(platform::CMessageListener* listener);
// True once a repaint was requested for an error box (the picture is not drawn from then on).
bool IsRepaintRequested();
// The program's command line; the program's own folder becomes the base of relative paths.
void SetWinMainArguments(std::vector<std::string> arguments);
const std::vector<std::string>& GetWinMainArguments();
// 1 for a nonzero value, else 0.
int ToBool(int value);

// The position of a pointer message on the client area rescaled to the 800 x 600 picture (0
// while the window has no size); other messages' lParam unchanged.
platform::LPARAM ScaleMousePosition(const CMainWindow& window, uint32_t message,
                                    platform::LPARAM lParam);

// The procedure of the main window: rescales the mouse messages from the client area to the
// 800 x 600 picture, offers the message to the window's listener chain, and leaves what nobody
// handled to the default.
platform::LPARAM MainWindowProc(platform::WindowHandle window, uint32_t message,
                                platform::WPARAM wParam, platform::LPARAM lParam);
