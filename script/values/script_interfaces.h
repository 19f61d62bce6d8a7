#pragma once
// The interfaces that every script scope implements and that the value and expression layers
// call: the function and variable lookups, the execution context, the method-call interface of
// command and container values, and the argument checks of native functions. The scopes that
// implement them (script objects, sub-stages, stages, the compiler's scopes) stand above this
// layer.

#include <initializer_list>
#include <string>
#include <vector>

class CScriptType;
class CVariant;
class CVariable;
class CVariableMap;
class CFunctionCall;
class CExpression;
class CDecor;
class CInstructionRoot;
class CScopeStack;
class CStructDeclaration;
struct CScriptPosition;

// Checks the argument types of a native-function call against a list of value-kind codes: each
// argument must be exactly that kind with no element types, or anything where the code is 200
// (variant); the counts must agree. Throws CException_Operate with an empty message on any
// difference; returns the number of arguments. An empty list accepts only a call without
// arguments.
int CheckFunctionArguments(const std::vector<CScriptType>& argumentTypes, std::initializer_list<int> kinds);

// As CheckFunctionArguments, with full types: each argument type must equal the expected type
// (CScriptType::operator==), except that an expected type that is exactly variant accepts
// anything. Throws CException_Operate with an empty message on any difference.
void CheckArgumentTypes(const std::vector<CScriptType>& argumentTypes,
                        std::initializer_list<const CScriptType*> expected);

// The one operation of command and container values that scripts reach as methods
// ("size", "push_back", "Param", ...). An unknown method name gives an empty value (kind 0).
class CMethodCallable {
 public:
  virtual ~CMethodCallable() = default;
  virtual CVariant& CallMethod(CVariant& result, const CFunctionCall& call) = 0;
};

// The function lookup of a script scope, asked along the chain of enclosing scopes.
class CFunctionLookup {
 public:
  virtual ~CFunctionLookup() = default;
  // A function of that name can be called in this scope or an enclosing one.
  virtual bool IsFunction(const std::string& name) = 0;
  // The result type of a call with those argument types; kind 0 when no scope knows the name.
  // A mismatch of argument types throws CException_Operate.
  virtual CScriptType& GetFunctionType(CScriptType& result, const std::string& name,
                                       const std::vector<CScriptType>& argumentTypes) = 0;
  // False when the name is unknown; otherwise stores the function's side-effect flag.
  virtual bool QuerySideEffects(const std::string& name, bool* sideEffects) = 0;
  // Runs the function of the call's name with the call's argument values.
  virtual CVariant& CallFunction(CVariant& result, const CFunctionCall& call) = 0;
  // Runs the method of the call's name declared by the struct className, with members as the
  // struct value's own variables.
  virtual CVariant& CallMethod(CVariant& result, CVariableMap* members, const std::string& className,
                               const CFunctionCall& call) = 0;
};

// The variable lookup of a script scope.
class CVariableLookup {
 public:
  virtual ~CVariableLookup() = default;
  // The variable of that name in the scope's full lookup order (ending with the globals), or null.
  virtual CVariable* FindVariable(const std::string& name) = 0;
  // The variable of that name at the outermost level, or null.
  virtual CVariable* FindGlobalVariable(const std::string& name) = 0;
  // The scope of the struct or class of that name declared in the running module, or null.
  virtual CStructDeclaration* FindStruct(const std::string& className) = 0;
  // The integer a compiler built for this scope hands to its expression parser.
  virtual int GetCompilerMode() = 0;
};

// The part of a script scope's execution context that the value layer and the compiled
// instructions use: evaluation over the scope's own lookups, the run-time stack of local
// variables, instruction dispatch and the statement marks. The scopes of the decor tree
// implement it together with their other operations.
class CExecutionContext {
 public:
  virtual ~CExecutionContext() = default;
  // The value of the expression in this scope. A scope without a script context, and a result
  // of kind 0, end the program with an internal error; exceptions of the evaluation pass through.
  virtual CVariant Evaluate(const CExpression& expression) = 0;
  // The run-time frames and blocks of local variables of the scope's script.
  virtual CScopeStack* GetScopeStack() = 0;
  // Runs one instruction handed out by the scope's thread (or compiled for it at run time), with
  // the target path stored beside it: a non-empty target hands it to the decors the path names.
  // The instruction belongs to the caller and may be gone once this returns.
  virtual void RunInstruction(const std::string& target, const CInstructionRoot* instruction) = 0;
  // The scope's own lookups, over which run-time compiles and evaluations resolve names.
  virtual CVariableLookup* GetVariableLookup() = 0;
  virtual CFunctionLookup* GetFunctionLookup() = 0;
  // Statement marks of motions compiled with marks: the statement at the position begins, ends,
  // and the next one is due. Nothing by default.
  virtual void EnterStatement(const CScriptPosition& position) {}
  virtual void LeaveStatement(const CScriptPosition& position) {}
  virtual void StatementDone(const CScriptPosition& position) {}

  // ---- What the decor tree asks of the scope it lives in ----
  // The decor that target paths of this scope's instructions are resolved from; null for a
  // scope that holds no decor tree.
  virtual CDecor* GetRootDecor() { return nullptr; }
  // An action of the channel (1 All ... 7 Tempo) ended in a decor of this scope, so that a wait
  // for the channel can end. Nothing in a scope that holds no wait.
  virtual void NotifyWait(int channel) {}
};
