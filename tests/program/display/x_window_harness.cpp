/*
 * Starts the program under test as a child process, optionally with its own X server and a minimal
 * window manager, and drives its window over a separate Xlib connection. Windows are found by
 * walking the tree from the root, and points given in the game's picture are converted to window
 * and then screen coordinates before XTEST sends them. Pictures read back from the screen become
 * surfaces that can be compared pixel by pixel with expected ones. A child's exit status can be
 * collected just once, so the waits share one stored status. Connections must be open before their
 * window helpers are called, since those don't check for a null display.
 */
#include "tests/program/display/x_window_harness.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/support/patience.h"

// Last: Xlib defines macros (None, Status, Bool) that clash with names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace display_test {
namespace {

// A request that fails (its window went meanwhile) fails alone; Xlib's own handler would end the
// test program.
int IgnoreRequestError(Display*, XErrorEvent*) { return 0; }

}  // namespace

// ---- The program ----

CChild::CChild(const std::vector<std::string>& arguments) : CChild(arguments, environ, "") {}

// Spawns the program with its path as argv[0], followed by the arguments. The argument pointers
// borrow from `program` and `arguments`, which need to live just until posix_spawn returns,
// because the child then has its own copy.
CChild::CChild(const std::vector<std::string>& arguments, char* const* environment,
               const std::string& errorFile) {
  const std::string program = VELMORA_PROGRAM;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!errorFile.empty()) {
    // The open happens in the child and lands on its descriptor 2, so the test's own standard
    // error stays as it is. An existing file is emptied first.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  // A failed spawn leaves m_pid at -1, and the other methods test for m_pid > 0, so an object that
  // never started can still be waited on, signalled and destroyed.
  if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environment) != 0)
    m_pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (m_pid > 0) test_support::WatchProgram(m_pid);
}

// The stored status guards the kill: once waitpid has collected the child, the system may give its
// pid to another process, which must not be hit. A killed child is waited for here so that no
// zombie remains.
CChild::~CChild() {
  if (m_pid > 0 && !m_status) {
    kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    Ended(status);
  }
}

// Called straight after waitpid has reported the end. Setting m_status stops every later waitpid
// and kill on this pid, and the program's time is no longer watched.
void CChild::Ended(int status) {
  m_status = status;
  test_support::UnwatchProgram(m_pid);
}

int CChild::WaitForExit(std::chrono::seconds patience, Wait kind) {
  test_support::CPatience wait(m_pid, patience, kind == Wait::kLongWork);
  // Looked at once at least, so that no patience asks whether it has ended by now.
  while (m_pid > 0 && !m_status) {
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child still runs, so a result equal to the pid
    // alone means that it ended and `status` is filled in.
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      Ended(status);
      break;
    }
    if (!wait.Lasts()) {
      // A zero patience is just a probe, as HasEnded makes it, so it doesn't overwrite the place
      // noted by an earlier wait that really ran out.
      if (patience.count() > 0) m_where = wait.Where();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Later calls skip the loop and answer from the stored status: exit(3) gives 3 each time. A
  // child ended by a signal has no exit code and gives -1, the same as one that still runs;
  // HasEnded tells the two apart.
  return m_status && WIFEXITED(*m_status) ? WEXITSTATUS(*m_status) : -1;
}

bool CChild::HasEnded() {
  WaitForExit(std::chrono::seconds(0));
  return m_status.has_value();
}

// A stopped child still counts as running, so SIGCONT gets through after WaitForStop. A child
// already collected is refused without calling kill, because its pid may belong to another process
// by then.
bool CChild::Signal(int number) { return m_pid > 0 && !m_status && kill(m_pid, number) == 0; }

bool CChild::WaitForStop(std::chrono::seconds patience, Wait kind) {
  test_support::CPatience wait(m_pid, patience, kind == Wait::kLongWork);
  while (m_pid > 0 && !m_status) {
    int status = 0;
    // WUNTRACED makes waitpid report a stop as well as an end. A stop doesn't collect the child,
    // so m_status stays empty and later waits work as before.
    if (waitpid(m_pid, &status, WNOHANG | WUNTRACED) == m_pid) {
      if (WIFSTOPPED(status)) return true;
      // This waitpid has used up the child's one end report, so it must be stored here for
      // WaitForExit to return the exit code later.
      Ended(status);
      return false;
    }
    if (!wait.Lasts()) {
      m_where = wait.Where();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Starts Xvfb and blocks until it reports its display number through a pipe, so a non-empty name
// means that the server already takes connections.
CPrivateXServer::CPrivateXServer() {
  int pipe[2];
  if (::pipe(pipe) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipe[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The server gets the pipe's write end as a number in its arguments. The descriptor stays open
  // across the spawn because it isn't marked close-on-exec.
  const std::string descriptor = std::to_string(pipe[1]);
  std::vector<std::string> arguments{"Xvfb", "-displayfd",  descriptor,  "-screen",
                                     "0",    "1024x768x24", "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  if (posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The test's copy of the write end must be closed before reading. Otherwise a server that dies
  // without writing would never cause an end of file, and the read below would block forever.
  close(pipe[1]);
  // The server writes its display number once it takes connections.
  std::string number;
  char c = 0;
  while (m_pid > 0 && read(pipe[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipe[0]);
  // The digits "99" give the name ":99". If the pipe closed before a digit came, the name stays
  // empty.
  if (!number.empty()) m_name = ":" + number;
}

CPrivateXServer::~CPrivateXServer() { Kill(); }

// Can be called repeatedly: the pid is reset after the wait, so the destructor does nothing after
// an explicit Kill. The name is kept.
void CPrivateXServer::Kill() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGKILL);
  waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

CForgetfulWindowManager::CForgetfulWindowManager(const std::string& displayName, int dropped)
    : m_display(XOpenDisplay(displayName.c_str())) {
  if (m_display == nullptr) return;
  // Installed before the redirection is asked for, since the server answers that request with an
  // error when another client already holds it, and Xlib's default handler would exit.
  XSetErrorHandler(IgnoreRequestError);
  // Redirection of the root's children's maps, moves and sizes makes this client their manager.
  XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureRedirectMask);
  // Waits until the server has handled the selection, so windows mapped after the constructor
  // returns are already subject to it.
  XSync(m_display, False);
  // Started last, because from here until the join the connection belongs to the thread alone; no
  // lock guards it.
  m_thread = std::thread([this, dropped] { Run(dropped); });
}

CForgetfulWindowManager::~CForgetfulWindowManager() {
  // The order matters: the flag ends the loop, the join waits for its last use of the connection,
  // and then the connection may be closed.
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  if (m_display != nullptr) XCloseDisplay(m_display);
}

void CForgetfulWindowManager::Run(int dropped) {
  pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
  while (!m_stop.load()) {
    // Empties Xlib's own queue before polling. Events already read from the socket into that queue
    // would not make the descriptor readable again.
    while (XPending(m_display) > 0) {
      XEvent event;
      XNextEvent(m_display, &event);
      if (event.type == MapRequest) {
        // fetch_add returns the count before this request, so adding 1 numbers the requests from
        // 1. With `dropped` at 2, requests 1 and 2 are counted but left alone, and the third is
        // mapped.
        if (m_requests.fetch_add(1) + 1 > dropped) XMapWindow(m_display, event.xmaprequest.window);
      } else if (event.type == ConfigureRequest) {
        const XConfigureRequestEvent& asked = event.xconfigurerequest;
        // All fields are copied, but the server reads just those that value_mask names, so the
        // fields the client didn't ask to change have no effect.
        XWindowChanges changes{
            asked.x,     asked.y,     asked.width, asked.height, asked.border_width,
            asked.above, asked.detail};
        XConfigureWindow(m_display, asked.window, static_cast<unsigned>(asked.value_mask),
                         &changes);
      }
    }
    XFlush(m_display);
    // The 20 ms limit bounds how long a set m_stop can go unnoticed when no events arrive.
    poll(&connection, 1, 20);
  }
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string line = *entry;
    // The name keeps its "=", so a setting "PATH=/bin" replaces "PATH=/usr/bin" but leaves
    // "PATHEXT=x" alone.
    const std::string name = line.substr(0, line.find('=') + 1);
    const bool replaced = std::any_of(settings.begin(), settings.end(), [&](const std::string& s) {
      return s.compare(0, name.size(), name) == 0;
    });
    if (!replaced) result.push_back(line);
  }
  result.insert(result.end(), settings.begin(), settings.end());
  return result;
}

std::vector<std::string> EnvironmentWithout(std::vector<std::string> environment,
                                            const std::string& name) {
  std::erase_if(environment,
                [&name](const std::string& line) { return line.starts_with(name + "="); });
  return environment;
}

// The pointers lead into the strings of `settings`, so that vector must outlive the result and
// stay unchanged while it is used.
std::vector<char*> EnvironmentOf(std::vector<std::string>& settings) {
  std::vector<char*> environment;
  for (std::string& setting : settings) environment.push_back(setting.data());
  environment.push_back(nullptr);
  return environment;
}

// ---- Pictures ----

std::string LastFrame(const std::string& folder) {
  std::string last;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string path = entry.path().string();
    // Directory order is unspecified, so the greatest path is kept. Paths compare as text, which
    // matches frame order when the numbers have equal digits: "0010" follows "0009", but "10"
    // comes before "9".
    if (entry.path().extension() == ".png" && path > last) last = path;
  }
  return last;
}

bool ReadPng(const std::string& path, CSurface& out) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<unsigned char> png((std::istreambuf_iterator<char>(file)),
                                       std::istreambuf_iterator<char>());
  // A file that can't be opened yields no bytes, so the empty check covers it as well as an empty
  // file.
  return !png.empty() && DecodePng(out, png.data(), png.size()) == kPngOk;
}

std::string FirstDifference(const CSurface& screen, const CSurface& headless) {
  if (screen.GetWidth() != headless.GetWidth() || screen.GetHeight() != headless.GetHeight())
    return "the pictures differ in size";
  for (int y = 0; y < screen.GetHeight(); ++y) {
    for (int x = 0; x < screen.GetWidth(); ++x) {
      const uint32_t theirs = screen.GetPixel(x, y) & 0xFFFFFFu;
      const uint32_t ours = headless.GetPixel(x, y) & 0xFFFFFFu;
      if (theirs != ours) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d): screen %06X, headless %06X", x, y, theirs,
                      ours);
        return text;
      }
    }
  }
  return std::string();
}

// ---- The X server ----

namespace {

// The first window below `parent` whose name is `name` (depth first), shown on the screen when
// `shownOnly`; 0 when there is none.
::Window FindByName(Display* display, ::Window parent, const char* name, bool shownOnly = false) {
  char* own = nullptr;
  if (XFetchName(display, parent, &own) != 0 && own != nullptr) {
    bool found = std::string(own) == name;
    XFree(own);
    XWindowAttributes attributes;
    if (found && shownOnly)
      found = XGetWindowAttributes(display, parent, &attributes) != 0 &&
              attributes.map_state == IsViewable;
    if (found) return parent;
  }
  ::Window root = 0, up = 0;
  ::Window* children = nullptr;
  // A match hidden from a `shownOnly` search doesn't end it: the window's children are searched
  // next, then its siblings. A window that vanishes during the walk counts as having no match.
  unsigned count = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) return 0;
  ::Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i)
    found = FindByName(display, children[i], name, shownOnly);
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

CXScreen::CXScreen() : CXScreen(nullptr) {}

// A null name makes Xlib use DISPLAY. The error handler is set for the whole process, not for this
// connection alone.
CXScreen::CXScreen(const char* displayName) : m_display(XOpenDisplay(displayName)) {
  XSetErrorHandler(IgnoreRequestError);
}

CXScreen::~CXScreen() {
  if (m_display != nullptr) XCloseDisplay(m_display);
}

bool CXScreen::HasXTest() {
  int event = 0, error = 0, major = 0, minor = 0;
  return XTestQueryExtension(m_display, &event, &error, &major, &minor) != 0;
}

CXScreen::WindowId CXScreen::FindWindow(const char* title) {
  return FindByName(m_display, DefaultRootWindow(m_display), title);
}

CXScreen::WindowId CXScreen::WaitForWindow(const char* title) { return WaitFor(title, false); }

CXScreen::WindowId CXScreen::WaitForShownWindow(const char* title) { return WaitFor(title, true); }

// Searches the whole tree afresh on each round, so a window that replaced an earlier one of the
// same title is found too.
CXScreen::WindowId CXScreen::WaitFor(const char* title, bool shownOnly) {
  test_support::CPatience wait(kPatience);
  while (wait.Lasts()) {
    if (const ::Window window =
            FindByName(m_display, DefaultRootWindow(m_display), title, shownOnly))
      return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

bool CXScreen::Capture(WindowId window, int width, int height, CSurface& out) {
  XWindowAttributes attributes;
  XSync(m_display, False);
  if (!XGetWindowAttributes(m_display, window, &attributes)) return false;
  if (attributes.map_state != IsViewable) return false;
  if (attributes.width != width || attributes.height < height) return false;
  // The picture is taken from the bottom up: for a window 626 rows high and a height of 600,
  // reading starts at row 26, just below the menu bar.
  XImage* image =
      XGetImage(m_display, window, 0, attributes.height - height, static_cast<unsigned>(width),
                static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  // If the surface can't be made, the copy is skipped but the image is still released below.
  const bool made = out.CreateFilled(width, height, 0) == CSurface::kOk;
  for (int y = 0; made && y < height; ++y) {
    uint32_t* row = out.GetRow(y);
    // The top byte is set to opaque, since the server's pixel carries just the 24 colour bits used
    // here.
    for (int x = 0; x < width; ++x)
      row[x] = 0xFF000000u | static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFFu);
  }
  XDestroyImage(image);
  return made;
}

// Checks the window's state itself so that the text names the cause. Capture checks again, because
// the window may change or go between the two.
std::string CXScreen::Compare(WindowId window, const CSurface& expected) {
  XWindowAttributes attributes;
  XSync(m_display, False);
  if (!XGetWindowAttributes(m_display, window, &attributes)) return "the window is gone";
  if (attributes.map_state != IsViewable) return "the window is not shown";
  if (attributes.width != expected.GetWidth() || attributes.height < expected.GetHeight()) {
    return "the window is " + std::to_string(attributes.width) + " x " +
           std::to_string(attributes.height);
  }
  CSurface screen;
  if (!Capture(window, expected.GetWidth(), expected.GetHeight(), screen)) return "no screenshot";
  return FirstDifference(screen, expected);
}

// Sends made-up key events directly to the window instead of using XTEST, so this works without
// the extension; the receiver can see that they were sent by a client.
void CXScreen::PressReturn(WindowId window) {
  XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
  XKeyEvent key{};
  key.display = m_display;
  key.window = window;
  key.root = DefaultRootWindow(m_display);
  key.subwindow = 0;
  key.time = CurrentTime;
  key.same_screen = True;
  key.keycode = XKeysymToKeycode(m_display, XK_Return);
  for (const int type : {KeyPress, KeyRelease}) {
    key.type = type;
    XEvent event{};
    event.xkey = key;
    XSendEvent(m_display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
  }
  XFlush(m_display);
}

bool CXScreen::PictureToWindow(WindowId window, int& x, int& y) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(m_display, window, &attributes)) return false;
  // The rows above the picture are added: in a window 626 high, picture row 10 is window row 36.
  // Columns are the same in both.
  y += attributes.height - kPictureHeight;
  return true;
}

bool CXScreen::PictureToScreen(const char* title, int& x, int& y) {
  const WindowId window = WaitForWindow(title);
  ::Window child = 0;
  return window != 0 && PictureToWindow(window, x, y) &&
         XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), x, y, &x, &y,
                               &child);
}

bool CXScreen::MovePointer(const char* title, int x, int y) {
  // XTEST moves the pointer on the screen, as a mouse does. A mouse arrives in several motions:
  // the pointer comes from the pixel to the left, since the first motion after a still spell
  // may only show a pointer the program had hidden.
  int screenX = x;
  int screenY = y;
  if (!PictureToScreen(title, screenX, screenY)) return false;
  // For a target at screen column 300 the pointer goes to 299 and then 300, so the last motion
  // always ends on the asked point.
  for (const int dx : {-1, 0}) {
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), screenX + dx, screenY, CurrentTime);
    XSync(m_display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool CXScreen::GlidePointer(const char* title, int fromX, int fromY, int toX, int toY,
                            int milliseconds) {
  const WindowId window = WaitForWindow(title);
  // Becomes the screen position of the picture's top left corner. It is worked out once, before
  // the glide, so the steps aren't delayed by lookups; the window should not move meanwhile.
  int originX = 0;
  int originY = 0;
  ::Window child = 0;
  if (window == 0 || !PictureToWindow(window, originX, originY) ||
      !XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), originX, originY,
                             &originX, &originY, &child))
    return false;
  constexpr int kStepMs = 4;
  // 100 ms gives 25 steps. Anything under 4 ms would give 0, so at least 1 is used to keep the
  // division below valid.
  const int steps = std::max(1, milliseconds / kStepMs);
  // Both ends are included, so 25 steps send 26 motions. Multiplying before dividing keeps the
  // rounding from adding up, and the last step lands exactly on the target.
  for (int step = 0; step <= steps; ++step) {
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display),
                         originX + fromX + (toX - fromX) * step / steps,
                         originY + fromY + (toY - fromY) * step / steps, CurrentTime);
    XSync(m_display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
  }
  return true;
}

bool CXScreen::JumpPointer(const char* title, int x, int y) {
  if (!PictureToScreen(title, x, y)) return false;
  XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
  XSync(m_display, False);
  return true;
}

bool CXScreen::PointerInPicture(const char* title, int& x, int& y) {
  const WindowId window = WaitForWindow(title);
  ::Window root = 0;
  ::Window child = 0;
  int rootX = 0;
  int rootY = 0;
  unsigned int buttons = 0;
  XWindowAttributes attributes;
  if (window == 0 || !XGetWindowAttributes(m_display, window, &attributes) ||
      !XQueryPointer(m_display, window, &root, &child, &rootX, &rootY, &x, &y, &buttons))
    return false;
  // The reverse of PictureToWindow: window row 36 of 626 becomes picture row 10, and a pointer on
  // the menu bar gets a negative row.
  y -= attributes.height - kPictureHeight;
  return true;
}

void CXScreen::ParkPointer() {
  const int screen = DefaultScreen(m_display);
  XTestFakeMotionEvent(m_display, screen, DisplayWidth(m_display, screen) - 1,
                       DisplayHeight(m_display, screen) - 1, CurrentTime);
  XSync(m_display, False);
}

bool CXScreen::Click(const char* title, int x, int y, unsigned button, int holdMs) {
  // When the window isn't found no button went down, so no release is sent either.
  if (!Press(title, x, y, button)) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
  Release(button);
  return true;
}

bool CXScreen::Press(const char* title, int x, int y, unsigned button) {
  if (!MovePointer(title, x, y)) return false;
  XTestFakeButtonEvent(m_display, button, True, CurrentTime);
  XSync(m_display, False);
  return true;
}

void CXScreen::Release(unsigned button) {
  XTestFakeButtonEvent(m_display, button, False, CurrentTime);
  XSync(m_display, False);
}

void CXScreen::ClickInPlace(unsigned button, int holdMs) {
  XTestFakeButtonEvent(m_display, button, True, CurrentTime);
  XSync(m_display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
  Release(button);
}

bool CXScreen::TypeLetters(const char* title, const std::string& letters) {
  const WindowId window = WaitForWindow(title);
  if (window == 0) return false;
  XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
  for (const char letter : letters) {
    const KeySym keysym = XStringToKeysym(std::string(1, letter).c_str());
    const KeyCode keycode = XKeysymToKeycode(m_display, keysym);
    // Each character is looked up as an X key name and pressed without Shift. A character with no
    // key ends the typing, with the letters before it already sent.
    if (keysym == NoSymbol || keycode == 0) return false;
    XTestFakeKeyEvent(m_display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(m_display, keycode, False, CurrentTime);
    XSync(m_display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool CXScreen::PressKeys(const char* title, const std::vector<std::string>& keys, int holdMs) {
  return PressAndRelease(title, keys, holdMs, true);
}

bool CXScreen::PressKeysReleasingInOrder(const char* title, const std::vector<std::string>& keys,
                                         int holdMs) {
  return PressAndRelease(title, keys, holdMs, false);
}

bool CXScreen::PressAndRelease(const char* title, const std::vector<std::string>& keys, int holdMs,
                               bool reversed) {
  const WindowId window = WaitForShownWindow(title);
  if (window == 0) return false;
  XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
  std::vector<KeyCode> codes;
  for (const std::string& key : keys) {
    const KeySym keysym = XStringToKeysym(key.c_str());
    const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(m_display, keysym);
    // All names are turned into key codes before the first press, so an unknown one returns while
    // no key is held down.
    if (keycode == 0) return false;
    codes.push_back(keycode);
  }
  for (const KeyCode code : codes) {
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XSync(m_display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
  // For "Alt_L" and "h" the reversed order lets go of "h" first, while Alt is still down;
  // otherwise Alt goes up first.
  if (reversed) std::reverse(codes.begin(), codes.end());
  for (const KeyCode code : codes) {
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    XSync(m_display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return true;
}

bool CXScreen::GetSize(WindowId window, int& width, int& height) {
  XWindowAttributes attributes;
  XSync(m_display, False);
  if (window == 0 || !XGetWindowAttributes(m_display, window, &attributes)) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

std::vector<std::string> CXScreen::AllowedActions(WindowId window) {
  std::vector<std::string> names;
  const Atom property = XInternAtom(m_display, "_NET_WM_ALLOWED_ACTIONS", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so at most 64 atoms are read. Without the property the call
  // still succeeds, but the data is null and the list stays empty.
  if (XGetWindowProperty(m_display, window, property, 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) != Success ||
      data == nullptr)
    return names;
  const auto* atoms = reinterpret_cast<const Atom*>(data);
  for (unsigned long i = 0; i < count; ++i) {
    if (char* name = XGetAtomName(m_display, atoms[i])) {
      names.push_back(name);
      XFree(name);
    }
  }
  XFree(data);
  return names;
}

int CXScreen::FrameBelow(WindowId window) {
  const Atom property = XInternAtom(m_display, "_NET_FRAME_EXTENTS", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(m_display, window, property, 0, 4, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) != Success ||
      data == nullptr)
    return -1;
  // Left, right, top and bottom, each a long as Xlib hands 32-bit items.
  const int below = count == 4 ? static_cast<int>(reinterpret_cast<const long*>(data)[3]) : -1;
  XFree(data);
  return below;
}

void CXScreen::RequestMaximise(WindowId window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(m_display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;  // add
  event.xclient.data.l[1] =
      static_cast<long>(XInternAtom(m_display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  event.xclient.data.l[2] =
      static_cast<long>(XInternAtom(m_display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  event.xclient.data.l[3] = 1;  // from an application
  // The message names the window but goes to the root with these masks, which is how a window
  // manager receives such requests. The two state atoms travel in one message, so both directions
  // are asked for together.
  XSendEvent(m_display, DefaultRootWindow(m_display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(m_display);
}

int CXScreen::DestroyWindowsUntilExit(const char* title, CChild& program, int& destroyed) {
  destroyed = 0;
  test_support::CPatience wait(kPatience);
  // HasEnded also collects the exit status, which the zero-patience wait after the loop then
  // returns without waiting.
  while (!program.HasEnded() && wait.Lasts()) {
    if (const ::Window window = FindWindow(title)) {
      XDestroyWindow(m_display, window);
      XSync(m_display, False);
      ++destroyed;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return program.WaitForExit(std::chrono::seconds(0));
}

bool CXScreen::DestroyWindow(WindowId window) {
  XDestroyWindow(m_display, window);
  // Makes the server handle the destruction before the check below. A refusal arrives as an error
  // that the handler ignores, so the outcome is read from whether the window still answers.
  XSync(m_display, False);
  // Gone: the attributes of the window can no longer be read.
  XWindowAttributes attributes;
  return XGetWindowAttributes(m_display, window, &attributes) == 0;
}

}  // namespace display_test
