// The program velmora in its real window on a real X server (run by
// tests/app/display/run_display_test.sh under Xvfb with openbox): once the demo's logo has
// moved, the window's 800 x 600 picture read back from the server equals the frame a headless
// run draws at that point, and a key press ends the program with code 0.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/support/temporary_folder.h"

// Last: Xlib defines macros (None, Status, Bool) that clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

extern char** environ;

namespace {

const std::string kProgram = VELMORA_PROGRAM;
const std::string kDemoData = VELMORA_DEMO_DATA;
constexpr auto kPatience = std::chrono::seconds(20);
// The frame after the logo's move (which ends at frame 60 at 60 frames a second).
constexpr int kStillFrame = 61;

// A child process running the program; killed when the object goes while it still runs.
class CChild {
 public:
  explicit CChild(const std::vector<std::string>& arguments) : CChild(arguments, environ, "") {}
  // With its own environment, and its standard error written to `errorFile` when one is named.
  CChild(const std::vector<std::string>& arguments, char* const* environment,
         const std::string& errorFile) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kProgram.c_str()));
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorFile.empty()) {
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (posix_spawn(&m_pid, kProgram.c_str(), &actions, nullptr, argv.data(), environment) != 0)
      m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~CChild() {
    if (m_pid > 0 && !m_status) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  CChild(const CChild&) = delete;
  CChild& operator=(const CChild&) = delete;

  bool Started() const { return m_pid > 0; }
  // The exit code once the program ended within the time; -1 when it did not end or was killed.
  int WaitForExit(std::chrono::seconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!m_status && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_status = status;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return m_status && WIFEXITED(*m_status) ? WEXITSTATUS(*m_status) : -1;
  }

 private:
  pid_t m_pid = -1;
  std::optional<int> m_status;
};

// A connection of our own to the X server: finds the program's window, reads it back and types
// on it.
class CXScreen {
 public:
  // Errors of requests (a window that goes while it is read) make the request fail, not the test
  // program end.
  CXScreen() : m_display(XOpenDisplay(nullptr)) {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~CXScreen() {
    if (m_display != nullptr) XCloseDisplay(m_display);
  }
  bool IsOpen() const { return m_display != nullptr; }

  // The first window below `parent` whose name is `name` (depth first); 0 when there is none.
  ::Window FindByName(::Window parent, const char* name) {
    char* own = nullptr;
    if (XFetchName(m_display, parent, &own) != 0 && own != nullptr) {
      const bool found = std::string(own) == name;
      XFree(own);
      if (found) return parent;
    }
    ::Window root = 0, up = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(m_display, parent, &root, &up, &children, &count) == 0) return 0;
    ::Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) found = FindByName(children[i], name);
    if (children != nullptr) XFree(children);
    return found;
  }

  ::Window WaitForWindow(const char* name) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      if (const ::Window window = FindByName(DefaultRootWindow(m_display), name)) return window;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
  }

  // The window's lowest 800 x 600 pixels (below the menu bar, when it shows one) as the first
  // difference from `expected`; empty when they are equal.
  std::string Compare(::Window window, const CSurface& expected) {
    XWindowAttributes attributes;
    XSync(m_display, False);
    if (!XGetWindowAttributes(m_display, window, &attributes)) return "the window is gone";
    if (attributes.map_state != IsViewable) return "the window is not shown";
    const int width = expected.GetWidth();
    const int height = expected.GetHeight();
    if (attributes.width != width || attributes.height < height) {
      return "the window is " + std::to_string(attributes.width) + " x " +
             std::to_string(attributes.height);
    }
    XImage* image =
        XGetImage(m_display, window, 0, attributes.height - height, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return "no screenshot";
    std::string difference;
    for (int y = 0; y < height && difference.empty(); ++y) {
      for (int x = 0; x < width && difference.empty(); ++x) {
        const unsigned long theirs = XGetPixel(image, x, y) & 0xFFFFFFu;
        const uint32_t ours = expected.GetPixel(x, y) & 0xFFFFFFu;
        if (theirs != ours) {
          char text[96];
          std::snprintf(text, sizeof text, "(%d, %d): screen %06lX, headless %06X", x, y, theirs,
                        ours);
          difference = text;
        }
      }
    }
    XDestroyImage(image);
    return difference;
  }

  // Gives the window the focus and presses and releases Return on it.
  void PressReturn(::Window window) {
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

 private:
  Display* m_display;
};

}  // namespace

// After the move, the real window shows the headless frame pixel for pixel; Return ends the
// program, which exits with code 0.
TEST(DemoWindow, ShowsTheHeadlessFrameAndEndsOnAKey) {
  test_support::CTemporaryFolder folder;
  const std::string frames = folder.File("frames");
  {
    CChild headless({"--headless", "--frames", std::to_string(kStillFrame), "--data", kDemoData,
                     "--user-data", folder.File("HeadlessUserData"), "--capture", frames});
    ASSERT_TRUE(headless.Started());
    ASSERT_EQ(headless.WaitForExit(kPatience), 0);
  }
  char name[32];
  std::snprintf(name, sizeof name, "/frame%05d.png", kStillFrame);
  std::ifstream file(frames + name, std::ios::binary);
  const std::vector<unsigned char> png((std::istreambuf_iterator<char>(file)),
                                       std::istreambuf_iterator<char>());
  CSurface expected;
  ASSERT_EQ(DecodePng(expected, png.data(), png.size()), kPngOk);

  CXScreen x;
  ASSERT_TRUE(x.IsOpen());
  CChild program({"--data", kDemoData, "--user-data", folder.File("UserData")});
  ASSERT_TRUE(program.Started());
  ASSERT_NE(x.WaitForWindow("Velmora!"), 0u) << "no window named Velmora!";
  // SDL may replace its first window by one it can draw into with OpenGL when the first picture
  // goes out, so the window is looked up by its name again at every step.
  std::string difference = "never compared";
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!difference.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    difference = x.Compare(x.WaitForWindow("Velmora!"), expected);
  }
  EXPECT_EQ(difference, "");
  // A key that reaches the window before the window manager has given it the focus may be
  // lost: it is pressed again every few seconds until the program ends.
  int code = -1;
  for (int attempt = 0; attempt < 5 && code == -1; ++attempt) {
    x.PressReturn(x.WaitForWindow("Velmora!"));
    code = program.WaitForExit(std::chrono::seconds(4));
  }
  EXPECT_EQ(code, 0);
}

// Without a desktop to show the window on, the program says so in one line that points to
// --headless and ends with a non-zero code, instead of running on unseen in an off-screen
// window: with no display named, and with one named that does not answer.
TEST(DemoWindow, WithoutADisplayEndsWithOneLine) {
  test_support::CTemporaryFolder folder;
  for (const char* display : {"", ":9999"}) {
    SCOPED_TRACE(display);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string entry = *variable;
      if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
          entry.rfind("SDL_VIDEODRIVER=", 0) != 0)
        variables.push_back(entry);
    }
    if (*display != '\0') variables.push_back(std::string("DISPLAY=") + display);
    std::vector<char*> environment;
    for (std::string& entry : variables) environment.push_back(entry.data());
    environment.push_back(nullptr);
    const std::string errors = folder.File("stderr.txt");
    CChild program({"--data", kDemoData, "--user-data", folder.File("UserData")},
                   environment.data(), errors);
    ASSERT_TRUE(program.Started());
    const int code = program.WaitForExit(std::chrono::seconds(10));
    EXPECT_GT(code, 0) << "the program did not end by itself, or ended with success";
    std::ifstream file(errors);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("--headless"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("DISPLAY"), std::string::npos) << lines[0];
  }
}
