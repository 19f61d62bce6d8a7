/*
 * Implements a command as a name with an ordered list of named parameters, and gives scripts
 * access to it through a table of methods. Native code fills a command with the Add functions and
 * reads it back with ReadParams, which hands each matching value to ExtractParam for a strict kind
 * check. Comparison, text form and serialization all walk the list in order, so the order of
 * parameters is part of a command's identity. Names may repeat, and lookup by name then finds the
 * first.
 */
#include "script/values/command_value.h"

#include "foundation/exception.h"
#include "foundation/sjis_string.h"
#include "script/values/method_table.h"
#include "script/values/script_errors.h"

namespace {

// Source-file id of the command value's fatal reports, and the lines that name each one.
constexpr int kFileId = 20596;
constexpr int kLineParamMissing = 53;
constexpr int kLineParamNameIndex = 74;
constexpr int kLineParamValueIndex = 95;
constexpr int kLineReadParams = 436;

// The value kind each type code of the parameter reader requires, and the line of its mismatch.
struct ParamCodeRule {
  int kind;
  int mismatchLine;
};
// Indexed by code minus kParamBool, so the rows must stay in the order of the parameter codes,
// without gaps.
constexpr ParamCodeRule kParamRules[] = {
    {kKindBool, 450},  {kKindInt, 457},    {kKindFloat, 464},   {kKindPercent, 471},
    {kKindColor, 478}, {kKindString, 485}, {kKindCommand, 492},
};

// ---- Script methods ----

using ArgumentList = std::vector<CVariant>;
using ArgumentTypes = std::vector<CScriptType>;

// A parameter index given by a script, taken as unsigned so that a negative one is out of range.
bool IsParamIndex(const CCommandValue& command, int index) {
  return static_cast<unsigned>(index) < static_cast<unsigned>(command.GetParamCount());
}

CScriptType CheckName(const ArgumentTypes& types, const CScriptType&) {
  CheckFunctionArguments(types, {});
  return CScriptType(kKindString);
}
void CallName(CVariant& result, CCommandValue& command, const ArgumentList&) {
  SetMethodResult(result, MakeStringVariant(command.GetName()));
}

CScriptType CheckParam(const ArgumentTypes& types, const CScriptType&) {
  CheckFunctionArguments(types, {kKindString});
  return CScriptType(kKindVariant);
}
void CallParam(CVariant& result, CCommandValue& command, const ArgumentList& arguments) {
  // A missing name is an internal error, not an empty result, so a script has to know that the
  // parameter exists.
  const CCommandParam* param = command.FindParam(arguments[0].GetString());
  if (!param) RaiseScriptInternalError(kFileId, kLineParamMissing);
  SetMethodResult(result, param->Value());
}

CScriptType CheckParamName(const ArgumentTypes& types, const CScriptType&) {
  CheckFunctionArguments(types, {kKindInt});
  return CScriptType(kKindString);
}
void CallParamName(CVariant& result, CCommandValue& command, const ArgumentList& arguments) {
  const int index = arguments[0].GetInt();
  if (!IsParamIndex(command, index)) RaiseScriptInternalError(kFileId, kLineParamNameIndex);
  SetMethodResult(result, MakeStringVariant(command.GetParam(index)->GetName()));
}

CScriptType CheckParamValue(const ArgumentTypes& types, const CScriptType&) {
  CheckFunctionArguments(types, {kKindInt});
  return CScriptType(kKindVariant);
}
void CallParamValue(CVariant& result, CCommandValue& command, const ArgumentList& arguments) {
  const int index = arguments[0].GetInt();
  if (!IsParamIndex(command, index)) RaiseScriptInternalError(kFileId, kLineParamValueIndex);
  // The cast selects the const overload of GetParam, so the value is only read here.
  SetMethodResult(result, static_cast<const CCommandValue&>(command).GetParam(index)->Value());
}

CScriptType CheckAdd(const ArgumentTypes& types, const CScriptType&) {
  CheckFunctionArguments(types, {kKindString, kKindVariant});
  return CScriptType(kKindVoid);
}
// Changes the command object itself and appends even when the name is already present; Param with
// that name then still returns the earlier value.
void CallAdd(CVariant& result, CCommandValue& command, const ArgumentList& arguments) {
  command.AddParam(arguments[0].GetString(), arguments[1]);
  SetMethodResult(result, MakeVoidValue());
}

const CNativeFunctionTable& CommandMethods() {
  // The last field is true only for Add, the one method here that changes the command.
  static const CValueMethodEntry<CCommandValue> kEntries[] = {
      {"Name", CheckName, CallName, false},
      {"Param", CheckParam, CallParam, false},
      {"ParamName", CheckParamName, CallParamName, false},
      {"ParamValue", CheckParamValue, CallParamValue, false},
      {"Add", CheckAdd, CallAdd, true},
  };
  static CNativeFunctionTable table;
  return FillOnce(table, kEntries);
}

}  // namespace

void CCommandParam::Serialize(CSerialStream& stream) {
  // Name first, then value: reading and writing both run through this code, so the order here
  // defines the stored form.
  stream.TransferString(m_name);
  m_value.Serialize(stream);
}

CCommandValue::CCommandValue(const CCommandValue& other) : m_name(other.m_name) {
  m_params.reserve(other.m_params.size());
  // Each parameter is copied into a new object, so the two commands never share one.
  for (const auto& param : other.m_params)
    m_params.push_back(std::make_unique<CCommandParam>(*param));
}

CCommandValue& CCommandValue::operator=(const CCommandValue& other) {
  if (this != &other) {
    // If copying throws, this command is still unchanged, because the swaps come after it.
    CCommandValue copy(other);
    m_name.swap(copy.m_name);
    m_params.swap(copy.m_params);
  }
  return *this;
}

CCommandValue::~CCommandValue() = default;

// Returns a pointer into the command's own list, or null when no name matches; the command keeps
// ownership. Among repeated names the first one added wins.
CCommandParam* CCommandValue::FindParam(const std::string& name) const {
  for (const auto& param : m_params) {
    if (param->GetName() == name) return param.get();
  }
  return nullptr;
}

void CCommandValue::AddParam(const std::string& name, const CVariant& value) {
  m_params.push_back(std::make_unique<CCommandParam>(name, value));
}
void CCommandValue::AddIntParam(const std::string& name, int value) {
  AddParam(name, MakeIntVariant(value));
}
void CCommandValue::AddFloatParam(const std::string& name, float value) {
  AddParam(name, MakeFloatVariant(value));
}
void CCommandValue::AddStringParam(const std::string& name, const std::string& text) {
  AddParam(name, MakeStringVariant(text));
}
void CCommandValue::AddBoolParam(const std::string& name, bool value) {
  AddParam(name, MakeBoolVariant(value));
}

void CCommandValue::ReadParams(std::initializer_list<CParamSlot> slots) const {
  try {
    // Walks the parameters, not the slots. A slot without a matching parameter is left untouched,
    // so callers can set defaults beforehand; a repeated parameter overwrites the earlier one, so
    // here the last value wins, unlike in FindParam. Parameters without a slot are ignored.
    for (const auto& param : m_params) {
      for (const CParamSlot& slot : slots) {
        if (param->GetName() == slot.GetName()) {
          ExtractParam(slot.GetCode(), slot.GetOut(), param->Value());
          // Only the first slot with this name receives the value.
          break;
        }
      }
    }
  } catch (const CException&) {
    // A CException from the extraction is reported again under this one line number. Slots filled
    // before the failure keep their new values.
    RaiseScriptSyntaxError(kFileId, kLineReadParams);
  }
}

// out is untyped, so it must point to the type that belongs to the code: bool for kParamBool,
// float for both kParamFloat and kParamPercent, and so on.
void CCommandValue::ExtractParam(int code, void* out, const CVariant& value) {
  if (code == kParamAny) {
    *static_cast<CVariant*>(out) = value;
    return;
  }
  // Other codes are ignored without an error; this test also keeps the index into kParamRules in
  // range.
  if (code < kParamBool || code > kParamCommand) return;
  const ParamCodeRule& rule = kParamRules[code - kParamBool];
  // The kind must match exactly and nothing is converted: an int is refused where a float is asked
  // for.
  if (value.GetKind() != rule.kind) RaiseScriptSyntaxError(kFileId, rule.mismatchLine);
  switch (code) {
    case kParamBool: *static_cast<bool*>(out) = value.GetBool(); break;
    case kParamInt: *static_cast<int*>(out) = value.GetInt(); break;
    // Values are held with more precision than the slot, so the float may be rounded.
    case kParamFloat: *static_cast<float*>(out) = static_cast<float>(value.GetFloat()); break;
    case kParamPercent: *static_cast<float*>(out) = static_cast<float>(value.GetPercent()); break;
    case kParamColor: *static_cast<uint32_t*>(out) = value.GetColor(); break;
    case kParamString: *static_cast<std::string*>(out) = value.GetString(); break;
    case kParamCommand: *static_cast<CCommandValue*>(out) = *value.GetCommand(); break;
    default: break;
  }
}

// Orders by name, then parameter by parameter, first by its name and then by its value. The first
// difference decides. The order is partial because two values may have no order between them; such
// a result also differs from 0 and is returned as it is.
std::partial_ordering CCommandValue::Compare(const CCommandValue& other) const {
  if (this == &other) return std::partial_ordering::equivalent;
  if (const auto order = m_name <=> other.m_name; order != 0) return order;
  const size_t common = std::min(m_params.size(), other.m_params.size());
  for (size_t i = 0; i < common; ++i) {
    const CCommandParam& a = *m_params[i];
    const CCommandParam& b = *other.m_params[i];
    if (const auto order = a.GetName() <=> b.GetName(); order != 0) return order;
    if (const std::partial_ordering order = CompareVariants(a.Value(), b.Value()); order != 0)
      return order;
  }
  // Reached when one list is the beginning of the other: with the same name, x=1 sorts before x=1,
  // y=2.
  return m_params.size() <=> other.m_params.size();
}

// False for commands without an order between them, and LessOrEqual is false for them too.
bool CCommandValue::Less(const CCommandValue& other) const { return Compare(other) < 0; }

bool CCommandValue::LessOrEqual(const CCommandValue& other) const { return Compare(other) <= 0; }

// Uses AreVariantsIdentical for the values, not the ordering that Compare uses, so the two need
// not agree.
bool CCommandValue::operator==(const CCommandValue& other) const {
  if (this == &other) return true;
  if (m_name != other.m_name || m_params.size() != other.m_params.size()) return false;
  for (size_t i = 0; i < m_params.size(); ++i) {
    if (m_params[i]->GetName() != other.m_params[i]->GetName() ||
        !AreVariantsIdentical(m_params[i]->Value(), other.m_params[i]->Value())) {
      return false;
    }
  }
  return true;
}

std::string CCommandValue::ToString() const {
  std::string params;
  for (const auto& param : m_params) {
    AppendWithSeparator(params, ", ", param->GetName() + "=" + param->Value().ToString());
  }
  // A command named wait without parameters gives "@wait()".
  return "@" + m_name + "(" + params + ")";
}

CVariant& CCommandValue::CallMethod(CVariant& result, const CFunctionCall& call) {
  return CommandMethods().Call(result, this, call);
}

CScriptType& CCommandValue::GetMethodResultType(CScriptType& result, const std::string& name,
                                                const std::vector<CScriptType>& argumentTypes,
                                                const CScriptType& objectType) {
  // Finds the result type from the name and argument types alone, without calling the method or
  // reading a command's parameters.
  return CommandMethods().GetResultType(result, name, argumentTypes, &objectType);
}

void CCommandValue::Serialize(CSerialStream& stream) {
  stream.TransferString(m_name);
  int count = GetParamCount();
  // Writes the count, or replaces it with the stored one when reading, so the loop below must use
  // this variable and not the current list size.
  stream.Transfer(count);
  if (stream.IsWriting()) {
    for (const auto& param : m_params) param->Serialize(stream);
    return;
  }
  // Old parameters are dropped so that the list holds just what the stream supplies; a count of 0
  // leaves it empty.
  m_params.clear();
  for (int i = 0; i < count; ++i) {
    auto param = std::make_unique<CCommandParam>();
    param->Serialize(stream);
    m_params.push_back(std::move(param));
  }
}
