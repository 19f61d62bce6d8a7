/*
 * Holds one scale for the registered decors, which it doesn't own, and marks their subtrees dirty
 * when it changes noticeably.
 */
#include "decor/core/shared_text_scale.h"

#include <cmath>

#include "decor/core/decor.h"

void CSharedTextScale::Set(double scale) {
  if (std::fabs(scale - m_scale) < kGeometryEpsilon) return;
  m_scale = scale;
  for (CDecor* decor : m_decors) decor->InvalidateTree();
}

void CSharedTextScale::Register(CDecor* decor) { m_decors.push_back(decor); }

void CSharedTextScale::Unregister(CDecor* decor) { m_decors.remove(decor); }
