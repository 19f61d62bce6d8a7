/*
 * Keeps one process-wide set of service pointers and hands them out as references, together with a
 * stop flag and an optional replacement for reading the pointer's position. The accessors look the
 * pointer up at each call, so a service installed later takes effect from the next call on, while
 * a reference kept from before still leads to the old one.
 */
#include "platform/platform.h"

#include <atomic>
#include <thread>
#include <utility>

#include "platform/console_backend.h"

namespace platform {
namespace {

// Local statics are built at the first call, so a static object elsewhere may ask for a service in
// its own constructor. The defaults come before the struct that holds their addresses.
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

// Noted by the program's own signal handler (a headless run) and by the window's backend: a
// lock-free atomic, which a signal handler may store.
std::atomic<bool> g_stopSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the stop flag is noted by signal handlers");

PointerReader& InstalledPointerReader() {
  static PointerReader reader;
  return reader;
}

}  // namespace

// A null member leaves the service in force as it is, so a backend may replace just some of them.
// The pointers are stored without taking ownership: each object must live as long as it can still
// be asked for.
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

MessageBoxAnswer ClosingAnswer(MessageBoxButtons buttons) {
  switch (buttons) {
    case MessageBoxButtons::Ok: return MessageBoxAnswer::Ok;
    // This kind has no Cancel to fall back on, so No stands for it.
    case MessageBoxButtons::YesNo: return MessageBoxAnswer::No;
    case MessageBoxButtons::OkCancel:
    case MessageBoxButtons::YesNoCancel:
    case MessageBoxButtons::RetryCancel: return MessageBoxAnswer::Cancel;
  }
  return MessageBoxAnswer::Cancel;
}

void NoteStopSignalled() { g_stopSignalled.store(true); }
bool IsStopSignalled() { return g_stopSignalled.load(); }
void ForgetStopSignal() { g_stopSignalled.store(false); }

// The swap leaves the former reader in the by-value parameter, so the caller gets it back and can
// put it in again later. Setting an empty reader makes ReadPointer ask the window service.
PointerReader SetPointerReader(PointerReader reader) {
  std::swap(InstalledPointerReader(), reader);
  return reader;
}

bool ReadPointer(int& x, int& y) {
  const PointerReader& reader = InstalledPointerReader();
  return reader ? reader(x, y) : Windows().GetCursorPos(x, y);
}

}  // namespace platform
