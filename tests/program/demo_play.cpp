#include "tests/program/demo_play.h"

#include "platform/headless/headless_platform.h"
#include "platform/input_events.h"
#include "platform/platform.h"
#include "program/program.h"

namespace demo_play {

namespace {

platform::MouseButton ButtonOf(const PlayStep& step) {
  return step.act == Act::RightClick ? platform::MouseButton::Right : platform::MouseButton::Left;
}

// The input events of one step.
std::vector<platform::InputEvent> EventsOf(const PlayStep& step, int& pointerX, int& pointerY) {
  platform::InputEvent first;
  if (step.act == Act::Focus) {
    first.kind = platform::InputEventKind::FocusGained;
    return {first};
  }
  if (step.act == Act::Point) {
    pointerX = step.x;
    pointerY = step.y;
    first.kind = platform::InputEventKind::PointerMove;
    first.x = pointerX;
    first.y = pointerY;
    return {first};
  }
  platform::InputEvent second;
  if (step.act == Act::Key || step.act == Act::KeyDown || step.act == Act::KeyUp) {
    first.kind = step.act == Act::KeyUp ? platform::InputEventKind::KeyUp
                                        : platform::InputEventKind::KeyDown;
    first.virtualKey = step.x;
    if (step.act != Act::Key) return {first};
    second = first;
    second.kind = platform::InputEventKind::KeyUp;
    return {first, second};
  }
  first.x = pointerX;
  first.y = pointerY;
  if (step.act == Act::Wheel) {
    first.kind = platform::InputEventKind::Wheel;
    first.wheelSteps = step.x;
    return {first};
  }
  first.kind = step.act == Act::ButtonUp ? platform::InputEventKind::ButtonUp
                                         : platform::InputEventKind::ButtonDown;
  first.button = ButtonOf(step);
  return {first};
}

}  // namespace

int RunQuietly(const std::vector<std::string>& arguments, std::function<void(int)> beforeFrame,
               std::function<void()> afterInstall, std::function<void()> afterRun) {
  CProgramHooks hooks;
  hooks.consoleBoxes = false;
  hooks.beforeFrame = std::move(beforeFrame);
  hooks.afterInstall = std::move(afterInstall);
  const int code = RunVelmora(arguments, hooks);
  if (afterRun) afterRun();
  platform::headless::InstallHeadless();
  return code;
}

int RunPlay(std::span<const PlayStep> steps, const std::vector<std::string>& arguments,
            std::function<void()> afterRun) {
  return RunPlay(steps, arguments, {}, {}, std::move(afterRun));
}

int RunPlay(std::span<const PlayStep> steps, const std::vector<std::string>& arguments,
            std::function<void(int)> beforeFrame, std::function<void()> afterInstall,
            std::function<void()> afterRun) {
  // The backend is one object per process; the program installs it afresh.
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  int pointerX = 0;
  int pointerY = 0;
  return RunQuietly(
      arguments,
      [&](int frame) {
        if (beforeFrame) beforeFrame(frame);
        for (const PlayStep& step : steps) {
          if (step.frame == frame)
            headless.windows.Inject(platform::Windows().MainWindow(),
                                    EventsOf(step, pointerX, pointerY));
          if (step.frame + 1 == frame && (step.act == Act::Click || step.act == Act::RightClick)) {
            platform::InputEvent up;
            up.kind = platform::InputEventKind::ButtonUp;
            up.button = ButtonOf(step);
            up.x = pointerX;
            up.y = pointerY;
            headless.windows.Inject(platform::Windows().MainWindow(), {up});
          }
        }
      },
      std::move(afterInstall), std::move(afterRun));
}

}  // namespace demo_play
