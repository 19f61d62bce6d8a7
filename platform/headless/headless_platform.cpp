#include "platform/headless/headless_platform.h"

#include "platform/console_backend.h"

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

void CWindowRecorder::Invalidate(WindowHandle, bool) { ++m_invalidations; }

CHeadlessPlatform& InstallHeadless() {
  static CHeadlessPlatform headless;
  headless.clock.SetMicroseconds(0);
  headless.messageBoxes.Clear();
  headless.windows = CWindowRecorder();
  InstallServices({&headless.messageBoxes, &headless.clock, &headless.windows});
  return headless;
}

}  // namespace platform::headless
