#pragma once
// A guard for tests of readers that must refuse a FIFO at once. When a reader still waits in
// open() on one of the FIFOs after the grace period, the guard opens each for writing and closes
// it again, which lets the reader go on (it reads an empty file), and Released() says so: the
// test fails instead of hanging.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

class CFifoRelease {
 public:
  CFifoRelease(std::vector<std::string> fifos, std::chrono::milliseconds grace)
      : m_fifos(std::move(fifos)), m_thread([this, grace] { Watch(grace); }) {}
  ~CFifoRelease() {
    {
      std::lock_guard lock(m_mutex);
      m_stopped = true;
    }
    m_wake.notify_all();
    m_thread.join();
  }
  CFifoRelease(const CFifoRelease&) = delete;
  CFifoRelease& operator=(const CFifoRelease&) = delete;

  // Whether a reader was found waiting on a FIFO and let go.
  bool Released() const { return m_released; }

 private:
  void Watch(std::chrono::milliseconds grace) {
    std::unique_lock lock(m_mutex);
    if (m_wake.wait_for(lock, grace, [this] { return m_stopped; })) return;
    // From now on every 50 ms, until the test ends: a writer's open succeeds only while a reader
    // has the FIFO open.
    do {
      for (const std::string& fifo : m_fifos) {
        const int descriptor = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor >= 0) {
          m_released = true;
          close(descriptor);
        }
      }
    } while (!m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stopped; }));
  }

  std::vector<std::string> m_fifos;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stopped = false;
  std::atomic<bool> m_released{false};
  std::thread m_thread;
};

}  // namespace test_support
