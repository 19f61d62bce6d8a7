#pragma once
// Modal message boxes. Caption and text are the system's own Shift-JIS bytes; a backend
// converts them for display.

#include <string>

#include "platform/window.h"

namespace platform {

enum class MessageBoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MessageBoxIcon { None, Error, Warning, Information, Question };
enum class MessageBoxAnswer { Ok, Cancel, Yes, No, Retry };

struct MessageBoxRequest {
  WindowHandle owner = nullptr;
  std::string caption;
  std::string text;
  MessageBoxButtons buttons = MessageBoxButtons::Ok;
  MessageBoxIcon icon = MessageBoxIcon::None;
};

class IMessageBoxService {
 public:
  virtual ~IMessageBoxService() = default;
  // Shows the box and waits for the player's answer.
  virtual MessageBoxAnswer Show(const MessageBoxRequest& request) = 0;
};

}  // namespace platform
