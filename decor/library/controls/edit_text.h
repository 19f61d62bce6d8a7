#pragma once
// What the edit box needs of its "Text" child, a DynamicText of the text library (a floor
// above): the text library implements this service and installs it with the engine's libraries.
// Each operation takes the child, which the caller has checked to be a DynamicText.

#include <string>

#include "raster/geometry.h"

class CDecor;
class CTransform2D;

class CEditTextService {
 public:
  virtual ~CEditTextService() = default;

  // A DynamicText at (0, 0), order key 0, of that size; not started.
  virtual CDecor* MakeText(int width, int height) = 0;
  // The markup placed before the text, again after every clear.
  virtual void SetBaseText(CDecor& text, const std::string& markup) = 0;
  // The base style's typing interval (0: characters appear at once).
  virtual void SetStyleInterval(CDecor& text, int interval) = 0;
  // Adds one piece of markup after the text so far, with no log key.
  virtual void AddText(CDecor& text, const std::string& markup) = 0;
  virtual void AddBreak(CDecor& text) = 0;
  // The character or picture at (x, y) of the text's parent's space under the transform; -1.
  virtual int HitTestElements(CDecor& text, double x, double y, const CTransform2D& transform) = 0;
  // The base style's character height in pixels.
  virtual int GetBaseSize(CDecor& text) = 0;
  // The top-left of the element's layout cell; false when it has none.
  virtual bool GetElementPosition(CDecor& text, int index, CIntPoint& out) = 0;
  // The nearest character, picture or object after or before the index; -1.
  virtual int NextPositionedElement(CDecor& text, int index) = 0;
  virtual int PrevPositionedElement(CDecor& text, int index) = 0;
};

// Installs the service (not owned; null removes it) and answers the one it replaces; the edit
// box makes no "Text" child without one.
CEditTextService* SetEditTextService(CEditTextService* service);
CEditTextService* GetEditTextService();
