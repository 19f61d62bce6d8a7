/*
 * Builds the play screen, runs it from frame to frame and carries out its changes of state.
 * RunStartScript puts the layout and the scene under the root and enters reading; Update then runs
 * the scene time and swaps in the next scene when one ends, while Tick steps sound and decors.
 * Commands pass through OnAction to the first handler that takes them. A change of state has its
 * look started by RunEntry in the layout and its rules set by OnEnterState, with OnLeaveState
 * undoing what must not outlast the state. The sub-stages are looked up by name at each use, and a
 * missing one is passed over.
 */
#include "game/play/play_stage.h"

#include <cmath>

#include "actions/select_action.h"
#include "actions/sub_stage_actions.h"
#include "actions/wait_key_action.h"
#include "app/application.h"
#include "decor/core/decor.h"
#include "decor/core/decor_kind.h"
#include "decor/core/focus_navigator.h"
#include "decor/core/stage_manager.h"
#include "decor/core/stage_services.h"
#include "decor/core/sub_stage.h"
#include "foundation/easing.h"
#include "game/data/game_config.h"
#include "game/data/play_data.h"
#include "game/stage/game_sub_stage.h"
#include "script/compiler/module_cache.h"
#include "script/compiler/module_scope.h"

namespace {

constexpr const char* kLayoutFile = "General\\Menu\\Game.txt";
// The sub-stages' places in the screen's chain: the layout's controls hear input first.
constexpr int kMenuPriority = 200;
constexpr int kGamePriority = 100;
// The layout is drawn over the scene.
constexpr int kGameOrderKey = 0;
constexpr int kMenuOrderKey = 1;
// The value actions of a state's entry.
constexpr unsigned kStateTweenMs = 300;
// Idling of the control bar: the time without input before it fades, and the fades.
constexpr unsigned kIdleLimitMs = 3000;
// The tempo of skip and short skip.
constexpr float kSkipSpeed = 256.0f;
// Length of the fade that RunFor starts once the idle limit is passed.
constexpr unsigned kHideControlMs = 500;

}  // namespace

// The file and entry are kept here as well as handed to the base, because RunStartScript and Clone
// build from these copies.
CPlayStage::CPlayStage(const CFilePath& sceneFile, const CCommandValue& entry)
    : CGameStage(sceneFile, entry), m_sceneFile(sceneFile), m_sceneEntry(entry) {}

// Defined here, where play_data.h is included: the header only declares CPlayData, and the
// unique_ptr member needs the full type to destroy it.
CPlayStage::~CPlayStage() = default;

// The copy starts the current scene from its entry, which after ContinueScene is no longer the one
// the screen was made with. Memory mode has to be carried over by hand, since the constructor
// leaves it off.
std::unique_ptr<CStageBase> CPlayStage::Clone() const {
  auto copy = std::make_unique<CPlayStage>(m_sceneFile, m_sceneEntry);
  copy->SetMemoryMode(m_memoryMode);
  return copy;
}

// The kind is checked before the cast, so a decor of another kind under that name gives null
// rather than a wrong pointer.
CSubStage* CPlayStage::FindSubStage(const char* name) {
  CDecor* root = GetRootDecor();
  CDecor* found = root != nullptr ? root->FindDescendant(name) : nullptr;
  if (found == nullptr || found->GetKind() != kDecorSubStage) return nullptr;
  return static_cast<CSubStage*>(found);
}

// Null also while the scene waits on something other than a choice, so callers must test the
// result even in the choice state.
CSelectAction* CPlayStage::FindChoiceSelect() {
  CSubStage* game = FindSubStage("Game");
  CWaitActionBase* wait = game != nullptr ? game->GetWaitAction() : nullptr;
  if (wait == nullptr || wait->GetKind() != kKindSelectAction) return nullptr;
  return static_cast<CSelectAction*>(wait);
}

void CPlayStage::ContinueScene(const CFilePath& sceneFile, const CCommandValue& entry,
                               bool removeDecors) {
  // Stored before the restart, so that a later Clone replays this scene and not the one before it.
  m_sceneFile = sceneFile;
  m_sceneEntry = entry;
  if (CSubStage* game = FindSubStage("Game")) game->Restart(sceneFile, entry, removeDecors);
}

CVariant CPlayStage::GetProperty(const std::string& name) {
  return MakeBoolVariant(name == "IsMemoryMode" && m_memoryMode);
}

// ---- Life ----

void CPlayStage::RunStartScript(const CFilePath&, const CCommandValue&) {
  // Per-run values go back to their start. Memory mode is not among them, as it is set before the
  // screen starts.
  ClearClockSync();
  m_speedFactor = 1.0f;
  m_keyWaitShown = false;
  m_absoluteSpeed = false;
  m_herePassed = false;
  m_soundGlobalized = false;
  m_keyWaitsAllowed = false;
  m_skipStartedAutomatically = false;
  m_autoSkipHeldBack = false;
  m_idleMs = 0;
  m_controlHidden = false;
  m_quickLoadNumber = 0;
  m_quickLoadFile = 0;
  m_quickMenuSaves.clear();
  m_quickLoaded.reset();
  m_layoutPath = CFilePath(kLayoutFile);

  // The layout starts with its animated value at 0.0; entering reading brings it to 1.0 over 300
  // ms.
  auto* menu = new CGameSubStage(0, 0, kMenuOrderKey, m_layoutPath, CCommandValue("Main"));
  menu->SetListenerPriority(kMenuPriority);
  menu->SetForwardYield(true);
  menu->SetAnimatedValue(0.0);
  AddDecor("Menu", menu);

  auto* game = new CGameSubStage(0, 0, kGameOrderKey, m_sceneFile, m_sceneEntry);
  game->SetListenerPriority(kGamePriority);
  game->SetRecordPositions(true);
  game->SetForwardText(true);
  game->SetTempoTimedSwitch(true);
  AddDecor("Game", game);

  SendDecorMessage("Menu/Control/QuickSave", CanQuickSave() ? "Enable" : "Disable");
  // A tick of no time lets the layout's script begin before the auto mode asks it for an entry.
  menu->Tick(0);
  // The mode is shared by the run, so it may already be on from an earlier screen and has to be
  // shown in this new layout.
  if (GetAutoMode() == kAutoOn) {
    CCommandValue toAuto("ToAuto");
    toAuto.AddFloatParam("speed", GetAutoSpeed());
    SetAutoMode(kAutoOn, GetAutoSpeed(), toAuto);
  } else {
    EndAuto();
  }
  // The auto mode is settled first, because entering reading takes its speed from it.
  ResetState(0);
  ChangeState(kPlayReading);
  if (CSubStage* started = FindSubStage("Game")) started->Tick(0);
}

// A scene that ends within its first millisecond sends the loop round again, so several short
// scenes can pass in one update.
void CPlayStage::Update(unsigned elapsedMs) {
  RunFor(elapsedMs);
  CSubStage* game = FindSubStage("Game");
  while (game != nullptr && game->IsScriptStopped()) {
    // The scene ended: the caller hands over the next scene, which starts at once with 1 ms of
    // its own; only a caller that has none sees this screen return. Without a caller a short skip
    // that ran into the end is over.
    CNextScene next;
    if (!AskNextScene(next)) {
      if (ReturnStage("EndGame") == 1 && GetState() == kPlayShortSkip) ChangeState(kPlayReading);
      return;
    }
    if (CStageManager* manager = GetManager()) manager->HandOverInPlace();
    ContinueScene(next.script, next.entry, next.removeDecors);
    RunFor(1);
    game = FindSubStage("Game");
  }
}

void CPlayStage::RunFor(unsigned elapsedMs) {
  CScriptStage::Update(elapsedMs);
  // Read after the update, which may have changed the state.
  const int state = GetState();
  if (!GameConfig().IsHideControl() || m_controlHidden) {
    m_idleMs = 0;
  } else if (state >= kPlayReading && state <= kPlayChoice) {
    // Counts in reading, skip and choice (100 to 102); another state, short skip (108) included,
    // sets the count back to 0. The limit must be exceeded: with 16 ms updates the count is 2992
    // after 187 of them, and the fade starts at the 188th, with 3008.
    m_idleMs += elapsedMs;
    if (m_idleMs > kIdleLimitMs) {
      // Set along with the fade so that it starts only once; from the next update on the count is
      // held at 0.
      m_controlHidden = true;
      FadeDecor("Menu/Control", 0.0, kHideControlMs);
    }
  } else {
    m_idleMs = 0;
  }
}

void CPlayStage::Tick(unsigned elapsedMs) {
  if (CStageManager* manager = GetManager()) {
    // At a factor of 2, 16 ms of frame time moves the sound on by 32 ms; at 0 it stands still. The
    // decors below get the plain 16 ms either way.
    const unsigned soundMs =
        m_soundGlobalized
            ? elapsedMs
            : static_cast<unsigned>(std::lround(elapsedMs * static_cast<double>(m_speedFactor)));
    manager->GetSound().Update(soundMs);
  }
  GetRootDecor()->Tick(elapsedMs);
}

int CPlayStage::OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                          platform::LPARAM lParam) {
  CSelectAction* select = GetState() == kPlayChoice ? FindChoiceSelect() : nullptr;
  if (select == nullptr) return CGameStage::OnMessage(window, message, wParam, lParam);
  CFocusNavigator* navigator = GetFocusNavigator();
  // Copied, so that it still holds the old choice after the message is handled.
  const std::string choiceBefore = select->GetFocused();
  CFocusTarget* barBefore = navigator->GetFocused();
  const int answer = CGameStage::OnMessage(window, message, wParam, lParam);
  // The message may have ended the choice.
  if (GetState() != kPlayChoice || FindChoiceSelect() != select) return answer;
  const std::string& choiceAfter = select->GetFocused();
  CFocusTarget* barAfter = navigator->GetFocused();
  const bool choiceLit = !choiceAfter.empty() && choiceAfter != choiceBefore;
  // Only a change of focus counts as lighting. If one arrow lights a choice and a first bar
  // button, the bar had nothing before and the choice wins; if it moves the bar from one button to
  // another while lighting a choice, the second branch keeps the bar and clears the choice.
  const bool barLit = barAfter != nullptr && barAfter != barBefore;
  // One key may light both (an arrow, which the choices and the bar both hear): the side that was
  // lit keeps the arrows while it has somewhere to go, and from nothing lit the choice wins.
  if (choiceLit && !(barLit && barBefore != nullptr)) {
    if (barAfter != nullptr) navigator->SetFocus(GetRootDecor(), std::string(), 0.0);
  } else if (barLit) {
    select->ClearFocus();
  }
  return answer;
}

void CPlayStage::OnReturned(CStageBase& self, const std::string& result) {
  CGameStage::OnReturned(self, result);
  UpdateSkipButton();
}

void CPlayStage::OnRetired() {
  CGameStage::OnRetired();
  ClearClockSync();
  if (CStageManager* manager = GetManager()) manager->GetSound().ReleaseAll();
}

// ---- States ----

bool CPlayStage::RunEntry(const CCommandValue& command) {
  CSubStage* menu = FindSubStage("Menu");
  if (menu == nullptr) return false;
  // The label is looked for first, so an entry the layout lacks is answered false and the layout's
  // running script is left alone.
  CScriptModule* module = menu->GetModuleTable()->Find(m_layoutPath);
  if (module == nullptr || !module->GetGlobalScope().HasMethod(command.GetName())) return false;
  menu->StartScript(command);
  // Starts the entry in this frame instead of at the next tick.
  menu->Tick(0);
  return true;
}

bool CPlayStage::IsEntryFinished() {
  CSubStage* menu = FindSubStage("Menu");
  // Without a layout there is nothing to wait for, so the entry counts as finished.
  return menu == nullptr || menu->IsScriptStopped();
}

void CPlayStage::TweenSubStages(double gameText, double gameValue, double menuValue) {
  CSubStage* game = FindSubStage("Game");
  if (game != nullptr) {
    CValueTween2Action text(kStateTweenMs, gameText, easing::Linear);
    game->RunAction(text);
    CValueTweenAction value(kStateTweenMs, gameValue, easing::Linear);
    game->RunAction(value);
  }
  if (CSubStage* menu = FindSubStage("Menu")) {
    CValueTweenAction value(kStateTweenMs, menuValue, easing::Linear);
    menu->RunAction(value);
  }
}

void CPlayStage::OnEnterState(int state) {
  switch (state) {
    case kPlayReading: {
      SetControlBar(true);
      TweenSubStages(1.0, 1.0, 1.0);
      // SetSpeed gives a factor of the configured game speed, SetSpeedAbsolute the tempo itself.
      // Reading and skip therefore follow the player's setting; choice, disabled controls and
      // short skip do not.
      SetSpeed(GetAutoSpeed());
      SetIconTempo(1.0f);
      UpdateSkipButton();
      CSubStage* game = FindSubStage("Game");
      if (game == nullptr) return;
      if (IsAutoOn()) {
        // With auto on, a scene held by a wait must be let go, or it would stay there until the
        // player pressed a key.
        game->ReleaseWait();
      } else if (game->IsValueAnimationRunning()) {
        // The auto wait that was running becomes a wait for the player.
        game->StopValueAnimation();
        CWaitKeyAction wait(-1);
        game->ExecuteInstruction(&wait);
      }
      return;
    }
    case kPlaySkip:
      SetControlBar(false);
      TweenSubStages(1.0, 1.0, 1.0);
      SetSpeed(kSkipSpeed);
      SetIconTempo(1.0f);
      return;
    case kPlayChoice:
      SetControlBar(true);
      TweenSubStages(1.0, 1.0, 1.0);
      SetSpeedAbsolute(1.0f);
      SetIconTempo(1.0f);
      // Sent after SetControlBar, so that this has the last word on the Skip button.
      SendDecorMessage("Menu/Control/Skip", "Disable");
      return;
    case kPlayControlDisabled: {
      SetControlBar(false);
      TweenSubStages(1.0, 1.0, 0.0);
      SetSpeedAbsolute(1.0f);
      SetIconTempo(1.0f);
      // Key waits stay denied until a command such as AllowWaitKey permits them again.
      m_keyWaitsAllowed = false;
      YieldFrame();
      if (CSubStage* game = FindSubStage("Game")) {
        game->YieldFrame();
        game->ReleaseWait();
      }
      return;
    }
    case kPlayShortSkip:
      SetControlBar(true);
      TweenSubStages(1.0, 1.0, 1.0);
      SetSpeedAbsolute(kSkipSpeed);
      SetIconTempo(1.0f);
      // Paired with OnLeaveState, which unlocks the buttons whichever state follows.
      LockControlButtons(true);
      return;
    default:
      // The menus and confirmations (106 to 120) are the menus' own.
      OnEnterMenuState(state);
      return;
  }
}

void CPlayStage::OnLeaveState(int state) {
  if (state == kPlayShortSkip) LockControlButtons(false);
}

void CPlayStage::OnAction(const CCommandValue& command) {
  // The order sets precedence: a name that two handlers know goes to the earlier one, and a
  // command that none takes is dropped silently.
  if (OnSystemCommand(command)) return;
  if (OnStateCommand(command)) return;
  if (OnMenuStateCommand(command)) return;
  OnMenuCommand(command);
}

bool CPlayStage::OnSystemCommand(const CCommandValue& command) {
  const std::string& name = command.GetName();
  if (name == "SoundGlobalize") {
    m_soundGlobalized = true;
  } else if (name == "AllowWaitKey") {
    m_keyWaitsAllowed = true;
  } else if (name == "DenyWaitKey") {
    m_keyWaitsAllowed = false;
  } else if (name == "ShowControl") {
    ShowControl();
  } else if (name == "Stop") {
    Stop();
  } else {
    return false;
  }
  return true;
}

void CPlayStage::SendCommand(const char* name) { OnAction(CCommandValue(name)); }

// ---- What the scene asks ----

bool CPlayStage::IsReadyAllowed() {
  const int state = GetState();
  return state != kPlaySkip && state != kPlayShortSkip;
}

void CPlayStage::OnTextLogged(const std::string& key, const std::string& markup, const CFilePath&,
                              bool, bool) {
  // Only the key and the marked-up text are logged; the voice file and both flags are ignored. The
  // log belongs to the live play.
  PlayData().GetLog().AddVoiced(key, "", markup);
}
