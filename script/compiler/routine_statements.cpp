// Statements that move control between routines and scripts or end them ("call", "far_call",
// "return", "quit", "finish"), that mark a point of a motion ("label"), that run an expression
// for its effect ("operate"), and that compile a body with the motion's statement marks switched
// on or off ("pass", "unpass").

#include <memory>
#include <string>

#include "script/compiler/code_block.h"
#include "script/compiler/scope_instructions.h"
#include "script/compiler/script_compiler.h"
#include "script/compiler/statement_handlers.h"
#include "script/compiler/statement_instructions.h"
#include "script/values/script_errors.h"
#include "script/values/token_source.h"

namespace {

// Lines of the errors.
constexpr int kLineCallNoName = 649;
constexpr int kLineCallRoutineNameToken = 651;
constexpr int kLineFarCallComma = 678;
constexpr int kLineFarCallNoName = 683;
constexpr int kLineFarCallNameToken = 685;
constexpr int kLineReturnNoValue = 712;
constexpr int kLineReturnType = 717;
constexpr int kLineReturnValueInVoid = 729;
constexpr int kLineReturnValueOutsideFunction = 740;
constexpr int kLinePassArgument = 858;
constexpr int kLineUnpassArgument = 904;
constexpr int kLineLabelNotString = 936;
constexpr int kLineLabelTwice = 940;

// The routine name of a call: an identifier, else the lines of a missing token or another one.
std::string ReadRoutineName(CTokenSource& source, int missingLine, int otherLine) {
  std::string name;
  const int kind = source.NextToken(name);
  if (!IsTokenKind(kind)) RaiseStatementError(missingLine);
  if (kind != kTokenIdentifier) RaiseStatementError(otherLine);
  return name;
}

// "(" ")" with no argument, else the line.
void ParseEmptyArguments(CScriptCompiler& compiler, CTokenSource& source, const char* word,
                         int line) {
  CCommandTemplate arguments;
  compiler.ParseCallArguments(source, word, arguments, nullptr);
  if (arguments.GetParamCount() != 0) RaiseStatementError(line);
}

// The body in another compiler context, with the statement marks around it.
void ParseBodyInContext(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block,
                        int context) {
  compiler.EndStatement(block);
  const int kept = compiler.GetContext();
  compiler.SetContext(context);
  compiler.ParseBlock(source, block);
  compiler.SetContext(kept);
  compiler.BeginStatement(block);
}

// A call stands as a statement of its own, between an enter mark and a leave mark (as a label
// does): a scene that shows its lines through routines of unmarked scripts ("unpass" motions,
// far-called files) gets a text position for each line, the statement that calls it.
void AppendMarkedCall(CScriptCompiler& compiler, CCodeBlock& block,
                      std::unique_ptr<CInstructionRoot> call) {
  compiler.BeginStatement(block);
  block.Append(std::move(call));
  compiler.EndStatement(block);
  compiler.BeginStatement(block);
}

// The statements "unpass" may stand in front of without parentheses.
constexpr const char* kUnpassedStatements[] = {"if", "while", "for", "do", "switch"};

}  // namespace

void CompileCallStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
  compiler.EndStatement(block);
  const std::string name = ReadRoutineName(source, kLineCallNoName, kLineCallRoutineNameToken);
  CCommandTemplate call;
  compiler.ParseCallArguments(source, name.c_str(), call, nullptr);
  compiler.ExpectSemicolon(source);
  AppendMarkedCall(compiler, block, std::make_unique<CCallInstruction>(call));
}

void CompileFarCallStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
  compiler.EndStatement(block);
  CFilePath file;
  compiler.ParseFilePath(source, file);
  if (source.ExpectSymbol(",") != 0) RaiseStatementError(kLineFarCallComma);
  const std::string name = ReadRoutineName(source, kLineFarCallNoName, kLineFarCallNameToken);
  CCommandTemplate call;
  compiler.ParseCallArguments(source, name.c_str(), call, nullptr);
  compiler.ExpectSemicolon(source);
  AppendMarkedCall(compiler, block, std::make_unique<CFarCallInstruction>(call, file));
}

// In a function: a value of the declared result type (any for variant), or none for void. In
// every other routine: no value; the frame is closed before the thread leaves the routine. No
// statement mark follows.
void CompileReturnStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
  compiler.EndStatement(block);
  const bool semicolonNext = NextIsOperator(source, ";");
  if (compiler.GetContext() != kContextFunction) {
    if (!semicolonNext) RaiseStatementError(kLineReturnValueOutsideFunction);
    compiler.ExpectSemicolon(source);
    block.Append(std::make_unique<CScopeInstruction>(kScopePopFrame, 0));
    block.Append(std::make_unique<CReturnInstruction>());
    return;
  }
  const CScriptType& resultType = compiler.GetFunctionResultType();
  if (resultType.GetKind() == kKindVoid) {
    if (!semicolonNext) RaiseStatementError(kLineReturnValueInVoid);
    compiler.ExpectSemicolon(source);
    block.Append(std::make_unique<CReturnInstruction>());
    return;
  }
  if (semicolonNext) RaiseStatementError(kLineReturnNoValue);
  CExpression value;
  compiler.ParseExpression(source, value);
  // No conversion: an int is no float here.
  if (resultType.GetKind() != kKindVariant && value.GetResultType() != resultType)
    RaiseStatementError(kLineReturnType);
  compiler.ExpectSemicolon(source);
  block.Append(std::make_unique<CReturnValueInstruction>(value));
}

void CompileQuitStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
  compiler.EndStatement(block);
  compiler.ExpectSemicolon(source);
  block.Append(std::make_unique<CQuitInstruction>());
}

void CompileFinishStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
  compiler.EndStatement(block);
  compiler.ExpectSemicolon(source);
  block.Append(std::make_unique<CFinishInstruction>());
}

// With statement marks, the label stands as a statement of its own.
void CompileLabelStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
  std::string name;
  if (source.NextToken(name) != kTokenString) RaiseStatementError(kLineLabelNotString);
  compiler.ExpectSemicolon(source);
  if (!compiler.GetLabelNames().insert(name).second) RaiseStatementError(kLineLabelTwice);
  compiler.EndStatement(block);
  compiler.BeginStatement(block);
  block.Append(std::make_unique<CLabelInstruction>(name));
  compiler.EndStatement(block);
  compiler.BeginStatement(block);
}

// "operate" expression ";", or "operate" "{" statements "}" compiled as a function body: only the
// function statements, no commands, and every other line an expression.
void CompileOperateStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
  if (NextIsOperator(source, "{")) {
    source.SkipToken();
    const int kept = compiler.GetContext();
    compiler.SetContext(kContextFunction);
    compiler.ParseBody(source, block);
    compiler.SetContext(kept);
    return;
  }
  CExpression value;
  compiler.ParseExpression(source, value);
  compiler.ExpectSemicolon(source);
  block.Append(std::make_unique<CExpressionInstruction>(value));
}

void CompilePassStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
  ParseEmptyArguments(compiler, source, "pass", kLinePassArgument);
  ParseBodyInContext(compiler, source, block, kContextMotion);
}

void CompileUnpassStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
  for (const char* word : kUnpassedStatements) {
    if (!NextIsIdentifier(source, word)) continue;
    source.SkipToken();
    const int kept = compiler.GetContext();
    compiler.SetContext(kContextUnpassMotion);
    compiler.RunStatementHandler(word, source, block);
    compiler.SetContext(kept);
    return;
  }
  ParseEmptyArguments(compiler, source, "unpass", kLineUnpassArgument);
  ParseBodyInContext(compiler, source, block, kContextUnpassMotion);
}
