/*
 * Animates a decor's scale, angle, colour and tempo, and compiles the script commands for these
 * and for opacity. Begin captures the decor's current value and turns the stored target into an
 * end value; each Step then advances the tween and writes a value interpolated between those two.
 * Begin must therefore run before Step, and changes made to the same property by others in between
 * are overwritten, not added to. The compile functions parse keywords into defaults, stop there
 * when the compiler is deferred, and otherwise append a new action under the decor list given by
 * "to".
 */
#include "actions/tween_actions.h"

#include <string>

#include "actions/move_action.h"
#include "actions/value_checks.h"
#include "decor/core/decor.h"
#include "decor/core/surface_decor.h"
#include "decor/library/opaque_action.h"
#include "script/compiler/code_block.h"
#include "script/compiler/keyword_parameters.h"
#include "script/compiler/script_compiler.h"
#include "script/values/script_errors.h"

namespace {

// Ids and line numbers passed to the script errors, one pair for each way a target can be refused.
// They are not positions in this source.
constexpr int kZoomFileId = 20257;
constexpr int kLineZoomXWord = 85;
constexpr int kLineZoomXKind = 88;
constexpr int kLineZoomYWord = 100;
constexpr int kLineZoomYKind = 103;
constexpr int kRotateFileId = 20242;
constexpr int kLineRotateWord = 60;
constexpr int kLineRotateKind = 63;
// The Zoom command's refusal of a "relative" other than a bool, "sx" or "sy".
constexpr int kLineZoomRelative = 160;
// A percent of a full turn, in degrees.
constexpr double kDegreesPerPercent = 3.6;

// One axis of a zoom: a width in pixels over the unscaled extent, a percent of the scale, or
// "Intact".
double ZoomEnd(const CVariant& target, double start, double base, int extent, int wordLine,
               int kindLine) {
  // The base is the start scale for a relative axis and 0 otherwise. On an extent of 200 an int
  // target of 300 gives 0 + 1.5; relative to a start of 1.5, a target of 50 gives 1.5 + 0.25 =
  // 1.75. A percent needs no extent: 50 adds 0.5.
  switch (target.GetKind()) {
    case kKindInt:
      // A width cannot be expressed as a scale of nothing, and the division would be by zero, so
      // the axis keeps its start even when it is relative.
      if (extent == 0) return start;
      // The cast keeps the fraction: 50 / 200 in integers would be 0 instead of 0.25.
      return base + static_cast<double>(target.GetInt()) / extent;
    case kKindFloat:
      if (extent == 0) return start;
      return base + target.GetFloat() / extent;
    case kKindPercent: return base + target.GetPercent() * 0.01;
    case kKindString:
      if (target.GetString() != kIntactWord) RaiseScriptInternalError(kZoomFileId, wordLine);
      // The start and not the base, so the word holds the axis still whether or not it is
      // relative.
      return start;
    // No return follows the switch, which relies on the error call not coming back.
    default: RaiseScriptInternalError(kZoomFileId, kindLine);
  }
}

// One ARGB channel of a colour tween, at the bit shift of that channel.
std::uint32_t ColorChannel(const CTween& tween, std::uint32_t from, std::uint32_t to, int shift) {
  // The shift is done on an unsigned value, so the alpha channel at shift 24 comes out as 0..255
  // and not as a negative number.
  const int a = static_cast<int>((from >> shift) & 0xFFu);
  const int b = static_cast<int>((to >> shift) & 0xFFu);
  return static_cast<std::uint32_t>(tween.InterpolateInt(a, b)) << shift;
}

}  // namespace

// The targets are only stored here: turning them into end scales needs the decor's size and scale,
// which are read in Begin.
CZoomAction::CZoomAction(unsigned timeMs, const CVariant& x, const CVariant& y, bool relativeX,
                         bool relativeY, EaseFunction ease)
    : m_tween(timeMs, ease, 1),
      m_targetX(x),
      m_targetY(y),
      m_relativeX(relativeX),
      m_relativeY(relativeY) {}

void CZoomAction::CheckTargetX(const CVariant& value) {
  CheckTargetValue(ETargetValue::kZoomX, value);
}

void CZoomAction::CheckTargetY(const CVariant& value) {
  CheckTargetValue(ETargetValue::kZoomY, value);
}

bool CZoomAction::Begin(CDecor& decor) {
  // The scale is read before the ends are worked out because it serves both as the start of the
  // tween and as the base of a relative axis. Each axis picks its base separately, so one can be
  // relative while the other is absolute.
  decor.GetScale(m_startX, m_startY);
  int width = 0;
  int height = 0;
  decor.GetSize(width, height);
  m_endX = ZoomEnd(m_targetX, m_startX, m_relativeX ? m_startX : 0.0, width, kLineZoomXWord,
                   kLineZoomXKind);
  m_endY = ZoomEnd(m_targetY, m_startY, m_relativeY ? m_startY : 0.0, height, kLineZoomYWord,
                   kLineZoomYKind);
  return true;
}

void CZoomAction::Step(CDecor& decor, unsigned elapsedMs) {
  m_tween.Advance(elapsedMs);
  // One point serves both axes, so width and height reach the same stage of the easing in each
  // step. The scale is computed from start and end every time, so rounding does not build up over
  // many steps.
  const CTweenPoint point = m_tween.GetPoint();
  decor.SetScale(point.Between(m_startX, m_endX), point.Between(m_startY, m_endY));
}

CRotateAction::CRotateAction(unsigned timeMs, EaseFunction ease, const CVariant& angle,
                             bool relative)
    : m_target(angle), m_relative(relative), m_tween(timeMs, ease, 1) {}

void CRotateAction::CheckTarget(const CVariant& value) {
  CheckTargetValue(ETargetValue::kRotate, value);
}

bool CRotateAction::Begin(CDecor& decor) {
  m_start = decor.GetAngle();
  // A relative turn adds to the start angle: from 90 degrees, 25 percent gives 90 + 25 * 3.6 =
  // 180. The same target taken as absolute ends at 90.
  const double base = m_relative ? m_start : 0.0;
  switch (m_target.GetKind()) {
    case kKindInt: m_end = base + m_target.GetInt(); break;
    case kKindFloat: m_end = base + m_target.GetFloat(); break;
    case kKindPercent: m_end = base + m_target.GetPercent() * kDegreesPerPercent; break;
    case kKindString:
      if (m_target.GetString() != kIntactWord)
        RaiseScriptInternalError(kRotateFileId, kLineRotateWord);
      // Uses the start and not the base, which would be 0 for an absolute turn and rotate the
      // decor back.
      m_end = m_start;
      break;
    default: RaiseScriptInternalError(kRotateFileId, kLineRotateKind);
  }
  return true;
}

void CRotateAction::Step(CDecor& decor, unsigned elapsedMs) {
  m_tween.Advance(elapsedMs);
  // The way round is not shortened: an absolute turn from 350 to 10 degrees runs back through 340
  // degrees instead of forward through 20.
  decor.SetAngle(m_tween.InterpolateReal(m_start, m_end));
}

CColorAction::CColorAction(unsigned timeMs, std::uint32_t color, EaseFunction ease)
    : m_tween(timeMs, ease, 1), m_target(color) {}

bool CColorAction::Begin(CDecor& decor) {
  CColorInterface* color = decor.GetColorInterface();
  // Still reported as begun. The start and end stay 0, and Step makes the same null check before
  // it writes.
  if (color == nullptr) return true;
  // The decor hands out a signed number; the unsigned copy holds the same 32 bits, ready for
  // shifting.
  m_start = static_cast<std::uint32_t>(color->GetColor());
  m_end = m_target;
  // The colour slot drops an action that is not running without a step: one of no time sets
  // its colour here, as every other tween of no time does.
  if (!m_tween.IsRunning()) Step(decor, 0);
  return true;
}

void CColorAction::Step(CDecor& decor, unsigned elapsedMs) {
  // Time advances before the null check, so the action also runs out on a decor without a colour.
  m_tween.Advance(elapsedMs);
  CColorInterface* color = decor.GetColorInterface();
  if (color == nullptr) return;
  // Each channel is interpolated alone and put back at its own shift; blending the whole word as
  // one number would carry from one channel into the next. Halfway through a linear tween from
  // 0xFF000000 to 0xFF640000, alpha stays 255 and red goes from 0 to 50, giving 0xFF320000.
  const std::uint32_t value =
      ColorChannel(m_tween, m_start, m_end, 24) | ColorChannel(m_tween, m_start, m_end, 16) |
      ColorChannel(m_tween, m_start, m_end, 8) | ColorChannel(m_tween, m_start, m_end, 0);
  color->SetColor(static_cast<std::int32_t>(value));
}

CTempoAction::CTempoAction(unsigned timeMs, double tempo, bool relative, EaseFunction ease)
    : m_tween(timeMs, ease, 1), m_target(tempo), m_relative(relative) {}

bool CTempoAction::Begin(CDecor& decor) {
  m_start = decor.GetTempo();
  // A relative target of 0.5 on a decor running at 1.5 ends at 2.0; an absolute one ends at 0.5
  // whatever the start was.
  m_end = m_target + (m_relative ? m_start : 0.0);
  return true;
}

void CTempoAction::Step(CDecor& decor, unsigned elapsedMs) {
  m_tween.Advance(elapsedMs);
  decor.SetTempo(m_tween.InterpolateReal(m_start, m_end));
}

void CompileZoomCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
  std::string to;
  int time = 0;
  EaseFunction ease = easing::Linear;
  // An axis the script leaves out keeps its scale, so giving only "sx" changes the width alone.
  CVariant x = MakeStringVariant(kIntactWord);
  CVariant y = MakeStringVariant(kIntactWord);
  // Held as a variant because the keyword takes either a bool or the name of one axis.
  CVariant relative = MakeBoolVariant(false);
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                            {"time", &time},
                                            {"step", &ease},
                                            {"sx", &x},
                                            {"sy", &y},
                                            {"relative", &relative}});
  bool relativeX = false;
  bool relativeY = false;
  // Done before the deferred check, so an unusable "relative" is refused in that case too. "sx"
  // sets only the first flag, while true sets both.
  SplitRelative(relative, "sx", "sy", kLineZoomRelative, relativeX, relativeY);
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(to, std::make_unique<CZoomAction>(static_cast<unsigned>(time), x, y,
                                                         relativeX, relativeY, ease));
}

void CompileRotateCommand(CScriptCompiler& compiler, CCommandInterface& command,
                          CCodeBlock& block) {
  std::string to;
  int time = 0;
  EaseFunction ease = easing::Linear;
  // Unlike the zoom's defaults this is a real target: without "angle" an absolute command turns
  // the decor back to 0 degrees, and a relative one leaves it where it is.
  CVariant angle = MakeIntVariant(0);
  bool relative = false;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                            {"time", &time},
                                            {"step", &ease},
                                            {"angle", &angle},
                                            {"relative", &relative}});
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(
      to, std::make_unique<CRotateAction>(static_cast<unsigned>(time), ease, angle, relative));
}

void CompileOpaqueCommand(CScriptCompiler& compiler, CCommandInterface& command,
                          CCodeBlock& block) {
  std::string to;
  int time = 0;
  EaseFunction ease = easing::Linear;
  // With no "alpha" the target is the full 100 percent. The action itself comes from the decor
  // library and not from the classes above.
  CVariant alpha = MakePercentVariant(100.0);
  bool relative = false;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                            {"time", &time},
                                            {"step", &ease},
                                            {"alpha", &alpha},
                                            {"relative", &relative}});
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(
      to, std::make_unique<COpaqueAction>(static_cast<unsigned>(time), ease, alpha, relative));
}

void CompileColorCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
  std::string to;
  int time = 0;
  EaseFunction ease = easing::Linear;
  // The default covers the alpha channel as well, so a command without "color" tweens all four
  // channels to 0.
  std::uint32_t color = 0;
  bool relative = false;  // read for the scripts that give it; a colour tween has no base
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                            {"time", &time},
                                            {"step", &ease},
                                            {"color", &color},
                                            {"relative", &relative}});
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(to,
                       std::make_unique<CColorAction>(static_cast<unsigned>(time), color, ease));
}

void CompileTempoCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
  std::string to;
  int time = 0;
  EaseFunction ease = easing::Linear;
  // A percent here, a factor in the action: 100 becomes 1.0. With "relative" set and no "tempo",
  // that 1.0 is added to the decor's tempo, so it is not a neutral default there.
  float tempo = 100.0f;
  bool relative = false;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                            {"time", &time},
                                            {"step", &ease},
                                            CKeywordParameter::Percent("tempo", &tempo),
                                            {"relative", &relative}});
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(to, std::make_unique<CTempoAction>(static_cast<unsigned>(time), tempo * 0.01,
                                                          relative, ease));
}
