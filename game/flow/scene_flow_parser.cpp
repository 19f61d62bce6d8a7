// The compiler of the scene-flow language: the flow file's text to the flat list of statements.
// Blocks are inlined; "if" and "while" become a condition that skips forward and jumps back or
// over; commands keep their arguments as expressions, evaluated when they run.

#include <string>
#include <utility>

#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/file_reader.h"
#include "foundation/text_encoding.h"
#include "game/data/save_definition.h"
#include "game/flow/scene_stage.h"
#include "script/values/eval_context.h"
#include "script/values/script_errors.h"
#include "script/values/tokenizer.h"

namespace {

using CStatementList = std::vector<std::shared_ptr<CSceneStatement>>;

// The lines of the compile reports (see the table test of the flow's suite).
constexpr int kLineCannotReadFlow = 408;
constexpr int kLineEscapedSyntaxError = 436;
constexpr int kLineTopLevelNoToken = 448;
constexpr int kLineSceneNoName = 457;
constexpr int kLineSceneNoOpen = 459;
constexpr int kLineSceneNoClose = 460;
constexpr int kLineSceneNoBrace = 461;
constexpr int kLineTopLevelWord = 466;
constexpr int kLineBasePathNoString = 479;
constexpr int kLineBasePathEmpty = 481;
constexpr int kLineDirectiveUnknown = 486;
constexpr int kLineTopLevelOperator = 491;
constexpr int kLineTopLevelLiteral = 496;
constexpr int kLineBlockUnclosed = 508;
constexpr int kLineStatementWord = 612;
constexpr int kLineStatementSemicolon = 622;
constexpr int kLineStatementComma = 626;
constexpr int kLineStatementOperator = 630;
constexpr int kLineStatementOther = 635;
constexpr int kLineLabelMissing = 655;
constexpr int kLineLabelUnclosed = 670;
constexpr int kLineCommandNoName = 675;
constexpr int kLineNoSemicolon = 701;
constexpr int kLineCommandNoOpen = 714;
constexpr int kLineArgumentNoToken = 720;
constexpr int kLineArgumentOperator = 743;
constexpr int kLineArgumentOther = 745;
constexpr int kLineArgumentNoEquals = 760;
constexpr int kLineArgumentNoCompile = 765;
constexpr int kLineAfterArgumentNoToken = 774;
constexpr int kLineAfterArgumentSemicolon = 776;
constexpr int kLineAfterArgumentOther = 780;
constexpr int kLineArgumentsThrew = 794;
constexpr int kLineConditionNoOpen = 969;
constexpr int kLineConditionNotBool = 974;
constexpr int kLineConditionNoClose = 983;
constexpr int kLineOperateNoCompile = 994;
constexpr int kLineNestingTooDeep = 512;

// The flow file being compiled and its tokens, while LoadScript compiles it: a syntax error
// names the file's line as well as the compiler's own.
struct SCompiledFlow {
  const CFilePath* file = nullptr;
  CTokenSource* tokens = nullptr;
};
SCompiledFlow g_compiled;

// Marks the flow file being compiled for its lifetime.
class CCompilingFlow {
 public:
  CCompilingFlow(const CFilePath& file, CTokenSource& tokens) { g_compiled = {&file, &tokens}; }
  ~CCompilingFlow() { g_compiled = SCompiledFlow(); }
  CCompilingFlow(const CCompilingFlow&) = delete;
  CCompilingFlow& operator=(const CCompilingFlow&) = delete;
};

// The fatal "Sintax Error" at the compiler's line, with the place in the flow file (its name and
// the line the tokens had reached) on a line of its own.
[[noreturn]] void SyntaxError(int line) {
  if (g_compiled.tokens == nullptr) RaiseScriptSyntaxError(kSceneFlowFileId, line);
  RaiseScriptSyntaxError(
      kSceneFlowFileId, line,
      g_compiled.file->GetName() +
          ShiftJisFromUtf8(" の " + std::to_string(g_compiled.tokens->GetLine()) + " 行目"));
}

// The deepest nesting of statements (blocks, and the bodies of "if", "else" and "while") a flow
// may have: the compiler recurses once per level, so a hostile file cannot exhaust the stack.
constexpr int kMaxStatementNesting = 256;
int g_statementNesting = 0;

// One level of statement nesting for its lifetime; refuses a level past the limit.
class CNestingLevel {
 public:
  CNestingLevel() {
    if (g_statementNesting >= kMaxStatementNesting) SyntaxError(kLineNestingTooDeep);
    ++g_statementNesting;
  }
  ~CNestingLevel() { --g_statementNesting; }
  CNestingLevel(const CNestingLevel&) = delete;
  CNestingLevel& operator=(const CNestingLevel&) = delete;
};

void Append(CStatementList& out, CStatementList&& more) {
  for (std::shared_ptr<CSceneStatement>& statement : more) out.push_back(std::move(statement));
}

}  // namespace

void CSceneStage::LoadScript() {
  m_statements.clear();
  m_labels.clear();
  m_flowFolder = GetDirectoryPart(m_flowFile.GetName()) + "\\";
  m_basePath = m_flowFolder;

  CFileReader reader;
  const int opened = reader.Open(m_flowFile, true);
  if (opened != 0)
    RaiseLoadError(kSceneFlowFileId, kLineCannotReadFlow, static_cast<unsigned>(opened));
  CTokenizer tokens(reader.GetData(), static_cast<int>(reader.GetSize()), true);
  const CCompilingFlow compiling(m_flowFile, tokens);
  try {
    ParseFile(tokens);
  } catch (const CException_Sintax&) {
    RaiseScriptInternalError(kSceneFlowFileId, kLineEscapedSyntaxError);
  }
}

void CSceneStage::ParseFile(CTokenSource& tokens) {
  while (!tokens.IsAtEnd()) {
    std::string text;
    const int kind = tokens.NextToken(text);
    if (kind == kTokenIdentifier) {
      if (text != "scene") SyntaxError(kLineTopLevelWord);
      std::string name;
      if (tokens.ReadIdentifier(name) != kTokenSuccess) SyntaxError(kLineSceneNoName);
      if (tokens.ExpectSymbol("(") != kTokenSuccess) SyntaxError(kLineSceneNoOpen);
      if (tokens.ExpectSymbol(")") != kTokenSuccess) SyntaxError(kLineSceneNoClose);
      if (tokens.ExpectSymbol("{") != kTokenSuccess) SyntaxError(kLineSceneNoBrace);
      ParseBlock(tokens, m_statements);
    } else if (kind == kTokenOperator) {
      if (text != "#") SyntaxError(kLineTopLevelOperator);
      std::string directive;
      if (tokens.ReadIdentifier(directive) != kTokenSuccess || directive != "base_path")
        SyntaxError(kLineDirectiveUnknown);
      std::string folder;
      if (tokens.ReadString(folder) != kTokenSuccess) SyntaxError(kLineBasePathNoString);
      if (folder.empty()) SyntaxError(kLineBasePathEmpty);
      m_basePath = ResolvePath(m_flowFolder, folder);
    } else if (IsTokenKind(kind)) {
      SyntaxError(kLineTopLevelLiteral);
    } else {
      SyntaxError(kLineTopLevelNoToken);
    }
  }
}

void CSceneStage::ParseBlock(CTokenSource& tokens, CStatementList& out) {
  for (;;) {
    if (tokens.IsAtEnd()) SyntaxError(kLineBlockUnclosed);
    if (tokens.NextIs(kTokenOperator, "}")) {
      tokens.SkipToken();
      return;
    }
    ParseStatement(tokens, out);
  }
}

void CSceneStage::ParseStatement(CTokenSource& tokens, CStatementList& out) {
  if (tokens.IsAtEnd()) SyntaxError(kLineBlockUnclosed);
  const CNestingLevel level;
  std::string text;
  const int kind = tokens.NextToken(text);
  if (kind == kTokenOperator) {
    if (text == "{") {
      ParseBlock(tokens, out);
    } else if (text == "[") {
      ParseCommandStatement(tokens, out);
    } else if (text == ";") {
      SyntaxError(kLineStatementSemicolon);
    } else if (text == ",") {
      SyntaxError(kLineStatementComma);
    } else {
      // "}" included: a block ends only where a statement may start, not as the body of an
      // "if", "else" or "while".
      SyntaxError(kLineStatementOperator);
    }
    return;
  }
  if (kind != kTokenIdentifier) SyntaxError(kLineStatementOther);

  if (text == "if") {
    CExpression condition = ParseCondition(tokens);
    CStatementList thenPart;
    ParseStatement(tokens, thenPart);
    CStatementList elsePart;
    const bool hasElse = tokens.NextIs(kTokenIdentifier, "else");
    if (hasElse) {
      tokens.SkipToken();
      ParseStatement(tokens, elsePart);
    }
    const int thenCount = static_cast<int>(thenPart.size());
    out.push_back(std::make_shared<CSceneCondition>(condition, thenCount + (hasElse ? 1 : 0)));
    Append(out, std::move(thenPart));
    if (hasElse) {
      out.push_back(std::make_shared<CSceneJump>(static_cast<int>(elsePart.size()), true));
      Append(out, std::move(elsePart));
    }
  } else if (text == "while") {
    CExpression condition = ParseCondition(tokens);
    CStatementList body;
    ParseStatement(tokens, body);
    const int bodyCount = static_cast<int>(body.size());
    out.push_back(std::make_shared<CSceneCondition>(condition, bodyCount + 1));
    Append(out, std::move(body));
    out.push_back(std::make_shared<CSceneJump>(-(bodyCount + 2), true));
  } else if (text == "operate") {
    CEvalContext context(this, this);
    CExpression expression;
    context.CompileExpression(expression, tokens, 0);
    if (expression.GetRoot() == nullptr) SyntaxError(kLineOperateNoCompile);
    ExpectSemicolon(tokens);
    out.push_back(std::make_shared<CSceneOperate>(expression));
  } else if (text == "end") {
    ExpectSemicolon(tokens);
    out.push_back(std::make_shared<CSceneEnd>());
  } else if (text != "goto") {
    // "goto" is a word of the language that does nothing.
    SyntaxError(kLineStatementWord);
  }
}

CExpression CSceneStage::ParseCondition(CTokenSource& tokens) {
  if (tokens.ExpectSymbol("(") != kTokenSuccess) SyntaxError(kLineConditionNoOpen);
  CEvalContext context(this, this);
  CExpression condition;
  context.CompileExpression(condition, tokens, 0);
  if (condition.GetRoot() == nullptr || condition.GetResultType().IsNotKind(kKindBool))
    SyntaxError(kLineConditionNotBool);
  if (tokens.ExpectSymbol(")") != kTokenSuccess) SyntaxError(kLineConditionNoClose);
  return condition;
}

void CSceneStage::ExpectSemicolon(CTokenSource& tokens) {
  if (tokens.ExpectSymbol(";") != kTokenSuccess) SyntaxError(kLineNoSemicolon);
}

void CSceneStage::ParseCommandStatement(CTokenSource& tokens, CStatementList& out) {
  // "[" has been read: an optional label, "]", the command's name.
  std::string label;
  std::string text;
  const int labelKind = tokens.NextToken(text);
  if (labelKind == kTokenIdentifier) {
    label = text;
    if (tokens.ExpectSymbol("]") != kTokenSuccess) SyntaxError(kLineLabelUnclosed);
  } else if (labelKind != kTokenOperator || text != "]") {
    SyntaxError(kLineLabelMissing);
  }
  if (!label.empty()) {
    m_labels.insert(label);
    // The save screens name a save by its scene point, so a flow with labels reads their table
    // here, where a fault of it shows before the game starts.
    HasSaveDefinition(label);
  }
  CCommandTemplate command;
  std::string name;
  if (tokens.ReadIdentifier(name) != kTokenSuccess) SyntaxError(kLineCommandNoName);
  command.SetName(name);
  if (tokens.ExpectSymbol("(") != kTokenSuccess) SyntaxError(kLineCommandNoOpen);

  try {
    if (tokens.NextIs(kTokenOperator, ")")) {
      tokens.SkipToken();
    } else {
      for (bool more = true; more;) {
        std::string argument;
        const int argumentKind = tokens.NextToken(argument);
        if (argumentKind == kTokenOperator) SyntaxError(kLineArgumentOperator);
        if (!IsTokenKind(argumentKind)) SyntaxError(kLineArgumentNoToken);
        if (argumentKind != kTokenIdentifier) SyntaxError(kLineArgumentOther);
        if (tokens.ExpectSymbol("=") != kTokenSuccess) SyntaxError(kLineArgumentNoEquals);
        CEvalContext context(this, this);
        CExpression value;
        context.CompileExpression(value, tokens, 0);
        if (value.GetRoot() == nullptr) SyntaxError(kLineArgumentNoCompile);
        command.AddArgument(argument, value);

        std::string after;
        const int afterKind = tokens.NextToken(after);
        if (!IsTokenKind(afterKind)) SyntaxError(kLineAfterArgumentNoToken);
        if (afterKind == kTokenOperator && after == ")") {
          more = false;
        } else if (afterKind == kTokenOperator && after == ";") {
          SyntaxError(kLineAfterArgumentSemicolon);
        } else if (afterKind != kTokenOperator || after != ",") {
          SyntaxError(kLineAfterArgumentOther);
        }
      }
    }
  } catch (const CException_Sintax&) {
    SyntaxError(kLineArgumentsThrew);
  } catch (const CException_Operate&) {
    SyntaxError(kLineArgumentsThrew);
  }
  ExpectSemicolon(tokens);
  out.push_back(std::make_shared<CSceneCommand>(label, std::move(command)));
}
