#include "foundation/main_window.h"

#include "platform/platform.h"

namespace {

// Set once an error box is up; the shell's paint handling then stops drawing the game picture.
bool g_errorBoxUp = false;

}  // namespace

platform::WindowHandle GetMainWindowHandle() { return platform::Windows().MainWindow(); }

void InvalidateMainWindow() {
  g_errorBoxUp = true;
  platform::Windows().Invalidate(GetMainWindowHandle(), false);
}

bool IsErrorBoxUp() { return g_errorBoxUp; }
