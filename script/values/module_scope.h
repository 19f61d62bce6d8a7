#pragma once
// What the expression nodes need of the script compiler's classes and functions. The compiler,
// which stands above this layer, derives its module scopes and code blocks from these; tests use
// small doubles.

#include <string>
#include <vector>

class CScriptType;
class CVariableMap;

// A compiled script function as an expression call sees it.
class CCodeBlock {
 public:
  virtual ~CCodeBlock() = default;
  // The block's result type when the number of arguments equals its number of parameters and
  // every parameter not declared variant has a type equal to its argument's; otherwise throws
  // CException_Operate with an empty message.
  virtual CScriptType CheckArguments(const std::vector<CScriptType>& argumentTypes) const = 0;
};

// The scope of a script class or struct: its member declarations and its functions.
class CModuleScope {
 public:
  virtual ~CModuleScope() = default;
  // The members with their declared types.
  virtual const CVariableMap& GetMemberDeclarations() const = 0;
  // The class function of that name, or null.
  virtual const CCodeBlock* FindFunction(const std::string& name) const = 0;
};
