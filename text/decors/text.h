#pragma once
// CText: one piece of markup text that types itself out. Characters appear one after another
// at the pace of their style, each with its appearance effect, with pauses, typing sounds,
// sounds, inline pictures and ruby (each ruby group becomes a child Text decor named
// "RUBY0000", "RUBY0001", ... that types the reading over its base). When typing ends the decor
// hands the text in its log form to its execution context and reports where the text ended.
//
// A decor is built erased (typing state 1) and shows nothing until OnEnter or the message
// "Typing" starts typing (state 2); the end of typing or "TypeOut" shows the whole text
// (state 3), and a picture effect draws the whole text through the effect (state 4). Characters
// are rendered into the text picture once, when first reached; typing frames copy their cells.
//
// The markup is the Text dialect of text/markup/markup_parser.h. Markup errors are the fatal
// "Sintax Error" box; CheckMarkup lets the creating command report them at compile time.
//
// Files: text.cpp (settings, parsing, the log form, decor operations), text_layout.cpp
// (measuring, flow, ruby, alignment), text_typing.cpp (timeline, clock, states, events, typing
// time and effects), text_drawing.cpp (the text picture, drawing, redraw areas, hit tests).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "decor/core/action.h"
#include "decor/core/decor_bound.h"
#include "foundation/file_path.h"
#include "raster/surface.h"
#include "text/decors/text_items.h"
#include "text/decors/typing_text_decor.h"
#include "text/markup/markup_parser.h"

class CVariant;

// The source-file id of the reports of the text decor's layout and typing.
inline constexpr int kTextLayoutFileId = 20814;

inline constexpr int kTextErased = 1;
inline constexpr int kTextTyping = 2;
inline constexpr int kTextTypedOut = 3;
inline constexpr int kTextPictureEffect = 4;

// Alignment codes: v_align Top 1, Middle 2, BaseLine 3, Bottom 4, JustFit 5; h_align Left 1,
// Center 2, BaseLine 3, Right 4, JustFit 5.
inline constexpr int kTextAlignTop = 1;
inline constexpr int kTextAlignLeft = 1;
inline constexpr int kTextAlignMiddle = 2;
inline constexpr int kTextAlignCenter = 2;
inline constexpr int kTextAlignBaseLine = 3;
inline constexpr int kTextAlignBottom = 4;
inline constexpr int kTextAlignRight = 4;
inline constexpr int kTextAlignJustFit = 5;

// Log brackets: None 1, Space 2, Key 3, DKey 4, Paren 5, Square 6, Quote 7, DQuote 8.
inline constexpr int kLogBracketNone = 1;
inline constexpr int kLogBracketKey = 3;

class CText : public CTypingTextDecor {
 public:
  // width or height 0: "Auto".
  CText(int x, int y, int orderKey, int width, int height, const std::string& markup);
  // Copies the markup, the box and every setting; the copy has no items and no picture, is not
  // prepared and waits to type (state 2, nothing timed yet).
  CText(const CText& other);
  ~CText() override;

  // ---- Settings, made before the decor is used ----

  void SetSize(int width, int height);
  void SetFixedWidth(bool fixed) { m_wrap = fixed; }
  void SetHorizontal(bool horizontal) { m_horizontal = horizontal; }
  void SetReportTyping(bool report) { m_report = report; }
  void SetStyleFace(const std::string& face) { m_baseStyle.face = face; }
  // The log key, the voice handed with the log, the log bracket (kLogBracket*), and the voice's
  // repeat flag, volume, pan and frequency (kept and copied; the decor does not use them).
  void SetVoice(const std::string& id, const CFilePath& voice, int bracket, bool repeat,
                float volume, float pan, float frequency);

  // ---- What creators and tests read ----

  const std::string& GetMarkup() const { return m_markup; }
  // Milliseconds from the start of typing to its end; -1 until the text is built.
  int GetTotalTypingTime() const { return m_totalTypingTime; }
  const CTextItemList& GetItems() const { return m_items; }
  int GetCharacterCount() const { return m_markupState.characterCount; }
  // The point just after the last item placed, and the lowest bottom edge, after layout.
  CIntPoint GetEndPoint() const { return m_endPoint; }
  int GetEndMaxY() const { return m_endMaxY; }
  const CSurface& GetTextPicture() const { return m_picture; }
  bool IsPrepared() const { return m_prepared; }
  const std::string& GetId() const { return m_id; }
  const CFilePath& GetVoice() const { return m_voice; }
  int GetLogBracket() const { return m_logBracket; }
  bool IsVoiceRepeat() const { return m_voiceRepeat; }
  float GetVoiceVolume() const { return m_voiceVolume; }
  float GetVoicePan() const { return m_voicePan; }
  float GetVoiceFrequency() const { return m_voiceFrequency; }
  bool IsFixedWidth() const { return m_wrap; }

  // ---- The text ----

  // Parses the markup into items from the base style (a start delay first); closeAll closes
  // every tag still open at the end.
  void ParseMarkup(bool closeAll);
  // Parses once to report markup errors, then releases the result.
  void CheckMarkup();
  // Resets the typing state (erased), parses, times, lays out, aligns and makes the text
  // picture; a parse that fails is followed by the fatal "Internal Error".
  void BuildText();
  // The typing time of the whole text: the pauses and intervals, plus what the last
  // characters' effects still need.
  int ComputeTypingTime() const;
  // The text as the message history keeps it: characters (blanks left out), pictures and ruby
  // tags, wrapped by the log bracket.
  std::string BuildLogMarkup() const;
  // Unless typed out already, the end of typing (log, end report); then state 3.
  void TypeOut();
  // Applies the appearance effect of a character `time` ms after it appeared to the transform
  // (its cell's rectangle, its style); returns the milliseconds the effect still runs.
  int ApplyTypingEffect(int effect, unsigned speed, int time, CTransform2D& transform,
                        const CIntRect& rect, const CTextStyle& style) const;

  // ---- Decor operations ----

  int Prepare() override;
  void ReleaseActions() override;
  CDecor* Clone() const override;
  // "Erase", "Typing", "TypeOut".
  void ReceiveMessage(const CVariant& message) override;
  // A picture effect (category 3) replaces the held one and shows the whole text through it.
  void RunAction(CAction& request) override;
  int GetKind() const override;
  void GetSize(int& width, int& height) override;
  void GetDrawBounds(CIntRect& out) override;
  bool HasContent(const CTransform2D& transform) override;
  // Channels 1 and 6 also see the picture effect and the typing.
  bool IsActionRunning(int channel) override;
  unsigned GetRestActionTime(int channel) override;
  bool HitTestSelf(double x, double y, const CTransform2D& transform, bool force) override;
  // Starts typing from the first character, `time` ms already passed.
  void OnEnter(int time) override;
  void TickContent(unsigned scaledMs) override;
  void DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) override;
  void UpdateDirtyArea(const CTransform2D& transform, const CIntRect* clip) override;

 private:
  // Calls visit(index, item, style, budget) for every item typing has reached at elapsed, with
  // the style in force and the budget left on arriving (a character's time since it appeared);
  // true when the walk reached the last item.
  template <class Visit>
  bool WalkTimeLine(Visit&& visit) const;
  void SetTypingState(int state);
  void FireTypingEvents();
  void ReportTypingEnd();

  // Layout.
  void Layout();
  void MeasureChar(CTextCharItem& item, const CTextStyle& style);
  void PlaceItem(CTextLayoutPen& pen, CTextPlacedItem& item, const CTextStyle& style);
  void BeginRuby(CTextLayoutPen& pen, CTextRubyItem& item);
  void EndRuby(CTextLayoutPen& pen, const CTextStyle& style);
  void AlignHorizontal();
  void AlignVertical();
  void AlignLine(size_t first, size_t end, int top, int height, int ascent);
  void AlignColumn(size_t first, size_t end, int left, int width);
  // The characters and pictures in [first, end), and their largest right (horizontal) or
  // bottom (vertical) edge.
  void MeasureLine(size_t first, size_t end, int& count, int& farEdge) const;
  void MoveRubyChildren(size_t first, size_t end, int dx, int dy);

  // Drawing.
  void RenderChar(const CTextCharItem& item, const CTextStyle& style);
  void RenderImage(const CTextImageItem& item);
  void RenderItem(const CTextItem& item, const CTextStyle& style);
  void RenderTyped();
  void RenderAll();
  // The transform of a reached character: through `base`, moved to its cell, with its effect
  // unless the effect is 1. Answers false for an item that is not placed.
  CTransform2D ItemTransform(const CTransform2D& base, const CTextPlacedItem& item,
                             const CTextStyle& style, int time) const;
  void DrawTyped(CSurface& target, const CTransform2D& transform, const CIntRect* clip);
  void MarkTypingDirty();
  bool HitTestTyped(double x, double y, const CTransform2D& transform, bool force);
  bool HitTestWhole(double x, double y, const CTransform2D& transform, bool force);
  bool HitPlacedItem(const CTextPlacedItem& item, int px, int py, double opacity, bool force);

  std::string m_markup;
  // The markup's characters, counted in the bytes decors hold.
  CHeldBytes m_markupBytes{&DecorBytes()};
  int m_glyphMode = 4;
  std::string m_id;
  CFilePath m_voice;
  int m_logBracket = kLogBracketNone;
  bool m_voiceRepeat = false;
  float m_voiceVolume = 1.0f;
  float m_voicePan = 0.0f;
  float m_voiceFrequency = 1.0f;

  CTextItemList m_items;
  CMarkupState m_markupState;
  CIntPoint m_endPoint;
  int m_endMaxX = 0;
  int m_endMaxY = 0;
  int m_totalTypingTime = -1;
  CSurface m_picture;
  int m_contentWidth = 0;
  int m_contentHeight = 0;
  int m_lastFired = -1;
  std::unique_ptr<CPictureEffect> m_effect;
};

template <class Visit>
bool CText::WalkTimeLine(Visit&& visit) const {
  int budget = m_elapsed;
  const CTextStyle* style = &m_baseStyle;
  for (size_t index = 0; index < m_items.size(); ++index) {
    if (budget < 0) return false;
    const CTextItem& item = *m_items[index];
    const int kind = item.GetKind();
    if (kind == kTextItemStyle) style = &static_cast<const CTextStyleItem&>(item).style;
    visit(static_cast<int>(index), item, *style, budget);
    if (IsPlacedTextItem(item)) {
      budget -= static_cast<int>(style->interval);
    } else if (kind == kTextItemWait) {
      budget -= static_cast<const CTextWaitItem&>(item).milliseconds;
    }
  }
  return true;
}
