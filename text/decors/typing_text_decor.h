#pragma once
// CTypingTextDecor: what the typing text decors, Text and DynamicText, share. The settings their
// markup and flow follow (box, spacing, alignment, waits, ruby size, indents, base style), the
// typing clock's common state, the shared text factor in their opacity, their registration with
// the context's shared text scale, the areas typing redraws, their ruby children's messages, and
// the sound system typing sounds go to.

#include <string>

#include "decor/core/surface_decor.h"
#include "text/decors/text_flow.h"
#include "text/decors/typing_dirty_rects.h"
#include "text/fonts/text_style.h"
#include "text/markup/markup_parser.h"

class CStageSound;

class CTypingTextDecor : public CSurfaceDecor {
 public:
  ~CTypingTextDecor() override;

  // ---- Settings, made before the decor is used ----

  void SetLineSpace(int pixels) { m_lineSpace = pixels; }
  void SetLineMin(int pixels) { m_lineMin = pixels; }
  void SetCharSpace(int pixels) { m_charSpace = pixels; }
  void SetVAlign(int align) { m_vAlign = align; }
  void SetHAlign(int align) { m_hAlign = align; }
  void SetStartDelay(int milliseconds) { m_startDelay = milliseconds; }
  void SetShortWait(int milliseconds) { m_shortWait = milliseconds; }
  void SetLongWait(int milliseconds) { m_longWait = milliseconds; }
  void SetRubySize(int pixels) { m_rubySize = pixels; }
  void SetRubyOffset(int pixels) { m_rubyOffset = pixels; }
  void SetIndentHead(int pixels) { m_indentHead = pixels; }
  void SetIndentNext(int pixels) { m_indentNext = pixels; }
  void SetBaseFolder(const std::string& folder) { m_baseFolder = folder; }
  // Each also sets the base style's size, speed or interval.
  void SetBaseSize(int size);
  void SetBaseSpeed(int speed);
  void SetBaseInterval(int interval);
  // Single fields of the base style (base_speed and base_interval stay); the size is truncated.
  void SetStyleSize(float size) { m_baseStyle.size = static_cast<int>(size); }
  void SetStyleEffect(int effect) { m_baseStyle.effect = effect; }
  void SetStyleInterval(int interval) { m_baseStyle.interval = static_cast<uint32_t>(interval); }
  void SetStyleSpeed(int speed) { m_baseStyle.speed = static_cast<uint32_t>(speed); }
  CTextStyle& GetBaseStyle() { return m_baseStyle; }
  void SetBaseStyle(const CTextStyle& style) { m_baseStyle = style; }

  int GetVAlign() const { return m_vAlign; }
  int GetHAlign() const { return m_hAlign; }
  bool IsHorizontal() const { return m_horizontal; }
  int GetTypingState() const { return m_typingState; }
  int GetElapsed() const { return m_elapsed; }

  // ---- Decor operations ----

  // Prepares the decor when that has not been done, and registers it with the shared text
  // scale of the context.
  void Start() override;
  // Unregisters it, and tells the context the decor is gone when it reports its typing.
  void Stop() override;
  // With the shared text factor of the context in the opacity.
  void GetLocalTransform(CTransform2D& out) override;
  void GetContentTransform(CTransform2D& out) override;
  // The surface decor's areas and those typing marked.
  void AddUpdateRects(CUpdateRegion& region, const CTransform2D& transform,
                      const CIntRect* clip) override;
  // Also hands on all the decor shows: taken away, or moved with its parent, none of its glyphs
  // stays behind.
  void FlushDirtyRects(std::vector<CIntRect>& target, const CTransform2D& transform,
                       const CIntRect* clip) override;
  void EndFrame() override;

 protected:
  // width or height 0: "Auto". The base style has size 24.
  CTypingTextDecor(int x, int y, int orderKey, int width, int height);
  // Copies the settings; the copy's typing state starts afresh.
  CTypingTextDecor(const CTypingTextDecor& other);

  // What the parser reads of the decor; the start delay only with withStartDelay.
  CMarkupSettings MarkupSettings(bool withStartDelay) const;
  // What the flow follows.
  CTextFlowRules FlowRules() const;
  void SendToRubies(const char* message);
  double SharedTextScale();
  // Text is drawn antialiased: the shell says so, or there is no shell to ask.
  bool IsAntiText();
  // The sound system that typing sounds go to: the context's, while the sound device is
  // available; else null.
  CStageSound* TypingSoundSystem();
  // Marks the area of the element at index that typing shows for redrawing; while `settling`
  // and its effect has run out (rest <= 0) the element is settled: its area goes to the decor's
  // own dirty area and later walks may pass it. The first element still moving ends settling.
  void MarkTypingArea(int index, const CIntRect& area, int rest, bool& settling);
  // The area the decor shows now, in its parent's coordinates. Typed pieces settle without the
  // decor being dirty, so the area it last drew as a whole may be far smaller than what it shows
  // now: before its text goes this area is added to the redraw.
  CIntRect GetShownRect();

  int m_width;
  int m_height;
  int m_charSpace = 0;
  int m_lineSpace = 8;
  int m_lineMin = 16;
  std::string m_baseFolder;
  bool m_horizontal = true;
  int m_vAlign = 3;
  int m_hAlign = 1;
  bool m_wrap = false;  // at the width (height in vertical writing)
  int m_startDelay = 0;
  int m_shortWait = 100;
  int m_longWait = 500;
  int m_baseSize = 16;
  int m_baseSpeed = 200;
  int m_baseInterval = 100;
  int m_rubySize = 8;
  int m_rubyOffset = 0;
  CTextStyle m_baseStyle;
  int m_indentHead = 0;
  int m_indentNext = 0;
  bool m_report = true;  // the context hears of the typing's begin and end

  // Typing.
  int m_typingState = 0;
  int m_elapsed = 0;
  bool m_prepared = false;
  bool m_rendered = false;
  int m_lastRendered = -1;
  int m_lastSettled = -1;
  CTypingDirtyRects m_typingDirty;
};
