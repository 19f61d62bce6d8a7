#include "foundation/main_window_handle.h"

#include <utility>

#include "platform/platform.h"

namespace {

// Set once an error box is up; the shell's paint handling then stops drawing the game picture.
bool g_errorBoxUp = false;
MainWindowSource g_source = nullptr;

}  // namespace

platform::WindowHandle GetMainWindowHandle() {
  return g_source != nullptr ? g_source() : platform::Windows().MainWindow();
}

void InvalidateMainWindow() {
  g_errorBoxUp = true;
  platform::Windows().Invalidate(GetMainWindowHandle(), false);
}

bool IsErrorBoxUp() { return g_errorBoxUp; }

MainWindowSource SetMainWindowSource(MainWindowSource source) {
  std::swap(g_source, source);
  return source;
}
