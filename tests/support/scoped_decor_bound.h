#pragma once
// A bound on the decors a run holds put in force for the life of the object and restored after
// it, so that a test reaches the bound's edge in a few steps instead of making tens of thousands
// of decors.

#include <cstddef>

#include "decor/core/decor_bound.h"

namespace test_support {

class CScopedDecorBound {
 public:
  explicit CScopedDecorBound(size_t bound) : m_replaced(SetDecorBound(bound)) {}
  ~CScopedDecorBound() { SetDecorBound(m_replaced); }
  CScopedDecorBound(const CScopedDecorBound&) = delete;
  CScopedDecorBound& operator=(const CScopedDecorBound&) = delete;

 private:
  size_t m_replaced;
};

}  // namespace test_support
