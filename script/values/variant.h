#pragma once
// CVariant: the one value type of the script language. It carries its own type and a value of
// that type; commands, containers and struct members are owned objects, copied deeply.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "foundation/exception.h"
#include "foundation/serial_stream.h"
#include "script/values/script_type.h"
#include "script/values/value_bytes.h"

class CCommandValue;
class CScriptVector;
class CScriptList;
class CScriptSet;
class CScriptMap;
class CVariableMap;
class CMethodCallable;

class CVariant : public CSerializable {
 public:
  // Kind 0: no value.
  CVariant() { m_cell.real = 0.0; }
  // The default value of a type: false, 0, 0.0, transparent black, "", an empty command,
  // container or member map. Kinds 0, 200 and 300 get the type only.
  explicit CVariant(const CScriptType& type);
  CVariant(const CVariant& other);
  // Leaves other empty (kind 0).
  CVariant(CVariant&& other) noexcept : m_type(std::move(other.m_type)), m_cell(other.m_cell) {
    // An empty text (every value but a string, nearly always) is not worth a swap.
    if (!other.m_text.empty()) m_text.swap(other.m_text);
    other.m_type.Reset(kKindUnknown);
    other.m_cell.real = 0.0;
  }
  // Deep copy. Assigning from a value of kind 0, 200 or 300 is an internal error.
  CVariant& operator=(const CVariant& other);
  ~CVariant() override {
    if (OwnsObjectKind(GetKind())) DeleteOwnedObject();
    if (const size_t bytes = TextBytes(m_text)) ReleaseScriptValueBytes(bytes);
  }

  // Deletes an owned object and returns to kind 0; the text is left as it is. Inline: on the call
  // paths the value nearly always owns nothing.
  void ReleaseValue() {
    if (OwnsObjectKind(GetKind())) DeleteOwnedObject();
    m_type.Reset(kKindUnknown);
    m_cell.real = 0.0;
  }
  void Swap(CVariant& other) noexcept {
    m_type.Swap(other.m_type);
    std::swap(m_cell, other.m_cell);
    if (!m_text.empty() || !other.m_text.empty()) m_text.swap(other.m_text);
  }

  const CScriptType& GetType() const { return m_type; }
  int GetKind() const { return m_type.GetKind(); }

  // The scalar setters: the cell is zeroed first, so a narrow value leaves no stale bytes.
  void SetBool(bool value) { SetScalar(kKindBool, Cell{.real = 0.0}).byte = value ? 1 : 0; }
  [[gnu::always_inline]] void SetInt(int value) {
    SetScalar(kKindInt, Cell{.real = 0.0}).integer = value;
  }
  // SetInt for a value whose type is the plain int type already: only the number changes.
  void ReplaceInt(int value) { m_cell.integer = value; }
  void SetFloat(double value) { SetScalar(kKindFloat, Cell{.real = value}); }
  // operator= from a value of the same bare type (CScriptType::IsBare) of a scalar kind, strings
  // included, onto a value of that type: the type stays, only the cell and the text change. False,
  // nothing changed, for any other pair.
  [[gnu::always_inline]] bool AssignSameType(const CVariant& other) {
    const int kind = GetKind();
    if (kind < kKindBool || kind > kKindString || other.GetKind() != kind || !m_type.IsBare() ||
        !other.m_type.IsBare())
      return false;
    if (kind == kKindString) {
      AssignText(other);
    } else {
      m_cell = other.m_cell;
      if (!m_text.empty()) DropText();
    }
    return true;
  }
  // SetFloat for a value whose type is the plain float type already: only the number changes.
  void ReplaceFloat(double value) { m_cell.real = value; }
  void SetPercent(double percent) { SetScalar(kKindPercent, Cell{.real = percent}); }
  void SetColor(uint32_t argb) { SetScalar(kKindColor, Cell{.real = 0.0}).color = argb; }
  // A text longer than kMaxScriptTextBytes, or one whose bytes would pass kMaxScriptValueBytes
  // held by all values, is the script's error.
  void SetString(const std::string& text);
  void SetCommand(const CCommandValue& command);
  // Kind 101 with the vector's common element type.
  void SetVector(const CScriptVector& vector);
  void SetStruct(const std::string& className, const CVariableMap& members);

  // The stored value, read as the kind says; callers check the kind first.
  bool GetBool() const { return m_cell.byte != 0; }
  uint8_t GetBoolByte() const { return m_cell.byte; }
  int GetInt() const { return m_cell.integer; }
  double GetFloat() const { return m_cell.real; }
  double GetPercent() const { return m_cell.real; }
  uint32_t GetColor() const { return m_cell.color; }
  const std::string& GetString() const { return m_text; }
  // The owned object of the kind, or null when the value is of another kind.
  CCommandValue* GetCommand() const;
  CScriptVector* GetVector() const;
  CScriptList* GetList() const;
  CScriptSet* GetSet() const;
  CScriptMap* GetMap() const;
  CVariableMap* GetStruct() const;
  // The method-call interface of a command or container value; null for every other kind.
  CMethodCallable* GetMethodCallable() const;

  // The text form: "true", "-7", "2.0", "12.5%", "RGBA(16,32,48,255)", "\"abc\"",
  // "@Foo(x=1)", "vector{1, 2}", "map{1=2}", "Point{x=1, y=2}", and "?" for kinds 0, 200, 300.
  std::string ToString() const;
  // Same type and exactly the same value (doubles compared exactly).
  bool Equals(const CVariant& other) const;

  // Conversions to a named kind; throw CException_Variant where the kind does not convert.
  CVariant AsBool() const;
  CVariant AsInt() const;
  CVariant AsFloat() const;
  CVariant AsPercent() const;
  CVariant AsString() const;
  CVariant AsColor() const;
  CVariant AsCommand() const;

  // The type, then the value's bytes (or the owned object's own form).
  void Serialize(CSerialStream& stream) override;

 private:
  union Cell {
    double real;
    uint8_t byte;
    int32_t integer;
    uint32_t color;
    CCommandValue* command;
    CScriptVector* vector;
    CScriptList* list;
    CScriptSet* set;
    CScriptMap* map;
    CVariableMap* members;
  };

  // Deletes the owned object of the current kind, if any, leaving the type as it is.
  void DeleteOwnedObject();
  // Becomes a scalar of that kind holding cell and returns the cell; the text is left as it is.
  [[gnu::always_inline]] Cell& SetScalar(int kind, Cell cell) {
    if (OwnsObjectKind(GetKind())) DeleteOwnedObject();
    m_type.Reset(kind);
    m_cell = cell;
    return m_cell;
  }
  // The kinds whose value is an owned object (commands, containers, structs).
  static bool OwnsObjectKind(int kind) {
    return (kind >= kKindCommand && kind <= kKindMap) || kind == kKindStruct;
  }
  // The bytes of the heap the text takes, counted in the values' total: none while the text fits
  // in the string itself (15 bytes in the standard library's strings).
  static size_t TextBytes(const std::string& text) {
    return text.capacity() > 15 ? text.capacity() + 1 : 0;
  }
  // Frees the text, taking its bytes off the total.
  [[gnu::noinline]] void DropText();
  // The text becomes a copy of text, in its present room when that is large enough, else in new
  // room counted first: past the values' bound nothing changes.
  void StoreText(const std::string& text);
  // The text becomes text, whose bytes are counted already; text gets the text replaced, whose
  // bytes leave the total.
  void TakeText(std::string& text);
  // Copies type and value from other, whatever its kind; the value must own nothing and hold no
  // text, as a value being made does (the copy constructor's).
  void CopyFrom(const CVariant& other);
  // AssignSameType's store of a string's text. Out of line: the copy would cost the stores of
  // numbers their set-up.
  [[gnu::noinline]] void AssignText(const CVariant& other);
  // Makes the empty owned object of the current kind (commands, containers, structs).
  void CreateOwnedObject();

  CScriptType m_type;
  Cell m_cell;
  std::string m_text;
};

inline CVariant MakeIntVariant(int value) {
  CVariant v;
  v.SetInt(value);
  return v;
}
inline CVariant MakeBoolVariant(bool value) {
  CVariant v;
  v.SetBool(value);
  return v;
}
inline CVariant MakeFloatVariant(double value) {
  CVariant v;
  v.SetFloat(value);
  return v;
}
inline CVariant MakePercentVariant(double percent) {
  CVariant v;
  v.SetPercent(percent);
  return v;
}
inline CVariant MakeColorVariant(uint32_t argb) {
  CVariant v;
  v.SetColor(argb);
  return v;
}
CVariant MakeStringVariant(const std::string& text);
// Kind 300: the result of every function that returns nothing.
CVariant MakeVoidValue();

// out becomes a copy of value, whatever its kind (assignment refuses kinds 0, 200 and 300);
// scalars are stored in place.
void CopyVariant(const CVariant& value, CVariant& out);

bool AreVariantsIdentical(const CVariant& a, const CVariant& b);
bool AreVariantsDifferent(const CVariant& a, const CVariant& b);
// The order of set elements and map keys: kind codes first, then the value. One walk answers
// both directions: unordered only where a NaN decides (floats, and sequences and commands that
// reach one). Kinds without an order are an internal error.
std::partial_ordering CompareVariants(const CVariant& a, const CVariant& b);
bool VariantLess(const CVariant& a, const CVariant& b);
bool VariantLessOrEqual(const CVariant& a, const CVariant& b);
bool VariantGreater(const CVariant& a, const CVariant& b);

// The strict weak order of VariantLess, for ordered standard containers.
struct CVariantLess {
  bool operator()(const CVariant& a, const CVariant& b) const { return VariantLess(a, b); }
};
