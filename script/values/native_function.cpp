/*
 * Native functions are found by name in a table and then either checked against argument types or
 * run on argument values. Both paths go through the same lookup, and running does not repeat the
 * check, so callers must have had the argument types accepted first.
 */
#include "script/values/native_function.h"

#include "script/values/script_type.h"
#include "script/values/variant.h"

// Defined here, where CVariant is complete; the header only declares it, and the argument vector
// needs the full type to copy or destroy its elements.
CFunctionCall::CFunctionCall() = default;
CFunctionCall::CFunctionCall(std::string name) : m_name(std::move(name)) {}
CFunctionCall::CFunctionCall(const CFunctionCall& other) = default;
CFunctionCall& CFunctionCall::operator=(const CFunctionCall& other) = default;
CFunctionCall::~CFunctionCall() = default;

void CFunctionCall::AddArgument(const CVariant& value) { m_arguments.push_back(value); }
void CFunctionCall::AddArgument(CVariant&& value) { m_arguments.push_back(std::move(value)); }

CVariant& CNativeFunction::CallInPlace(CVariant& result, void* object,
                                       std::span<const CVariant> arguments) const {
  // The copies last only until Call returns, so nothing may keep a reference to them.
  const std::vector<CVariant> gathered(arguments.begin(), arguments.end());
  return Call(result, object, gathered);
}

CNativeFunctionTable::CNativeFunctionTable() = default;
CNativeFunctionTable::~CNativeFunctionTable() = default;

void CNativeFunctionTable::Register(const std::string& name,
                                    std::unique_ptr<CNativeFunction> function) {
  // Replacing destroys the earlier function, so pointers Find gave for it dangle. The name keeps
  // its first place: entering a, b, a leaves the order a, b.
  auto [entry, inserted] = m_functions.insert_or_assign(name, std::move(function));
  if (inserted) m_order.push_back(name);
}

const CNativeFunction* CNativeFunctionTable::Find(const std::string& name) const {
  const auto entry = m_functions.find(name);
  return entry != m_functions.end() ? entry->second.get() : nullptr;
}

CScriptType& CNativeFunctionTable::GetResultType(CScriptType& result, const std::string& name,
                                                 const std::vector<CScriptType>& argumentTypes,
                                                 const CScriptType* objectType) const {
  const CNativeFunction* function = Find(name);
  if (function == nullptr) {
    result = CScriptType();
    return result;
  }
  return function->CheckSignature(result, argumentTypes, objectType);
}

CVariant& CNativeFunctionTable::Call(CVariant& result, void* object,
                                     const CFunctionCall& call) const {
  const CNativeFunction* function = Find(call.GetName());
  if (function == nullptr) {
    // Drops whatever result held before, so a stale value is not taken for the answer.
    result.ReleaseValue();
    return result;
  }
  return function->Call(result, object, call.GetArguments());
}
