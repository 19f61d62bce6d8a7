#include "foundation/main_thread.h"

#ifdef VELMORA_CHECK_MAIN_THREAD

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

void AssertMainThread(const char* function, const char* file, int line) {
  // The main thread is the one whose thread id is the process id; each thread asks once.
  static thread_local const bool onMainThread = syscall(SYS_gettid) == getpid();
  if (onMainThread) return;
  std::fprintf(stderr, "%s:%d: %s: main-thread-only state used from another thread\n", file, line,
               function);
  std::abort();
}

#endif
