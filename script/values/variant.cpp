#include "script/values/variant.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "foundation/sjis_string.h"
#include "script/values/command_value.h"
#include "script/values/read_nesting.h"
#include "script/values/script_containers.h"
#include "script/values/script_errors.h"
#include "script/values/variable.h"

namespace {

// Source-file id of the value's internal errors, and the lines that name each failure.
constexpr int kVariantFileId = 20664;
constexpr int kLineLessUnordered = 127;
constexpr int kLineLessOrEqualUnordered = 153;
constexpr int kLineWriteNoForm = 267;
constexpr int kLineEqualsNoEquality = 475;
constexpr int kLineAssignNoValue = 1134;

bool IsScalar(int kind) { return kind >= kKindBool && kind <= kKindString; }
bool IsOrderedKind(int kind) {
  return IsScalar(kind) || (kind >= kKindCommand && kind <= kKindMap);
}

// The low 32 bits of the 64-bit truncation of x, as a signed int. A value outside the 64-bit
// range (or NaN) gives 0, as the processor's "integer indefinite" result does.
int32_t Low32OfTruncation(double x) {
  if (!(x > -9223372036854775808.0 && x < 9223372036854775808.0)) return 0;
  return static_cast<int32_t>(
      static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(x))));
}

// The number of decimals a float prints with, 1 to 8: the smallest count at which the scaled
// magnitude has no fraction left. Counted on the magnitude, so a negative value prints like its
// positive counterpart with a sign.
int CountDecimals(double value) {
  double scaled = std::fabs(value) * 10.0;
  int decimals = 1;
  while (decimals < 8 && scaled > static_cast<double>(Low32OfTruncation(scaled))) {
    scaled *= 10.0;
    ++decimals;
  }
  return decimals;
}

std::string FormatDecimal(double value, const char* suffix) {
  return FormatString("%1.*f%s", CountDecimals(value), value, suffix);
}

// A new copy of an owned object that holds held values itself, counted in the deep copy under way.
template <typename Object>
Object* CopyCounted(const Object& object, int held) {
  const CDeepCopyCount count(static_cast<size_t>(held));
  return new Object(object);
}

// "a, b, c" from the text forms of a sequence of values.
template <typename Range>
std::string JoinTextForms(const Range& values) {
  std::string text;
  for (const CVariant& value : values) AppendWithSeparator(text, ", ", value.ToString());
  return text;
}

}  // namespace

CVariant::CVariant(const CScriptType& type) : m_type(type) {
  m_cell.real = 0.0;
  switch (type.GetKind()) {
    case kKindBool: m_cell.byte = 0; break;
    case kKindInt: m_cell.integer = 0; break;
    case kKindColor: m_cell.color = 0; break;
    default: CreateOwnedObject(); break;
  }
}

CVariant::CVariant(const CVariant& other) {
  m_cell.real = 0.0;
  CopyFrom(other);
}

CVariant& CVariant::operator=(const CVariant& other) {
  if (this == &other) return *this;
  const int kind = other.GetKind();
  if (!IsScalar(kind) && !OwnsObjectKind(kind))
    RaiseScriptInternalError(kVariantFileId, kLineAssignNoValue);
  if (IsScalar(kind) && kind != kKindString && !OwnsObjectKind(GetKind())) {
    // The usual store of a number: nothing of this value is freed, so other stays readable.
    m_type = other.m_type;
    m_cell = other.m_cell;
    if (!m_text.empty()) DropText();
    return *this;
  }
  if (kind == kKindString && !OwnsObjectKind(GetKind())) {
    // A text into a value that owns nothing, which other cannot lie inside: the text is copied
    // into the room this value's text has already.
    StoreText(other.m_text);
    m_type = other.m_type;
    m_cell.real = 0.0;
    return *this;
  }
  // Read other first, so that assigning a value from inside this value's own container is safe.
  if (IsScalar(kind)) {
    // Scalars are assigned in place: no temporary value to build, swap and drop.
    CScriptType type(other.m_type);
    Cell cell = other.m_cell;
    std::string text;
    if (kind == kKindString) {
      cell.real = 0.0;
      text = other.m_text;
      if (const size_t bytes = TextBytes(text)) ChargeScriptValueBytes(bytes, kStringBytesName);
    }
    DeleteOwnedObject();
    m_type = std::move(type);
    m_cell = cell;
    if (!text.empty() || !m_text.empty()) TakeText(text);
    return *this;
  }
  CVariant copy(other);
  ReleaseValue();
  Swap(copy);
  return *this;
}

void CVariant::DeleteOwnedObject() {
  switch (GetKind()) {
    case kKindCommand: delete m_cell.command; break;
    case kKindVector: delete m_cell.vector; break;
    case kKindList: delete m_cell.list; break;
    case kKindSet: delete m_cell.set; break;
    case kKindMap: delete m_cell.map; break;
    case kKindStruct: delete m_cell.members; break;
    default: break;
  }
}

void CVariant::AssignText(const CVariant& other) {
  StoreText(other.m_text);
  m_cell.real = 0.0;
}

void CVariant::DropText() {
  std::string dropped;
  TakeText(dropped);
}

void CVariant::StoreText(const std::string& text) {
  if (text.size() <= m_text.capacity()) {
    m_text = text;  // in the room the text has: its bytes stay as they are
    return;
  }
  std::string copy = text;
  ChargeScriptValueBytes(TextBytes(copy), kStringBytesName);
  TakeText(copy);
}

void CVariant::TakeText(std::string& text) {
  m_text.swap(text);
  if (const size_t bytes = TextBytes(text)) ReleaseScriptValueBytes(bytes);
}

void CVariant::CopyFrom(const CVariant& other) {
  m_type = other.m_type;
  switch (other.GetKind()) {
    case kKindBool:
    case kKindInt:
    case kKindFloat:
    case kKindPercent:
    case kKindColor: m_cell = other.m_cell; break;
    case kKindString:
      // Copied first and counted after: a refused copy is freed with this value, which is being
      // made and so is not counted in the total.
      m_text = other.m_text;
      if (const size_t bytes = TextBytes(m_text)) ChargeScriptValueBytes(bytes, kStringBytesName);
      break;
    case kKindCommand:
      m_cell.command = CopyCounted(*other.m_cell.command, other.m_cell.command->GetParamCount());
      break;
    case kKindVector:
      m_cell.vector = CopyCounted(*other.m_cell.vector, other.m_cell.vector->GetSize());
      break;
    case kKindList:
      m_cell.list = CopyCounted(*other.m_cell.list, other.m_cell.list->GetSize());
      break;
    case kKindSet: m_cell.set = CopyCounted(*other.m_cell.set, other.m_cell.set->GetSize()); break;
    case kKindMap: m_cell.map = CopyCounted(*other.m_cell.map, other.m_cell.map->GetSize()); break;
    case kKindStruct:
      m_cell.members = CopyCounted(*other.m_cell.members, other.m_cell.members->GetSize());
      break;
    default: break;
  }
}

void CVariant::CreateOwnedObject() {
  switch (GetKind()) {
    case kKindCommand: m_cell.command = new CCommandValue(); break;
    case kKindVector: m_cell.vector = new CScriptVector(); break;
    case kKindList: m_cell.list = new CScriptList(); break;
    case kKindSet: m_cell.set = new CScriptSet(); break;
    case kKindMap: m_cell.map = new CScriptMap(); break;
    case kKindStruct: m_cell.members = new CVariableMap(); break;
    default: break;
  }
}

void CVariant::SetString(const std::string& text) {
  // Every string a script makes is stored here: refused before it is copied.
  RequireTextRoom(text.size());
  std::string copy = text;  // text may be this value's own
  if (const size_t bytes = TextBytes(copy)) ChargeScriptValueBytes(bytes, kStringBytesName);
  ReleaseValue();
  m_type = CScriptType(kKindString);
  TakeText(copy);
}

void CVariant::SetCommand(const CCommandValue& command) {
  auto* copy = new CCommandValue(command);
  ReleaseValue();
  m_type = CScriptType(kKindCommand);
  m_cell.command = copy;
}

void CVariant::SetVector(const CScriptVector& vector) {
  auto* copy = new CScriptVector(vector);
  ReleaseValue();
  m_type = CScriptType(kKindVector);
  m_type.AddElementType(copy->GetElementType());
  m_cell.vector = copy;
}

void CVariant::SetStruct(const std::string& className, const CVariableMap& members) {
  auto* copy = new CVariableMap(members);
  ReleaseValue();
  m_type = CScriptType(kKindStruct);
  m_type.SetClassName(className);
  m_cell.members = copy;
}

CCommandValue* CVariant::GetCommand() const {
  return GetKind() == kKindCommand ? m_cell.command : nullptr;
}
CScriptVector* CVariant::GetVector() const {
  return GetKind() == kKindVector ? m_cell.vector : nullptr;
}
CScriptList* CVariant::GetList() const { return GetKind() == kKindList ? m_cell.list : nullptr; }
CScriptSet* CVariant::GetSet() const { return GetKind() == kKindSet ? m_cell.set : nullptr; }
CScriptMap* CVariant::GetMap() const { return GetKind() == kKindMap ? m_cell.map : nullptr; }
CVariableMap* CVariant::GetStruct() const {
  return GetKind() == kKindStruct ? m_cell.members : nullptr;
}

CMethodCallable* CVariant::GetMethodCallable() const {
  switch (GetKind()) {
    case kKindCommand: return m_cell.command;
    case kKindVector: return m_cell.vector;
    case kKindList: return m_cell.list;
    case kKindSet: return m_cell.set;
    case kKindMap: return m_cell.map;
    default: return nullptr;
  }
}

std::string CVariant::ToString() const {
  switch (GetKind()) {
    case kKindBool: return GetBool() ? "true" : "false";
    case kKindInt: return FormatString("%d", m_cell.integer);
    case kKindFloat: return FormatDecimal(m_cell.real, "");
    case kKindPercent: return FormatDecimal(m_cell.real, "%");
    case kKindColor: {
      const uint32_t c = m_cell.color;
      return FormatString("RGBA(%d,%d,%d,%d)", int((c >> 16) & 0xFF), int((c >> 8) & 0xFF),
                          int(c & 0xFF), int(c >> 24));
    }
    case kKindString: return "\"" + m_text + "\"";
    case kKindCommand: return m_cell.command->ToString();
    case kKindVector: return "vector{" + JoinTextForms(m_cell.vector->GetElements()) + "}";
    case kKindList: return "list{" + JoinTextForms(m_cell.list->GetElements()) + "}";
    case kKindSet: return "set{" + JoinTextForms(m_cell.set->GetElements()) + "}";
    case kKindMap: {
      std::string text;
      for (const auto& [key, value] : m_cell.map->GetEntries()) {
        AppendWithSeparator(text, ", ", key.ToString() + "=" + value.ToString());
      }
      return "map{" + text + "}";
    }
    case kKindStruct: {
      std::string text;
      for (const auto& [name, variable] : m_cell.members->GetEntries()) {
        AppendWithSeparator(text, ", ", name + "=" + variable.GetValue().ToString());
      }
      return m_type.GetClassName() + "{" + text + "}";
    }
    default: return "?";
  }
}

bool CVariant::Equals(const CVariant& other) const {
  if (this == &other) return true;
  if (m_type != other.m_type) return false;
  switch (GetKind()) {
    case kKindBool: return m_cell.byte == other.m_cell.byte;
    case kKindInt: return m_cell.integer == other.m_cell.integer;
    case kKindColor: return m_cell.color == other.m_cell.color;
    case kKindFloat:
    case kKindPercent: return m_cell.real == other.m_cell.real;
    case kKindString: return m_text == other.m_text;
    case kKindCommand: return *m_cell.command == *other.m_cell.command;
    case kKindVector: return m_cell.vector->Equals(*other.m_cell.vector);
    case kKindList: return m_cell.list->Equals(*other.m_cell.list);
    case kKindSet: return m_cell.set->Equals(*other.m_cell.set);
    case kKindMap: return m_cell.map->Equals(*other.m_cell.map);
    default: RaiseScriptInternalError(kVariantFileId, kLineEqualsNoEquality);
  }
}

std::partial_ordering CompareVariants(const CVariant& a, const CVariant& b) {
  if (a.GetKind() != b.GetKind()) return a.GetKind() <=> b.GetKind();
  switch (a.GetKind()) {
    case kKindBool: return a.GetBoolByte() <=> b.GetBoolByte();
    case kKindInt: return a.GetInt() <=> b.GetInt();
    case kKindFloat:
    case kKindPercent: return a.GetFloat() <=> b.GetFloat();
    case kKindColor: return a.GetColor() <=> b.GetColor();
    case kKindString: return a.GetString() <=> b.GetString();
    case kKindCommand: return a.GetCommand()->Compare(*b.GetCommand());
    case kKindVector: return a.GetVector()->Compare(*b.GetVector());
    case kKindList: return a.GetList()->Compare(*b.GetList());
    case kKindSet: return a.GetSet()->Compare(*b.GetSet());
    case kKindMap: return a.GetMap()->Compare(*b.GetMap());
    default: RaiseScriptInternalError(kVariantFileId, kLineLessUnordered);
  }
}

bool VariantLess(const CVariant& a, const CVariant& b) { return CompareVariants(a, b) < 0; }

bool VariantLessOrEqual(const CVariant& a, const CVariant& b) {
  // A kind without an order is reported from here, not from the shared walk.
  if (a.GetKind() == b.GetKind() && !IsOrderedKind(a.GetKind())) {
    RaiseScriptInternalError(kVariantFileId, kLineLessOrEqualUnordered);
  }
  return CompareVariants(a, b) <= 0;
}

bool VariantGreater(const CVariant& a, const CVariant& b) { return !VariantLessOrEqual(a, b); }
void CopyVariant(const CVariant& value, CVariant& out) {
  if (&value == &out) return;
  if (value.GetKind() >= kKindBool && value.GetKind() <= kKindString) {
    out = value;
    return;
  }
  CVariant copy(value);
  out.Swap(copy);
}

bool AreVariantsIdentical(const CVariant& a, const CVariant& b) { return a.Equals(b); }
bool AreVariantsDifferent(const CVariant& a, const CVariant& b) { return !a.Equals(b); }

void CVariant::Serialize(CSerialStream& stream) {
  const CReadNesting nesting(stream);
  if (stream.IsWriting()) {
    // Writing never changes the value: the type is transferred through a copy.
    CScriptType type = m_type;
    type.Serialize(stream);
  } else {
    ReleaseValue();
    m_type.Serialize(stream);
  }
  const bool writing = stream.IsWriting();
  switch (GetKind()) {
    case kKindUnknown: break;
    case kKindBool: stream.Transfer(m_cell.byte); break;
    case kKindInt: stream.Transfer(m_cell.integer); break;
    case kKindColor: stream.Transfer(m_cell.color); break;
    case kKindFloat:
    case kKindPercent: stream.Transfer(m_cell.real); break;
    case kKindString:
      if (writing) {
        stream.TransferString(m_text);
      } else {
        std::string text;
        stream.TransferString(text);
        if (const size_t bytes = TextBytes(text)) ChargeScriptValueBytes(bytes, kStringBytesName);
        TakeText(text);
      }
      break;
    case kKindCommand:
    case kKindVector:
    case kKindList:
    case kKindSet:
    case kKindMap:
    case kKindStruct:
      if (!writing) CreateOwnedObject();
      switch (GetKind()) {
        case kKindCommand: m_cell.command->Serialize(stream); break;
        case kKindVector: m_cell.vector->Serialize(stream); break;
        case kKindList: m_cell.list->Serialize(stream); break;
        case kKindSet: m_cell.set->Serialize(stream); break;
        case kKindMap: m_cell.map->Serialize(stream); break;
        default: m_cell.members->Serialize(stream); break;
      }
      break;
    default:
      if (writing) RaiseScriptInternalError(kVariantFileId, kLineWriteNoForm);
      // The type read names no value form: the data is damaged (a program-written file never
      // holds one), which its reader answers like data that ends early. The value is left empty.
      m_type = CScriptType();
      stream.ThrowReadError();
  }
}

CVariant MakeStringVariant(const std::string& text) {
  CVariant v;
  v.SetString(text);
  return v;
}
CVariant MakeVoidValue() { return CVariant(CScriptType(kKindVoid)); }
