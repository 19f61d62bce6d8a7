/*
 * Runs the gallery screen as a state machine driven by layout commands. Start loads the record and
 * the definitions, then enters a state that forces the saved mode. Mouse, wheel and digit keys
 * change nothing directly: they push layout buttons, whose commands come back through OnAction and
 * switch the state or show a page. m_record holds the current mode and pages throughout the visit,
 * and Shutdown saves it. m_shownMode tells OnEnterState whether the panels on screen already
 * belong to the mode being entered.
 */
#include "game/gallery/gallery_stage.h"

#include "decor/core/decor.h"
#include "decor/core/stage_manager.h"
#include "decor/core/stage_services.h"
#include "foundation/file_path.h"
#include "game/data/key_map.h"
#include "platform/window_messages.h"
#include "script/values/command_value.h"
#include "script/values/variant.h"

namespace {

constexpr const char* kEntryEnter = "Act_Enter";
constexpr const char* kEntryExit = "Act_Exit";
// The entry, the state and the button of each mode, by mode number (1 CG, 2 music, 3 scene).
struct CModeLinks {
  const char* entry;
  int state;
  const char* button;
};
// Indexed by mode number minus one, both in LinksOf and directly in OnAction, so the rows must
// keep the order of the mode constants.
constexpr CModeLinks kModes[] = {
    {"Act_ModeCG", CGalleryStage::kStateCG, "ModeCG"},
    {"Act_ModeMusic", CGalleryStage::kStateMusic, "ModeMusic"},
    {"Act_ModeScene", CGalleryStage::kStateScene, "ModeScene"},
};
constexpr const char* kGalleryExitButton = "Exit";

// The wheel leaves the gallery at the fourth notch past the outermost mode.
constexpr int kGalleryWheelNotchesToLeave = 3;

// Mode 2 gives kModes[1]; a number outside 1..3 gives null, which the callers test before using
// the links.
const CModeLinks* LinksOf(int mode) {
  return mode >= kGalleryModeCG && mode <= kGalleryModeScene ? &kModes[mode - 1] : nullptr;
}

// The page (1-9) a digit key or a keypad digit names; 0 for another key.
int PageKey(int key) {
  if (key >= '1' && key <= '9') return key - '0';
  if (key >= platform::VK_NUMPAD0 + 1 && key <= platform::VK_NUMPAD0 + 9)
    return key - platform::VK_NUMPAD0;
  return 0;
}

int PageCount(int mode) {
  switch (mode) {
    case kGalleryModeMusic: return kGalleryMusicPages;
    case kGalleryModeScene: return kGalleryScenePages;
    default: return kGalleryCGPages;
  }
}

// Pages count from 0 in the code and from 1 in the layout: page 0 is the button "Page/1".
std::string PageButton(int page) { return "Page/" + std::to_string(page + 1); }

// The rate of a mode in percent; a mode without entries counts as complete.
int Rate(int unlocked, std::size_t total) {
  if (total == 0) return 100;
  // The division rounds down, so 1 of 3 gives 33, and 100 appears only once all entries are
  // unlocked.
  return static_cast<int>(static_cast<unsigned>(unlocked) * 100u / static_cast<unsigned>(total));
}

}  // namespace

CGalleryStage::CGalleryStage() : CGameStage(CFilePath(kLayoutFile), CCommandValue("Main")) {}

CGalleryStage::~CGalleryStage() = default;

void CGalleryStage::Start(CStageManager& manager) {
  m_cgUnlocked = m_musicUnlocked = m_sceneUnlocked = 0;
  m_record = CGalleryRecord();
  // No mode is on screen yet; with -1 the first mode entered differs from it, so OnEnterState
  // builds its page.
  m_shownMode = -1;
  m_selectedCG = m_selectedScene = m_currentMusic = -1;
  m_repeatMode = 2;
  m_wheelCount = 0;
  // A missing or refused record keeps the start values.
  ReadGalleryData(CFilePath(kRecordFile), m_record);

  // Set just for the three loads below: they run before the base start, when FindGlobalVariable
  // may find no attached manager and needs this one to reach the share variables.
  m_startingManager = &manager;
  LoadCGDefinition(CFilePath(kCGDefinitionFile));
  LoadMusicDefinition(CFilePath(kMusicDefinitionFile));
  LoadSceneDefinition(CFilePath(kSceneDefinitionFile));
  m_startingManager = nullptr;

  CGameStage::Start(manager);
  m_recordDue = true;
  StartMusic();
  ResetState(0);
  // Comes last: entering this state restores the saved mode, which needs the record, the entries
  // and the started layout.
  ChangeStateWithEntry(kStateEntered, CCommandValue(kEntryEnter));
}

void CGalleryStage::Shutdown() {
  // Written once per visit, at the first shutdown: the mode and the pages then current.
  if (m_recordDue) {
    m_recordDue = false;
    WriteGalleryData(CFilePath(kRecordFile), m_record);
  }
  CGameStage::Shutdown();
}

// The state is read after the time has run, so a change of mode during this step already decides
// whether the music display is refreshed.
void CGalleryStage::Update(unsigned elapsedMs) {
  PollMusic();
  UpdateWithFastForward(elapsedMs);
  if (GetState() == kStateMusic) UpdateMusicDisplay();
}

void CGalleryStage::OnReturned(CStageBase& self, const std::string& result) {
  CGameStage::OnReturned(self, result);
  if (m_cgViewOpen) {
    // The image view has returned: the CG page comes back through its entry.
    m_cgViewOpen = false;
    CCommandValue entry("Act_HideCG");
    entry.AddIntParam("number", m_selectedCG);
    // The mode shown is still CG, so OnEnterState finds nothing to rebuild and the panels stay as
    // they were.
    ForceStateWithEntry(kStateCG, entry);
  }
  if (result == "EndMemory" || result == "Exit" || result == "EndGame") PlayMusic(m_currentMusic);
  if (m_sceneReplayOpen) ReturnFromSceneReplay();
}

// The base lookup goes first; the share variables of the starting manager are tried only when it
// finds nothing and no manager is attached.
CVariable* CGalleryStage::FindGlobalVariable(const std::string& name) {
  if (CVariable* found = CGameStage::FindGlobalVariable(name)) return found;
  if (GetManager() == nullptr && m_startingManager != nullptr) {
    if (CSharedDataService* shared = m_startingManager->GetSharedData())
      return shared->FindShareVariable(name);
  }
  return nullptr;
}

// ---- States and modes ----

void CGalleryStage::OnEnterState(int state) {
  switch (state) {
    case kStateEntered: RestoreMode(); break;
    case kStateCG:
      // Entering a mode already on screen keeps its panels. Otherwise SetMode goes first, so that
      // m_record.mode and the mode button are right before the page is shown.
      if (m_shownMode != kGalleryModeCG) {
        SetMode(kGalleryModeCG);
        ShowCGPage(m_record.cgPage);
      }
      break;
    case kStateMusic:
      if (m_shownMode != kGalleryModeMusic) {
        SetMode(kGalleryModeMusic);
        ShowMusicPage(m_record.musicPage);
      }
      break;
    case kStateScene:
      if (m_shownMode != kGalleryModeScene) {
        SetMode(kGalleryModeScene);
        ShowScenePage(m_record.scenePage);
      }
      // Back from the question after No, the thumbnail that asked is lit again.
      m_question.RelightAsker(*GetFocusNavigator(), GetRootDecor(), IsKeyOperation(), GetShell());
      break;
    case kStateSceneCaution:
      // The asker is remembered before the question takes the focus; afterwards the focus would no
      // longer tell which thumbnail asked.
      m_question.RememberAsker(*GetFocusNavigator(), IsKeyOperation());
      FocusOpenQuestion();
      break;
    case kStateSceneReplay: PlayScene(); break;
    case kStateCGView: HideCG(); break;
    case kStateLeaving: ReturnToCaller(); break;
    default: break;
  }
}

void CGalleryStage::RestoreMode() {
  // The record's reader holds the mode to 1..3, so a mode is always entered.
  if (const CModeLinks* links = LinksOf(m_record.mode))
    ForceStateWithEntry(links->state, CCommandValue(links->entry));
}

// Makes the mode both the saved and the shown one. Clearing the wheel count here means that
// notches gathered at the edge of one mode never count towards leaving from another.
void CGalleryStage::SetMode(int mode) {
  m_record.mode = m_shownMode = mode;
  m_wheelCount = 0;
  // The pattern releases every mode button, so it must precede the lock, which it would otherwise
  // undo.
  SendDecorMessage("Mode*", "ButtonPressRelease");
  if (const CModeLinks* links = LinksOf(mode)) SendDecorMessage(links->button, "ButtonPressLock");
}

void CGalleryStage::PushModeButton(int mode) {
  if (const CModeLinks* links = LinksOf(mode)) SendButtonPush(links->button);
}

// The wheel's order is CG, Scene, Music, which is not the order of the mode numbers (1, 3, 2). The
// change is made by a button push, so it takes the same way through OnAction as a click.
void CGalleryStage::PreviousMode() {
  if (m_record.mode == kGalleryModeMusic) {
    PushModeButton(kGalleryModeScene);
  } else if (m_record.mode == kGalleryModeScene) {
    PushModeButton(kGalleryModeCG);
  }
}

void CGalleryStage::NextMode() {
  if (m_record.mode == kGalleryModeCG) {
    PushModeButton(kGalleryModeScene);
  } else if (m_record.mode == kGalleryModeScene) {
    PushModeButton(kGalleryModeMusic);
  }
}

void CGalleryStage::Leave() {
  LeaveMusic();
  ChangeStateWithEntry(kStateLeaving, CCommandValue(kEntryExit));
}

void CGalleryStage::ReturnToCaller() { ReturnStage(std::string()); }

// ---- Commands ----

void CGalleryStage::OnAction(const CCommandValue& command) {
  const int state = GetState();
  if (state == kStateSceneCaution) {
    OnCautionCommand(command);
    return;
  }
  // In the entering, leaving, replay and image view states commands are dropped, so a late click
  // cannot start a second change.
  if (state != kStateCG && state != kStateMusic && state != kStateScene) return;
  const std::string& name = command.GetName();
  // Stays -1 when the command carries no "number"; "Page" and "Panel" are then ignored.
  int number = -1;
  command.ReadParams({{"number", &number}});
  if (name == "CG") {
    ChangeStateWithEntry(kStateCG, CCommandValue(kModes[0].entry));
  } else if (name == "Music") {
    ChangeStateWithEntry(kStateMusic, CCommandValue(kModes[1].entry));
  } else if (name == "Scene") {
    ChangeStateWithEntry(kStateScene, CCommandValue(kModes[2].entry));
  } else if (name == "Exit") {
    Leave();
  } else if (name == "Page" || name == "Panel") {
    if (number == -1) return;
    const bool page = name == "Page";
    // The same two commands serve all three modes; the state decides whose page is turned or which
    // kind of entry is opened.
    if (state == kStateCG) {
      page ? ShowCGPage(number) : ShowCG(number);
    } else if (state == kStateMusic) {
      page ? ShowMusicPage(number) : PlayMusic(number);
    } else {
      page ? ShowScenePage(number) : AskScenePlay(number);
    }
  } else if (state == kStateMusic) {
    OnMusicCommand(command);
  }
}

CVariant CGalleryStage::GetProperty(const std::string& name) {
  if (name == "RepeatMode") return MakeIntVariant(m_repeatMode);
  if (name == "IsPlayMusic") {
    CStageSound* sound = GetSoundSystem();
    unsigned position = 0;
    // Only whether a position can be had matters here; the position itself is discarded.
    return MakeBoolVariant(sound != nullptr && sound->GetPlayPosition(kSoundGroupBGM, 0, position));
  }
  if (name == "CGTotal") return MakeIntVariant(static_cast<int>(m_cgEntries.size()));
  if (name == "MusicTotal") return MakeIntVariant(static_cast<int>(m_musicEntries.size()));
  if (name == "SceneTotal") return MakeIntVariant(static_cast<int>(m_sceneEntries.size()));
  if (name == "CGValid") return MakeIntVariant(m_cgUnlocked);
  if (name == "MusicValid") return MakeIntVariant(m_musicUnlocked);
  if (name == "SceneValid") return MakeIntVariant(m_sceneUnlocked);
  if (name == "CGRate") return MakeIntVariant(Rate(m_cgUnlocked, m_cgEntries.size()));
  if (name == "MusicRate") return MakeIntVariant(Rate(m_musicUnlocked, m_musicEntries.size()));
  if (name == "SceneRate") return MakeIntVariant(Rate(m_sceneUnlocked, m_sceneEntries.size()));
  return CGameStage::GetProperty(name);
}

// ---- Input ----

int CGalleryStage::PreMessageHook(platform::WindowHandle window, uint32_t message,
                                  platform::WPARAM wParam, platform::LPARAM lParam) {
  // The question before a replay is the game screen's rule.
  if (const int answer = CGameStage::PreMessageHook(window, message, wParam, lParam)) return answer;
  // Outside the three modes the answer is 0, so browsing keys and the wheel push no buttons during
  // a question or a change of state.
  switch (GetState()) {
    case kStateCG:
    case kStateMusic:
    case kStateScene: return OnBrowseMessage(message, wParam);
    default: return 0;
  }
}

int CGalleryStage::OnBrowseMessage(uint32_t message, platform::WPARAM wParam) {
  switch (message) {
    case platform::WM_RBUTTONDOWN: SendButtonPush(kGalleryExitButton); return 1;
    case platform::WM_KEY_PRESSED: {
      const int key = static_cast<int>(wParam);
      if (IsLeavingKey(key)) {
        SendButtonPush(kGalleryExitButton);
        return 1;
      }
      if (const int page = PageKey(key)) {
        SendButtonPush(PageButton(page - 1));
        return 1;
      }
      return 0;
    }
    case platform::WM_MOUSEWHEEL: return OnWheel(WheelNotches(wParam, m_wheelRemainder));
    default: return 0;
  }
}

CScreenQuestion* CGalleryStage::GetOpenQuestion() {
  // Tied to the state and not to a flag, so the question counts as open exactly while the caution
  // state lasts.
  return GetState() == kStateSceneCaution ? &m_question : nullptr;
}

// Positive notches go back, negative ones forward. At the first or last page, or with Shift on any
// page, they act on the mode instead. The scene mode's single page is both first and last, so
// there each wheel step changes the mode.
int CGalleryStage::OnWheel(int notches) {
  if (notches == 0) return 0;
  const int count = PageCount(m_record.mode);
  const int page = CurrentPage();
  const bool shift = IsKeyHeld(platform::VK_SHIFT);
  if (notches > 0 && (shift || page == 0)) {
    if (m_record.mode == kGalleryModeCG) {
      // The count rises by one for each wheel message, however many notches it brings: 1, 2 and 3
      // do nothing, and 4 pushes "Exit".
      if (++m_wheelCount > kGalleryWheelNotchesToLeave) SendButtonPush(kGalleryExitButton);
    } else {
      PreviousMode();
    }
    return 1;
  }
  if (notches < 0 && (shift || page == count - 1)) {
    if (m_record.mode == kGalleryModeMusic) {
      if (++m_wheelCount > kGalleryWheelNotchesToLeave) SendButtonPush(kGalleryExitButton);
    } else {
      NextMode();
    }
    return 1;
  }
  // One message turns one page whatever its notch count: from page 3, two notches back give page 2
  // and push "Page/3".
  const int moved = page + (notches > 0 ? -1 : 1);
  const int next = moved < 0 ? 0 : (moved >= count ? count - 1 : moved);
  if (next != page) SendButtonPush(PageButton(next));
  return 0;
}

// Must choose by mode as PageCount does, since OnWheel compares the two to find the last page.
int CGalleryStage::CurrentPage() const {
  switch (m_record.mode) {
    case kGalleryModeMusic: return m_record.musicPage;
    case kGalleryModeScene: return m_record.scenePage;
    default: return m_record.cgPage;
  }
}

// ---- Helpers ----

void CGalleryStage::LockPageButton(int page) {
  // As with the mode buttons, the release of all pages has to come before the lock of one.
  SendDecorMessage("Page/*", "ButtonPressRelease");
  SendDecorMessage(PageButton(page), "ButtonPressLock");
}

bool CGalleryStage::IsKeyHeld(int virtualKey) const {
  CStageShell* shell = GetShell();
  // Without a shell no key counts as held.
  return shell != nullptr && shell->IsVirtualKeyDown(virtualKey);
}
