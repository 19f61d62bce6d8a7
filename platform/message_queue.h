#pragma once
// The message queue of the program's one user-interface thread, and the life of windows.
// Sent messages reach the window procedure at once; posted ones wait in the queue until the
// message loop takes them. The backends turn their events into posted messages when the loop
// finds the queue empty.

#include "platform/window.h"
#include "platform/window_messages.h"

namespace platform {

// Makes a window through the backend and gives it the procedure of the params; null when the
// backend cannot.
WindowHandle CreateWindow(const WindowCreateParams& params);
// Sends WM_DESTROY, forgets the window's queued messages, then frees it. Nothing for a window
// that is not alive.
void DestroyWindow(WindowHandle window);
// The window was made by CreateWindow and not destroyed since.
bool IsWindow(WindowHandle window);

// The window procedure's answer now; 0 for a window that is not alive.
LPARAM SendMessage(WindowHandle window, uint32_t message, WPARAM wParam, LPARAM lParam);
// Queues the message; false for a window that is not alive. A null window posts a message of
// the thread itself.
bool PostMessage(WindowHandle window, uint32_t message, WPARAM wParam, LPARAM lParam);
// Queues WM_QUIT with the exit code.
void PostQuitMessage(int exitCode);
// Queues a message that presses (down) or releases a key or mouse button (virtual-key code):
// the key's state that IsKeyDownAsTaken answers changes as the message is taken from the queue,
// so that every message is handled with the keys as they stood when it was made, however many
// messages a backend made at once. With message 0 (or a window that is not alive) only the
// change is queued, in its place among the messages. False when no message was queued.
bool PostKeyMessage(WindowHandle window, uint32_t message, WPARAM wParam, LPARAM lParam,
                    int virtualKey, bool down);
// The key or button is down as the messages taken from the queue so far left it: while a
// message is handled, as it stood when that message was made.
bool IsKeyDownAsTaken(int virtualKey);
// Takes the oldest queued message; when none is queued, first lets the backend turn its
// waiting events into messages. Never waits: false when nothing is there.
bool PeekMessage(WindowMessage& out);
// Hands a message taken from the queue to its window's procedure; 0 for a thread message.
LPARAM DispatchMessage(const WindowMessage& message);
// What a window does with a message its procedure leaves alone: SC_CLOSE becomes WM_CLOSE,
// WM_CLOSE destroys the window, a maximise is undone, minimise and restore are carried out,
// WM_QUERYENDSESSION agrees, F10 and Alt+letter become SC_KEYMENU (lParam: the letter in lower
// case, 0 for F10); everything else answers 0.
LPARAM DefWindowProc(WindowHandle window, uint32_t message, WPARAM wParam, LPARAM lParam);

// Empties the queue, forgets every window and lets every key up (a backend being installed
// anew).
void ResetMessageQueue();
// Messages waiting in the queue (not the key changes queued without one).
int CountQueuedMessages();
// Lets the backend turn its waiting events into messages, then answers whether the end of the
// session (WM_ENDSESSION with a nonzero wParam) waits among them; nothing is taken from the queue.
bool IsSessionEndQueued();

}  // namespace platform
