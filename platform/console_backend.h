#pragma once
// The backend of a program without a window: real time, and message boxes written to standard
// error and answered with their first button.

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
};

class CNoWindows final : public IWindowService {
 public:
  WindowHandle MainWindow() const override { return m_main; }
  void SetMainWindow(WindowHandle window) override { m_main = window; }
  void Invalidate(WindowHandle, bool) override {}

 private:
  WindowHandle m_main = nullptr;
};

// The first button of a box: what a program answers when nobody can.
MessageBoxAnswer DefaultAnswer(MessageBoxButtons buttons);

}  // namespace platform
