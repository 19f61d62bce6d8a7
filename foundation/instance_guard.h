#pragma once
// The single-instance guard: one copy of the program runs per installation folder. The guard's
// lock is held on the program file itself and named after its full path, so copies installed in
// different folders do not exclude each other. A second start asks the running copy to show its
// main window and bring it to the front, then learns that it should end.

#include <string>

#include "platform/instance_lock.h"

// The lock name of a program file: every single-byte '\' becomes '+' (a Shift-JIS trail byte
// 0x5C stays), so '\Games\X\Game' becomes '+Games+X+Game'.
std::string InstanceLockName(const std::string& programFile);

// A lock named across processes, held on a file-system object until destroyed.
class CNamedMutex {
 public:
  CNamedMutex() = default;
  CNamedMutex(const CNamedMutex&) = delete;
  CNamedMutex& operator=(const CNamedMutex&) = delete;
  virtual ~CNamedMutex() = default;

  // Releases a lock already held, then takes the lock of that name on the existing folder or file
  // at osPath (see platform::CInstanceLock::Acquire). True when ANOTHER process already holds it
  // (this one then holds nothing).
  bool Create(const std::string& name, const std::string& osPath);
  // The system lock behind the name (its raise channel included).
  platform::CInstanceLock& Lock() { return m_lock; }
  // The key of the system lock: the name's MD5 digest in hex, short and free of special bytes.
  static std::string KeyOf(const std::string& name);

 private:
  platform::CInstanceLock m_lock;
};

class CInstanceGuard {
 public:
  // Guards the running program file. A running copy is always found through its own lock, which
  // is named after its program file, so matchProgramFile changes nothing here.
  explicit CInstanceGuard(bool matchProgramFile);
  // Guards the given program file (an internal Shift-JIS name).
  CInstanceGuard(bool matchProgramFile, const std::string& programFile);
  // Guards the existing folder or file at osPath under the name programFile: the lock is held on
  // it, so it leaves nothing behind.
  CInstanceGuard(bool matchProgramFile, const std::string& programFile, const std::string& osPath);
  CInstanceGuard(const CInstanceGuard&) = delete;
  CInstanceGuard& operator=(const CInstanceGuard&) = delete;

  // False when another copy was running (and has been asked to come to the front).
  bool IsFirstInstance() const { return m_firstInstance; }

 private:
  CNamedMutex m_mutex;
  bool m_firstInstance = true;
};
