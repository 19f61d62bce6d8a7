#pragma once
// Bounds of script values put in force for the life of the object and restored after it, so that
// a test reaches a bound's edge in a few steps instead of filling megabytes.

#include "script/values/value_bytes.h"

namespace test_support {

class CScopedValueBounds {
 public:
  explicit CScopedValueBounds(const CScriptValueBounds& bounds)
      : m_replaced(SetScriptValueBounds(bounds)) {}
  ~CScopedValueBounds() { SetScriptValueBounds(m_replaced); }
  CScopedValueBounds(const CScopedValueBounds&) = delete;
  CScopedValueBounds& operator=(const CScopedValueBounds&) = delete;

 private:
  CScriptValueBounds m_replaced;
};

}  // namespace test_support
