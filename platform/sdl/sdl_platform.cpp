#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/console_backend.h"
#include "platform/message_queue.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_devices.h"
#include "platform/sdl/sdl_dialogs.h"
#include "platform/sdl/sdl_display_watch.h"
#include "platform/sdl/sdl_windows.h"
#include "platform/sjis_conversion.h"

// Last: the X11 headers it brings define macros (None, Status) that clash with our names.
#include <SDL_syswm.h>

namespace platform::sdl {
namespace {

// Boxes drawn with the dialogs' font and the system's own button texts: modal over the game
// window while it is shown, else in a window of their own.
class CSdlMessageBoxes final : public IMessageBoxService {
 public:
  CSdlMessageBoxes(CSdlWindows& windows, CSdlDialogs& dialogs)
      : m_windows(windows), m_dialogs(dialogs) {}
  MessageBoxAnswer Show(const MessageBoxRequest& request) override {
    // Once a stop signal ended the session no one is there to answer: what the box says goes to
    // standard error, and it answers as its close would.
    if (IsStopSignalled()) {
      m_console.Show(request);
      return ClosingAnswer(request.buttons);
    }
    // With the display gone, what the box says goes to standard error.
    if (DisplayLost()) return m_console.Show(request);
    WindowHandle owner = request.owner != nullptr ? request.owner : m_windows.MainWindow();
    if (owner != nullptr && !m_windows.IsVisible(owner)) owner = nullptr;
    // A box without the game's window (before it shows) is said on standard error too, where
    // the terminal the program was started from shows it.
    if (owner == nullptr) m_console.Show(request);
    const MessageBoxAnswer answer = m_dialogs.RunMessageBox(owner, request);
    // A stop signal closed the box (as its close does) before anyone read it in the window.
    if (owner != nullptr && IsStopSignalled()) m_console.Show(request);
    return answer;
  }

 private:
  CSdlWindows& m_windows;
  CSdlDialogs& m_dialogs;
  CConsoleMessageBoxes m_console;
};

// Text input (the input method's composition) runs only while an edit box takes text. The main
// window always has a context to hand out, even with text input already stopped (as it is from
// the start), so that attaching it again starts text input. The composition is shown by the
// window itself (CSdlComposition); the input method is told where the composed line stands, in
// window pixels, so that it puts its list of candidates beside it.
class CSdlInputMethod final : public IInputMethodService {
 public:
  explicit CSdlInputMethod(CSdlWindows& windows) : m_windows(windows) {}
  InputMethodContext Detach(WindowHandle window) override {
    const bool active = SDL_IsTextInputActive() == SDL_TRUE;
    SDL_StopTextInput();
    ShowComposition(window, std::string());
    return active || window == m_windows.MainWindow() ? 1 : 0;
  }
  void Attach(WindowHandle, InputMethodContext context) override {
    if (context != 0) SDL_StartTextInput();
  }
  void SetCompositionWindow(WindowHandle window, int x, int y) override {
    CSdlComposition* composition = m_windows.CompositionOf(window);
    if (composition == nullptr) return;
    composition->SetPoint(x, y);
    PlaceText(window, *composition);
    m_windows.MarkStale(window);
  }
  void SetCompositionFont(WindowHandle window, const CompositionFont& font) override {
    CSdlComposition* composition = m_windows.CompositionOf(window);
    if (composition == nullptr) return;
    composition->SetFont(font);
    PlaceText(window, *composition);
    m_windows.MarkStale(window);
  }
  void ShowComposition(WindowHandle window, const std::string& text) override {
    CSdlComposition* composition = m_windows.CompositionOf(window);
    if (composition == nullptr) return;
    composition->SetText(text);
    m_windows.MarkStale(window);
  }
  bool GetTextRect(WindowRect& out) const {
    out = m_textRect;
    return m_textRectSet;
  }

 private:
  void PlaceText(WindowHandle window, const CSdlComposition& composition) {
    ClientPlacement placement;
    if (DisplayLost() || !m_windows.GetClientPlacement(window, placement)) return;
    m_textRect = CompositionTextRect(placement, composition.GetX(), composition.GetY(),
                                     composition.GetFont().height);
    m_textRectSet = true;
    SDL_Rect rect{m_textRect.left, m_textRect.top, std::max(m_textRect.Width(), 1),
                  std::max(m_textRect.Height(), 1)};
    SDL_SetTextInputRect(&rect);
  }

  CSdlWindows& m_windows;
  WindowRect m_textRect;
  bool m_textRectSet = false;
};

struct Backend {
  CSdlWindows windows;
  CSdlInputMethod inputMethods{windows};
  CSdlDialogs dialogs{windows};
  CSdlMessageBoxes messageBoxes{windows, dialogs};
};

std::unique_ptr<Backend>& TheBackend() {
  static std::unique_ptr<Backend> backend;
  return backend;
}

bool IsSet(const char* variable) {
  const char* value = SDL_getenv(variable);
  return value != nullptr && *value != '\0';
}

// Keeps SDL to the desktop drivers whose session the environment names, unless
// SDL_VIDEODRIVER chooses on purpose: without a desktop SDL would settle on its off-screen or
// console drivers, and the program would run unseen, never to end. False when no desktop is
// named at all.
bool ChooseDesktopDrivers() {
  if (IsSet("SDL_VIDEODRIVER")) return true;
  std::string drivers;
  if (IsSet("DISPLAY")) drivers = "x11";
  if (IsSet("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  if (drivers.empty()) return false;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  return true;
}

// Why no window can be opened, in the player's terms.
std::string NoDesktopReason() {
  if (IsSet("SDL_VIDEODRIVER")) return std::string("SDL_VIDEODRIVER: ") + SDL_GetError();
  if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"))
    return "no desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  std::string reason = "the desktop session does not answer (";
  if (IsSet("DISPLAY")) reason += std::string("DISPLAY=") + SDL_getenv("DISPLAY");
  if (IsSet("DISPLAY") && IsSet("WAYLAND_DISPLAY")) reason += ", ";
  if (IsSet("WAYLAND_DISPLAY"))
    reason += std::string("WAYLAND_DISPLAY=") + SDL_getenv("WAYLAND_DISPLAY");
  return reason + ")";
}

// SDL turns SIGTERM and SIGINT into SDL_QUIT (and the program turns SIGHUP into SIGTERM): the
// moment it queues one, the session's end is noted, for the boxes of every loop that takes
// events (the game's, a modal box's) and of the end that follows.
int NoteQuitEvent(void*, SDL_Event* event) {
  if (event->type == SDL_QUIT) NoteStopSignalled();
  return 1;
}

CConsoleMessageBoxes g_consoleBoxes;
CNoWindows g_noWindows;
CNoDialogs g_noDialogs;
CNoInputMethod g_noInputMethod;

}  // namespace

bool InstallSdl(std::string& error) {
  if (TheBackend()) return true;
  // Closing the window is a request the program answers, not the end of SDL's event loop;
  // SIGINT and SIGTERM still arrive as SDL_QUIT.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The click that activates the window reaches it: the window decides to drop it.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // A composition longer than SDL's event holds (32 bytes, ten kana) comes whole, so that the
  // composition window shows all of it.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  if (!ChooseDesktopDrivers() || SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = NoDesktopReason();
    SDL_Quit();
    return false;
  }
  SDL_StopTextInput();
  SDL_AddEventWatch(NoteQuitEvent, nullptr);
  WatchDisplay();
  TheBackend() = std::make_unique<Backend>();
  Backend& backend = *TheBackend();
  InstallServices({.messageBoxes = &backend.messageBoxes,
                   .windows = &backend.windows,
                   .inputMethods = &backend.inputMethods,
                   .dialogs = &backend.dialogs});
  InstallSdlDevices();
  return true;
}

void ShutdownSdl() {
  if (!TheBackend()) return;
  ShutdownSdlDevices();
  ResetMessageQueue();
  InstallServices({.messageBoxes = &g_consoleBoxes,
                   .windows = &g_noWindows,
                   .inputMethods = &g_noInputMethod,
                   .dialogs = &g_noDialogs});
  TheBackend().reset();
  SDL_DelEventWatch(NoteQuitEvent, nullptr);
  // A display that went away is not spoken to again.
  if (!DisplayLost()) SDL_Quit();
}

bool LastTextInputRect(WindowRect& out) {
  return TheBackend() && TheBackend()->inputMethods.GetTextRect(out);
}

SDL_Renderer* RendererOf(WindowHandle window) {
  auto* own = dynamic_cast<CSdlWindow*>(window);
  return own != nullptr ? own->renderer : nullptr;
}

CSdlDialogs* SdlDialogs() { return TheBackend() ? &TheBackend()->dialogs : nullptr; }

void IgnorePlayerInput(bool ignore) {
  if (TheBackend()) TheBackend()->windows.IgnorePlayerInput(ignore);
}

unsigned long X11WindowOf(WindowHandle window) {
  auto* own = dynamic_cast<CSdlWindow*>(window);
  if (own == nullptr) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(own->window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return static_cast<unsigned long>(info.info.x11.window);
}

void SetDisplayLostHandler(DisplayLostHandler handler, int fallbackCode) {
  SetDisplayLostEnd(std::move(handler), fallbackCode);
}

bool IsDisplayLost() { return DisplayLost(); }

}  // namespace platform::sdl
