/*
 * Brings up the window shell, runs the engine application inside it and turns escaped exceptions
 * into message boxes. RunBody guards the application and RunShowingFailures guards the shell's
 * whole Run. The two classes meet in program-wide objects rather than by passing data: OnStartup
 * fills SystemConfig(), RunSettingsDialog replaces its values and OnExit writes it out, while the
 * share variables travel from LoadSystemDefinitions to SaveData through SharedData(). A player's
 * file that exists but does not load is replaced by defaults after AskToResetPlayerFile returns.
 */
#include "game/game_application.h"

#include <new>
#include <stdexcept>

#include "app/data_definitions.h"
#include "app/shared_data.h"
#include "app/system_config.h"
#include "decor/core/stage.h"
#include "decor/core/stage_services.h"
#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/main_window_handle.h"
#include "foundation/text_encoding.h"
#include "game/data/game_config.h"
#include "game/data/key_map.h"
#include "game/data/settings_files.h"
#include "game/settings/game_settings_dialog.h"
#include "game/stage/reset_question.h"
#include "game/title/title_stage.h"
#include "platform/platform.h"
#include "script/values/command_value.h"

namespace {

constexpr const char* kCaption = "Velmora!";
constexpr const char* kUserDataFolder = "UserData";
// Looked up as an archive member, while the share file is looked up as a plain file on disk.
constexpr const char* kDataDefinitionsFile = "System\\Data.def";
// Where the game application's failures are reported: the title that cannot be made, the shared
// data at the end, the key map an accepted settings dialog writes, the game's missing
// definitions.
constexpr int kGameFileId = 3;
constexpr int kLineTitleStage = 474;
constexpr int kLineSharedDataSave = 515;
constexpr int kLineSettingsKeyMap = 744;
constexpr int kLineDefinitionsMissing = 431;

// Shows a box owned by nobody, in front of every window.
platform::MessageBoxAnswer ShowBox(const char* caption, const std::string& utf8Text,
                                   platform::MessageBoxButtons buttons) {
  platform::MessageBoxRequest request;
  request.caption = caption;
  // The literals are UTF-8 and the request takes Shift-JIS. The caption goes in unconverted, which
  // works because its caller passes the ASCII kCaption, whose bytes are the same in both
  // encodings.
  request.text = ShiftJisFromUtf8(utf8Text);
  request.buttons = buttons;
  request.icon = platform::MessageBoxIcon::Error;
  return platform::MessageBoxes().Show(request);
}

// A box for an exception that escaped the game: the picture is no longer drawn behind boxes
// about the machine's state (memory, the program's logic).
void ShowEscaped(bool invalidate, const std::string& caption, const std::string& text) {
  if (invalidate) InvalidateMainWindow();
  platform::MessageBoxRequest request;
  request.owner = GetMainWindowHandle();
  // Converts the caption alone: callers convert their own literals before the call, and exception
  // messages go in as they are. Converting the text here as well would convert those literals
  // twice.
  request.caption = ShiftJisFromUtf8(caption);
  request.text = text;
  request.icon = platform::MessageBoxIcon::Error;
  platform::MessageBoxes().Show(request);
}

}  // namespace

// RunBody constructs the application before it calls Run, so the stage manager holds the share
// data's address before Begin sets a first stage.
CGameApplication::CGameApplication() { GetStageManager().SetSharedData(&SharedData()); }

// Reads the declarations before the share variables, because the result of the share load is
// judged against them. Both stores are emptied first, so a second Begin in the same run keeps
// nothing from the one before.
void CGameApplication::LoadSystemDefinitions() {
  CApplication::LoadSystemDefinitions();
  CDataDefinitions& definitions = DataDefinitions();
  definitions.Clear();
  const CFilePath definitionsFile(kDataDefinitionsFile);
  // Kept for the failure case below: it tells a game without declarations from a player's file
  // that does not fit them.
  const bool declared = ArchiveMemberExists(definitionsFile);
  if (declared) definitions.Load(definitionsFile);
  CSharedData& shared = SharedData();
  shared.Reset();
  const CFilePath sharedFile(kSharedDataFile);
  // On a first run there is no share file; the variables then stay as Reset left them, and no
  // question is asked.
  if (!PlainFileExists(sharedFile)) return;
  const int result = shared.Load(sharedFile);
  if (result == 0) return;
  // The player's variables read whole, but the game declares none: its definitions are missing
  // from its data (or their index entry is damaged). The game's data is at fault, not the
  // player's file, which stays as it is: the run ends before anything could write it.
  if (result == kShareOtherDeclarations && !declared)
    RaiseLoadError(kGameFileId, kLineDefinitionsMissing, static_cast<unsigned>(result));
  // Reached for every other nonzero result, including kShareOtherDeclarations when the game does
  // have its definitions.
  AskToResetPlayerFile(
      "シェアデータファイルを開けません\nファイルが壊れているか、バージョンが異なります\n"
      "シェアデータを初期化して処理を続行しますか？\n処理を続けた場合イベントフラグ等の重要な情報が"
      "失われます");
  // Runs once the player has agreed to go on. The second reset drops whatever the failed Load put
  // into the variables.
  shared.Reset();
}

int CGameApplication::SaveData() {
  const CFilePath sharedFile(kSharedDataFile);
  const int result = SharedData().Save(sharedFile);
  // The box does not change the answer: the caller still gets Save's nonzero result.
  if (result != 0)
    ReportSaveError(kGameFileId, kLineSharedDataSave, static_cast<unsigned>(result), sharedFile);
  return result;
}

// The order matters: the old stages go before the definitions and share variables they may use are
// cleared, and the title stage is made after these have been loaded again.
void CGameApplication::Begin() {
  GetStageManager().Shutdown();
  LoadSystemDefinitions();
  std::unique_ptr<CStageBase> title = MakeTitleStage(true);
  if (!title)
    RaiseFatalError(kGameFileId, kLineTitleStage, 0, "Internal Error",
                    ShiftJisFromUtf8("内部で不正な処理を行いました"));
  GetStageManager().SetFirstStage(std::move(title));
}

void CGameApplication::RunSettingsDialog() {
  CWindowApp* shell = GetApplication();
  // Without a window application there is no window to own the dialog or to take the new size, so
  // the command does nothing.
  if (shell == nullptr) return;
  CMainWindow* window = &shell->GetMainWindow();
  CSystemConfig& config = SystemConfig();
  // Stored before the dialog opens, so that the values it starts from, and which Assign later puts
  // back, carry the window's present place. The placement stays in the configuration in memory
  // even when the dialog is cancelled.
  window->StorePlacement(config);
  CGameSettingsDialog dialog;
  if (dialog.Run(window->GetHandle(), config, GameConfig(), KeyMap()) !=
      CSettingsDialog::kButtonApply)
    return;
  config.Assign(dialog.GetValues());
  GameConfig().Assign(dialog.GetGameValues());
  KeyMap() = dialog.GetKeyMap();
  // Reads the size back from the configuration, so it has to follow Assign; before it, the window
  // would get the old size again.
  window->SetClientSize(config.GetWidth(), config.GetHeight());
  SaveSettingsFiles(kGameFileId, kLineSettingsKeyMap);
}

// Handlers are tried from top to bottom, so a derived type must stand above its base:
// length_error, for example, above logic_error, and that above std::exception. A
// std::system_error, a runtime_error without a clause of its own, ends at the runtime_error
// clause. Unwinding destroys the application before a handler shows its box, and
// m_applicationResult keeps its -1 because the assignment was not reached.
void CGameShell::RunBody() {
  try {
    CGameApplication application;
    m_applicationResult = application.Run();
  } catch (const CException_Internal&) {
    // Its box was shown where it was raised.
  } catch (const CException_Script&) {
    ShowEscaped(false, "Velmora! - 予期せぬスクリプトエラー",
                ShiftJisFromUtf8("スクリプトの実行に失敗しました"));
  } catch (const CException_IO& exception) {
    ShowEscaped(false, "Velmora! - 予期せぬ入出力エラー", exception.GetMessage());
  } catch (const CException& exception) {
    ShowEscaped(false, "Velmora! - 予期せぬシステムエラー", exception.GetMessage());
  } catch (const std::bad_alloc&) {
    ShowEscaped(true, "Velmora! - メモリエラー", ShiftJisFromUtf8("メモリの確保に失敗しました"));
  } catch (const std::bad_exception& exception) {
    ShowEscaped(true, "Velmora! - 予測不可能な例外エラー", exception.what());
  } catch (const std::length_error& exception) {
    ShowEscaped(true, "Velmora! - ロジックエラー(冗長エラー)", exception.what());
  } catch (const std::out_of_range& exception) {
    ShowEscaped(true, "Velmora! - ロジックエラー(範囲外参照)", exception.what());
  } catch (const std::invalid_argument& exception) {
    ShowEscaped(true, "Velmora! - ロジックエラー(無効な引数)", exception.what());
  } catch (const std::domain_error& exception) {
    ShowEscaped(true, "Velmora! - ロジックエラー(ドメインエラー)", exception.what());
  } catch (const std::logic_error& exception) {
    ShowEscaped(true, "Velmora! - ロジックエラー(不明なエラー)", exception.what());
  } catch (const std::range_error& exception) {
    ShowEscaped(true, "Velmora! - ランタイムエラー(範囲エラー)", exception.what());
  } catch (const std::overflow_error& exception) {
    ShowEscaped(true, "Velmora! - ランタイムエラー(オーバーフロー)", exception.what());
  } catch (const std::underflow_error& exception) {
    ShowEscaped(true, "Velmora! - ランタイムエラー(アンダーフロー)", exception.what());
  } catch (const std::runtime_error& exception) {
    ShowEscaped(true, "Velmora! - ランタイムエラー(不明なエラー)", exception.what());
  } catch (const std::exception& exception) {
    ShowEscaped(true, "Velmora! - 予測不可能な例外エラー", exception.what());
  }
}

// A normal end gives back Run's own answer; the return at the bottom is reached through a handler
// that does not rethrow.
int CGameShell::RunShowingFailures() {
  try {
    return Run();
  } catch (const CException_Internal&) {
    // The player refused to go on at start-up, or the box was shown where it was raised.
  } catch (const CException_Script&) {
    ShowEscaped(true, "スクリプトエラー", ShiftJisFromUtf8("スクリプトの実行に失敗しました"));
  } catch (const CException& exception) {
    ShowEscaped(false, "Velmora! - 例外エラー", exception.GetMessage());
  } catch (const std::bad_alloc&) {
    ShowEscaped(true, "Velmora! - メモリエラー", ShiftJisFromUtf8("メモリの確保に失敗しました"));
    // Passes the same exception on to the caller, so this case does not answer kRunStartupRefused.
    throw;
  } catch (const std::bad_exception&) {
    ShowEscaped(true, "Velmora! - 予測不能例外エラー",
                ShiftJisFromUtf8("予測不能な例外エラーです"));
  }
  return kRunStartupRefused;
}

int CGameShell::GetWindowSettings(CWindowSettings& settings) {
  settings.title = kCaption;
  settings.className = "KR07_GAME";
  // A first size; OnStartup replaces it with the configuration's width and height.
  settings.clientWidth = 800;
  settings.clientHeight = 600;
  settings.style = kStyleCaption | kStyleSysMenu | kStyleMinimizeBox | kStyleMaximizeBox;
  settings.largeIcon = 186;
  settings.smallIcon = 192;
  settings.menu = 193;
  return 0;
}

// Neither a folder that cannot be made nor an unreadable configuration that the player agrees to
// reset stops the start.
int CGameShell::OnStartup() {
  if (EnsureDirectory(CFilePath(kUserDataFolder)) != 0) {
    ShowBox(kCaption,
            "UserDataフォルダを作成できません\nCDドライブなどの読取専用ドライブからプログラムを実行"
            "していないか\n"
            "ディスクが読取専用でないか、ディスクの空き容量が充分であるか確認してください\n"
            "UserDataフォルダが無い場合、今後ファイルの保存に失敗する可能性があります\n",
            platform::MessageBoxButtons::Ok);
    // The box has just warned that later saves may fail, so those failures are not to be reported
    // one by one.
    SilenceSaveErrors();
  }
  // Temporary files of writes that an earlier run did not finish (power cut, killed program).
  RemoveStaleTemporaries(OsPathOf(CFilePath(kUserDataFolder)), std::string());
  CSystemConfig& config = SystemConfig();
  // Defaults go in first, so a run without a configuration file has a full set of values.
  config.ResetToDefaults();
  const CFilePath configFile = SystemConfigFile();
  if (PlainFileExists(configFile) && config.Load(configFile) != 0) {
    AskToResetPlayerFile(
        "設定データファイルを開けません\n設定データを初期化して処理を続行しますか？\n"
        "処理を続けた場合、ゲームの設定情報が失われます");
    // Clears what the failed Load may have changed before the window takes its size from these
    // values.
    config.ResetToDefaults();
  }
  CMainWindow& window = GetMainWindow();
  // Size before place: the window is measured below to keep it on the screen, and that measure
  // must be of its final size.
  window.SetClientSize(config.GetWidth(), config.GetHeight());
  int x = config.GetPosX();
  int y = config.GetPosY();
  // One unset coordinate is enough to leave the window where it was created; the size above has
  // already been applied.
  if (x == kNoStoredPosition || y == kNoStoredPosition) return 0;
  int screenWidth = 0;
  int screenHeight = 0;
  GetScreenSize(screenWidth, screenHeight);
  int width = 0;
  int height = 0;
  window.GetWindowSize(width, height);
  // Pulls a window that would cross the right or bottom edge back inside. With a screen 1920 wide,
  // a window 806 wide and a stored x of 1500, 2306 passes 1920 and x becomes 1114.
  if (x + width >= screenWidth) x = screenWidth - width;
  if (y + height >= screenHeight) y = screenHeight - height;
  // The lower bound comes last, so it wins when the window is larger than the screen: 806 on a
  // screen of 800 gives x = -6, then 0, which keeps the top left corner in view.
  window.SetWindowPosition(std::max(x, 0), std::max(y, 0));
  return 0;
}

int CGameShell::OnExit() {
  CSystemConfig& config = SystemConfig();
  // Has to come before Save, or the file would hold the placement of the last time it was stored.
  GetMainWindow().StorePlacement(config);
  // The configuration's writer reports its own failure, with its box.
  config.Save(SystemConfigFile());
  return 0;
}
