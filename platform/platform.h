#pragma once
// The services the engine takes from its platform layer. A backend installs them once at
// start-up; tests install the headless backend.

#include "platform/dialogs.h"
#include "platform/input_method.h"
#include "platform/launcher.h"
#include "platform/message_box.h"
#include "platform/platform_clock.h"
#include "platform/window.h"

namespace platform {

struct Services {
  IMessageBoxService* messageBoxes = nullptr;
  IClock* clock = nullptr;
  IWindowService* windows = nullptr;
  IInputMethodService* inputMethods = nullptr;
  ILauncher* launcher = nullptr;
  IDialogService* dialogs = nullptr;
};

// Replaces the services in force. Until a backend installs its own, the console backend
// serves: real time, and boxes written to standard error.
void InstallServices(const Services& services);

IMessageBoxService& MessageBoxes();
IClock& Clock();
IWindowService& Windows();
IInputMethodService& InputMethods();
ILauncher& Launcher();
IDialogService& Dialogs();

}  // namespace platform
