#include "game/title/title_stage.h"

#include <memory>

#include "decor/core/decor.h"
#include "decor/core/stage_manager.h"
#include "foundation/main_window_handle.h"
#include "game/data/key_map.h"
#include "game/data/play_data.h"
#include "game/stage/game_screens.h"
#include "platform/message_queue.h"
#include "platform/window_messages.h"

namespace {

// The inputs that close the name window without a name, as they leave the save and load screen
// and the gallery: the right button and the leaving keys (Esc, BackSpace, Page Up, Page Down,
// End, Home, Insert, Delete, the Applications key and F1-F12).
bool ClosesNameWindow(uint32_t message, platform::WPARAM wParam) {
  if (message == platform::WM_RBUTTONDOWN) return true;
  return message == platform::WM_KEY_PRESSED && IsLeavingKey(static_cast<int>(wParam));
}

}  // namespace

CTitleStage::CTitleStage(bool longOpening)
    : CGameStage(CFilePath(), CCommandValue("Main")), m_longOpening(longOpening) {}

void CTitleStage::Start(CStageManager& manager) {
  CGameStage::Start(manager);
  m_phase = kPhaseOpening;
  RunStartScript(CFilePath(kLayoutFile),
                 CCommandValue(m_longOpening ? kLongOpening : kShortOpening));
}

void CTitleStage::ShowMainMenu() {
  m_phase = kPhaseMenu;
  EndWait();
  RunStartScript(CFilePath(kLayoutFile), CCommandValue(kMenuEntry));
}

void CTitleStage::Update(unsigned elapsedMs) {
  UpdateWithFastForward(elapsedMs);
  if (m_phase == kPhaseOpening && IsEntryFinished()) ShowMainMenu();
}

int CTitleStage::PreMessageHook(platform::WindowHandle window, uint32_t message,
                                platform::WPARAM wParam, platform::LPARAM lParam) {
  const int answer = CGameStage::PreMessageHook(window, message, wParam, lParam);
  if (answer != 0) return answer;
  if (m_phase == kPhaseMenu) {
    if (!ClosesNameWindow(message, wParam) || !GetRootDecor()->ExistsPath(kNameWindow)) return 0;
    SendDecorMessage(kNameWindowClose, "Close");
    return 1;
  }
  if (m_phase != kPhaseOpening) return 0;
  switch (message) {
    case platform::WM_LBUTTONDOWN:
    case platform::WM_RBUTTONDOWN:
    case platform::WM_MBUTTONDOWN:
    case platform::WM_KEY_PRESSED: ShowMainMenu(); return 1;
    case platform::WM_MOUSEWHEEL:
      // A part of a notch (a fine-grained wheel) is swallowed without skipping.
      if (WheelNotches(wParam) != 0) ShowMainMenu();
      return 1;
    default: return 0;
  }
}

void CTitleStage::OnAction(const CCommandValue& command) {
  const std::string& name = command.GetName();
  if (name == "Start") {
    // Always a new play-through: the flow must not resume the scene point of a play loaded
    // earlier in the run.
    PlayData().Reset();
    JumpToSceneFlow();
  } else if (name == "Load") {
    CallStage(GameScreens().saveLoad(nullptr, false));
  } else if (name == "Gallery") {
    CallStage(GameScreens().gallery());
  } else if (name == "Exit") {
    // As the window's close button: the exit question is asked (when the settings ask it) before
    // the program ends.
    platform::PostMessage(GetMainWindowHandle(), platform::WM_SYSCOMMAND, platform::SC_CLOSE, 0);
  }
}

void CTitleStage::OnReturned(CStageBase& self, const std::string& result) {
  CGameStage::OnReturned(self, result);
  if (result == "Load") {
    JumpToSceneFlow();
  } else {
    JumpStage(std::make_unique<CTitleStage>(false));
  }
}

void CTitleStage::JumpToSceneFlow() {
  JumpStage(GameScreens().flow(CFilePath(kSceneFlowFile), false));
}

std::unique_ptr<CStageBase> MakeTitleStage(bool longOpening) {
  return std::make_unique<CTitleStage>(longOpening);
}
