// The play screen's commands that leave the reading itself: the system menu (106) and the quick
// menu (107), the confirmations (109 to 114) and the action states they lead to (115 to 120), the
// screens the play screen calls on top of itself (save and load, message history, hide screen),
// and the input while a menu or a confirmation is open.
//
// A menu or a confirmation is opened with the state it came from remembered, so that closing it
// (or answering No) goes back there: reading, the system menu or the quick menu. A confirmation
// also remembers the control that had the keys' focus when it was asked (the menu button), and
// No lights it again as the menu comes back, when the keyboard asked or answered.

#include <deque>
#include <string>

#include "app/system_config.h"
#include "app/window_app.h"
#include "decor/core/decor.h"
#include "decor/core/decor_path.h"
#include "decor/core/focus_navigator.h"
#include "decor/core/stage_manager.h"
#include "decor/core/stage_services.h"
#include "game/data/game_config.h"
#include "game/data/key_map.h"
#include "game/data/play_data.h"
#include "game/data/settings_files.h"
#include "game/play/play_stage.h"
#include "game/stage/game_screens.h"
#include "platform/window_messages.h"

namespace {

// The states of the menus, the confirmations and the actions they lead to.
enum : int {
  kSystemMenu = 106,
  kQuickMenu = 107,
  kConfirmReturn = 109,
  kConfirmGoTitle = 110,
  kConfirmEndGame = 111,
  kConfirmQuickLoad = 112,
  kConfirmBefore = 113,
  kConfirmRestart = 114,
  kActReturn = 115,
  kActGoTitle = 116,
  kActEndGame = 117,
  kActQuickLoad = 118,
  kActBefore = 119,
  kActRestart = 120,
};

constexpr int kSettingsFileId = 50047;
constexpr int kPlayMenusLineKeyMapSave = 430;

bool IsConfirmation(int state) { return state >= kConfirmReturn && state <= kConfirmRestart; }

// A confirmation's entries, by state: the box's own, and the way back and the way on.
struct CConfirmation {
  int state;
  const char* cancel;  // back to the state before
  const char* act;     // on to the action state
  int actState;
};
constexpr CConfirmation kConfirmations[] = {
    {kConfirmReturn, "Cancel_Return", "Play_Return", kActReturn},
    {kConfirmGoTitle, "Cancel_GoTitle", "Play_GoTitle", kActGoTitle},
    {kConfirmEndGame, "Cancel_EndGame", "Play_EndGame", kActEndGame},
    {kConfirmQuickLoad, "Cancel_QuickLoad", "Play_QuickLoad", kActQuickLoad},
    {kConfirmBefore, "Cancel_Before", "Play_Before", kActBefore},
    {kConfirmRestart, "Cancel_Restart", "Play_Restart", kActRestart},
};

const CConfirmation& ConfirmationOf(int state) { return kConfirmations[state - kConfirmReturn]; }

// The ways into a confirmation from a menu command: the flag that asks for it, the box's state and
// entry, and the action taken at once without it.
struct CCautionCommand {
  const char* command;
  bool (CGameConfig::*asks)() const;
  int state;
  const char* caution;
};
constexpr CCautionCommand kCautionCommands[] = {
    {"EndGame", &CGameConfig::IsCautionEndGame, kConfirmEndGame, "Caution_EndGame"},
    {"Restart", &CGameConfig::IsCautionRestart, kConfirmRestart, "Caution_Restart"},
    {"Before", &CGameConfig::IsCautionBefore, kConfirmBefore, "Caution_Before"},
    {"Return", &CGameConfig::IsCautionReturn, kConfirmReturn, "Caution_Return"},
};

// The focus messages of the commands that have them: the system menu's button that loses the
// focus, and the quick menu's button that takes it.
struct CFocusPair {
  const char* command;
  const char* clearFocus;
  const char* focus;
};
constexpr CFocusPair kFocusPairs[] = {
    {"HideText", "Menu/Config/Sub2/Frame", "Menu/Quick/Bottom/HideText"},
    {"HideAll", "Menu/Config/Sub2/Balloon", "Menu/Quick/Bottom/HideAll"},
    {"BackLog", "Menu/Config/Sub5/Return", "Menu/Quick/Bottom/BackLog"},
    {"Return", "Menu/Config/Sub5/BackLog", "Menu/Quick/Bottom/Return"},
    {"Save", "Menu/Config/Sub7/Load", "Menu/Quick/Top/Save"},
    {"Load", "Menu/Config/Sub7/Save", "Menu/Quick/Top/Load"},
};

const CFocusPair& FocusPairOf(const std::string& command) {
  for (const CFocusPair& pair : kFocusPairs) {
    if (command == pair.command) return pair;
  }
  return kFocusPairs[0];
}

// Whether the hit path lies inside the open menu of the state (the system menu or the quick
// menu).
bool IsInsideMenu(int state, const std::string& path) {
  if (state == kSystemMenu) {
    return IsPathPrefix("Menu/Config/Item", path) || path.rfind("Menu/Config/Sub", 0) == 0;
  }
  return IsPathPrefix("Menu/Quick", path);
}

}  // namespace

// ---- Menu commands ----

void CPlayStage::SendFocusMessages(const char* clearFocus, const std::string& focus) {
  if (clearFocus != nullptr) SendDecorMessage(clearFocus, "ClearFocus");
  SendDecorMessage("Menu/Quick/*/*", "ButtonUnFocus");
  SendDecorMessage(focus, "ButtonFocus");
}

bool CPlayStage::OnMenuCommand(const CCommandValue& command) {
  if (GetState() == 1) return false;
  const std::string& name = command.GetName();
  const CGameConfig& config = GameConfig();

  for (const CCautionCommand& caution : kCautionCommands) {
    if (name != caution.command) continue;
    if (name == "Before" && PlayData().GetHistoryCount() < 2) return false;
    if (name == "Return") {
      if (PlayData().GetReturnMarkCount() < 1) return false;
      const CFocusPair& pair = FocusPairOf(name);
      SendFocusMessages(pair.clearFocus, pair.focus);
    }
    if ((config.*caution.asks)()) {
      AskQuestion(caution.state, CCommandValue(caution.caution));
    } else {
      const CConfirmation& box = ConfirmationOf(caution.state);
      ChangeStateWithHistory(box.actState, CCommandValue(box.act));
    }
    return true;
  }

  if (name == "GoTitle") {
    const bool asks = m_memoryMode ? config.IsCautionGoGallery() : config.IsCautionGoTitle();
    if (asks) {
      AskQuestion(kConfirmGoTitle,
                  CCommandValue(m_memoryMode ? "Caution_GoGallery" : "Caution_GoTitle"));
    } else {
      ChangeStateWithHistory(kActGoTitle,
                             CCommandValue(m_memoryMode ? "Play_GoGallery" : "Play_GoTitle"));
    }
  } else if (name == "HideText" || name == "HideAll") {
    const CFocusPair& pair = FocusPairOf(name);
    SendFocusMessages(pair.clearFocus, pair.focus);
    OpenHideScreen(name == "HideText");
    YieldFrame();
  } else if (name == "BackLog") {
    OpenBackLog();
    YieldFrame();
  } else if (name == "Menu") {
    ChangeStateWithHistory(kSystemMenu, CCommandValue("ToMenu"));
  } else if (name == "QuickMenu") {
    OpenQuickMenu();
  } else if (name == "QuickSave") {
    QuickSave();
  } else if (name == "QuickLoad") {
    const CCommandParam* number = command.FindParam("number");
    int position = number != nullptr ? number->Value().GetInt() : 0;
    if (position == -1) position = 0;
    // An entry of the open quick menu loads the file it shows, also when that file has gone since
    // (which its load then reports); otherwise there must be a quick save, and the position counts
    // among the files as they are now.
    const bool listed = GetState() == kQuickMenu && position >= 0 &&
                        position < static_cast<int>(m_quickMenuSaves.size());
    if (!listed && !HasQuickSave()) return true;
    m_quickLoadNumber = position;
    m_quickLoadFile =
        listed ? m_quickMenuSaves[static_cast<size_t>(position)] : FindQuickSave(position);
    SendFocusMessages(nullptr, "Menu/Quick/Middle/Quick" + std::to_string(m_quickLoadNumber));
    if (config.IsCautionQuickLoad()) {
      CCommandValue caution("Caution_QuickLoad");
      caution.AddIntParam("number", m_quickLoadNumber);
      AskQuestion(kConfirmQuickLoad, caution);
    } else {
      StartQuickLoad();
    }
  } else if (name == "Save" || name == "Load") {
    if (m_memoryMode) return true;
    const CFocusPair& pair = FocusPairOf(name);
    SendFocusMessages(pair.clearFocus, pair.focus);
    const bool saving = name == "Save";
    if (saving) MakeThumbnail(PlayData().GetThumbnail(), kThumbnailWidth, kThumbnailHeight);
    OpenSaveLoad(saving);
  } else {
    return false;
  }
  return true;
}

void CPlayStage::AskQuestion(int state, const CCommandValue& entry) {
  m_question.RememberAsker(*GetFocusNavigator(), IsKeyOperation());
  ChangeStateWithHistory(state, entry);
}

void CPlayStage::OpenQuickMenu() {
  CCommandValue entry("ToQuickMenu");
  if (!m_memoryMode) entry.AddIntParam("DataNum", CountQuickSaves());
  CStageShell* shell = GetShell();
  if (shell != nullptr && !shell->IsKeyOperation()) {
    int x = 0;
    int y = 0;
    shell->GetCursorStagePos(x, y);
    entry.AddIntParam("px", x);
    entry.AddIntParam("py", y);
  }
  ChangeStateWithHistory(kQuickMenu, entry);
  // The entries of an earlier opening make way for the files as they are now.
  RemoveDecor("Menu/Quick/Middle/Quick*");
  BuildQuickPanel();
}

void CPlayStage::OpenSaveLoad(bool saveMode) {
  CallStage(GameScreens().saveLoad(CreateScreenSurface(), saveMode));
}

// ---- Commands of the menus and confirmations ----

CCommandValue CPlayStage::CancelEntry(int state) const {
  if (state == kConfirmGoTitle && m_memoryMode) return CCommandValue("Cancel_GoGallery");
  CCommandValue entry(ConfirmationOf(state).cancel);
  if (state == kConfirmQuickLoad) entry.AddIntParam("number", m_quickLoadNumber);
  return entry;
}

void CPlayStage::StoreSettings() {
  if (CWindowApp* application = GetApplication())
    application->GetMainWindow().StorePlacement(SystemConfig());
  SaveSettingsFiles(kSettingsFileId, kPlayMenusLineKeyMapSave);
}

void CPlayStage::AnswerNo(int state) {
  // Back in the menu that asked, its button is lit again (reading has no button to light).
  const std::deque<int>& history = GetHistory();
  const bool toMenu =
      !history.empty() && (history.back() == kSystemMenu || history.back() == kQuickMenu);
  m_question.AnsweredNo(toMenu);
  ReturnToPreviousStateWithEntry(CancelEntry(state));
}

bool CPlayStage::StartQuickLoad() {
  m_quickLoaded = m_quickLoadFile != 0 ? ReadQuickSave(m_quickLoadFile) : nullptr;
  if (m_quickLoaded == nullptr) return false;
  ChangeStateWithHistory(kActQuickLoad, CCommandValue("Play_QuickLoad"));
  return true;
}

bool CPlayStage::OnMenuStateCommand(const CCommandValue& command) {
  const std::string& name = command.GetName();
  const int state = GetState();
  if (state == kSystemMenu || state == kQuickMenu) {
    if (name != "EndMenu" && name != "Cancel") return false;
    if (state == kSystemMenu) StoreSettings();
    ReturnToPreviousStateWithEntry(
        CCommandValue(state == kSystemMenu ? "EndMenu" : "EndQuickMenu"));
    return true;
  }
  if (!IsConfirmation(state)) return false;
  if (name == "Cancel" || name == "No") {
    AnswerNo(state);
    return true;
  }
  if (name != "Yes") return false;
  if (state == kConfirmQuickLoad) {
    if (!StartQuickLoad()) AnswerNo(state);
    return true;
  }
  const CConfirmation& box = ConfirmationOf(state);
  const bool gallery = state == kConfirmGoTitle && m_memoryMode;
  ChangeStateWithHistory(box.actState, CCommandValue(gallery ? "Play_GoGallery" : box.act));
  return true;
}

// ---- Entering the menus, the confirmations and the actions ----

void CPlayStage::OnEnterMenuState(int state) {
  // The asker is lit again only by the menu that comes back right after No.
  if (state != kSystemMenu && state != kQuickMenu) m_question.ForgetRelight();
  if (state == kSystemMenu || state == kQuickMenu || IsConfirmation(state)) {
    SetControlBar(false);
    TweenSubStages(1.0, 1.0, 1.0);
    Stop();
    SetIconTempo(0.0f);
  }
  switch (state) {
    case kSystemMenu:
    case kQuickMenu:
      SendDecorMessage("Menu/Config/*, Menu/Config/Sub*/*, Menu/Quick/*/*", "#Unlock");
      SendDecorMessage(
          "Menu/Config/Sub1/*, Menu/Config/Sub2/*, Menu/Config/Sub5/*, Menu/Config/Sub7/*, "
          "Menu/Quick/*/*",
          "ButtonPressRelease");
      m_question.RelightAsker(*GetFocusNavigator(), GetRootDecor(), IsKeyOperation(), GetShell());
      return;
    case kActReturn:
      Stop();
      PlayData().ReturnToChoice();
      ReturnStage("Load");
      return;
    case kActGoTitle:
      Stop();
      ReturnStage(m_memoryMode ? "Exit" : "BackToTitle");
      return;
    case kActEndGame:
      Stop();
      RequestExit();
      return;
    case kActQuickLoad:
      // The save was read whole before the way out began (StartQuickLoad).
      Stop();
      if (m_quickLoaded != nullptr) PlayData() = *m_quickLoaded;
      m_quickLoaded.reset();
      ReturnStage("Load");
      return;
    case kActBefore:
      Stop();
      PlayData().BackToPreviousScene();
      ReturnStage("Load");
      return;
    case kActRestart:
      PlayData().RestartScene();
      Stop();
      if (m_memoryMode) {
        // The replay starts the scene again in a fresh screen of its own.
        if (CStageManager* manager = GetManager()) manager->JumpStage(Clone());
      } else {
        ReturnStage("Load");
      }
      return;
    default: break;
  }
  if (!IsConfirmation(state)) return;
  SendDecorMessage(m_question.GetButtons() + "/*", "#Unlock");
  // Leaving the scene asks with the keys on "No"; the other confirmations on "Yes".
  FocusOpenQuestion(state != kConfirmGoTitle && state != kConfirmEndGame);
}

// ---- Input of the menus and confirmations ----

CScreenQuestion* CPlayStage::GetOpenQuestion() {
  return IsConfirmation(GetState()) ? &m_question : nullptr;
}

bool CPlayStage::IsMenuOpen() const {
  const int state = GetState();
  return state == kSystemMenu || state == kQuickMenu ||
         (state >= kConfirmReturn && state <= kActRestart);
}

int CPlayStage::OnMenuInput(uint32_t message, platform::WPARAM wParam) {
  const int state = GetState();
  if (state != kSystemMenu && state != kQuickMenu && !IsConfirmation(state)) return 0;
  // A click in the open menu or on the question is theirs.
  if (message == platform::WM_LBUTTONDOWN &&
      (IsConfirmation(state) ? IsPointerInQuestion(m_question)
                             : IsInsideMenu(state, GetHoverPath()))) {
    return 0;
  }
  if (message == platform::WM_KEY_PRESSED) {
    const int key = static_cast<int>(wParam);
    const bool controlKey =
        key == platform::VK_RETURN || key == platform::VK_SHIFT || key == platform::VK_SPACE;
    // The focused control takes its own keys.
    if (controlKey && GetFocusNavigator()->GetFocused() != nullptr) return 0;
  }
  if (ActionCodeOfMessage(message, wParam) <= 0) return 0;
  // The key map's actions answer the question No, as they close the menus.
  if (IsConfirmation(state)) {
    SendButtonPush(m_question.GetNo());
  } else {
    SendCommand("Cancel");
  }
  return 1;
}
