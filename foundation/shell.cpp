#include "foundation/shell.h"

#include "foundation/file_system.h"
#include "foundation/main_thread.h"
#include "foundation/text_encoding.h"
#include "platform/platform.h"

namespace {

// The context detached by DisableIme, 0 when none is kept. Main thread only.
platform::InputMethodContext g_keptContext = 0;

// An address names its scheme before a ':' ("http://...", "mailto:..."); a scheme is a letter
// followed by letters, digits, '+', '-' or '.'. A drive letter ("C:") is not a scheme.
bool IsAddress(const std::string& target) {
  size_t colon = target.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  for (size_t i = 0; i < colon; ++i) {
    char c = target[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!(letter || (i > 0 && other))) return false;
  }
  return true;
}

}  // namespace

platform::InputMethodContext DisableIme(platform::WindowHandle window) {
  AssertMainThread();
  if (g_keptContext == 0) g_keptContext = platform::InputMethods().Detach(window);
  return g_keptContext;
}

void EnableIme(platform::WindowHandle window) {
  AssertMainThread();
  if (g_keptContext == 0) return;
  platform::InputMethods().Attach(window, g_keptContext);
  g_keptContext = 0;
}

int RunProgram(const std::vector<std::string>& arguments, bool wait) {
  std::vector<std::string> osArguments;
  osArguments.reserve(arguments.size());
  for (const std::string& argument : arguments) osArguments.push_back(Utf8FromShiftJis(argument));
  return platform::Launcher().Run(osArguments, wait) ? 0 : 1;
}

bool ShellOpen(const std::string& target) {
  if (target.empty()) return true;
  std::string osTarget = IsAddress(target) ? Utf8FromShiftJis(target) : ResolveOsPath(target);
  return !platform::Launcher().Open(osTarget);
}
