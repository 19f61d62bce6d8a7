#pragma once
// The type of a script value, of a declared variable, of an expression's result and of a
// built-in function's parameters: a kind code, the element types of a container kind, the class
// name of a struct kind, and whether an expression of this type denotes assignable storage.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/serial_stream.h"

// Value kinds. The comment gives the script's type word.
constexpr int kKindUnknown = 0;    // not a type
constexpr int kKindBool = 1;       // "bool"
constexpr int kKindInt = 2;        // "int": 32-bit signed
constexpr int kKindFloat = 3;      // "float": a double
constexpr int kKindPercent = 4;    // "percent": a double counted in percent
constexpr int kKindColor = 5;      // "color": 0xAARRGGBB
constexpr int kKindString = 6;     // "string": Shift-JIS bytes
constexpr int kKindCommand = 100;  // "command"
constexpr int kKindVector = 101;   // "vector": one element type
constexpr int kKindList = 102;     // "list": one element type
constexpr int kKindSet = 103;      // "set": one element type
constexpr int kKindMap = 104;      // "map": key type, then value type
constexpr int kKindVariant = 200;  // "variant": holds a value of any kind
constexpr int kKindVoid = 300;     // "void": no value
constexpr int kKindStruct = 400;   // a script struct or class; the type carries the class name

class CScriptType : public CSerializable {
 public:
  CScriptType() = default;
  // A type of that kind with no element types (the usual way to make a scalar type).
  explicit CScriptType(int kind) : m_kind(kind) {}
  // Copies share the element types and class name until one of them changes them.
  CScriptType(const CScriptType& other) = default;
  CScriptType(CScriptType&& other) noexcept = default;
  CScriptType& operator=(const CScriptType& other) {
    m_assignable = other.m_assignable;
    m_kind = other.m_kind;
    // Scalar types (no detail on either side) copy no reference count.
    if (m_detail != other.m_detail) m_detail = other.m_detail;
    return *this;
  }
  CScriptType& operator=(CScriptType&& other) noexcept = default;
  ~CScriptType() override = default;

  // Exchanges the whole type with other; nothing is copied.
  void Swap(CScriptType& other) noexcept {
    std::swap(m_assignable, other.m_assignable);
    std::swap(m_kind, other.m_kind);
    m_detail.swap(other.m_detail);
  }

  // Set on the type of an expression that denotes storage an assignment may write.
  void SetAssignable(bool assignable) { m_assignable = assignable; }
  bool IsAssignable() const { return m_assignable; }

  int GetKind() const { return m_kind; }
  // Exactly that kind, with no element types.
  bool IsKind(const int& kind) const { return m_kind == kind && GetElementCount() == 0; }
  bool IsNotKind(const int& kind) const { return !IsKind(kind); }
  // No element types or class name, not assignable: the type the scalar setters of a value make.
  bool IsBare() const { return !m_detail && !m_assignable; }
  // Becomes the plain type of that kind: no element types, no class name, not assignable.
  void Reset(int kind) {
    m_assignable = false;
    m_kind = kind;
    // Scalar types, nearly every one reset, have no detail to drop.
    if (m_detail) m_detail.reset();
  }

  int GetElementCount() const { return m_detail ? static_cast<int>(m_detail->elements.size()) : 0; }
  // The element type at index (0 = element or key, 1 = value of a map); index < GetElementCount().
  // The mutable form gives this type its own copy of the element types first; the reference
  // holds until the type is next copied or changed.
  CScriptType& GetElementType(int index) { return Detail().elements[static_cast<size_t>(index)]; }
  const CScriptType& GetElementType(int index) const {
    return m_detail->elements[static_cast<size_t>(index)];
  }
  // The element type at index, or the unknown type when the type has fewer element types (a
  // container type read from a damaged file may lack them).
  const CScriptType& GetElementTypeOrUnknown(int index) const;
  // Appends an element type: a map's key first, then its value.
  void AddElementType(const CScriptType& element) { Detail().elements.push_back(element); }

  std::string GetClassName() const { return m_detail ? m_detail->className : std::string(); }
  void SetClassName(const std::string& className) { Detail().className = className; }

  // Kind and element types, recursively; class name and assignable flag take no part.
  bool operator==(const CScriptType& other) const {
    if (m_kind != other.m_kind) return false;
    return (!m_detail && !other.m_detail) || HasSameElements(other);
  }
  bool operator!=(const CScriptType& other) const { return !(*this == other); }

  // Kind, then for containers and structs the element types, then for structs the class name.
  // The assignable flag is never stored; reading resets it.
  void Serialize(CSerialStream& stream) override;

 private:
  // The parts only container and struct types have. Scalar types (nearly every value) leave it
  // out, so that making, copying and dropping them never touches the heap. Once made, a detail
  // is never changed while shared: copies of a container type share one, and a type that
  // changes its own first takes a private copy (Detail), so copying a container type costs a
  // reference count instead of allocations.
  struct CDetail {
    std::vector<CScriptType> elements;
    std::string className;
  };

  // The element types compared one by one, recursively.
  bool HasSameElements(const CScriptType& other) const;
  // The detail this type may change: made when absent, copied when shared.
  CDetail& Detail();

  bool m_assignable = false;
  int m_kind = kKindUnknown;
  std::shared_ptr<CDetail> m_detail;
};

// The plain int type (no element types, not assignable): the type of every value SetInt makes.
inline const CScriptType& PlainIntType() {
  static const CScriptType type(kKindInt);
  return type;
}

// Whether a value of the source type may be stored where the target type is declared.
bool IsTypeAssignable(const CScriptType& target, const CScriptType& source);
