#include "foundation/error_dialogs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/main_window_handle.h"
#include "foundation/sjis_string.h"
#include "foundation/text_encoding.h"
#include "platform/platform.h"

namespace {

// "Do not report this kind again" answers of this run. They only ever go from false to true
// and are never stored.
bool g_saveErrorsSilenced = false;
bool g_loadErrorsSilenced = false;
bool g_endlessLoopsSilenced = false;
// No one is there to answer questions (SetUnattended), and what the run has reported so far.
bool g_unattended = false;
bool g_errorShown = false;
// The OS paths of the player's files whose last write failed, in the order they failed.
std::vector<std::string> g_unsavedFiles;

// The system's own texts, written here in UTF-8 and converted to Shift-JIS once.
struct SDialogTexts {
  std::string fatal;
  std::string loadQuestion;
  std::string pictureTooLarge;
  std::string loadFatal;
  std::string endlessLoop;
  std::string saveError;
  std::string saveTooLarge;
  std::string dataError;
  std::string dataMissing;
  std::string terminate;
};

#define VELMORA_CODE_LINE "Code: KR07VX-1.0-%d-%d [%08X]"
#define VELMORA_CANNOT_OPEN                                                          \
  "ファイルを開けません\n\n次のような原因が考えられます\n"   \
  "・構成ファイルの一部が存在しないか、または壊れている\n" \
  "・ハードウェア(ハードディスクやメモリ)に異常がある\n"     \
  "・特殊な常駐プログラムが実行されている\n"                      \
  "・フォルダ名に特殊な文字が使用されている\n\n"                 \
  "付属のファイル診断ツールを使用して構成ファイルの診断を行ってください\n"

const SDialogTexts& Texts() {
  static const SDialogTexts texts{
      ShiftJisFromUtf8("%s\n以下のエラーコードをサポートまでご報告ください\n\n" VELMORA_CODE_LINE
                       "\n\n処理の続行が不可能なためプログラムを強制終了します"),
      ShiftJisFromUtf8(
          VELMORA_CANNOT_OPEN
          "構成ファイルに破損が見つかった場合は、お手数ですがゲームの再インストールを"
          "お願い致します\n問題が解決しない場合は以下のエラーコードをサポートまでご報"
          "告ください\n\n" VELMORA_CODE_LINE
          "\n\nこの種類のエラーを一時的に次回以降報告しないようにして処理を続行しますか"
          "？\n続行した場合、予期しないエラーが発生する可能性があります"),
      ShiftJisFromUtf8(
          "画像が大きすぎるため開けません\n\n画像の大きさがこのプログラムで扱える範囲を超えて"
          "います\n\nお手数ですがゲームの再インストールをお願い致します\n問題が解決しない"
          "場合は以下のエラーコードをサポートまでご報告ください\n\n" VELMORA_CODE_LINE
          "\n\nこの種類のエラーを一時的に次回以降報告しないようにして処理を続行しますか"
          "？\n続行した場合、予期しないエラーが発生する可能性があります"),
      ShiftJisFromUtf8(VELMORA_CANNOT_OPEN
                       "構成ファイルに欠損が見つかった場合は、お手数ですがゲームの再インストールを"
                       "お願い致します\n問題が解決しない場合は以下のエラーコードをサポートまでご報"
                       "告ください\n\n" VELMORA_CODE_LINE
                       "\n\n処理の続行が不可能なためプログラムを強制終了します"),
      ShiftJisFromUtf8(
          "処理が無限ループに陥った可能性があります\n\nコンピュータに高い負荷が生じた場"
          "合にもこのエラーが表示されることがあります\n問題が解決しない場合は以下のエ"
          "ラーコードをサポートまでご報告ください\n\n" VELMORA_CODE_LINE
          "\n\nこの種類のエラーを一時的に次回以降報告しないようにして処理を続行しますか"
          "？\n続行した場合、フリーズまたは予期しないエラーが発生する可能性があります"),
      ShiftJisFromUtf8(
          "ファイル保存エラー\n\nファイルの保存に失敗しました\n%s\n\nお手数ですが次の"
          "点をご確認ください\n・ハードディスクの空き容量が充分であるか\n・ファイルが"
          "読み取り専用になっていないか\n・CD,DVDなどの書き込み不可能なメディアからプ"
          "ログラムを実行していないか\n・UserDataフォルダが存在しているか\n\n問題が解"
          "決しない場合は以下のエラーコードをサポートまでご報告ください\n\n" VELMORA_CODE_LINE
          "\n\nこの種類のエラーを一時的に次回以降報告しないようにしますか？"),
      ShiftJisFromUtf8(
          "ファイル保存エラー\n\nセーブデータが保存できる大きさを超えるため、保存できません"
          "でした\n%s\n\n以前のファイルはそのまま残っています\n\n問題が解決しない場合は以下の"
          "エラーコードをサポートまでご報告ください\n\n" VELMORA_CODE_LINE
          "\n\nこの種類のエラーを一時的に次回以降報告しないようにしますか？"),
      ShiftJisFromUtf8("データファイル読み込みエラー\n\nデータファイルの読み込みに失敗しました\n下"
                       "記のデータファイルが破損している可能性があります\n\n%s\n\nファイル名と以下"
                       "のエラーコードをサポートまでご報告ください\n\n" VELMORA_CODE_LINE "\n\n"),
      ShiftJisFromUtf8(
          "データファイル読み込みエラー\n\n下記のデータファイルが見つかりません\n\n%s"
          "\n\nファイル名と以下のエラーコードをサポートまでご報告ください\n\n" VELMORA_CODE_LINE
          "\n\n"),
      ShiftJisFromUtf8("処理の続行が不可能なためプログラムを強制終了します"),
  };
  return texts;
}

#undef VELMORA_CANNOT_OPEN
#undef VELMORA_CODE_LINE

enum class EBoxStyle { Error, Question };

// Shows one box owned by the main window. The text is formatted whole: a long message or file
// name is never cut.
platform::MessageBoxAnswer ShowBox(const char* caption, EBoxStyle style, const std::string& text) {
  g_errorShown = true;
  platform::MessageBoxRequest request;
  request.owner = GetMainWindowHandle();
  request.caption = caption;
  request.text = text;
  if (style == EBoxStyle::Question) {
    request.buttons = platform::MessageBoxButtons::YesNo;
    request.icon = platform::MessageBoxIcon::Warning;
  } else {
    request.buttons = platform::MessageBoxButtons::Ok;
    request.icon = platform::MessageBoxIcon::Error;
  }
  return platform::MessageBoxes().Show(request);
}

[[noreturn]] void ThrowInternal() { throw CException_Internal(std::string()); }

// The end of a question answered No: repaint request, the must-end box, then the throw.
[[noreturn]] void Terminate(const char* caption) {
  InvalidateMainWindow();
  ShowBox(caption, EBoxStyle::Error, Texts().terminate);
  ThrowInternal();
}

// Asks a question that can be silenced for the rest of the run; returns the answer, setting the
// flag on Yes.
bool AskSilenceable(bool& silenced, const char* caption, const std::string& text) {
  bool yes = ShowBox(caption, EBoxStyle::Question, text) == platform::MessageBoxAnswer::Yes;
  if (yes) silenced = true;
  return yes;
}

constexpr const char* kLoadCaption = "Velmora! - Load Error";
constexpr const char* kLoopCaption = "Velmora! - InfiniteLoop Error";
constexpr const char* kSaveCaption = "Velmora! - Save Error";
constexpr const char* kDataCaption = "Velmora! - Data Error";

}  // namespace

void RaiseFatalError(int fileId, int line, unsigned code, const std::string& caption,
                     const std::string& message) {
  InvalidateMainWindow();
  std::string fullCaption = "Velmora! - " + caption;
  ShowBox(fullCaption.c_str(), EBoxStyle::Error,
          FormatString(Texts().fatal.c_str(), message.c_str(), fileId, line, code));
  ThrowInternal();
}

namespace {

// The load question with its text (a format taking file id, line and code).
void AskLoadQuestion(const std::string& format, int fileId, int line, unsigned code) {
  if (g_loadErrorsSilenced) return;
  std::string text = FormatString(format.c_str(), fileId, line, code);
  bool goOn = AskSilenceable(g_loadErrorsSilenced, kLoadCaption, text);
  // Closed by a stop signal, the question lets the game go on to the session's end the signal
  // asked for, which writes the player's data: ending here would lose what it holds.
  if (!goOn && platform::IsStopSignalled()) goOn = true;
  // Unattended, going on would run the game without its data and then save the player's files
  // from that run: whatever the answer, the program ends.
  if (!goOn || g_unattended) Terminate(kLoadCaption);
}

}  // namespace

void ReportLoadError(int fileId, int line, unsigned code) {
  AskLoadQuestion(Texts().loadQuestion, fileId, line, code);
}

void ReportPictureTooLarge(int fileId, int line, unsigned code) {
  AskLoadQuestion(Texts().pictureTooLarge, fileId, line, code);
}

void RaiseLoadError(int fileId, int line, unsigned code) {
  InvalidateMainWindow();
  ShowBox(kLoadCaption, EBoxStyle::Error,
          FormatString(Texts().loadFatal.c_str(), fileId, line, code));
  ThrowInternal();
}

void ReportEndlessLoop(int fileId, int line, unsigned code) {
  if (g_endlessLoopsSilenced) return;
  std::string text = FormatString(Texts().endlessLoop.c_str(), fileId, line, code);
  // Unattended, going on would run the loop for ever: whatever the answer, the program ends.
  if (!AskSilenceable(g_endlessLoopsSilenced, kLoopCaption, text) || g_unattended)
    Terminate(kLoopCaption);
}

namespace {

// The file as the OS names it, wherever the player's data lies (a folder given on the command
// line included), with the system's separators.
std::string ShownPathOf(const CFilePath& file) { return ShiftJisFromUtf8(OsPathOf(file)); }

}  // namespace

namespace {

// A failed save of file told with the text (formatted with the file's name and the code line),
// unless save errors are silenced.
void ReportFailedSave(const std::string& text, int fileId, int line, unsigned code,
                      const CFilePath& file, ESavedFile kind) {
  if (kind == ESavedFile::kPlayerData) {
    const std::string path = OsPathOf(file);
    if (std::find(g_unsavedFiles.begin(), g_unsavedFiles.end(), path) == g_unsavedFiles.end())
      g_unsavedFiles.push_back(path);
  }
  // Silenced, the failure shows no box. After a stop signal no box shows anyway and the report
  // goes to standard error alone, which the silence does not spare.
  if (g_saveErrorsSilenced && !platform::IsStopSignalled()) return;
  AskSilenceable(g_saveErrorsSilenced, kSaveCaption,
                 FormatString(text.c_str(), ShownPathOf(file).c_str(), fileId, line, code));
}

}  // namespace

void ReportSaveError(int fileId, int line, unsigned code, const CFilePath& file, ESavedFile kind) {
  ReportFailedSave(Texts().saveError, fileId, line, code, file, kind);
}

void ReportSaveTooLarge(int fileId, int line, const CFilePath& file) {
  ReportFailedSave(Texts().saveTooLarge, fileId, line, unsigned(EFBIG), file,
                   ESavedFile::kPlayerData);
}

void ForgetFailedSave(const CFilePath& file) {
  if (g_unsavedFiles.empty()) return;
  std::erase(g_unsavedFiles, OsPathOf(file));
}

void ReportDataError(int fileId, int line, unsigned code, const CFilePath& file) {
  // A file that is gone (a save deleted while its screen was open) is called missing, not
  // damaged.
  const bool present = PlainFileExists(file) || ArchiveMemberExists(file);
  ShowBox(kDataCaption, EBoxStyle::Error,
          FormatString((present ? Texts().dataError : Texts().dataMissing).c_str(),
                       ShownPathOf(file).c_str(), fileId, line, code));
}

std::string& FormatSystemError(std::string& out, unsigned code) {
  // strerrordesc_np is the locale-independent text, and null for a value the system does not know.
  const char* text = code <= 0x7FFFFFFFu ? strerrordesc_np(static_cast<int>(code)) : nullptr;
  out = text ? std::string(text) : FormatString("Unknown system error %u", code);
  return out;
}

void SilenceSaveErrors() { g_saveErrorsSilenced = true; }

void SetUnattended(bool unattended) { g_unattended = unattended; }

bool IsUnattended() { return g_unattended; }

bool HasShownErrorBox() { return g_errorShown; }

bool HasFailedToSave() { return !g_unsavedFiles.empty(); }

const std::string& GetFirstFailedSave() {
  static const std::string none;
  return g_unsavedFiles.empty() ? none : g_unsavedFiles.front();
}

void ResetErrorReportFlags() {
  g_errorShown = false;
  g_unsavedFiles.clear();
  g_saveErrorsSilenced = false;
  g_loadErrorsSilenced = false;
  g_endlessLoopsSilenced = false;
}
