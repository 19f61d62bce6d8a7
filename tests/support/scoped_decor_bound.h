#pragma once
// A bound on the decors a run holds, or on the bytes they hold, put in force for the life of the
// object and restored after it, so that a test reaches the bound's edge in a few steps instead of
// making tens of thousands of decors or hundreds of megabytes.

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

class CScopedDecorBytesBound {
 public:
  explicit CScopedDecorBytesBound(size_t bound) : m_replaced(DecorBytes().SetBound(bound)) {}
  ~CScopedDecorBytesBound() { DecorBytes().SetBound(m_replaced); }
  CScopedDecorBytesBound(const CScopedDecorBytesBound&) = delete;
  CScopedDecorBytesBound& operator=(const CScopedDecorBytesBound&) = delete;

 private:
  size_t m_replaced;
};

}  // namespace test_support
