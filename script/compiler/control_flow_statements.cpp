// The structured control flow: "if" with its "else", the loops "while", "do" and "for", "switch"
// with its cases, and "break" and "continue". They lower into conditional jumps that skip forward
// when a condition is false, relative jumps, one switch instruction with its case table, and
// scope instructions that close the variable blocks a jump leaves. "break" and "continue" leave
// placeholders that the innermost loop around them replaces when it closes its body.
//
// Offsets of relative jumps count from the instruction after the jump, the skip of a conditional
// jump from the instruction after it; |B| below is the number of entries of block B.

#include <memory>
#include <string>
#include <vector>

#include "script/compiler/code_block.h"
#include "script/compiler/scope_instructions.h"
#include "script/compiler/script_compiler.h"
#include "script/compiler/statement_handlers.h"
#include "script/compiler/statement_instructions.h"
#include "script/values/expression_nodes.h"
#include "script/values/script_errors.h"
#include "script/values/token_source.h"

namespace {

// Lines of the errors.
constexpr int kLineDoNoWord = 124;
constexpr int kLineDoNotWhile = 126;
constexpr int kLineForOpen = 180;
constexpr int kLineForInitAfterIdentifier = 198;
constexpr int kLineForInit = 210;
constexpr int kLineForCondition = 218;
constexpr int kLineForStep = 226;
constexpr int kLineSwitchOpen = 297;
constexpr int kLineSwitchClose = 300;
constexpr int kLineSwitchBrace = 304;
constexpr int kLineSwitchEnd = 319;
constexpr int kLineCaseNotConstant = 333;
constexpr int kLineCaseRepeatsFirst = 340;
constexpr int kLineCaseColon = 347;
constexpr int kLineDefaultTwice = 358;
constexpr int kLineDefaultColon = 362;
constexpr int kLineClauseWord = 370;
constexpr int kLineClauseToken = 375;
constexpr int kLineSwitchEmpty = 382;
constexpr int kLineCaseBreak = 428;
constexpr int kLineCaseContinue = 430;
constexpr int kLineDefaultBreak = 460;
constexpr int kLineDefaultContinue = 462;
constexpr int kLineBreakOutside = 768;
constexpr int kLineContinueOutside = 781;

constexpr const char* kMarkerBreak = "break";
constexpr const char* kMarkerContinue = "continue";
constexpr const char* kMarkerPop = "pop";

void AppendJump(CCodeBlock& block, int offset) {
  block.Append(std::make_unique<CJumpInstruction>(offset, true));
}

void AppendConditionalJump(CCodeBlock& block, const CExpression& condition, int skip) {
  block.Append(std::make_unique<CConditionalJumpInstruction>(condition, skip));
}

// The text of the placeholder at the entry, or null for any other instruction.
const std::string* MarkerAt(const CCodeBlock& block, int index) {
  const CInstructionRoot* instruction = block.GetInstruction(index)->GetInstruction();
  if (instruction->GetCategory() != kCategoryLoopMarker) return nullptr;
  return &static_cast<const CLoopMarker*>(instruction)->GetText();
}

// Replaces the placeholders of a loop body: a "break" at entry i by a jump of breakBase - i (to
// the loop's exit), a "continue" by a jump of continueBase - i (to the next test), and each "pop"
// by closing every variable block at least as deep as the body's (depth), so that the jump after
// it leaves no block of the body open. Placeholders of nested loops are gone already.
void CloseLoopBody(CCodeBlock& body, int depth, int breakBase, int continueBase) {
  for (int i = 0; i < body.GetInstructionCount(); ++i) {
    const std::string* marker = MarkerAt(body, i);
    if (marker == nullptr) continue;
    if (*marker == kMarkerBreak) {
      body.ReplaceInstruction(i, std::make_unique<CJumpInstruction>(breakBase - i, true));
    } else if (*marker == kMarkerContinue) {
      body.ReplaceInstruction(i, std::make_unique<CJumpInstruction>(continueBase - i, true));
    } else {
      body.ReplaceInstruction(i, std::make_unique<CScopeInstruction>(kScopePopBlocks, depth));
    }
  }
}

// Compiles a loop body one breakable level deeper.
void ParseLoopBody(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& body) {
  compiler.SetBreakableDepth(compiler.GetBreakableDepth() + 1);
  compiler.ParseBlock(source, body);
  compiler.SetBreakableDepth(compiler.GetBreakableDepth() - 1);
}

// The token after an optional expression is the symbol: the expression is left empty then.
void ParseOptionalExpression(CScriptCompiler& compiler, CTokenSource& source, const char* until,
                             CExpression& out) {
  if (!NextIsOperator(source, until)) compiler.ParseExpression(source, out);
}

void ExpectSymbol(CTokenSource& source, const char* symbol, int line) {
  if (source.ExpectSymbol(symbol) != 0) RaiseStatementError(line);
}

// The init of a "for", into init (a declaration's instructions) or expression (anything else).
void ParseForInit(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& init,
                  CExpression& expression) {
  std::string word;
  const int kind = source.PeekToken(word);
  if (kind == kTokenIdentifier) {
    const CScriptType type = compiler.ParseType(source, word, true);
    if (type.GetKind() != kKindUnknown) {
      compiler.ParseLocalDeclaration(source, type, init);
      return;
    }
    compiler.ParseExpression(source, expression);
    ExpectSymbol(source, ";", kLineForInitAfterIdentifier);
  } else if (kind == kTokenOperator && word == ";") {
    source.SkipToken();
  } else {
    compiler.ParseExpression(source, expression);
    ExpectSymbol(source, ";", kLineForInit);
  }
}

bool IsEmpty(const CExpression& expression) { return expression.GetRoot() == nullptr; }

}  // namespace

void RaiseStatementError(int line) { RaiseScriptSyntaxError(kStatementFileId, line); }

void RefuseLoopMarkers(const CCodeBlock& body, int breakLine, int continueLine) {
  for (int i = 0; i < body.GetInstructionCount(); ++i) {
    const std::string* marker = MarkerAt(body, i);
    if (marker == nullptr) continue;
    if (*marker == kMarkerBreak) RaiseStatementError(breakLine);
    if (*marker == kMarkerContinue) RaiseStatementError(continueLine);
  }
}

void CompileIfStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
  compiler.EndStatement(block);
  CExpression condition;
  compiler.ParseCondition(source, condition);
  CCodeBlock thenBlock;
  compiler.ParseBlock(source, thenBlock);
  CCodeBlock elseBlock;
  if (NextIsIdentifier(source, "else")) {
    source.SkipToken();
    compiler.ParseBlock(source, elseBlock);
  }
  const int thenSize = thenBlock.GetInstructionCount();
  const int elseSize = elseBlock.GetInstructionCount();
  // An else part that compiled to nothing adds nothing.
  AppendConditionalJump(block, condition, elseSize > 0 ? thenSize + 1 : thenSize);
  thenBlock.MoveInstructionsTo(block);
  if (elseSize > 0) {
    AppendJump(block, elseSize);
    elseBlock.MoveInstructionsTo(block);
  }
  compiler.BeginStatement(block);
}

// Layout: the test at 0, the body at 1..N, the jump back to the test at N + 1, the exit at N + 2.
void CompileWhileStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
  compiler.EndStatement(block);
  CExpression condition;
  compiler.ParseCondition(source, condition);
  CCodeBlock body;
  ParseLoopBody(compiler, source, body);
  const int n = body.GetInstructionCount();
  CloseLoopBody(body, compiler.GetBlockDepth() + 1, n, -2);
  AppendConditionalJump(block, condition, n + 1);
  body.MoveInstructionsTo(block);
  AppendJump(block, -(n + 2));
  compiler.BeginStatement(block);
}

// Layout: the body at 0..N-1, the test at N (false skips the jump back), the jump back to the
// body at N + 1, the exit at N + 2. Nothing follows the condition: a ";" there is the next
// statement's error.
void CompileDoStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
  compiler.EndStatement(block);
  CCodeBlock body;
  ParseLoopBody(compiler, source, body);
  std::string word;
  if (IsReaderFailure(source.ReadIdentifier(word))) RaiseStatementError(kLineDoNoWord);
  if (word != "while") RaiseStatementError(kLineDoNotWhile);
  CExpression condition;
  compiler.ParseCondition(source, condition);
  const int n = body.GetInstructionCount();
  CloseLoopBody(body, compiler.GetBlockDepth() + 1, n + 1, n - 1);
  body.MoveInstructionsTo(block);
  AppendConditionalJump(block, condition, 1);
  AppendJump(block, -(n + 2));
  compiler.BeginStatement(block);
}

// The for statement has a variable block of its own (depth D0) for what its init declares.
// Layout after the init: the test (when there is one), the body, the step (when there is one),
// the jump back to the test (or to the body), and the exit, where the for's block closes.
void CompileForStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
  compiler.EndStatement(block);
  const int forDepth = compiler.GetBlockDepth() + 1;
  compiler.SetBlockDepth(forDepth);
  CScopeStack& scopes = compiler.GetCompileScopes();
  scopes.PushBlock(forDepth);

  ExpectSymbol(source, "(", kLineForOpen);
  CCodeBlock init;
  CExpression initExpression;
  ParseForInit(compiler, source, init, initExpression);
  CExpression condition;
  ParseOptionalExpression(compiler, source, ";", condition);
  ExpectSymbol(source, ";", kLineForCondition);
  CExpression step;
  ParseOptionalExpression(compiler, source, ")", step);
  ExpectSymbol(source, ")", kLineForStep);
  CCodeBlock body;
  ParseLoopBody(compiler, source, body);

  const int n = body.GetInstructionCount();
  const int hasCondition = IsEmpty(condition) ? 0 : 1;
  const int hasStep = IsEmpty(step) ? 0 : 1;
  const int after = hasStep + 1;
  CloseLoopBody(body, forDepth + 1, n + hasStep, n - 1);
  const bool declares = scopes.GetInnermostBlockSize() > 0;

  if (declares) block.Append(std::make_unique<CScopeInstruction>(kScopePushBlock, forDepth));
  init.MoveInstructionsTo(block);
  if (!IsEmpty(initExpression))
    block.Append(std::make_unique<CExpressionInstruction>(initExpression));
  if (hasCondition) AppendConditionalJump(block, condition, n + after);
  const int bodyStart = block.GetInstructionCount();
  body.MoveInstructionsTo(block);
  const int back = -(n + after + hasCondition);
  if (hasStep) {
    auto stepInstruction = std::make_unique<CExpressionInstruction>(step);
    // Each pass runs the step, the jump back and the test, or the three as one: from after the
    // step, the body lies back past the jump and the test, and the exit just past the jump. A
    // body of int statements alone joins them, so that whole passes run as one.
    if (hasCondition) {
      stepInstruction->FuseLoopTest(condition.GetRoot()->GetIntTest(), back + 2, 1);
      stepInstruction->FuseLoopBody(block, bodyStart, n);
    }
    block.Append(std::move(stepInstruction));
  }
  AppendJump(block, back);
  if (declares) block.Append(std::make_unique<CScopeInstruction>(kScopePopBlocks, forDepth));

  scopes.PopBlocks(forDepth);
  compiler.SetBlockDepth(forDepth - 1);
  compiler.BeginStatement(block);
}

// Layout: the switch instruction, each case body followed by a jump to the end, then the default
// body, wherever it stood. A case body never falls through. Only the first case's value is
// compared with a new one: a value repeating a later case is accepted, and the earlier wins.
void CompileSwitchStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
  compiler.EndStatement(block);
  ExpectSymbol(source, "(", kLineSwitchOpen);
  CExpression selector;
  compiler.ParseExpression(source, selector);
  ExpectSymbol(source, ")", kLineSwitchClose);
  ExpectSymbol(source, "{", kLineSwitchBrace);

  compiler.SetBreakableDepth(compiler.GetBreakableDepth() + 1);
  std::vector<CVariant> values;
  std::vector<std::unique_ptr<CCodeBlock>> bodies;
  CCodeBlock defaultBody;
  bool hasDefault = false;
  for (;;) {
    std::string word;
    const int kind = source.NextToken(word);
    if (!IsTokenKind(kind)) RaiseStatementError(kLineSwitchEnd);
    if (kind == kTokenOperator && word == "}") break;
    if (kind != kTokenIdentifier) RaiseStatementError(kLineClauseToken);
    if (word == "case") {
      CExpression caseExpression;
      compiler.ParseExpression(source, caseExpression);
      if (!caseExpression.IsConstant()) RaiseStatementError(kLineCaseNotConstant);
      CVariant value = compiler.EvaluateConstant(caseExpression);
      if (!values.empty() && AreVariantsIdentical(value, values.front()))
        RaiseStatementError(kLineCaseRepeatsFirst);
      values.push_back(std::move(value));
      ExpectSymbol(source, ":", kLineCaseColon);
      bodies.push_back(std::make_unique<CCodeBlock>());
      compiler.ParseBlock(source, *bodies.back());
    } else if (word == "default") {
      if (hasDefault) RaiseStatementError(kLineDefaultTwice);
      hasDefault = true;
      ExpectSymbol(source, ":", kLineDefaultColon);
      compiler.ParseBlock(source, defaultBody);
    } else {
      RaiseStatementError(kLineClauseWord);
    }
  }
  compiler.SetBreakableDepth(compiler.GetBreakableDepth() - 1);
  if (bodies.empty() && !hasDefault) RaiseStatementError(kLineSwitchEmpty);

  int total = static_cast<int>(bodies.size()) + defaultBody.GetInstructionCount();
  for (const auto& body : bodies) total += body->GetInstructionCount();
  auto instruction = std::make_unique<CSwitchInstruction>(selector);
  CSwitchInstruction& switchInstruction = *instruction;
  block.Append(std::move(instruction));
  int offset = 0;
  for (size_t k = 0; k < bodies.size(); ++k) {
    switchInstruction.AddCase(values[k], offset);
    RefuseLoopMarkers(*bodies[k], kLineCaseBreak, kLineCaseContinue);
    offset += bodies[k]->GetInstructionCount();
    bodies[k]->MoveInstructionsTo(block);
    offset += 1;
    AppendJump(block, total - offset);
  }
  switchInstruction.SetDefault(offset);
  RefuseLoopMarkers(defaultBody, kLineDefaultBreak, kLineDefaultContinue);
  defaultBody.MoveInstructionsTo(block);
  compiler.BeginStatement(block);
}

namespace {

// "break" or "continue": a "pop" placeholder, then the word's own.
void CompileLoopExit(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block,
                     const char* marker, int outsideLine) {
  if (compiler.GetBreakableDepth() < 1) RaiseStatementError(outsideLine);
  compiler.ExpectSemicolon(source);
  compiler.EndStatement(block);
  block.Append(std::make_unique<CLoopMarker>(kMarkerPop));
  block.Append(std::make_unique<CLoopMarker>(marker));
}

}  // namespace

void CompileBreakStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
  CompileLoopExit(compiler, source, block, kMarkerBreak, kLineBreakOutside);
}

void CompileContinueStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block) {
  CompileLoopExit(compiler, source, block, kMarkerContinue, kLineContinueOutside);
}
