#include "app/window_app.h"

#include <gtest/gtest.h>

#include "app/input_filters.h"
#include "foundation/exception.h"
#include "foundation/main_window_handle.h"
#include "platform/console_backend.h"
#include "platform/input_events.h"
#include "platform/message_queue.h"
#include "shell_fixture.h"

namespace {

using platform::InputEvent;
using platform::InputEventKind;
using shell_test::CRecorder;
using shell_test::CTestApp;
using shell_test::Delivery;
using shell_test::Key;
using shell_test::MessagesOf;
using shell_test::Pointer;

// The chain of a running game: the main window, the application, a later listener, then the
// stage manager's nested list with the tracker, the key filter and a stage. A key press is
// taken by the filter and comes back through the whole chain as 0x800A; the stage sees only that.
TEST(WindowApp, InjectedInputTravelsTheChainInOrder) {
  auto& headless = platform::headless::InstallHeadless();
  std::vector<Delivery> log;
  CRecorder later("later", log);
  CRecorder stage("stage", log);
  CRecorder last("last", log);
  platform::CMessageListenerList stages;
  CKeyFilter filter;
  CTestApp app;
  app.body = [&](CTestApp& self) {
    CMouseStateTracker tracker(&self.GetMainWindow());
    AddMainWindowListener(&later, 0);
    AddMainWindowListener(&stages, 0);
    AddMainWindowListener(&last, 0);
    tracker.Start(stages);
    filter.Start(stages);
    stages.AddListener(&stage, 0);
    platform::WindowHandle window = self.GetMainWindow().GetHandle();
    headless.windows.Inject(window, {Key(InputEventKind::KeyDown, 'A')});
    self.PumpMessages();
    // The key message: the application, the later listener, then the filter ends it.
    EXPECT_EQ(MessagesOf(log, "later"),
              (std::vector<uint32_t>{platform::WM_KEYDOWN, platform::WM_KEY_PRESSED}));
    EXPECT_EQ(MessagesOf(log, "stage"), (std::vector<uint32_t>{platform::WM_KEY_PRESSED}));
    EXPECT_EQ(MessagesOf(log, "last"), (std::vector<uint32_t>{platform::WM_KEY_PRESSED}));
    // The private message ran nested inside the key message's dispatch, before it ended.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1].who, "later");
    EXPECT_EQ(log[2].who, "stage");
    EXPECT_EQ(self.seen, (std::vector<uint32_t>{platform::WM_KEYDOWN, platform::WM_KEY_PRESSED}));
    filter.Stop(stages);
    tracker.Stop(stages);
    RemoveMainWindowListener(&later);
    RemoveMainWindowListener(&stages);
    RemoveMainWindowListener(&last);
  };
  EXPECT_EQ(app.Run(), CWindowApp::kRunDone);
}

// A list calls higher priorities first and equal ones in registration order.
TEST(ListenerList, PriorityThenRegistrationOrder) {
  std::vector<Delivery> log;
  CRecorder a("a", log), b("b", log), c("c", log), high("high", log);
  platform::CMessageListenerList list;
  EXPECT_EQ(list.Dispatch(nullptr, platform::WM_NULL, 0, 0), 0);  // empty: nobody, 0
  list.AddListener(&a, 0);
  list.AddListener(&b, 0);
  list.AddListener(&high, 5);
  list.AddListener(&c, 0);
  list.Dispatch(nullptr, platform::WM_PAINT, 0, 0);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].who, "high");
  EXPECT_EQ(log[1].who, "a");
  EXPECT_EQ(log[2].who, "b");
  EXPECT_EQ(log[3].who, "c");
}

// A listener that removes itself and another one mid-dispatch: the walk goes on, neither is
// called again, and the entries are gone once the outermost dispatch returns.
TEST(ListenerList, RemovalDuringDispatchIsSafe) {
  platform::CMessageListenerList list;
  std::vector<Delivery> log;
  CRecorder after("after", log);
  CRecorder victim("victim", log);
  struct CRemover : platform::CMessageListener {
    platform::CMessageListenerList* list = nullptr;
    platform::CMessageListener* other = nullptr;
    int calls = 0;
    int OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM,
                  platform::LPARAM) override {
      ++calls;
      list->RemoveListener(this);
      list->RemoveListener(other);
      // A nested dispatch of the same list sees neither of them.
      if (message == platform::WM_PAINT) list->Dispatch(window, platform::WM_NULL, 0, 0);
      EXPECT_TRUE(list->IsDispatching());
      return 0;
    }
  } remover;
  remover.list = &list;
  remover.other = &victim;
  list.AddListener(&remover, 0);
  list.AddListener(&victim, 0);
  list.AddListener(&after, 0);
  list.Dispatch(nullptr, platform::WM_PAINT, 0, 0);
  list.Dispatch(nullptr, platform::WM_PAINT, 0, 0);
  EXPECT_EQ(remover.calls, 1);
  EXPECT_EQ(MessagesOf(log, "victim"), std::vector<uint32_t>{});
  EXPECT_EQ(MessagesOf(log, "after"),
            (std::vector<uint32_t>{platform::WM_NULL, platform::WM_PAINT, platform::WM_PAINT}));
  EXPECT_EQ(list.CountListeners(), 1);
}

// The window procedure's answers: -1 to WM_QUERYENDSESSION refuses the log-off (answer 0);
// nobody answering leaves it to the default, which agrees; a refused close keeps the loop
// running and still answers 1.
TEST(WindowApp, WindowProcedureAnswers) {
  platform::headless::InstallHeadless();
  std::vector<Delivery> log;
  CRecorder refuse("refuse", log, -1);
  CTestApp app;
  app.queryCloseResult = 1;
  app.body = [&](CTestApp& self) {
    platform::WindowHandle window = self.GetMainWindow().GetHandle();
    EXPECT_EQ(platform::SendMessage(window, platform::WM_QUERYENDSESSION, 0, 0), 1);
    AddMainWindowListener(&refuse, 0);
    EXPECT_EQ(platform::SendMessage(window, platform::WM_QUERYENDSESSION, 0, 0), 0);
    RemoveMainWindowListener(&refuse);

    EXPECT_EQ(platform::SendMessage(window, platform::WM_CLOSE, 0, 0), 1);
    EXPECT_TRUE(self.PumpMessages());
    EXPECT_TRUE(platform::IsWindow(window));
    // The frame's close button goes the same way: SC_CLOSE becomes WM_CLOSE.
    self.queryCloseResult = 0;
    platform::PostMessage(window, platform::WM_SYSCOMMAND, platform::SC_CLOSE, 0);
    EXPECT_FALSE(self.PumpMessages());
    EXPECT_TRUE(platform::IsWindow(window));
  };
  EXPECT_EQ(app.Run(), CWindowApp::kRunDone);
  // Run ended with WM_DESTROY, whose answer is the quit message.
  platform::WindowMessage message;
  bool quit = false;
  while (platform::PeekMessage(message)) quit = quit || message.id == platform::WM_QUIT;
  EXPECT_TRUE(quit);
  EXPECT_EQ(GetApplication(), nullptr);
  EXPECT_EQ(GetMainWindowHandle(), nullptr);
}

// Mouse positions reach the listeners in picture coordinates: at 1600 x 1200 a click at
// (100, 50) arrives as (50, 25). The click that activated the window and a move to the same
// position as before reach nobody.
TEST(WindowApp, MouseMessagesAreRescaledAndFiltered) {
  auto& headless = platform::headless::InstallHeadless();
  std::vector<Delivery> log;
  CRecorder listener("listener", log);
  CTestApp app;
  app.body = [&](CTestApp& self) {
    AddMainWindowListener(&listener, 0);
    platform::WindowHandle window = self.GetMainWindow().GetHandle();
    ASSERT_EQ(self.GetMainWindow().SetClientSize(1600, 1200), 0);
    headless.windows.Inject(window, {{InputEventKind::FocusGained},
                                     Pointer(InputEventKind::ButtonDown, 10, 10),
                                     Pointer(InputEventKind::ButtonUp, 10, 10)});
    self.PumpMessages();
    EXPECT_EQ(MessagesOf(log, "listener"),
              (std::vector<uint32_t>{platform::WM_ACTIVATEAPP, platform::WM_ACTIVATE,
                                     platform::WM_LBUTTONUP}));
    log.clear();
    headless.windows.Inject(window, {Pointer(InputEventKind::ButtonDown, 100, 50),
                                     Pointer(InputEventKind::PointerMove, 1599, 1199),
                                     Pointer(InputEventKind::PointerMove, 1599, 1199)});
    self.PumpMessages();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].message, platform::WM_LBUTTONDOWN);
    EXPECT_EQ(log[0].lParam, platform::MakeLParam(50, 25));
    EXPECT_EQ(log[1].message, platform::WM_MOUSEMOVE);
    EXPECT_EQ(log[1].lParam, platform::MakeLParam(799, 599));
    RemoveMainWindowListener(&listener);
  };
  app.Run();
}

// Run's refusals: settings refused (1), start-up refused (3, the window never shown); a window
// the system cannot make is the fatal "System Error".
TEST(WindowApp, RunStopsEarlyWhenRefused) {
  auto& headless = platform::headless::InstallHeadless();
  CTestApp refusedSettings;
  refusedSettings.settings = [](CWindowSettings&) { return 1; };
  EXPECT_EQ(refusedSettings.Run(), CWindowApp::kRunSettingsRefused);

  CTestApp refusedStartup;
  refusedStartup.startupResult = 7;
  bool ran = false;
  refusedStartup.body = [&](CTestApp&) { ran = true; };
  EXPECT_EQ(refusedStartup.Run(), CWindowApp::kRunStartupRefused);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(platform::Windows().IsVisible(refusedStartup.GetMainWindow().GetHandle()));
  EXPECT_EQ(GetApplication(), nullptr);

  platform::CNoWindows noWindows;
  platform::InstallServices({.windows = &noWindows});
  CTestApp noWindow;
  EXPECT_THROW(noWindow.Run(), CException_Internal);
  ASSERT_EQ(headless.messageBoxes.Shown().size(), 1u);
  EXPECT_NE(headless.messageBoxes.Shown()[0].text.find("10222"), std::string::npos);
  platform::headless::InstallHeadless();
}

// The key messages the translator makes: Alt with a key and F10 are system keys, Alt with Ctrl
// is not; a key that went down with Alt comes up as a system key after Alt's release too (Alt+Enter
// released Alt first); the wheel moves in steps of 120; the close button asks SC_CLOSE; a
// termination signal ends the session.
TEST(EventTranslation, KeysWheelAndWindowEvents) {
  auto& headless = platform::headless::InstallHeadless();
  platform::WindowCreateParams params;
  params.clientWidth = 800;
  params.clientHeight = 600;
  platform::WindowHandle window = platform::CreateWindow(params);
  ASSERT_NE(window, nullptr);
  InputEvent wheelDown = Pointer(InputEventKind::Wheel, 5, 6);
  wheelDown.wheelSteps = -2;
  headless.windows.Inject(window, {Key(InputEventKind::KeyDown, platform::VK_MENU),
                                   Key(InputEventKind::KeyDown, 'X'),
                                   Key(InputEventKind::KeyUp, 'X'),
                                   Key(InputEventKind::KeyDown, platform::VK_CONTROL),
                                   Key(InputEventKind::KeyDown, 'Y'),
                                   Key(InputEventKind::KeyUp, platform::VK_CONTROL),
                                   Key(InputEventKind::KeyUp, platform::VK_MENU),
                                   Key(InputEventKind::KeyDown, platform::VK_MENU),
                                   Key(InputEventKind::KeyDown, platform::VK_RETURN),
                                   Key(InputEventKind::KeyUp, platform::VK_MENU),
                                   Key(InputEventKind::KeyUp, platform::VK_RETURN),
                                   Key(InputEventKind::KeyDown, platform::VK_F10),
                                   wheelDown,
                                   {InputEventKind::CloseRequested},
                                   {InputEventKind::Terminate}});
  const std::vector<std::pair<uint32_t, platform::WPARAM>> expected = {
      {platform::WM_SYSKEYDOWN, platform::VK_MENU},
      {platform::WM_SYSKEYDOWN, 'X'},
      {platform::WM_SYSKEYUP, 'X'},
      {platform::WM_KEYDOWN, platform::VK_CONTROL},
      {platform::WM_KEYDOWN, 'Y'},
      {platform::WM_KEYUP, platform::VK_CONTROL},
      {platform::WM_SYSKEYUP, platform::VK_MENU},
      {platform::WM_SYSKEYDOWN, platform::VK_MENU},
      {platform::WM_SYSKEYDOWN, platform::VK_RETURN},
      {platform::WM_SYSKEYUP, platform::VK_MENU},
      {platform::WM_SYSKEYUP, platform::VK_RETURN},
      {platform::WM_SYSKEYDOWN, platform::VK_F10},
      {platform::WM_MOUSEWHEEL, platform::MakeWParam(0, -240)},
      {platform::WM_SYSCOMMAND, platform::SC_CLOSE},
      {platform::WM_ENDSESSION, 1},
  };
  for (const auto& [id, wParam] : expected) {
    platform::WindowMessage message;
    ASSERT_TRUE(platform::PeekMessage(message));
    EXPECT_EQ(message.id, id);
    EXPECT_EQ(message.wParam, wParam) << std::hex << id;
    if (id == platform::WM_MOUSEWHEEL) {
      int originX = 0, originY = 0;
      platform::Windows().GetClientOrigin(window, originX, originY);
      EXPECT_EQ(message.lParam,
                platform::MakeLParam(5 + originX, 6 + originY));  // the screen position
    }
  }
  EXPECT_TRUE(headless.windows.IsKeyDown('Y'));
  EXPECT_FALSE(headless.windows.IsKeyDown('X'));
  // The default procedure of an unhandled SC_CLOSE closes, and WM_CLOSE destroys.
  platform::DefWindowProc(window, platform::WM_SYSCOMMAND, platform::SC_CLOSE, 0);
  EXPECT_FALSE(platform::IsWindow(window));
}

}  // namespace
