/*
 * Keeps the backend that tests run on: a clock moved by calls instead of real time, and services
 * that record requests and take their answers from queues. An advance of the clock goes to
 * CMixAndTimersDriver, which walks from one timer's due time to the next, mixes the sound up to
 * it, raises the clock and then runs the callbacks. The sound device and the timers read the same
 * clock through g_virtualClock, so all three share one timeline. InstallHeadless makes these
 * connections and resets the one shared platform, so it has to run before a test relies on them.
 */
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "platform/console_backend.h"
#include "platform/message_queue.h"
#include "platform/video_driver.h"

namespace platform::headless {

CalendarTime CVirtualClock::LocalTime() const {
  using namespace std::chrono;
  // If the clock was set back behind m_calendarSetAt, the unsigned difference wraps and the cast
  // makes it negative, so the calendar goes back as well.
  const int64_t passed = static_cast<int64_t>(m_now.load() - m_calendarSetAt.load());
  const sys_time<microseconds> now{microseconds(m_calendarMicroseconds.load() + passed)};
  // floor, unlike a truncating cast, keeps the time of day from going negative for dates before
  // 1970.
  const sys_days date = floor<days>(now);
  const year_month_day ymd(date);
  const hh_mm_ss<microseconds> time(now - date);
  // Months and days count from 1, weekDay from 0 on Sunday and yearDay from 0 on January 1st:
  // 2000-03-01 has yearDay 31 + 29 = 60.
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
  // Tested before either store below, so a refused date leaves the calendar as it was. ok() knows
  // leap years: February 29th passes for 2000 and fails for 2001.
  if (month < 1 || day < 1 || !date.ok() || !timeExists) {
    throw std::invalid_argument("no such local time");
  }
  const auto since1970 = sys_days(date).time_since_epoch() + hours(hour) + minutes(minute) +
                         seconds(second) + std::chrono::milliseconds(milliseconds);
  // The present clock time becomes the zero point for LocalTime; without it the time run so far
  // would be added to the new date. Set to 12:00:00 at 5,000,000, the calendar reads 12:00:02 at
  // 7,000,000.
  m_calendarSetAt.store(m_now.load());
  m_calendarMicroseconds.store(duration_cast<microseconds>(since1970).count());
}

void CVirtualClock::AdvanceMicroseconds(uint64_t microseconds) {
  // The driver runs once at a time; an advance from inside its work only moves the time.
  thread_local bool t_driving = false;
  IAdvanceDriver* driver = m_driver.load();
  // test_and_set has to come last: it claims the flag, and only the branch that claimed it clears
  // it. Tested earlier, it could stay set after another condition failed, and later advances would
  // bypass the driver.
  if (driver != nullptr && !t_driving && !m_driving.test_and_set()) {
    t_driving = true;
    driver->AdvanceTo(*this, m_now.load() + microseconds);
    t_driving = false;
    m_driving.clear();
    return;
  }
  m_now.fetch_add(microseconds);
}

// Stores the values directly and does not call the driver's TimeSet, so an open sound device would
// keep its old mix position; InstallHeadless resets the device as well.
void CVirtualClock::Reset() {
  m_now.store(0);
  m_calendarSetAt.store(0);
  m_calendarMicroseconds.store(kDefaultCalendarMicroseconds);
}

MessageBoxAnswer CMessageBoxRecorder::Show(const MessageBoxRequest& request) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Recorded before an answer is chosen, so boxes answered by default are in the list too. A
  // queued answer is returned without comparing it with the box's buttons.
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

// Returns a copy, so the caller can read it after the lock is released while other threads add
// boxes.
std::vector<MessageBoxRequest> CMessageBoxRecorder::Shown() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_shown;
}

void CMessageBoxRecorder::Clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_shown.clear();
  m_answers.clear();
}

// The context is the running count of calls, repeats included, so numbers can have gaps: detaching
// A, A again and then B gives 1, 0 and 3.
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
  // A 0, as a repeated Detach returns, is counted but leaves the window detached. Any other value
  // ends the detachment; it is not matched with the number handed out.
  if (context == 0) return;
  std::erase(m_detached, window);
}

// The caller must hold m_lock. The reference lasts until the next record is added, since the
// vector may then move its elements.
CInputMethodRecorder::CompositionRecord& CInputMethodRecorder::RecordOf(WindowHandle window) {
  for (auto& [kept, record] : m_compositions) {
    if (kept == window) return record;
  }
  return m_compositions.emplace_back(window, CompositionRecord()).second;
}

// Called under m_lock by both setters, because the rectangle depends on the point and on the font
// height, and either may arrive first. A window without a placement gets the default one.
void CInputMethodRecorder::PlaceText(WindowHandle window, CompositionRecord& record) {
  ClientPlacement placement;
  if (!m_windows.GetClientPlacement(window, placement)) placement = ClientPlacement();
  record.textRect = CompositionTextRect(placement, record.x, record.y, record.font.height);
}

void CInputMethodRecorder::SetCompositionWindow(WindowHandle window, int x, int y) {
  std::lock_guard<std::mutex> guard(m_lock);
  CompositionRecord& record = RecordOf(window);
  // Set here alone: a window given just a font or a text has a record, but GetCompositionWindow
  // still answers false for it.
  record.placed = true;
  record.x = x;
  record.y = y;
  PlaceText(window, record);
}

void CInputMethodRecorder::SetCompositionFont(WindowHandle window, const CompositionFont& font) {
  std::lock_guard<std::mutex> guard(m_lock);
  CompositionRecord& record = RecordOf(window);
  record.font = font;
  PlaceText(window, record);
}

void CInputMethodRecorder::ShowComposition(WindowHandle window, const std::string& text) {
  std::lock_guard<std::mutex> guard(m_lock);
  RecordOf(window).shown = text;
}

bool CInputMethodRecorder::GetCompositionWindow(WindowHandle window, int& x, int& y) const {
  CompositionRecord record;
  // GetComposition takes the lock itself; holding m_lock here too would deadlock, as std::mutex is
  // not recursive. On false, x and y stay untouched.
  if (!GetComposition(window, record) || !record.placed) return false;
  x = record.x;
  y = record.y;
  return true;
}

bool CInputMethodRecorder::GetComposition(WindowHandle window, CompositionRecord& out) const {
  std::lock_guard<std::mutex> guard(m_lock);
  for (const auto& [kept, record] : m_compositions) {
    if (kept != window) continue;
    out = record;
    return true;
  }
  return false;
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

// Context numbers start again at 1, so one kept from before may equal a new one.
void CInputMethodRecorder::Clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_detached.clear();
  m_compositions.clear();
  m_detaches = m_attaches = 0;
}

// Takes no lock: Run and Open call it while holding m_lock.
bool CLauncherRecorder::NextResult() {
  if (m_results.empty()) return true;
  bool result = m_results.front();
  m_results.pop_front();
  return result;
}

bool CLauncherRecorder::Run(const std::vector<std::string>& arguments, bool wait) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_log.push_back({arguments, {}, wait});
  // An empty argument list is logged but fails, and the short circuit leaves the queued result for
  // the next call.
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

namespace {

// The backend's own clock. The device and the timers read it directly, not through the clock
// service in force: a run's record of clock readings (which wraps the service) holds only the
// engine's own readings.
CVirtualClock* g_virtualClock = nullptr;

uint64_t VirtualNow() {
  // Until InstallHeadless has set g_virtualClock, the clock service in force is read instead.
  return g_virtualClock != nullptr ? g_virtualClock->NowMicroseconds() : Clock().NowMicroseconds();
}

// The frames of the mix that start before a time in microseconds.
uint64_t FramesBefore(uint64_t microseconds) {
  // Callers pass an absolute time, so the rounding down does not add up over many steps: 1,000
  // gives 44 frames, yet 10,000 gives 441 and not 440.
  return microseconds * CAudioMixer::kOutputRate / 1'000'000;
}

// Low byte first: 0x0102 in 2 bytes becomes 02 01.
void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

bool CAudioDeviceRecorder::Open(std::string& error) {
  if (m_refuse) {
    error = "the sound device is refused";
    return false;
  }
  // Mixing starts at the present time, so the time spent closed is not made up. Opening a device
  // already open keeps its position but still counts.
  if (!m_open) m_mixedFrames = FramesBefore(VirtualNow());
  m_open = true;
  ++m_opens;
  return true;
}

// The capture and its running state stay, so after a reopening the samples follow on directly,
// with no silence for the gap.
void CAudioDeviceRecorder::Close() { m_open = false; }

void CAudioDeviceRecorder::StartCapture() {
  m_capture.clear();
  m_capturing = true;
}

void CAudioDeviceRecorder::MixTo(uint64_t microseconds) {
  if (!m_open) return;
  const uint64_t target = FramesBefore(microseconds);
  if (m_block.empty()) m_block.resize(CAudioMixer::kBlockFrames * 2);
  // A target at or behind m_mixedFrames mixes nothing, so no frame is mixed twice when the same
  // time is passed again.
  while (m_mixedFrames < target) {
    const size_t frames = std::min<uint64_t>(target - m_mixedFrames, CAudioMixer::kBlockFrames);
    // Mixed even without a capture; m_capturing decides just whether the samples are kept. The
    // last block may be partly filled, hence the copy of frames * 2 samples and not of the whole
    // block.
    AudioMixer().Mix(m_block.data(), frames);
    if (m_capturing)
      m_capture.insert(m_capture.end(), m_block.begin(), m_block.begin() + frames * 2);
    m_mixedFrames += frames;
  }
}

void CAudioDeviceRecorder::SkipTo(uint64_t microseconds) {
  // Also moves the position back. Otherwise, after the clock was set back, MixTo would stay silent
  // until the old position was passed.
  m_mixedFrames = FramesBefore(microseconds);
}

bool CAudioDeviceRecorder::WriteCaptureWave(const std::string& path) const {
  const uint32_t dataBytes = static_cast<uint32_t>(m_capture.size() * sizeof(int16_t));
  std::vector<uint8_t> file;
  file.insert(file.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 8 + 16 for the format chunk and
  // 8 for the data header make 36.
  PutLittleEndian(file, 36 + dataBytes, 4);
  file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLittleEndian(file, 16, 4);
  PutLittleEndian(file, 1, 2);  // PCM
  PutLittleEndian(file, 2, 2);
  PutLittleEndian(file, CAudioMixer::kOutputRate, 4);
  // Two channels of 2 bytes make 4 bytes a frame, so 44100 frames take 176,400 bytes a second.
  PutLittleEndian(file, CAudioMixer::kOutputRate * 4, 4);
  PutLittleEndian(file, 4, 2);
  PutLittleEndian(file, 16, 2);
  file.insert(file.end(), {'d', 'a', 't', 'a'});
  PutLittleEndian(file, dataBytes, 4);
  for (int16_t sample : m_capture) PutLittleEndian(file, static_cast<uint16_t>(sample), 2);
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  // fclose comes first so that the file is closed after a short write too; its result also reports
  // data that failed to reach the file on the final flush.
  return std::fclose(out) == 0 && written;
}

void CAudioDeviceRecorder::Reset() {
  *this = CAudioDeviceRecorder();
  // The mixer is a separate object, so the fresh recorder assigned above does not clear its
  // planned faults.
  AudioMixer().ResetFaults();
}

uint32_t CVirtualTimers::SetEvent(uint32_t periodMs, Callback callback, void* user) {
  if (periodMs == 0 || callback == nullptr) return 0;
  std::lock_guard<std::mutex> guard(m_lock);
  // 0 means failure to the caller, so it is skipped when the counter wraps.
  if (++m_lastId == 0) ++m_lastId;
  // The ull factor makes this 64-bit: 5,000,000 ms is 5,000,000,000 microseconds, too large for 32
  // bits.
  const uint64_t period = periodMs * 1000ull;
  m_timers.push_back({m_lastId, period, VirtualNow() + period, callback, user});
  return m_lastId;
}

void CVirtualTimers::Kill(uint32_t id) {
  std::lock_guard<std::mutex> guard(m_lock);
  std::erase_if(m_timers, [id](const Timer& timer) { return timer.id == id; });
}

uint64_t CVirtualTimers::NextDue() const {
  std::lock_guard<std::mutex> guard(m_lock);
  uint64_t due = std::numeric_limits<uint64_t>::max();
  for (const Timer& timer : m_timers) due = std::min(due, timer.due);
  return due;
}

void CVirtualTimers::RunDue(uint64_t now) {
  // Ids are collected, not references, because callbacks may add or kill timers and so move the
  // vector's elements.
  std::vector<uint32_t> due;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (const Timer& timer : m_timers) {
      if (timer.due <= now) due.push_back(timer.id);
    }
  }
  for (uint32_t id : due) {
    Timer run{};
    {
      // A callback that ran before may have killed this timer.
      std::lock_guard<std::mutex> guard(m_lock);
      auto found = std::find_if(m_timers.begin(), m_timers.end(),
                                [id](const Timer& timer) { return timer.id == id; });
      if (found == m_timers.end()) continue;
      // Counted from the old due time, not from now, so the period does not drift. The copy lets
      // the callback run without the lock, free to call SetEvent or Kill.
      found->due += found->period;
      run = *found;
    }
    run.callback(run.id, run.user);
    SkipLateTicks(id);
  }
}

// Moves a timer that is still due to its first period end after now. With period 10,000 and due
// 20,000, a callback that slept until 35,000 gives 15,000 / 10,000 + 1 = 2 periods, so 40,000. The
// period cannot be 0, as SetEvent refuses that.
void CVirtualTimers::SkipLateTicks(uint32_t id) {
  std::lock_guard<std::mutex> guard(m_lock);
  const uint64_t now = VirtualNow();
  for (Timer& timer : m_timers) {
    if (timer.id == id && timer.due <= now)
      timer.due += ((now - timer.due) / timer.period + 1) * timer.period;
  }
}

size_t CVirtualTimers::Count() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_timers.size();
}

// m_lastId goes on counting, so an id from before the reset does not soon match a new timer.
void CVirtualTimers::Reset() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_timers.clear();
}

namespace {

// Moves the virtual clock through the due times of the timers, mixing the sound up to each one
// before its callbacks run.
class CMixAndTimersDriver final : public CVirtualClock::IAdvanceDriver {
 public:
  CMixAndTimersDriver(CAudioDeviceRecorder& audio, CVirtualTimers& timers)
      : m_audio(audio), m_timers(timers) {}

  void AdvanceTo(CVirtualClock& clock, uint64_t target) override {
    for (;;) {
      // Asked again on every turn, as callbacks may set or kill timers. From 0 to 25,000 with one
      // 10,000 timer, the stops are 10,000, 20,000 and 25,000; the next due time, 30,000, ends the
      // loop.
      const uint64_t due = m_timers.NextDue();
      const uint64_t stop = std::min(due, target);
      if (stop > clock.NowMicroseconds()) {
        // Mixed before the callbacks, so what they change in the sound takes effect from the due
        // time on.
        m_audio.MixTo(stop);
        clock.RaiseTo(stop);
      }
      if (due > target) break;
      m_timers.RunDue(clock.NowMicroseconds());
    }
    // A callback that slept may have moved the time past the target.
    m_audio.MixTo(clock.NowMicroseconds());
  }
  // The timers keep their due times. After a jump forward, an overdue timer runs once at the next
  // advance, and RunDue drops its other missed ticks.
  void TimeSet(uint64_t now) override { m_audio.SkipTo(now); }

 private:
  CAudioDeviceRecorder& m_audio;
  CVirtualTimers& m_timers;
};

}  // namespace

int CDialogDriver::RunMenu(WindowHandle, CMenu& menu, int keyboardPopup) {
  m_menus.push_back(menu);
  m_keyboardPopups.push_back(keyboardPopup);
  if (m_choices.empty()) return 0;
  const int command = m_choices.front();
  m_choices.pop_front();
  // A choice the menu has disabled is used up all the same and counts as leaving the menu.
  return menu.IsEnabled(command) ? command : 0;
}

bool CDialogDriver::RunDialog(WindowHandle, CDialog& dialog, IDialogHandler& handler) {
  // A refused dialog is not recorded, and its script stays queued for the next one.
  if (m_refuseNext) {
    m_refuseNext = false;
    return false;
  }
  CDialogRun run(dialog, handler);
  if (!m_scripts.empty()) {
    // Taken off the queue before it runs, so a dialog opened from within the script gets the
    // following script.
    DialogScript script = std::move(m_scripts.front());
    m_scripts.pop_front();
    script(run);
  }
  // Left open: the player presses Esc.
  if (!handler.IsEnded()) handler.OnCommand(-1, IDCANCEL, BN_CLICKED);
  // Copied after the dialog has ended, so a dialog opened from within another is listed before it.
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

// Later calls reset and return the same object, so references from earlier calls stay valid but
// lose their records.
CHeadlessPlatform& InstallHeadless() {
  static CHeadlessPlatform headless;
  headless.clock.Reset();
  headless.messageBoxes.Clear();
  headless.windows.Reset();
  headless.inputMethods.Clear();
  headless.launcher.Clear();
  headless.audio.Reset();
  headless.timers.Reset();
  headless.dialogs.Clear();
  ResetMessageQueue();
  InstallServices({&headless.messageBoxes, &headless.clock, &headless.windows,
                   &headless.inputMethods, &headless.launcher, &headless.dialogs});
  InstallAudioDevice(&headless.audio);
  InstallTimerService(&headless.timers);
  g_virtualClock = &headless.clock;
  // Static because the clock keeps just a pointer to it, which must outlive this call.
  static CMixAndTimersDriver driver(headless.audio, headless.timers);
  headless.clock.SetAdvanceDriver(&driver);
  InstallVideoDriverQuery([] { return VideoDriverInfo{"headless", "software", false}; });
  return headless;
}

}  // namespace platform::headless
