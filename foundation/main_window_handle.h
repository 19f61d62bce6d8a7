#pragma once
// What the error reports need of the application shell: the owner of their boxes, and the
// repaint request made before a fatal box so the game picture is no longer drawn behind it.

#include "platform/window.h"

// The main window, or null while none exists.
platform::WindowHandle GetMainWindowHandle();
// Marks that an error box is up (the game picture is no longer painted) and asks for the whole
// main window to be repainted without erasing; every window when there is no main window.
void InvalidateMainWindow();
// True once InvalidateMainWindow has been called in this run.
bool IsErrorBoxUp();

// The shell answers GetMainWindowHandle while its application runs (null outside it); without
// a source, the window service's main window answers. Null removes the source. Answers the
// source it replaces.
using MainWindowSource = platform::WindowHandle (*)();
MainWindowSource SetMainWindowSource(MainWindowSource source);
