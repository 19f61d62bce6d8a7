/*
 * Puts together the text of each fatal script report and hands it to RaiseFatalError with the
 * caller's file id and line. The fixed messages are converted from UTF-8 to Shift-JIS on first use
 * and kept in function-local statics, so later reports reuse them. A detail is appended byte for
 * byte, without conversion, and so must already be Shift-JIS.
 */
#include "script/values/script_errors.h"

#include <string>

#include "foundation/error_dialogs.h"
#include "foundation/text_encoding.h"

namespace {

const std::string& InternalErrorMessage() {
  static const std::string message = ShiftJisFromUtf8("内部で不正な処理を行いました");
  return message;
}

const std::string& ScriptErrorMessage() {
  static const std::string message = ShiftJisFromUtf8("スクリプト処理中に不正な処理を行いました");
  return message;
}

// The message, and the detail on a line of its own when there is one.
std::string WithDetail(const std::string& message, const std::string& detail) {
  // An empty detail adds no line break, so the box then shows the same text as the overload
  // without a detail.
  return detail.empty() ? message : message + "\n" + detail;
}

const std::string& SyntaxErrorMessage() {
  static const std::string message = ShiftJisFromUtf8("スクリプト解析中に不正な処理を行いました");
  return message;
}

}  // namespace

void RaiseScriptInternalError(int fileId, int line) {
  RaiseFatalError(fileId, line, 0, "Internal Error", InternalErrorMessage());
}

void RaiseScriptInternalError(int fileId, int line, const std::string& detail) {
  RaiseFatalError(fileId, line, 0, "Internal Error", WithDetail(InternalErrorMessage(), detail));
}

void RaiseScriptSyntaxError(int fileId, int line) {
  RaiseFatalError(fileId, line, 0, "Sintax Error", SyntaxErrorMessage());
}

void RaiseScriptSyntaxError(int fileId, int line, const std::string& detail) {
  RaiseFatalError(fileId, line, 0, "Sintax Error", WithDetail(SyntaxErrorMessage(), detail));
}

void RaiseScriptError(int fileId, int line, const std::string& detail) {
  RaiseFatalError(fileId, line, 0, "Script Error", WithDetail(ScriptErrorMessage(), detail));
}
