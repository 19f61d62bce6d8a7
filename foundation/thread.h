#pragma once
// The small threading kit: a lock, a thread with cooperative stop, and a background worker that
// runs queued jobs (such as writing a picture to a file) one after another on its own thread.

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// Thread priorities, from idle to time-critical; 0 is normal.
inline constexpr int kThreadPriorityIdle = -15;
inline constexpr int kThreadPriorityLowest = -2;
inline constexpr int kThreadPriorityBelowNormal = -1;
inline constexpr int kThreadPriorityNormal = 0;
inline constexpr int kThreadPriorityAboveNormal = 1;
inline constexpr int kThreadPriorityHighest = 2;
inline constexpr int kThreadPriorityTimeCritical = 15;

class CCriticalSection {
 public:
  CCriticalSection() = default;
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;
  virtual ~CCriticalSection() = default;

  // Recursive: the thread holding the lock may take it again.
  void Lock() { m_mutex.lock(); }
  void Unlock() { m_mutex.unlock(); }

 private:
  std::recursive_mutex m_mutex;
};

// A thread whose work is Run. Work loops poll ShouldContinue and return when it turns false.
// The object owns its thread for its whole life: Stop and the destructor wait for it, so a thread
// whose work ends at once never races its own handle. A derived class stops the thread in its
// own destructor, before its members go.
class CThread {
 public:
  CThread() = default;
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;
  virtual ~CThread();

  // Stops a thread already running, then runs Run on a new thread at the given priority.
  // Failing to create the thread or to set a lowered priority is fatal ("System Error").
  // Priorities above normal need privileges the program does not ask for; such threads run at
  // normal priority.
  virtual void Start(int priority);
  // Asks the work to stop and waits until it has.
  virtual void Stop();
  // Runs the work on the calling thread.
  virtual void RunInline();
  virtual bool IsRunning() const { return m_running.load(); }
  virtual bool ShouldContinue() const { return m_keepRunning.load(); }
  // Asks the work to stop without waiting.
  virtual void RequestStop() { m_keepRunning.store(false); }

 protected:
  virtual void Run() = 0;

 private:
  // Waits for the thread of an earlier Start, unless called from that thread itself.
  void Join();

  std::atomic<bool> m_running{false};
  std::atomic<bool> m_keepRunning{false};
  std::thread m_thread;
};

// One unit of background work. The worker deletes a job once it has run.
class CBackgroundJob {
 public:
  virtual ~CBackgroundJob() = default;
  virtual void Execute() = 0;
};

// Runs jobs one after another, first in first out, on its own thread; the thread starts when a
// job arrives with the worker idle and ends when the queue is empty. Between jobs it pauses
// (100 ms after the work and 100 ms after releasing it) so it never competes with the game for
// long.
class CBackgroundWorker : public CThread {
 public:
  CBackgroundWorker() = default;
  ~CBackgroundWorker() override;

  void Add(std::unique_ptr<CBackgroundJob> job);
  // Jobs not yet finished, the one running included.
  int PendingJobs() const;

 protected:
  void Run() override;

 private:
  // The queue and both flags change only under the lock.
  mutable CCriticalSection m_lock;
  std::deque<std::unique_ptr<CBackgroundJob>> m_queue;
  bool m_busy = false;       // a thread is taking jobs from the queue
  bool m_executing = false;  // it holds a job taken from the queue
};

// The program's worker.
CBackgroundWorker& BackgroundWorker();
