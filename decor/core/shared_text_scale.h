#pragma once
// CSharedTextScale: one text scale shared by the text decors of a sub-stage. Text decors
// register while they run; changing the scale redraws all of them.

#include <list>

class CDecor;

class CSharedTextScale {
 public:
  double Get() const { return m_scale; }
  // A value within 2^-23 of the current one changes nothing; any other is stored and every
  // registered decor's subtree is marked dirty.
  void Set(double scale);
  void Register(CDecor* decor);
  // Removes every registration of the decor.
  void Unregister(CDecor* decor);

 private:
  std::list<CDecor*> m_decors;
  double m_scale = 1.0;
};
