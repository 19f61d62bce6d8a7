#include "script/values/script_errors.h"

#include <string>

#include "foundation/error_dialogs.h"
#include "foundation/text_encoding.h"

void RaiseScriptInternalError(int fileId, int line) {
  static const std::string message = ShiftJisFromUtf8("内部で不正な処理を行いました");
  RaiseFatalError(fileId, line, 0, "Internal Error", message);
}

namespace {

const std::string& SyntaxErrorMessage() {
  static const std::string message = ShiftJisFromUtf8("スクリプト解析中に不正な処理を行いました");
  return message;
}

}  // namespace

void RaiseScriptSyntaxError(int fileId, int line) {
  RaiseFatalError(fileId, line, 0, "Sintax Error", SyntaxErrorMessage());
}

void RaiseScriptSyntaxError(int fileId, int line, const std::string& detail) {
  RaiseFatalError(fileId, line, 0, "Sintax Error", SyntaxErrorMessage() + "\n" + detail);
}
