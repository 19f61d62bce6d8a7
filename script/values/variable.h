#pragma once
// A script variable (a declared type with a current value) and the name-to-variable map that
// holds struct members, module globals, shared data and the variables of a save file.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/serial_stream.h"
#include "script/values/expression_node_arena.h"
#include "script/values/name_order.h"
#include "script/values/script_type.h"
#include "script/values/variable_symbols.h"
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
  // The same, taking the value over.
  CVariable(const CScriptType& type, CVariant&& value) : m_type(type), m_value(std::move(value)) {}
  CVariable(const CVariable& other) = default;
  // Takes type and value over; other keeps an empty value.
  CVariable(CVariable&& other) noexcept = default;
  CVariable& operator=(const CVariable& other);
  ~CVariable() override = default;

  // Replaces both type and value.
  void Redeclare(const CScriptType& type, const CVariant& value);
  // The same taking the value over: value receives this variable's former value.
  void Redeclare(const CScriptType& type, CVariant&& value) {
    m_type = type;
    m_value.Swap(value);
  }
  // Redeclare(PlainIntType(), a value SetInt made of number), without making that value unless
  // the former value still carries a text (which a value made by SetInt has not).
  void RedeclarePlainInt(int32_t number) {
    m_type.Reset(kKindInt);
    if (!m_value.GetString().empty()) {
      ReplaceValueWithInt(number);
      return;
    }
    m_value.SetInt(number);
  }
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
  // The value replaced by the one SetInt makes of number. Out of line: the value it makes would
  // cost every redeclaration its set-up.
  [[gnu::noinline]] void ReplaceValueWithInt(int32_t number);

  CScriptType m_type;
  CVariant m_value;
};

// Names ordered by unsigned byte comparison, a shorter prefix first; found by name through a
// hash index, since expressions look their variables and members up at every evaluation.
class CVariableMap : public CSerializable, public CValueObjectBytes<kStructBytesName> {
 public:
  // The nodes of a module's maps come from its arena while it compiles; all count in the bytes
  // values hold, since a struct's members are its entries.
  using Entries =
      std::map<std::string, CVariable, CNameOrder,
               CValueAllocator<std::pair<const std::string, CVariable>,
                               CArenaAllocator<std::pair<const std::string, CVariable>>>>;

  CVariableMap() = default;
  CVariableMap(const CVariableMap& other);
  CVariableMap& operator=(const CVariableMap& other);
  ~CVariableMap() override = default;

  // Inserts the name when absent and copies the variable into the entry.
  void SetVariable(const std::string& name, const CVariable& variable);
  bool Contains(const std::string& name) const { return Find(name) != nullptr; }
  CVariable* Find(const std::string& name);
  const CVariable* Find(const std::string& name) const;
  // Find for a name whose number (InternVariableName) the caller holds, or kNoVariableSymbol.
  // A found entry is remembered under the number, so that later finds of it compare no text.
  CVariable* Find(int symbol, const std::string& name) {
    Entries::value_type* entry = m_index.FindRemembered(symbol);
    if (entry == nullptr) entry = m_index.Find(symbol, name);
    return entry != nullptr ? &entry->second : nullptr;
  }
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
  // The entries by the hash of their names: open addressing with linear probing over a table
  // of a power-of-two size at most half full. It points at the map's nodes, which stay where
  // they are until erased, and is kept in step with every insertion.
  class CNameIndex {
   public:
    // Makes room for count entries in all, so that adding up to that many cannot fail.
    void Reserve(size_t count);
    // Adds an entry whose name is not indexed yet; room must have been reserved.
    void Add(Entries::value_type& entry);
    Entries::value_type* Find(const std::string& name) const;
    // The entry remembered under the name's number, or null (then Find by number and name).
    Entries::value_type* FindRemembered(int symbol) const {
      if (m_symbolSlots.empty()) return nullptr;
      const size_t mask = m_symbolSlots.size() - 1;
      for (size_t i = static_cast<size_t>(symbol) & mask;; i = (i + 1) & mask) {
        const CSymbolSlot& slot = m_symbolSlots[i];
        if (slot.symbol == symbol) return slot.entry;
        if (slot.symbol == kNoVariableSymbol) return nullptr;
      }
    }
    // The entry of the name, found by the name and remembered under its number when it is one.
    Entries::value_type* Find(int symbol, const std::string& name);
    void Clear();

   private:
    struct CSlot {
      uint32_t hash;
      Entries::value_type* entry;  // null for an empty slot
    };
    // An entry by its name's number: the same open addressing, over the numbers of the names
    // found by number so far. Numbers and names correspond one to one for the whole process, and
    // entries are never erased but all at once (Clear), so a remembered entry stays the name's.
    struct CSymbolSlot {
      int symbol;  // kNoVariableSymbol for an empty slot
      Entries::value_type* entry;
    };
    static uint32_t Hash(const std::string& name);
    void Place(uint32_t hash, Entries::value_type& entry);
    void Remember(int symbol, Entries::value_type& entry);

    std::vector<CSlot> m_slots;
    size_t m_count = 0;
    std::vector<CSymbolSlot> m_symbolSlots;
    size_t m_symbolCount = 0;
  };

  // The entry of that name, inserted (with a default variable) and indexed when absent.
  CVariable& Insert(const std::string& name);
  // An index of every entry; the entries' nodes keep their places when the map is swapped.
  static CNameIndex IndexOf(Entries& entries);

  Entries m_entries;
  CNameIndex m_index;
};
