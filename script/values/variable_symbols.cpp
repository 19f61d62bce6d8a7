#include "script/values/variable_symbols.h"

#include <cstdint>
#include <vector>

#include "foundation/main_thread.h"
#include "script/values/name_order.h"

namespace {

// Names by number, and their numbers by hash: open addressing with linear probing over a table of
// a power-of-two size at most half full.
class CSymbolTable {
 public:
  int Find(const std::string& name) const {
    return m_slots.empty() ? kNoVariableSymbol : m_slots[SlotOf(name, HashName(name))].symbol;
  }

  int Intern(const std::string& name) {
    const uint32_t hash = HashName(name);
    if (!m_slots.empty()) {
      const int found = m_slots[SlotOf(name, hash)].symbol;
      if (found != kNoVariableSymbol) return found;
    }
    if ((m_names.size() + 1) * 2 > m_slots.size()) Grow();
    CSlot& slot = m_slots[SlotOf(name, hash)];
    slot = CSlot{hash, static_cast<int>(m_names.size())};
    m_names.push_back(name);
    return slot.symbol;
  }

 private:
  struct CSlot {
    uint32_t hash;
    int symbol;  // kNoVariableSymbol for an empty slot
  };

  // The slot holding the name, or the empty slot where it belongs.
  size_t SlotOf(const std::string& name, uint32_t hash) const {
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const CSlot& slot = m_slots[i];
      if (slot.symbol == kNoVariableSymbol) return i;
      if (slot.hash == hash && IsSameName(m_names[static_cast<size_t>(slot.symbol)], name))
        return i;
    }
  }

  void Grow() {
    std::vector<CSlot> old(m_slots.empty() ? 64 : m_slots.size() * 2, CSlot{0, kNoVariableSymbol});
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const CSlot& slot : old) {
      if (slot.symbol == kNoVariableSymbol) continue;
      size_t i = slot.hash & mask;
      while (m_slots[i].symbol != kNoVariableSymbol) i = (i + 1) & mask;
      m_slots[i] = slot;
    }
  }

  std::vector<std::string> m_names;
  std::vector<CSlot> m_slots;
};

CSymbolTable& Symbols() {
  static CSymbolTable table;
  return table;
}

}  // namespace

int InternVariableName(const std::string& name) {
  AssertMainThread();  // the table has no lock
  return Symbols().Intern(name);
}

int FindVariableSymbol(const std::string& name) {
  AssertMainThread();
  return Symbols().Find(name);
}
