#include "script/values/script_containers.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace {

// A stored value takes at least its 4-byte kind.
constexpr unsigned kMinStoredValueBytes = 4;

// Replaces the value of key, or enters it. Goes through a copy, so that an element that holds no
// value (kind 0) is stored like any other.
template <typename Map, typename Key>
void InsertOrReplace(Map& map, const Key& key, const CVariant& value) {
  auto [it, inserted] = map.try_emplace(key, value);
  if (!inserted) {
    CVariant copy(value);
    it->second.Swap(copy);
  }
}

// Replaces elements with a copy of other's, unless both are the same object. Through a copy, so
// that no element is assigned in place; the copy is one deep copy, counted as such.
template <typename Elements>
void CopyElements(Elements& target, const Elements& source) {
  if (&target == &source) return;
  const CDeepCopyCount count(source.size());
  Elements copy = source;
  target.swap(copy);
}

// Reads elements one at a time: the stored count is not trusted for allocation, so a damaged
// count ends with the stream's read error instead of a huge allocation.
template <typename Add>
void ReadElements(CSerialStream& stream, uint32_t count, Add add) {
  for (uint32_t i = 0; i < count; ++i) {
    CVariant element;
    element.Serialize(stream);
    add(std::move(element));
  }
}

// Writes a value held in a const container. Writing leaves a value unchanged, so no copy is
// needed (a copy would repeat the deep copy at every level of nesting).
void WriteValue(CSerialStream& stream, const CVariant& value) {
  const_cast<CVariant&>(value).Serialize(stream);
}

template <typename Elements>
void WriteSequence(CSerialStream& stream, const Elements& elements) {
  int count = static_cast<int>(elements.size());
  stream.Transfer(count);
  for (const CVariant& element : elements) WriteValue(stream, element);
}

}  // namespace

// ---- Vector and list ----

template <typename Elements>
CScriptSequence<Elements>& CScriptSequence<Elements>::operator=(const CScriptSequence& other) {
  CopyElements(m_elements, other.m_elements);
  return *this;
}

template <typename Elements>
bool CScriptSequence<Elements>::Equals(const CScriptSequence& other) const {
  if (m_elements.size() != other.m_elements.size()) return false;
  auto y = other.m_elements.begin();
  for (const CVariant& x : m_elements) {
    if (!AreVariantsIdentical(x, *y++)) return false;
  }
  return true;
}

template <typename Elements>
std::partial_ordering CScriptSequence<Elements>::Compare(const CScriptSequence& other) const {
  if (this == &other) return std::partial_ordering::equivalent;
  auto y = other.m_elements.begin();
  for (auto x = m_elements.begin(); x != m_elements.end() && y != other.m_elements.end();
       ++x, ++y) {
    if (const std::partial_ordering order = CompareVariants(*x, *y); order != 0) return order;
  }
  return m_elements.size() <=> other.m_elements.size();
}

template <typename Elements>
bool CScriptSequence<Elements>::Less(const CScriptSequence& other) const {
  return Compare(other) < 0;
}

template <typename Elements>
bool CScriptSequence<Elements>::LessOrEqual(const CScriptSequence& other) const {
  return Compare(other) <= 0;
}

template <typename Elements>
void CScriptSequence<Elements>::Serialize(CSerialStream& stream) {
  if (stream.IsWriting()) return WriteSequence(stream, m_elements);
  m_elements.clear();
  uint32_t count = 0;
  stream.Transfer(count);
  // A vector gets its room at once (as much of it as the data can fill), not by doubling.
  if constexpr (std::is_same_v<Elements, CValueVectorElements>) {
    m_elements.reserve(stream.ClaimElementRoom(count, kMinStoredValueBytes));
  }
  ReadElements(stream, count,
               [this](CVariant&& element) { m_elements.push_back(std::move(element)); });
}

template class CScriptSequence<CValueVectorElements>;
template class CScriptSequence<CValueListElements>;

CVariant* CScriptVector::GetAt(int index) {
  if (index < 0 || index >= GetSize()) return nullptr;
  return &m_elements[static_cast<size_t>(index)];
}

bool CScriptVector::Resize(int size) {
  if (size < 0) return false;
  RequireElementRoom(static_cast<size_t>(size));
  if (static_cast<size_t>(size) < m_elements.size()) {
    m_elements.erase(m_elements.begin() + size, m_elements.end());
  } else {
    while (m_elements.size() < static_cast<size_t>(size)) m_elements.push_back(MakeIntVariant(0));
  }
  return true;
}

CScriptType CScriptVector::GetElementType() const {
  if (m_elements.empty()) return CScriptType(kKindVariant);
  const CScriptType& first = m_elements.front().GetType();
  for (const CVariant& element : m_elements) {
    if (element.GetType() != first) return CScriptType(kKindVariant);
  }
  return first;
}

// ---- Set ----

CScriptSet& CScriptSet::operator=(const CScriptSet& other) {
  CopyElements(m_elements, other.m_elements);
  return *this;
}

void CScriptSet::Insert(const CVariant& value) {
  m_elements.insert(value);
  RequireElementRoom(m_elements.size());
}

bool CScriptSet::Equals(const CScriptSet& other) const {
  if (this == &other) return true;
  if (m_elements.size() != other.m_elements.size()) return false;
  auto y = other.m_elements.begin();
  for (const CVariant& x : m_elements) {
    if (!AreVariantsIdentical(x, *y++)) return false;
  }
  return true;
}

namespace {

// A decided order: less or greater. Equivalent and unordered pairs leave a set or map walk going.
bool Decides(std::partial_ordering order) { return order < 0 || order > 0; }

}  // namespace

std::partial_ordering CScriptSet::Compare(const CScriptSet& other) const {
  if (this == &other) return std::partial_ordering::equivalent;
  auto y = other.m_elements.begin();
  for (auto x = m_elements.begin(); x != m_elements.end() && y != other.m_elements.end();
       ++x, ++y) {
    if (const std::partial_ordering order = CompareVariants(*x, *y); Decides(order)) return order;
  }
  return m_elements.size() <=> other.m_elements.size();
}

bool CScriptSet::Less(const CScriptSet& other) const { return Compare(other) < 0; }

bool CScriptSet::LessOrEqual(const CScriptSet& other) const { return Compare(other) <= 0; }

void CScriptSet::Serialize(CSerialStream& stream) {
  if (stream.IsWriting()) return WriteSequence(stream, m_elements);
  m_elements.clear();
  int count = 0;
  stream.Transfer(count);
  if (count <= 0) return;
  ReadElements(stream, static_cast<uint32_t>(count),
               [this](CVariant&& element) { m_elements.insert(std::move(element)); });
}

// ---- Map ----

CScriptMap& CScriptMap::operator=(const CScriptMap& other) {
  CopyElements(m_entries, other.m_entries);
  return *this;
}

void CScriptMap::Insert(const CVariant& key, const CVariant& value) {
  InsertOrReplace(m_entries, key, value);
  RequireElementRoom(m_entries.size());
}

const CVariant* CScriptMap::Find(const CVariant& key) const {
  auto it = m_entries.find(key);
  return it == m_entries.end() ? nullptr : &it->second;
}

bool CScriptMap::Equals(const CScriptMap& other) const {
  if (this == &other) return true;
  if (m_entries.size() != other.m_entries.size()) return false;
  auto y = other.m_entries.begin();
  for (const auto& [key, value] : m_entries) {
    if (!AreVariantsIdentical(key, y->first) || !AreVariantsIdentical(value, y->second))
      return false;
    ++y;
  }
  return true;
}

std::partial_ordering CScriptMap::Compare(const CScriptMap& other) const {
  if (this == &other) return std::partial_ordering::equivalent;
  auto y = other.m_entries.begin();
  for (auto x = m_entries.begin(); x != m_entries.end() && y != other.m_entries.end(); ++x, ++y) {
    if (const std::partial_ordering order = CompareVariants(x->first, y->first); Decides(order))
      return order;
    if (const std::partial_ordering order = CompareVariants(x->second, y->second); Decides(order))
      return order;
  }
  return m_entries.size() <=> other.m_entries.size();
}

bool CScriptMap::Less(const CScriptMap& other) const { return Compare(other) < 0; }

bool CScriptMap::LessOrEqual(const CScriptMap& other) const { return Compare(other) <= 0; }

void CScriptMap::Serialize(CSerialStream& stream) {
  if (stream.IsWriting()) {
    int count = GetSize();
    stream.Transfer(count);
    for (const auto& [key, value] : m_entries) {
      WriteValue(stream, key);
      WriteValue(stream, value);
    }
    return;
  }
  m_entries.clear();
  int count = 0;
  stream.Transfer(count);
  for (int i = 0; i < count; ++i) {
    CVariant key, value;
    key.Serialize(stream);
    value.Serialize(stream);
    InsertOrReplace(m_entries, key, value);
  }
}

// ---- Dictionary ----

void CValueDictionary::Set(const std::string& name, const CVariant& value) {
  InsertOrReplace(m_entries, name, value);
}

const CVariant* CValueDictionary::Find(const std::string& name) const {
  auto it = m_entries.find(name);
  return it == m_entries.end() ? nullptr : &it->second;
}

void CValueDictionary::Serialize(CSerialStream& stream) {
  if (stream.IsWriting()) {
    int count = GetSize();
    stream.Transfer(count);
    for (const auto& [name, value] : m_entries) {
      std::string key = name;
      stream.TransferString(key);
      WriteValue(stream, value);
    }
    return;
  }
  m_entries.clear();
  int count = 0;
  stream.Transfer(count);
  for (int i = 0; i < count; ++i) {
    std::string name;
    CVariant value;
    stream.TransferString(name);
    value.Serialize(stream);
    InsertOrReplace(m_entries, name, value);
  }
}
