#include "platform/platform.h"

#include "platform/console_backend.h"

namespace platform {
namespace {

Services& Current() {
  static CConsoleMessageBoxes boxes;
  static CSteadyClock clock;
  static CNoWindows windows;
  static Services services{&boxes, &clock, &windows};
  return services;
}

}  // namespace

void InstallServices(const Services& services) {
  Services& current = Current();
  if (services.messageBoxes) current.messageBoxes = services.messageBoxes;
  if (services.clock) current.clock = services.clock;
  if (services.windows) current.windows = services.windows;
}

IMessageBoxService& MessageBoxes() { return *Current().messageBoxes; }
IClock& Clock() { return *Current().clock; }
IWindowService& Windows() { return *Current().windows; }

}  // namespace platform
