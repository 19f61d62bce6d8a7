#include "script/values/script_type.h"

#include "script/values/read_nesting.h"

namespace {

bool IsSequenceKind(int kind) { return kind == kKindVector || kind == kKindList || kind == kKindSet; }

// Whether the kind stores element types in its serialised form.
bool StoresElements(int kind) { return (kind >= kKindVector && kind <= kKindMap) || kind == kKindStruct; }

}  // namespace

const CScriptType& CScriptType::GetElementTypeOrUnknown(int index) const {
  static const CScriptType unknown;
  if (index < 0 || index >= GetElementCount()) return unknown;
  return m_elements[static_cast<size_t>(index)];
}

bool CScriptType::operator==(const CScriptType& other) const {
  // Element types compare recursively with this same operator; the class name and the
  // assignable flag take no part.
  return m_kind == other.m_kind && m_elements == other.m_elements;
}

void CScriptType::Serialize(CSerialStream& stream) {
  const CReadNesting nesting(stream);
  if (!stream.IsWriting()) {
    m_assignable = false;
    m_elements.clear();
    m_className.clear();
  }
  stream.Transfer(m_kind);
  if (!StoresElements(m_kind)) return;

  int count = GetElementCount();
  stream.Transfer(count);
  if (stream.IsWriting()) {
    for (CScriptType& element : m_elements) element.Serialize(stream);
  } else {
    // The stored count is not trusted for allocation: each element is appended once it has been
    // read, so a damaged count ends with the stream's read error instead of a huge allocation.
    for (int i = 0; i < count; ++i) {
      CScriptType element;
      element.Serialize(stream);
      m_elements.push_back(std::move(element));
    }
  }
  if (m_kind == kKindStruct) stream.TransferString(m_className);
}

bool IsTypeAssignable(const CScriptType& target, const CScriptType& source) {
  const int kind = target.GetKind();
  if (IsSequenceKind(kind)) {
    return source.GetKind() == kind &&
           IsTypeAssignable(target.GetElementTypeOrUnknown(0), source.GetElementTypeOrUnknown(0));
  }
  if (kind == kKindMap) {
    return source.GetKind() == kKindMap &&
           IsTypeAssignable(target.GetElementTypeOrUnknown(0), source.GetElementTypeOrUnknown(0)) &&
           IsTypeAssignable(target.GetElementTypeOrUnknown(1), source.GetElementTypeOrUnknown(1));
  }
  if (kind == kKindVariant) return source.GetKind() != kKindVoid;
  if (kind == kKindStruct) return source.GetKind() == kKindStruct && source.GetClassName() == target.GetClassName();
  return target == source;
}
