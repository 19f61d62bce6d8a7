#pragma once
// The single-instance lock of the program and the channel through which a second start asks
// the first to raise its window: flock held, while the process lives, on the file-system object
// the lock guards (the folder of the player's data, or the program's file), so that nothing is
// made for it and nothing stays behind; and a local socket in the abstract namespace, named by a
// key the caller derives from that object's path.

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

  // Takes the lock named by key (letters, digits, '-' and '_'; at most 64 characters) on the
  // existing folder or file at lockedPath, opened for reading only (a read-only folder is locked
  // all the same). True when taken; false when another process holds it. A path that cannot be
  // opened or locked (missing, unreadable, no locks on its file system) counts as taken, so a
  // broken environment never stops the program from starting.
  bool Acquire(const std::string& key, const std::string& lockedPath);
  // Starts listening for raise requests; onRequest runs on the listener's own thread, once per
  // request. Only the holder of the lock listens. False when the socket cannot be made.
  bool Listen(std::function<void()> onRequest);
  // Stops listening and releases the lock (the destructor does the same).
  void Release();
  bool IsHeld() const { return m_lockFd >= 0 || m_heldWithoutLock; }

  // Asks the holder of key's lock to raise its window. False when no holder listens.
  static bool SendRaiseRequest(const std::string& key);

 private:
  void ListenLoop(std::function<void()> onRequest);

  std::string m_key;
  int m_lockFd = -1;
  bool m_heldWithoutLock = false;
  int m_socketFd = -1;
  int m_wakeFd[2] = {-1, -1};
  std::thread m_listener;
};

}  // namespace platform
