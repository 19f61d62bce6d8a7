#pragma once
// A small script scope for the expression tests: variables, struct declarations with methods,
// and script functions whose calls are recorded.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "platform/headless/headless_platform.h"
#include "script/values/eval_context.h"
#include "script/values/expression.h"
#include "script/values/native_function.h"
#include "script/values/scope_stack.h"
#include "script/values/script_interfaces.h"
#include "script/values/struct_declaration.h"
#include "script/values/variable.h"
#include "script/values/variant.h"
#include "tests/support/null_execution_context.h"

namespace expression_test {

inline CScriptType VectorOf(const CScriptType& element) {
  CScriptType type(kKindVector);
  type.AddElementType(element);
  return type;
}

inline CScriptType StructType(const std::string& className) {
  CScriptType type(kKindStruct);
  type.SetClassName(className);
  return type;
}

// A script function: its parameter types (variant accepts anything), its result type and body.
class CTestCodeBlock : public CFunctionSignature {
 public:
  CTestCodeBlock(std::vector<CScriptType> parameters, CScriptType result)
      : m_parameters(std::move(parameters)), m_result(std::move(result)) {}
  CScriptType CheckArguments(const std::vector<CScriptType>& argumentTypes) const override {
    if (argumentTypes.size() != m_parameters.size()) throw CException_Operate();
    for (size_t i = 0; i < m_parameters.size(); ++i) {
      if (!m_parameters[i].IsKind(kKindVariant) && m_parameters[i] != argumentTypes[i])
        throw CException_Operate();
    }
    return m_result;
  }

 private:
  std::vector<CScriptType> m_parameters;
  CScriptType m_result;
};

class CTestStruct : public CStructDeclaration {
 public:
  CVariableMap members;
  std::map<std::string, CTestCodeBlock> functions;
  const CVariableMap& GetMemberDeclarations() const override { return members; }
  const CFunctionSignature* FindFunction(const std::string& name) const override {
    const auto found = functions.find(name);
    return found != functions.end() ? &found->second : nullptr;
  }
};

struct CTestFunction {
  CTestCodeBlock signature;
  bool sideEffects;
  std::function<CVariant(const std::vector<CVariant>&)> body;
};

class CTestScope : public CVariableLookup,
                   public CFunctionLookup,
                   public velmora_test::CNullExecutionContext {
 public:
  CTestScope() { platform::headless::InstallHeadless(); }

  CVariableMap variables;
  std::map<std::string, CTestStruct> structs;
  std::map<std::string, CTestFunction> functions;
  // The names of the script functions and struct methods called, in order.
  std::vector<std::string> calls;

  void Declare(const std::string& name, const CScriptType& type, const CVariant& value) {
    variables.SetVariable(name, CVariable(type, value));
  }
  void Declare(const std::string& name, const CVariant& value) {
    Declare(name, value.GetType(), value);
  }
  CVariant& ValueOf(const std::string& name) { return variables.Find(name)->GetValue(); }

  // Declares the struct Point {int x; int y} with the method "len" (int -> int) and the
  // variable $name holding a Point of x and y.
  void DeclarePoint(const std::string& name, int x, int y) {
    CTestStruct& point = structs["Point"];
    point.members.SetVariable("x", CVariable(CScriptType(kKindInt)));
    point.members.SetVariable("y", CVariable(CScriptType(kKindInt)));
    point.functions.emplace("len", CTestCodeBlock({CScriptType(kKindInt)}, CScriptType(kKindInt)));
    CVariableMap members;
    members.SetVariable("x", CVariable(CScriptType(kKindInt), MakeIntVariant(x)));
    members.SetVariable("y", CVariable(CScriptType(kKindInt), MakeIntVariant(y)));
    CVariant value;
    value.SetStruct("Point", members);
    CScriptType type(kKindStruct);
    type.SetClassName("Point");
    Declare(name, type, value);
  }

  // CVariableLookup
  CVariable* FindVariable(const std::string& name) override { return variables.Find(name); }
  CVariable* FindGlobalVariable(const std::string& name) override { return variables.Find(name); }
  CStructDeclaration* FindStruct(const std::string& className) override {
    const auto found = structs.find(className);
    return found != structs.end() ? &found->second : nullptr;
  }
  int GetCompilerMode() override { return 500; }

  // CFunctionLookup
  bool IsFunction(const std::string& name) override { return functions.count(name) != 0; }
  CScriptType& GetFunctionType(CScriptType& result, const std::string& name,
                               const std::vector<CScriptType>& argumentTypes) override {
    const auto found = functions.find(name);
    result = found != functions.end() ? found->second.signature.CheckArguments(argumentTypes)
                                      : CScriptType();
    return result;
  }
  bool QuerySideEffects(const std::string& name, bool* sideEffects) override {
    const auto found = functions.find(name);
    if (found == functions.end()) return false;
    *sideEffects = found->second.sideEffects;
    return true;
  }
  CVariant& CallFunction(CVariant& result, const CFunctionCall& call) override {
    calls.push_back(call.GetName());
    CVariant value = functions.at(call.GetName()).body(call.GetArguments());
    result.Swap(value);
    return result;
  }
  CVariant& CallMethod(CVariant& result, CVariableMap* members, const std::string& className,
                       const CFunctionCall& call) override {
    calls.push_back(className + "." + call.GetName());
    // Every test method answers the number of members of the instance plus its argument count.
    result = MakeIntVariant(members->GetSize() + static_cast<int>(call.GetArguments().size()));
    return result;
  }

  // CExecutionContext
  CVariant Evaluate(const CExpression& expression) override {
    CEvalContext context(this, this);
    CVariant result;
    return context.Evaluate(result, expression);
  }
  CScopeStack* GetScopeStack() override { return &scopeStack; }
  // The expression tests run no instructions.
  void RunInstruction(const std::string&, const CInstructionRoot*) override {}
  CVariableLookup* GetVariableLookup() override { return this; }
  CFunctionLookup* GetFunctionLookup() override { return this; }

  CScopeStack scopeStack;
};

// A test scope whose local variables, on its stack, come before its module-level ones, as a
// script routine's do.
class CLocalsScope : public CTestScope {
 public:
  CLocalsScope() { scopeStack.PushFrame(); }
  // Declares a local of that type holding value, in the innermost block.
  void DeclareLocal(const std::string& name, const CScriptType& type, const CVariant& value) {
    scopeStack.DeclareVariable(InternVariableName(name), type, value);
  }
  CScopeStack* GetLocalVariables() override { return &scopeStack; }
  CVariable* FindVariable(const std::string& name) override {
    if (CVariable* local = scopeStack.FindVariable(name)) return local;
    return CTestScope::FindVariable(name);
  }
  CVariable* FindVariableBeyondLocals(int, const std::string& name) override {
    return CTestScope::FindVariable(name);
  }
};

// Compiles text in the scope; the expression is empty when compiling failed.
inline CExpression Compile(CTestScope& scope, const std::string& text,
                           std::string* errorText = nullptr) {
  CEvalContext context(&scope, &scope);
  CExpression expression;
  context.CompileExpressionText(expression, text, 0);
  if (errorText != nullptr) *errorText = context.GetErrorText();
  return expression;
}

// Compiles and evaluates text in the scope. Throws std::runtime_error when it does not compile.
CVariant EvaluateText(CTestScope& scope, const std::string& text);

}  // namespace expression_test
