#include "foundation/instance_guard.h"

#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/md5.h"
#include "foundation/sjis_string.h"
#include "platform/platform.h"

std::string InstanceLockName(const std::string& programFile) {
  return ReplaceAll(programFile, "\\", "+");
}

std::string CNamedMutex::KeyOf(const std::string& name) {
  CMd5 md5;
  md5.HashBytes(name.data(), name.size());
  unsigned char digest[16];
  md5.GetDigest(digest);
  return DigestToHex(digest);
}

bool CNamedMutex::Create(const std::string& name, const std::string& osPath) {
  return !m_lock.Acquire(KeyOf(name), osPath);
}

CInstanceGuard::CInstanceGuard(bool matchProgramFile)
    : CInstanceGuard(matchProgramFile, GetProgramFilePath()) {}

CInstanceGuard::CInstanceGuard(bool matchProgramFile, const std::string& programFile)
    : CInstanceGuard(matchProgramFile, programFile, ResolveOsPath(programFile)) {}

CInstanceGuard::CInstanceGuard(bool, const std::string& programFile, const std::string& osPath) {
  std::string name = InstanceLockName(programFile);
  if (!m_mutex.Create(name, osPath)) {
    // The first copy: answer later starts by showing the main window, when there is one.
    m_mutex.Lock().Listen([] {
      platform::IWindowService& windows = platform::Windows();
      if (platform::WindowHandle main = windows.MainWindow()) windows.Raise(main);
    });
    m_firstInstance = true;
    return;
  }
  // A copy runs already: ask it to come to the front. A copy still starting (not listening yet)
  // cannot answer; this one ends all the same.
  platform::CInstanceLock::SendRaiseRequest(CNamedMutex::KeyOf(name));
  m_firstInstance = false;
}
