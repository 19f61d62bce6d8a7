/*
 * Connects compiled expressions to their surroundings: variables, host functions, built-in
 * functions and random numbers. Names are offered to the host first and to the built-in table
 * second, both when a type is resolved and in an ordinary call. Compiling parses a tree, then
 * resolves it against this same context; a failure leaves an empty expression and an error text in
 * the context. Evaluation takes an expression and fills the caller's value.
 */
#include "script/values/eval_context.h"

#include <memory>

#include "foundation/exception.h"
#include "script/values/builtin_functions.h"
#include "script/values/expression_nodes.h"
#include "script/values/expression_parser.h"
#include "script/values/native_function.h"
#include "script/values/script_interfaces.h"
#include "script/values/variant.h"

// Each pointer may be null, and the methods below test for that. m_locals is fetched once here,
// from the parameter and not the member, so it does not depend on the order in which members are
// initialized.
CEvalContext::CEvalContext(CVariableLookup* variables, CFunctionLookup* functions,
                           CScriptRandom* random)
    : m_functions(functions),
      m_variables(variables),
      m_locals(variables != nullptr ? variables->GetLocalVariables() : nullptr),
      m_random(random) {}

CScriptRandom& CEvalContext::GetRandom() const {
  return m_random != nullptr ? *m_random : CScriptRandom::Shared();
}

CEvalContext::~CEvalContext() = default;

CVariant& CEvalContext::CallMethod(CVariant& result, CVariableMap* members,
                                   const std::string& className, const CFunctionCall& call) {
  // Methods of script classes exist only in the host, so without one there is no built-in table to
  // fall back on and the call throws.
  if (m_functions == nullptr) throw CException_Operate();
  return m_functions->CallMethod(result, members, className, call);
}

bool CEvalContext::HostHasFunction(const std::string& name) const {
  return m_functions != nullptr && m_functions->IsFunction(name);
}

const CNativeFunction& CEvalContext::FindBuiltin(const std::string& name,
                                                 const CNativeFunction* bound) {
  // A function bound earlier skips the search by name. The table is searched only when bound is
  // null, and a name missing there throws.
  const CNativeFunction* function =
      bound != nullptr ? bound : RegisterBuiltinFunctions().Find(name);
  if (function == nullptr) throw CException_Operate();
  return *function;
}

CVariant& CEvalContext::CallFunction(CVariant& result, const CFunctionCall& call) {
  // The host is asked before the bound built-in is looked at, so a host function of the same name
  // wins even when the call already carries a built-in.
  if (HostHasFunction(call.GetName())) return m_functions->CallFunction(result, call);
  // The table's call, made on the function already found.
  return FindBuiltin(call.GetName(), call.GetBuiltin()).Call(result, this, call.GetArguments());
}

// Goes straight to the built-in without asking the host, so it suits only names that the host does
// not define.
CVariant& CEvalContext::CallBuiltinInPlace(CVariant& result, const std::string& name,
                                           const CNativeFunction* builtin,
                                           std::span<CVariant> arguments) {
  return FindBuiltin(name, builtin).CallInPlace(result, this, arguments);
}

CScriptType& CEvalContext::GetFunctionResultType(CScriptType& result, const std::string& name,
                                                 const std::vector<CScriptType>& argumentTypes) {
  if (m_functions != nullptr) {
    m_functions->GetFunctionType(result, name, argumentTypes);
    // An unknown kind from the host means it does not have the function, and the search goes on to
    // the built-ins. These belong to no object, hence the null object type.
    if (result.GetKind() != kKindUnknown) return result;
  }
  RegisterBuiltinFunctions().GetResultType(result, name, argumentTypes, nullptr);
  if (result.GetKind() == kKindUnknown) throw CException_Operate();
  return result;
}

// False means the name was found nowhere, not that the function is free of side effects; for a
// name missing from both places, *sideEffects is left unwritten.
bool CEvalContext::HasSideEffects(const std::string& name, bool* sideEffects) {
  if (m_functions != nullptr && m_functions->IsFunction(name)) {
    return m_functions->QuerySideEffects(name, sideEffects);
  }
  const CNativeFunction* function = RegisterBuiltinFunctions().Find(name);
  if (function == nullptr) return false;
  *sideEffects = function->HasSideEffects();
  return true;
}

// Without a variable lookup each name is simply not found: this and FindStruct return null where
// the function calls throw.
CVariable* CEvalContext::FindVariable(const std::string& name) {
  return m_variables != nullptr ? m_variables->FindVariable(name) : nullptr;
}

CStructDeclaration* CEvalContext::FindStruct(const std::string& className) {
  return m_variables != nullptr ? m_variables->FindStruct(className) : nullptr;
}

CExpression& CEvalContext::CompileExpression(CExpression& out, CTokenSource& source,
                                             int literalMode) {
  CExpressionParser parser(false);
  CExprNode* root = parser.Parse(&source);
  // Taken before the null test so that a failed parse leaves its message behind too.
  TakeErrorText(parser);
  if (root == nullptr) {
    out = CExpression();
    return out;
  }
  // The parser's text about tokens left over stays unless the resolution replaces it.
  ResolveExpression(out, root);
  // A filled expression means resolution succeeded, so the parser's text is put back in case
  // resolving changed it. After a failure the text set by ResolveExpression must stay.
  if (out.GetRoot() != nullptr) TakeErrorText(parser);
  return out;
}

void CEvalContext::TakeErrorText(const CExpressionParser& parser) {
  if (parser.GetStatus() == CExpressionParser::kStatusTrailing) {
    // Tokens left over are reported through a pointer to a shared text, and m_errorText is not
    // touched. The other path clears the pointer when it sets m_errorText, so an older shared text
    // does not linger.
    m_sharedErrorText = &CExpressionParser::GetIncompleteText();
    return;
  }
  m_sharedErrorText = nullptr;
  m_errorText = parser.GetErrorText();
}

CExpression& CEvalContext::CompileExpressionText(CExpression& out, const std::string& text,
                                                 int literalMode) {
  CExpressionParser parser(false);
  std::unique_ptr<CExprNode> root(parser.ParseText(text));
  m_sharedErrorText = nullptr;
  m_errorText = parser.GetErrorText();
  if (!root) {
    out = CExpression();
    return out;
  }
  // The text must be one whole expression, so leftover tokens are an error here, while
  // CompileExpression goes on and resolves what was parsed. The early return frees the tree
  // through root.
  if (parser.GetStatus() == CExpressionParser::kStatusTrailing) {
    m_errorText += "\n" + text;
    out = CExpression();
    return out;
  }
  return ResolveExpression(out, root.release());
}

// Takes ownership of root, which must not be null. The caller gives it up whether or not
// resolution succeeds.
CExpression& CEvalContext::ResolveExpression(CExpression& out, CExprNode* root) {
  std::unique_ptr<CExprNode> tree(root);
  try {
    const CScriptType resultType = tree->Resolve(*this);
    // The tree is released only after Resolve has returned. If Resolve throws, tree still owns the
    // nodes, so the handler can print them and they are freed on exit.
    out = CExpression(resultType, tree.release());
  } catch (const CException& error) {
    m_sharedErrorText = nullptr;
    m_errorText = tree->ToString() + "\n" + error.GetMessage();
    out = CExpression();
  }
  return out;
}

CVariant& CEvalContext::Evaluate(CVariant& result, const CExpression& expression) {
  // Evaluated into a value of its own, not into result, which may be storage the expression reads.
  // A value made in scratch is swapped in rather than assigned (it may be empty or void, which
  // assignment refuses); one in storage the expression denotes is copied from there.
  CVariant scratch;
  // The reference may point into scratch, so result has to be filled before this function returns.
  const CVariant& value = EvaluateValue(expression, scratch);
  if (&value == &scratch) {
    result.Swap(scratch);
  } else {
    CopyVariant(value, result);
  }
  return result;
}
