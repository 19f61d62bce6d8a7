#pragma once
// Types and values nest (a vector of lists of maps ...), and reading one recurses once per level.
// A damaged file could nest them deeper than the stack allows; this guard counts the levels being
// read on the thread and fails the read like a truncated file (CException_IO) beyond a depth that
// no script type or value reaches.

#include "foundation/serial_stream.h"

class CReadNesting {
 public:
  static constexpr int kMaxDepth = 256;

  // Enters one level when the stream reads; throws the stream's read error beyond kMaxDepth.
  explicit CReadNesting(const CSerialStream& stream);
  ~CReadNesting();
  CReadNesting(const CReadNesting&) = delete;
  CReadNesting& operator=(const CReadNesting&) = delete;

 private:
  bool m_entered = false;
};
