#include "platform/platform.h"

#include <thread>
#include <utility>

#include "platform/console_backend.h"

namespace platform {
namespace {

Services& Current() {
  static CConsoleMessageBoxes boxes;
  static CSteadyClock clock;
  static CNoWindows windows;
  static CNoInputMethod inputMethods;
  static CProcessLauncher launcher;
  static CNoDialogs dialogs;
  static Services services{&boxes, &clock, &windows, &inputMethods, &launcher, &dialogs};
  return services;
}

PointerReader& InstalledPointerReader() {
  static PointerReader reader;
  return reader;
}

}  // namespace

void InstallServices(const Services& services) {
  Services& current = Current();
  if (services.messageBoxes) current.messageBoxes = services.messageBoxes;
  if (services.clock) current.clock = services.clock;
  if (services.windows) current.windows = services.windows;
  if (services.inputMethods) current.inputMethods = services.inputMethods;
  if (services.launcher) current.launcher = services.launcher;
  if (services.dialogs) current.dialogs = services.dialogs;
}

void IClock::Relax() { std::this_thread::yield(); }

IMessageBoxService& MessageBoxes() { return *Current().messageBoxes; }
IClock& Clock() { return *Current().clock; }
IWindowService& Windows() { return *Current().windows; }
IInputMethodService& InputMethods() { return *Current().inputMethods; }
ILauncher& Launcher() { return *Current().launcher; }
IDialogService& Dialogs() { return *Current().dialogs; }

PointerReader SetPointerReader(PointerReader reader) {
  std::swap(InstalledPointerReader(), reader);
  return reader;
}

bool ReadPointer(int& x, int& y) {
  const PointerReader& reader = InstalledPointerReader();
  return reader ? reader(x, y) : Windows().GetCursorPos(x, y);
}

}  // namespace platform
