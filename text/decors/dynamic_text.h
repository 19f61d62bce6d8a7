#pragma once
// CDynamicText: the script's typed-text decor, fed piece by piece. Each piece of markup is
// parsed on its own into the decor's element list (text/decors/text_elements.h), but the style
// and the tags left open carry over from one piece to the next. Every addition is measured and
// flowed along lines (or columns, in vertical writing) from where the previous one ended,
// aligned on its own, and typed out over time: each character, picture and inline object starts
// at the sum of the intervals and pauses before it and comes into view with its style's effect;
// typing stops at every click wait until "Next". Rubies are child DynamicText decors named
// "RUBY000", "RUBY001", ... and inline objects script-backed children "OBJECT000", ...
//
// Typing states: 0 made, 1 erased (nothing drawn; after every clear), 2 typing, 3 waiting at a
// click wait, 4 typed out. The decor reports to its execution context when an addition begins
// and ends typing and when a logged addition has been typed.
//
// Files: dynamic_text.cpp (settings, parsing, additions, decor operations),
// dynamic_text_layout.cpp (measuring, flow, ruby, alignment), dynamic_text_typing.cpp (clock,
// events, states), dynamic_text_drawing.cpp (pictures, drawing, redraw areas, hit tests).

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "decor/core/action.h"
#include "foundation/file_path.h"
#include "text/decors/text_elements.h"
#include "text/decors/typing_text_decor.h"
#include "text/markup/markup_parser.h"

class CTransform2D;
class CUpdateRegion;

inline constexpr int kTypingMade = 0;
inline constexpr int kTypingErased = 1;
inline constexpr int kTypingRunning = 2;
inline constexpr int kTypingClickWait = 3;
inline constexpr int kTypingDone = 4;

// The requests that feed the decor (category 16): TextAdd (kind 50020) hands markup and a log
// key, TextClear (kind 50021) erases the text. Their classes belong to the script commands.
inline constexpr int kTextAddParameterKind = 50020;
inline constexpr int kTextClearParameterKind = 50021;

class CTextAddParameter : public CAction {
 public:
  virtual const std::string& GetText() const = 0;
  virtual const std::string& GetLogKey() const = 0;
};

class CDynamicText : public CTypingTextDecor {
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
  void SetRubyFace(const std::string& face) { m_rubyFace = face; }
  void SetShadowColor(uint32_t color) { m_shadowColor = color; }
  void SetShadowThick(int thick) { m_shadowThick = thick; }
  void SetShadowBlend(int blend) { m_shadowBlend = blend; }
  void SetReport(bool report) { m_report = report; }
  void SetScriptPath(const CFilePath& path) { m_scriptPath = path; }
  void SetBaseText(const std::string& markup) { m_baseText = markup; }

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

  // Adds one piece of markup (nothing for an empty one) and lays it out after the text so far;
  // with a log key the context hears of it once it has been typed. While the decor is shown
  // and not typing, typing restarts at once from the current time.
  void AddText(const std::string& markup, const std::string& logKey);
  // Adds a line break.
  void AddBreak();
  // Erases all text, children of rubies and objects included, and adds the base text again;
  // typing state 1.
  void Clear();

  // ---- Layout results and element queries ----

  // 0 with the element's layout cell's top-left in out; -1 for an index out of range or an
  // element that is not a character, picture or object.
  int GetElementPosition(int index, CIntPoint& out) const;
  // The nearest character, picture or object after index (a negative index searches from 1),
  // or -1.
  int NextPositionedElement(int index) const;
  // The nearest character, picture or object before min(index, element count), or -1.
  int PrevPositionedElement(int index) const;
  // Union of the picture rectangles of characters and pictures; with their soft shadows.
  CIntRect GetTextBounds() const { return m_textBounds; }
  CIntRect GetContentBounds() const { return m_contentBounds; }
  int GetContentWidth() const { return m_contentWidth; }
  int GetContentHeight() const { return m_contentHeight; }
  const CTextLayoutPen& GetPen() const { return m_pen; }

  // ---- Typing ----

  // The start time of the first click wait not yet passed, or of the end of the list.
  int GetTypedTime() const;
  // When the last effect before the first unpassed click wait (or the end) ends.
  int GetTotalTime() const;
  // The characters, pictures and objects on show: none while erased, all once typed out, else
  // those whose start time has come.
  int CountStartedElements() const;
  void SetTypingState(int state);
  // Composes the effect of an element that started t ms ago into the transform (box: its
  // picture's rectangle) and returns the milliseconds it still runs.
  int ApplyTypingEffect(int effect, unsigned speed, int t, CTransform2D& transform,
                        const CIntRect& box, const CTextStyle& style) const;
  // The index of the character or picture at (x, y) of the parent's space under the transform,
  // or -1; forced tests use the pixels' alpha whatever the hit mode.
  int HitTestElements(double x, double y, const CTransform2D& transform, bool force);

  const CTextElementList& GetElements() const { return m_elements; }
  // The parser state: the current style, the open tags, the character and click-wait counts.
  const CMarkupState& GetMarkupState() const { return m_markupState; }
  CTextStyle& GetCurrentStyle() { return m_markupState.current; }

  // ---- Decor operations ----

  // Prepare clears once.
  int Prepare() override;
  // Erased, then prepared and registered as every typing text decor is.
  void Start() override;
  // Deletes every element and empties the parser's stacks, then the surface decor's release.
  void ReleaseActions() override;
  CDecor* Clone() const override;
  // "Erase", "Typing", "TypeOut", "Next".
  void ReceiveMessage(const CVariant& message) override;
  // TextAdd and TextClear; other requests go to the surface decor.
  void RunAction(CAction& request) override;
  int GetKind() const override;
  void GetSize(int& width, int& height) override;
  void GetLocalRect(CIntRect& out) override;
  void GetDrawBounds(CIntRect& out) override;
  bool HasContent(const CTransform2D& transform) override;
  // Channels 1 and 6 also see the typing.
  bool IsActionRunning(int channel) override;
  unsigned GetRestActionTime(int channel) override;
  bool HitTestSelf(double x, double y, const CTransform2D& transform, bool force) override;
  // Typing starts (again) with `time` ms already passed.
  void OnEnter(int time) override;
  void TickContent(unsigned scaledMs) override;
  void DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) override;
  void UpdateDirtyArea(const CTransform2D& transform, const CIntRect* clip) override;

 protected:
  CTextElementList m_elements;
  CMarkupState m_markupState;

 private:
  // Calls visit(index, element, style, start) for the elements in list order with the style in
  // force and their start time, up to and including the first click wait not yet passed; a
  // false answer stops the walk. Returns the start time reached.
  template <class Visit>
  int WalkStartTimes(Visit&& visit) const;
  // The typing events of the elements reached at the elapsed time; quiet runs them without
  // sounds (a skipped text catching up).
  void ProcessTypingEvents(bool quiet);
  void UpdateTypingDirty();

  // Layout.
  void ResetLayout();
  void MeasureElements(int first, int end);
  void FlowElements(int first, int end);
  void BeginRuby(CTextLayoutPen& pen, CTextRubyElement& ruby);
  void EndRuby(CTextLayoutPen& pen, const CTextStyle& style);
  void AlignLines();
  void AlignColumns();
  void AlignLine(int lineTop, int lineHeight, int lineAscent, int lineDescent, int first, int end);
  void AlignColumn(int columnLeft, int columnWidth, int ascent, int descent, int first, int end);
  // Moves the pictures, ruby children and end markers of [first, end) along the writing
  // direction; spreads them ("JustFit") over the free room.
  void ShiftRun(int first, int end, int delta);
  void JustifyRun(int first, int end, int freeRoom);
  int MeasureRun(int first, int end, int& cellRight, int& cellBottom) const;
  void MirrorColumns();
  void PlaceObjectChildren();
  void ComputeShadowRects();
  void ComputeBounds();

  // Pictures and drawing.
  bool HasSoftShadow() const;
  void RenderAll();
  void RenderTyped();
  void RenderElement(CTextElement& element, const CTextStyle& style);
  void RenderChar(CTextCharElement& element, const CTextStyle& style);
  void RenderImage(CTextImageElement& element, const CTextStyle& style);
  void MakeSoftShadow(CTextBoxElement& element, const CSurface& source, bool glyph,
                      const CTextStyle& style);
  // Renders what is on show and not rendered yet: everything once typed out, else what typing
  // has reached.
  void RenderShown();
  // Calls visit(index, box, style, time) for the characters and pictures typing has started,
  // in list order, with their style and the milliseconds since they started; a false answer
  // stops the walk.
  template <class Visit>
  void ForEachStartedBox(Visit&& visit) const;
  // The same for the characters and pictures on show: once typed out every one of them, at
  // rest (no style, time 0), else those typing has started.
  template <class Visit>
  void ForEachShownBox(Visit&& visit) const;
  // Draws the pictures (shadows: the soft shadows) of what is on show.
  void DrawShown(CSurface& target, const CTransform2D& transform, const CIntRect* clip,
                 bool shadows);
  // The transform of an element's picture (shadow: its shadow picture) at its place, with the
  // style's effect `time` ms after it started unless the effect is 1 or there is no style (at
  // rest); answers the effect's remaining time.
  int ElementTransform(const CTransform2D& base, const CTextBoxElement& element,
                       const CTextStyle* style, int time, bool shadow, CTransform2D& out) const;
  // The area a started element's picture and soft shadow cover under `base`; rest: the longest
  // time their effects still run.
  CIntRect ShownArea(const CTransform2D& base, const CTextBoxElement& box, const CTextStyle& style,
                     int time, int& rest) const;

  std::string m_rubyFace = "G";
  CFilePath m_scriptPath;
  uint32_t m_shadowColor = 0;
  int m_shadowThick = 8;
  int m_shadowBlend = 0;
  std::string m_baseText;

  // Layout.
  CTextLayoutPen m_pen;
  int m_contentWidth = 0;
  int m_contentHeight = 0;
  int m_alignWidth = 0;
  CIntRect m_textBounds;
  CIntRect m_contentBounds;
  int m_objectCounter = 0;
  int m_quality = 4;
  int m_additionStart = 0;
  std::string m_lastLogKey;

  // Typing.
  int m_totalTime = 0;
  int m_nextCount = 0;
  int m_currentClickWait = -1;
  int m_lastEvent = -1;
};

template <class Visit>
int CDynamicText::WalkStartTimes(Visit&& visit) const {
  // Summed in 64 bits and held to an int: markup times may each be near the int limit.
  int64_t sum = 0;
  auto start = [&sum] { return static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX)); };
  const CTextStyle* style = &m_baseStyle;
  for (size_t index = 0; index < m_elements.size(); ++index) {
    CTextElement& element = *m_elements[index];
    const int kind = element.GetKind();
    if (kind == kTextElementStyle) style = &static_cast<const CTextStyleElement&>(element).style;
    if (!visit(static_cast<int>(index), element, *style, start())) return start();
    if ((kind == kTextElementCharacter || kind == kTextElementImage ||
         kind == kTextElementObject)) {
      sum += static_cast<int>(style->interval);
    } else if (kind == kTextElementWait) {
      sum += static_cast<const CTextWaitElement&>(element).milliseconds;
    } else if (kind == kTextElementClickWait) {
      const auto& wait = static_cast<const CTextClickWaitElement&>(element);
      if (!wait.passed) return start();
      sum += wait.waitedMs;
    }
  }
  return start();
}
