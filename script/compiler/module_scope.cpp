/*
 * Stores compiled routines, classes and structs in maps by name whose unique_ptr values own them.
 * Lookups give out raw pointers or references, which die when the name is stored again or its map
 * is cleared. Function lookups also remember the last entry found in the scope.
 */
#include "script/compiler/module_scope.h"

#include <utility>

#include "script/values/script_errors.h"

namespace {

// Source-file id of the module scope's internal errors, and the line of an unknown method.
constexpr int kModuleScopeFileId = 20495;
constexpr int kLineUnknownMethod = 48;

template <class Map>
typename Map::mapped_type::pointer FindIn(const Map& map, const std::string& name) {
  const auto found = map.find(name);
  return found != map.end() ? found->second.get() : nullptr;
}

// An existing name keeps its map node and only the pointer in it changes: the old object is
// deleted, but a pointer to the entry, such as m_lastFunction, stays good.
template <class Map, class Value>
typename Map::mapped_type::pointer StoreIn(Map& map, const std::string& name,
                                           std::unique_ptr<Value> value) {
  auto& slot = map[name];
  slot = std::move(value);
  return slot.get();
}

}  // namespace

// The self check must come before ClearAll, which would otherwise empty the source. Blocks are
// copied, so the two scopes share none.
CModuleScope& CModuleScope::operator=(const CModuleScope& other) {
  if (&other == this) return *this;
  ClearAll();
  for (const auto& [name, block] : other.m_methods)
    m_methods[name] = std::make_unique<CCodeBlock>(*block);
  for (const auto& [name, block] : other.m_functions)
    m_functions[name] = std::make_unique<CCodeBlock>(*block);
  m_variables = other.m_variables;
  return *this;
}

void CModuleScope::ClearAll() {
  m_methods.clear();
  m_functions.clear();
  // It may point to a node just freed by the clear above; left set, the next FindFunction would
  // read it.
  m_lastFunction = nullptr;
  m_variables = CVariableMap();
}

CCodeBlock* CModuleScope::SetMethod(const std::string& name, std::unique_ptr<CCodeBlock> block) {
  block->SetName(name);
  return StoreIn(m_methods, name, std::move(block));
}

CCodeBlock* CModuleScope::GetMethod(const std::string& name) const {
  return FindIn(m_methods, name);
}

CCodeBlock* CModuleScope::SetFunction(const std::string& name, std::unique_ptr<CCodeBlock> block) {
  block->SetName(name);
  return StoreIn(m_functions, name, std::move(block));
}

// as_const picks the const overload; without it this one would call itself without end.
CCodeBlock* CModuleScope::FindFunction(const std::string& name) {
  return const_cast<CCodeBlock*>(std::as_const(*this).FindFunction(name));
}

const CCodeBlock* CModuleScope::FindFunction(const std::string& name) const {
  // Repeated lookups of one name search the map once, then cost one name comparison. A failed
  // search leaves the remembered entry alone.
  if (m_lastFunction == nullptr || !IsSameName(m_lastFunction->first, name)) {
    const auto found = m_functions.find(name);
    if (found == m_functions.end()) return nullptr;
    m_lastFunction = &*found;
  }
  return m_lastFunction->second.get();
}

const CCodeBlock& CModuleScope::GetRequiredMethod(const std::string& name) const {
  const CCodeBlock* block = GetMethod(name);
  if (block == nullptr) RaiseScriptInternalError(kModuleScopeFileId, kLineUnknownMethod);
  return *block;
}

const CCodeBlockEntry* CModuleScope::GetMethodInstruction(const std::string& method,
                                                          int position) const {
  return GetRequiredMethod(method).GetInstruction(position);
}

CModuleScope* CScriptModule::AddClass(const std::string& name,
                                      std::unique_ptr<CModuleScope> scope) {
  return StoreIn(m_classes, name, std::move(scope));
}

CModuleScope* CScriptModule::FindClass(const std::string& name) const {
  return FindIn(m_classes, name);
}

// Structs have a map apart from the classes, so one name can stand in both.
CStructScope* CScriptModule::AddStruct(const std::string& name,
                                       std::unique_ptr<CStructScope> scope) {
  return StoreIn(m_structs, name, std::move(scope));
}

CStructScope* CScriptModule::FindStruct(const std::string& name) const {
  return FindIn(m_structs, name);
}
