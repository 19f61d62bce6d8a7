#pragma once
// The input method (the text-composition window of Japanese input) of a window: detached while
// the game has the keyboard, attached again while an edit box takes text.

#include <cstdint>

#include "platform/window.h"

namespace platform {

// An input-method context detached from a window; 0 means none.
using InputMethodContext = uintptr_t;

class IInputMethodService {
 public:
  virtual ~IInputMethodService() = default;
  // Detaches the window's context and returns it (0 when the window had none).
  virtual InputMethodContext Detach(WindowHandle window) = 0;
  // Attaches a context returned by Detach to the window again.
  virtual void Attach(WindowHandle window, InputMethodContext context) = 0;
};

}  // namespace platform
