#include "foundation/main_thread.h"

#ifdef VELMORA_CHECK_MAIN_THREAD

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

void AssertMainThread(std::source_location caller) {
  // The main thread is the one whose thread id is the process id; each thread asks once.
  static thread_local const bool onMainThread = syscall(SYS_gettid) == getpid();
  if (onMainThread) return;
  std::fprintf(stderr, "%s:%u: %s: main-thread-only state used from another thread\n", caller.file_name(),
               static_cast<unsigned>(caller.line()), caller.function_name());
  std::abort();
}

#endif
