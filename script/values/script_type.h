#pragma once
// The type of a script value, of a declared variable, of an expression's result and of a
// built-in function's parameters: a kind code, the element types of a container kind, the class
// name of a struct kind, and whether an expression of this type denotes assignable storage.

#include <string>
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
  CScriptType(const CScriptType&) = default;
  CScriptType(CScriptType&&) noexcept = default;
  CScriptType& operator=(const CScriptType&) = default;
  CScriptType& operator=(CScriptType&&) noexcept = default;
  ~CScriptType() override = default;

  // Set on the type of an expression that denotes storage an assignment may write.
  void SetAssignable(bool assignable) { m_assignable = assignable; }
  bool IsAssignable() const { return m_assignable; }

  int GetKind() const { return m_kind; }
  // Exactly that kind, with no element types.
  bool IsKind(const int& kind) const { return m_kind == kind && m_elements.empty(); }
  bool IsNotKind(const int& kind) const { return !IsKind(kind); }

  int GetElementCount() const { return static_cast<int>(m_elements.size()); }
  // The element type at index (0 = element or key, 1 = value of a map); index < GetElementCount().
  CScriptType& GetElementType(int index) { return m_elements[static_cast<size_t>(index)]; }
  const CScriptType& GetElementType(int index) const { return m_elements[static_cast<size_t>(index)]; }
  // The element type at index, or the unknown type when the type has fewer element types (a
  // container type read from a damaged file may lack them).
  const CScriptType& GetElementTypeOrUnknown(int index) const;
  // Appends an element type: a map's key first, then its value.
  void AddElementType(const CScriptType& element) { m_elements.push_back(element); }

  std::string GetClassName() const { return m_className; }
  void SetClassName(const std::string& className) { m_className = className; }

  // Kind and element types, recursively; class name and assignable flag take no part.
  bool operator==(const CScriptType& other) const;
  bool operator!=(const CScriptType& other) const { return !(*this == other); }

  // Kind, then for containers and structs the element types, then for structs the class name.
  // The assignable flag is never stored; reading resets it.
  void Serialize(CSerialStream& stream) override;

 private:
  bool m_assignable = false;
  int m_kind = kKindUnknown;
  std::vector<CScriptType> m_elements;
  std::string m_className;
};

// Whether a value of the source type may be stored where the target type is declared.
bool IsTypeAssignable(const CScriptType& target, const CScriptType& source);
