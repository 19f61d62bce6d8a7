#pragma once
// Holds the process's file-size limit low for its lifetime: every write past it fails (EFBIG)
// instead of raising SIGXFSZ, so a test makes a save fail part-way whoever runs it, root included.

#include <signal.h>
#include <sys/resource.h>

namespace test_support {

class CFileSizeLimit {
 public:
  explicit CFileSizeLimit(rlim_t bytes) {
    m_keptSignal = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_saved);
    rlimit limited = m_saved;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~CFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_saved);
    signal(SIGXFSZ, m_keptSignal);
  }
  CFileSizeLimit(const CFileSizeLimit&) = delete;
  CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

 private:
  rlimit m_saved{};
  sighandler_t m_keptSignal = SIG_DFL;
};

}  // namespace test_support
