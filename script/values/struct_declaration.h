#pragma once
// What the expression layer asks of the script's own structs and functions while it resolves a
// member access or a method call: the declared members of a struct, and the signature check of
// a script function. The compiler's module scopes and code blocks, which stand above this layer,
// implement them; tests use small doubles.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CExecutionContext;
class CScriptType;
class CVariant;
class CVariableMap;

// A script function as a call in an expression sees it: its signature.
class CFunctionSignature {
 public:
  virtual ~CFunctionSignature() = default;
  // The function's result type when the number of arguments equals its number of parameters and
  // every parameter not declared variant has a type equal to its argument's; otherwise throws
  // CException_Operate with an empty message.
  virtual CScriptType CheckArguments(const std::vector<CScriptType>& argumentTypes) const = 0;
  // Runs the function as a call inside an expression in the context, on argument values it may
  // take over, its value given into result (out of the function's reach). A signature that cannot
  // run refuses: CException_Operate with an empty message.
  virtual void CallInPlace(CExecutionContext& context, std::span<CVariant> arguments,
                           CVariant& result) const;
  // CallInPlace on plain int arguments, each standing for the value SetInt makes of it, when the
  // signature runs them so; false, with nothing run, when it does not (the caller then makes the
  // values and calls CallInPlace).
  virtual bool CallIntsInPlace(CExecutionContext& context, std::span<const int32_t> arguments,
                               CVariant& result) const;
};

// A script struct or class as an expression sees it: its member declarations and its functions.
class CStructDeclaration {
 public:
  virtual ~CStructDeclaration() = default;
  // The members with their declared types.
  virtual const CVariableMap& GetMemberDeclarations() const = 0;
  // The function of that name declared by the struct, or null.
  virtual const CFunctionSignature* FindFunction(const std::string& name) const = 0;
};
