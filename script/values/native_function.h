#pragma once
// The protocol of native functions: built-in functions and the script methods of command and
// container values. Each function is one stateless object; tables map names to them.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "script/values/name_order.h"

class CNativeFunction;
class CScriptType;
class CVariant;

// One call as an expression node hands it down: the function or method name and the argument
// values in the order they were written.
class CFunctionCall {
 public:
  CFunctionCall();
  explicit CFunctionCall(std::string name);
  CFunctionCall(const CFunctionCall& other);
  CFunctionCall& operator=(const CFunctionCall& other);
  ~CFunctionCall();

  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  const std::vector<CVariant>& GetArguments() const { return m_arguments; }
  std::vector<CVariant>& GetArguments() { return m_arguments; }
  void AddArgument(const CVariant& value);
  void AddArgument(CVariant&& value);
  // The built-in function of the name, when the calling node found one as it was resolved (the
  // built-in table never changes afterwards), so that the call skips the name lookup; or null.
  const CNativeFunction* GetBuiltin() const { return m_builtin; }
  void SetBuiltin(const CNativeFunction* builtin) { m_builtin = builtin; }

 private:
  std::string m_name;
  std::vector<CVariant> m_arguments;
  const CNativeFunction* m_builtin = nullptr;
};

// A built-in function or method. It holds no data; one class per function.
class CNativeFunction {
 public:
  virtual ~CNativeFunction() = default;

  // Checks the argument types and fills the result type; a mismatch throws CException_Operate
  // with an empty message. objectType is the type of the value whose method is called (so a
  // container method can answer with its element type), null for plain functions.
  virtual CScriptType& CheckSignature(CScriptType& result,
                                      const std::vector<CScriptType>& argumentTypes,
                                      const CScriptType* objectType) const = 0;
  // Whether a call may change state beyond its result.
  virtual bool HasSideEffects() const = 0;
  // Runs the function on arguments that CheckSignature accepted. The object is whatever the
  // table's owner passes: the value whose method runs, or the calling evaluation context.
  virtual CVariant& Call(CVariant& result, void* object,
                         const std::vector<CVariant>& arguments) const = 0;
  // Call on argument values wherever the caller holds them. This form gathers them into a
  // vector for Call; a function that reads them in place overrides it, so that a call from an
  // expression allocates nothing.
  virtual CVariant& CallInPlace(CVariant& result, void* object,
                                std::span<const CVariant> arguments) const;

  // A function of plain ints to a plain int that needs nothing else: its int form gives what a
  // call on the values SetInt makes of the arguments gives, without making them.
  using IntForm = int32_t (*)(std::span<const int32_t> arguments);
  // The int form, for a call whose argument types CheckSignature accepted as plain ints; null
  // for a function without one.
  virtual IntForm GetIntForm() const { return nullptr; }
};

// A name table of native functions, ordered by byte comparison of the names. Each table is a
// process-wide object filled once by its owner and not changed afterwards; it owns its functions.
class CNativeFunctionTable {
 public:
  CNativeFunctionTable();
  CNativeFunctionTable(const CNativeFunctionTable&) = delete;
  CNativeFunctionTable& operator=(const CNativeFunctionTable&) = delete;
  ~CNativeFunctionTable();

  // Enters a function under a name; a later entry of the same name replaces the earlier one.
  void Register(const std::string& name, std::unique_ptr<CNativeFunction> function);
  bool IsEmpty() const { return m_functions.empty(); }
  int GetCount() const { return static_cast<int>(m_functions.size()); }
  // The names in the order they were entered.
  const std::vector<std::string>& GetNamesInOrder() const { return m_order; }
  // The function of that name, or null.
  const CNativeFunction* Find(const std::string& name) const;

  // The named function's signature check, or kind 0 (unknown) when the name is absent.
  CScriptType& GetResultType(CScriptType& result, const std::string& name,
                             const std::vector<CScriptType>& argumentTypes,
                             const CScriptType* objectType) const;
  // The named function's call with the call's arguments, or an empty value (kind 0) when the
  // name is absent.
  CVariant& Call(CVariant& result, void* object, const CFunctionCall& call) const;

 private:
  std::map<std::string, std::unique_ptr<CNativeFunction>, CNameOrder> m_functions;
  std::vector<std::string> m_order;
};
