#include "platform/timer_service.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// One worker thread for every timer, started with the first one. It sleeps until the earliest
// due time and runs the callbacks outside its lock.
class CThreadTimerService final : public ITimerService {
 public:
  ~CThreadTimerService() override {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_quit = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable()) m_worker.join();
  }

  uint32_t SetEvent(uint32_t periodMs, Callback callback, void* user) override {
    if (periodMs == 0 || callback == nullptr) return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    const uint32_t id = NextId();
    const auto period = std::chrono::milliseconds(periodMs);
    m_timers.push_back({id, period, SteadyClock::now() + period, callback, user});
    if (!m_worker.joinable()) m_worker = std::thread([this] { Work(); });
    m_wake.notify_all();
    return id;
  }

  void Kill(uint32_t id) override {
    std::unique_lock<std::mutex> guard(m_lock);
    for (size_t i = 0; i < m_timers.size(); ++i) {
      if (m_timers[i].id == id) {
        m_timers.erase(m_timers.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    // A callback of this timer in progress on the worker finishes before Kill returns, unless
    // the callback itself is asking.
    if (std::this_thread::get_id() == m_worker.get_id()) return;
    m_idle.wait(guard, [&] { return m_running != id; });
  }

 private:
  struct Timer {
    uint32_t id;
    std::chrono::milliseconds period;
    SteadyClock::time_point due;
    Callback callback;
    void* user;
  };

  uint32_t NextId() {
    for (;;) {
      if (++m_lastId == 0) ++m_lastId;
      bool used = false;
      for (const Timer& timer : m_timers) used = used || timer.id == m_lastId;
      if (!used) return m_lastId;
    }
  }

  void Work() {
    std::unique_lock<std::mutex> guard(m_lock);
    while (!m_quit) {
      if (m_timers.empty()) {
        m_wake.wait(guard);
        continue;
      }
      size_t next = 0;
      for (size_t i = 1; i < m_timers.size(); ++i) {
        if (m_timers[i].due < m_timers[next].due) next = i;
      }
      const auto now = SteadyClock::now();
      // The wait takes its own copy of the due time: a timer made meanwhile may move the list.
      const SteadyClock::time_point due = m_timers[next].due;
      if (due > now) {
        m_wake.wait_until(guard, due);
        continue;
      }
      const Timer run = m_timers[next];
      m_running = run.id;
      guard.unlock();
      run.callback(run.id, run.user);
      guard.lock();
      m_running = 0;
      m_idle.notify_all();
      // Ticks that fell due while this one was late or running are dropped: the next one is
      // the first period end after now, in the timer's rhythm.
      const auto after = SteadyClock::now();
      for (Timer& timer : m_timers) {
        if (timer.id != run.id) continue;
        timer.due += timer.period;
        if (timer.due <= after)
          timer.due += ((after - timer.due) / timer.period + 1) * timer.period;
      }
    }
  }

  std::mutex m_lock;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::vector<Timer> m_timers;
  std::thread m_worker;
  uint32_t m_lastId = 0;
  uint32_t m_running = 0;
  bool m_quit = false;
};

ITimerService* g_service = nullptr;

ITimerService& ThreadTimers() {
  static CThreadTimerService service;
  return service;
}

}  // namespace

ITimerService& TimerService() { return g_service != nullptr ? *g_service : ThreadTimers(); }

void InstallTimerService(ITimerService* service) { g_service = service; }

}  // namespace platform
