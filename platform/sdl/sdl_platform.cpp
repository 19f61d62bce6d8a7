#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/console_backend.h"
#include "platform/message_queue.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_devices.h"
#include "platform/sdl/sdl_dialogs.h"
#include "platform/sdl/sdl_windows.h"
#include "platform/text_encoding.h"

// Last: the X11 headers it brings define macros (None, Status) that clash with our names.
#include <SDL_syswm.h>

namespace platform::sdl {
namespace {

class CSdlMessageBoxes final : public IMessageBoxService {
 public:
  MessageBoxAnswer Show(const MessageBoxRequest& request) override;

 private:
  CConsoleMessageBoxes m_fallback;
};

struct ButtonSpec {
  MessageBoxAnswer answer;
  const char* label;
};

std::vector<ButtonSpec> ButtonsOf(MessageBoxButtons buttons) {
  switch (buttons) {
    case MessageBoxButtons::Ok: return {{MessageBoxAnswer::Ok, "OK"}};
    case MessageBoxButtons::OkCancel:
      return {{MessageBoxAnswer::Ok, "OK"}, {MessageBoxAnswer::Cancel, "Cancel"}};
    case MessageBoxButtons::YesNo:
      return {{MessageBoxAnswer::Yes, "Yes"}, {MessageBoxAnswer::No, "No"}};
    case MessageBoxButtons::YesNoCancel:
      return {{MessageBoxAnswer::Yes, "Yes"},
              {MessageBoxAnswer::No, "No"},
              {MessageBoxAnswer::Cancel, "Cancel"}};
    case MessageBoxButtons::RetryCancel:
      return {{MessageBoxAnswer::Retry, "Retry"}, {MessageBoxAnswer::Cancel, "Cancel"}};
  }
  return {{MessageBoxAnswer::Ok, "OK"}};
}

Uint32 FlagsOf(MessageBoxIcon icon) {
  switch (icon) {
    case MessageBoxIcon::Error: return SDL_MESSAGEBOX_ERROR;
    case MessageBoxIcon::Warning:
    case MessageBoxIcon::Question: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
  }
}

MessageBoxAnswer CSdlMessageBoxes::Show(const MessageBoxRequest& request) {
  const std::vector<ButtonSpec> specs = ButtonsOf(request.buttons);
  std::vector<SDL_MessageBoxButtonData> buttons;
  for (size_t i = 0; i < specs.size(); ++i) {
    Uint32 flags = 0;
    if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (i + 1 == specs.size()) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons.push_back({flags, static_cast<int>(i), specs[i].label});
  }
  const std::string caption = Utf8FromShiftJis(request.caption);
  const std::string text = Utf8FromShiftJis(request.text);
  auto* owner = dynamic_cast<CSdlWindow*>(request.owner);
  SDL_MessageBoxData data{FlagsOf(request.icon),
                          owner != nullptr ? owner->window : nullptr,
                          caption.c_str(),
                          text.c_str(),
                          static_cast<int>(buttons.size()),
                          buttons.data(),
                          nullptr};
  int chosen = -1;
  if (SDL_ShowMessageBox(&data, &chosen) != 0) return m_fallback.Show(request);
  if (chosen < 0 || chosen >= static_cast<int>(specs.size())) return specs.back().answer;
  return specs[chosen].answer;
}

// Text input (the input method's composition) runs only while an edit box takes text.
class CSdlInputMethod final : public IInputMethodService {
 public:
  InputMethodContext Detach(WindowHandle) override {
    const bool active = SDL_IsTextInputActive() == SDL_TRUE;
    SDL_StopTextInput();
    return active ? 1 : 0;
  }
  void Attach(WindowHandle, InputMethodContext context) override {
    if (context != 0) SDL_StartTextInput();
  }
};

struct Backend {
  CSdlWindows windows;
  CSdlMessageBoxes messageBoxes;
  CSdlInputMethod inputMethods;
  CSdlDialogs dialogs{windows};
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
  if (!ChooseDesktopDrivers() || SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = NoDesktopReason();
    SDL_Quit();
    return false;
  }
  SDL_StopTextInput();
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
  SDL_Quit();
}

SDL_Renderer* RendererOf(WindowHandle window) {
  auto* own = dynamic_cast<CSdlWindow*>(window);
  return own != nullptr ? own->renderer : nullptr;
}

CSdlDialogs* SdlDialogs() { return TheBackend() ? &TheBackend()->dialogs : nullptr; }

unsigned long X11WindowOf(WindowHandle window) {
  auto* own = dynamic_cast<CSdlWindow*>(window);
  if (own == nullptr) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(own->window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return static_cast<unsigned long>(info.info.x11.window);
}

}  // namespace platform::sdl
