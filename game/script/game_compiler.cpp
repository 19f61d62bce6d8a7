/*
 * Compiles the game's additional script words and leaves the others to the engine. Each override
 * of CGameScriptCompiler sends the name to the game registry of its context; any answer but
 * kDispatchDone passes the same arguments on to the base class method. A registered handler parses
 * what follows the name and appends an instruction to the code block. The registries are built
 * once and shared by every compiler object. InstallGameScript passes MakeRunTimeCompiler to the
 * engine, which lets a run-time compile choose between the two compilers by its mode.
 */
#include "game/script/game_compiler.h"

#include "game/data/message_log.h"
#include "game/script/game_instructions.h"
#include "script/compiler/call_by_name.h"
#include "script/compiler/code_block.h"
#include "script/compiler/handler_registry.h"
#include "script/values/script_errors.h"
#include "script/values/token_source.h"

namespace {

constexpr int kGameCompilerFileId = 50029;
// The lines of a game name used where its context forbids it: statements of motions, methods,
// constructors and functions; commands of motions, methods and constructors.
constexpr int kLineStatementForbidden[4] = {119, 135, 151, 168};
// One entry fewer than the statements have: this class overrides no command method for functions,
// so commands use indices 0 to 2.
constexpr int kLineCommandForbidden[3] = {187, 206, 224};
constexpr int kLineFlexWaitNotInt = 244;

// The handlers as the registries hold them.
const CStatementHandler kFlexWaitCell = CompileFlexWait;
// The registries are given the addresses of these cells, so the cells must outlive them. The order
// must match kLogNames, because GameRegistries pairs the two arrays by index.
const CCommandHandler kLogCells[] = {CompileLogTitle, CompileLogVoice, CompileLogSentence,
                                     CompileLogBorder};
constexpr const char* kLogNames[] = {"LogTitle", "LogVoice", "LogSentence", "LogBorder"};

// The game's seven registries, filled on first use.
const CCompilerRegistries& GameRegistries() {
  // The lambda runs on the first call alone; after that every compile reads the same constant
  // object.
  static const CCompilerRegistries registries = [] {
    CCompilerRegistries made;
    // Index 0 is motions, 1 methods, 2 constructors and 3 functions. The overrides pass these same
    // numbers and the forbidden-line arrays are laid out by them, so the three must change
    // together.
    made.statements[0].Allow("fwait", &kFlexWaitCell);
    made.statements[1].Allow("fwait", &kFlexWaitCell);
    made.statements[2].Forbid("fwait");
    made.statements[3].Forbid("fwait");
    // One index serves the name and its handler: i = 1 ties "LogVoice" to CompileLogVoice.
    // Constructors refuse all four names.
    for (int i = 0; i < 4; ++i) {
      made.commands[0].Allow(kLogNames[i], &kLogCells[i]);
      made.commands[1].Allow(kLogNames[i], &kLogCells[i]);
      made.commands[2].Forbid(kLogNames[i]);
    }
    return made;
  }();
  return registries;
}

// The index picks both the registry and the line reported for a forbidden name, and must lie in 0
// to 3.
int DispatchGameStatement(CScriptCompiler& compiler, int index, const std::string& word,
                          CTokenSource& source, CCodeBlock& block) {
  return GameRegistries().statements[index].Dispatch(
      word, kGameCompilerFileId, kLineStatementForbidden[index], kLineStatementForbidden[index],
      compiler, source, block);
}

// Works as DispatchGameStatement does, but the name comes from the parsed command and the index
// must lie in 0 to 2.
int DispatchGameCommand(CScriptCompiler& compiler, int index, CCommandInterface& command,
                        CCodeBlock& block) {
  return GameRegistries().commands[index].Dispatch(
      command.GetName(), kGameCompilerFileId, kLineCommandForbidden[index],
      kLineCommandForbidden[index], compiler, command, block);
}

// The log commands: keyword parameters of type string, an instruction unless the call is
// deferred to run time.
void CompileLogEntry(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block,
                     int entryKind) {
  // A parameter the entry kind does not take keeps its empty string: a border has neither text nor
  // id, and titles and sentences have no id.
  std::string text;
  std::string voiceId;
  if (entryKind == kLogVoiced) {
    compiler.ParseKeywordParameters(command, {{"text", &text}, {"id", &voiceId}});
  } else if (entryKind == kLogBorder) {
    // The empty list still goes through the parser, so a border's call is parsed like the others.
    compiler.ParseKeywordParameters(command, {});
  } else {
    compiler.ParseKeywordParameters(command, {{"text", &text}});
  }
  // Tested after the parameters have been parsed. On this path the parsed strings are dropped with
  // the locals and the block gains no instruction.
  if (compiler.IsDeferred()) return;
  block.Append(std::make_unique<CLogInstruction>(entryKind, text, voiceId));
}

}  // namespace

// The base class is asked only when the game registry did not finish the word. Without that test a
// compiled "fwait" would be handed to the engine as well, with its tokens already consumed.
int CGameScriptCompiler::CompileMotionStatement(const std::string& word, CTokenSource& source,
                                                CCodeBlock& block) {
  const int done = DispatchGameStatement(*this, 0, word, source, block);
  return done == kDispatchDone ? done
                               : CScriptCompiler::CompileMotionStatement(word, source, block);
}

int CGameScriptCompiler::CompileMethodStatement(const std::string& word, CTokenSource& source,
                                                CCodeBlock& block) {
  const int done = DispatchGameStatement(*this, 1, word, source, block);
  return done == kDispatchDone ? done
                               : CScriptCompiler::CompileMethodStatement(word, source, block);
}

int CGameScriptCompiler::CompileConstructorStatement(const std::string& word, CTokenSource& source,
                                                     CCodeBlock& block) {
  const int done = DispatchGameStatement(*this, 2, word, source, block);
  return done == kDispatchDone ? done
                               : CScriptCompiler::CompileConstructorStatement(word, source, block);
}

int CGameScriptCompiler::CompileFunctionStatement(const std::string& word, CTokenSource& source,
                                                  CCodeBlock& block) {
  const int done = DispatchGameStatement(*this, 3, word, source, block);
  return done == kDispatchDone ? done
                               : CScriptCompiler::CompileFunctionStatement(word, source, block);
}

int CGameScriptCompiler::CompileMotionCommand(CCommandInterface& command, CCodeBlock& block) {
  const int done = DispatchGameCommand(*this, 0, command, block);
  return done == kDispatchDone ? done : CScriptCompiler::CompileMotionCommand(command, block);
}

int CGameScriptCompiler::CompileMethodCommand(CCommandInterface& command, CCodeBlock& block) {
  const int done = DispatchGameCommand(*this, 1, command, block);
  return done == kDispatchDone ? done : CScriptCompiler::CompileMethodCommand(command, block);
}

int CGameScriptCompiler::CompileConstructorCommand(CCommandInterface& command, CCodeBlock& block) {
  const int done = DispatchGameCommand(*this, 2, command, block);
  return done == kDispatchDone ? done : CScriptCompiler::CompileConstructorCommand(command, block);
}

void CompileFlexWait(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
  CExpression time;
  // The type is checked before the semicolon is looked for, and the instruction is appended last.
  // The instruction copies the expression, so the local may go out of scope.
  compiler.ParseExpression(source, time);
  if (!time.GetResultType().IsKind(kKindInt))
    RaiseScriptSyntaxError(kGameCompilerFileId, kLineFlexWaitNotInt);
  compiler.ExpectSemicolon(source);
  block.Append(std::make_unique<CFlexWaitInstruction>(time));
}

// The four log handlers share the plain signature the registry calls; the entry kind each one
// passes decides which parameters CompileLogEntry accepts.
void CompileLogTitle(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
  CompileLogEntry(compiler, command, block, kLogTitle);
}

void CompileLogSentence(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
  CompileLogEntry(compiler, command, block, kLogSentence);
}

void CompileLogVoice(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
  CompileLogEntry(compiler, command, block, kLogVoiced);
}

void CompileLogBorder(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
  CompileLogEntry(compiler, command, block, kLogBorder);
}

std::unique_ptr<CScriptCompiler> MakeRunTimeCompiler(CVariableLookup* variables,
                                                     CFunctionLookup* functions, int mode) {
  // The game compiler's constructor gives the base class kGameCompilerMode itself, so the mode is
  // not passed on here. For any other value the engine's compiler receives the mode unchanged.
  if (mode == kGameCompilerMode) return std::make_unique<CGameScriptCompiler>(variables, functions);
  return std::make_unique<CScriptCompiler>(variables, functions, mode);
}

void InstallGameScript() { SetRunTimeCompilerFactory(MakeRunTimeCompiler); }
