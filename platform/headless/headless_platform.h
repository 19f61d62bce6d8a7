#pragma once
// The deterministic backend every test runs on: a virtual clock that only moves when told
// (sleeping and busy waiting move it), a message-box recorder answered from a queue, window
// records, an input-method record and a launcher that records instead of starting anything.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio_device.h"
#include "platform/audio_mixer.h"
#include "platform/client_placement.h"
#include "platform/input_events.h"
#include "platform/input_method.h"
#include "platform/platform.h"
#include "platform/timer_service.h"

namespace platform::headless {

class CVirtualClock final : public IClock {
 public:
  // What moves the clock forward in steps, running the work due on the way (the sound mix and
  // the timers) at the time it is due.
  class IAdvanceDriver {
   public:
    virtual ~IAdvanceDriver() = default;
    // Moves the clock to `target` (RaiseTo), stopping at every due time before it.
    virtual void AdvanceTo(CVirtualClock& clock, uint64_t target) = 0;
    // The clock was set to `now` without passing the time between: nothing is due for it.
    virtual void TimeSet(uint64_t now) {}
  };

  uint64_t NowMicroseconds() const override { return m_now.load(); }
  void SleepMilliseconds(uint32_t milliseconds) override {
    AdvanceMicroseconds(milliseconds * 1000ull);
  }
  // A busy wait moves virtual time on by one millisecond per turn.
  void Relax() override { AdvanceMicroseconds(1000); }
  // Through the driver when one is installed; an advance made while the driver is at work (a
  // timer callback that sleeps, another thread) only moves the time.
  void AdvanceMicroseconds(uint64_t microseconds);
  void SetAdvanceDriver(IAdvanceDriver* driver) { m_driver.store(driver); }
  void AdvanceMilliseconds(uint64_t milliseconds) { AdvanceMicroseconds(milliseconds * 1000); }
  // Sets the time; the sound mix does not make up the time skipped.
  void SetMicroseconds(uint64_t now) {
    m_now.store(now);
    if (IAdvanceDriver* driver = m_driver.load()) driver->TimeSet(now);
  }
  // Moves the time forward to `now`; never back (another thread may have moved it further).
  void RaiseTo(uint64_t now) {
    uint64_t current = m_now.load();
    while (current < now && !m_now.compare_exchange_weak(current, now)) {
    }
  }

  // The calendar: the date and time last set, moved on by the virtual time passed since, so a
  // script that watches the seconds sees them follow the clock. No time zone applies.
  CalendarTime LocalTime() const override;
  // Sets the calendar; weekday and day of the year follow from the date. A date or time that
  // does not exist (February 30th, 24:00) throws std::invalid_argument.
  void SetLocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                    int milliseconds = 0);
  // Monotonic time back to zero, the calendar back to Saturday 2000-01-01 00:00:00.000.
  void Reset();

 private:
  std::atomic<uint64_t> m_now{0};
  std::atomic<IAdvanceDriver*> m_driver{nullptr};
  std::atomic_flag m_driving;
  // The calendar in microseconds since 1970-01-01 00:00, and the monotonic time it was set at.
  std::atomic<int64_t> m_calendarMicroseconds{kDefaultCalendarMicroseconds};
  std::atomic<uint64_t> m_calendarSetAt{0};

  static constexpr int64_t kDefaultCalendarMicroseconds = 946'684'800'000'000;  // 2000-01-01
};

// Records every box; answers from the queue, else Yes to a Yes/No box and the first button
// to the others.
class CMessageBoxRecorder final : public IMessageBoxService {
 public:
  MessageBoxAnswer Show(const MessageBoxRequest& request) override;
  void QueueAnswer(MessageBoxAnswer answer);
  std::vector<MessageBoxRequest> Shown() const;
  void Clear();

 private:
  mutable std::mutex m_lock;
  std::vector<MessageBoxRequest> m_shown;
  std::deque<MessageBoxAnswer> m_answers;
};

// A window of the headless backend: where it is, how it is shown, and the picture presented to
// it. Coordinates as the window service gives them.
struct WindowRecord final : CPlatformWindow {
  // How often the window was shown and brought to the front.
  std::atomic<int> raises{0};
  std::string title;
  int left = 0;  // the outer frame's corner
  int top = 0;
  int clientWidth = 0;
  int clientHeight = 0;
  bool visible = false;
  bool minimised = false;
  bool maximised = false;
  bool focused = false;
  bool resizable = false;
  bool menuStrip = false;
  bool fullScreen = false;
  bool desktopFullScreen = false;  // full screen on the desktop's mode, the picture scaled
  DisplayMode fullScreenMode;      // the mode, or the logical size on the desktop
  // The presented picture, client-sized, kept between frames like a real window's contents
  // (only while the recorder keeps pictures).
  std::vector<uint32_t> picture;
  int pictureWidth = 0;
  int pictureHeight = 0;
  // One fingerprint of the picture per Flush (platform::FingerprintPicture), oldest first (only
  // while the recorder keeps hashes).
  std::vector<uint64_t> frameHashes;
};

// What the window recorder keeps of the frames presented to its windows. Copying and hashing a
// whole picture costs far more than the engine's own frame, so a plain run keeps nothing; a test
// that reads the picture or its hashes asks for them.
enum class FrameKeeping { kNothing, kPicture, kPictureAndHashes };

class CWindowRecorder final : public IWindowService {
 public:
  WindowHandle MainWindow() const override { return m_main.load(); }
  void SetMainWindow(WindowHandle window) override { m_main.store(window); }
  void Invalidate(WindowHandle window, bool erase) override;
  void Raise(WindowHandle window) override;

  WindowHandle CreateWindow(const WindowCreateParams& params) override;
  void FreeWindow(WindowHandle window) override;
  bool GetWindowRect(WindowHandle window, WindowRect& out) override;
  bool GetClientSize(WindowHandle window, int& width, int& height) override;
  bool GetClientOrigin(WindowHandle window, int& x, int& y) override;
  WindowRect GetFrameExtents(WindowHandle window) override;
  bool MoveWindow(WindowHandle window, int left, int top) override;
  bool SetClientSize(WindowHandle window, int width, int height) override;
  void Show(WindowHandle window, ShowCommand command) override;
  bool IsVisible(WindowHandle window) override;
  bool IsMinimised(WindowHandle window) override;
  bool IsMaximised(WindowHandle window) override;
  void Focus(WindowHandle window) override;
  void SetResizable(WindowHandle window, bool resizable) override;
  void SetMenuStrip(WindowHandle window, bool present) override;
  void SetTitle(WindowHandle window, const std::string& title) override;
  WindowRect GetDisplayBounds(WindowHandle window) override;
  std::vector<DisplayMode> ListDisplayModes() override { return m_modes; }
  DisplayMode GetDesktopMode() override { return m_desktop; }
  bool CanChangeDisplayMode() override { return m_canChangeMode; }
  bool EnterFullScreen(WindowHandle window, const DisplayMode* mode, int logicalWidth,
                       int logicalHeight) override;
  bool LeaveFullScreen(WindowHandle window) override;
  bool IsFullScreen(WindowHandle window) override;
  void Present(WindowHandle window, int x, int y, int width, int height, const uint32_t* pixels,
               int pitch) override;
  void Flush(WindowHandle window) override;
  void SetOverlayHook(OverlayHook hook) override { m_overlay = std::move(hook); }
  bool GetCursorPos(int& x, int& y) override;
  void SetCursorPos(int x, int y) override;
  void ShowCursor(bool show) override { m_cursorShown = show; }
  void SetCapture(WindowHandle window) override { m_capture = window; }
  void ReleaseCapture() override { m_capture = nullptr; }
  bool IsKeyDown(int virtualKey) override { return m_translator.IsKeyDown(virtualKey); }
  void NoteKeyState(int virtualKey, bool down) override { m_translator.NoteKey(virtualKey, down); }
  void SetScreenSaverAllowed(bool allowed) override { m_screenSaverAllowed = allowed; }
  bool IsScreenSaverAllowed() const { return m_screenSaverAllowed; }
  // A stop signal noted since the last poll (platform::NoteStopSignalled) ends the session, once:
  // the main window gets the end (InputEventKind::Terminate), as SDL's quit event brings it in
  // the window.
  void PollEvents() override;
  // Where the window's client area lies in its own pixels; false for an unknown window.
  bool GetClientPlacement(WindowHandle window, ClientPlacement& out) const;

  // The display a test sets up: its size, the modes it lists, the desktop's mode. By default
  // 1024 x 768 at 32 bits, listing 640 x 480, 800 x 600 and 1024 x 768 at 16 and 32 bits.
  void SetDisplay(int width, int height, std::vector<DisplayMode> modes, int desktopDepth = 32);
  // What the window manager adds around a window: by default 3 pixels left, right and below,
  // and a 25-pixel title bar.
  void SetFrameExtents(const WindowRect& extents) { m_extents = extents; }
  // Makes the next full-screen requests fail: a listed mode only, or desktop full screen too.
  void RefuseModeChanges(bool refuse) { m_refuseModes = refuse; }
  void RefuseFullScreen(bool refuse) { m_refuseFullScreen = refuse; }
  // Wayland: the display mode is never changed.
  void SetCanChangeDisplayMode(bool can) { m_canChangeMode = can; }

  // Input as the player would give it: the events are translated into posted messages as one
  // batch. A pointer event also moves the pointer to its position.
  void Inject(WindowHandle window, const std::vector<InputEvent>& events);
  // The pointer at a screen position (it may be outside every window); no message.
  void SetPointer(int x, int y) {
    m_pointerX = x;
    m_pointerY = y;
  }
  bool IsCursorShown() const { return m_cursorShown; }
  WindowHandle Capture() const { return m_capture; }
  // Called with every flushed frame (a test writes PNGs from it); the record holds the picture
  // only while pictures are kept.
  void SetFrameSink(std::function<void(const WindowRecord&)> sink) { m_sink = std::move(sink); }
  // Nothing until a test asks; Reset goes back to nothing.
  void SetFrameKeeping(FrameKeeping keeping) { m_keeping = keeping; }

  int InvalidateCount() const { return m_invalidations; }
  // A window record owned by the recorder, outside the message queue's windows, for tests that
  // only need a handle.
  WindowRecord* OpenWindow();
  void Reset();

 private:
  WindowRecord* Find(WindowHandle window) const;

  std::atomic<WindowHandle> m_main{nullptr};  // read by threads that raise the window
  int m_invalidations = 0;
  std::vector<std::unique_ptr<WindowRecord>> m_windows;
  WindowRect m_display;
  std::vector<DisplayMode> m_modes;
  DisplayMode m_desktop;
  WindowRect m_extents;
  bool m_canChangeMode = true;
  bool m_refuseModes = false;
  bool m_refuseFullScreen = false;
  int m_pointerX = 0;
  int m_pointerY = 0;
  bool m_cursorShown = true;
  bool m_screenSaverAllowed = true;
  FrameKeeping m_keeping = FrameKeeping::kNothing;
  WindowHandle m_capture = nullptr;
  // The end of the session was given for the stop signal noted now.
  bool m_stopSignalGiven = false;
  CEventTranslator m_translator;
  OverlayHook m_overlay;
  std::function<void(const WindowRecord&)> m_sink;
};

// Input-method state per window: Detach hands out numbered contexts, Attach records them, and
// the composition window is recorded as the engine set it up, with the composed line's rectangle
// in the window's pixels as a backend tells the input method (from the window recorder's
// placement of the window at that time). Tests type through CWindowRecorder::Inject with
// TextInput and TextEditing events.
class CInputMethodRecorder final : public IInputMethodService {
 public:
  // What the engine asked of a window's composition window.
  struct CompositionRecord {
    bool placed = false;
    int x = 0;  // the client point
    int y = 0;
    CompositionFont font;
    WindowRect textRect;  // window pixels, from the point and the font's height
    std::string shown;    // the composition shown now (UTF-8)
  };

  explicit CInputMethodRecorder(const CWindowRecorder& windows) : m_windows(windows) {}

  InputMethodContext Detach(WindowHandle window) override;
  void Attach(WindowHandle window, InputMethodContext context) override;
  void SetCompositionWindow(WindowHandle window, int x, int y) override;
  void SetCompositionFont(WindowHandle window, const CompositionFont& font) override;
  void ShowComposition(WindowHandle window, const std::string& text) override;
  // The last position given for the window; false when none was.
  bool GetCompositionWindow(WindowHandle window, int& x, int& y) const;
  // The window's composition window; false when the engine has asked nothing of it.
  bool GetComposition(WindowHandle window, CompositionRecord& out) const;
  // True while the window's context is detached.
  bool IsDetached(WindowHandle window) const;
  int DetachCount() const;
  int AttachCount() const;
  void Clear();

 private:
  CompositionRecord& RecordOf(WindowHandle window);
  void PlaceText(WindowHandle window, CompositionRecord& record);

  const CWindowRecorder& m_windows;
  mutable std::mutex m_lock;
  std::vector<WindowHandle> m_detached;
  std::vector<std::pair<WindowHandle, CompositionRecord>> m_compositions;
  int m_detaches = 0;
  int m_attaches = 0;
};

// What would have been started or opened; nothing runs. Run answers from a queue of results,
// true when the queue is empty.
class CLauncherRecorder final : public ILauncher {
 public:
  struct Started {
    std::vector<std::string> arguments;  // a program's vector; empty for an opened target
    std::string opened;                  // the document or address opened
    bool wait = false;
  };
  bool Run(const std::vector<std::string>& arguments, bool wait) override;
  bool Open(const std::string& target) override;
  void QueueResult(bool started);
  std::vector<Started> Log() const;
  void Clear();

 private:
  bool NextResult();

  mutable std::mutex m_lock;
  std::vector<Started> m_log;
  std::deque<bool> m_results;
};

// The null sound device: it opens unless told to refuse and counts its uses. While it is open,
// the virtual clock's advance mixes exactly the frames up to the new time (frame n at n / 44100
// seconds), into the capture when one is running.
class CAudioDeviceRecorder final : public IAudioDevice {
 public:
  bool Open(std::string& error) override;
  void Close() override;
  std::string DriverName() const override { return "dummy"; }
  // The next opens fail (no sound device on the machine).
  void RefuseOpen(bool refuse) { m_refuse = refuse; }
  bool IsOpen() const { return m_open; }
  int OpenCount() const { return m_opens; }
  // Faults of the voices: the next `count` creations answer that the controls asked for are
  // unavailable; the next Lock or Play finds its voice lost.
  void PlanControlRefusals(int count) { AudioMixer().PlanControlRefusals(count); }
  void PlanBufferLoss() { AudioMixer().PlanBufferLoss(); }
  // Keeps every frame mixed from now on (interleaved stereo), after dropping what was kept.
  void StartCapture();
  const std::vector<int16_t>& Capture() const { return m_capture; }
  // The capture as a 16-bit stereo 44100 Hz WAVE file; false when it cannot be written.
  bool WriteCaptureWave(const std::string& path) const;
  // Mixes the frames before `microseconds` not mixed yet (nothing while closed).
  void MixTo(uint64_t microseconds);
  // The mix goes on from `microseconds`, whatever was mixed before.
  void SkipTo(uint64_t microseconds);
  void Reset();

 private:
  bool m_refuse = false;
  bool m_open = false;
  int m_opens = 0;
  bool m_capturing = false;
  uint64_t m_mixedFrames = 0;  // the frames before this one are mixed
  std::vector<int16_t> m_capture;
  std::vector<int16_t> m_block;
};

// Timers on the virtual clock: the clock's advance runs each callback when its due time comes,
// on the advancing thread.
class CVirtualTimers final : public ITimerService {
 public:
  uint32_t SetEvent(uint32_t periodMs, Callback callback, void* user) override;
  void Kill(uint32_t id) override;
  // The earliest due time in microseconds; UINT64_MAX when no timer runs.
  uint64_t NextDue() const;
  // Runs the timers due at `now` once each; the ticks that fell due meanwhile are dropped (the
  // next one is the first period end after the callback returned).
  void RunDue(uint64_t now);
  size_t Count() const;
  void Reset();

 private:
  struct Timer {
    uint32_t id;
    uint64_t period;  // microseconds
    uint64_t due;
    Callback callback;
    void* user;
  };
  void SkipLateTicks(uint32_t id);

  mutable std::mutex m_lock;
  std::vector<Timer> m_timers;
  uint32_t m_lastId = 0;
};

// A dialog open under the headless driver, as a test's script works it.
class CDialogRun {
 public:
  CDialogRun(CDialog& dialog, IDialogHandler& handler) : m_dialog(dialog), m_handler(handler) {}
  CDialog& Dialog() { return m_dialog; }
  // The control of the page shown (or the dialog's own, page -1).
  DialogControl* Find(int id, int page = -1) { return m_dialog.Find(page, id); }
  // As the player would: press a button or toggle a check box, type an edit's whole text,
  // click a scroll bar's arrow, choose a tab. False when the control refused.
  bool Press(int id, int page = -1) { return m_dialog.Press(m_handler, page, id); }
  bool Type(int id, const std::string& text, int page = -1) {
    return m_dialog.Type(m_handler, page, id, text);
  }
  bool Scroll(int id, int code, int page = -1) {
    return m_dialog.Scroll(m_handler, page, id, code);
  }
  bool Choose(int id, int item, int page = -1) {
    return m_dialog.Choose(m_handler, page, id, item);
  }
  bool Slide(int id, int position, int page = -1) {
    return m_dialog.Slide(m_handler, page, id, position);
  }
  bool SelectPage(int page) { return m_dialog.SelectPage(m_handler, page); }
  bool IsEnded() const { return m_handler.IsEnded(); }

 private:
  CDialog& m_dialog;
  IDialogHandler& m_handler;
};

// Menus and dialogs worked by a test: each opened menu takes the next queued choice (none: the
// menu is left), each dialog runs the next queued script and, when that leaves it open, is
// cancelled. Both are recorded as they stood when they closed.
class CDialogDriver final : public IDialogService {
 public:
  using DialogScript = std::function<void(CDialogRun&)>;

  int RunMenu(WindowHandle window, CMenu& menu, int keyboardPopup) override;
  bool RunDialog(WindowHandle owner, CDialog& dialog, IDialogHandler& handler) override;

  void QueueMenuChoice(int command);
  void QueueDialog(DialogScript script);
  // The next dialog cannot be shown.
  void RefuseNextDialog() { m_refuseNext = true; }
  const std::vector<CMenu>& Menus() const { return m_menus; }
  // For each opened menu, the popup the keyboard opened (kMenuByPointer: the pointer did).
  const std::vector<int>& KeyboardPopups() const { return m_keyboardPopups; }
  const std::vector<CDialog>& Dialogs() const { return m_dialogs; }
  void Clear();

 private:
  std::deque<int> m_choices;
  std::deque<DialogScript> m_scripts;
  std::vector<CMenu> m_menus;
  std::vector<int> m_keyboardPopups;
  std::vector<CDialog> m_dialogs;
  bool m_refuseNext = false;
};

struct CHeadlessPlatform {
  CVirtualClock clock;
  CMessageBoxRecorder messageBoxes;
  CWindowRecorder windows;
  CInputMethodRecorder inputMethods{windows};
  CLauncherRecorder launcher;
  CAudioDeviceRecorder audio;
  CVirtualTimers timers;
  CDialogDriver dialogs;
};

// Installs the headless services (once per process) and returns them, reset: no boxes
// recorded, no answers queued, the clock at zero and its calendar on 2000-01-01, no windows and
// an empty message queue, the default display, no input-method or launcher records, a
// sound device that opens; the video driver answers "headless" with a software renderer.
CHeadlessPlatform& InstallHeadless();

}  // namespace platform::headless
