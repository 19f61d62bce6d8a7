/*
 * Shares one node tree among handles by a reference count: copying raises it, while assignment and
 * destruction lower it through Release, which frees count and tree at zero.
 */
#include "script/values/expression.h"

#include <new>

#include "script/values/expression_node_arena.h"
#include "script/values/expression_nodes.h"

CExpression::CExpression() : m_sharedCount(nullptr), m_root(nullptr) {}

// The count of a tree's copies comes from the arena in use, as the tree's nodes do.
CExpression::CExpression(const CScriptType& resultType, CExprNode* root)
    : m_resultType(resultType),
      m_sharedCount(root != nullptr ? new (CArenaAllocator<int>().allocate(1)) int(1) : nullptr),
      m_root(root) {}

CExpression::CExpression(const CExpression& other)
    : m_resultType(other.m_resultType), m_sharedCount(other.m_sharedCount), m_root(other.m_root) {
  if (m_sharedCount != nullptr) ++*m_sharedCount;
}

CExpression& CExpression::operator=(const CExpression& other) {
  // Equal counts mean the same tree or two empty handles, so only the type can differ. Releasing
  // first on self-assignment with a count of 1 would delete the tree still needed.
  if (this == &other || m_sharedCount == other.m_sharedCount) {
    m_resultType = other.m_resultType;
    return *this;
  }
  Release();
  m_resultType = other.m_resultType;
  m_sharedCount = other.m_sharedCount;
  m_root = other.m_root;
  if (m_sharedCount != nullptr) ++*m_sharedCount;
  return *this;
}

CExpression::~CExpression() { Release(); }

void CExpression::Release() {
  if (m_sharedCount != nullptr && --*m_sharedCount == 0) {
    CArenaAllocator<int>().deallocate(m_sharedCount, 1);
    delete m_root;
  }
  // Leaves the handle empty, so another Release does nothing.
  m_sharedCount = nullptr;
  m_root = nullptr;
}

bool CExpression::IsConstant() const { return m_root != nullptr && m_root->IsConstant(); }
