/*
 * Counts nested reads per thread; a level refused at the limit throws before it is counted, so
 * nothing needs undoing.
 */
#include "script/values/read_nesting.h"

namespace {

thread_local int g_depth = 0;

}  // namespace

CReadNesting::CReadNesting(const CSerialStream& stream) {
  if (stream.IsWriting()) return;
  if (g_depth >= kMaxDepth) stream.ThrowReadError();
  ++g_depth;
  m_entered = true;
}

CReadNesting::~CReadNesting() {
  if (m_entered) --g_depth;
}
