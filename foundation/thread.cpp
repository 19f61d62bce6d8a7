/*
 * Runs work on an owned thread that stops when asked, and builds on it a job queue drained by one
 * thread. Two atomic flags carry the state: one lets the work go on, the other says it has not
 * ended. Start blocks until the new thread reports whether its priority was set, and the work runs
 * only on success. Adding a job starts a thread only when none is draining the queue; stopping
 * waits out the current job and leaves the rest queued.
 */
#include "foundation/thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <system_error>

#include "foundation/error_dialogs.h"
#include "foundation/text_encoding.h"
#include "platform/platform.h"

namespace {

constexpr int kThreadFileId = 10210;
constexpr int kCreateLine = 51;
constexpr int kPriorityLine = 58;
constexpr uint32_t kWorkerPauseMs = 100;

// The nice increment of a lowered priority: idle as low as the system allows, else five steps
// per level below normal.
int NiceIncrement(int priority) {
  // Level -1 gives 5 and -2 gives 10; idle takes 19, the highest nice value Linux has, and levels
  // of 0 or more give 0.
  if (priority <= kThreadPriorityIdle) return 19;
  return priority < 0 ? -priority * 5 : 0;
}

// Lowers the calling thread's priority; 0 on success, else the errno value.
int ApplyPriority(int priority) {
  int increment = NiceIncrement(priority);
  if (increment == 0) return 0;
  pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
  // getpriority may return -1 as a real nice value, so only errno, cleared first, tells a failure.
  errno = 0;
  int current = getpriority(PRIO_PROCESS, tid);
  if (current == -1 && errno != 0) return errno;
  int target = current + increment > 19 ? 19 : current + increment;
  return setpriority(PRIO_PROCESS, tid, target) == 0 ? 0 : errno;
}

}  // namespace

CThread::~CThread() {
  m_keepRunning.store(false);
  Join();
}

void CThread::Join() {
  if (!m_thread.joinable()) return;
  if (m_thread.get_id() == std::this_thread::get_id()) {
    m_thread.detach();  // the work stops itself: it ends on its own when it returns
    return;
  }
  m_thread.join();
}

void CThread::Start(int priority) {
  Stop();
  // Both flags are set before the thread exists, since Run may poll ShouldContinue at once.
  m_running.store(true);
  m_keepRunning.store(true);
  std::promise<int> priorityResult;
  std::future<int> priorityReady = priorityResult.get_future();
  try {
    m_thread = std::thread([this, priority, result = std::move(priorityResult)]() mutable {
      int error = ApplyPriority(priority);
      result.set_value(error);
      if (error == 0) Run();
      m_keepRunning.store(false);
      m_running.store(false);
    });
  } catch (const std::system_error& failure) {
    m_running.store(false);
    m_keepRunning.store(false);
    RaiseFatalError(kThreadFileId, kCreateLine, static_cast<unsigned>(failure.code().value()),
                    "System Error", ShiftJisFromUtf8("スレッドの作成に失敗しました"));
  }
  int error = priorityReady.get();
  if (error != 0) {
    Join();
    RaiseFatalError(kThreadFileId, kPriorityLine, static_cast<unsigned>(error), "System Error",
                    ShiftJisFromUtf8("スレッドの優先レベルの設定に失敗しました"));
  }
}

void CThread::Stop() {
  m_keepRunning.store(false);
  Join();
}

void CThread::RunInline() {
  m_running.store(true);
  m_keepRunning.store(true);
  Run();
  m_keepRunning.store(false);
  m_running.store(false);
}

CBackgroundWorker::~CBackgroundWorker() {
  // Jobs still queued once the thread has ended are deleted without being executed.
  Stop();
  m_lock.Lock();
  m_queue.clear();
  m_lock.Unlock();
}

void CBackgroundWorker::Add(std::unique_ptr<CBackgroundJob> job) {
  if (!job) return;
  m_lock.Lock();
  m_queue.push_back(std::move(job));
  // Tested and set under one lock, so of several callers finding the worker idle only one starts a
  // thread.
  bool start = !m_busy;
  m_busy = true;
  m_lock.Unlock();
  if (start) Start(kThreadPriorityBelowNormal);
}

int CBackgroundWorker::PendingJobs() const {
  m_lock.Lock();
  // The job taken out still counts, through both pauses too: two queued and one held give 3.
  int pending = static_cast<int>(m_queue.size()) + (m_executing ? 1 : 0);
  m_lock.Unlock();
  return pending;
}

void CBackgroundWorker::Run() {
  platform::IClock& clock = platform::Clock();
  for (;;) {
    m_lock.Lock();
    if (m_queue.empty() || !ShouldContinue()) {
      // Idle again: the next Add starts a new thread.
      m_busy = false;
      m_executing = false;
      m_lock.Unlock();
      return;
    }
    std::unique_ptr<CBackgroundJob> job = std::move(m_queue.front());
    m_queue.pop_front();
    m_executing = true;
    m_lock.Unlock();

    job->Execute();
    clock.SleepMilliseconds(kWorkerPauseMs);
    job.reset();
    clock.SleepMilliseconds(kWorkerPauseMs);
  }
}

CBackgroundWorker& BackgroundWorker() {
  static CBackgroundWorker worker;
  return worker;
}
