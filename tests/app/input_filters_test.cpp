#include "app/input_filters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app/system_config.h"
#include "decor/core/focus_navigator.h"
#include "foundation/clock.h"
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
using shell_test::Pointer;

// The filter in a stage list with a stage behind it, inside a running application.
class KeyFilterTest : public testing::Test {
 protected:
  // Injects the events, pumps, and answers the private messages the stage saw as (id, key).
  std::vector<std::pair<uint32_t, platform::WPARAM>> Run(const std::vector<InputEvent>& events) {
    auto& headless = platform::headless::InstallHeadless();
    std::vector<Delivery> log;
    CRecorder stage("stage", log);
    platform::CMessageListenerList stages;
    CKeyFilter filter;
    CTestApp app;
    app.body = [&](CTestApp& self) {
      AddMainWindowListener(&stages, 0);
      filter.Start(stages);
      stages.AddListener(&stage, 0);
      headless.windows.Inject(self.GetMainWindow().GetHandle(), events);
      self.PumpMessages();
      RemoveMainWindowListener(&stages);
    };
    app.Run();
    std::vector<std::pair<uint32_t, platform::WPARAM>> out;
    for (const Delivery& delivery : log) {
      const bool key =
          delivery.message == platform::WM_KEYDOWN || delivery.message == platform::WM_KEYUP;
      const bool privateKey = delivery.message >= platform::WM_KEY_PRESSED &&
                              delivery.message <= platform::WM_KEY_RELEASED;
      if (key || privateKey) out.emplace_back(delivery.message, delivery.wParam);
    }
    return out;
  }
};

// One held key at a time: a second key repeats, any release ends the hold, so releasing the
// first key afterwards sends nothing; no WM_KEYDOWN passes the filter.
TEST_F(KeyFilterTest, PressRepeatReleaseSequence) {
  const auto seen = Run({Key(InputEventKind::KeyDown, 'A'), Key(InputEventKind::KeyDown, 'B'),
                         Key(InputEventKind::KeyUp, 'B'), Key(InputEventKind::KeyUp, 'A'),
                         Key(InputEventKind::KeyDown, 'C')});
  const std::vector<std::pair<uint32_t, platform::WPARAM>> expected = {
      {platform::WM_KEY_PRESSED, 'A'},
      {platform::WM_KEY_REPEATED, 'B'},
      {platform::WM_KEY_RELEASED, 'B'},
      {platform::WM_KEY_PRESSED, 'C'}};
  EXPECT_EQ(seen, expected);
}

// The held key's own auto-repeat repeats; losing the focus releases the held key; F10 is a key
// like any other, while other keys pressed with Alt make nothing.
TEST_F(KeyFilterTest, RepeatDeactivationAndSystemKeys) {
  InputEvent repeat = Key(InputEventKind::KeyDown, 'A');
  repeat.repeat = true;
  const auto seen = Run({Key(InputEventKind::KeyDown, 'A'),
                         repeat,
                         {InputEventKind::FocusLost},
                         Key(InputEventKind::KeyUp, 'A'),
                         Key(InputEventKind::KeyDown, platform::VK_F10),
                         Key(InputEventKind::KeyUp, platform::VK_F10),
                         Key(InputEventKind::KeyDown, platform::VK_MENU),
                         Key(InputEventKind::KeyDown, 'Q')});
  const std::vector<std::pair<uint32_t, platform::WPARAM>> expected = {
      {platform::WM_KEY_PRESSED, 'A'},
      {platform::WM_KEY_REPEATED, 'A'},
      {platform::WM_KEY_RELEASED, 'A'},
      {platform::WM_KEY_PRESSED, platform::VK_F10},
      {platform::WM_KEY_RELEASED, platform::VK_F10}};
  EXPECT_EQ(seen, expected);
}

// A plate the navigator focuses, which logs taking the focus and Enter's press and release.
class CPlate : public CFocusTarget {
 public:
  CPlate(std::string name, int tabIndex, std::vector<std::string>& log)
      : m_name(std::move(name)), m_tabIndex(tabIndex), m_log(log) {}
  int GetTabIndex() override { return m_tabIndex; }
  std::string GetFocusPath() override { return m_name; }
  bool CanFocus() override { return true; }
  void GetFocusPosition(double& x, double& y) override {
    x = 100.0 * m_tabIndex;
    y = 0.0;
  }
  void SetFocus() override { m_log.push_back("focus " + m_name); }
  void KillFocus() override {}
  int OnKeyDown(CFocusNavigator&, int virtualKey) override {
    if (virtualKey != platform::VK_RETURN) return 0;
    m_log.push_back("press " + m_name);
    return 1;
  }
  int OnKeyUp(int virtualKey) override {
    if (virtualKey == platform::VK_RETURN) m_log.push_back("release " + m_name);
    return 0;
  }

 private:
  std::string m_name;
  int m_tabIndex;
  std::vector<std::string>& m_log;
};

// Shift+Tab and the Enter after it, all within one batch of events (a busy machine polls seldom):
// the filter's press of Tab is handled with Shift down, so the focus goes back, and Enter presses
// the control it went back to. A Tab after them goes forward again.
TEST(KeyStateInBatches, ShiftTabThenEnterInOneBatchGoBack) {
  auto& headless = platform::headless::InstallHeadless();
  CSystemConfigValues values;
  values.isAutoPause = false;
  SystemConfig().Assign(values);
  std::vector<std::string> log;
  CPlate first("first", 1, log);
  CPlate second("second", 2, log);
  CPlate third("third", 3, log);
  platform::CMessageListenerList stages;
  CKeyFilter filter;
  CFocusNavigator navigator;
  CTestApp app;
  app.body = [&](CTestApp& self) {
    CApplication application;
    AddMainWindowListener(&stages, 0);
    filter.Start(stages);
    navigator.Attach(stages, &application);
    for (CPlate* plate : {&first, &second, &third}) navigator.AddControl(plate);
    navigator.FocusControl(&second);
    const platform::WindowHandle window = self.GetMainWindow().GetHandle();
    headless.windows.Inject(window, {Key(InputEventKind::KeyDown, platform::VK_SHIFT),
                                     Key(InputEventKind::KeyDown, platform::VK_TAB),
                                     Key(InputEventKind::KeyUp, platform::VK_TAB),
                                     Key(InputEventKind::KeyUp, platform::VK_SHIFT),
                                     Key(InputEventKind::KeyDown, platform::VK_RETURN),
                                     Key(InputEventKind::KeyUp, platform::VK_RETURN)});
    self.PumpMessages();
    headless.windows.Inject(window, {Key(InputEventKind::KeyDown, platform::VK_TAB),
                                     Key(InputEventKind::KeyUp, platform::VK_TAB)});
    self.PumpMessages();
    navigator.Detach(stages);
    filter.Stop(stages);
    RemoveMainWindowListener(&stages);
  };
  app.Run();
  SystemConfig().ResetToDefaults();
  EXPECT_EQ(log, (std::vector<std::string>{"focus first", "press first", "release first",
                                           "focus second"}));
}

// With IsHideCursor on, the pacer's frames at 60 per second hide a still pointer over the
// window on frame 181 (after 3000 ms); the next move shows it; 2999 ms of stillness do not hide
// it, 3000 do; outside the window it never hides.
TEST(MouseStateTracker, HidesAfterThreeSecondsOfStillness) {
  auto& headless = platform::headless::InstallHeadless();
  CSystemConfigValues values;
  values.isHideCursor = true;
  SystemConfig().Assign(values);
  platform::CMessageListenerList stages;
  CTestApp app;
  app.body = [&](CTestApp& self) {
    CMouseStateTracker tracker(&self.GetMainWindow());
    AddMainWindowListener(&stages, 0);
    tracker.Start(stages);
    platform::WindowHandle window = self.GetMainWindow().GetHandle();
    InputEvent move;
    move.kind = InputEventKind::PointerMove;
    move.x = 400;
    move.y = 300;
    headless.windows.Inject(window, {move});
    self.PumpMessages();
    CFrameLimiter pacer;
    pacer.SetFrameRate(60);
    uint32_t last = GetTimeMs();
    int hiddenOn = 0;
    for (int frame = 1; frame <= 200 && hiddenOn == 0; ++frame) {
      pacer.WaitNextFrame();
      const uint32_t now = GetTimeMs();
      tracker.Tick(now - last);
      last = now;
      if (tracker.IsCursorHidden()) hiddenOn = frame;
    }
    EXPECT_EQ(hiddenOn, 181);
    EXPECT_FALSE(headless.windows.IsCursorShown());
    move.x = 401;
    headless.windows.Inject(window, {move});
    self.PumpMessages();
    EXPECT_FALSE(tracker.IsCursorHidden());
    EXPECT_TRUE(headless.windows.IsCursorShown());

    // The edge: 2999 ms of stillness keep the pointer, the 3000th millisecond hides it.
    tracker.Tick(2999);
    EXPECT_FALSE(tracker.IsCursorHidden());
    tracker.Tick(1);
    EXPECT_TRUE(tracker.IsCursorHidden());
    move.x = 402;
    headless.windows.Inject(window, {move});
    self.PumpMessages();
    EXPECT_FALSE(tracker.IsCursorHidden());

    headless.windows.SetPointer(-50, -50);  // off the window
    for (int frame = 0; frame < 600; ++frame) tracker.Tick(17);
    EXPECT_FALSE(tracker.IsCursorHidden());
    tracker.Stop(stages);
    RemoveMainWindowListener(&stages);
  };
  app.Run();
  SystemConfig().ResetToDefaults();
}

// The pointer in picture coordinates: the far corner of a 1600 x 1200 client is (799, 599);
// positions outside the client area are not clipped.
TEST(CursorFunctions, PointerInPictureCoordinates) {
  auto& headless = platform::headless::InstallHeadless();
  CTestApp app;
  app.body = [&](CTestApp& self) {
    ASSERT_EQ(self.GetMainWindow().SetClientSize(1600, 1200), 0);
    int originX = 0, originY = 0;
    platform::Windows().GetClientOrigin(self.GetMainWindow().GetHandle(), originX, originY);
    constexpr struct {
      int x, y, stageX, stageY;
    } kCases[] = {{1599, 1199, 799, 599}, {0, 0, 0, 0}, {-3, -3, -1, -1}, {1700, 10, 850, 5}};
    for (const auto& test : kCases) {
      headless.windows.SetPointer(originX + test.x, originY + test.y);
      int out[2] = {};
      GetCursorStagePos(&self.GetMainWindow(), out);
      EXPECT_EQ(out[0], test.stageX) << test.x;
      EXPECT_EQ(out[1], test.stageY) << test.y;
    }
    // A key is down once its message is taken.
    EXPECT_FALSE(IsVirtualKeyDown('K'));
    headless.windows.Inject(self.GetMainWindow().GetHandle(), {Key(InputEventKind::KeyDown, 'K')});
    EXPECT_FALSE(IsVirtualKeyDown('K'));
    self.PumpMessages();
    EXPECT_TRUE(IsVirtualKeyDown('K'));
  };
  app.Run();
}

}  // namespace
