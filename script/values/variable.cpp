/*
 * Keeps script values under declared types and finds them by name. A map holds its variables in a
 * sorted tree, whose order drives comparison, change collection and saving, and beside it an index
 * of pointers into the tree's nodes that serves lookups. A lookup by number tries the numbers
 * remembered so far, then falls back to the name's hash and remembers the hit. New entries go
 * through Insert, which keeps tree and index in step; code that clears or replaces the tree must
 * do the same to the index.
 */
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

CVariable::CVariable(const CScriptType& type, const CVariant& value)
    : m_type(type), m_value(value) {}

CVariable& CVariable::operator=(const CVariable& other) {
  if (this != &other) {
    // Through a copy, so that a variable holding no value (kind 0) copies like any other.
    CVariant value(other.m_value);
    m_type = other.m_type;
    // Swapped last: the former value lives on in the local until return, so other may even lie
    // inside it.
    m_value.Swap(value);
  }
  return *this;
}

void CVariable::Redeclare(const CScriptType& type, const CVariant& value) {
  // Copied before anything changes, since value may be this variable's own or lie inside it.
  CVariant copy(value);
  m_type = type;
  m_value.Swap(copy);
}

void CVariable::ReplaceValueWithInt(int32_t number) {
  CVariant made = MakeIntVariant(number);
  m_value.Swap(made);
}

bool CVariable::Assign(const CVariant& value) {
  // Nothing is converted: an int value offered to a float variable is refused.
  if (!m_type.IsKind(kKindVariant) && value.GetType() != m_type) return false;
  m_value = value;
  return true;
}

bool CVariable::operator==(const CVariable& other) const {
  return m_type == other.m_type && AreVariantsIdentical(m_value, other.m_value);
}

bool CVariable::HasSameValue(const CVariable& other) const {
  return AreVariantsIdentical(m_value, other.m_value);
}

void CVariable::Serialize(CSerialStream& stream) {
  int kind = m_type.GetKind();
  stream.Transfer(kind);
  // This also runs when writing, and drops whatever the declared type holds beyond its kind. A
  // caller that must keep the full type serializes a copy, as the map does.
  m_type = CScriptType(kind);
  m_value.Serialize(stream);
  // A value read that its declaration cannot hold is damage: no variable the program wrote holds
  // one, and every later read of it would fail far from the file.
  if (!stream.IsWriting() && !m_type.IsKind(kKindVariant) && m_value.GetKind() != kind)
    stream.ThrowReadError();
}

// ---- CVariableMap::CNameIndex ----

void CVariableMap::CNameIndex::Reserve(size_t count) {
  if (count * 2 <= m_slots.size()) return;
  // Doubling from 4 keeps the size a power of two, which the probing masks rely on. For 5 entries,
  // 10 slots are needed and 16 are made.
  size_t size = 4;
  while (size < count * 2) size *= 2;
  std::vector<CSlot> old(size, CSlot{0, nullptr});
  old.swap(m_slots);
  for (const CSlot& slot : old) {
    // The stored hash is reused, so growing reads no names; m_count stays, as the entries are the
    // same.
    if (slot.entry != nullptr) Place(slot.hash, *slot.entry);
  }
}

void CVariableMap::CNameIndex::Add(Entries::value_type& entry) {
  Place(Hash(entry.first), entry);
  ++m_count;
}

CVariableMap::Entries::value_type* CVariableMap::CNameIndex::Find(const std::string& name) const {
  // An index without entries may have no slots at all, and the mask below would then wrap round to
  // a huge number.
  if (m_count == 0) return nullptr;
  const uint32_t hash = Hash(name);
  const size_t mask = m_slots.size() - 1;
  // The walk ends because at least half the slots are empty. An empty slot proves the name absent,
  // since entries are never removed singly.
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const CSlot& slot = m_slots[i];
    if (slot.entry == nullptr) return nullptr;
    if (slot.hash == hash && IsSameName(slot.entry->first, name)) return slot.entry;
  }
}

CVariableMap::Entries::value_type* CVariableMap::CNameIndex::Find(int symbol,
                                                                  const std::string& name) {
  // A miss is not remembered: the name may be inserted later.
  Entries::value_type* entry = Find(name);
  if (entry != nullptr && symbol != kNoVariableSymbol) Remember(symbol, *entry);
  return entry;
}

// Expects a number not remembered yet, as after FindRemembered has returned null; a second call
// would store it twice.
void CVariableMap::CNameIndex::Remember(int symbol, Entries::value_type& entry) {
  // Four numbers fill the first 8 slots to half; the fifth needs 10, so the table grows to 16. The
  // nested calls that refill it find room and don't grow it again.
  if ((m_symbolCount + 1) * 2 > m_symbolSlots.size()) {
    std::vector<CSymbolSlot> old(m_symbolSlots.empty() ? 8 : m_symbolSlots.size() * 2,
                                 CSymbolSlot{kNoVariableSymbol, nullptr});
    old.swap(m_symbolSlots);
    m_symbolCount = 0;
    for (const CSymbolSlot& slot : old) {
      if (slot.symbol != kNoVariableSymbol) Remember(slot.symbol, *slot.entry);
    }
  }
  const size_t mask = m_symbolSlots.size() - 1;
  size_t i = static_cast<size_t>(symbol) & mask;
  while (m_symbolSlots[i].symbol != kNoVariableSymbol) i = (i + 1) & mask;
  m_symbolSlots[i] = CSymbolSlot{symbol, &entry};
  ++m_symbolCount;
}

void CVariableMap::CNameIndex::Clear() {
  m_slots.clear();
  m_count = 0;
  m_symbolSlots.clear();
  m_symbolCount = 0;
}

uint32_t CVariableMap::CNameIndex::Hash(const std::string& name) { return HashName(name); }

void CVariableMap::CNameIndex::Place(uint32_t hash, Entries::value_type& entry) {
  const size_t mask = m_slots.size() - 1;
  size_t i = hash & mask;
  while (m_slots[i].entry != nullptr) i = (i + 1) & mask;
  m_slots[i] = CSlot{hash, &entry};
}

// ---- CVariableMap ----

CVariableMap::CVariableMap(const CVariableMap& other)
    : CSerializable(other), m_entries(other.m_entries), m_index(IndexOf(m_entries)) {}

CVariableMap& CVariableMap::operator=(const CVariableMap& other) {
  if (this != &other) {
    // Built aside, so that a failure leaves this map and its index as they were.
    Entries entries(other.m_entries);
    CNameIndex index = IndexOf(entries);
    m_entries.swap(entries);
    std::swap(m_index, index);
  }
  return *this;
}

// Built from the given entries because another map's index points at that map's own nodes.
// Remembered numbers start empty and return as lookups ask for them.
CVariableMap::CNameIndex CVariableMap::IndexOf(Entries& entries) {
  CNameIndex index;
  index.Reserve(entries.size());
  for (auto& entry : entries) index.Add(entry);
  return index;
}

CVariable& CVariableMap::Insert(const std::string& name) {
  if (CVariable* found = Find(name)) return *found;
  // Room is made before the entry exists: if this throws, the tree holds no entry the index lacks.
  m_index.Reserve(m_entries.size() + 1);
  auto& entry = *m_entries.try_emplace(name).first;
  m_index.Add(entry);
  return entry.second;
}

void CVariableMap::SetVariable(const std::string& name, const CVariable& variable) {
  Insert(name) = variable;
}

CVariable* CVariableMap::Find(const std::string& name) {
  Entries::value_type* entry = m_index.Find(name);
  return entry != nullptr ? &entry->second : nullptr;
}

const CVariable* CVariableMap::Find(const std::string& name) const {
  const Entries::value_type* entry = m_index.Find(name);
  return entry != nullptr ? &entry->second : nullptr;
}

bool CVariableMap::HasSameDeclarations(const CVariableMap& other) const {
  if (m_entries.size() != other.m_entries.size()) return false;
  // Both maps sort names alike, so equal sets of names meet pairwise; the equal sizes keep this
  // iterator short of the end.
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
    // On either early return, out keeps the differences found before the mismatch.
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
  // The index must go with the entries, or its pointers would refer to freed nodes.
  m_index.Clear();
  int count = 0;
  stream.Transfer(count);
  for (int i = 0; i < count; ++i) {
    std::string name;
    CVariable variable;
    stream.TransferString(name);
    variable.Serialize(stream);
    // A name that occurs twice in the stream keeps its last variable, because Insert returns the
    // existing entry.
    Insert(name) = variable;
  }
}
