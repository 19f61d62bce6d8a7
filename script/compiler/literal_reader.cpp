/*
 * Reads literals from a text and checks each against the type code of the variable it goes into.
 * ParseArgumentList drives the reader: it takes a literal from the shared token source, hands it
 * to ConvertArgument for the check and the store, then expects a comma before the next entry. All
 * reads advance the same tokenizer, so the order of calls must follow the order of the text.
 */
#include "script/compiler/literal_reader.h"

#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "foundation/file_system.h"
#include "script/values/script_errors.h"
#include "script/values/typed_literal.h"

namespace {

// Source-file id of the positional reader's errors, and their lines.
constexpr int kLiteralReaderFileId = 20517;
constexpr int kLineEmptyList = 45;
constexpr int kLineSeparator = 72;
constexpr int kLineListFailed = 90;
constexpr int kLineFileNotString = 170;
constexpr int kLineFileMissing = 164;
constexpr int kLineOptionalNotString = 198;
constexpr int kLineOptionalMissing = 191;

// The kind each of codes 2-8 requires, and the line of a literal of another kind.
struct CKindRule {
  int kind;
  int line;
};
constexpr CKindRule kKindRules[] = {
    {kKindBool, 104},  {kKindInt, 111},    {kKindFloat, 118},   {kKindPercent, 125},
    {kKindColor, 132}, {kKindString, 139}, {kKindCommand, 146},
};

}  // namespace

CLiteralReader::CLiteralReader(const char* text, int length) : m_tokenizer(text, length, true) {
  m_tokenizer.SetOperatorTable(m_operators);
}

// On another kind the caller's variable keeps its value, so a default set beforehand survives.
bool CLiteralReader::ReadBool(bool& out) {
  CVariant value;
  ParseTypedLiteral(m_tokenizer, value, false, false);
  if (value.GetKind() != kKindBool) return false;
  out = value.GetBool();
  return true;
}

bool CLiteralReader::ReadInt(int& out) {
  CVariant value;
  ParseTypedLiteral(m_tokenizer, value, false, false);
  if (value.GetKind() != kKindInt) return false;
  out = value.GetInt();
  return true;
}

bool CLiteralReader::AcceptSymbol(const std::string& symbol) {
  std::string token;
  return m_tokenizer.NextToken(token) == kTokenOperator && token == symbol;
}

void CLiteralReader::ConvertArgument(int code, void* out, const CVariant& value) {
  if (code >= kParamBool && code <= kParamCommand) {
    const CKindRule& rule = kKindRules[code - kParamBool];
    // Kinds must match exactly: an integer value under the float code is refused, not converted.
    if (value.GetKind() != rule.kind) RaiseScriptSyntaxError(kLiteralReaderFileId, rule.line);
  }
  if (code >= kParamBool && code <= kParamAny) {
    CCommandValue::ExtractParam(code, out, value);
    return;
  }
  if (code != kLiteralFile && code != kLiteralOptionalFile) return;
  const bool optional = code == kLiteralOptionalFile;
  if (value.GetKind() != kKindString) {
    RaiseScriptSyntaxError(kLiteralReaderFileId,
                           optional ? kLineOptionalNotString : kLineFileNotString);
  }
  CFilePath& file = *static_cast<CFilePath*>(out);
  // Only the optional code stops here; an empty string under kLiteralFile goes on to the path and
  // existence checks.
  if (optional && value.GetString().empty()) {
    file = CFilePath();
    return;
  }
  // The output is assigned before the check, so it already holds the resolved path when a load
  // error is raised.
  file = CFilePath(ResolvePath(m_basePath, value.GetString()));
  const int member = CheckArchiveMember(file);
  if (member != 0) {
    RaiseLoadError(kLiteralReaderFileId, optional ? kLineOptionalMissing : kLineFileMissing,
                   static_cast<unsigned>(member));
  }
}

void ParseArgumentList(CLiteralReader& reader, std::initializer_list<CLiteralArgument> arguments) {
  if (arguments.size() == 0) RaiseScriptSyntaxError(kLiteralReaderFileId, kLineEmptyList);
  try {
    size_t index = 0;
    for (const CLiteralArgument& argument : arguments) {
      CVariant value;
      ParseTypedLiteral(reader.GetSource(), value, false, false);
      reader.ConvertArgument(argument.GetCode(), argument.GetOut(), value);
      // Three entries need a comma after the first and second only; whatever follows the last
      // literal is left unread.
      if (++index < arguments.size() && reader.GetSource().ExpectSymbol(",") != 0) {
        RaiseScriptSyntaxError(kLiteralReaderFileId, kLineSeparator);
      }
    }
  } catch (const CException&) {
    RaiseScriptSyntaxError(kLiteralReaderFileId, kLineListFailed);
  }
}
