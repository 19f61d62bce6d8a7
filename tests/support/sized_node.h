#pragma once
// A node of a fixed size, for tests of what a decor's size decides (origins, alignments).

#include "decor/core/node.h"

namespace velmora_test {

class CSizedNode : public CNode {
 public:
  CSizedNode(int x, int y, int width, int height)
      : CNode(x, y, 0), m_width(width), m_height(height) {}
  void GetSize(int& width, int& height) override {
    width = m_width;
    height = m_height;
  }

 private:
  int m_width;
  int m_height;
};

}  // namespace velmora_test
