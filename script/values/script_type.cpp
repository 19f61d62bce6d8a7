#include "script/values/script_type.h"

#include "script/values/read_nesting.h"

namespace {

bool IsSequenceKind(int kind) {
  return kind == kKindVector || kind == kKindList || kind == kKindSet;
}

// Whether the kind stores element types in its serialised form.
bool StoresElements(int kind) {
  return (kind >= kKindVector && kind <= kKindMap) || kind == kKindStruct;
}

}  // namespace

CScriptType::CDetail& CScriptType::Detail() {
  if (!m_detail) {
    m_detail = std::make_shared<CDetail>();
  } else if (m_detail.use_count() > 1) {
    m_detail = std::make_shared<CDetail>(*m_detail);
  }
  return *m_detail;
}

const CScriptType& CScriptType::GetElementTypeOrUnknown(int index) const {
  static const CScriptType unknown;
  if (index < 0 || index >= GetElementCount()) return unknown;
  return m_detail->elements[static_cast<size_t>(index)];
}

bool CScriptType::HasSameElements(const CScriptType& other) const {
  // Element types compare recursively with the equality operator; the class name and the
  // assignable flag take no part.
  if (m_detail == other.m_detail) return true;
  const int count = GetElementCount();
  if (count != other.GetElementCount()) return false;
  return count == 0 || m_detail->elements == other.m_detail->elements;
}

void CScriptType::Serialize(CSerialStream& stream) {
  const CReadNesting nesting(stream);
  if (!stream.IsWriting()) Reset(kKindUnknown);
  stream.Transfer(m_kind);
  if (!StoresElements(m_kind)) return;

  int count = GetElementCount();
  stream.Transfer(count);
  if (stream.IsWriting()) {
    // Written through copies: writing never changes the type, and the detail may be shared.
    for (int i = 0; i < count; ++i) {
      CScriptType element = m_detail->elements[static_cast<size_t>(i)];
      element.Serialize(stream);
    }
    if (m_kind == kKindStruct) {
      std::string className = GetClassName();
      stream.TransferString(className);
    }
    return;
  }
  // The stored count is not trusted for allocation: each element is appended once it has been
  // read, so a damaged count ends with the stream's read error instead of a huge allocation.
  for (int i = 0; i < count; ++i) {
    CScriptType element;
    element.Serialize(stream);
    Detail().elements.push_back(std::move(element));
  }
  if (m_kind == kKindStruct) stream.TransferString(Detail().className);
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
  if (kind == kKindStruct)
    return source.GetKind() == kKindStruct && source.GetClassName() == target.GetClassName();
  return target == source;
}
