#pragma once
// Periodic timers for work that must run beside the main loop (the refill of streamed sound).
// Each timer calls its callback every period; a tick that comes late is not caught up: the next
// one is due a whole period after the tick that ran. Kill may be called from any thread, the
// timer's own callback included; once it returns, the callback is not running and never runs
// again (unless Kill was called from inside that callback, which then simply finishes).

#include <cstdint>

namespace platform {

class ITimerService {
 public:
  using Callback = void (*)(uint32_t id, void* user);
  virtual ~ITimerService() = default;
  // A new periodic timer, first due one period from now; 0 when none can be made (a period
  // of 0, or no callback).
  virtual uint32_t SetEvent(uint32_t periodMs, Callback callback, void* user) = 0;
  // Ends the timer; nothing for an id that is not running.
  virtual void Kill(uint32_t id) = 0;
};

ITimerService& TimerService();
// Replaces the service in force; null brings back the one with a worker thread on real time.
void InstallTimerService(ITimerService* service);

}  // namespace platform
