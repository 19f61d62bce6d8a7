// The definitions of a script file (type names, motions and methods, functions, classes and
// structs) and the block machinery every statement compiler uses: nested variable scopes and
// the statement marks of motions.

#include <list>
#include <memory>
#include <optional>
#include <string>

#include "script/compiler/scope_instructions.h"
#include "script/compiler/script_compiler.h"
#include "script/values/named_value.h"
#include "script/values/script_errors.h"
#include "script/values/token_source.h"

namespace {

// The lines of the definition and block errors.
constexpr int kLineElementNotIdentifier = 311;
constexpr int kLineElementUnknown = 314;
constexpr int kLineTypeTooDeep = 318;
constexpr int kLineVectorElements = 335;
constexpr int kLineListElements = 339;
constexpr int kLineSetElements = 343;
constexpr int kLineMapElements = 347;
constexpr int kLineScalarElements = 351;
constexpr int kLineArrayClose = 381;
constexpr int kLineClassName = 591;
constexpr int kLineClassTwice = 593;
constexpr int kLineClassOpen = 597;
constexpr int kLineClassEnd = 611;
constexpr int kLineClassUnreadable = 615;
constexpr int kLineClassOperator = 622;
constexpr int kLineMethodName = 631;
constexpr int kLineClassMemberType = 657;
constexpr int kLineClassToken = 662;
constexpr int kLineStructName = 688;
constexpr int kLineStructTwice = 690;
constexpr int kLineStructBaseName = 707;
constexpr int kLineStructBaseUnknown = 710;
constexpr int kLineStructOpen = 717;
constexpr int kLineStructEnd = 726;
constexpr int kLineStructUnreadable = 730;
constexpr int kLineStructOperator = 737;
constexpr int kLineStructMemberType = 751;
constexpr int kLineStructToken = 756;
constexpr int kLineMotionName = 791;
constexpr int kLineMotionTwice = 793;
constexpr int kLineMotionOpen = 809;
constexpr int kLineRoutineTooLong = 822;
constexpr int kLineFunctionType = 838;
constexpr int kLineFunctionTypeUnknown = 841;
constexpr int kLineFunctionName = 847;
constexpr int kLineFunctionTwice = 849;
constexpr int kLineFunctionOpen = 876;
constexpr int kLineVoidReturnsValue = 906;
constexpr int kLineNoReturnValue = 911;
constexpr int kLinePlainReturn = 913;
constexpr int kLineBlocksTooDeep = 944;
constexpr int kLineBlockEnd = 950;
constexpr int kLineBodyEnd = 1052;
constexpr int kLineSemicolon = 1091;

// Type names in the order they are tried.
constexpr CNamedValue kTypeNames[] = {
    {"int", kKindInt},         {"float", kKindFloat},     {"percent", kKindPercent},
    {"bool", kKindBool},       {"string", kKindString},   {"color", kKindColor},
    {"command", kKindCommand}, {"variant", kKindVariant}, {"void", kKindVoid},
    {"vector", kKindVector},   {"list", kKindList},       {"set", kKindSet},
    {"map", kKindMap},
};

// How many element types a kind takes, and the line that refuses another count.
struct CElementRule {
  int kind;
  int count;
  int line;
};
// A kind without a row here takes no elements at all, structs included. So `map<int>` is refused
// with the map line, as it has one element instead of two, and `int<int>` with the scalar line.
constexpr CElementRule kElementRules[] = {
    {kKindVector, 1, kLineVectorElements},
    {kKindList, 1, kLineListElements},
    {kKindSet, 1, kLineSetElements},
    {kKindMap, 2, kLineMapElements},
};

// Class-body words that begin no member, each with the line that refuses it.
constexpr CNamedValue kClassRefusedWords[] = {
    {"motion", 643}, {"class", 644}, {"struct", 645}, {"if", 646},
    {"while", 647},  {"for", 648},   {"call", 649},   {"select", 650},
};

}  // namespace

// Looks without consuming, so a caller that finds its symbol still has to skip it.
bool NextIsOperator(CTokenSource& source, const char* symbol) {
  return source.NextIs(kTokenOperator, symbol);
}

bool NextIsIdentifier(CTokenSource& source, const char* word) {
  return source.NextIs(kTokenIdentifier, word);
}

// ---- Types ----

int CScriptCompiler::GetTypeKind(const std::string& name) const {
  // Built-in names are tried first, so a struct that shares one of them cannot be reached as a
  // type by that name. Without a current module only the built-in names are known.
  if (const std::optional<int> kind = FindNamedWord(kTypeNames, name)) return *kind;
  if (m_module != nullptr && m_module->FindStruct(name) != nullptr) return kKindStruct;
  return kKindUnknown;
}

// Builds a type from a name the caller has read, together with the `<...>` list behind it. An
// unknown name returns before anything is consumed; CompileStatement depends on that, since it
// then reads the same line as an expression or a command. Pass consume as true only when the name
// was merely peeked at.
CScriptType CScriptCompiler::ParseType(CTokenSource& source, const std::string& name,
                                       bool consume) {
  CScriptType type(GetTypeKind(name));
  if (type.GetKind() == kKindUnknown) return type;
  if (consume) source.SkipToken();
  // All structs share one kind, so the name is what tells one struct type from another.
  if (type.GetKind() == kKindStruct) type.SetClassName(name);

  if (NextIsOperator(source, "<")) {
    source.SkipToken();
    // The depth is a member because the nesting happens through recursion. In `list<list<int> >`
    // the outer list adds one, the inner list adds another, and int adds none as it opens no
    // bracket. Each level gives its count back after its ">", so types that stand side by side do
    // not add up.
    if (++m_typeDepth > kMaxNestingDepth)
      RaiseScriptSyntaxError(kCompilerFilesFileId, kLineTypeTooDeep);
    // An element is read before the first look for ">", so an empty `<>` is refused.
    for (;;) {
      std::string elementName;
      if (source.NextToken(elementName) != kTokenIdentifier)
        RaiseScriptSyntaxError(kCompilerFilesFileId, kLineElementNotIdentifier);
      const CScriptType element = ParseType(source, elementName, false);
      if (element.GetKind() == kKindUnknown)
        RaiseScriptSyntaxError(kCompilerFilesFileId, kLineElementUnknown);
      type.AddElementType(element);
      if (NextIsOperator(source, ">")) break;
      // Elements need no comma between them: a missing one is not reported.
      source.ExpectSymbol(",");
    }
    source.SkipToken();
    --m_typeDepth;
  }

  // The count is checked even when no "<" followed. A bare `list` therefore has 0 elements where 1
  // is wanted and is refused with the list line, while a bare `int` passes with 0 of 0.
  int wanted = 0;
  int line = kLineScalarElements;
  for (const CElementRule& rule : kElementRules) {
    if (rule.kind == type.GetKind()) {
      wanted = rule.count;
      line = rule.line;
    }
  }
  if (type.GetElementCount() != wanted) RaiseScriptSyntaxError(kCompilerFilesFileId, line);
  return type;
}

// Each `[]` wraps the type built so far in one more vector. For `int $a[][]` the first turn makes
// a vector of int and the second a vector of that. The suffixes are counted on their own, apart
// from m_typeDepth, against the same limit.
void CScriptCompiler::ParseArraySuffix(CTokenSource& source, CScriptType& type) {
  int suffixes = 0;
  while (NextIsOperator(source, "[")) {
    source.SkipToken();
    if (++suffixes > kMaxNestingDepth)
      RaiseScriptSyntaxError(kCompilerFilesFileId, kLineTypeTooDeep);
    CScriptType vector(kKindVector);
    vector.AddElementType(type);
    type = vector;
    if (source.ExpectSymbol("]") != 0)
      RaiseScriptSyntaxError(kCompilerFilesFileId, kLineArrayClose);
  }
}

// ---- Routines ----

void CScriptCompiler::ParseMotion(CTokenSource& source, CModuleScope& scope) {
  // The keyword is already consumed when this runs. Methods and constructors are compiled here as
  // well: ParseClass sets m_context beforehand, and that alone makes their bodies accept other
  // statements.
  std::string name;
  if (IsReaderFailure(source.ReadIdentifier(name)))
    RaiseScriptSyntaxError(kCompilerFilesFileId, kLineMotionName);
  if (scope.HasMethod(name)) RaiseScriptSyntaxError(kCompilerFilesFileId, kLineMotionTwice);
  // The scope takes the block over, and everything below fills it through the pointer that
  // SetMethod returns.
  CCodeBlock& block = *scope.SetMethod(name, std::make_unique<CCodeBlock>());
  // MarkPosition stamps this name into every statement mark, so it has to be set before the body
  // is compiled.
  m_routineName = name;

  // Two frames open side by side: the one in m_scopes holds the names during compilation, and the
  // instruction is its counterpart in the compiled routine. The parameters come after both so that
  // they belong to this frame, and both are closed again behind the body.
  m_scopes.PushFrame();
  block.Append(std::make_unique<CScopeInstruction>(kScopePushFrame, 0));
  ParseMotionParameters(source, block);
  if (source.ExpectSymbol("{") != 0) RaiseScriptSyntaxError(kCompilerFilesFileId, kLineMotionOpen);
  // Statement numbers start at 0 in every routine. With no statement marked as open, the
  // EndStatement at the start of ParseBody does nothing, so it cannot add a leave mark for a
  // statement that never began.
  m_blockDepth = 0;
  m_statementCounter = 0;
  m_statementOpen = false;
  ParseBody(source, block);
  // ParseBody finishes by beginning a new statement. No statement follows the body, so its enter
  // mark, if marks are emitted, is taken off again before the frame is closed.
  const CInstructionRoot* last = block.GetLastInstruction();
  if (last != nullptr && last->GetKind() == kKindEnterStatement) block.RemoveLast();
  block.Append(std::make_unique<CScopeInstruction>(kScopePopFrame, 0));
  m_scopes.PopFrame();

  // A script thread addresses the entries of the routines it runs with 16-bit positions.
  if (block.GetInstructionCount() > kMaxThreadRoutineEntries) {
    RaiseScriptSyntaxError(kCompilerFilesFileId, kLineRoutineTooLong,
                           name + ": " + std::to_string(block.GetInstructionCount()) + " > " +
                               std::to_string(kMaxThreadRoutineEntries));
  }
  // Both belong to a single routine and must not carry over into the next one.
  m_routineName.clear();
  m_labelNames.clear();
}

void CScriptCompiler::ParseMotionParameters(CTokenSource& source, CCodeBlock& block) {
  std::list<CRoutineDefaultParameter> parameters;
  ParseRoutineParameters(source, parameters);
  // Each parameter is entered twice with the same value: in m_scopes, where the body finds its
  // name while compiling, and in the block, which keeps it with the compiled routine.
  for (const CRoutineDefaultParameter& parameter : parameters) {
    m_scopes.DeclareVariable(parameter.name, parameter.value);
    block.AddParameter(parameter.name, parameter.value);
  }
}

// Reads the result type, the name, the parameters and the body, in that order. The result type is
// kept in a member so that it is still at hand after the body, when the return instructions are
// checked against it.
void CScriptCompiler::ParseFunction(CTokenSource& source, CModuleScope& scope) {
  std::string typeName;
  if (IsReaderFailure(source.ReadIdentifier(typeName)))
    RaiseScriptSyntaxError(kCompilerFilesFileId, kLineFunctionType);
  m_functionResultType = ParseType(source, typeName, false);
  if (m_functionResultType.GetKind() == kKindUnknown)
    RaiseScriptSyntaxError(kCompilerFilesFileId, kLineFunctionTypeUnknown);
  std::string name;
  if (IsReaderFailure(source.ReadIdentifier(name)))
    RaiseScriptSyntaxError(kCompilerFilesFileId, kLineFunctionName);
  if (scope.FindFunction(name) != nullptr)
    RaiseScriptSyntaxError(kCompilerFilesFileId, kLineFunctionTwice);
  CCodeBlock& block = *scope.SetFunction(name, std::make_unique<CCodeBlock>());
  block.SetResultType(m_functionResultType);

  m_scopes.PushFrame();
  block.Append(std::make_unique<CScopeInstruction>(kScopePushFrame, 0));
  std::list<CRoutineParameter> parameters;
  ParseFunctionParameters(source, parameters);
  // Function parameters have no defaults, so each variable is made from its type alone.
  for (const CRoutineParameter& parameter : parameters) {
    const CVariable variable(parameter.type);
    m_scopes.DeclareVariable(parameter.name, variable);
    block.AddParameter(parameter.name, variable);
  }
  if (source.ExpectSymbol("{") != 0)
    RaiseScriptSyntaxError(kCompilerFilesFileId, kLineFunctionOpen);
  m_blockDepth = 0;
  m_statementCounter = 0;
  m_statementOpen = false;
  // Must be set before the body: CompileStatement uses it to choose the function registry and to
  // read any line that is neither a statement nor a declaration as an expression.
  m_context = kContextFunction;
  ParseBody(source, block);

  bool returnsValue = false;
  bool returnsPlain = false;
  // The finished block is searched, so a return inside nested blocks counts too, their
  // instructions having been moved into this one. The search asks whether each kind of return
  // occurs anywhere, not whether every path reaches one.
  for (int i = 0; i < block.GetInstructionCount(); ++i) {
    const int kind = block.GetInstruction(i)->GetInstruction()->GetKind();
    returnsValue = returnsValue || kind == kKindReturnValue;
    returnsPlain = returnsPlain || kind == kKindReturn;
  }
  // A void function may have plain returns or none at all, but none with a value. Any other
  // function needs at least one return with a value and may not contain a plain one.
  if (m_functionResultType.IsKind(kKindVoid)) {
    if (returnsValue) RaiseScriptSyntaxError(kCompilerFilesFileId, kLineVoidReturnsValue);
  } else {
    if (!returnsValue) RaiseScriptSyntaxError(kCompilerFilesFileId, kLineNoReturnValue);
    if (returnsPlain) RaiseScriptSyntaxError(kCompilerFilesFileId, kLinePlainReturn);
  }
  block.Append(std::make_unique<CScopeInstruction>(kScopePopFrame, 0));
  m_scopes.PopFrame();
}

// ---- Classes and structs ----

void CScriptCompiler::ParseClass(CTokenSource& source, CScriptModule& module) {
  std::string name;
  if (IsReaderFailure(source.ReadIdentifier(name)))
    RaiseScriptSyntaxError(kCompilerFilesFileId, kLineClassName);
  if (module.FindClass(name) != nullptr)
    RaiseScriptSyntaxError(kCompilerFilesFileId, kLineClassTwice);
  if (source.ExpectSymbol("{") != 0) RaiseScriptSyntaxError(kCompilerFilesFileId, kLineClassOpen);
  // The class is added to the module before its body is read. m_classScope points to it until the
  // closing "}" resets it to null.
  CModuleScope& scope = *module.AddClass(name, std::make_unique<CModuleScope>());
  m_classScope = &scope;

  for (;;) {
    std::string word;
    // Each turn starts at the first word of a member and consumes it. The "}" is the only way out
    // of the loop without an error.
    const int kind = source.NextToken(word);
    if (kind == kTokenEnd) RaiseScriptSyntaxError(kCompilerFilesFileId, kLineClassEnd);
    if (kind == kTokenNoMatch) RaiseScriptSyntaxError(kCompilerFilesFileId, kLineClassUnreadable);
    if (kind == kTokenOperator) {
      if (word != "}") RaiseScriptSyntaxError(kCompilerFilesFileId, kLineClassOperator);
      m_classScope = nullptr;
      return;
    }
    if (kind != kTokenIdentifier) RaiseScriptSyntaxError(kCompilerFilesFileId, kLineClassToken);
    if (word == "method") {
      std::string method;
      // Only a peek, because ParseMotion reads the name itself; it is needed here to tell a
      // constructor from a method before the body is compiled.
      if (source.PeekToken(method) != kTokenIdentifier)
        RaiseScriptSyntaxError(kCompilerFilesFileId, kLineMethodName);
      const int kept = m_context;
      // A method named like its class is the constructor.
      m_context = method == name ? kContextConstructor : kContextMethod;
      ParseMotion(source, scope);
      m_context = kept;
      continue;
    }
    if (word == "function") {
      ParseFunction(source, scope);
      continue;
    }
    // Checked before the word is tried as a type, so that each of these words is refused with its
    // own line: `while` in a class body reports 647 and not the general line for an unknown member
    // type.
    if (const std::optional<int> line = FindNamedWord(kClassRefusedWords, word))
      RaiseScriptSyntaxError(kCompilerFilesFileId, *line);
    const CScriptType type = ParseType(source, word, false);
    if (type.GetKind() == kKindUnknown)
      RaiseScriptSyntaxError(kCompilerFilesFileId, kLineClassMemberType);
    ParseVariableDeclaration(source, type, scope.GetVariables());
  }
}

void CScriptCompiler::ParseStruct(CTokenSource& source, CScriptModule& module) {
  std::string name;
  if (IsReaderFailure(source.ReadIdentifier(name)))
    RaiseScriptSyntaxError(kCompilerFilesFileId, kLineStructName);
  if (module.FindStruct(name) != nullptr)
    RaiseScriptSyntaxError(kCompilerFilesFileId, kLineStructTwice);
  // Registered before its body, so that members and functions may name the struct itself.
  CStructScope& scope = *module.AddStruct(name, std::make_unique<CStructScope>());
  // Stays set while the body is read and goes back to null at the closing "}".
  m_structScope = &scope;

  if (NextIsOperator(source, ":")) {
    source.SkipToken();
    std::string base;
    if (IsReaderFailure(source.ReadIdentifier(base)))
      RaiseScriptSyntaxError(kCompilerFilesFileId, kLineStructBaseName);
    // Only a struct the module already knows can be a base, so the base has to be defined further
    // up.
    const CStructScope* baseScope = module.FindStruct(base);
    if (baseScope == nullptr) RaiseScriptSyntaxError(kCompilerFilesFileId, kLineStructBaseUnknown);
    // The assignment replaces the whole scope, so it has to run before the body adds anything;
    // later it would wipe out the struct's own members. The struct starts with what the base holds
    // at this moment.
    scope = *baseScope;
  }
  if (source.ExpectSymbol("{") != 0) RaiseScriptSyntaxError(kCompilerFilesFileId, kLineStructOpen);

  for (;;) {
    std::string word;
    const int kind = source.NextToken(word);
    if (kind == kTokenEnd) RaiseScriptSyntaxError(kCompilerFilesFileId, kLineStructEnd);
    if (kind == kTokenNoMatch) RaiseScriptSyntaxError(kCompilerFilesFileId, kLineStructUnreadable);
    if (kind == kTokenOperator) {
      if (word != "}") RaiseScriptSyntaxError(kCompilerFilesFileId, kLineStructOperator);
      m_structScope = nullptr;
      return;
    }
    if (kind != kTokenIdentifier) RaiseScriptSyntaxError(kCompilerFilesFileId, kLineStructToken);
    // Functions are the only routines a struct body takes. The word "method" has no case here, so
    // it is tried as a type name like any other word.
    if (word == "function") {
      ParseFunction(source, scope);
      continue;
    }
    const CScriptType type = ParseType(source, word, false);
    if (type.GetKind() == kKindUnknown)
      RaiseScriptSyntaxError(kCompilerFilesFileId, kLineStructMemberType);
    ParseVariableDeclaration(source, type, scope.GetVariables());
  }
}

// ---- Blocks ----

void CScriptCompiler::OpenBlockScope(CCodeBlock& temporary) {
  // Tested before the depth is raised, so open blocks are numbered from 1 up to kMaxNestingDepth,
  // and one more is refused.
  if (m_blockDepth >= kMaxNestingDepth)
    RaiseScriptSyntaxError(kCompilerFilesFileId, kLineBlocksTooDeep);
  // Takes over an entry list that an earlier block handed back, which saves building a new one.
  // This relies on CloseBlockScope having moved the instructions out of it first.
  if (!m_spareEntries.empty()) {
    temporary.SwapEntries(m_spareEntries.back());
    m_spareEntries.pop_back();
  }
  ++m_blockDepth;
  m_scopes.PushBlock(m_blockDepth);
  BeginStatement(temporary);
}

// A block is collected in a temporary because only at its end is it known whether it declared
// variables. Without any, its instructions go to the target as they are; otherwise a push and a
// pop for this depth are put around them. The size must be read before PopBlocks removes the
// compile-time block.
void CScriptCompiler::CloseBlockScope(CCodeBlock& temporary, CCodeBlock& target) {
  EndStatement(temporary);
  if (m_scopes.GetInnermostBlockSize() < 1) {
    temporary.MoveInstructionsTo(target);
  } else {
    target.Append(std::make_unique<CScopeInstruction>(kScopePushBlock, m_blockDepth));
    temporary.MoveInstructionsTo(target);
    target.Append(std::make_unique<CScopeInstruction>(kScopePopBlocks, m_blockDepth));
  }
  // The block is still addressed by its own depth, so the counter goes down only after this call.
  m_scopes.PopBlocks(m_blockDepth);
  --m_blockDepth;
  // The emptied entry list goes on the spare stack, where the next OpenBlockScope picks it up.
  m_spareEntries.emplace_back();
  temporary.SwapEntries(m_spareEntries.back());
}

// CompileStatement consumes the closing "}" and only reports it. Running out of source is an error
// here, with the line of whoever opened the block.
void CScriptCompiler::CompileUntilBlockEnd(CTokenSource& source, CCodeBlock& block, int endLine) {
  for (;;) {
    const int result = CompileStatement(source, block);
    if (result == kStatementBlockEnd) return;
    if (result == kStatementSourceEnd) RaiseScriptSyntaxError(kCompilerFilesFileId, endLine);
  }
}

// Takes either a braced block or one single statement. Both get a scope of their own, so a
// variable declared by a lone statement ends with that statement.
void CScriptCompiler::ParseBlock(CTokenSource& source, CCodeBlock& target) {
  CCodeBlock temporary;
  OpenBlockScope(temporary);
  if (NextIsOperator(source, "{")) {
    source.SkipToken();
    CompileUntilBlockEnd(source, temporary, kLineBlockEnd);
  } else {
    CompileStatement(source, temporary);
  }
  CloseBlockScope(temporary, target);
}

// Expects the "{" to be consumed already. The target's open statement is ended before the nested
// ones are compiled and a new one is begun after them, so the target always has an open statement
// when this returns.
void CScriptCompiler::ParseBody(CTokenSource& source, CCodeBlock& target) {
  EndStatement(target);
  CCodeBlock temporary;
  OpenBlockScope(temporary);
  CompileUntilBlockEnd(source, temporary, kLineBodyEnd);
  CloseBlockScope(temporary, target);
  BeginStatement(target);
}

void CScriptCompiler::ExpectSemicolon(CTokenSource& source) {
  if (source.ExpectSymbol(";") != 0) RaiseScriptSyntaxError(kCompilerFilesFileId, kLineSemicolon);
}

// ---- Statement marks ----

CScriptPosition CScriptCompiler::MarkPosition(int statement) const {
  return CScriptPosition{m_file, m_version, m_routineName, statement};
}

// The mark takes the current number and the counter moves on, so right after this call the counter
// is one above the number just given out. Without marks the counter stands still, but the
// statement still counts as open for EndStatement.
void CScriptCompiler::BeginStatement(CCodeBlock& block) {
  if (EmitsStatementMarks()) {
    block.Append(std::make_unique<CEnterStatementInstruction>(MarkPosition(m_statementCounter)));
    ++m_statementCounter;
  }
  m_statementOpen = true;
}

// Does nothing unless a statement is open, so calling it twice in a row adds no second pair of
// marks.
void CScriptCompiler::EndStatement(CCodeBlock& block) {
  if (!m_statementOpen) return;
  m_statementOpen = false;
  const CInstructionRoot* last = block.GetLastInstruction();
  // Happens without marks, when nothing has been compiled into the block yet.
  if (last == nullptr) return;
  if (last->GetKind() == kKindEnterStatement) {
    // The statement compiled to nothing: no marks (its number stays used).
    block.RemoveLast();
  } else if (EmitsStatementMarks() && m_statementCounter - 1 >= 0) {
    // The leave mark has the last number given out and the done mark the next one. For the first
    // statement of a routine, with nothing nested in it, the enter mark has 0 and the counter is
    // then 1, so leave gets 0 and done gets 1.
    block.Append(
        std::make_unique<CLeaveStatementInstruction>(MarkPosition(m_statementCounter - 1)));
    block.Append(std::make_unique<CStatementDoneInstruction>(MarkPosition(m_statementCounter)));
  }
}
