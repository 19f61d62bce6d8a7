#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/shell.h"
#include "foundation/thread.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/main_thread_check.h"

namespace {

// Waits (in real time, generously) until done() holds; the threads under test need real time.
template <class Done>
bool Eventually(Done done) {
  for (int i = 0; i < 20000 && !done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

// Work that loops until asked to stop, counting its turns; it notes the system's id of the thread
// it runs on, and that it returned.
class CLoopingThread final : public CThread {
 public:
  ~CLoopingThread() override { Stop(); }
  std::atomic<int> turns{0};
  std::atomic<pid_t> threadId{0};
  std::atomic<bool> returned{false};

 protected:
  void Run() override {
    returned.store(false);
    threadId.store(static_cast<pid_t>(syscall(SYS_gettid)));
    while (ShouldContinue()) {
      turns.fetch_add(1);
      std::this_thread::yield();
    }
    returned.store(true);
  }
};

// True while the system still lists the thread in this process.
bool ThreadExists(pid_t threadId) {
  return std::filesystem::exists("/proc/self/task/" + std::to_string(threadId));
}

// Work that ends at once, noting the priority it ran at and the flags it saw.
class CQuickThread final : public CThread {
 public:
  ~CQuickThread() override { Stop(); }
  std::atomic<int> runs{0};
  std::atomic<int> nice{0};
  std::atomic<bool> sawRunning{false};

 protected:
  void Run() override {
    nice.store(getpriority(PRIO_PROCESS, static_cast<pid_t>(syscall(SYS_gettid))));
    sawRunning.store(IsRunning());  // Stop clears only the request, never this flag, while Run runs
    runs.fetch_add(1);
  }
};

TEST(Thread, StopOfANeverStartedThreadReturnsAtOnce) {
  CLoopingThread thread;
  EXPECT_FALSE(thread.IsRunning());
  thread.Stop();
  thread.RequestStop();
  EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, StartRunsUntilStopped) {
  CLoopingThread thread;
  thread.Start(kThreadPriorityNormal);
  EXPECT_TRUE(thread.IsRunning());
  ASSERT_TRUE(Eventually([&] { return thread.turns.load() > 10; }));
  const pid_t worker = thread.threadId.load();
  ASSERT_TRUE(ThreadExists(worker));
  thread.Stop();
  EXPECT_FALSE(thread.IsRunning());
  // Stop returns only once the work has left its loop (a flag only Run's last line sets); the
  // system thread then ends (the kernel lists it a moment longer than the join waits).
  EXPECT_TRUE(thread.returned.load());
  EXPECT_TRUE(Eventually([&] { return !ThreadExists(worker); }));

  // A request alone lets the work end on its own.
  thread.Start(kThreadPriorityNormal);
  thread.RequestStop();
  EXPECT_TRUE(Eventually([&] { return !thread.IsRunning(); }));
}

// Work that returns at once, started again and again: each start waits for the last thread, so
// no thread outlives its handle and every run happens once.
TEST(Thread, WorkThatEndsAtOnceNeverRacesItsHandle) {
  CQuickThread thread;
  for (int i = 0; i < 200; ++i) thread.Start(kThreadPriorityNormal);
  thread.Stop();
  EXPECT_EQ(thread.runs.load(), 200);
  EXPECT_TRUE(thread.sawRunning.load());
  EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, LoweredPrioritiesApplyAndInlineRunsOnTheCaller) {
  int base = getpriority(PRIO_PROCESS, 0);
  CQuickThread thread;
  thread.Start(kThreadPriorityLowest);
  thread.Stop();
  EXPECT_EQ(thread.nice.load(), std::min(base + 10, 19));
  thread.Start(kThreadPriorityTimeCritical);  // raising is not ours to ask: runs at normal
  thread.Stop();
  EXPECT_EQ(thread.nice.load(), base);

  thread.RunInline();
  EXPECT_EQ(thread.runs.load(), 3);
  EXPECT_TRUE(thread.sawRunning.load());
  EXPECT_FALSE(thread.IsRunning());
}

// A job that records when it ran and when it was deleted.
class CRecordingJob final : public CBackgroundJob {
 public:
  CRecordingJob(int id, std::vector<int>& log, std::mutex& lock)
      : m_id(id), m_log(log), m_lock(lock) {}
  ~CRecordingJob() override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_log.push_back(-m_id);
  }
  void Execute() override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_log.push_back(m_id);
  }

 private:
  int m_id;
  std::vector<int>& m_log;
  std::mutex& m_lock;
};

TEST(BackgroundWorker, RunsJobsInOrderThenIdles) {
  auto& headless = platform::headless::InstallHeadless();
  std::vector<int> log;
  std::mutex lock;
  CBackgroundWorker worker;
  for (int id = 1; id <= 3; ++id) worker.Add(std::make_unique<CRecordingJob>(id, log, lock));
  ASSERT_TRUE(Eventually([&] { return worker.PendingJobs() == 0 && !worker.IsRunning(); }));
  {
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(log, (std::vector<int>{1, -1, 2, -2, 3, -3}));
  }
  // Two pauses of 100 ms per job, on the engine's clock.
  EXPECT_EQ(headless.clock.NowMicroseconds(), 600000u);

  worker.Add(std::make_unique<CRecordingJob>(4, log, lock));  // idle: starts again
  ASSERT_TRUE(Eventually([&] { return worker.PendingJobs() == 0; }));
  worker.Stop();
  std::lock_guard<std::mutex> guard(lock);
  EXPECT_EQ(log.back(), -4);
}

// A worker destroyed with jobs waiting deletes them unrun.
TEST(BackgroundWorker, DestructionDiscardsWaitingJobs) {
  platform::headless::InstallHeadless();
  std::vector<int> log;
  std::mutex lock;
  {
    CBackgroundWorker worker;
    for (int id = 1; id <= 50; ++id) worker.Add(std::make_unique<CRecordingJob>(id, log, lock));
  }
  std::lock_guard<std::mutex> guard(lock);
  int deleted = 0;
  for (int entry : log) deleted += entry < 0;
  EXPECT_EQ(deleted, 50);
}

// The main-thread-only state of the foundation: the base directory and the kept input-method
// context. In checked builds a use from another thread ends the program naming the caller; in
// release builds the check costs nothing and the call simply runs.
TEST(MainThread, GuardedStateRefusesOtherThreads) {
  platform::headless::InstallHeadless();
  // The function each use reaches first, as the message names it.
  const std::pair<const char*, std::function<void()>> uses[] = {
      {"SetBaseDirectory", [] { SetBaseDirectory(""); }},
      {"BaseDirectory", [] { GetBaseDirectory(); }},
      {"DisableIme", [] { DisableIme(nullptr); }},
      {"EnableIme", [] { EnableIme(nullptr); }},
  };
  for (const auto& [caller, use] : uses) test_support::ExpectMainThreadOnly(caller, use);
  SetBaseDirectory("");
}

}  // namespace
