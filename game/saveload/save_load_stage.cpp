#include "game/saveload/save_load_stage.h"

#include <algorithm>
#include <cerrno>

#include "actions/enter_action.h"
#include "app/main_window.h"
#include "decor/core/decor.h"
#include "decor/core/decor_path.h"
#include "decor/core/focus_navigator.h"
#include "decor/core/script_object.h"
#include "decor/core/stage_manager.h"
#include "decor/core/stage_services.h"
#include "decor/library/color.h"
#include "decor/library/controls/button_ex.h"
#include "decor/library/image.h"
#include "foundation/easing.h"
#include "foundation/error_dialogs.h"
#include "foundation/file_system.h"
#include "game/data/game_config.h"
#include "game/data/key_map.h"
#include "game/data/pass_data.h"
#include "game/data/quick_save_files.h"
#include "game/data/save_definition.h"
#include "game/stage/game_run_state.h"
#include "game/stage/game_screens.h"
#include "platform/window_messages.h"
#include "raster/blit_kernels.h"
#include "raster/surface.h"
#include "script/values/script_errors.h"
#include "script/values/variant.h"

namespace {

constexpr int kFileId = 50052;
constexpr int kLineSaveExisting = 457;
constexpr int kLineSaveNew = 476;
constexpr int kLineSaveConfirmed = 345;
constexpr int kLineLoad = 359;
constexpr int kLineSummary = 1507;
// The file operations' own lines: each failure is told apart in the box.
constexpr int kLineDeleteFailed = 1611;
constexpr int kLineMoveFailed = 1612;
constexpr int kLineCopyFailed = 1613;
// A load with nothing underneath while no scene flow is installed.
constexpr int kLineNoSceneFlow = 1614;

constexpr const char* kLayoutScript = "General\\SaveLoad\\SaveLoad.txt";
// The placeholder pictures of an empty slot, by slot type.
constexpr const char* kPlaceholders[] = {"General\\SaveLoad\\thumb_play.png",
                                         "General\\SaveLoad\\thumb_quick.png"};

constexpr const char* kOldVisionName = "OldVision";
constexpr const char* kDataDisplayName = "DataDisplay";
constexpr const char* kExitName = "Exit";
constexpr const char* kCancelName = "Cancel";

constexpr int kOldVisionOrder = 1000;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// The grid of a page: five columns, four rows, the panels' centres.
constexpr int kColumnX[] = {120, 260, 400, 540, 680};
constexpr int kRowY[] = {123, 236, 349, 462};
// The thumbnail's corner from the panel's node.
constexpr int kThumbX = -57;
constexpr int kThumbY = -42;
constexpr int kPanelTabBase = 100;

constexpr unsigned kDataDisplayFadeMs = 500;
// The picture underneath fading out again after a refused load.
constexpr unsigned kOldVisionReturnMs = 300;
// Notches against the end of the pages before the wheel leaves the screen.
constexpr int kWheelNotchesToLeave = 3;

// Which panels a mode enables: none or all of the quick page, and of the others all, those with
// a save file or those without one.
enum class PanelFilter { kNone, kAll, kSaved, kEmpty };
struct CPanelModeRule {
  bool quickPage;  // the quick page follows the filter (else none of it is enabled)
  PanelFilter filter;
};
constexpr CPanelModeRule kPanelModes[] = {
    {true, PanelFilter::kNone},   {true, PanelFilter::kAll},  {true, PanelFilter::kSaved},
    {true, PanelFilter::kEmpty},  {false, PanelFilter::kAll}, {false, PanelFilter::kSaved},
    {false, PanelFilter::kEmpty},
};

// The page (0..3) a digit key 1-4 or keypad 1-4 names, or -1.
int PageOfKey(int key) {
  if (key >= '1' && key < '1' + kSaveLoadPageCount) return key - '1';
  const int keypadOne = platform::VK_NUMPAD0 + 1;
  if (key >= keypadOne && key < keypadOne + kSaveLoadPageCount) return key - keypadOne;
  return -1;
}

std::string PageButtonName(int page) { return "Page" + std::to_string(page + 1); }

}  // namespace

CSaveLoadStage::CSaveLoadStage(std::unique_ptr<CSurface> oldVision, bool saveMode)
    // The layout's start entry runs at Start, with the mode.
    : CGameStage(CFilePath(kLayoutScript), CCommandValue()),
      m_oldVision(std::move(oldVision)),
      m_saveMode(saveMode) {}

CSaveLoadStage::~CSaveLoadStage() = default;

int CSaveLoadStage::GetCurrentPage() { return GameRunState().saveLoadPage; }

void CSaveLoadStage::Start(CStageManager& manager) {
  m_wheelCount = 0;
  m_wheelRemainder = 0;
  CGameStage::Start(manager);
  LoadSaveDefinition(CFilePath(kSaveDefinitionFile));
  m_slots = std::make_unique<std::array<CSaveSlot, kSaveSlotCount>>();

  if (m_oldVision) {
    auto* picture =
        new CImageBase(0, 0, kOldVisionOrder, CFilePath(), kBlendNormal, kSamplingNearest);
    GetRootDecor()->AddChild(kOldVisionName, picture);
    picture->SetPicture(m_oldVision.release());
    picture->SetVisible(true, false);
  } else {
    AddDecor(kOldVisionName, new CColor(0, 0, kOldVisionOrder, kPictureWidth, kPictureHeight,
                                        kOpaqueWhite, kBlendNormal));
  }

  CCommandValue start("Start");
  start.AddBoolParam("IsSave", m_saveMode);
  RunStartScript(GetScriptFile(), start);

  m_panelMode = kPanelsNone;
  ShowPage(GameRunState().saveLoadPage);
  ResetState(kStateIdle);
  ChangeWith(kStateMain, "Act_Enter");
}

// ---- Pages and panels ----

void CSaveLoadStage::ShowPage(int page) {
  GameRunState().saveLoadPage = page;
  m_displayedSlot = -1;
  m_wheelCount = 0;
  SendDecorMessage("Page*", "ButtonPressRelease");
  SendDecorMessage(PageButtonName(page), "ButtonPressLock");
  if (GetState() == kStateMain) HideDataDisplay();
  RemoveDecor("Panel*");
  // The quick page lists the quick saves in their order: a rotation a kill interrupted is
  // finished first, so that Quick01 is the newest.
  if (page == kQuickSavePage) FinishQuickSaveRotation();
  int index = page * kSlotsPerPage;
  for (int y : kRowY) {
    for (int x : kColumnX) CreatePanel(x, y, index++);
  }
  RunEntryByName("Act_ShowPage");
  if (GetState() == kStateMoveTarget || GetState() == kStateCopyTarget)
    SendDecorMessage(GetPanelName(m_sourceSlot), "ButtonPressLock");
  SetPanelMode(m_panelMode);
  // The new page's slot under a resting pointer lights, also when a key turned the page.
  SendDecorMessage("Panel*", "HoverTest");
}

CSaveSlot& CSaveLoadStage::GetSlot(int index) {
  CSaveSlot& slot = (*m_slots)[static_cast<size_t>(index)];
  const CFilePath file = GetSlotFileName(index);
  if (!slot.loaded && PlainFileExists(file)) {
    int code = 0;
    slot.data = CPlayData::ReadSummary(file, code);
    slot.damaged = !slot.data;
    if (!slot.data) {
      // The panel shows a fresh summary, never an earlier file's that the slot kept.
      slot.data = std::make_unique<CPlayData>(false);
      slot.data->Reset();
      ReportDataError(kFileId, kLineSummary, static_cast<unsigned>(code), file);
    }
    slot.loaded = true;
  }
  return slot;
}

void CSaveLoadStage::CreatePanel(int x, int y, int index) {
  CSaveSlot& slot = (*m_slots)[static_cast<size_t>(index)];
  // A panel built earlier took the summary's thumbnail over: the file is read again for this one.
  if (!slot.damaged && slot.data && slot.data->GetThumbnail().GetPixels() == nullptr)
    slot.loaded = false;
  GetSlot(index);
  CCommandValue panelClass("CPanel");
  panelClass.AddIntParam("number", index);
  panelClass.AddIntParam("type", GetSlotType(index));
  CCommandValue order("Panel");
  order.AddIntParam("number", index);
  auto* panel = new CButtonEx(x, y, 0, GetScriptFile(), panelClass, true, kPanelTabBase + index,
                              order, CButtonExLooks(), std::string(), 0, 0);
  GetRootDecor()->AddChild(GetPanelName(index), panel);
  panel->Start();
  BuildThumbnail(index);
}

void CSaveLoadStage::BuildThumbnail(int index) {
  CDecor* node = GetRootDecor()->FindDescendant(GetPanelName(index) + "/Node");
  if (node == nullptr) return;
  CSaveSlot& slot = (*m_slots)[static_cast<size_t>(index)];
  auto* thumb = new CImageBase(kThumbX, kThumbY, 0, CFilePath(kPlaceholders[GetSlotType(index)]),
                               kBlendNormal, kSamplingBilinear);
  node->AddChild("Thumb", thumb);
  if (slot.loaded && slot.data && slot.data->GetThumbnail().GetPixels() != nullptr) {
    if (slot.damaged) {
      // The fresh summary of a damaged file stays whole: the file is not read again for it.
      const CSurface& thumbnail = slot.data->GetThumbnail();
      thumb->CreatePicture(thumbnail.GetWidth(), thumbnail.GetHeight());
      BlitNormal(*thumb->GetSurface(), 0, 0, thumbnail, nullptr, nullptr);
    } else {
      // The picture is the summary's thumbnail itself, not a copy of it.
      thumb->SetPicture(slot.data->TakeThumbnail().release());
    }
  } else {
    thumb->Start();
  }
  thumb->SetVisible(true, false);
}

void CSaveLoadStage::RefreshPanel(int index) {
  (*m_slots)[static_cast<size_t>(index)].loaded = false;
  GetSlot(index);
  const std::string panel = GetPanelName(index);
  if (GetRootDecor()->FindDescendant(panel) == nullptr) return;
  RemoveDecor(panel + "/Node/Thumb");
  BuildThumbnail(index);
  // The plate shows the slot's details as they are now: a save just made, or none once the file
  // has gone.
  if (index == m_displayedSlot) ShowDataDisplay(index);
}

void CSaveLoadStage::SetPanelMode(int mode) {
  m_panelMode = mode;
  const CPanelModeRule& rule = kPanelModes[mode - 1];
  const int page = GameRunState().saveLoadPage;
  const bool refused = !rule.quickPage && page == kQuickSavePage;
  if (refused != m_pageRefused) {
    m_pageRefused = refused;
    SendDecorMessage("Panel*", "Enable");
  }
  const int first = page * kSlotsPerPage;
  for (int index = first; index < first + kSlotsPerPage; ++index) {
    bool enabled = false;
    if (!refused) {
      switch (rule.filter) {
        case PanelFilter::kNone: enabled = false; break;
        case PanelFilter::kAll: enabled = true; break;
        case PanelFilter::kSaved: enabled = PlainFileExists(GetSlotFileName(index)); break;
        case PanelFilter::kEmpty: enabled = !PlainFileExists(GetSlotFileName(index)); break;
      }
    }
    SendDecorMessage(GetPanelName(index), enabled ? "Enable" : "Disable");
  }
}

void CSaveLoadStage::ReleasePanels(int mode) {
  SetPanelMode(kPanelsAll);
  SendDecorMessage("Panel*", "ButtonPressRelease");
  SetPanelMode(mode);
}

// ---- The detail display ----

void CSaveLoadStage::ShowDataDisplay(int index) {
  RemoveDecor(kDataDisplayName);
  // An empty slot has no details.
  if (!PlainFileExists(GetSlotFileName(index))) return;
  const CSaveSlot& slot = GetSlot(index);
  if (!slot.data) return;  // the file went away meanwhile
  const CPlayData& summary = *slot.data;
  int gameType = 0;
  int gameMonth = 0;
  int gameDay = 0;
  FindSaveDefinition(summary.GetSceneStart().title, gameType, gameMonth, gameDay);
  const CStoredTime& time = summary.GetSaveTime();
  CCommandValue display("CDataDisplay");
  display.AddIntParam("Type", GetSlotType(index));
  display.AddIntParam("Page", index / kSlotsPerPage + 1);
  display.AddIntParam("No", index % kSlotsPerPage + 1);
  display.AddIntParam("GameType", gameType);
  display.AddIntParam("GameMonth", gameMonth);
  display.AddIntParam("GameDay", gameDay);
  display.AddIntParam("Year", time[5] + 1900);
  display.AddIntParam("Month", time[4] + 1);
  display.AddIntParam("Day", time[3]);
  display.AddIntParam("Hour", time[2]);
  display.AddIntParam("Min", time[1]);
  AddDecor(kDataDisplayName, new CObjectBase(0, 0, 0, GetScriptFile(), display));
}

CVariant CSaveLoadStage::GetProperty(const std::string& name) {
  if (name == "PageRefused") return MakeBoolVariant(m_pageRefused);
  if (name != "SceneTitle") return CGameStage::GetProperty(name);
  if (!IsSlotIndex(m_displayedSlot) || !PlainFileExists(GetSlotFileName(m_displayedSlot)))
    return MakeStringVariant(std::string());
  const CSaveSlot& slot = GetSlot(m_displayedSlot);
  return MakeStringVariant(slot.data ? slot.data->GetSceneStart().title : std::string());
}

void CSaveLoadStage::HideDataDisplay() {
  CExitAction fade(kDataDisplayFadeMs, ParseExitPreset("Fade"), false, easing::AccSin);
  GetRootDecor()->RunActionOn(kDataDisplayName, fade);
}

void CSaveLoadStage::DropDataDisplay() {
  m_displayedSlot = -1;
  RemoveDecor(kDataDisplayName);
}

void CSaveLoadStage::FollowTheLitPanel() {
  CFocusNavigator* navigator = GetFocusNavigator();
  CFocusTarget* focused = navigator->GetFocused();
  CStageShell* shell = GetShell();
  // The keys' focus, which the question kept on its buttons, goes back to the slot it asked about
  // when the keys answered, and after No when they asked (CScreenQuestion::RelightAsker).
  const bool keysAnswered = focused != nullptr &&
                            IsPathPrefix(m_question.GetBox(), focused->GetFocusPath()) &&
                            shell != nullptr && shell->IsKeyOperation();
  const bool keysBack = m_question.RelightAsker(*navigator, GetRootDecor(), keysAnswered, shell) ||
                        (keysAnswered && IsSlotIndex(m_selectedSlot) &&
                         navigator->SetFocus(GetRootDecor(), GetPanelName(m_selectedSlot), 0.0));
  // Otherwise the slot under the pointer lights, also where the pointer rested while the screen
  // opened or the question was up.
  if (!keysBack) SendDecorMessage("Panel*", "HoverTest");
  focused = navigator->GetFocused();
  // The plate shows the lit slot's details or none.
  const bool shown = IsSlotIndex(m_displayedSlot) && focused != nullptr &&
                     focused->GetFocusPath() == GetPanelName(m_displayedSlot);
  if (!shown) {
    m_displayedSlot = -1;
    HideDataDisplay();
  }
}

// ---- States ----

void CSaveLoadStage::OnEnterState(int state) {
  switch (state) {
    case kStateMain:
      ReleasePanels(m_saveMode ? kPanelsAllButQuick : kPanelsSaved);
      FollowTheLitPanel();
      break;
    case kStateDeletePick:
    case kStateMovePick:
      DropDataDisplay();
      ReleasePanels(kPanelsSavedButQuick);
      break;
    // Quick saves may be copied.
    case kStateCopyPick:
      DropDataDisplay();
      ReleasePanels(kPanelsSaved);
      break;
    // The source stays pressed.
    case kStateMoveTarget:
    case kStateCopyTarget: SetPanelMode(kPanelsEmptyButQuick); break;
    case kStateDeleteAsk:
    case kStateLoadAsk:
    case kStateSaveAsk:
      // The slot chosen asked, whether the keys' focus or the pointer chose it.
      m_question.RememberAsker(
          IsSlotIndex(m_selectedSlot) ? GetPanelName(m_selectedSlot) : std::string(),
          IsKeyOperation());
      FocusOpenQuestion();
      break;
    case kStateDelete: DoDelete(); break;
    case kStateMove: DoTransfer(false); break;
    case kStateCopy: DoTransfer(true); break;
    case kStateSave: DoSave(); break;
    case kStateLoad: DoLoad(); break;
    case kStateLeave: ReturnStage(std::string()); break;
    default: break;
  }
}

// ---- Commands ----

void CSaveLoadStage::OnAction(const CCommandValue& command) {
  const std::string& name = command.GetName();
  int number = -1;
  if (name == "Panel" || name == "Page" || name == "Focus" || name == "UnFocus")
    command.ReadParams({{"number", &number}});
  const int state = GetState();
  if (state == kStateMain) {
    OnMainCommand(name, number);
  } else if (state >= kStateDeletePick && state <= kStateCopyTarget) {
    OnSelectionCommand(name, number);
  } else if (state >= kStateDeleteAsk && state <= kStateSaveAsk) {
    OnConfirmationCommand(name);
  }
}

void CSaveLoadStage::OnMainCommand(const std::string& name, int number) {
  if (name == "Panel") {
    if (!IsSlotIndex(number)) return;
    m_selectedSlot = number;
    SendDecorMessage(GetPanelName(number), "ButtonPressLock");
    if (m_saveMode) {
      OnSavePanel(number);
    } else if (GameConfig().IsCautionLoad()) {
      ChangeWith(kStateLoadAsk, "Act_LoadCaution");
    } else {
      RunEntryByName("SelectPanel");
      ChangeWith(kStateLoad, "Act_Load");
    }
  } else if (name == "Page") {
    // Only the four pages exist: any other number is ignored, as -1 is.
    if (number >= 1 && number <= kSaveLoadPageCount) ShowPage(number - 1);
  } else if (name == "UnFocus") {
    if (number == m_displayedSlot) HideDataDisplay();
  } else if (name == "Focus") {
    if (!IsSlotIndex(number)) return;
    m_displayedSlot = number;
    ShowDataDisplay(number);
  } else if (name == "FileMove") {
    ChangeWith(kStateMovePick, "Act_MoveFrom");
  } else if (name == "FileCopy") {
    ChangeWith(kStateCopyPick, "Act_CopyFrom");
  } else if (name == "FileDelete") {
    ChangeWith(kStateDeletePick, "Act_DeleteFrom");
  } else if (name == "Exit") {
    ChangeWith(kStateLeave, "Act_Exit");
  }
}

void CSaveLoadStage::OnSavePanel(int index) {
  const bool exists = PlainFileExists(GetSlotFileName(index));
  if (exists && GameConfig().IsCautionOverwrite()) {
    ChangeWith(kStateSaveAsk, "Act_OverwriteCaution");
  } else if (!exists && GameConfig().IsCautionSave()) {
    ChangeWith(kStateSaveAsk, "Act_SaveCaution");
  } else {
    RunEntryByName("SelectPanel");
    SaveSelected(exists ? kLineSaveExisting : kLineSaveNew);
    RefreshPanel(index);
    RunEntry(EntryWithPanel("Act_SaveEnd", "target", index));
  }
}

void CSaveLoadStage::OnSelectionCommand(const std::string& name, int number) {
  const int state = GetState();
  if (name == "Page") {
    if (number >= 1 && number <= kSaveLoadPageCount) ShowPage(number - 1);
  } else if (name == "Exit") {
    ChangeWith(kStateLeave, "Act_Exit");
  } else if (name == "Cancel") {
    m_wheelCount = 0;
    switch (state) {
      case kStateDeletePick: ChangeWith(kStateMain, "Act_DeleteStop"); break;
      case kStateMovePick: ChangeWith(kStateMain, "Act_MoveStop"); break;
      case kStateMoveTarget:
        ChangeStateWithEntry(kStateMain, EntryWithPanel("Act_MoveStop", "from", m_sourceSlot));
        break;
      case kStateCopyPick: ChangeWith(kStateMain, "Act_CopyStop"); break;
      case kStateCopyTarget:
        ChangeStateWithEntry(kStateMain, EntryWithPanel("Act_CopyStop", "from", m_sourceSlot));
        break;
      default: break;
    }
  } else if (name == "Panel" && IsSlotIndex(number)) {
    switch (state) {
      case kStateDeletePick:
        m_selectedSlot = number;
        SendDecorMessage(GetPanelName(number), "ButtonPressLock");
        if (GameConfig().IsCautionDelete()) {
          RunEntryByName("SelectPanel");
          ChangeWith(kStateDeleteAsk, "Act_DeleteCaution");
        } else {
          ChangeWith(kStateDelete, "Act_DeleteEnd");
        }
        break;
      case kStateMovePick:
      case kStateCopyPick:
        m_sourceSlot = number;
        SendDecorMessage(GetPanelName(number), "ButtonPressLock");
        RunEntryByName("SelectPanel");
        if (state == kStateMovePick) {
          ChangeWith(kStateMoveTarget, "Act_MoveTo");
        } else {
          ChangeWith(kStateCopyTarget, "Act_CopyTo");
        }
        break;
      case kStateMoveTarget:
        m_destinationSlot = number;
        ChangeWith(kStateMove, "Act_MoveEnd");
        break;
      case kStateCopyTarget:
        m_destinationSlot = number;
        ChangeWith(kStateCopy, "Act_CopyEnd");
        break;
      default: break;
    }
  }
}

void CSaveLoadStage::OnConfirmationCommand(const std::string& name) {
  const bool yes = name == "Yes";
  if (!yes && name != "No") return;
  // No to a load or a save comes back to the slots, where the slot that asked is lit again.
  m_question.AnsweredNo(!yes && GetState() != kStateDeleteAsk);
  switch (GetState()) {
    case kStateDeleteAsk:
      if (yes) {
        ChangeStateWithEntry(kStateDelete,
                             EntryWithPanel("Act_DeleteOK", "target", m_selectedSlot));
      } else {
        ChangeStateWithEntry(kStateDeletePick,
                             EntryWithPanel("Act_DeleteCancel", "target", m_selectedSlot));
      }
      break;
    case kStateLoadAsk:
      if (yes) {
        ChangeWith(kStateLoad, "Act_Load");
      } else {
        ChangeStateWithEntry(kStateMain,
                             EntryWithPanel("Act_LoadCancel", "target", m_selectedSlot));
      }
      break;
    case kStateSaveAsk:
      if (yes) {
        ChangeState(kStateSave);
      } else {
        ChangeStateWithEntry(kStateMain,
                             EntryWithPanel("Act_SaveCancel", "target", m_selectedSlot));
      }
      break;
    default: break;
  }
}

// ---- File operations ----

void CSaveLoadStage::SaveSelected(int line) {
  const CFilePath file = GetSlotFileName(m_selectedSlot);
  // The play data writes through a temporary: an interrupted save leaves the old file whole. A
  // play too large for a save has said so already.
  const int code = PlayData().Save(file);
  if (code != 0) {
    if (code != kPlaySaveTooLarge)
      ReportSaveError(kFileId, line, static_cast<unsigned>(code), file);
    return;
  }
  // What was read up to the save counts as read at the next start, whatever ends this one.
  SavePassData(kFileId, line);
}

void CSaveLoadStage::DoSave() {
  SaveSelected(kLineSaveConfirmed);
  RefreshPanel(m_selectedSlot);
  ForceStateWithEntry(kStateMain, EntryWithPanel("Act_SaveOK", "target", m_selectedSlot));
}

void CSaveLoadStage::DoLoad() {
  const CFilePath file = GetSlotFileName(m_selectedSlot);
  if (const int code = LoadResumablePlay(file); code != 0) {
    ReportDataError(kFileId, kLineLoad, static_cast<unsigned>(code), file);
    // A save deleted meanwhile: its slot shows as empty again.
    if (!PlainFileExists(file)) RefreshPanel(m_selectedSlot);
    // The way out of the load covered the screen with the picture underneath: the screen comes
    // back from under it and goes on.
    FadeDecor(kOldVisionName, 0.0, kOldVisionReturnMs);
    ForceStateWithEntry(kStateMain, EntryWithPanel("Act_LoadCancel", "target", m_selectedSlot));
    return;
  }
  CStageManager* manager = GetManager();
  if (manager != nullptr && manager->GetStageCount() == 1) {
    const auto makeSceneFlow = GameScreens().flow;
    if (makeSceneFlow == nullptr) RaiseScriptInternalError(kFileId, kLineNoSceneFlow);
    JumpStage(makeSceneFlow(CFilePath(kSceneFlowFile), false));
  } else {
    ReturnStage("Load");
  }
}

void CSaveLoadStage::DoTransfer(bool copy) {
  const CFilePath from = GetSlotFileName(m_sourceSlot);
  const CFilePath to = GetSlotFileName(m_destinationSlot);
  errno = 0;
  // The destination is an empty slot: a file found there is refused, never replaced or deleted
  // to make room. A copy writes through a temporary, a move is one rename.
  const bool done = copy ? CopyPlainFile(from, to, true) == 0 : RenameFile(from, to) == 0;
  if (!done) {
    ReportSaveError(kFileId, copy ? kLineCopyFailed : kLineMoveFailed, static_cast<unsigned>(errno),
                    to);
  } else {
    ForgetFailedSave(to);
  }
  RefreshPanel(m_sourceSlot);
  RefreshPanel(m_destinationSlot);
  ForceStateWithEntry(copy ? kStateCopyPick : kStateMovePick,
                      CCommandValue(copy ? "Act_CopyFrom" : "Act_MoveFrom"));
}

void CSaveLoadStage::DoDelete() {
  const CFilePath file = GetSlotFileName(m_selectedSlot);
  if (DeletePlainFile(file) != 0)
    ReportSaveError(kFileId, kLineDeleteFailed, static_cast<unsigned>(errno), file);
  else
    ForgetFailedSave(file);
  RefreshPanel(m_selectedSlot);
  ForceStateWithEntry(kStateDeletePick, CCommandValue("Act_DeleteFrom"));
}

// ---- Input ----

int CSaveLoadStage::PreMessageHook(platform::WindowHandle window, uint32_t message,
                                   platform::WPARAM wParam, platform::LPARAM lParam) {
  // A question is the game screen's rule.
  if (const int answer = CGameStage::PreMessageHook(window, message, wParam, lParam)) return answer;
  const int state = GetState();
  const bool main = state == kStateMain;
  const bool selecting = state >= kStateDeletePick && state <= kStateCopyTarget;
  if (!main && !selecting) return 0;
  const char* leave = main ? kExitName : kCancelName;

  switch (message) {
    case platform::WM_RBUTTONDOWN: SendButtonPush(leave); return 1;
    case platform::WM_MOUSEWHEEL:
      return OnPagingWheel(WheelNotches(wParam, m_wheelRemainder), leave,
                           main ? "ButtonDown" : "ButtonPush");
    case platform::WM_KEY_PRESSED: return OnPagingKey(static_cast<int>(wParam), leave);
    default: return 0;
  }
}

int CSaveLoadStage::OnPagingWheel(int notches, const char* leave, const char* pageMessage) {
  if (notches == 0) return 0;
  const bool away = notches > 0;
  const int page = GameRunState().saveLoadPage;
  if ((away && page == 0) || (!away && page == kSaveLoadPageCount - 1)) {
    ++m_wheelCount;
    if (m_wheelCount > kWheelNotchesToLeave) SendButtonPush(leave);
    return 1;
  }
  const int target = std::clamp(page + (away ? -1 : 1), 0, kSaveLoadPageCount - 1);
  if (target != page) SendDecorMessage(PageButtonName(target), pageMessage);
  return 0;
}

int CSaveLoadStage::OnPagingKey(int key, const char* leave) {
  const int page = PageOfKey(key);
  if (page >= 0) {
    ShowPage(page);
    return 1;
  }
  if (!IsLeavingKey(key)) return 0;
  SendButtonPush(leave);
  return 1;
}

CScreenQuestion* CSaveLoadStage::GetOpenQuestion() {
  const int state = GetState();
  return state >= kStateDeleteAsk && state <= kStateSaveAsk ? &m_question : nullptr;
}

// ---- Helpers ----

CCommandValue CSaveLoadStage::EntryWithPanel(const char* entry, const char* parameter, int index) {
  CCommandValue command(entry);
  command.AddStringParam(parameter, GetPanelName(index));
  return command;
}

void CSaveLoadStage::ChangeWith(int state, const char* entry) {
  ChangeStateWithEntry(state, CCommandValue(entry));
}
