// Small reading operations every compile step shares: expressions, conditions, constants and
// file paths; variable declarations (module, class and struct variables, and local declaration
// statements); and the checks of decor names and sound channel names given as parameter values.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/sjis_string.h"
#include "script/compiler/scope_instructions.h"
#include "script/compiler/script_compiler.h"
#include "script/values/eval_context.h"
#include "script/values/script_errors.h"
#include "script/values/token_source.h"

namespace {

// The lines of these operations' errors.
constexpr int kLineNameEmpty = 19;
constexpr int kLineNameLeadByteLast = 32;
constexpr int kLineNameComma = 43;
constexpr int kLineNameStar = 47;
constexpr int kLineNameBlank = 51;
constexpr int kLineNameTab = 55;
constexpr int kLineNameLineEnd = 59;
constexpr int kLineNameOther = 63;
constexpr int kLineListLeadByteLast = 89;
constexpr int kLineListBlank = 100;
constexpr int kLineListTab = 104;
constexpr int kLineListLineEnd = 108;
constexpr int kLineListOther = 112;
constexpr int kLineChannelBlank = 122;
constexpr int kLineChannelComma = 124;
constexpr int kLineChannelWildcard = 128;
constexpr int kLineChannelPrefix = 136;
constexpr int kLineChannelNumber = 141;
constexpr int kLineChannelListBlank = 157;
constexpr int kLineChannelListPrefix = 172;
constexpr int kLineChannelListDigit = 178;
constexpr int kLinePathMalformed = 193;
constexpr int kLinePathMissing = 195;
constexpr int kLineConstantMissing = 231;
constexpr int kLineConstantVariable = 233;
constexpr int kLineConstantNoValue = 240;
constexpr int kLineExpressionMissing = 265;
constexpr int kLineConditionOpen = 273;
constexpr int kLineConditionNotBool = 278;
constexpr int kLineConditionClose = 288;
constexpr int kLineDeclaratorDollar = 296;
constexpr int kLineDeclaratorName = 298;
constexpr int kLineDeclaratorEnd = 323;
constexpr int kLineVariableVoid = 338;
constexpr int kLineVariableTwice = 340;
constexpr int kLineVariableValueType = 348;
constexpr int kLineVariableStructMissing = 356;
constexpr int kLineLocalVoid = 381;
constexpr int kLineLocalTwice = 383;
constexpr int kLineLocalValueType = 387;
constexpr int kLineIndexString = 595;
constexpr int kLineIndexKind = 602;

// Plain ranges instead of the C library's tests, so the answer does not depend on the locale.
bool IsAsciiAlphanumeric(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsOneOf(unsigned char c, const char* bytes) {
  // strchr also finds the terminating zero of its string, so without the first test a zero byte
  // would count as a member of every set.
  return c != 0 && std::strchr(bytes, c) != nullptr;
}

// How one byte of a name fares in a name check: allowed, or refused with a line.
struct CByteRule {
  // A set of single bytes, not a sequence: "\r\n" matches either byte on its own.
  const char* bytes;
  int line;
};

// Walks the Shift-JIS text: letters, digits and double-byte characters pass, as do the allowed
// bytes; a lead byte in the last place is refused with leadByteLine, each byte of a rule with its
// line, and every other byte with otherLine.
void CheckNameBytes(const std::string& text, const char* allowed,
                    std::initializer_list<CByteRule> refused, int leadByteLine, int otherLine) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsSjisLeadByte(c)) {
      if (i + 1 == text.size()) RaiseScriptSyntaxError(kCompilerParsingFileId, leadByteLine);
      // Skips the second byte of the character unchecked. It can have the value of an ASCII
      // character: in the pair 0x83 0x5C the second byte equals a backslash and would be refused
      // if it were looked at alone.
      ++i;
      continue;
    }
    if (IsAsciiAlphanumeric(c) || IsOneOf(c, allowed)) continue;
    // Reached only by bytes that are not allowed, so a byte listed in both places passes. The
    // rules merely choose a more exact error line; no byte gets through from here.
    for (const CByteRule& rule : refused) {
      if (IsOneOf(c, rule.bytes)) RaiseScriptSyntaxError(kCompilerParsingFileId, rule.line);
    }
    RaiseScriptSyntaxError(kCompilerParsingFileId, otherLine);
  }
}

// The sound channel groups, in the order their prefixes are tried.
constexpr const char* kChannelGroups[] = {"BGM", "SE", "VOICE", "SYSTEM"};
// Compared with the whole text, so "BGM*" is a wildcard and "BGM1*" is not.
constexpr const char* kChannelWildcards[] = {"*", "BGM*", "SE*", "VOICE*", "SYSTEM*"};

bool IsChannelWildcard(const std::string& text) {
  for (const char* wildcard : kChannelWildcards) {
    if (text == wildcard) return true;
  }
  return false;
}

// The length of the group prefix the text begins with, or 0.
size_t ChannelPrefixLength(const std::string& text) {
  for (const char* group : kChannelGroups) {
    const std::string prefix = group;
    // Case counts: "SE12" gives 2, "VOICE3" gives 5 and "bgm1" gives 0. No group name begins with
    // another, so the order of the table does not change the answer. A text shorter than the
    // prefix simply compares unequal.
    if (text.compare(0, prefix.size(), prefix) == 0) return prefix.size();
  }
  return 0;
}

}  // namespace

// ---- Expressions and values ----

void CScriptCompiler::ParseExpression(CTokenSource& source, CExpression& out) {
  // The compiler serves the context both as variable lookup and as function lookup, so names
  // resolve through the Find methods and IsFunction. The expression is compiled but not evaluated;
  // one without a root means that nothing was there to read.
  CEvalContext context(this, this);
  context.CompileExpression(out, source, 0);
  if (out.GetRoot() == nullptr)
    RaiseScriptSyntaxError(kCompilerParsingFileId, kLineExpressionMissing);
}

// Reads the parentheses as well as the expression and leaves the source just after the closing
// one.
void CScriptCompiler::ParseCondition(CTokenSource& source, CExpression& out) {
  if (source.ExpectSymbol("(") != 0)
    RaiseScriptSyntaxError(kCompilerParsingFileId, kLineConditionOpen);
  ParseExpression(source, out);
  // Conditions are comparisons: no int or other kind converts to bool here.
  if (!out.GetResultType().IsKind(kKindBool))
    RaiseScriptSyntaxError(kCompilerParsingFileId, kLineConditionNotBool);
  if (source.ExpectSymbol(")") != 0)
    RaiseScriptSyntaxError(kCompilerParsingFileId, kLineConditionClose);
}

void CScriptCompiler::ParseConstant(CTokenSource& source, CVariant& out) {
  // No variable lookup: a constant cannot name a variable.
  CEvalContext context(nullptr, this);
  // Only a local: the caller gets the value, not the expression. The checks run from the outside
  // in: something was read, it is constant, and it yields a value.
  CExpression expression;
  context.CompileExpression(expression, source, 0);
  if (expression.GetRoot() == nullptr)
    RaiseScriptSyntaxError(kCompilerParsingFileId, kLineConstantMissing);
  if (!expression.IsConstant())
    RaiseScriptSyntaxError(kCompilerParsingFileId, kLineConstantVariable);
  CVariant value;
  context.Evaluate(value, expression);
  if (value.GetKind() == kKindUnknown)
    RaiseScriptSyntaxError(kCompilerParsingFileId, kLineConstantNoValue);
  // The last step, so out is left as it was when any check above fails.
  out.Swap(value);
}

// Unlike ParseConstant, this hands over the variable lookup and checks nothing itself. The caller
// has to test the type of what comes back.
CVariant CScriptCompiler::EvaluateConstant(const CExpression& expression) {
  CEvalContext context(this, this);
  CVariant value;
  context.Evaluate(value, expression);
  return value;
}

void CScriptCompiler::ParseFilePath(CTokenSource& source, CFilePath& out) {
  std::string name;
  const int result = source.ReadString(name);
  // A malformed string has its own error line; every other result but success counts as a missing
  // path.
  if (result == kTokenMalformed) RaiseScriptSyntaxError(kCompilerParsingFileId, kLinePathMalformed);
  if (result != kTokenSuccess) RaiseScriptSyntaxError(kCompilerParsingFileId, kLinePathMissing);
  // Resolved from the current directory, which "base_path" can move. Whether the file exists is
  // not looked at here.
  out = CFilePath(ResolvePath(m_currentDirectory, name));
}

// Accepts an int, or the exact string "Invalid" as the way to say "no index". Valid and index are
// either both set or, when an error is raised, both left alone; index is 0 when valid is false.
void CScriptCompiler::ParseIndexOrInvalid(const CVariant& value, bool& valid, int& index) {
  if (value.GetKind() == kKindInt) {
    valid = true;
    index = value.GetInt();
  } else if (value.GetKind() == kKindString) {
    if (value.GetString() != "Invalid")
      RaiseScriptSyntaxError(kCompilerParsingFileId, kLineIndexString);
    valid = false;
    index = 0;
  } else {
    RaiseScriptSyntaxError(kCompilerParsingFileId, kLineIndexKind);
  }
}

// ---- Declarations ----

void CScriptCompiler::ParseDeclarator(CTokenSource& source, CScriptType& type, std::string& name,
                                      CExpression& initial) {
  // Reads all that follows the type, as in "$x = 3;", up to and including the semicolon. The type
  // is both input and output, since the array suffix may change it.
  if (source.ExpectSymbol("$") != 0)
    RaiseScriptSyntaxError(kCompilerParsingFileId, kLineDeclaratorDollar);
  if (IsReaderFailure(source.ReadIdentifier(name)))
    RaiseScriptSyntaxError(kCompilerParsingFileId, kLineDeclaratorName);
  ParseArraySuffix(source, type);
  // This only looks ahead, so the "=" still has to be skipped. Without one, initial keeps no root,
  // which is how both callers see that no value was given.
  if (NextIsOperator(source, "=")) {
    source.SkipToken();
    ParseExpression(source, initial);
  }
  if (source.ExpectSymbol(";") != 0)
    RaiseScriptSyntaxError(kCompilerParsingFileId, kLineDeclaratorEnd);
}

// Declares a variable whose value is fixed during the compile. It is entered in the map only after
// all checks, so its own initial expression cannot find it there.
void CScriptCompiler::ParseVariableDeclaration(CTokenSource& source, const CScriptType& declared,
                                               CVariableMap& variables) {
  // A copy, because ParseDeclarator may change the type and the caller's must stay as it was.
  CScriptType type = declared;
  std::string name;
  CExpression initial;
  ParseDeclarator(source, type, name, initial);
  if (type.GetKind() == kKindVoid)
    RaiseScriptSyntaxError(kCompilerParsingFileId, kLineVariableVoid);
  // Only the map passed in is searched, so a class variable may bear the name of a global;
  // FindVariableBeyondLocals then finds the class's first.
  if (variables.Contains(name)) RaiseScriptSyntaxError(kCompilerParsingFileId, kLineVariableTwice);

  if (initial.GetRoot() != nullptr) {
    const CVariant value = EvaluateConstant(initial);
    // Tested on the value itself, which is already known here. ParseLocalDeclaration has only the
    // expression's type to go by.
    if (!IsTypeAssignable(type, value.GetType()))
      RaiseScriptSyntaxError(kCompilerParsingFileId, kLineVariableValueType);
    variables.SetVariable(name, CVariable(type, value));
  } else {
    const CStructScope* structScope = nullptr;
    if (type.GetKind() == kKindStruct) {
      // The default of a struct variable is built from its declaration, so the struct must already
      // be in the module. A compile without a module ends in the same error.
      structScope = m_module != nullptr ? m_module->FindStruct(type.GetClassName()) : nullptr;
      if (structScope == nullptr)
        RaiseScriptInternalError(kCompilerParsingFileId, kLineVariableStructMissing);
    }
    variables.SetVariable(name, MakeDefaultVariable(type, structScope));
  }
}

// Unlike ParseVariableDeclaration, this evaluates nothing: it checks types now and appends an
// instruction that carries the initial expression into the target block.
void CScriptCompiler::ParseLocalDeclaration(CTokenSource& source, const CScriptType& declared,
                                            CCodeBlock& target) {
  CScriptType type = declared;
  std::string name;
  CExpression initial;
  ParseDeclarator(source, type, name, initial);
  if (type.GetKind() == kKindVoid) RaiseScriptSyntaxError(kCompilerParsingFileId, kLineLocalVoid);
  // An outer block's name may be declared again and hides it; the same block's may not.
  if (m_scopes.IsDeclaredInBlock(name))
    RaiseScriptSyntaxError(kCompilerParsingFileId, kLineLocalTwice);
  if (initial.GetRoot() != nullptr && !IsTypeAssignable(type, initial.GetResultType())) {
    RaiseScriptSyntaxError(kCompilerParsingFileId, kLineLocalValueType);
  }
  // Declared only after the initial expression was parsed. In an inner block, "$n = $n + 1;"
  // therefore reads the outer $n on the right, and statements after it find the new one.
  m_scopes.DeclareVariable(name, CVariable(type));
  target.Append(std::make_unique<CDeclareVariableInstruction>(name, type, initial));
}

// ---- Parameter checks ----

void CScriptCompiler::ValidateDecorName(const std::string& text) {
  // Checks one plain name: "bg/room_1" passes, while a comma or a star is refused, as either would
  // belong to a list or pattern. The empty name needs its own test, since CheckNameBytes has no
  // bytes to refuse in it.
  if (text.empty()) RaiseScriptSyntaxError(kCompilerParsingFileId, kLineNameEmpty);
  CheckNameBytes(text, "./_",
                 {{",", kLineNameComma},
                  {"*", kLineNameStar},
                  {" ", kLineNameBlank},
                  {"\t", kLineNameTab},
                  {"\r\n", kLineNameLineEnd}},
                 kLineNameLeadByteLast, kLineNameOther);
}

// Checks each item between commas. Stars are allowed here, so "bg*,chr/a_1" passes. There is no
// rule for commas, as the split has used them up, and an empty item passes.
void CScriptCompiler::ValidateDecorNameList(const std::string& text) {
  std::vector<std::string> items;
  SplitString(',', text, items);
  for (const std::string& item : items) {
    CheckNameBytes(item, "*./_",
                   {{" ", kLineListBlank}, {"\t", kLineListTab}, {"\r\n", kLineListLineEnd}},
                   kLineListLeadByteLast, kLineListOther);
  }
}

// Accepts one channel, a group followed by a number, such as "BGM1". Wildcards are tested before
// the prefix so that "SE*" is refused as a wildcard and not for a bad number.
void CScriptCompiler::ValidateSoundChannel(const std::string& text) {
  // The result is a position, with 0 for a match at the very start, hence the comparison with zero
  // rather than a plain truth test.
  if (FindCharSjis(text, ' ') >= 0)
    RaiseScriptSyntaxError(kCompilerParsingFileId, kLineChannelBlank);
  if (FindCharSjis(text, ',') >= 0)
    RaiseScriptSyntaxError(kCompilerParsingFileId, kLineChannelComma);
  if (IsChannelWildcard(text)) RaiseScriptSyntaxError(kCompilerParsingFileId, kLineChannelWildcard);
  const size_t prefix = ChannelPrefixLength(text);
  if (prefix == 0) RaiseScriptSyntaxError(kCompilerParsingFileId, kLineChannelPrefix);
  // Wanted only because the parse needs somewhere to write; the check uses its success and drops
  // the number.
  int number = 0;
  if (!ParseUnsignedInt(text.substr(prefix), &number))
    RaiseScriptSyntaxError(kCompilerParsingFileId, kLineChannelNumber);
}

// Like ValidateSoundChannel for each item, except that wildcards are welcome: "BGM1,SE*" passes.
// The first bad item raises the error and ends the check.
void CScriptCompiler::ValidateSoundChannelList(const std::string& text) {
  std::vector<std::string> items;
  SplitString(',', text, items);
  for (const std::string& item : items) {
    if (FindCharSjis(item, ' ') >= 0)
      RaiseScriptSyntaxError(kCompilerParsingFileId, kLineChannelListBlank);
    if (IsChannelWildcard(item)) continue;
    // Every other item names one channel, as a single channel must: a group prefix and a
    // number without leading zeros, so that the run time never meets a bare prefix or "BGM01".
    const size_t prefix = ChannelPrefixLength(item);
    if (prefix == 0) RaiseScriptSyntaxError(kCompilerParsingFileId, kLineChannelListPrefix);
    int number = 0;
    if (!ParseUnsignedInt(item.substr(prefix), &number))
      RaiseScriptSyntaxError(kCompilerParsingFileId, kLineChannelListDigit);
  }
}
