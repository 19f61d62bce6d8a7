// The Text decor's typing: the timeline of its items, the typing clock and its states, the
// events typing reaches (sounds, ruby children, the log and the end report), the typing time
// and the appearance effects.

#include <algorithm>
#include <climits>
#include <cstdint>

#include "decor/core/action.h"
#include "script/values/script_interfaces.h"
#include "script/values/variant.h"
#include "text/decors/text.h"
#include "text/decors/typing_effects.h"
#include "text/decors/typing_sounds.h"

namespace {

// The line of the effects' report.
constexpr int kTextTypingLineUnknownEffect = 44;

bool IsRubyChildName(const std::string& name) { return name.compare(0, 4, "RUBY") == 0; }

}  // namespace

void CText::SetTypingState(int state) {
  if (state == kTextErased || state == kTextTyping) {
    SendToRubies("Erase");
  } else if (m_typingState != state) {
    SendToRubies("TypeOut");
    // The whole text shows its rubies too, those typing had not reached included.
    for (const auto& [name, child] : GetChildren()) {
      if (IsRubyChildName(name)) child->SetVisible(true, false);
    }
  }
  m_typingState = state;
  m_elapsed = 0;
  m_lastFired = m_lastSettled = -1;
  MarkDirty();
}

void CText::TypeOut() {
  const bool cutShort = m_typingState == kTextTyping;
  if (m_typingState != kTextTypedOut) ReportTypingEnd();
  SetTypingState(kTextTypedOut);
  // A wait on the typing counted its whole time: it looks again now that the typing is over.
  CExecutionContext* context = GetContext();
  if (cutShort && context != nullptr) context->NotifyWait(kChannelEffect);
}

void CText::ReportTypingEnd() {
  CExecutionContext* context = GetContext();
  if (context == nullptr) return;
  if (!m_id.empty()) {
    context->OnTextLogged(m_id, BuildLogMarkup(), m_voice, m_logBracket != kLogBracketNone, false);
  }
  if (!m_report) return;
  const CIntPoint end(m_endPoint.x, m_endPoint.y + (m_endMaxY - m_endPoint.y) / 2);
  context->OnTextEnd(this, end, m_markupState.characterCount);
}

void CText::FireTypingEvents() {
  CStageSound* sound = TypingSoundSystem();
  WalkTimeLine([&](int index, const CTextItem& item, const CTextStyle& style, int budget) {
    if (index <= m_lastFired) return;
    switch (item.GetKind()) {
      case kTextItemCharacter:
      case kTextItemImage:
        if (sound != nullptr && !style.sound.GetRawName().empty())
          PlayTypingSound(*sound, style.sound);
        m_lastFired = index;
        break;
      case kTextItemSound:
        if (sound != nullptr) PlayTextSound(*sound, static_cast<const CTextSoundItem&>(item).path);
        m_lastFired = index;
        break;
      case kTextItemRuby:
        if (CDecor* child = FindDescendant(static_cast<const CTextRubyItem&>(item).name)) {
          child->SetVisible(true, false);
          child->OnEnter(budget);
          child->Tick(0);
        }
        m_lastFired = index;
        break;
      default: break;
    }
  });
}

void CText::OnEnter(int time) {
  SetTypingState(kTextTyping);
  TickContent(0);
  m_elapsed += time;
  CExecutionContext* context = GetContext();
  if (m_report && context != nullptr) context->OnTextBegin(this);
}

void CText::TickContent(unsigned scaledMs) {
  const int ms = static_cast<int>(scaledMs);
  switch (m_typingState) {
    case kTextTyping:
      MarkTypingDirty();
      m_elapsed += ms;
      FireTypingEvents();
      MarkTypingDirty();
      if (m_totalTypingTime - m_elapsed <= 0) {
        SetTypingState(kTextTypedOut);
        ReportTypingEnd();
      }
      break;
    case kTextPictureEffect:
      m_elapsed += ms;
      StepActionSlot(*this, m_effect, scaledMs);
      break;
    default: m_elapsed += ms; break;
  }
  CSurfaceDecor::TickContent(scaledMs);
}

// ---- Typing time and effects ----

int CText::ComputeTypingTime() const {
  // In 64 bits, held to an int at the end: markup times may each be near the int limit.
  int64_t sum = 0;
  int64_t tail = 0;
  const CTextStyle* style = &m_baseStyle;
  for (const auto& item : m_items) {
    switch (item->GetKind()) {
      case kTextItemStyle: style = &static_cast<const CTextStyleItem&>(*item).style; break;
      case kTextItemWait: sum += static_cast<const CTextWaitItem&>(*item).milliseconds; break;
      case kTextItemCharacter:
      case kTextItemImage: {
        CTransform2D scratch;
        const auto& placed = static_cast<const CTextPlacedItem&>(*item);
        const int effectTime =
            ApplyTypingEffect(style->effect, style->speed, 0, scratch, placed.rect, *style);
        const int64_t interval = static_cast<int>(style->interval);
        tail = std::max<int64_t>(tail, effectTime) - interval;
        sum += interval;
        break;
      }
      default: break;
    }
  }
  return static_cast<int>(std::clamp<int64_t>(sum + tail, INT_MIN, INT_MAX));
}

int CText::ApplyTypingEffect(int effect, unsigned speed, int time, CTransform2D& transform,
                             const CIntRect& rect, const CTextStyle& style) const {
  // The shake and the scatter change every frame and differ between decors.
  const unsigned seed = static_cast<unsigned>(m_elapsed) + GetInstanceNumber();
  return ApplyTypingEffectTo(effect, speed, time, {seed, seed}, transform, rect, style.size,
                             kTextLayoutFileId, kTextTypingLineUnknownEffect);
}
