/*
 * Turns markup into a list of elements that is typed out over time, and lets scripts add to it,
 * clear it or steer the typing. An addition is parsed onto the end of the list between a start and
 * an end marker, then measured, flowed, aligned and rendered; the stored start index limits
 * measuring and flowing to the new elements. The markup state carries style and character count
 * from one addition to the next. Messages switch the typing state, which also decides whether
 * there is content to show and how long a wait on the effect still lasts.
 */
#include "text/decors/dynamic_text.h"

#include <algorithm>

#include "decor/core/action.h"
#include "decor/core/decor_kind.h"
#include "foundation/sjis_string.h"
#include "script/values/command_value.h"
#include "script/values/script_interfaces.h"
#include "script/values/variant.h"
#include "text/decors/markup_record_builder.h"
#include "text/markup/markup_writer.h"

namespace {

// The records the DynamicText decor parses its markup into.
struct CDynamicTextRecords {
  using Base = CTextElement;
  using Style = CTextStyleElement;
  using Character = CTextCharElement;
  using Wait = CTextWaitElement;
  using Break = CTextBreakElement;
  using Image = CTextImageElement;
  using Sound = CTextSoundElement;
  using Ruby = CTextRubyElement;
  using RubyEnd = CTextRubyEndElement;
  using Space = CTextSpaceElement;
  using Object = CTextObjectElement;
  using ClickWait = CTextClickWaitElement;
};

}  // namespace

CDynamicText::CDynamicText(int x, int y, int orderKey, int width, int height)
    : CTypingTextDecor(x, y, orderKey, width, height) {
  m_lineSpace = 10;
  m_hAlign = 3;
  m_baseStyle.speed = 100;
  // The reset takes the base style, so the speed has to be set before it.
  m_markupState.Reset(m_baseStyle);
}

// Members of this class that are not listed start from their defaults. The markup state is reset
// to the base style, so a copy does not continue in the middle of the other's markup.
CDynamicText::CDynamicText(const CDynamicText& other)
    : CTypingTextDecor(other),
      m_rubyFace(other.m_rubyFace),
      m_scriptPath(other.m_scriptPath),
      m_shadowColor(other.m_shadowColor),
      m_shadowThick(other.m_shadowThick),
      m_shadowBlend(other.m_shadowBlend),
      m_baseText(other.m_baseText) {
  m_markupState.Reset(m_baseStyle);
}

CDynamicText::~CDynamicText() = default;

void CDynamicText::ParseMarkup(const std::string& markup, CTextStyle& current, bool closeAll) {
  // The first piece since the list was emptied: nothing stands before this addition's start.
  size_t start = m_elements.size();
  // Searching from the back finds the marker of the latest addition. Index 0 means the first
  // piece, and so does an empty list; after a leading wait element the marker stands at 1 and the
  // piece is not the first.
  for (size_t i = m_elements.size(); i > 0; --i) {
    if (m_elements[i - 1]->GetKind() == kTextElementAddStart) {
      start = i - 1;
      break;
    }
  }
  const bool firstPiece = start == 0;
  // AddText passes the state's own style, which needs no copying. Any other style is loaded into
  // the state before the parse and receives the result afterwards, while the state also keeps it.
  const bool ownStyle = &current == &m_markupState.current;
  if (!ownStyle) m_markupState.current = current;
  CMarkupRecordBuilder<CDynamicTextRecords> builder(m_elements);
  ParseMarkupText(markup, EMarkupDialect::kDynamicText, MarkupSettings(firstPiece), m_markupState,
                  builder, closeAll);
  if (!ownStyle) current = m_markupState.current;
}

std::string CDynamicText::ExportMarkup(int first, int end) const {
  std::string markup;
  const int count = static_cast<int>(m_elements.size());
  // The range excludes its end and is cut to the list, so a negative start or an end past the last
  // element is harmless.
  for (int index = std::max(first, 0); index < end && index < count; ++index) {
    const CTextElement& element = *m_elements[static_cast<size_t>(index)];
    switch (element.GetKind()) {
      case kTextElementCharacter:
        AppendMarkupCharacter(markup, static_cast<const CTextCharElement&>(element).character);
        break;
      case kTextElementBreak: markup += "<BR>"; break;
      case kTextElementImage:
        AppendImageTag(markup, static_cast<const CTextImageElement&>(element).path);
        break;
      case kTextElementRuby:
        AppendRubyTag(markup, static_cast<const CTextRubyElement&>(element).rubyText);
        break;
      case kTextElementRubyEnd: markup += "</RUBY>"; break;
      case kTextElementObject: {
        CVariant command;
        command.SetCommand(static_cast<const CTextObjectElement&>(element).command);
        markup += "<OBJECT src=" + command.ToString() + ">";
        break;
      }
      // Styles, waits, sounds, spaces and markers are left out, so the result holds the content
      // but does not reproduce the original markup.
      default: break;
    }
  }
  return markup;
}

// ---- Additions ----

void CDynamicText::AddText(const std::string& markup, const std::string& logKey) {
  // Returns before anything changes, so clearing a decor without base text leaves the list empty.
  if (markup.empty()) return;
  if (IsShown() && m_typingState != kTypingRunning && m_typingState != kTypingClickWait) {
    m_typingState = kTypingRunning;
    // The new text starts now, however long the typed text has stood.
    const int typed = GetTypedTime();
    if (m_elapsed != typed) {
      auto wait = std::make_unique<CTextWaitElement>();
      // Fills the gap between the clock and the typed text: with 1200 typed and 5000 elapsed, a
      // wait of 3800 is added. Without it the new text would count as long overdue. It goes in
      // before the start marker but still belongs to the measured range.
      wait->milliseconds = m_elapsed - typed;
      m_elements.push_back(std::move(wait));
    }
  }
  m_rendered = false;
  m_elements.push_back(std::make_unique<CTextAddStartElement>());
  const int charactersBefore = m_markupState.characterCount;
  ParseMarkup(markup, m_markupState.current, false);
  // Quality 4 is replaced at the first addition by 3 or 1, and that choice then holds for the
  // later ones.
  if (m_quality == 4) m_quality = IsAntiText() ? 3 : 1;

  // Both times are taken after the parse and before the log and end elements are added. These two
  // store the difference, for example 3000 - 1200 = 1800.
  const int total = GetTotalTime();
  const int typed = GetTypedTime();
  if (!logKey.empty()) {
    auto log = std::make_unique<CTextLogElement>();
    log->time = total - typed;
    log->key = logKey;
    log->markup = ExportMarkup(m_additionStart, static_cast<int>(m_elements.size()));
    log->markupBytes.Hold(StringHeapBytes(log->markup));
    // Compares with the addition directly before. One without a key, such as a break, empties the
    // remembered key, so the same key after it counts as new.
    log->sameKey = logKey == m_lastLogKey;
    m_elements.push_back(std::move(log));
  }
  const int end = static_cast<int>(m_elements.size());
  MeasureElements(m_additionStart, end);
  FlowElements(m_additionStart, end);

  auto finish = std::make_unique<CTextAddEndElement>();
  finish->time = total - typed;
  // The end point lies half-way between the pen's last y and the bottom of the content: 100 and
  // 124 give 112. It relies on the pen as the flow left it.
  finish->end = CIntPoint(m_pen.endX, m_pen.endY + (m_pen.contentBottom - m_pen.endY) / 2);
  finish->characters = m_markupState.characterCount - charactersBefore;
  m_elements.push_back(std::move(finish));

  // Alignment moves the elements, so the children, shadows and bounds that depend on their places
  // come after it, and rendering comes last.
  if (m_horizontal) {
    AlignLines();
  } else {
    AlignColumns();
  }
  PlaceObjectChildren();
  if (HasSoftShadow()) ComputeShadowRects();
  ComputeBounds();

  m_totalTime = total;
  // Moves past the end marker, so the next addition leaves these elements out of its measuring.
  m_additionStart = static_cast<int>(m_elements.size());
  m_lastLogKey = logKey;
  RenderAll();
}

void CDynamicText::AddBreak() { AddText("<BR>", std::string()); }

void CDynamicText::Clear() {
  // The shown area is marked for redrawing first, while the layout that defines it still exists.
  AddDirtyRect(GetShownRect());
  MarkDirty();
  m_objectCounter = 0;
  m_additionStart = 0;
  m_totalTime = 0;
  m_markupState.Reset(m_baseStyle);
  ResetLayout();
  m_typingState = kTypingErased;
  m_elapsed = 0;
  m_nextCount = 0;
  m_currentClickWait = m_lastRendered = m_lastEvent = m_lastSettled = -1;
  m_rendered = false;
  m_lastLogKey.clear();
  m_elements.clear();
  RemoveByPath("OBJECT*");
  RemoveByPath("RUBY*");
  // The counters and the list must be reset by now, so that the base text counts as a first piece.
  // On a shown decor this call also switches the erased state to running, so typing restarts at
  // once.
  AddText(m_baseText, std::string());
}

// ---- Decor operations ----

int CDynamicText::Prepare() {
  m_prepared = true;
  Clear();
  return 0;
}

void CDynamicText::Start() {
  m_typingState = kTypingErased;
  CTypingTextDecor::Start();
}

void CDynamicText::ReleaseActions() {
  m_elements.clear();
  m_markupState.styleStack.clear();
  m_markupState.tagStack.clear();
  CSurfaceDecor::ReleaseActions();
}

// The caller receives a new object and owns it.
CDecor* CDynamicText::Clone() const { return new CDynamicText(*this); }

void CDynamicText::ReceiveMessage(const CVariant& message) {
  // Scripts send command values (Request), decors the bare name.
  std::string text;
  if (message.GetKind() == kKindCommand) {
    text = message.GetCommand()->GetName();
  } else if (message.GetKind() == kKindString) {
    text = message.GetString();
  }
  if (text == "Erase") {
    SetTypingState(kTypingErased);
  } else if (text == "Typing") {
    SetTypingState(kTypingRunning);
  } else if (text == "TypeOut") {
    // Has to be read before the state is set, which would hide that the typing was still going.
    const bool cutShort = m_typingState == kTypingRunning || m_typingState == kTypingClickWait;
    SetTypingState(kTypingDone);
    // A wait on the typing counted its whole time: it looks again now that the typing is over.
    CExecutionContext* context = GetContext();
    if (cutShort && context != nullptr) context->NotifyWait(kChannelEffect);
  } else if (text == "Next") {
    // Counted even when no click is awaited.
    ++m_nextCount;
    if (m_typingState != kTypingClickWait) return;
    const int typed = GetTypedTime();
    for (const auto& element : m_elements) {
      if (element->GetKind() != kTextElementClickWait) continue;
      auto& wait = static_cast<CTextClickWaitElement&>(*element);
      if (wait.index != m_currentClickWait) continue;
      wait.passed = true;
      // The pause gets its real length, the clock minus the typed time: 5000 - 3200 = 1800. The
      // total is computed again below because this length is now part of it.
      wait.waitedMs = m_elapsed - typed;
    }
    m_typingState = kTypingRunning;
    m_totalTime = GetTotalTime();
  }
}

void CDynamicText::RunAction(CAction& request) {
  if (request.GetKind() == kTextAddParameterKind) {
    const auto& add = static_cast<const CTextAddParameter&>(request);
    AddText(add.GetText(), add.GetLogKey());
  } else if (request.GetKind() == kTextClearParameterKind) {
    Clear();
  } else {
    CSurfaceDecor::RunAction(request);
  }
}

int CDynamicText::GetKind() const { return kDecorDynamicText; }

void CDynamicText::GetSize(int& width, int& height) {
  width = m_textBounds.Width();
  height = m_textBounds.Height();
}

void CDynamicText::GetLocalRect(CIntRect& out) { out = m_textBounds; }

bool CDynamicText::HasContent(const CTransform2D& transform) {
  return IsEffectivelyVisible() && ContentTransform(transform).IsVisible() &&
         m_typingState != kTypingErased;
}

bool CDynamicText::IsActionRunning(int channel) {
  if (CSurfaceDecor::IsActionRunning(channel)) return true;
  // A click wait does not count as running here, although the rest time below includes it.
  return ChannelIncludesEffect(channel) && m_typingState == kTypingRunning;
}

unsigned CDynamicText::GetRestActionTime(int channel) {
  unsigned rest = CSurfaceDecor::GetRestActionTime(channel);
  if (ChannelIncludesEffect(channel) &&
      (m_typingState == kTypingRunning || m_typingState == kTypingClickWait)) {
    // The difference is kept signed and tested first; a clock past the total, say 3000 - 3500,
    // would become a huge unsigned rest.
    const int typing = m_totalTime - m_elapsed;
    if (typing > 0) rest = std::max(rest, static_cast<unsigned>(typing));
  }
  return rest;
}
