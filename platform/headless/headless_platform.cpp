#include "platform/headless/headless_platform.h"

#include "platform/console_backend.h"
#include "platform/message_queue.h"

namespace platform::headless {

MessageBoxAnswer CMessageBoxRecorder::Show(const MessageBoxRequest& request) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_shown.push_back(request);
  if (m_answers.empty()) return DefaultAnswer(request.buttons);
  MessageBoxAnswer answer = m_answers.front();
  m_answers.pop_front();
  return answer;
}

void CMessageBoxRecorder::QueueAnswer(MessageBoxAnswer answer) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_answers.push_back(answer);
}

std::vector<MessageBoxRequest> CMessageBoxRecorder::Shown() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_shown;
}

void CMessageBoxRecorder::Clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_shown.clear();
  m_answers.clear();
}

InputMethodContext CInputMethodRecorder::Detach(WindowHandle window) {
  std::lock_guard<std::mutex> guard(m_lock);
  ++m_detaches;
  for (WindowHandle detached : m_detached) {
    if (detached == window) return 0;  // already detached: the window has no context now
  }
  m_detached.push_back(window);
  return static_cast<InputMethodContext>(m_detaches);
}

void CInputMethodRecorder::Attach(WindowHandle window, InputMethodContext context) {
  std::lock_guard<std::mutex> guard(m_lock);
  ++m_attaches;
  if (context == 0) return;
  std::erase(m_detached, window);
}

bool CInputMethodRecorder::IsDetached(WindowHandle window) const {
  std::lock_guard<std::mutex> guard(m_lock);
  for (WindowHandle detached : m_detached) {
    if (detached == window) return true;
  }
  return false;
}

int CInputMethodRecorder::DetachCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_detaches;
}

int CInputMethodRecorder::AttachCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_attaches;
}

void CInputMethodRecorder::Clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_detached.clear();
  m_detaches = m_attaches = 0;
}

bool CLauncherRecorder::NextResult() {
  if (m_results.empty()) return true;
  bool result = m_results.front();
  m_results.pop_front();
  return result;
}

bool CLauncherRecorder::Run(const std::vector<std::string>& arguments, bool wait) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_log.push_back({arguments, {}, wait});
  return !arguments.empty() && NextResult();
}

bool CLauncherRecorder::Open(const std::string& target) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_log.push_back({{}, target, false});
  return NextResult();
}

void CLauncherRecorder::QueueResult(bool started) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_results.push_back(started);
}

std::vector<CLauncherRecorder::Started> CLauncherRecorder::Log() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_log;
}

void CLauncherRecorder::Clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_log.clear();
  m_results.clear();
}

CHeadlessPlatform& InstallHeadless() {
  static CHeadlessPlatform headless;
  headless.clock.SetMicroseconds(0);
  headless.messageBoxes.Clear();
  headless.windows.Reset();
  headless.inputMethods.Clear();
  headless.launcher.Clear();
  ResetMessageQueue();
  InstallServices({&headless.messageBoxes, &headless.clock, &headless.windows, &headless.inputMethods,
                   &headless.launcher});
  return headless;
}

}  // namespace platform::headless
