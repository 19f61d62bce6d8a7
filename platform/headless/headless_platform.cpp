#include "platform/headless/headless_platform.h"

#include <chrono>
#include <stdexcept>

#include "platform/console_backend.h"
#include "platform/message_queue.h"
#include "platform/video_driver.h"

namespace platform::headless {

CalendarTime CVirtualClock::LocalTime() const {
  using namespace std::chrono;
  const int64_t passed = static_cast<int64_t>(m_now.load() - m_calendarSetAt.load());
  const sys_time<microseconds> now{microseconds(m_calendarMicroseconds.load() + passed)};
  const sys_days date = floor<days>(now);
  const year_month_day ymd(date);
  const hh_mm_ss<microseconds> time(now - date);
  return {.year = static_cast<int>(ymd.year()),
          .month = static_cast<int>(static_cast<unsigned>(ymd.month())),
          .day = static_cast<int>(static_cast<unsigned>(ymd.day())),
          .weekDay = static_cast<int>(weekday(date).c_encoding()),
          .yearDay = static_cast<int>((date - sys_days(ymd.year() / January / 1)).count()),
          .hour = static_cast<int>(time.hours().count()),
          .minute = static_cast<int>(time.minutes().count()),
          .second = static_cast<int>(time.seconds().count()),
          .milliseconds = static_cast<int>(duration_cast<milliseconds>(time.subseconds()).count())};
}

void CVirtualClock::SetLocalTime(int year, int month, int day, int hour, int minute, int second,
                                 int milliseconds) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year),
                            std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  const bool timeExists = hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 &&
                          second < 60 && milliseconds >= 0 && milliseconds < 1000;
  if (month < 1 || day < 1 || !date.ok() || !timeExists) {
    throw std::invalid_argument("no such local time");
  }
  const auto since1970 = sys_days(date).time_since_epoch() + hours(hour) + minutes(minute) +
                         seconds(second) + std::chrono::milliseconds(milliseconds);
  m_calendarSetAt.store(m_now.load());
  m_calendarMicroseconds.store(duration_cast<microseconds>(since1970).count());
}

void CVirtualClock::Reset() {
  m_now.store(0);
  m_calendarSetAt.store(0);
  m_calendarMicroseconds.store(kDefaultCalendarMicroseconds);
}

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

bool CAudioDeviceRecorder::Open(std::string& error) {
  if (m_refuse) {
    error = "the sound device is refused";
    return false;
  }
  m_open = true;
  ++m_opens;
  return true;
}

void CAudioDeviceRecorder::Close() { m_open = false; }

void CAudioDeviceRecorder::Reset() { *this = CAudioDeviceRecorder(); }

int CDialogDriver::RunMenu(WindowHandle, CMenu& menu, int keyboardPopup) {
  m_menus.push_back(menu);
  m_keyboardPopups.push_back(keyboardPopup);
  if (m_choices.empty()) return 0;
  const int command = m_choices.front();
  m_choices.pop_front();
  return menu.IsEnabled(command) ? command : 0;
}

bool CDialogDriver::RunDialog(WindowHandle, CDialog& dialog, IDialogHandler& handler) {
  if (m_refuseNext) {
    m_refuseNext = false;
    return false;
  }
  CDialogRun run(dialog, handler);
  if (!m_scripts.empty()) {
    DialogScript script = std::move(m_scripts.front());
    m_scripts.pop_front();
    script(run);
  }
  // Left open: the player presses Esc.
  if (!handler.IsEnded()) handler.OnCommand(-1, IDCANCEL, BN_CLICKED);
  m_dialogs.push_back(dialog);
  return true;
}

void CDialogDriver::QueueMenuChoice(int command) { m_choices.push_back(command); }

void CDialogDriver::QueueDialog(DialogScript script) { m_scripts.push_back(std::move(script)); }

void CDialogDriver::Clear() {
  m_choices.clear();
  m_scripts.clear();
  m_menus.clear();
  m_keyboardPopups.clear();
  m_dialogs.clear();
  m_refuseNext = false;
}

CHeadlessPlatform& InstallHeadless() {
  static CHeadlessPlatform headless;
  headless.clock.Reset();
  headless.messageBoxes.Clear();
  headless.windows.Reset();
  headless.inputMethods.Clear();
  headless.launcher.Clear();
  headless.audio.Reset();
  headless.dialogs.Clear();
  ResetMessageQueue();
  InstallServices({&headless.messageBoxes, &headless.clock, &headless.windows,
                   &headless.inputMethods, &headless.launcher, &headless.dialogs});
  InstallAudioDevice(&headless.audio);
  InstallVideoDriverQuery([] { return VideoDriverInfo{"headless", "software", false}; });
  return headless;
}

}  // namespace platform::headless
