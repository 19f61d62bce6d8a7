/*
 * Moves a decor's opacity to a target over a set time. Begin must run before Step, since it reads
 * the starting opacity and resolves the target into the end value that Step interpolates towards.
 */
#include "decor/library/opaque_action.h"

#include "decor/core/decor.h"
#include "script/values/script_errors.h"

namespace {

constexpr int kOpaqueFileId = 20235;
constexpr int kLineWord = 83;
constexpr int kLineKind = 87;

}  // namespace

COpaqueAction::COpaqueAction(unsigned timeMs, double alpha, bool relative, EaseFunction ease)
    : m_tween(timeMs, ease, 1), m_relative(relative) {
  m_target.SetPercent(alpha * 100.0);
}

COpaqueAction::COpaqueAction(unsigned timeMs, EaseFunction ease, const CVariant& alpha,
                             bool relative)
    : m_tween(timeMs, ease, 1), m_target(alpha), m_relative(relative) {}

bool COpaqueAction::Begin(CDecor& decor) {
  m_start = decor.GetOpacity();
  const double base = m_relative ? m_start : 0.0;
  switch (m_target.GetKind()) {
    // From 0.8, a relative -30 percent ends at 0.5, an absolute 30 percent at 0.3. A relative 50
    // percent aims at 1.3, so the clamped opacity is full before the time is up.
    case kKindPercent: m_end = base + m_target.GetPercent() * 0.01; break;
    case kKindString:
      if (m_target.GetString() != kIntactWord) RaiseScriptInternalError(kOpaqueFileId, kLineWord);
      m_end = m_start;
      break;
    default: RaiseScriptInternalError(kOpaqueFileId, kLineKind);
  }
  return true;
}

void COpaqueAction::Step(CDecor& decor, unsigned elapsedMs) {
  m_tween.Advance(elapsedMs);
  // The decor clamps to 0..1 and redraws only on a change.
  decor.SetOpacity(m_tween.InterpolateReal(m_start, m_end));
}
