#include "script/values/variable.h"

#include <utility>

#include "script/values/script_containers.h"

namespace {

// The value a variable of a declared type starts with.
CVariant InitialValue(const CScriptType& type) {
  if (type.IsKind(kKindVariant)) return MakeIntVariant(0);
  if (type.IsKind(kKindVoid)) return CVariant();
  return CVariant(type);
}

}  // namespace

CVariable::CVariable(const CScriptType& type) : m_type(type), m_value(InitialValue(type)) {}

CVariable::CVariable(const CScriptType& type, const CVariant& value) : m_type(type), m_value(value) {}

CVariable& CVariable::operator=(const CVariable& other) {
  if (this != &other) {
    // Through a copy, so that a variable holding no value (kind 0) copies like any other.
    CVariant value(other.m_value);
    m_type = other.m_type;
    m_value.Swap(value);
  }
  return *this;
}

void CVariable::Redeclare(const CScriptType& type, const CVariant& value) {
  CVariant copy(value);
  m_type = type;
  m_value.Swap(copy);
}

bool CVariable::Assign(const CVariant& value) {
  if (!m_type.IsKind(kKindVariant) && value.GetType() != m_type) return false;
  m_value = value;
  return true;
}

bool CVariable::operator==(const CVariable& other) const {
  return m_type == other.m_type && AreVariantsIdentical(m_value, other.m_value);
}

bool CVariable::HasSameValue(const CVariable& other) const { return AreVariantsIdentical(m_value, other.m_value); }

void CVariable::Serialize(CSerialStream& stream) {
  int kind = m_type.GetKind();
  stream.Transfer(kind);
  m_type = CScriptType(kind);
  m_value.Serialize(stream);
}

CVariableMap& CVariableMap::operator=(const CVariableMap& other) {
  if (this != &other) m_entries = other.m_entries;
  return *this;
}

void CVariableMap::SetVariable(const std::string& name, const CVariable& variable) {
  m_entries[name] = variable;
}

CVariable* CVariableMap::Find(const std::string& name) {
  auto it = m_entries.find(name);
  return it == m_entries.end() ? nullptr : &it->second;
}

const CVariable* CVariableMap::Find(const std::string& name) const {
  auto it = m_entries.find(name);
  return it == m_entries.end() ? nullptr : &it->second;
}

bool CVariableMap::HasSameDeclarations(const CVariableMap& other) const {
  if (m_entries.size() != other.m_entries.size()) return false;
  auto it = other.m_entries.begin();
  for (const auto& [name, variable] : m_entries) {
    if (name != it->first || !variable.HasSameType(it->second)) return false;
    ++it;
  }
  return true;
}

bool CVariableMap::operator==(const CVariableMap& other) const {
  if (this == &other) return true;
  if (m_entries.size() != other.m_entries.size()) return false;
  auto it = other.m_entries.begin();
  for (const auto& [name, variable] : m_entries) {
    if (name != it->first || !(variable == it->second)) return false;
    ++it;
  }
  return true;
}

void CVariableMap::AssignMembers(const CVariableMap& source) {
  for (const auto& [name, variable] : source.m_entries) {
    if (CVariable* target = Find(name)) target->Assign(variable.GetValue());
  }
}

int CVariableMap::CollectChanges(CValueDictionary& out, const CVariableMap& other) const {
  out.Clear();
  auto mine = m_entries.begin();
  auto theirs = other.m_entries.begin();
  for (; mine != m_entries.end() && theirs != other.m_entries.end(); ++mine, ++theirs) {
    if (mine->first != theirs->first) return 1;
    if (!mine->second.HasSameType(theirs->second)) return 2;
    if (!mine->second.HasSameValue(theirs->second)) out.Set(mine->first, theirs->second.GetValue());
  }
  return 0;
}

void CVariableMap::Serialize(CSerialStream& stream) {
  if (stream.IsWriting()) {
    int count = GetSize();
    stream.Transfer(count);
    for (const auto& [name, variable] : m_entries) {
      // A copy, so that writing never changes the live map's declared types.
      std::string key = name;
      CVariable copy = variable;
      stream.TransferString(key);
      copy.Serialize(stream);
    }
    return;
  }
  m_entries.clear();
  int count = 0;
  stream.Transfer(count);
  for (int i = 0; i < count; ++i) {
    std::string name;
    CVariable variable;
    stream.TransferString(name);
    variable.Serialize(stream);
    m_entries[name] = std::move(variable);
  }
}
