// A second start of the program in the real window (run by run_display_test.sh under Xvfb with
// openbox): the copy started second ends with 0 and makes no window, and the first window stays
// mapped and keeps the focus.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/program/display/x_window_harness.h"
#include "tests/support/patience.h"
#include "tests/support/temporary_folder.h"

// Last: Xlib defines macros (None, Status, Bool) that clash with names above.
#include <X11/Xlib.h>

namespace {

// How many windows under `parent` bear the name.
int CountNamed(Display* display, ::Window parent, const char* name) {
  int count = 0;
  char* own = nullptr;
  if (XFetchName(display, parent, &own) != 0 && own != nullptr) {
    count += std::string(own) == name ? 1 : 0;
    XFree(own);
  }
  ::Window root = 0, up = 0;
  ::Window* children = nullptr;
  unsigned total = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &total) == 0) return count;
  for (unsigned i = 0; i < total; ++i) count += CountNamed(display, children[i], name);
  if (children != nullptr) XFree(children);
  return count;
}

// The window is viewable and the focus is on it or inside it.
bool MappedAndFocused(Display* display, ::Window window) {
  XWindowAttributes attributes;
  XSync(display, False);
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
    return false;
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  while (focus != 0 && focus != PointerRoot && focus != DefaultRootWindow(display)) {
    if (focus == window) return true;
    ::Window root = 0, up = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, focus, &root, &up, &children, &count) == 0) return false;
    if (children != nullptr) XFree(children);
    focus = up;
  }
  return false;
}

// Polls the condition for up to `patience`.
template <typename Condition>
bool Eventually(std::chrono::milliseconds patience, Condition condition) {
  test_support::CPatience waiting(patience);
  do {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (waiting.Lasts());
  return false;
}

}  // namespace

TEST(SecondStartWindow, FirstWindowStaysMappedAndFocused) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  display_test::CXScreen screen;
  test_support::CTemporaryFolder folder;
  const std::vector<std::string> arguments = {"--data", VELMORA_DEMO_DATA, "--user-data",
                                              folder.File("UserData")};
  display_test::CChild first(arguments);
  ASSERT_TRUE(first.Started());
  ASSERT_NE(screen.WaitForWindow("Velmora!"), 0u);
  // The window is looked up by its name at every look, since SDL may replace its first window by
  // another as it makes the renderer.
  const auto focused = [&] {
    const ::Window window = screen.FindWindow("Velmora!");
    return window != 0 && MappedAndFocused(display, window);
  };
  // The window is mapped before the start-up check, which a busy machine makes slow.
  ASSERT_TRUE(Eventually(std::chrono::seconds(120), focused))
      << "the first window never had the focus";

  {
    display_test::CChild second(arguments);
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.WaitForExit(display_test::kPatience), 0);
  }
  EXPECT_EQ(CountNamed(display, DefaultRootWindow(display), "Velmora!"), 1);
  // The raise request is carried out at the first copy's next frames.
  EXPECT_TRUE(Eventually(display_test::kPatience, focused));

  EXPECT_TRUE(first.Signal(SIGTERM));
  EXPECT_EQ(first.WaitForExit(display_test::kPatience), 0);
  XCloseDisplay(display);
}
