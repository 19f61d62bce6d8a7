#pragma once
// The single-instance lock of the program and the channel through which a second start asks
// the first to raise its window: a lock file in the user's runtime folder, held with flock
// while the process lives, and a local socket in the abstract namespace, both named by a key
// the caller derives from the program's path.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace platform {

class CInstanceLock {
 public:
  CInstanceLock() = default;
  CInstanceLock(const CInstanceLock&) = delete;
  CInstanceLock& operator=(const CInstanceLock&) = delete;
  ~CInstanceLock();

  // Takes the lock named by key (letters, digits, '-' and '_'; at most 64 characters). True when
  // taken; false when another process holds it. A lock file that cannot be made or locked (no
  // writable folder, no locks on its file system) counts as taken, so a broken environment never
  // stops the program from starting.
  bool Acquire(const std::string& key);
  // Starts listening for raise requests; onRequest runs on the listener's own thread, once per
  // request. Only the holder of the lock listens. False when the socket cannot be made.
  bool Listen(std::function<void()> onRequest);
  // Stops listening and releases the lock (the destructor does the same).
  void Release();
  bool IsHeld() const { return m_lockFd >= 0 || m_heldWithoutFile; }

  // Asks the holder of key's lock to raise its window. False when no holder listens.
  static bool SendRaiseRequest(const std::string& key);
  // The lock file of key, in $XDG_RUNTIME_DIR when it is set, else in /tmp (with the user id).
  static std::string LockFilePath(const std::string& key);

 private:
  void ListenLoop(std::function<void()> onRequest);

  std::string m_key;
  int m_lockFd = -1;
  bool m_heldWithoutFile = false;
  int m_socketFd = -1;
  int m_wakeFd[2] = {-1, -1};
  std::thread m_listener;
};

}  // namespace platform
