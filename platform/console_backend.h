#pragma once
// The backend of a program without a window: real time and the system's calendar, and message
// boxes written to standard error and answered with their first button.

#include "platform/platform.h"

namespace platform {

class CConsoleMessageBoxes final : public IMessageBoxService {
 public:
  MessageBoxAnswer Show(const MessageBoxRequest& request) override;
};

class CSteadyClock final : public IClock {
 public:
  uint64_t NowMicroseconds() const override;
  void SleepMilliseconds(uint32_t milliseconds) override;
  // The system's wall clock in the time zone of the environment (TZ, else the system's).
  CalendarTime LocalTime() const override;
};

class CNoWindows final : public IWindowService {
 public:
  WindowHandle MainWindow() const override { return m_main; }
  void SetMainWindow(WindowHandle window) override { m_main = window; }
  void Invalidate(WindowHandle, bool) override {}

 private:
  WindowHandle m_main = nullptr;
};

// A program without a window has no input method to switch.
// No display: a menu is left at once and no dialog can be shown.
class CNoDialogs final : public IDialogService {
 public:
  int RunMenu(WindowHandle, CMenu&, int) override { return 0; }
  bool RunDialog(WindowHandle, CDialog&, IDialogHandler&) override { return false; }
};

class CNoInputMethod final : public IInputMethodService {
 public:
  InputMethodContext Detach(WindowHandle) override { return 0; }
  void Attach(WindowHandle, InputMethodContext) override {}
};

// Starts real processes: posix_spawnp with the argument vector; documents and addresses
// through xdg-open. A program not waited for is reaped by a small thread of its own.
class CProcessLauncher final : public ILauncher {
 public:
  bool Run(const std::vector<std::string>& arguments, bool wait) override;
  bool Open(const std::string& target) override;
};

// The first button of a box: what a program answers when nobody can.
MessageBoxAnswer DefaultAnswer(MessageBoxButtons buttons);

}  // namespace platform
