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

// The answer a box gives when it is closed rather than answered (its last button: No, Cancel,
// or OK when that is its only one).
MessageBoxAnswer ClosingAnswer(MessageBoxButtons buttons);

// The program was told to stop by a signal (SIGTERM, SIGINT or SIGHUP: a log-out, a service
// manager, a closed terminal), which ends the session. One flag for every backend: the program's
// handler notes it in a headless run, whose backend then ends the session at its next poll of
// events; the window's backend notes it as SDL queues its quit event for the signal. From then on
// no box waits for an answer: the window's backend closes the one that is open, shows no further
// one, writes each to standard error and answers it as its close would, and a failed write is
// told even when save errors were silenced. Safe to note from any thread and from a signal
// handler.
void NoteStopSignalled();
bool IsStopSignalled();
// Forgets the signal, as at the start of a run. For tests.
void ForgetStopSignal();

}  // namespace platform
