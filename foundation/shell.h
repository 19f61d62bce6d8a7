#pragma once
// How the program deals with the rest of the desktop: the input method of the game window,
// starting other programs, opening documents and addresses, and the menu-item state flags.
// Texts are the system's Shift-JIS; they are converted to the OS's UTF-8 here.

#include <string>
#include <vector>

#include "platform/input_method.h"
#include "platform/window.h"

// Detaches the input method from the window, keeping its context for EnableIme, unless a
// context is already kept. Returns the kept context.
platform::InputMethodContext DisableIme(platform::WindowHandle window);
// Gives the kept context back to the window and forgets it; nothing when none is kept.
void EnableIme(platform::WindowHandle window);

// Starts arguments[0] with the rest as its arguments (an argument vector: no shell, no length
// limit), optionally waiting until it ends. 0 when it started, 1 when it could not.
int RunProgram(const std::vector<std::string>& arguments, bool wait);
// Opens a document (an internal file name) or an address ("scheme:...") with the desktop's
// default program. True when that FAILED.
bool ShellOpen(const std::string& target);

// Menu-item states.
inline constexpr unsigned kMenuEnabled = 0;
inline constexpr unsigned kMenuGrayed = 1;
inline constexpr unsigned kMenuUnchecked = 0;
inline constexpr unsigned kMenuChecked = 8;
constexpr unsigned MenuEnableFlag(bool enabled) { return enabled ? kMenuEnabled : kMenuGrayed; }
constexpr unsigned MenuCheckFlag(bool checked) { return checked ? kMenuChecked : kMenuUnchecked; }
