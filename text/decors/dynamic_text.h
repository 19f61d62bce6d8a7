#pragma once
// CDynamicText: the script's typed-text decor, fed piece by piece. Each piece of markup is
// parsed on its own into the decor's element list (text/markup/text_elements.h), but the style
// and the tags left open carry over from one piece to the next. This holds the decor's settings,
// its element list and its parser state, the parsing of a piece and the writer that turns
// elements back into markup.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "decor/core/surface_decor.h"
#include "foundation/file_path.h"
#include "text/markup/markup_parser.h"
#include "text/markup/text_elements.h"

class CDynamicText : public CSurfaceDecor {
 public:
  // width or height 0: "Auto". The creator sets the base style; until then it has size 24 and
  // speed 100.
  CDynamicText(int x, int y, int orderKey, int width, int height);
  // Copies every property; the copy has no elements and a fresh parser state.
  CDynamicText(const CDynamicText& other);
  ~CDynamicText() override;

  // ---- Settings ----

  void SetDirection(bool horizontal) { m_horizontal = horizontal; }
  void SetWrap(bool wrap) { m_wrap = wrap; }
  void SetLineSpace(int pixels) { m_lineSpace = pixels; }
  void SetLineMin(int pixels) { m_lineMin = pixels; }
  void SetVAlign(int align) { m_vAlign = align; }
  void SetHAlign(int align) { m_hAlign = align; }
  void SetCharSpace(int pixels) { m_charSpace = pixels; }
  // Each also sets the base style's size, speed or interval.
  void SetBaseSize(int size);
  void SetBaseSpeed(int speed);
  void SetBaseInterval(int interval);
  void SetShortWait(int milliseconds) { m_shortWait = milliseconds; }
  void SetLongWait(int milliseconds) { m_longWait = milliseconds; }
  void SetRubySize(int pixels) { m_rubySize = pixels; }
  void SetRubyOffset(int pixels) { m_rubyOffset = pixels; }
  void SetRubyFace(const std::string& face) { m_rubyFace = face; }
  void SetShadowColor(uint32_t color) { m_shadowColor = color; }
  void SetShadowThick(int thick) { m_shadowThick = thick; }
  void SetShadowBlend(int blend) { m_shadowBlend = blend; }
  void SetIndentHead(int pixels) { m_indentHead = pixels; }
  void SetIndentNext(int pixels) { m_indentNext = pixels; }
  void SetStartDelay(int milliseconds) { m_startDelay = milliseconds; }
  void SetReport(bool report) { m_report = report; }
  void SetBaseFolder(const std::string& folder) { m_baseFolder = folder; }
  void SetScriptPath(const CFilePath& path) { m_scriptPath = path; }
  void SetBaseText(const std::string& markup) { m_baseText = markup; }
  CTextStyle& GetBaseStyle() { return m_baseStyle; }
  void SetBaseStyle(const CTextStyle& style) { m_baseStyle = style; }
  // Single fields of the base style (base_speed and base_interval stay); the size is truncated.
  void SetStyleSize(float size) { m_baseStyle.size = static_cast<int>(size); }
  void SetStyleEffect(int effect) { m_baseStyle.effect = effect; }
  void SetStyleInterval(int interval) { m_baseStyle.interval = static_cast<uint32_t>(interval); }
  void SetStyleSpeed(int speed) { m_baseStyle.speed = static_cast<uint32_t>(speed); }

  // ---- The elements ----

  // Appends the elements of one piece: a style element with the current style, the start
  // delay's wait when this is the first piece since the list was emptied, then the markup's.
  // current is the style the piece starts from and leaves behind (normally the decor's own,
  // GetCurrentStyle); with closeAll every tag still open at the end is closed.
  void ParseMarkup(const std::string& markup, CTextStyle& current, bool closeAll);
  // The markup of the elements [first, end) as they are now: characters (with "&" before "<"
  // and "&"), line breaks, pictures, rubies and objects; styles, waits, sounds, spaces and click
  // waits are not written.
  std::string ExportMarkup(int first, int end) const;

  const std::vector<std::unique_ptr<CTextElement>>& GetElements() const { return m_elements; }
  // The parser state: the current style, the open tags, the character and click-wait counts.
  const CMarkupState& GetMarkupState() const { return m_markupState; }
  CTextStyle& GetCurrentStyle() { return m_markupState.current; }

  // ---- Decor operations ----

  // Deletes every element and empties the parser's stacks, then the surface decor's release.
  void ReleaseActions() override;
  CDecor* Clone() const override;
  int GetKind() const override;

 protected:
  // What the parser reads of the decor.
  CMarkupSettings MarkupSettings(bool firstPiece) const;

  std::vector<std::unique_ptr<CTextElement>> m_elements;
  CMarkupState m_markupState;

 private:
  class CElementBuilder;

  int m_width;
  int m_height;
  int m_charSpace = 0;
  int m_lineSpace = 10;
  int m_lineMin = 16;
  std::string m_baseFolder;
  bool m_horizontal = true;
  int m_vAlign = 3;
  int m_hAlign = 3;
  bool m_wrap = false;
  int m_startDelay = 0;
  int m_shortWait = 100;
  int m_longWait = 500;
  int m_baseSize = 16;
  int m_baseSpeed = 200;
  int m_baseInterval = 100;
  int m_rubySize = 8;
  int m_rubyOffset = 0;
  std::string m_rubyFace = "G";
  CTextStyle m_baseStyle;
  CFilePath m_scriptPath;
  uint32_t m_shadowColor = 0;
  int m_shadowThick = 8;
  int m_shadowBlend = 0;
  std::string m_baseText;
  int m_indentHead = 0;
  int m_indentNext = 0;
  bool m_report = true;
};
