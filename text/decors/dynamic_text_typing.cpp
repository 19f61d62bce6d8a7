// The DynamicText decor's typing: the start times of the elements, the typing clock and its
// states, and the events that typing reaches (sounds, ruby and object children, click waits,
// the log and the begin and end reports).

#include <algorithm>
#include <climits>
#include <cstdint>

#include "script/values/script_interfaces.h"
#include "script/values/variant.h"
#include "text/decors/dynamic_text.h"
#include "text/decors/typing_effects.h"
#include "text/decors/typing_sounds.h"

namespace {

// Source-file id and lines of this file's reports.
constexpr int kDynamicTypingFileId = 20819;
constexpr int kLineUnknownEffect = 44;

bool IsPositionedKind(int kind) {
  return kind == kTextElementCharacter || kind == kTextElementImage || kind == kTextElementObject;
}

}  // namespace

int CDynamicText::GetTypedTime() const {
  // A visitor that returns true throughout lets the walk reach the end, and the result is the time
  // sum the walk itself returns. GetTotalTime adds to it what the effects still need.
  return WalkStartTimes([](int, CTextElement&, const CTextStyle&, int) { return true; });
}

int CDynamicText::GetTotalTime() const {
  // In 64 bits like the start times, held to an int at the end.
  int64_t tail = 0;
  const int sum = WalkStartTimes([&](int, CTextElement& element, const CTextStyle& style, int) {
    const int64_t interval = static_cast<int>(style.interval);
    switch (element.GetKind()) {
      case kTextElementCharacter:
      case kTextElementImage:
        // The tail is how far the longest running effect reaches beyond the time summed so far.
        // With an interval of 50 and an effect of 200, three characters leave it at 150 each time;
        // with a sum of 150 the total is 300.
        tail = std::max<int64_t>(tail, TypingEffectDuration(style.effect, style.speed)) - interval;
        break;
      case kTextElementObject: tail -= interval; break;
      case kTextElementWait: tail -= static_cast<CTextWaitElement&>(element).milliseconds; break;
      case kTextElementClickWait: {
        const auto& wait = static_cast<CTextClickWaitElement&>(element);
        // A click wait counts only once it is passed, with the time waited, so the total has to be
        // worked out again whenever one is passed.
        if (wait.passed) tail -= wait.waitedMs;
        break;
      }
      default: break;
    }
    return true;
  });
  // A tail of 0 or less means that the effects end within the summed time, which is then the
  // total.
  return tail > 0 ? static_cast<int>(std::min<int64_t>(sum + tail, INT_MAX)) : sum;
}

int CDynamicText::CountStartedElements() const {
  if (m_typingState == kTypingMade || m_typingState == kTypingErased) return 0;
  int count = 0;
  if (m_typingState == kTypingDone) {
    for (const auto& element : m_elements) count += IsPositionedKind(element->GetKind()) ? 1 : 0;
    return count;
  }
  WalkStartTimes([&](int, CTextElement& element, const CTextStyle&, int start) {
    // An element that starts at this very moment counts; the first later one ends the walk.
    if (start > m_elapsed) return false;
    if (IsPositionedKind(element.GetKind())) ++count;
    return true;
  });
  return count;
}

int CDynamicText::ApplyTypingEffect(int effect, unsigned speed, int t, CTransform2D& transform,
                                    const CIntRect& box, const CTextStyle& style) const {
  // The first seed varies with the element's time t, while the second is the same for all elements
  // drawn at one clock time.
  const CTypingEffectSeeds seeds{static_cast<unsigned>(t + m_elapsed),
                                 static_cast<unsigned>(m_elapsed)};
  return ApplyTypingEffectTo(effect, speed, t, seeds, transform, box, style.size,
                             kDynamicTypingFileId, kLineUnknownEffect);
}

void CDynamicText::SetTypingState(int state) {
  if (state != kTypingDone) {
    // The area is marked before the state changes, while GetShownRect still answers for the old
    // state.
    AddDirtyRect(GetShownRect());
    SendToRubies("Erase");
    m_typingState = state;
    MarkDirty();
    return;
  }
  // Asking for the done state again does nothing, so the clock, which runs on after typing, is not
  // set back.
  if (m_typingState == kTypingDone) return;
  const bool wasTyping = m_typingState == kTypingRunning || m_typingState == kTypingClickWait;
  // The clock goes to the end first, because ProcessTypingEvents stops at the first element that
  // starts after m_elapsed.
  m_elapsed = m_totalTime;
  // What typing skipped happens now, without its sounds: rubies and objects show, the log and
  // the reports are sent, so that no typed-out line is missing from the history.
  if (wasTyping) ProcessTypingEvents(true);
  // Has to follow the events, whose OnEnter sets newly reached rubies typing. The state is set
  // after them as well, since a click wait met on the way can change it to kTypingClickWait.
  SendToRubies("TypeOut");
  m_typingState = kTypingDone;
  MarkDirty();
}

void CDynamicText::ProcessTypingEvents(bool quiet) {
  CExecutionContext* context = GetContext();
  CStageSound* sound = quiet ? nullptr : TypingSoundSystem();
  WalkStartTimes([&](int index, CTextElement& element, const CTextStyle& style, int start) {
    const int c = m_elapsed - start;
    if (c < 0) return false;
    // The highest index handled so far makes sounds, children and the begin report happen once,
    // although the walk starts from the front on each call.
    const bool first = index > m_lastEvent;
    if (first) m_lastEvent = index;
    switch (element.GetKind()) {
      case kTextElementCharacter:
      case kTextElementImage:
        if (first && sound != nullptr && !style.sound.GetRawName().empty())
          PlayTypingSound(*sound, style.sound);
        break;
      case kTextElementSound:
        if (first && sound != nullptr)
          PlayTextSound(*sound, static_cast<CTextSoundElement&>(element).path);
        break;
      case kTextElementRuby:
        if (!first) break;
        if (CDecor* child = GetChild(static_cast<CTextRubyElement&>(element).name)) {
          child->SetVisible(true, false);
          // The ruby enters with the time it is already late: reached at 116 with a start of 100,
          // it begins at 16. The tick of 0 follows without adding time.
          child->OnEnter(c);
          child->Tick(0);
        }
        break;
      case kTextElementObject:
        if (!first) break;
        if (CDecor* child = GetChild(static_cast<CTextObjectElement&>(element).name))
          child->Appear();
        break;
      case kTextElementClickWait: {
        auto& wait = static_cast<CTextClickWaitElement&>(element);
        if (wait.passed) break;
        // The advance for this wait has come already, so it passes without waiting, and the total
        // is renewed because passed waits count in it.
        if (wait.index < m_nextCount) {
          wait.passed = true;
          wait.waitedMs = 0;
          m_totalTime = GetTotalTime();
        } else if (m_typingState == kTypingRunning) {
          m_typingState = kTypingClickWait;
          m_currentClickWait = wait.index;
        }
        break;
      }
      case kTextElementLog: {
        auto& log = static_cast<CTextLogElement&>(element);
        // Uses its own flag and not first, because the walk can reach the mark before its time is
        // up, and first is true only on that earlier visit. The end mark below works the same way.
        if (log.reached || c < log.time) break;
        log.reached = true;
        if (context != nullptr && !log.key.empty())
          context->OnTextLogged(log.key, log.markup, CFilePath(), false, log.sameKey);
        break;
      }
      case kTextElementAddStart:
        // Ruby children are made with reports off, so they send neither begin nor end.
        if (first && context != nullptr && m_report) context->OnTextBegin(this);
        break;
      case kTextElementAddEnd: {
        auto& end = static_cast<CTextAddEndElement&>(element);
        if (end.reached || c < end.time) break;
        end.reached = true;
        if (context != nullptr && m_report) context->OnTextEnd(this, end.end, end.characters);
        break;
      }
      default: break;
    }
    return true;
  });
}

void CDynamicText::OnEnter(int time) {
  SetTypingState(kTypingRunning);
  m_elapsed = time;
}

void CDynamicText::TickContent(unsigned scaledMs) {
  const int ms = static_cast<int>(scaledMs);
  switch (m_typingState) {
    case kTypingRunning:
    case kTypingClickWait:
      // Called before and after the clock moves, so that the old look and the new one are both
      // redrawn.
      UpdateTypingDirty();
      m_elapsed += ms;
      ProcessTypingEvents(false);
      UpdateTypingDirty();
      // The state is tested again because the events may just have entered a click wait, which
      // holds typing open even when the total time is over.
      if (m_typingState == kTypingRunning && m_elapsed >= m_totalTime) {
        SendToRubies("TypeOut");
        m_typingState = kTypingDone;
      }
      break;
    // The clock runs on after typing; the effect seeds are taken from it.
    case kTypingDone: m_elapsed += ms; break;
    default: break;
  }
  CSurfaceDecor::TickContent(scaledMs);
}
