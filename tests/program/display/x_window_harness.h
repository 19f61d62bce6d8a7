#pragma once
// What the real-window tests need to drive the program velmora on a private X server (started by
// tests/app/display/run_display_test.sh): the program as a child process, and a connection of
// the test's own that finds the program's window by its title, reads its picture back, types on
// it and moves and clicks the pointer on it. The pointer's moves and buttons go through the
// XTEST extension, so they reach the program as a real mouse's do; the window is looked up by
// title again at every step, since SDL may replace its first window by another.
//
// Xlib is not included here: its macros (None, Status, Bool) clash with names in other headers.

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

class CSurface;
// Xlib's Display.
struct _XDisplay;

namespace display_test {

// How long a step may wait for the program, counted on the program's own time
// (tests/support/patience.h): a slower or busier machine stretches it as much as the program.
inline constexpr auto kPatience = std::chrono::seconds(60);
// The game's picture, which fills the window below its menu bar.
inline constexpr int kPictureWidth = 800;
inline constexpr int kPictureHeight = 600;
// How long a person holds a click, and a key, in milliseconds.
inline constexpr int kClickHoldMs = 80;
inline constexpr int kKeyHoldMs = 100;

// What a wait on the program waits for (tests/support/patience.h): an answer (an exit after the
// session's end, a stop at a point it reaches soon) runs out after the patience of the program's
// own time; long work (a whole run or replay, paced by the real clock or not) runs out only once
// the program has used no processor time for the whole patience.
enum class Wait { kAnswer, kLongWork };

// A child process running the program; killed when the object goes while it still runs. While
// it runs, the waits that name no program count its time.
class CChild {
 public:
  explicit CChild(const std::vector<std::string>& arguments);
  // With its own environment, and its standard error written to `errorFile` when one is named.
  CChild(const std::vector<std::string>& arguments, char* const* environment,
         const std::string& errorFile);
  ~CChild();
  CChild(const CChild&) = delete;
  CChild& operator=(const CChild&) = delete;

  bool Started() const { return m_pid > 0; }
  // The exit code once the program ended within the patience; -1 when it did not end or was
  // killed.
  int WaitForExit(std::chrono::seconds patience, Wait kind = Wait::kAnswer);
  // The program has ended (by now; it is not waited for).
  bool HasEnded();
  // Sends the signal to the program while it runs; false when it has ended or never started.
  bool Signal(int number);
  // True once the program has stopped itself (SIGSTOP) within the patience; false when it ended
  // or did not stop. SIGCONT lets it go on.
  bool WaitForStop(std::chrono::seconds patience, Wait kind = Wait::kAnswer);
  // Where the program stood when the last wait ran out; empty when none did.
  const std::string& Where() const { return m_where; }

 private:
  void Ended(int status);

  pid_t m_pid = -1;
  std::optional<int> m_status;
  std::string m_where;
};

// An X server of the test's own (Xvfb, without a window manager), which the test may end under a
// running program; ended with the object when it still runs.
class CPrivateXServer {
 public:
  CPrivateXServer();
  ~CPrivateXServer();
  CPrivateXServer(const CPrivateXServer&) = delete;
  CPrivateXServer& operator=(const CPrivateXServer&) = delete;

  // Its display name (":N"); empty when it did not start.
  const std::string& Name() const { return m_name; }
  // Kills the server (SIGKILL, as a crash or a lost machine ends it) and waits until it is gone.
  void Kill();

 private:
  pid_t m_pid = -1;
  std::string m_name;
};

// A window manager of the test's own on a display that has none (a CPrivateXServer's): it takes
// the map requests of the display's windows and leaves the first `dropped` of them unanswered,
// as a window manager that is still starting may; at each later one it maps the window. Moves
// and resizes are carried out as asked. It runs on a thread of its own until the object goes.
class CForgetfulWindowManager {
 public:
  CForgetfulWindowManager(const std::string& displayName, int dropped);
  ~CForgetfulWindowManager();
  CForgetfulWindowManager(const CForgetfulWindowManager&) = delete;
  CForgetfulWindowManager& operator=(const CForgetfulWindowManager&) = delete;

  // It took the display's window management.
  bool IsRunning() const { return m_thread.joinable(); }
  // The map requests that came so far.
  int Requests() const { return m_requests.load(); }

 private:
  void Run(int dropped);

  ::_XDisplay* m_display = nullptr;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_requests{0};
  std::thread m_thread;
};

// The test's environment with the given variables set ("NAME=value" each), replacing theirs.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings);
// The environment without the variable of that name.
std::vector<std::string> EnvironmentWithout(std::vector<std::string> environment,
                                            const std::string& name);
// The settings as a program's environment: pointers to them, then null.
std::vector<char*> EnvironmentOf(std::vector<std::string>& settings);

// The capture (--capture) of the highest frame number in the folder; empty when there is none.
std::string LastFrame(const std::string& folder);
// A PNG file read into a picture; false when it cannot be read.
bool ReadPng(const std::string& path, CSurface& out);
// The first pixel in which two pictures of the same size differ, as "(x, y): screen RRGGBB,
// headless RRGGBB" (the alpha byte is not compared); empty when they are equal.
std::string FirstDifference(const CSurface& screen, const CSurface& headless);

// A connection to the X server named by DISPLAY.
class CXScreen {
 public:
  // An X window id (Xlib's Window).
  using WindowId = unsigned long;

  // Errors of requests (a window that goes while it is read) make the request fail, not the test
  // program end. The display DISPLAY names, or the one named.
  CXScreen();
  explicit CXScreen(const char* displayName);
  ~CXScreen();
  CXScreen(const CXScreen&) = delete;
  CXScreen& operator=(const CXScreen&) = delete;

  bool IsOpen() const { return m_display != nullptr; }
  // The server offers the XTEST extension the pointer helpers need.
  bool HasXTest();

  // The window of that title as the screen has it now; 0 when there is none.
  WindowId FindWindow(const char* title);
  // The window of that title, waiting for it up to kPatience; 0 when none came.
  WindowId WaitForWindow(const char* title);
  // The same, among the windows shown on the screen only.
  WindowId WaitForShownWindow(const char* title);

  // The window's lowest width x height pixels (the game's picture, below the menu bar when the
  // window shows one); false when the window is gone, not shown or of another width.
  bool Capture(WindowId window, int width, int height, CSurface& out);
  // The first difference of the window's picture from `expected` (as FirstDifference), or what
  // kept the picture from being read; empty when they are equal.
  std::string Compare(WindowId window, const CSurface& expected);

  // Gives the window the focus and presses and releases Return on it.
  void PressReturn(WindowId window);

  // Gives the window of that title the focus and types the lower-case letters through XTEST, as
  // a keyboard does.
  bool TypeLetters(const char* title, const std::string& letters);
  // Gives the shown window of that title the focus and presses the keys (X key names: "Alt_L", "h",
  // "Return") in order through XTEST, holds them all `holdMs` as a person does, and releases them
  // in the opposite order.
  bool PressKeys(const char* title, const std::vector<std::string>& keys, int holdMs);
  // The same, with the keys released in the order they were pressed.
  bool PressKeysReleasingInOrder(const char* title, const std::vector<std::string>& keys,
                                 int holdMs);
  // The window's size; false when it is gone.
  bool GetSize(WindowId window, int& width, int& height);
  // What the window manager offers the window (_NET_WM_ALLOWED_ACTIONS, atom names); empty
  // before it has said.
  std::vector<std::string> AllowedActions(WindowId window);
  // How many rows of the window manager's frame lie below the window (the bottom of
  // _NET_FRAME_EXTENTS); -1 before the window manager has said.
  int FrameBelow(WindowId window);
  // Asks the window manager to maximise the window, as its title bar's button does.
  void RequestMaximise(WindowId window);
  // Destroys the window from this connection, as another program may (xdotool windowclose does
  // this); false when the server refused.
  bool DestroyWindow(WindowId window);
  // Destroys each window of that title as soon as it exists, looked for every 20 ms as a program
  // that watches for it may, until the program ends or kPatience runs out: the program's exit code
  // (-1 when it did not end), and in `destroyed` how many windows went.
  int DestroyWindowsUntilExit(const char* title, CChild& program, int& destroyed);

  // Moves the pointer to the point of the game's picture (x, y) in the window of that title.
  bool MovePointer(const char* title, int x, int y);
  // Moves the pointer from one point of the game's picture to another in the window of that
  // title as a hand moves a mouse: a motion every few milliseconds along the line, over about
  // `milliseconds`.
  bool GlidePointer(const char* title, int fromX, int fromY, int toX, int toY, int milliseconds);
  // Moves the pointer to the point of the game's picture (x, y) in the window of that title in
  // one motion, as a mouse swept there at once: the program sees no point on the way, and none
  // beside the point.
  bool JumpPointer(const char* title, int x, int y);
  // Where the pointer is, as a point of the game's picture in the window of that title (beyond
  // the picture's edges when the pointer is outside it); false when there is no such window.
  bool PointerInPicture(const char* title, int& x, int& y);
  // Moves the pointer to the screen's bottom right corner, away from where a window opens.
  void ParkPointer();
  // Moves the pointer there, then presses the mouse button (1 is the left one), holds it
  // `holdMs` as a person holds a click, and releases it.
  bool Click(const char* title, int x, int y, unsigned button = 1, int holdMs = kClickHoldMs);
  // The two halves of a click, for a press held until the program has answered it: moves the
  // pointer there and presses the button; releases the button where the pointer stands.
  bool Press(const char* title, int x, int y, unsigned button = 1);
  void Release(unsigned button = 1);
  // Presses the mouse button where the pointer stands, holds it `holdMs` and releases it: no
  // motion comes before the press.
  void ClickInPlace(unsigned button = 1, int holdMs = kClickHoldMs);

 private:
  WindowId WaitFor(const char* title, bool shownOnly);
  bool PressAndRelease(const char* title, const std::vector<std::string>& keys, int holdMs,
                       bool reversed);
  // The window's point of the picture's (x, y): the picture is the window's lowest
  // kPictureHeight rows.
  bool PictureToWindow(WindowId window, int& x, int& y);
  // The screen's point of the picture's (x, y) in the window of that title.
  bool PictureToScreen(const char* title, int& x, int& y);

  ::_XDisplay* m_display;
};

}  // namespace display_test
