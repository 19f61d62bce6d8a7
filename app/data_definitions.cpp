/*
 * Reads declarations such as `share int $a = 1;` into two tables of typed variables, one for each
 * keyword. Load empties both tables and walks the file with one tokenizer; the keyword picks the
 * table, and ParseDeclaration reads the rest, checks it and stores the variable. The first broken
 * rule raises an error and ends the load. DataDefinitions hands out one shared object, so a new
 * Load replaces the definitions for all of its users.
 */
#include "app/data_definitions.h"

#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/file_reader.h"
#include "script/compiler/script_compiler.h"
#include "script/values/named_value.h"
#include "script/values/operator_table.h"
#include "script/values/script_errors.h"
#include "script/values/token_source.h"
#include "script/values/tokenizer.h"

namespace {

// Source-file id and lines of this reader's reports.
constexpr int kFileId = 20409;
// Each check raises its own number, so a report tells which rule was broken. The numbers are fixed
// and do not follow the position of the code.
constexpr int kLineOpen = 52;
constexpr int kLineFileFailed = 70;
constexpr int kLineBadToken = 100;
constexpr int kLineUnknownKeyword = 116;
constexpr int kLineNotIdentifier = 121;
constexpr int kLineTypeName = 134;
constexpr int kLineDollar = 136;
constexpr int kLineName = 138;
constexpr int kLineEquals = 140;
constexpr int kLineNoValue = 144;
constexpr int kLineSemicolon = 146;
constexpr int kLineUnknownType = 151;
constexpr int kLineVoid = 153;
constexpr int kLineTypeMismatch = 157;
constexpr int kLineDeclaredShare = 161;
constexpr int kLineDeclaredPlay = 163;

// "void" is listed although no variable may have it, so that it is reported apart from an unknown
// type name.
constexpr CNamedValue kDeclarationTypes[] = {
    {"bool", kKindBool},       {"int", kKindInt},         {"float", kKindFloat},
    {"percent", kKindPercent}, {"color", kKindColor},     {"string", kKindString},
    {"command", kKindCommand}, {"variant", kKindVariant}, {"void", kKindVoid},
};

// Reads one declaration after its keyword and stores it in `table`.
void ParseDeclaration(CTokenSource& source, CScriptCompiler& compiler, CVariableMap& table,
                      const CVariableMap& share, const CVariableMap& play) {
  std::string typeName;
  if (source.ReadIdentifier(typeName) != kTokenSuccess)
    RaiseScriptSyntaxError(kFileId, kLineTypeName);
  if (source.ExpectSymbol("$") != kTokenSuccess) RaiseScriptSyntaxError(kFileId, kLineDollar);
  std::string name;
  if (source.ReadIdentifier(name) != kTokenSuccess) RaiseScriptSyntaxError(kFileId, kLineName);
  if (source.ExpectSymbol("=") != kTokenSuccess) RaiseScriptSyntaxError(kFileId, kLineEquals);
  CVariant value;
  compiler.ParseConstant(source, value);
  // An unknown kind after ParseConstant means that no constant was found behind the "=".
  if (value.GetKind() == kKindUnknown) RaiseScriptSyntaxError(kFileId, kLineNoValue);
  if (source.ExpectSymbol(";") != kTokenSuccess) RaiseScriptSyntaxError(kFileId, kLineSemicolon);

  // The type name is looked up only after the ";", so `foo $a 1;` is reported for its missing "="
  // and not for its type.
  const int kind = ScriptTypeFromName(typeName);
  if (kind == kKindUnknown) RaiseScriptSyntaxError(kFileId, kLineUnknownType);
  if (kind == kKindVoid) RaiseScriptSyntaxError(kFileId, kLineVoid);
  const CScriptType declared(kind);
  // Nothing is converted here: the constant must have exactly the declared type, and only a
  // variant takes whatever kind it is given.
  if (kind != kKindVariant && declared != value.GetType())
    RaiseScriptSyntaxError(kFileId, kLineTypeMismatch);
  // Both tables are searched whichever one is being filled, so a name is unique across them: `play
  // int $a = 2;` is refused after `share int $a = 1;`.
  if (share.Contains(name)) RaiseScriptSyntaxError(kFileId, kLineDeclaredShare);
  if (play.Contains(name)) RaiseScriptSyntaxError(kFileId, kLineDeclaredPlay);
  table.SetVariable(name, CVariable(declared, value));
}

}  // namespace

int ScriptTypeFromName(const std::string& name) {
  return FindNamedWord(kDeclarationTypes, name).value_or(kKindUnknown);
}

void CDataDefinitions::Clear() {
  m_share = CVariableMap();
  m_play = CVariableMap();
}

// The tables are emptied before the file is opened, so a file that cannot be opened leaves both
// empty, while a later error leaves the declarations stored up to that point.
void CDataDefinitions::Load(const CFilePath& file) {
  Clear();
  CFileReader reader;
  const int opened = reader.Open(file, false);
  if (opened != 0) RaiseLoadError(kFileId, kLineOpen, static_cast<unsigned>(opened));

  try {
    CTokenizer tokens(reader.GetData(), static_cast<int>(reader.GetSize()), true);
    COperatorTable operators;
    tokens.SetOperatorTable(operators);
    CScriptCompiler compiler(nullptr, nullptr, 0);
    for (;;) {
      std::string word;
      const int read = tokens.NextToken(word);
      // The end of the text is accepted only between declarations; inside one it fails the next
      // check of ParseDeclaration.
      if (read == kTokenEnd) break;
      if (IsReaderFailure(read)) RaiseScriptSyntaxError(kFileId, kLineBadToken);
      if (read != kTokenIdentifier) RaiseScriptSyntaxError(kFileId, kLineNotIdentifier);
      CVariableMap* table = word == "share" ? &m_share : word == "play" ? &m_play : nullptr;
      // The raise must not return, because the next line dereferences `table`.
      if (table == nullptr) RaiseScriptSyntaxError(kFileId, kLineUnknownKeyword);
      ParseDeclaration(tokens, compiler, *table, m_share, m_play);
    }
  } catch (const CException&) {
    // The caller gets this error for the file as a whole in place of the one raised inside the
    // loop. A failed open lies outside the try and keeps its own report.
    RaiseScriptError(kFileId, kLineFileFailed, std::string());
  }
}

CDataDefinitions& DataDefinitions() {
  static CDataDefinitions* definitions = new CDataDefinitions;  // lives until the process ends
  return *definitions;
}
