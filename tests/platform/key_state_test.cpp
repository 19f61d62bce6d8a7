// The key state a message is handled with: each key and button message carries its change of
// the state through the queue, so that a handler sees the keys as they stood when its message
// was made, however many events one batch turned into messages, and whichever way the state
// changed (a backend's events, a release a modal loop took, a replayed record's messages, a
// window that went with its messages queued).

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/input_events.h"
#include "platform/message_queue.h"
#include "platform/platform.h"

namespace {

using platform::InputEvent;
using platform::InputEventKind;
using platform::WPARAM;

// A message as its window's procedure received it, with the watched keys that were down then.
struct CSeen {
  uint32_t message;
  WPARAM wParam;
  std::vector<int> down;
  friend bool operator==(const CSeen&, const CSeen&) = default;
};

void PrintTo(const CSeen& seen, std::ostream* out) {
  *out << "message 0x" << std::hex << seen.message << std::dec << " (" << seen.wParam << "), down:";
  for (const int key : seen.down) *out << " " << key;
}

std::vector<int> g_watched;
std::vector<CSeen> g_seen;

std::vector<int> WatchedDown() {
  std::vector<int> down;
  for (const int key : g_watched) {
    if (platform::Windows().IsKeyDown(key)) down.push_back(key);
  }
  return down;
}

platform::LPARAM Record(platform::WindowHandle, uint32_t message, WPARAM wParam, platform::LPARAM) {
  g_seen.push_back({message, wParam, WatchedDown()});
  return 0;
}

InputEvent Key(InputEventKind kind, int key) {
  InputEvent event;
  event.kind = kind;
  event.virtualKey = key;
  return event;
}

InputEvent Button(InputEventKind kind, platform::MouseButton button, int x, int y) {
  InputEvent event;
  event.kind = kind;
  event.button = button;
  event.x = x;
  event.y = y;
  return event;
}

constexpr auto kDown = InputEventKind::KeyDown;
constexpr auto kUp = InputEventKind::KeyUp;
constexpr int kShift = platform::VK_SHIFT;
constexpr int kTab = platform::VK_TAB;
constexpr int kEnter = platform::VK_RETURN;
constexpr int kAlt = platform::VK_MENU;
constexpr int kCtrl = platform::VK_CONTROL;
constexpr int kSpace = platform::VK_SPACE;
constexpr int kLeft = platform::VK_LBUTTON;
constexpr int kRight = platform::VK_RBUTTON;

// What a case has at hand: the headless backend, a window that records what it receives, a
// second such window, and a translator of its own, as a backend keeps one.
struct CFeed {
  platform::headless::CHeadlessPlatform& headless;
  platform::WindowHandle window;
  platform::WindowHandle other;
  platform::CEventTranslator& translator;
};

struct CKeyCase {
  const char* name;
  std::vector<int> watched;
  std::function<void(CFeed&)> feed;
  // Every message the windows received, with the watched keys down while it was handled.
  std::vector<CSeen> seen;
  // The watched keys down once every message was handled.
  std::vector<int> downAfter;
};

// Each message of a batch sees the keys as they stood when it was made: Shift+Tab within one
// batch is Tab with Shift down, the Enter after it comes without Shift; the same for system keys,
// buttons in the client area and on the menu strip, a release a modal loop took, a replayed
// record's messages after their notes, and the changes of a window's messages that went with it.
TEST(KeyState, EachMessageSeesTheKeysAsTheyStoodWhenItWasMade) {
  using namespace platform;
  const std::vector<CKeyCase> kCases = {
      {"shift-tab-then-enter in one batch",
       {kShift, kTab, kEnter},
       [](CFeed& feed) {
         feed.headless.windows.Inject(
             feed.window, {Key(kDown, kShift), Key(kDown, kTab), Key(kUp, kTab), Key(kUp, kShift),
                           Key(kDown, kEnter), Key(kUp, kEnter)});
       },
       {{WM_KEYDOWN, kShift, {kShift}},
        {WM_KEYDOWN, kTab, {kShift, kTab}},
        {WM_CHAR, kTab, {kShift, kTab}},
        {WM_KEYUP, kTab, {kShift}},
        {WM_KEYUP, kShift, {}},
        {WM_KEYDOWN, kEnter, {kEnter}},
        {WM_CHAR, kEnter, {kEnter}},
        {WM_KEYUP, kEnter, {}}},
       {}},
      {"ctrl held over two batches",
       {kCtrl, kSpace},
       [](CFeed& feed) {
         feed.headless.windows.Inject(feed.window, {Key(kDown, kCtrl), Key(kDown, kSpace)});
         feed.headless.windows.Inject(feed.window, {Key(kUp, kSpace)});
       },
       {{WM_KEYDOWN, kCtrl, {kCtrl}},
        {WM_KEYDOWN, kSpace, {kCtrl, kSpace}},
        {WM_KEYUP, kSpace, {kCtrl}}},
       {kCtrl}},
      {"system keys with alt",
       {kAlt, 'X'},
       [](CFeed& feed) {
         feed.headless.windows.Inject(
             feed.window, {Key(kDown, kAlt), Key(kDown, 'X'), Key(kUp, kAlt), Key(kUp, 'X')});
       },
       {{WM_SYSKEYDOWN, kAlt, {kAlt}},
        {WM_SYSKEYDOWN, 'X', {kAlt, 'X'}},
        {WM_SYSKEYUP, kAlt, {'X'}},
        {WM_SYSKEYUP, 'X', {}}},
       {}},
      {"a click in the client area and one on the menu strip",
       {kLeft, kRight},
       [](CFeed& feed) {
         feed.headless.windows.Inject(
             feed.window, {Button(InputEventKind::ButtonDown, MouseButton::Left, 10, 10),
                           Button(InputEventKind::ButtonUp, MouseButton::Left, 10, 10),
                           Button(InputEventKind::ButtonDown, MouseButton::Right, 10, -5),
                           Button(InputEventKind::ButtonUp, MouseButton::Right, 10, -5)});
       },
       {{WM_LBUTTONDOWN, MK_LBUTTON, {kLeft}},
        {WM_LBUTTONUP, 0, {}},
        {WM_NCRBUTTONDOWN, 0, {kRight}},
        {WM_NCRBUTTONUP, 0, {}}},
       {}},
      {"a release a modal loop took, between two batches",
       {kSpace, kEnter},
       [](CFeed& feed) {
         feed.translator.Translate(feed.window, {Key(kDown, kSpace)});
         feed.translator.NoteReleased(kSpace);
         feed.translator.Translate(feed.window, {Key(kDown, kEnter)});
       },
       {{WM_KEYDOWN, kSpace, {kSpace}},
        {WM_KEYDOWN, kEnter, {kEnter}},
        {WM_CHAR, kEnter, {kEnter}}},
       {kEnter}},
      {"a replayed record's messages, each noted before it is posted",
       {kShift, kTab},
       [](CFeed& feed) {
         IWindowService& windows = Windows();
         for (const auto& [key, down] : {std::pair{kShift, true}, std::pair{kTab, true},
                                         std::pair{kTab, false}, std::pair{kShift, false}}) {
           windows.NoteKeyState(key, down);
           PostMessage(feed.window, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(key), 0);
         }
       },
       {{WM_KEYDOWN, kShift, {kShift}},
        {WM_KEYDOWN, kTab, {kShift, kTab}},
        {WM_KEYUP, kTab, {kShift}},
        {WM_KEYUP, kShift, {}}},
       {}},
      {"a window that went with its key messages queued",
       {'K', 'L'},
       [](CFeed& feed) {
         feed.translator.Translate(feed.window, {Key(kDown, 'K'), Key(kDown, 'L')});
         DestroyWindow(feed.window);
         feed.translator.Translate(feed.other, {Key(kUp, 'L')});
       },
       // WM_DESTROY is sent, not posted: it sees neither key down yet.
       {{WM_DESTROY, 0, {}}, {WM_KEYUP, 'L', {'K'}}},
       {'K'}},
  };
  for (const CKeyCase& test : kCases) {
    SCOPED_TRACE(test.name);
    auto& headless = platform::headless::InstallHeadless();
    g_watched = test.watched;
    g_seen.clear();
    const WindowCreateParams params{
        .title = "t", .clientWidth = 800, .clientHeight = 600, .proc = Record};
    const WindowHandle window = CreateWindow(params);
    const WindowHandle other = CreateWindow(params);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(other, nullptr);
    CEventTranslator translator;
    CFeed feed{headless, window, other, translator};
    test.feed(feed);
    // Nothing is seen down before its message is taken.
    EXPECT_EQ(WatchedDown(), std::vector<int>{});
    WindowMessage message;
    while (PeekMessage(message)) DispatchMessage(message);
    EXPECT_EQ(g_seen, test.seen);
    EXPECT_EQ(WatchedDown(), test.downAfter);
    DestroyWindow(window);
    DestroyWindow(other);
  }
  g_watched.clear();
}

}  // namespace
