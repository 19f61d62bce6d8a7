/*
 * Holds a script back until decor actions, sounds or a span of time are over. Begin keeps the
 * context and looks at once; later Poll calls look again. For a finite rest the two decor-aware
 * waits sleep the script thread, for an endless one they clear the context's running flag, and for
 * none they end the wait. OnActionEnd only sets a flag, which the next Poll of a sleeping wait
 * acts on and Rearm clears. The sound wait never sleeps the thread and works by the running flag
 * alone.
 */
#include "actions/decor_waits.h"

#include <algorithm>
#include <utility>

#include "decor/core/decor.h"
#include "decor/core/stage_services.h"
#include "script/compiler/script_thread.h"
#include "script/values/script_interfaces.h"

namespace {

// What a rest time answers for an action that never ends by itself.
constexpr unsigned kEndlessRest = 0xFFFFFFFFu;
constexpr int kChannelAllActions = 1;

// A wait on all actions counts an end on any channel, other waits only their own: a wait on 7
// ignores an end on 3.
bool CountsEnd(int waitChannel, int endedChannel) {
  return waitChannel == kChannelAllActions || waitChannel == endedChannel;
}

// A count above 0x7FFFFFFF would turn negative in the cast, so it is capped there first.
int ToWaitCount(unsigned ms) { return static_cast<int>(std::min<unsigned>(ms, 0x7FFFFFFFu)); }

}  // namespace

CWaitDecorAction::CWaitDecorAction(std::string targets, int channel)
    : m_targets(std::move(targets)), m_channel(channel) {}

void CWaitDecorAction::Begin(CExecutionContext& context) {
  // On a fresh wait m_context stays null here, so a later Poll or End does nothing.
  if (m_targets.empty()) {
    context.EndWait();
    return;
  }
  m_context = &context;
  m_endSeen = false;
  m_holding = false;
  Poll(0);
}

void CWaitDecorAction::End() {
  // Gives the running flag back only when this wait took it.
  if (m_context == nullptr || !m_holding) return;
  m_holding = false;
  m_context->SetRunning(true);
}

void CWaitDecorAction::OnActionEnd(int channel) {
  if (CountsEnd(m_channel, channel)) m_endSeen = true;
}

void CWaitDecorAction::Rearm() {
  m_endSeen = false;
  const unsigned rest = m_context->GetRootDecor()->GetRestActionTimeOf(m_targets, m_channel);
  // Tested before the finite case, because the endless value is also above zero and would be
  // clamped into a sleep of about 24.8 days.
  if (rest == kEndlessRest) {
    m_holding = true;
    m_context->SetRunning(false);
  } else if (rest > 0) {
    m_context->GetScriptThread()->AddWait(ToWaitCount(rest));
  } else {
    m_context->EndWait();
  }
}

void CWaitDecorAction::Poll(unsigned) {
  if (m_context == nullptr) return;
  if (!m_context->CanRun()) {
    // While held there is no sleep to run out, so every Poll asks the decors directly. Once they
    // are idle, Rearm decides afresh whether to sleep, hold again or end.
    if (m_context->GetRootDecor()->IsActionRunningOn(m_targets, m_channel)) return;
    m_holding = false;
    m_context->SetRunning(true);
    Rearm();
    return;
  }
  CScriptThread* thread = m_context->GetScriptThread();
  if (thread->IsWaiting()) {
    // A sleep is cut short only for an action end; the rest time is then measured anew, since the
    // longest action may be the one that ended.
    if (!m_endSeen) return;
    thread->ClearWait();
  }
  Rearm();
}

CWaitAction::CWaitAction(const CWaitParts& parts) : m_parts(parts) {}

void CWaitAction::Begin(CExecutionContext& context) {
  m_context = &context;
  m_begun = true;
  m_endSeen = false;
  m_elapsed = 0;
  Rearm();
}

void CWaitAction::End() {
  if (!m_begun) return;
  m_begun = false;
  m_context->SetRunning(true);
}

void CWaitAction::OnActionEnd(int channel) {
  if (m_parts.hasDecor && CountsEnd(m_parts.decorChannel, channel)) m_endSeen = true;
}

// The elapsed time keeps counting from Begin across re-arms, so a re-arm for an action end seen
// during the time part sleeps only for what is left of it.
void CWaitAction::Rearm() {
  m_endSeen = false;
  CScriptThread* thread = m_context->GetScriptThread();
  // The time part comes first, and decors and sounds are not asked until it is used up. With 1000
  // ms and 300 elapsed, the thread sleeps 700.
  if (m_parts.hasTime && m_elapsed < static_cast<unsigned>(m_parts.timeMs)) {
    thread->AddWait(ToWaitCount(static_cast<unsigned>(m_parts.timeMs) - m_elapsed));
    return;
  }
  const unsigned decorRest = m_parts.hasDecor ? m_context->GetRootDecor()->GetRestActionTimeOf(
                                                    m_parts.decorTargets, m_parts.decorChannel)
                                              : 0;
  CStageSound* sound = m_context->GetSoundSystem();
  const unsigned soundRest = m_parts.hasSound && sound != nullptr
                                 ? sound->GetRestTime(m_parts.soundTargets, m_parts.soundAction)
                                 : 0;
  if (decorRest == kEndlessRest || soundRest == kEndlessRest) {
    m_context->SetRunning(false);
  } else if (decorRest > 0 || soundRest > 0) {
    // Rests of 200 and 500 ms give one sleep of 500. The next Rearm measures both again, so an
    // action started meanwhile is still waited for.
    thread->AddWait(ToWaitCount(std::max(decorRest, soundRest)));
  } else {
    m_context->EndWait();
  }
}

// Asked only while the context cannot run. A part that is off, an empty decor list or a missing
// sound system counts as idle.
bool CWaitAction::IsDecorOrSoundBusy() {
  if (m_parts.hasDecor && !m_parts.decorTargets.empty() &&
      m_context->GetRootDecor()->IsActionRunningOn(m_parts.decorTargets, m_parts.decorChannel))
    return true;
  CStageSound* sound = m_context->GetSoundSystem();
  return m_parts.hasSound && sound != nullptr &&
         sound->IsBusy(m_parts.soundTargets, m_parts.soundAction);
}

void CWaitAction::Poll(unsigned elapsedMs) {
  if (!m_begun) return;
  // Added before the branches, so time spent asleep or held counts too.
  m_elapsed += elapsedMs;
  if (m_context->CanRun()) {
    if (m_context->GetScriptThread()->IsWaiting()) {
      if (!m_endSeen) return;
      m_context->SetRunning(true);
    }
    Rearm();
    return;
  }
  if (IsDecorOrSoundBusy()) return;
  m_context->SetRunning(true);
  Rearm();
}

CWaitSoundAction::CWaitSoundAction(std::string targets, int soundAction)
    : m_targets(std::move(targets)), m_soundAction(soundAction) {}

void CWaitSoundAction::Begin(CExecutionContext& context) {
  m_context = &context;
  context.OnSoundWaitBegin(m_targets);
  Poll(0);
}

void CWaitSoundAction::End() {
  if (m_context != nullptr) m_context->SetRunning(true);
}

void CWaitSoundAction::Poll(unsigned) {
  CStageSound* sound = m_context->GetSoundSystem();
  if (sound != nullptr && sound->IsBusy(m_targets, m_soundAction)) {
    // The flag cleared here is set again by End, not by this method.
    m_context->SetRunning(false);
    return;
  }
  m_context->EndWait();
}
