// The statement dispatcher: what the first token of a line of a routine body makes of it (the
// end of the block, a nested block, a registered statement, a local declaration, an expression
// in a function, or a command call), and the seven registry dispatches behind it.

#include <memory>
#include <string>
#include <utility>

#include "script/compiler/call_by_name.h"
#include "script/compiler/handler_registry.h"
#include "script/compiler/script_compiler.h"
#include "script/values/script_errors.h"
#include "script/values/token_source.h"

namespace {

// The lines of the dispatcher's and the registries' errors.
constexpr int kLineOperatorLine = 57;
constexpr int kLineUnknownWord = 110;
constexpr int kLineOtherToken = 142;
// Indexed like the statement registries: motion, method, constructor, function.
constexpr int kLineStatementForbidden[4] = {160, 175, 190, 205};
// In the same order as above but without an entry for functions, whose bodies make no command
// calls.
constexpr int kLineCommandForbidden[3] = {223, 240, 257};
constexpr int kLineSyntaxError = 266;

// The word of the expression statement, which function bodies use for every line that is not a
// statement.
constexpr const char* kExpressionStatement = "operate";

}  // namespace

// Looks the word up in one statement registry and passes the result on. kDispatchNotHeld means
// that the word has no entry there, which is no error yet: CompileStatement goes on to try the
// line as something else.
int CScriptCompiler::DispatchStatement(const CCompilerRegistries& registries, int index,
                                       int forbiddenLine, const std::string& word,
                                       CTokenSource& source, CCodeBlock& block) {
  return registries.statements[index].Dispatch(word, kCompilerDispatchFileId, forbiddenLine,
                                               kLineUnboundHandler, *this, source, block);
}

// Works like DispatchStatement, but the key is the command's name and the handler gets the
// arguments already read instead of the token source.
int CScriptCompiler::DispatchCommand(const CCompilerRegistries& registries, int index,
                                     int forbiddenLine, CCommandInterface& command,
                                     CCodeBlock& block) {
  return registries.commands[index].Dispatch(command.GetName(), kCompilerDispatchFileId,
                                             forbiddenLine, kLineUnboundHandler, *this, command, block);
}

int CScriptCompiler::CompileMotionStatement(const std::string& word, CTokenSource& source,
                                            CCodeBlock& block) {
  return DispatchStatement(GetEngineRegistries(), 0, kLineStatementForbidden[0], word, source,
                           block);
}

int CScriptCompiler::CompileMethodStatement(const std::string& word, CTokenSource& source,
                                            CCodeBlock& block) {
  return DispatchStatement(GetEngineRegistries(), 1, kLineStatementForbidden[1], word, source,
                           block);
}

int CScriptCompiler::CompileConstructorStatement(const std::string& word, CTokenSource& source,
                                                 CCodeBlock& block) {
  return DispatchStatement(GetEngineRegistries(), 2, kLineStatementForbidden[2], word, source,
                           block);
}

int CScriptCompiler::CompileFunctionStatement(const std::string& word, CTokenSource& source,
                                              CCodeBlock& block) {
  return DispatchStatement(GetEngineRegistries(), 3, kLineStatementForbidden[3], word, source,
                           block);
}

int CScriptCompiler::CompileMotionCommand(CCommandInterface& command, CCodeBlock& block) {
  return DispatchCommand(GetEngineRegistries(), 0, kLineCommandForbidden[0], command, block);
}

int CScriptCompiler::CompileMethodCommand(CCommandInterface& command, CCodeBlock& block) {
  return DispatchCommand(GetEngineRegistries(), 1, kLineCommandForbidden[1], command, block);
}

int CScriptCompiler::CompileConstructorCommand(CCommandInterface& command, CCodeBlock& block) {
  return DispatchCommand(GetEngineRegistries(), 2, kLineCommandForbidden[2], command, block);
}

void CScriptCompiler::RaiseSyntaxError() {
  RaiseScriptSyntaxError(kCompilerDispatchFileId, kLineSyntaxError);
}

// Goes to the handler directly, whatever the kind of the current routine. CompileStatement uses it
// to hand over expression lines, and a word without a handler is an error here.
void CScriptCompiler::RunStatementHandler(const std::string& word, CTokenSource& source,
                                          CCodeBlock& block) {
  // The motion registry allows every statement word, so it reaches every statement handler.
  if (GetEngineRegistries().statements[0].Dispatch(word, kCompilerDispatchFileId, kLineUnknownWord,
                                                   kLineUnboundHandler, *this, source,
                                                   block) == kDispatchNotHeld) {
    RaiseScriptSyntaxError(kCompilerDispatchFileId, kLineUnknownWord);
  }
}

// The order of the attempts decides what a line means: a statement word wins over a type name, and
// a type name over a command. The end of the block and the end of the source are only reported,
// because the caller knows which of them is allowed.
int CScriptCompiler::CompileStatement(CTokenSource& source, CCodeBlock& block) {
  // Kept so that a line found to be an expression can be read again from its first token.
  const CTokenPosition start = source.GetPosition();
  std::string word;
  const int kind = source.NextToken(word);
  if (kind == kTokenEnd) return kStatementSourceEnd;

  if (kind == kTokenOperator) {
    if (word == "}") return kStatementBlockEnd;
    if (word == "{") {
      // ParseBody and not ParseBlock, because the "{" is already consumed.
      ParseBody(source, block);
      return kStatementCompiled;
    }
    if (m_context != kContextFunction)
      RaiseScriptSyntaxError(kCompilerDispatchFileId, kLineOperatorLine);
    // The operator is the start of the expression itself, so the source goes back before the
    // handler reads it.
    source.SetPosition(start);
    RunStatementHandler(kExpressionStatement, source, block);
    return kStatementCompiled;
  }

  // A line that starts with some other token, such as a number, can only be an expression, and
  // only functions allow those.
  if (kind != kTokenIdentifier) {
    if (m_context != kContextFunction)
      RaiseScriptSyntaxError(kCompilerDispatchFileId, kLineOtherToken);
    source.SetPosition(start);
    RunStatementHandler(kExpressionStatement, source, block);
    return kStatementCompiled;
  }

  // A statement of the routine's kind.
  int dispatched = kDispatchNotHeld;
  // Both motion contexts share one registry. A context without a case leaves the result at
  // kDispatchNotHeld.
  switch (m_context) {
    case kContextMotion:
    case kContextUnpassMotion: dispatched = CompileMotionStatement(word, source, block); break;
    case kContextMethod: dispatched = CompileMethodStatement(word, source, block); break;
    case kContextConstructor: dispatched = CompileConstructorStatement(word, source, block); break;
    case kContextFunction: dispatched = CompileFunctionStatement(word, source, block); break;
    default: break;
  }
  if (dispatched == kDispatchDone) return kStatementCompiled;

  // A local declaration, in any body, before any command.
  const CScriptType type = ParseType(source, word, false);
  // When the type is unknown, ParseType has consumed nothing, so the source still stands right
  // behind the first word for the attempts below.
  if (type.GetKind() != kKindUnknown) {
    ParseLocalDeclaration(source, type, block);
    return kStatementCompiled;
  }

  // In a function, any other line is an expression.
  if (m_context == kContextFunction) {
    source.SetPosition(start);
    RunStatementHandler(kExpressionStatement, source, block);
    return kStatementCompiled;
  }

  // A command call: compiled now when every argument is constant, else again at each run.
  CCommandTemplate call;
  bool allConstant = true;
  ParseCallArguments(source, word.c_str(), call, &allConstant);
  ExpectSemicolon(source);
  // Runs after the call's own arguments are read, so that only missing ones are filled in, and
  // before the dispatch, so that the handler sees the complete list.
  ApplyBaseArguments(call);
  // Defaults of "base_instruction" may read variables too: such a call is deferred as well.
  for (int i = 0; i < call.GetParamCount() && allConstant; ++i) {
    // With `x = 1` in the call and a default for y that reads a variable, allConstant is true
    // after the parsing and turns false here.
    allConstant = call.GetParam(i)->GetExpression()->IsConstant();
  }
  const bool keptDeferred = m_deferred;
  // Set for the dispatch alone and put back afterwards. A deferred call is dispatched too, so an
  // unknown command is refused during compilation and not first at a run.
  m_deferred = !allConstant;
  switch (m_context) {
    case kContextMotion:
    case kContextUnpassMotion: dispatched = CompileMotionCommand(call, block); break;
    case kContextConstructor: dispatched = CompileConstructorCommand(call, block); break;
    case kContextMethod: dispatched = CompileMethodCommand(call, block); break;
    default: dispatched = kDispatchNotHeld; break;
  }
  if (dispatched == kDispatchNotHeld)
    RaiseScriptSyntaxError(kCompilerDispatchFileId, kLineUnknownWord);
  m_deferred = keptDeferred;
  if (!allConstant) {
    // The call is moved away, so this has to come after the dispatch that reads it. The file and
    // both directories go along because the later compilation needs the same position.
    block.Append(std::make_unique<CCallByName>(
        std::move(call), CCompilePosition{m_file, m_baseDirectory, m_currentDirectory}));
  }
  return kStatementCompiled;
}

// Fills in the defaults stored under the command's name; the arguments written in the call win.
// With `a = 1` in the call and defaults `a = 5` and `b = 2`, the call ends up with `a = 1` and `b
// = 2`. A command without stored defaults is left as it is.
void CScriptCompiler::ApplyBaseArguments(CCommandTemplate& call) {
  const auto found = m_baseInstructions.find(call.GetName());
  if (found == m_baseInstructions.end()) return;
  CCommandTemplate& defaults = *found->second;
  // Taken before anything is added, so the defaults are compared only with the arguments the call
  // brought along, not with those appended in this loop.
  const int given = call.GetParamCount();
  for (int i = 0; i < defaults.GetParamCount(); ++i) {
    CCommandArgument* argument = defaults.GetParam(i);
    bool present = false;
    for (int j = 0; j < given && !present; ++j)
      present = call.GetParam(j)->GetName() == argument->GetName();
    if (!present) call.AddArgument(argument->GetName(), *argument->GetExpression());
  }
}
