#pragma once
// The script methods of command and container values are native functions kept in one name
// table per value kind. A method is a pair of plain functions: its signature check (argument
// types and the object's own type to the result type) and its body (run on the object).

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "script/values/native_function.h"
#include "script/values/script_type.h"
#include "script/values/variant.h"

template <typename Object>
class CValueMethod : public CNativeFunction {
 public:
  // Throws CException_Operate for a wrong argument list; objectType supplies element types.
  using Check = CScriptType (*)(const std::vector<CScriptType>& argumentTypes,
                                const CScriptType& objectType);
  using Body = void (*)(CVariant& result, Object& object, const std::vector<CVariant>& arguments);

  CValueMethod(Check check, Body body, bool sideEffects)
      : m_check(check), m_body(body), m_sideEffects(sideEffects) {}

  CScriptType& CheckSignature(CScriptType& result, const std::vector<CScriptType>& argumentTypes,
                              const CScriptType* objectType) const override {
    static const CScriptType noObject;
    result = m_check(argumentTypes, objectType ? *objectType : noObject);
    return result;
  }
  bool HasSideEffects() const override { return m_sideEffects; }
  CVariant& Call(CVariant& result, void* object,
                 const std::vector<CVariant>& arguments) const override {
    m_body(result, *static_cast<Object*>(object), arguments);
    return result;
  }

 private:
  Check m_check;
  Body m_body;
  bool m_sideEffects;
};

// One row of a method table: the name, the signature check, the body, the side-effect answer.
template <typename Object>
struct CValueMethodEntry {
  const char* name;
  typename CValueMethod<Object>::Check check;
  typename CValueMethod<Object>::Body body;
  bool sideEffects;
};

// Fills the table from rows, in their order, the first time it is asked for.
template <typename Object, size_t N>
const CNativeFunctionTable& FillOnce(CNativeFunctionTable& table,
                                     const CValueMethodEntry<Object> (&entries)[N]) {
  if (table.IsEmpty()) {
    for (const auto& entry : entries) {
      table.Register(entry.name, std::make_unique<CValueMethod<Object>>(entry.check, entry.body,
                                                                        entry.sideEffects));
    }
  }
  return table;
}

// Stores a method's result whatever its kind (void results included, which plain assignment
// refuses).
inline void SetMethodResult(CVariant& result, CVariant value) { result.Swap(value); }
