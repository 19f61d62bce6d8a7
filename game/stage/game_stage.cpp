#include "game/stage/game_stage.h"

#include "decor/core/decor.h"
#include "decor/core/decor_path.h"
#include "decor/core/focus_navigator.h"
#include "decor/core/stage_manager.h"
#include "decor/core/stage_services.h"
#include "decor/library/controls/control.h"
#include "decor/library/opaque_action.h"
#include "foundation/easing.h"
#include "foundation/error_dialogs.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "game/data/game_config.h"
#include "game/data/key_map.h"
#include "game/data/pass_data.h"
#include "game/data/play_data.h"
#include "game/data/settings_files.h"
#include "game/data/voice_table.h"
#include "game/script/game_compiler.h"
#include "game/script/game_instructions.h"
#include "game/stage/reset_question.h"
#include "platform/window_messages.h"
#include "script/values/native_function.h"

namespace {

// The lines where the game screen base reports the failed writes of the player's files.
constexpr int kLinePassDataSave = 671;
constexpr int kLinePassDataSwitchSave = 668;
constexpr int kLineKeyMapSave = 673;

// The engine's configuration file, which holds the game's settings when "VLConfig.ini" is
// missing (an older installation kept them there).
constexpr const char* kOlderGameConfigFile = "UserData\\Config.ini";
// Ctrl runs the screens that allow it this much faster.
constexpr unsigned kFastForwardFactor = 32;

constexpr const char* kKeyMapQuestion =
    "キーマップデータファイルを開けません\nファイルが壊れているか、バージョンが異なります\n"
    "キーマップデータを初期化して処理を続行しますか？\n"
    "処理を続けた場合、キーボードの操作設定情報が失われます";
constexpr const char* kPassDataQuestion =
    "既読データファイルを開けません\nファイルが壊れているか、バージョンが異なります\n"
    "既読データを初期化して処理を続行しますか？\n処理を続けた場合、既読判定情報が失われます";

int g_liveScreens = 0;
// The frames begun by the game screens that were current (CGameStage::BeginFrame).
unsigned g_framesBegun = 0;

}  // namespace

CGameStage::CGameStage(const CFilePath& scriptFile, const CCommandValue& startCommand)
    : CScriptStage(scriptFile, startCommand) {
  GameFunctions();
  if (g_liveScreens == 0) LoadPlayerData();
  ++g_liveScreens;
}

CGameStage::~CGameStage() {
  if (--g_liveScreens == 0) SavePlayerData();
}

int CGameStage::GetLiveCount() { return g_liveScreens; }

void CGameStage::BeginFrame() {
  ++g_framesBegun;
  CScriptStage::BeginFrame();
}

unsigned CGameStage::GetFrameCount() { return g_framesBegun; }

void CGameStage::LoadPlayerData() {
  const CFilePath configFile(kGameConfigFile);
  GameConfig().Load(PlainFileExists(configFile) ? configFile : CFilePath(kOlderGameConfigFile));
  // Without its file each record starts afresh, not from what an earlier run of the process
  // left in it (the next run of a test process, a replay after its recording).
  const CFilePath keyMapFile(kKeyMapFile);
  KeyMap().SetDefaults();
  const int keyMapResult = PlainFileExists(keyMapFile) ? KeyMap().Load(keyMapFile) : 0;
  const CFilePath passDataFile(kPassDataFile);
  PassData().Clear();
  const int passDataResult = PlainFileExists(passDataFile) ? PassData().Load(passDataFile) : 0;
  VoiceTable().Load(CFilePath(kVoiceTableFile));
  PlayData().Reset();
  if (keyMapResult != 0) {
    AskToResetPlayerFile(kKeyMapQuestion);
    KeyMap().SetDefaults();
  }
  if (passDataResult != 0) {
    AskToResetPlayerFile(kPassDataQuestion);
    PassData().Clear();
  }
}

void CGameStage::SavePlayerData() {
  SavePassData(kGameStageFileId, kLinePassDataSave);
  // The engine's Config.ini is written by the shell at its exit, with the window's placement.
  SaveGameSettingsFiles(kGameStageFileId, kLineKeyMapSave);
}

void CGameStage::SavePlayerDataAtSwitch() {
  if (g_liveScreens > 0 && PassData().HasChanged())
    SavePassData(kGameStageFileId, kLinePassDataSwitchSave);
}

void CGameStage::UpdateWithFastForward(unsigned elapsedMs) {
  CStageShell* shell = GetShell();
  const bool fast = shell != nullptr && shell->IsVirtualKeyDown(platform::VK_CONTROL);
  CScriptStage::Update(fast ? elapsedMs * kFastForwardFactor : elapsedMs);
}

int CGameStage::PreMessageHook(platform::WindowHandle window, uint32_t message,
                               platform::WPARAM wParam, platform::LPARAM lParam) {
  if (const int answer = CScriptStage::PreMessageHook(window, message, wParam, lParam))
    return answer;
  const CScreenQuestion* question = GetOpenQuestion();
  if (question == nullptr) return 0;
  if (message == platform::WM_KEY_PRESSED || message == platform::WM_KEY_REPEATED) {
    if (const int answer = OnQuestionKey(*question, static_cast<int>(wParam))) return answer;
  }
  return question->IsAnsweredByKeyMap() ? 0 : OnQuestionLeavingInput(*question, message, wParam);
}

int CGameStage::OnQuestionLeavingInput(const CScreenQuestion& question, uint32_t message,
                                       platform::WPARAM wParam) {
  bool leaves = false;
  switch (message) {
    case platform::WM_LBUTTONDOWN: leaves = !IsPointerInQuestion(question); break;
    case platform::WM_RBUTTONDOWN: leaves = true; break;
    // A notch away from the player is the screen's; toward the player it answers No and is used
    // up, so that nothing behind or on the question takes it too.
    case platform::WM_MOUSEWHEEL:
      leaves = WheelNotches(wParam, m_questionWheelRemainder) < 0;
      break;
    case platform::WM_KEY_PRESSED: leaves = IsLeavingKey(static_cast<int>(wParam)); break;
    default: break;
  }
  if (!leaves) return 0;
  SendButtonPush(question.GetNo());
  return 1;
}

bool CGameStage::IsPointerInQuestion(const CScreenQuestion& question) {
  int x = 0;
  int y = 0;
  if (CStageShell* shell = GetShell()) shell->GetCursorStagePos(x, y);
  // Hit anew: the question may have come up under a pointer that has not moved since.
  std::string path;
  GetRootDecor()->HitTestPath(x, y, CTransform2D(), false, path);
  return IsPathPrefix(question.GetBox(), path);
}

bool CGameStage::IsKeyOperation() const {
  CStageShell* shell = GetShell();
  return shell != nullptr && shell->IsKeyOperation();
}

int CGameStage::OnQuestionKey(const CScreenQuestion& question, int key) {
  const std::string& yes = question.GetYes();
  const std::string& no = question.GetNo();
  CFocusNavigator* navigator = GetFocusNavigator();
  CFocusTarget* focused = navigator->GetFocused();
  const std::string path = focused != nullptr ? focused->GetFocusPath() : std::string();
  switch (key) {
    case platform::VK_TAB: {
      // From the other buttons Tab comes to the first one, Shift+Tab back to the last.
      CStageShell* shell = GetShell();
      const bool back = shell != nullptr && shell->IsVirtualKeyDown(platform::VK_SHIFT);
      const std::string& next = path == yes ? no : path == no ? yes : back ? no : yes;
      navigator->SetFocus(GetRootDecor(), next, 0.0);
      return 1;
    }
    case platform::VK_LEFT: navigator->SetFocus(GetRootDecor(), yes, 0.0); return 1;
    case platform::VK_RIGHT: navigator->SetFocus(GetRootDecor(), no, 0.0); return 1;
    case platform::VK_UP:
    case platform::VK_DOWN: return 1;
    // The focused button of the question takes the press through the stage's own listeners; a
    // control behind the question never does. With nothing focused the press is the screen's.
    case platform::VK_RETURN:
    case platform::VK_SPACE: return focused == nullptr || path == yes || path == no ? 0 : 1;
    default: return 0;
  }
}

void CGameStage::FocusOpenQuestion(bool yes) {
  const CScreenQuestion* question = GetOpenQuestion();
  if (question == nullptr || !IsKeyOperation()) return;
  GetFocusNavigator()->SetFocus(GetRootDecor(), yes ? question->GetYes() : question->GetNo(), 0.0);
}

bool CGameStage::AskNextScene(CNextScene& next) {
  CStageManager* manager = GetManager();
  auto* caller =
      manager != nullptr ? dynamic_cast<CGameStage*>(manager->GetCallingStage()) : nullptr;
  return caller != nullptr && caller->GiveNextScene(next);
}

void CGameStage::SendDecorMessage(const std::string& pattern, const char* name) {
  GetRootDecor()->SendMessageTo(pattern, NamedMessage(name));
}

void CGameStage::FadeDecor(const std::string& pattern, double alpha, unsigned timeMs) {
  COpaqueAction fade(timeMs, alpha, false, easing::Linear);
  GetRootDecor()->RunActionOn(pattern, fade);
}

void CGameStage::RunHigherLayerInstruction(const CInstructionRoot& instruction) {
  RunGameInstruction(instruction, *this);
}

CVariable* CGameStage::FindGlobalVariable(const std::string& name) {
  // Looked up anew every time: the live play replaces its variables on a reset, a load and a
  // going back, so no one may keep what this answers.
  if (CVariable* play = PlayData().GetCurrent().variables.Find(name)) return play;
  return CScriptStage::FindGlobalVariable(name);
}

int CGameStage::GetCompilerMode() { return kGameCompilerMode; }

bool CGameStage::IsBuiltInFunction(const std::string& name) {
  return GameFunctions().Find(name) != nullptr || CScriptStage::IsBuiltInFunction(name);
}

CScriptType& CGameStage::GetBuiltInType(CScriptType& result, const std::string& name,
                                        const std::vector<CScriptType>& argumentTypes) {
  const CNativeFunctionTable& functions = GameFunctions();
  if (functions.Find(name) != nullptr)
    return functions.GetResultType(result, name, argumentTypes, nullptr);
  return CScriptStage::GetBuiltInType(result, name, argumentTypes);
}

bool CGameStage::QueryBuiltInSideEffects(const std::string& name, bool* sideEffects) {
  if (const CNativeFunction* function = GameFunctions().Find(name)) {
    *sideEffects = function->HasSideEffects();
    return true;
  }
  return CScriptStage::QueryBuiltInSideEffects(name, sideEffects);
}

CVariant& CGameStage::CallBuiltIn(CVariant& result, const CFunctionCall& call) {
  const CNativeFunctionTable& functions = GameFunctions();
  if (functions.Find(call.GetName()) != nullptr) return functions.Call(result, this, call);
  return CScriptStage::CallBuiltIn(result, call);
}
