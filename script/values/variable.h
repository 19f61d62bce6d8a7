#pragma once
// A script variable (a declared type with a current value) and the name-to-variable map that
// holds struct members, module globals, shared data and the variables of a save file.

#include <map>
#include <string>

#include "foundation/serial_stream.h"
#include "script/values/name_order.h"
#include "script/values/script_type.h"
#include "script/values/variant.h"

class CValueDictionary;

class CVariable : public CSerializable {
 public:
  // Declared kind 0, empty value.
  CVariable() = default;
  // The value starts as int 0 for variant, empty for void, else the type's default value.
  explicit CVariable(const CScriptType& type);
  // Both exactly as passed; the value's type may differ from the declared type.
  CVariable(const CScriptType& type, const CVariant& value);
  CVariable(const CVariable& other) = default;
  CVariable& operator=(const CVariable& other);
  ~CVariable() override = default;

  // Replaces both type and value.
  void Redeclare(const CScriptType& type, const CVariant& value);
  // The typed store of a script assignment: accepted when the declared type is exactly variant
  // or equals the value's type; a refused store changes nothing and returns false.
  bool Assign(const CVariant& value);

  const CScriptType& GetType() const { return m_type; }
  CVariant& GetValue() { return m_value; }
  const CVariant& GetValue() const { return m_value; }

  bool HasSameType(const CVariable& other) const { return m_type == other.m_type; }
  // Declared types equal and values identical.
  bool operator==(const CVariable& other) const;
  bool HasSameValue(const CVariable& other) const;

  // The declared kind only (the declared type becomes the plain type of that kind in either
  // direction), then the value with its full type.
  void Serialize(CSerialStream& stream) override;

 private:
  CScriptType m_type;
  CVariant m_value;
};

// Names ordered by unsigned byte comparison, a shorter prefix first.
class CVariableMap : public CSerializable {
 public:
  using Entries = std::map<std::string, CVariable, CNameOrder>;

  CVariableMap() = default;
  CVariableMap(const CVariableMap& other) = default;
  CVariableMap& operator=(const CVariableMap& other);
  ~CVariableMap() override = default;

  // Inserts the name when absent and copies the variable into the entry.
  void SetVariable(const std::string& name, const CVariable& variable);
  bool Contains(const std::string& name) const { return m_entries.count(name) != 0; }
  CVariable* Find(const std::string& name);
  const CVariable* Find(const std::string& name) const;
  int GetSize() const { return static_cast<int>(m_entries.size()); }
  const Entries& GetEntries() const { return m_entries; }

  // Same names in order with equal declared types; values are not compared.
  bool HasSameDeclarations(const CVariableMap& other) const;
  // Same names in order with equal variables (declared types and identical values).
  bool operator==(const CVariableMap& other) const;
  bool operator!=(const CVariableMap& other) const { return !(*this == other); }

  // Assigns each source variable to this map's variable of the same name; names this map lacks
  // and refused stores are skipped.
  void AssignMembers(const CVariableMap& source);
  // Empties out, then walks both maps in step: out receives each name whose value differs, with
  // the other map's value. 0, or 1 when names differ, 2 when declared types differ (both end the
  // walk).
  int CollectChanges(CValueDictionary& out, const CVariableMap& other) const;

  // Count, then each name and variable in name order.
  void Serialize(CSerialStream& stream) override;

 private:
  Entries m_entries;
};
