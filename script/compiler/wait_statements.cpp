// What a motion waits for: a number of milliseconds ("wait"), a key or click ("WaitKey"), the
// actions of decors ("WaitDecor"), sounds ("WaitSound"), all three ("Wait"), or the player's
// choice ("select"); and the "ready" statement that brackets preparation work with a duration.
// The wait and select actions come from the installed wait-action factory.

#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "script/compiler/code_block.h"
#include "script/compiler/handler_registry.h"
#include "script/compiler/keyword_parameters.h"
#include "script/compiler/script_compiler.h"
#include "script/compiler/statement_handlers.h"
#include "script/compiler/statement_instructions.h"
#include "script/compiler/wait_action.h"
#include "script/values/expression_nodes.h"
#include "script/values/named_value.h"
#include "script/values/script_errors.h"
#include "script/values/script_interfaces.h"
#include "script/values/token_source.h"

namespace {

// Lines of the errors.
constexpr int kLineSelectBrace = 492;
constexpr int kLineSelectEnd = 508;
constexpr int kLineCaseMalformed = 524;
constexpr int kLineCaseNoString = 526;
constexpr int kLineCaseTwice = 528;
constexpr int kLineSelectCaseColon = 533;
constexpr int kLineSelectDefault = 542;
constexpr int kLineSelectClauseWord = 546;
constexpr int kLineSelectClauseToken = 551;
constexpr int kLineSelectEmpty = 558;
constexpr int kLineSelectCaseBreak = 593;
constexpr int kLineSelectCaseContinue = 595;
constexpr int kLineReadyTime = 832;
constexpr int kLineWaitType = 921;
constexpr int kLineWaitDecorAction = 974;
constexpr int kLineWaitSoundAction = 1002;
constexpr int kLineWaitDecorPart = 1038;
constexpr int kLineWaitSoundPart = 1050;
constexpr int kLineWaitKeyLimit = 1088;

// Decor action names and their channels; sound action names and their numbers.
constexpr CNamedValue kDecorActions[] = {{"All", 1},    {"Move", 2},   {"Zoom", 3}, {"Rotate", 4},
                                         {"Opaque", 5}, {"Effect", 6}, {"Tempo", 7}};
constexpr CNamedValue kSoundActions[] = {
    {"All", 1}, {"Play", 2}, {"Volume", 3}, {"Pan", 4}, {"Frequency", 5}};

// The installed factory; without one the word is as unbound as a missing handler.
CWaitActionFactory& Factory(const char* word) {
  CWaitActionFactory* factory = GetWaitActionFactory();
  if (factory == nullptr) RaiseScriptSyntaxError(kCompilerDispatchFileId, kLineUnboundHandler, word);
  return *factory;
}

CWaitActionFactory* g_factory = nullptr;

}  // namespace

CWaitActionFactory* SetWaitActionFactory(CWaitActionFactory* factory) {
  std::swap(g_factory, factory);
  return factory;
}

CWaitActionFactory* GetWaitActionFactory() { return g_factory; }

// A constant time is kept as a flow instruction; a computed one is evaluated at each run.
void CompileWaitStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
  CExpression time;
  compiler.ParseExpression(source, time);
  if (!time.GetResultType().IsKind(kKindInt)) RaiseStatementError(kLineWaitType);
  compiler.ExpectSemicolon(source);
  if (time.IsConstant()) {
    block.Append(std::make_unique<CWaitTimeInstruction>(compiler.EvaluateConstant(time).GetInt()));
  } else {
    block.Append(std::make_unique<CWaitExpressionInstruction>(time));
  }
}

// The limit is read when the script is compiled: "Infinite" (the default) or an int.
void CompileWaitKeyStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
  CCommandTemplate call;
  compiler.ParseCallArguments(source, "WaitKey", call, nullptr);
  compiler.ExpectSemicolon(source);
  CVariant limit = MakeStringVariant("Infinite");
  compiler.ParseKeywordParameters(call, {{"limit", &limit}});
  int limitMs = -1;
  if (limit.GetKind() == kKindInt) {
    limitMs = limit.GetInt();
  } else if (limit.GetKind() != kKindString || limit.GetString() != "Infinite") {
    RaiseStatementError(kLineWaitKeyLimit);
  }
  compiler.EndStatement(block);
  block.Append(Factory("WaitKey").MakeWaitKey(limitMs));
  compiler.BeginStatement(block);
}

// Layout: the select action, then each case body followed, but the last, by a jump to the end.
// A choice's offset counts from the instruction after the select action.
void CompileSelectStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
  compiler.EndStatement(block);
  if (source.ExpectSymbol("{") != 0) RaiseStatementError(kLineSelectBrace);
  compiler.SetBreakableDepth(compiler.GetBreakableDepth() + 1);
  std::vector<std::string> names;
  std::vector<std::unique_ptr<CCodeBlock>> bodies;
  for (;;) {
    std::string word;
    const int kind = source.NextToken(word);
    if (!IsTokenKind(kind)) RaiseStatementError(kLineSelectEnd);
    if (kind == kTokenOperator && word == "}") break;
    if (kind != kTokenIdentifier) RaiseStatementError(kLineSelectClauseToken);
    if (word == "default") RaiseStatementError(kLineSelectDefault);
    if (word != "case") RaiseStatementError(kLineSelectClauseWord);
    std::string name;
    const int read = source.ReadString(name);
    if (read == kTokenMalformed) RaiseStatementError(kLineCaseMalformed);
    if (read != kTokenSuccess) RaiseStatementError(kLineCaseNoString);
    for (const std::string& earlier : names) {
      if (earlier == name) RaiseStatementError(kLineCaseTwice);
    }
    names.push_back(name);
    if (source.ExpectSymbol(":") != 0) RaiseStatementError(kLineSelectCaseColon);
    bodies.push_back(std::make_unique<CCodeBlock>());
    compiler.ParseBlock(source, *bodies.back());
  }
  compiler.SetBreakableDepth(compiler.GetBreakableDepth() - 1);
  if (bodies.empty()) RaiseStatementError(kLineSelectEmpty);

  const int cases = static_cast<int>(bodies.size());
  int total = cases - 1;
  for (const auto& body : bodies) total += body->GetInstructionCount();
  std::vector<CSelectChoice> choices;
  int offset = 0;
  for (int k = 0; k < cases; ++k) {
    RefuseLoopMarkers(*bodies[static_cast<size_t>(k)], kLineSelectCaseBreak,
                      kLineSelectCaseContinue);
    choices.push_back(CSelectChoice{names[static_cast<size_t>(k)], offset});
    offset += bodies[static_cast<size_t>(k)]->GetInstructionCount() + 1;
  }
  block.Append(Factory("select").MakeSelect(choices));
  offset = 0;
  for (int k = 0; k < cases; ++k) {
    CCodeBlock& body = *bodies[static_cast<size_t>(k)];
    offset += body.GetInstructionCount();
    body.MoveInstructionsTo(block);
    if (k + 1 < cases) {
      offset += 1;
      block.Append(std::make_unique<CJumpInstruction>(total - offset, true));
    }
  }
  compiler.BeginStatement(block);
}

// "ready" (time = int expression) body: the body compiles as a constructor's (the creation
// commands, no waits), and "break" or "continue" inside cannot reach a loop around it.
void CompileReadyStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
  CCommandTemplate call;
  compiler.ParseCallArguments(source, "ready", call, nullptr);
  CExpression time(CScriptType(kKindInt), new CConstantNode(MakeIntVariant(0)));
  compiler.ParseKeywordExpressions(call, {{"time", &time}});
  if (!time.GetResultType().IsKind(kKindInt)) RaiseStatementError(kLineReadyTime);
  compiler.EndStatement(block);
  block.Append(std::make_unique<CReadyBeginInstruction>(time));
  const int keptContext = compiler.GetContext();
  const int keptBreakable = compiler.GetBreakableDepth();
  compiler.SetContext(kContextConstructor);
  compiler.SetBreakableDepth(0);
  compiler.ParseBlock(source, block);
  compiler.SetContext(keptContext);
  compiler.SetBreakableDepth(keptBreakable);
  block.Append(std::make_unique<CReadyEndInstruction>());
  compiler.BeginStatement(block);
}

namespace {

// "WaitDecor" and "WaitSound": a target list ("*" when not given) and an action name ("All").
void CompileTargetWait(
    CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block, int targetCode,
    std::span<const CNamedValue> actions, int actionLine, const char* word,
    std::unique_ptr<CWaitActionBase> (CWaitActionFactory::*make)(const std::string&, int)) {
  std::string to = "*";
  std::string action = "All";
  compiler.ParseKeywordParameters(
      command, {CKeywordParameter::Untyped(targetCode, "to", &to), {"action", &action}});
  const int number = ParseNamedWord(actions, action, kStatementFileId, actionLine);
  if (!compiler.IsDeferred()) block.Append((Factory(word).*make)(to, number));
}

}  // namespace

void CompileWaitDecorCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block) {
  CompileTargetWait(compiler, command, block, kParamDecorList, kDecorActions, kLineWaitDecorAction,
                    "WaitDecor", &CWaitActionFactory::MakeWaitDecor);
}

void CompileWaitSoundCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block) {
  CompileTargetWait(compiler, command, block, kParamSoundList, kSoundActions, kLineWaitSoundAction,
                    "WaitSound", &CWaitActionFactory::MakeWaitSound);
}

void CompileWaitCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
  int time = 0;
  std::string decor;
  std::string decorAction = "All";
  std::string sound;
  std::string soundAction = "All";
  compiler.ParseKeywordParameters(command, {{"time", &time},
                                            CKeywordParameter::DecorList("decor", &decor),
                                            {"decor_action", &decorAction},
                                            CKeywordParameter::SoundList("sound", &sound),
                                            {"sound_action", &soundAction}});
  CWaitParts parts;
  parts.decorChannel =
      ParseNamedWord(kDecorActions, decorAction, kStatementFileId, kLineWaitDecorPart);
  parts.soundAction =
      ParseNamedWord(kSoundActions, soundAction, kStatementFileId, kLineWaitSoundPart);
  if (compiler.IsDeferred()) return;
  parts.hasTime = time != 0;
  parts.timeMs = time;
  parts.hasDecor = !decor.empty();
  parts.decorTargets = decor;
  parts.hasSound = !sound.empty();
  parts.soundTargets = sound;
  block.Append(Factory("Wait").MakeWait(parts));
}
