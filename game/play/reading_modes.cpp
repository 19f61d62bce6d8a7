// The reading rules of the play screen: the play speed, the auto mode and its ladder, key waits
// and the wait icon, choices, read text and skipping, the commands of the reading states, the
// control bar and the input of reading, skip and choice.

#include <algorithm>
#include <cmath>
#include <functional>

#include "actions/sub_stage_actions.h"
#include "actions/tween_actions.h"
#include "actions/wait_key_action.h"
#include "decor/core/decor.h"
#include "decor/core/decor_path.h"
#include "decor/core/focus_navigator.h"
#include "decor/core/sub_stage.h"
#include "foundation/easing.h"
#include "game/data/game_config.h"
#include "game/data/key_map.h"
#include "game/data/pass_data.h"
#include "game/data/play_data.h"
#include "game/play/play_stage.h"
#include "game/stage/game_run_state.h"
#include "platform/window_messages.h"
#include "script/values/script_position.h"

namespace {

// What a float counts as zero (or as equal) by.
constexpr double kSpeedEpsilon = 1.0 / (1 << 23);
// The auto speeds, slowest first; the fastest locks the Auto button.
constexpr float kAutoLadder[] = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f};
constexpr float kAutoFastest = 32.0f;
// Fades of the icons and of the control bar coming back, in ms.
constexpr unsigned kIconFadeMs = 500;
constexpr unsigned kShowControlMs = 300;
// The value action that gives the sub-stages back when the scene enables the controls.
constexpr unsigned kEnableControlMs = 500;

constexpr const char* kControlBar = "Menu/Control";
constexpr const char* kAutoButton = "Menu/Control/Auto";
constexpr const char* kQuickSaveButton = "Menu/Control/QuickSave";
constexpr const char* kSkipButton = "Menu/Control/Skip";
constexpr const char* kSystemButton = "Menu/Control/System";
constexpr const char* kControlButtons[] = {kAutoButton, kQuickSaveButton, kSkipButton,
                                           kSystemButton};

// The actions reading and choice input turn into the same command; a push sends "ButtonPush" to
// the button instead, which raises its own command.
struct CActionCommand {
  int action;
  const char* name;
  bool push;
};
constexpr CActionCommand kSharedActionCommands[] = {
    {kActionCancel, "Cancel", false},           {kActionAuto, kAutoButton, true},
    {kActionHideBalloon, "HideText", false},    {kActionHideFrame, "HideAll", false},
    {kActionHistory, "BackLog", false},         {kActionEndGame, "EndGame", false},
    {kActionQuickSave, kQuickSaveButton, true}, {kActionQuickLoad, "QuickLoad", false},
    {kActionMainMenu, kSystemButton, true},     {kActionQuickMenu, "QuickMenu", false},
    {kActionReturnToChoice, "Return", false},   {kActionBackToTitle, "GoTitle", false},
    {kActionSaveScreen, "Save", false},         {kActionLoadScreen, "Load", false},
    {kActionAutoSlow, "ReverseAuto", false},    {kActionShortSkip, "ShortSkip", false},
    {kActionRestartScene, "Restart", false},    {kActionPreviousScene, "Before", false},
    {kActionAutoFastest, "AutoMax", false},
};

bool IsArrowKeyPress(uint32_t message, platform::WPARAM wParam) {
  if (message != platform::WM_KEY_PRESSED) return false;
  const int key = static_cast<int>(wParam);
  return key == platform::VK_LEFT || key == platform::VK_UP || key == platform::VK_RIGHT ||
         key == platform::VK_DOWN;
}

// The key-map entry of a mouse input as the decide tests name it (the button-down message, or 1
// for a wheel notch toward the player and -1 away); -1 for any other code.
int MouseEntry(int code) {
  switch (code) {
    case static_cast<int>(platform::WM_LBUTTONDOWN): return kKeyMapLeftButton;
    case static_cast<int>(platform::WM_RBUTTONDOWN): return kKeyMapRightButton;
    case static_cast<int>(platform::WM_MBUTTONDOWN): return kKeyMapMiddleButton;
    case 1: return kKeyMapWheelToward;
    case -1: return kKeyMapWheelAway;
    default: return -1;
  }
}

}  // namespace

int CPlayStage::GetAutoMode() { return GameRunState().autoMode; }
float CPlayStage::GetAutoSpeed() { return GameRunState().autoSpeed; }
void CPlayStage::SetSharedAutoMode(int mode, float speed) {
  GameRunState().autoMode = mode;
  GameRunState().autoSpeed = speed;
}

bool CPlayStage::IsAutoOn() const { return GetAutoMode() == kAutoOn; }

// ---- Speed ----

void CPlayStage::SetSpeed(float factor) {
  m_speedFactor = factor;
  m_absoluteSpeed = false;
  ApplySpeed(GameConfig().GetGameSpeed() * factor);
}

void CPlayStage::SetSpeedAbsolute(float speed) {
  m_speedFactor = speed;
  m_absoluteSpeed = true;
  ApplySpeed(speed);
}

void CPlayStage::Stop() {
  m_absoluteSpeed = false;
  m_speedFactor = 0.0f;
  ApplySpeed(0.0f);
}

void CPlayStage::RefreshSpeed() {
  ApplySpeed(m_absoluteSpeed ? m_speedFactor : GameConfig().GetGameSpeed() * m_speedFactor);
}

void CPlayStage::ApplySpeed(float tempo) {
  if (CSubStage* game = FindSubStage("Game")) {
    game->SetTempo(std::max(tempo, 0.0f));
    // A scene that stands still gives its frame to drawing.
    if (std::fabs(tempo) < kSpeedEpsilon) game->YieldFrame();
  }
  // The arrow's animation stops while the screen stands still.
  CTempoAction arrow(0, m_speedFactor == 0.0f ? 0.0 : 1.0, false, easing::Linear);
  GetRootDecor()->RunActionOn("Menu/Control/Arrow", arrow);
}

// ---- Auto mode ----

void CPlayStage::SetAutoMode(int mode, float speed, const CCommandValue& entry) {
  if (!entry.GetName().empty()) RunEntry(entry);
  SetSharedAutoMode(mode, speed);
  const bool fastest = mode == kAutoOn && speed >= kAutoFastest;
  SendDecorMessage(kAutoButton, fastest ? "ButtonPressLock" : "ButtonPressRelease");
  if (GetState() != kPlayReading) return;
  SetSpeed(speed);
  CSubStage* game = FindSubStage("Game");
  if (game == nullptr) return;
  if (mode != kAutoOn) {
    if (game->IsValueAnimationRunning()) {
      // The auto wait becomes a wait for the player.
      game->StopValueAnimation();
      CWaitKeyAction wait(-1);
      game->ExecuteInstruction(&wait);
    }
  } else {
    game->ReleaseWait();
  }
}

void CPlayStage::EndAuto() { SetAutoMode(kAutoOff, 1.0f, CCommandValue("EndAuto")); }

namespace {

CCommandValue AutoEntry(const char* name, float speed) {
  CCommandValue entry(name);
  entry.AddFloatParam("speed", speed);
  return entry;
}

}  // namespace

void CPlayStage::StepAutoUp() {
  if (!IsAutoOn()) {
    SetAutoMode(kAutoOn, 1.0f, AutoEntry("ToAuto", 1.0f));
    return;
  }
  if (GetAutoSpeed() >= kAutoFastest) return;
  const float doubled = GetAutoSpeed() * 2.0f;
  // The highest rung from 2 up that the doubled speed reaches; below 2 it stays.
  float speed = doubled;
  for (const float rung : kAutoLadder) {
    if (rung >= 2.0f && doubled >= rung) speed = rung;
  }
  SetAutoMode(kAutoOn, speed, AutoEntry("ToAuto", speed));
}

void CPlayStage::StepAutoDown() {
  if (std::fabs(GetAutoSpeed() - 1.0f) < kSpeedEpsilon) {
    EndAuto();
    return;
  }
  float speed = kAutoLadder[0];
  for (const float rung : kAutoLadder) {
    if (rung < GetAutoSpeed()) speed = rung;
  }
  SetAutoMode(kAutoOn, speed, AutoEntry("ReverseAuto", speed));
}

void CPlayStage::ToggleAutoMax() {
  ShowControl();
  if (IsAutoOn()) {
    EndAuto();
    return;
  }
  SetAutoMode(kAutoOn, kAutoFastest, AutoEntry("ToAutoMax", kAutoFastest));
  if (m_keyWaitShown) ReleaseGameWait(false);
}

// ---- Key waits ----

void CPlayStage::ReleaseGameWait(bool stopSwitch) {
  CSubStage* game = FindSubStage("Game");
  if (game == nullptr) return;
  game->ReleaseWait();
  if (stopSwitch) game->StopValueAnimation();
}

void CPlayStage::TypeOutGameTexts() {
  CSubStage* game = FindSubStage("Game");
  if (game == nullptr) return;
  CVariant message;
  message.SetString("TypeOut");
  // Texts take the bare name (a script's Request would hand them a command).
  const std::function<void(CDecor&)> visit = [&](CDecor& decor) {
    for (const auto& [name, child] : decor.GetChildren()) {
      child->ReceiveMessage(message);
      visit(*child);
    }
  };
  visit(*game);
}

void CPlayStage::OnWaitKeyBegin() {
  // The text at the marked position stands whole: it has been shown, whether or not the player
  // passes it (going back to the choice or to the title from it leaves it read).
  CScriptPosition shown;
  if (GetRecordedStatement(shown)) PassData().MarkPassed(shown);
  m_autoSkipHeldBack = false;
  CSubStage* game = FindSubStage("Game");
  switch (GetState()) {
    case 1:
    case kPlaySkip: ReleaseGameWait(false); return;
    case kPlayControlDisabled:
      if (!m_keyWaitsAllowed) ReleaseGameWait(false);
      SetSpeedAbsolute(1.0f);
      return;
    case kPlayShortSkip:
      ShowWaitIcon(true);
      SetSpeed(1.0f);
      m_keyWaitShown = true;
      ChangeState(kPlayReading);
      return;
    case kPlayReading:
      if (IsAutoOn()) {
        ReleaseGameWait(false);
        const int autoWait = GameConfig().GetAutoWait();
        if (autoWait > 0 && game != nullptr) {
          CTimedSwitchAction pause(static_cast<unsigned>(autoWait));
          game->RunAction(pause);
        }
        return;
      }
      break;
    default: break;
  }
  SetSpeed(1.0f);
  ShowWaitIcon(true);
  m_keyWaitShown = true;
}

void CPlayStage::OnWaitKeyEnd() {
  ShowWaitIcon(false);
  m_keyWaitShown = false;
  DarkenControlBarFocus();
}

void CPlayStage::DarkenControlBarFocus() {
  CFocusNavigator* navigator = GetFocusNavigator();
  CFocusTarget* focused = navigator->GetFocused();
  if (focused == nullptr) return;
  const std::string path = focused->GetFocusPath();
  // The button under the pointer stays lit: the pointer lights it, not the keyboard.
  if (!IsPathPrefix(kControlBar, path) || IsPathPrefix(path, GetHoverPath())) return;
  navigator->SetFocus(GetRootDecor(), std::string(), 0.0);
}

bool CPlayStage::IsControlBarLit() {
  CFocusTarget* focused = GetFocusNavigator()->GetFocused();
  return focused != nullptr && IsPathPrefix(kControlBar, focused->GetFocusPath());
}

// While a menu is open its buttons and its own input rules take the decide inputs: Enter on a
// focused button presses it, a click beside the menu closes it. So does a lit button of the
// control bar take Enter and Space. The scene's key wait or choice, which would otherwise see
// them first, waits on.
bool CPlayStage::IsDecideMouse(int code) const {
  if (IsMenuOpen()) return false;
  const int entry = MouseEntry(code);
  return entry >= 0 && KeyMap().codes[entry] == kActionDecide;
}

bool CPlayStage::IsDecideKey(int virtualKey) {
  if (IsMenuOpen() || IsControlBarLit()) return false;
  return KeyMap().GetAction(virtualKey) == kActionDecide;
}

// ---- Choices ----

void CPlayStage::OnSelectBegin() {
  if (IsChangePending()) {
    if (GetPendingState() == kPlayReading) {
      ForceState(kPlayChoice);
    } else if (GetPendingState() == kPlaySkip) {
      ShowControl();
      ForceStateWithEntry(kPlayChoice, EndSkipEntry(IsAutoOn(), false, false));
    }
  } else if (GetState() == kPlaySkip) {
    ChangeStateWithEntry(kPlayChoice, EndSkipEntry(IsAutoOn(), false, false));
  } else {
    ChangeState(kPlayChoice);
  }
  FadeDecor("Menu/Icon/Question", 1.0, kIconFadeMs);
}

void CPlayStage::ChoiceMade() {
  PlayData().PushReturnMark();
  FadeDecor("Menu/Icon/Question", 0.0, kIconFadeMs);
  ChangeState(kPlayReading);
}

void CPlayStage::ChoiceEnded() {
  FadeDecor("Menu/Icon/Question", 0.0, kIconFadeMs);
  ChangeState(kPlayReading);
}

// ---- Read text and skipping ----

void CPlayStage::EnterStatement(const CScriptPosition& position) {
  CGameStage::EnterStatement(position);
  m_herePassed = PassData().IsPassed(position);
  UpdateSkipButton();
  if (m_herePassed) {
    if (m_memoryMode || !GameConfig().IsAutoSkip()) {
      m_autoSkipHeldBack = false;
    } else if (!m_autoSkipHeldBack) {
      SendCommand("AutoSkip");
    }
  } else if (!GameConfig().IsFullSkip()) {
    SendCommand("UnSkip");
  }
}

void CPlayStage::LeaveStatement(const CScriptPosition& position) {
  CGameStage::LeaveStatement(position);
  PassData().MarkPassed(position);
}

void CPlayStage::UpdateSkipButton() {
  const int state = GetState();
  const bool enabled = (GameConfig().IsFullSkip() || m_herePassed) &&
                       (state == kPlayReading || state == kPlayShortSkip);
  SendDecorMessage(kSkipButton, enabled ? "Enable" : "Disable");
  // A skip that a choice ended leaves the button pressed: the scene's release came while the
  // choice kept it disabled, and a pressed button takes no push.
  if (enabled) SendDecorMessage(kSkipButton, "ButtonPressRelease");
}

CCommandValue CPlayStage::EndSkipEntry(bool autoFlag, bool withSound, bool soundFlag) const {
  CCommandValue entry("EndSkip");
  entry.AddBoolParam("auto", autoFlag);
  entry.AddFloatParam("speed", GetAutoSpeed());
  if (withSound) entry.AddBoolParam("sound", soundFlag);
  return entry;
}

void CPlayStage::BeginSkip(bool automatic) {
  m_skipStartedAutomatically = automatic;
  ReleaseGameWait(true);
  ChangeStateWithEntry(kPlaySkip, CCommandValue("ToSkip"));
}

// ---- Commands of the states ----

bool CPlayStage::OnStateCommand(const CCommandValue& command) {
  const std::string& name = command.GetName();
  const int state = GetState();
  if (state == kPlayReading || state == kPlayChoice) {
    if (name == "Auto") {
      StepAutoUp();
      if (state == kPlayReading) ReleaseGameWait(false);
      return true;
    }
    if (name == "AutoMax") {
      ToggleAutoMax();
      return true;
    }
    if (name == "ReverseAuto") {
      if (!IsAutoOn()) return false;
      StepAutoDown();
      return true;
    }
    if (name == "Cancel") {
      if (!IsAutoOn()) return false;
      EndAuto();
      return true;
    }
  }
  switch (state) {
    case kPlayReading:
      if (name == "OK") {
        CSubStage* game = FindSubStage("Game");
        if (IsAutoOn()) {
          EndAuto();
        } else if (game != nullptr && !game->ReleaseWait()) {
          TypeOutGameTexts();
        }
      } else if (name == "Skip" || name == "AutoSkip") {
        BeginSkip(name == "AutoSkip");
      } else if (name == "ShortSkip") {
        ReleaseGameWait(true);
        CSubStage* game = FindSubStage("Game");
        if (game == nullptr || !game->IsScriptStopped()) ChangeState(kPlayShortSkip);
      } else if (name == "DisableControl") {
        ChangeState(kPlayControlDisabled);
      } else {
        return false;
      }
      return true;
    case kPlaySkip:
      if (name == "UnSkip") {
        ChangeStateWithEntry(kPlayReading, EndSkipEntry(IsAutoOn(), true, false));
        YieldFrame();
      } else if (name == "Cancel" || name == "Manual") {
        if (m_skipStartedAutomatically) {
          m_skipStartedAutomatically = false;
          m_autoSkipHeldBack = true;
        }
        ShowControl();
        const bool manual = name == "Manual";
        const bool wasAuto = IsAutoOn();
        ChangeStateWithEntry(kPlayReading,
                             EndSkipEntry(!manual && wasAuto, true, !manual && wasAuto));
        if (manual && wasAuto) EndAuto();
        YieldFrame();
      } else if (name == "DisableControl") {
        ShowControl();
        ChangeStateWithEntry(kPlayControlDisabled, EndSkipEntry(IsAutoOn(), false, false));
      } else {
        return false;
      }
      return true;
    case kPlayControlDisabled:
      if (name == "EnableControl") {
        ChangeState(kPlayReading);
        SendDecorMessage(kAutoButton, "Enable");
        SendDecorMessage(kQuickSaveButton, CanQuickSave() ? "Enable" : "Disable");
        SendDecorMessage(kSystemButton, "Enable");
        CValueTweenAction reveal(kEnableControlMs, 1.0, easing::Linear);
        GetRootDecor()->RunActionOn("*", reveal);
      }
      // Not taken: the dispatch goes on.
      return false;
    case kPlayShortSkip:
      if (name != "DisableControl") return false;
      ChangeState(kPlayControlDisabled);
      return true;
    case 1:
      if (name != "DisableControl") return false;
      if (IsChangePending() && GetPendingState() == kPlayReading) {
        ForceState(kPlayControlDisabled);
      } else if (IsChangePending() && GetPendingState() == kPlaySkip) {
        ForceStateWithEntry(kPlayControlDisabled, EndSkipEntry(IsAutoOn(), false, false));
      } else {
        ChangeState(kPlayControlDisabled);
      }
      return true;
    default: return false;
  }
}

// ---- Control bar and icons ----

void CPlayStage::SetControlBar(bool enabled) {
  if (enabled) {
    SendDecorMessage(kAutoButton, "Enable");
    const bool fastest = IsAutoOn() && GetAutoSpeed() >= kAutoFastest;
    SendDecorMessage(kAutoButton, fastest ? "ButtonPressLock" : "ButtonPressRelease");
    SendDecorMessage(kQuickSaveButton, CanQuickSave() ? "Enable" : "Disable");
    UpdateSkipButton();
    SendDecorMessage(kSystemButton, "Enable");
    SetLayoutBarButtons(true);
    return;
  }
  SendDecorMessage(kAutoButton, "Enable");
  SendDecorMessage(kAutoButton, "ButtonPressRelease");
  SendDecorMessage(kAutoButton, "Disable");
  SendDecorMessage(kQuickSaveButton, "Disable");
  SendDecorMessage(kSkipButton, "Disable");
  SendDecorMessage(kSystemButton, "Disable");
  SetLayoutBarButtons(false);
}

void CPlayStage::SetLayoutBarButtons(bool enabled) {
  CDecor* bar = GetRootDecor()->FindByPath(kControlBar);
  if (bar == nullptr) return;
  for (const auto& [name, child] : bar->GetChildren()) {
    const std::string path = std::string(kControlBar) + "/" + name;
    const bool ruled = std::any_of(std::begin(kControlButtons), std::end(kControlButtons),
                                   [&](const char* button) { return path == button; });
    if (!ruled && dynamic_cast<CFocusTarget*>(child) != nullptr)
      SendDecorMessage(path, enabled ? "Enable" : "Disable");
  }
}

void CPlayStage::LockControlButtons(bool lock) {
  for (const char* button : kControlButtons) SendDecorMessage(button, lock ? "#Lock" : "#Unlock");
}

void CPlayStage::ShowControl() {
  if (m_controlHidden) {
    m_controlHidden = false;
    FadeDecor("Menu/Control", 1.0, kShowControlMs);
  }
  m_idleMs = 0;
}

void CPlayStage::ShowWaitIcon(bool show) {
  FadeDecor("Menu/Icon/WaitIcon", show ? 1.0 : 0.0, kIconFadeMs);
}

void CPlayStage::SetIconTempo(float tempo) {
  CTempoAction icons(0, tempo, false, easing::Linear);
  GetRootDecor()->RunActionOn("Menu/Icon", icons);
}

// ---- Input ----

int CPlayStage::PreMessageHook(platform::WindowHandle window, uint32_t message,
                               platform::WPARAM wParam, platform::LPARAM lParam) {
  const bool activation = message == platform::WM_ACTIVATE || message == platform::WM_ACTIVATEAPP ||
                          message == platform::WM_NCACTIVATE;
  const bool nonClientMouse = message >= 160 && message <= 169;
  const bool mouse = message >= 512 && message <= 522;
  if (activation || nonClientMouse || mouse) ShowControl();
  // In reading Left and Right light the control bar's buttons (the focus navigator moves among
  // them); Up and Down put a lit button out, and with none lit they go on as the decide key.
  const bool upOrDown = message == platform::WM_KEY_PRESSED &&
                        (wParam == platform::VK_UP || wParam == platform::VK_DOWN);
  if (upOrDown && GetState() == kPlayReading) {
    if (!IsControlBarLit()) return OnReadingInput(message, wParam);
    GetFocusNavigator()->SetFocus(GetRootDecor(), std::string(), 0.0);
    return 1;
  }
  return CGameStage::PreMessageHook(window, message, wParam, lParam);
}

int CPlayStage::PostMessageHook(platform::WindowHandle window, uint32_t message,
                                platform::WPARAM wParam, platform::LPARAM lParam) {
  if (message == platform::WM_CONFIG_CHANGED) {
    if (static_cast<int>(wParam) == kConfigGameSpeed) RefreshSpeed();
    UpdateSkipButton();
  }
  int handled = 0;
  switch (GetState()) {
    case kPlayReading: handled = OnReadingInput(message, wParam); break;
    case kPlaySkip: handled = OnSkipInput(message, wParam); break;
    case kPlayChoice: handled = OnChoiceInput(message, wParam); break;
    default: handled = OnMenuInput(message, wParam); break;
  }
  if (handled != 0) return handled;
  return CGameStage::PostMessageHook(window, message, wParam, lParam);
}

int CPlayStage::ReadingActionCode(uint32_t message, platform::WPARAM wParam) {
  // A click on the Auto button is the button's own.
  if (message == platform::WM_LBUTTONDOWN && IsPathPrefix(kAutoButton, GetHoverPath())) return -1;
  return ActionCodeOfMessage(message, wParam);
}

bool CPlayStage::SendSharedActionCommand(int action) {
  for (const CActionCommand& entry : kSharedActionCommands) {
    if (entry.action != action) continue;
    if (entry.push) {
      SendButtonPush(entry.name);
    } else {
      SendCommand(entry.name);
    }
    return true;
  }
  return false;
}

int CPlayStage::OnReadingInput(uint32_t message, platform::WPARAM wParam) {
  const int action =
      IsArrowKeyPress(message, wParam) ? kActionDecide : ReadingActionCode(message, wParam);
  if (action == kActionDecide) {
    const bool shortSkip = !IsAutoOn() && GameConfig().IsValidShortSkip();
    SendCommand(shortSkip ? "ShortSkip" : "OK");
    return 1;
  }
  if (action == kActionSkip) {
    if (GameConfig().IsFullSkip() || m_herePassed) {
      SendButtonPush(kSkipButton);
    } else {
      SendCommand("Cancel");
    }
    return 1;
  }
  return SendSharedActionCommand(action) ? 1 : 0;
}

int CPlayStage::OnChoiceInput(uint32_t message, platform::WPARAM wParam) {
  const int action = ReadingActionCode(message, wParam);
  if (action < 0) return 0;
  if (message == platform::WM_LBUTTONDOWN || action == kActionSkip) {
    SendCommand("Cancel");
    return 1;
  }
  return SendSharedActionCommand(action) ? 1 : 0;
}

int CPlayStage::OnSkipInput(uint32_t message, platform::WPARAM wParam) {
  if (IsArrowKeyPress(message, wParam)) {
    SendCommand("Cancel");
    return 1;
  }
  const int action = ActionCodeOfMessage(message, wParam);
  if (action <= 0) return 0;
  const bool stopsSkipOnly =
      action == kActionAuto || action == kActionAutoSlow || action == kActionAutoFastest;
  SendCommand(stopsSkipOnly ? "Cancel" : "Manual");
  return 1;
}
