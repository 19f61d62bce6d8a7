#pragma once
// The container values of the script language (vector, list, set, map) and the dictionary of
// named values that the game stores in its save data. A container is the owned object of a
// CVariant whose type carries the element types; the container holds only the elements, and
// scripts reach it through its methods ("size", "push_back", "at", ...).

#include <compare>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/serial_stream.h"
#include "script/values/script_interfaces.h"
#include "script/values/variant.h"

// The element storage of vectors, lists, sets and maps, counted in the bytes all values hold.
using CValueVectorElements = std::vector<CVariant, CValueAllocator<CVariant>>;
using CValueListElements = std::list<CVariant, CValueAllocator<CVariant>>;

// What vectors and lists share: elements in insertion order (duplicates allowed), compared
// pairwise, stored as a count and the elements in order.
template <typename Elements>
class CScriptSequence : public CMethodCallable,
                        public CSerializable,
                        public CValueObjectBytes<kContainerBytesName> {
 public:
  int GetSize() const { return static_cast<int>(m_elements.size()); }
  // Past kMaxScriptElements elements is the script's error.
  void PushBack(const CVariant& value) {
    RequireElementRoom(m_elements.size() + 1);
    m_elements.push_back(value);
  }
  void Clear() { m_elements.clear(); }
  const Elements& GetElements() const { return m_elements; }

  // Same count and each pair in order identical.
  bool Equals(const CScriptSequence& other) const;
  // The first pair that is not equivalent decides (an unordered pair makes the whole
  // unordered); when one runs out, the shorter is less.
  std::partial_ordering Compare(const CScriptSequence& other) const;
  bool Less(const CScriptSequence& other) const;
  bool LessOrEqual(const CScriptSequence& other) const;

  // Count, then the elements in order. The stored count is taken as unsigned.
  void Serialize(CSerialStream& stream) override;

 protected:
  CScriptSequence() = default;
  CScriptSequence(const CScriptSequence&) = default;
  // Deep copy; assignment to itself does nothing.
  CScriptSequence& operator=(const CScriptSequence& other);

  Elements m_elements;
};

extern template class CScriptSequence<CValueVectorElements>;
extern template class CScriptSequence<CValueListElements>;

class CScriptVector : public CScriptSequence<CValueVectorElements> {
 public:
  CScriptVector() = default;
  CScriptVector(const CScriptVector&) = default;
  CScriptVector& operator=(const CScriptVector&) = default;

  // The element at index, or null when the index is negative or not below the size.
  CVariant* GetAt(int index);
  // Removes trailing elements or appends int 0 values; false (nothing changed) for a negative
  // size. A size past kMaxScriptElements is the script's error.
  bool Resize(int size);
  // The type all elements share, or variant when the vector is empty or the types differ.
  CScriptType GetElementType() const;

  CVariant& CallMethod(CVariant& result, const CFunctionCall& call) override;
  static CScriptType& GetMethodResultType(CScriptType& result, const std::string& name,
                                          const std::vector<CScriptType>& argumentTypes,
                                          const CScriptType& objectType);

 private:
  friend class CContainerMethods;
};

class CScriptList : public CScriptSequence<CValueListElements> {
 public:
  CScriptList() = default;
  CScriptList(const CScriptList&) = default;
  CScriptList& operator=(const CScriptList&) = default;

  void PushFront(const CVariant& value) {
    RequireElementRoom(m_elements.size() + 1);
    m_elements.push_front(value);
  }

  CVariant& CallMethod(CVariant& result, const CFunctionCall& call) override;
  static CScriptType& GetMethodResultType(CScriptType& result, const std::string& name,
                                          const std::vector<CScriptType>& argumentTypes,
                                          const CScriptType& objectType);

 private:
  friend class CContainerMethods;
};

class CScriptSet : public CMethodCallable,
                   public CSerializable,
                   public CValueObjectBytes<kContainerBytesName> {
 public:
  using Elements = std::set<CVariant, CVariantLess, CValueAllocator<CVariant>>;

  CScriptSet() = default;
  CScriptSet(const CScriptSet&) = default;
  CScriptSet& operator=(const CScriptSet& other);

  int GetSize() const { return static_cast<int>(m_elements.size()); }
  // Adds a copy unless an equivalent element is present; past kMaxScriptElements elements is the
  // script's error.
  void Insert(const CVariant& value);
  bool Contains(const CVariant& value) const { return m_elements.count(value) != 0; }
  const Elements& GetElements() const { return m_elements; }

  bool Equals(const CScriptSet& other) const;
  // Pairwise in ascending order: the first pair where one is less decides (unordered pairs are
  // stepped over); then the shorter is less. Never unordered.
  std::partial_ordering Compare(const CScriptSet& other) const;
  bool Less(const CScriptSet& other) const;
  bool LessOrEqual(const CScriptSet& other) const;

  CVariant& CallMethod(CVariant& result, const CFunctionCall& call) override;
  static CScriptType& GetMethodResultType(CScriptType& result, const std::string& name,
                                          const std::vector<CScriptType>& argumentTypes,
                                          const CScriptType& objectType);
  void Serialize(CSerialStream& stream) override;

 private:
  friend class CContainerMethods;
  Elements m_elements;
};

class CScriptMap : public CMethodCallable,
                   public CSerializable,
                   public CValueObjectBytes<kContainerBytesName> {
 public:
  using Entries = std::map<CVariant, CVariant, CVariantLess,
                           CValueAllocator<std::pair<const CVariant, CVariant>>>;

  CScriptMap() = default;
  CScriptMap(const CScriptMap&) = default;
  CScriptMap& operator=(const CScriptMap& other);

  int GetSize() const { return static_cast<int>(m_entries.size()); }
  // A new entry, or the existing entry's value replaced; past kMaxScriptElements entries is the
  // script's error.
  void Insert(const CVariant& key, const CVariant& value);
  // The value of the key, or null.
  const CVariant* Find(const CVariant& key) const;
  const Entries& GetEntries() const { return m_entries; }

  bool Equals(const CScriptMap& other) const;
  // Pairwise in key order, the key and then the value, as a set compares; never unordered.
  std::partial_ordering Compare(const CScriptMap& other) const;
  bool Less(const CScriptMap& other) const;
  bool LessOrEqual(const CScriptMap& other) const;

  CVariant& CallMethod(CVariant& result, const CFunctionCall& call) override;
  static CScriptType& GetMethodResultType(CScriptType& result, const std::string& name,
                                          const std::vector<CScriptType>& argumentTypes,
                                          const CScriptType& objectType);
  void Serialize(CSerialStream& stream) override;

 private:
  friend class CContainerMethods;
  Entries m_entries;
};

// Named values in byte-wise name order. The entries count in the bytes all values hold.
class CValueDictionary : public CSerializable {
 public:
  using Entries = std::map<std::string, CVariant, std::less<std::string>,
                           CValueAllocator<std::pair<const std::string, CVariant>>>;

  void Clear() { m_entries.clear(); }
  // Inserts or replaces.
  void Set(const std::string& name, const CVariant& value);
  // The value of the name, or null.
  const CVariant* Find(const std::string& name) const;
  int GetSize() const { return static_cast<int>(m_entries.size()); }
  const Entries& GetEntries() const { return m_entries; }

  // Count, then each name and value in name order.
  void Serialize(CSerialStream& stream) override;

 private:
  Entries m_entries;
};
