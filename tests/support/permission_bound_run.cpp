#include "permission_bound_run.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace test_support {

namespace {

// The capabilities that let a process pass over read, write and search permissions.
constexpr int kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};

// Clears the overrides from every set of this process (its only thread, after a fork) and checks
// they are gone.
bool GiveUpOverrides() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, sets) != 0) return false;
  for (const int capability : kOverrides) {
    const unsigned bit = 1u << (capability % 32);
    __user_cap_data_struct& set = sets[capability / 32];
    set.effective &= ~bit;
    set.permitted &= ~bit;
    set.inheritable &= ~bit;
  }
  if (syscall(SYS_capset, &header, sets) != 0) return false;
  __user_cap_data_struct now[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, now) != 0) return false;
  for (const int capability : kOverrides) {
    if (now[capability / 32].effective & (1u << (capability % 32))) return false;
  }
  return true;
}

// Writes all of the bytes, or as many as the pipe takes before it breaks.
void WriteAll(int descriptor, const std::string& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = write(descriptor, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    written += size_t(count);
  }
}

}  // namespace

pid_t ForkWithPipe(int ends[2]) {
  if (pipe(ends) != 0) return -1;
  const pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
  }
  return child;
}

std::string ReadPipeToEnd(int descriptor) {
  std::string received;
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    received.append(buffer, size_t(count));
  }
  return received;
}

std::optional<CPermissionBoundRun> RunBoundByPermissions(
    const std::function<int(std::string& text)>& body) {
  int ends[2];
  const pid_t child = ForkWithPipe(ends);
  if (child < 0) return std::nullopt;
  if (child == 0) {
    close(ends[0]);
    // The first byte says the overrides are gone and the body runs (nothing at all, that they
    // stayed); the body's text follows once it has answered.
    int code = 0;
    if (GiveUpOverrides()) {
      WriteAll(ends[1], "+");
      std::string text;
      code = body(text);
      WriteAll(ends[1], text);
    }
    close(ends[1]);
    _exit(code & 0xFF);  // no test framework, leak check or buffered output of the parent's
  }
  close(ends[1]);
  const std::string received = ReadPipeToEnd(ends[0]);
  close(ends[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (received.empty() || received[0] != '+') return std::nullopt;
  CPermissionBoundRun run;
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.text = received.substr(1);
  return run;
}

}  // namespace test_support
