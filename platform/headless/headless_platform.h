#pragma once
// The deterministic backend every test runs on: a virtual clock that only moves when told
// (sleeping moves it), a message-box recorder answered from a queue, and a window record.

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/platform.h"

namespace platform::headless {

class CVirtualClock final : public IClock {
 public:
  uint64_t NowMicroseconds() const override { return m_now.load(); }
  void SleepMilliseconds(uint32_t milliseconds) override { AdvanceMicroseconds(milliseconds * 1000ull); }
  void AdvanceMicroseconds(uint64_t microseconds) { m_now.fetch_add(microseconds); }
  void AdvanceMilliseconds(uint64_t milliseconds) { AdvanceMicroseconds(milliseconds * 1000); }
  void SetMicroseconds(uint64_t now) { m_now.store(now); }

 private:
  std::atomic<uint64_t> m_now{0};
};

// Records every box; answers from the queue, else Yes to a Yes/No box and the first button
// to the others.
class CMessageBoxRecorder final : public IMessageBoxService {
 public:
  MessageBoxAnswer Show(const MessageBoxRequest& request) override;
  void QueueAnswer(MessageBoxAnswer answer);
  std::vector<MessageBoxRequest> Shown() const;
  void Clear();

 private:
  mutable std::mutex m_lock;
  std::vector<MessageBoxRequest> m_shown;
  std::deque<MessageBoxAnswer> m_answers;
};

class CWindowRecorder final : public IWindowService {
 public:
  WindowHandle MainWindow() const override { return m_main; }
  void SetMainWindow(WindowHandle window) override { m_main = window; }
  void Invalidate(WindowHandle window, bool erase) override;
  int InvalidateCount() const { return m_invalidations; }

 private:
  WindowHandle m_main = nullptr;
  int m_invalidations = 0;
};

struct CHeadlessPlatform {
  CVirtualClock clock;
  CMessageBoxRecorder messageBoxes;
  CWindowRecorder windows;
};

// Installs the headless services (once per process) and returns them, reset: no boxes
// recorded, no answers queued, the clock at zero, no main window.
CHeadlessPlatform& InstallHeadless();

}  // namespace platform::headless
