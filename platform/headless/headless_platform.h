#pragma once
// The deterministic backend every test runs on: a virtual clock that only moves when told
// (sleeping and busy waiting move it), a message-box recorder answered from a queue, window
// records, an input-method record and a launcher that records instead of starting anything.

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::headless {

class CVirtualClock final : public IClock {
 public:
  uint64_t NowMicroseconds() const override { return m_now.load(); }
  void SleepMilliseconds(uint32_t milliseconds) override { AdvanceMicroseconds(milliseconds * 1000ull); }
  // A busy wait moves virtual time on by one millisecond per turn.
  void Relax() override { AdvanceMicroseconds(1000); }
  void AdvanceMicroseconds(uint64_t microseconds) { m_now.fetch_add(microseconds); }
  void AdvanceMilliseconds(uint64_t milliseconds) { AdvanceMicroseconds(milliseconds * 1000); }
  void SetMicroseconds(uint64_t now) { m_now.store(now); }

  // The calendar: the date and time last set, moved on by the virtual time passed since, so a
  // script that watches the seconds sees them follow the clock. No time zone applies.
  CalendarTime LocalTime() const override;
  // Sets the calendar; weekday and day of the year follow from the date. A date or time that
  // does not exist (February 30th, 24:00) throws std::invalid_argument.
  void SetLocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                    int milliseconds = 0);
  // Monotonic time back to zero, the calendar back to Saturday 2000-01-01 00:00:00.000.
  void Reset();

 private:
  std::atomic<uint64_t> m_now{0};
  // The calendar in microseconds since 1970-01-01 00:00, and the monotonic time it was set at.
  std::atomic<int64_t> m_calendarMicroseconds{kDefaultCalendarMicroseconds};
  std::atomic<uint64_t> m_calendarSetAt{0};

  static constexpr int64_t kDefaultCalendarMicroseconds = 946'684'800'000'000;  // 2000-01-01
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

// A window of the headless backend.
struct WindowRecord final : CPlatformWindow {
  // How often the window was shown and brought to the front.
  std::atomic<int> raises{0};
};

class CWindowRecorder final : public IWindowService {
 public:
  WindowHandle MainWindow() const override { return m_main.load(); }
  void SetMainWindow(WindowHandle window) override { m_main.store(window); }
  void Invalidate(WindowHandle window, bool erase) override;
  void Raise(WindowHandle window) override;
  int InvalidateCount() const { return m_invalidations; }
  // A window record owned by the recorder, for tests that need a main window.
  WindowRecord* OpenWindow();
  void Reset();

 private:
  std::atomic<WindowHandle> m_main{nullptr};  // read by threads that raise the window
  int m_invalidations = 0;
  std::deque<WindowRecord> m_windows;
};

// Input-method state per window: Detach hands out numbered contexts, Attach records them.
class CInputMethodRecorder final : public IInputMethodService {
 public:
  InputMethodContext Detach(WindowHandle window) override;
  void Attach(WindowHandle window, InputMethodContext context) override;
  // True while the window's context is detached.
  bool IsDetached(WindowHandle window) const;
  int DetachCount() const;
  int AttachCount() const;
  void Clear();

 private:
  mutable std::mutex m_lock;
  std::vector<WindowHandle> m_detached;
  int m_detaches = 0;
  int m_attaches = 0;
};

// What would have been started or opened; nothing runs. Run answers from a queue of results,
// true when the queue is empty.
class CLauncherRecorder final : public ILauncher {
 public:
  struct Started {
    std::vector<std::string> arguments;  // a program's vector; empty for an opened target
    std::string opened;                  // the document or address opened
    bool wait = false;
  };
  bool Run(const std::vector<std::string>& arguments, bool wait) override;
  bool Open(const std::string& target) override;
  void QueueResult(bool started);
  std::vector<Started> Log() const;
  void Clear();

 private:
  bool NextResult();

  mutable std::mutex m_lock;
  std::vector<Started> m_log;
  std::deque<bool> m_results;
};

struct CHeadlessPlatform {
  CVirtualClock clock;
  CMessageBoxRecorder messageBoxes;
  CWindowRecorder windows;
  CInputMethodRecorder inputMethods;
  CLauncherRecorder launcher;
};

// Installs the headless services (once per process) and returns them, reset: no boxes
// recorded, no answers queued, the clock at zero and its calendar on 2000-01-01, no main
// window, no input-method or launcher records.
CHeadlessPlatform& InstallHeadless();

}  // namespace platform::headless
