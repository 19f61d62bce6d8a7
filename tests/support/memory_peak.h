#pragma once
// Measures how far the process's resident memory rises over a stretch of a test: the kernel's
// peak (VmHWM) is reset when the object is made, and the growth is that peak less the resident
// size then. Linux only, as the tests are.

#include <fstream>
#include <string>

namespace test_support {

// A field of a process's status file (/proc/<pid>/status) in kilobytes; 0 when it cannot be read
// (a process that has ended).
inline long ProcessStatusKb(const std::string& statusFile, const std::string& field) {
  std::ifstream status(statusFile);
  std::string word;
  while (status >> word) {
    if (word == field) {
      long kb = 0;
      status >> kb;
      return kb;
    }
  }
  return 0;
}

// The sanitizer build keeps freed memory aside and adds its own to every allocation: a bound on
// memory there allows for about twice what the plain build takes.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

class CMemoryPeak {
 public:
  CMemoryPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
    m_baseKb = StatusKb("VmRSS:");
  }

  // Megabytes the peak rose above the resident size at the start.
  long GrowthMb() const { return (StatusKb("VmHWM:") - m_baseKb) / 1024; }

 private:
  static long StatusKb(const std::string& field) {
    return ProcessStatusKb("/proc/self/status", field);
  }

  long m_baseKb = 0;
};

}  // namespace test_support
