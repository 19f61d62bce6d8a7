#include "script/values/expression.h"

#include "script/values/expression_nodes.h"

CExpression::CExpression() : m_sharedCount(nullptr), m_root(nullptr) {}

CExpression::CExpression(const CScriptType& resultType, CExprNode* root)
    : m_resultType(resultType),
      m_sharedCount(root != nullptr ? new int(1) : nullptr),
      m_root(root) {}

CExpression::CExpression(const CExpression& other)
    : m_resultType(other.m_resultType), m_sharedCount(other.m_sharedCount), m_root(other.m_root) {
  if (m_sharedCount != nullptr) ++*m_sharedCount;
}

CExpression& CExpression::operator=(const CExpression& other) {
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
    delete m_sharedCount;
    delete m_root;
  }
  m_sharedCount = nullptr;
  m_root = nullptr;
}

bool CExpression::IsConstant() const { return m_root != nullptr && m_root->IsConstant(); }
