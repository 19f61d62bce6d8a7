// The lists between "(" and ")" that script routines and calls carry: the named arguments of a
// call (folded to constants where they can be), and the parameter lists of motions, methods and
// functions.

#include <list>
#include <string>

#include "foundation/exception.h"
#include "script/compiler/script_compiler.h"
#include "script/values/eval_context.h"
#include "script/values/expression_nodes.h"
#include "script/values/script_errors.h"
#include "script/values/token_source.h"

namespace {

// Lines of the call argument list.
constexpr int kLineCallOpen = 236;
constexpr int kLineCallPeek = 242;
constexpr int kLineCallName = 265;
constexpr int kLineCallNameToken = 267;
constexpr int kLineCallEquals = 276;
constexpr int kLineCallExpression = 281;
constexpr int kLineCallOperator = 309;
constexpr int kLineCallSemicolon = 311;
constexpr int kLineCallSeparator = 315;
constexpr int kLineCallFailed = 329;

// The argument as it goes into the call: a constant is evaluated once here and held by a
// constant node, so the handler and every run read the value without evaluating anything.
CExpression FoldConstant(const CExpression& expression, CEvalContext& context) {
  // Two kinds of expression come back unchanged: one that is not constant, because its value is
  // known only at a run, and one whose root is already a constant node, because there is nothing
  // left to fold. The root is dereferenced here, so the caller must first refuse an expression
  // without one, as ParseCallArguments does.
  if (!expression.IsConstant() || expression.GetRoot()->GetNodeClass() == kConstantNodeClass)
    return expression;
  CVariant value;
  context.Evaluate(value, expression);
  // The result type comes from the original expression and not from the computed value, so folding
  // does not change the type the argument reports.
  return CExpression(expression.GetResultType(), new CConstantNode(value));
}

}  // namespace

// The lines of one kind of parameter list.
struct CScriptCompiler::CParameterListLines {
  // Both tables below fill these fields by position, so a field that is added or moved here must
  // be changed in both of them too.
  int open;
  int peek;
  // For a read that matches no identifier at all; every other unsuccessful read of the type name
  // goes to typeNameToken.
  int noTypeName;
  int typeNameToken;
  int voidType;
  int unknownType;
  int dollar;
  int name;
  // Read only when the list accepts defaults.
  int defaultType;
  int operatorToken;
  int separator;
  // Stands for any CException thrown while the parameters themselves are read.
  int failed;
};

// Reads `(name = expression, ...)` and leaves the source just behind the ")". The template is
// renamed and emptied first, so one that was used before keeps no old arguments. An empty list
// counts as constant. allConstant may be null when the caller has no use for the answer.
void CScriptCompiler::ParseCallArguments(CTokenSource& source, const char* name,
                                         CCommandTemplate& call, bool* allConstant) {
  call.SetName(name);
  call.ClearArguments();
  bool constant = true;
  if (source.ExpectSymbol("(") != 0)
    RaiseScriptSyntaxError(kCompilerArgumentsFileId, kLineCallOpen);
  std::string next;
  // Only a peek, because the token may be the name of the first argument, which the loop has to
  // read itself. Since `()` is settled here, the loop can demand a name on every turn, and a list
  // that ends in a comma, such as `(a = 1,)`, is refused.
  const int peeked = source.PeekToken(next);
  if (IsReaderFailure(peeked)) RaiseScriptSyntaxError(kCompilerArgumentsFileId, kLineCallPeek);
  if (peeked == kTokenOperator && IsSameText(next, ")")) {
    source.SkipToken();
  } else {
    try {
      // One context compiles and folds all arguments of the call.
      CEvalContext context(this, this);
      for (;;) {
        std::string argument;
        const int read = source.ReadIdentifier(argument);
        // A positional value, such as a bare number, is refused: arguments are named.
        if (read == kTokenNoMatch) RaiseScriptSyntaxError(kCompilerArgumentsFileId, kLineCallName);
        if (read != kTokenSuccess)
          RaiseScriptSyntaxError(kCompilerArgumentsFileId, kLineCallNameToken);
        if (source.ExpectSymbol("=") != 0)
          RaiseScriptSyntaxError(kCompilerArgumentsFileId, kLineCallEquals);
        CExpression expression;
        context.CompileExpression(expression, source, 0);
        if (expression.GetRoot() == nullptr)
          RaiseScriptSyntaxError(kCompilerArgumentsFileId, kLineCallExpression);
        // Tested on the expression as written, before folding. One argument that is not constant
        // marks the whole call, yet the constant ones beside it are still folded.
        if (!expression.IsConstant()) constant = false;
        call.AddArgument(argument, FoldConstant(expression, context));

        std::string separator;
        if (source.ReadOperator(separator) != kTokenSuccess)
          RaiseScriptSyntaxError(kCompilerArgumentsFileId, kLineCallOperator);
        // A ";" before the closing ")" has an error line of its own, apart from the other wrong
        // operators.
        if (separator == ";") RaiseScriptSyntaxError(kCompilerArgumentsFileId, kLineCallSemicolon);
        if (separator == ")") break;
        if (separator != ",") RaiseScriptSyntaxError(kCompilerArgumentsFileId, kLineCallSeparator);
      }
    } catch (const CException&) {
      // A CException from reading, compiling or folding an argument ends up here and is raised
      // again as a syntax error with this one line.
      RaiseScriptSyntaxError(kCompilerArgumentsFileId, kLineCallFailed);
    }
  }
  if (allConstant != nullptr) *allConstant = constant;
}

// Reads `(type $name, ...)` for both kinds of parameter list and appends to out without clearing
// it. The error lines come from the caller's table. With defaults off, an "=" after the name is
// not consumed here, so it reaches the separator check and is refused there.
void CScriptCompiler::ParseParameterList(CTokenSource& source, const CParameterListLines& lines,
                                         bool defaults, std::list<CRoutineDefaultParameter>& out) {
  if (source.ExpectSymbol("(") != 0) RaiseScriptSyntaxError(kCompilerArgumentsFileId, lines.open);
  std::string next;
  const int peeked = source.PeekToken(next);
  if (IsReaderFailure(peeked)) RaiseScriptSyntaxError(kCompilerArgumentsFileId, lines.peek);
  if (peeked == kTokenOperator && IsSameText(next, ")")) {
    source.SkipToken();
    return;
  }
  try {
    for (;;) {
      std::string typeName;
      const int read = source.ReadIdentifier(typeName);
      if (read == kTokenNoMatch) RaiseScriptSyntaxError(kCompilerArgumentsFileId, lines.noTypeName);
      if (read != kTokenSuccess)
        RaiseScriptSyntaxError(kCompilerArgumentsFileId, lines.typeNameToken);
      // The type name is already consumed, hence the false: ParseType may read only the element
      // list that follows it.
      CScriptType type = ParseType(source, typeName, false);
      if (type.GetKind() == kKindVoid)
        RaiseScriptSyntaxError(kCompilerArgumentsFileId, lines.voidType);
      if (type.GetKind() == kKindUnknown)
        RaiseScriptSyntaxError(kCompilerArgumentsFileId, lines.unknownType);
      if (source.ExpectSymbol("$") != 0)
        RaiseScriptSyntaxError(kCompilerArgumentsFileId, lines.dollar);
      std::string name;
      if (source.ReadIdentifier(name) != kTokenSuccess)
        RaiseScriptSyntaxError(kCompilerArgumentsFileId, lines.name);
      // The suffix stands behind the name, so the type is final only now. For `int $a[]` the
      // variable below must be built from a vector of int, not from int.
      ParseArraySuffix(source, type);

      CRoutineDefaultParameter parameter{name, CVariable(type)};
      if (defaults && source.NextIs(kTokenOperator, "=")) {
        source.SkipToken();
        CVariant value;
        ParseConstant(source, value);
        // Compared with the full type, array suffix included, so a default that fits only the
        // element type is not enough by itself.
        if (!IsTypeAssignable(type, value.GetType()))
          RaiseScriptSyntaxError(kCompilerArgumentsFileId, lines.defaultType);
        parameter.value = CVariable(type, value);
      }
      out.push_back(std::move(parameter));

      std::string separator;
      if (source.ReadOperator(separator) != kTokenSuccess)
        RaiseScriptSyntaxError(kCompilerArgumentsFileId, lines.operatorToken);
      if (separator == ")") break;
      if (separator != ",") RaiseScriptSyntaxError(kCompilerArgumentsFileId, lines.separator);
    }
  } catch (const CException&) {
    RaiseScriptSyntaxError(kCompilerArgumentsFileId, lines.failed);
  }
}

void CScriptCompiler::ParseRoutineParameters(CTokenSource& source,
                                             std::list<CRoutineDefaultParameter>& out) {
  static constexpr CParameterListLines kLines{339, 345, 366, 368, 371, 373,
                                              377, 382, 397, 429, 433, 447};
  ParseParameterList(source, kLines, true, out);
}

void CScriptCompiler::ParseFunctionParameters(CTokenSource& source,
                                              std::list<CRoutineParameter>& out) {
  static constexpr CParameterListLines kLines{
      457, 463, 484, 486, 489, 491, 495, 500, 0 /* no defaults */, 525, 529, 543};
  // The shared reader produces names with variables, while a function parameter is a name and a
  // type. The list is therefore read into a temporary one and only the type of each variable is
  // carried over.
  std::list<CRoutineDefaultParameter> read;
  ParseParameterList(source, kLines, false, read);
  for (CRoutineDefaultParameter& parameter : read)
    out.push_back(CRoutineParameter{parameter.name, parameter.value.GetType()});
}
