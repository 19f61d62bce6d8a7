/*
 * Forwards the edit box's text operations to a CDynamicText, so that the edit box can work through
 * plain CDecor references. The service holds no state: the calls take the decor that MakeText
 * returned earlier and cast it back to its real class.
 */
#include "text/decors/dynamic_text_edit.h"

#include "decor/library/controls/edit_text.h"
#include "text/decors/dynamic_text.h"

namespace {

// The cast is unchecked, so only decors made by MakeText may be passed in.
CDynamicText& AsText(CDecor& text) { return static_cast<CDynamicText&>(text); }

class CDynamicTextEditService final : public CEditTextService {
 public:
  CDecor* MakeText(int width, int height) override {
    return new CDynamicText(0, 0, 0, width, height);
  }
  void SetBaseText(CDecor& text, const std::string& markup) override {
    AsText(text).SetBaseText(markup);
  }
  void SetStyleInterval(CDecor& text, int interval) override {
    AsText(text).SetStyleInterval(interval);
  }
  void AddText(CDecor& text, const std::string& markup) override {
    AsText(text).AddText(markup, std::string());
  }
  void AddBreak(CDecor& text) override { AsText(text).AddBreak(); }
  int HitTestElements(CDecor& text, double x, double y, const CTransform2D& transform) override {
    return AsText(text).HitTestElements(x, y, transform, false);
  }
  int GetBaseSize(CDecor& text) override { return AsText(text).GetBaseStyle().size; }
  // CDynamicText answers 0 for success and -1 for failure, which become true and false here.
  bool GetElementPosition(CDecor& text, int index, CIntPoint& out) override {
    return AsText(text).GetElementPosition(index, out) == 0;
  }
  int NextPositionedElement(CDecor& text, int index) override {
    return AsText(text).NextPositionedElement(index);
  }
  int PrevPositionedElement(CDecor& text, int index) override {
    return AsText(text).PrevPositionedElement(index);
  }
};

}  // namespace

CEditTextService& DynamicTextEditService() {
  static CDynamicTextEditService service;
  return service;
}
