#include "platform/instance_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr char kRaiseRequest = 'R';
constexpr size_t kMaxKeyLength = 64;

bool IsValidKey(const std::string& key) {
  if (key.empty() || key.size() > kMaxKeyLength) return false;
  for (char c : key) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// The socket address in the abstract namespace: a leading NUL, then the name; nothing on disk
// to clean up after a crash. The user id keeps two users' copies apart.
socklen_t SocketAddress(const std::string& key, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::string name = "velmora-" + std::to_string(getuid()) + "-" + key;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

CInstanceLock::~CInstanceLock() { Release(); }

bool CInstanceLock::Acquire(const std::string& key, const std::string& lockedPath) {
  Release();
  if (!IsValidKey(key)) return false;
  m_key = key;
  // Read only: a folder the player cannot write to is locked all the same.
  int fd = open(lockedPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    m_heldWithoutLock = true;
    return true;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool heldElsewhere = errno == EWOULDBLOCK;
    close(fd);
    // Only another holder stops the start; a file system without locks counts as taken.
    m_heldWithoutLock = !heldElsewhere;
    return !heldElsewhere;
  }
  m_lockFd = fd;
  return true;
}

bool CInstanceLock::Listen(std::function<void()> onRequest) {
  if (!IsHeld() || m_listener.joinable()) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address;
  socklen_t length = SocketAddress(m_key, address);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 4) != 0 ||
      pipe2(m_wakeFd, O_CLOEXEC) != 0) {
    close(fd);
    return false;
  }
  m_socketFd = fd;
  m_listener = std::thread([this, onRequest = std::move(onRequest)] { ListenLoop(onRequest); });
  return true;
}

void CInstanceLock::ListenLoop(std::function<void()> onRequest) {
  for (;;) {
    pollfd fds[2] = {{m_socketFd, POLLIN, 0}, {m_wakeFd[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int client = accept4(m_socketFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // A client that connects and sends nothing must not hold the listener: wait a moment only.
    pollfd clientPoll = {client, POLLIN, 0};
    char request = 0;
    if (poll(&clientPoll, 1, 1000) > 0 && read(client, &request, 1) == 1 &&
        request == kRaiseRequest) {
      onRequest();
      char reply = kRaiseRequest;
      (void)!write(client, &reply, 1);
    }
    close(client);
  }
}

void CInstanceLock::Release() {
  if (m_listener.joinable()) {
    char wake = 0;
    (void)!write(m_wakeFd[1], &wake, 1);
    m_listener.join();
  }
  CloseFd(m_socketFd);
  CloseFd(m_wakeFd[0]);
  CloseFd(m_wakeFd[1]);
  CloseFd(m_lockFd);
  m_heldWithoutLock = false;
}

bool CInstanceLock::SendRaiseRequest(const std::string& key) {
  if (!IsValidKey(key)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address;
  socklen_t length = SocketAddress(key, address);
  bool sent = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
    char request = kRaiseRequest;
    pollfd replyPoll = {fd, POLLIN, 0};
    char reply = 0;
    // The holder answers once it has passed the request on.
    sent = write(fd, &request, 1) == 1 && poll(&replyPoll, 1, 2000) > 0 && read(fd, &reply, 1) == 1;
  }
  close(fd);
  return sent;
}

}  // namespace platform
