/*
 * Checks native-function argument types and supplies the default behaviour of the script
 * interfaces for scopes and signatures that override nothing. Refusals are thrown as
 * CException_Operate, while an unknown function name is answered with false.
 */
#include "script/values/script_interfaces.h"

#include <atomic>

#include "foundation/exception.h"
#include "script/values/native_function.h"
#include "script/values/script_type.h"
#include "script/values/struct_declaration.h"
#include "script/values/variant.h"

namespace {

[[noreturn]] void RefuseArguments() { throw CException_Operate(""); }

}  // namespace

int CheckFunctionArguments(const std::vector<CScriptType>& argumentTypes,
                           std::initializer_list<int> kinds) {
  size_t index = 0;
  for (int kind : kinds) {
    if (index >= argumentTypes.size()) RefuseArguments();
    if (kind != kKindVariant && argumentTypes[index].IsNotKind(kind)) RefuseArguments();
    ++index;
  }
  // The loop catches only missing arguments; surplus ones are caught here, such as three types
  // against two kinds.
  if (argumentTypes.size() > index) RefuseArguments();
  return static_cast<int>(argumentTypes.size());
}

void CheckArgumentTypes(const std::vector<CScriptType>& argumentTypes,
                        std::initializer_list<const CScriptType*> expected) {
  if (argumentTypes.size() != expected.size()) RefuseArguments();
  size_t index = 0;
  for (const CScriptType* type : expected) {
    if (!type->IsKind(kKindVariant) && argumentTypes[index] != *type) RefuseArguments();
    ++index;
  }
}

const CVariant& CExecutionContext::EvaluateValue(const CExpression& expression) {
  // Stored once Evaluate has finished, so evaluations nested in it cannot disturb the value.
  static thread_local CVariant held;
  CVariant value = Evaluate(expression);
  // The swap leaves the previous result in the local, which is destroyed on return; a reference
  // from an earlier call now reads the new value.
  held.Swap(value);
  return held;
}

void CFunctionSignature::CallInPlace(CExecutionContext&, std::span<CVariant>, CVariant&) const {
  RefuseArguments();
}

bool CFunctionSignature::CallIntsInPlace(CExecutionContext&, std::span<const int32_t>,
                                         CVariant&) const {
  return false;
}

uint64_t NextLookupChange() {
  // Drawn from one sequence by every counter, so that no two states of any lookups share a count.
  static std::atomic<uint64_t> last{0};
  // fetch_add returns the old value, so the first count is 1 and 0 stays the mark of a fresh
  // CLookupChanges. Relaxed order is enough because only uniqueness matters.
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

CFunctionLookup::CFunctionLookup() : m_classChange(NextLookupChange()) {}

bool CFunctionLookup::TryCallFunction(CVariant& result, const std::string& name,
                                      const CNativeFunction* builtin, std::span<CVariant> arguments,
                                      CCallTarget*) {
  // Tested before any argument is moved, so on false the caller still holds its values intact.
  if (!IsFunction(name)) return false;
  CFunctionCall call(name);
  call.SetBuiltin(builtin);
  call.GetArguments().reserve(arguments.size());
  for (CVariant& argument : arguments) call.AddArgument(std::move(argument));
  CallFunction(result, call);
  return true;
}
