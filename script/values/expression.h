#pragma once
// A compiled expression: a handle to a resolved node tree together with its result type. Copies
// share the tree; the last copy deletes it. Copies of one expression stay on one thread.

#include "script/values/script_type.h"

class CExprNode;

class CExpression {
 public:
  // An empty expression: result kind 0, no tree.
  CExpression();
  // Takes ownership of root.
  CExpression(const CScriptType& resultType, CExprNode* root);
  CExpression(const CExpression& other);
  CExpression& operator=(const CExpression& other);
  virtual ~CExpression();

  const CScriptType& GetResultType() const { return m_resultType; }
  // Null for an empty expression; callers test it before evaluating.
  CExprNode* GetRoot() const { return m_root; }
  // Whether the tree needs no scope, so a caller may evaluate it once. Asked of a non-empty
  // expression only.
  bool IsConstant() const;

 private:
  void Release();

  CScriptType m_resultType;
  // Shared by the copies of a tree; null while there is no tree, so empty expressions, which
  // every declaration without an initial value and every argument slot starts as, allocate
  // nothing.
  int* m_sharedCount;
  CExprNode* m_root;
};
