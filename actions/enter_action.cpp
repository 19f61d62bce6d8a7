/*
 * Plays the showing and hiding motions of a decor and compiles the commands that build them. A
 * command's effect word becomes a preset number, which picks a curve. Begin settles visibility and
 * takes the decor's size and origin; each Step advances the tween and hands the decor a fresh
 * extra transform of scale or offset and opacity. When the tween stops, Step switches that
 * transform off and reports the end, and an exit then hides the decor. Enter and Exit number their
 * presets separately, so a number means something only to its own side.
 */
#include "actions/enter_action.h"

#include <cmath>
#include <numbers>
#include <string>

#include "actions/action_commands.h"
#include "decor/core/decor.h"
#include "foundation/instance_number.h"
#include "foundation/math2d.h"
#include "foundation/random.h"
#include "script/compiler/code_block.h"
#include "script/compiler/keyword_parameters.h"
#include "script/compiler/script_compiler.h"
#include "script/values/named_value.h"
#include "script/values/script_errors.h"

namespace {

constexpr int kLineEffect = 301;
constexpr int kLineSubject = 309;
constexpr int kLineExitEffect = 331;
constexpr unsigned kDefaultTimeMs = 500;
constexpr double kPi = std::numbers::pi;

// Each family is one curve in ComputePresetTransform; kNone leaves the decor at scale 1 and full
// opacity.
enum class EFamily { kNone, kFade, kTap, kShock, kBound, kExpand, kShake };

// An Enter preset: its name, number, curve family and the family's parameters.
struct CEnterPreset {
  const char* name;
  int number;
  EFamily family;
  // For kTap the swing in pixels, for kShock the first swing as a share of the size, for kBound
  // how far below 1 the scale starts, for kExpand the starting scale, for kShake the largest
  // offset in pixels.
  double a;
  // For kTap the pixels missing from the size at the start, for kShock the strength of the closing
  // ripple, for kBound the bulge on the way up.
  double b;
  // Read by kBound alone: the closing swing, which dips below 1 when negative.
  double c;
};
// Presets are found by name or number, never by position, so the numbers may have gaps. The
// negative kTap rows start oversized: at 100 pixels wide, Push begins at scale 1.24 where Tap
// begins at 0.76.
constexpr CEnterPreset kEnterPresets[] = {
    {"Instant", kPresetInstant, EFamily::kNone, 0, 0, 0},
    {"Fade", 2, EFamily::kFade, 0, 0, 0},
    {"Tap", 3, EFamily::kTap, 8, 24, 0},
    {"TapSoft", 4, EFamily::kTap, 4, 12, 0},
    {"TapHard", 5, EFamily::kTap, 12, 48, 0},
    {"Shock", 6, EFamily::kShock, 0.6, 0.15, 0},
    {"ShockSoft", 7, EFamily::kShock, 0.3, 0.1, 0},
    {"ShockHard", 8, EFamily::kShock, 0.9, 0.2, 0},
    {"Bound", 9, EFamily::kBound, 0.5, 0.15, -0.01},
    {"BoundSoft", 10, EFamily::kBound, 0.25, 0.075, -0.01},
    {"BoundHard", 11, EFamily::kBound, 0.75, 0.3, -0.01},
    {"Expand", 12, EFamily::kExpand, 0.5, 0, 0},
    {"ExpandSoft", 13, EFamily::kExpand, 0.75, 0, 0},
    {"ExpandHard", 14, EFamily::kExpand, 0.25, 0, 0},
    {"Shrink", 15, EFamily::kExpand, 1.5, 0, 0},
    {"ShrinkSoft", 16, EFamily::kExpand, 1.25, 0, 0},
    {"ShrinkHard", 17, EFamily::kExpand, 1.75, 0, 0},
    {"Push", 18, EFamily::kTap, -8, -24, 0},
    {"PushSoft", 19, EFamily::kTap, -4, -12, 0},
    {"PushHard", 20, EFamily::kTap, -12, -48, 0},
    {"Shake", 24, EFamily::kShake, 12, 0, 0},
    {"ShakeSoft", 25, EFamily::kShake, 4, 0, 0},
    {"ShakeHard", 26, EFamily::kShake, 36, 0, 0},
};

// The Exit numbering: 3 is Expand here but Tap on the Enter side, so a number must not pass from
// one to the other.
constexpr int kExitFade = 2;
constexpr int kExitExpand = 3;
constexpr int kExitBound = 4;
constexpr int kExitTap = 5;
constexpr int kExitShock = 6;
constexpr CNamedValue kExitPresets[] = {{"Instant", kPresetInstant}, {"Fade", kExitFade},
                                        {"Expand", kExitExpand},     {"Bound", kExitBound},
                                        {"Tap", kExitTap},           {"Shock", kExitShock}};

const CEnterPreset* FindEnterPreset(int number) {
  for (const CEnterPreset& preset : kEnterPresets) {
    if (preset.number == number) return &preset;
  }
  return nullptr;
}

// "Unit" shows the decor alone, "Group" with its descendants.
bool ParseSubject(const std::string& subject) {
  if (subject == "Unit") return false;
  if (subject == "Group") return true;
  // No return follows, so this function relies on the raise not coming back.
  RaiseScriptSyntaxError(kActionCommandsFileId, kLineSubject, subject);
}

// The keywords both commands read.
struct CShowHideValues {
  std::string to;
  int time = static_cast<int>(kDefaultTimeMs);
  EaseFunction ease = easing::Linear;
  std::string effect = "Instant";
  std::string subject = "Unit";
};

// Both commands take the same keywords; the effect and subject words are left as text, because
// each command checks them itself.
void ParseShowHide(CScriptCompiler& compiler, CCommandInterface& command, CShowHideValues& values) {
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &values.to),
                                            {"time", &values.time},
                                            {"step", &values.ease},
                                            {"effect", &values.effect},
                                            {"subject", &values.subject}});
}

}  // namespace

CEnterExitActionBase::CEnterExitActionBase(unsigned timeMs, int preset, bool group,
                                           EaseFunction ease)
    : m_preset(preset),
      m_tween(preset == kPresetInstant ? 0 : timeMs, ease, 1),
      m_group(group),
      m_jitterKey(NextInstanceNumber()) {}

void CEnterExitActionBase::Prepare(CDecor& decor) {
  decor.EnableExtraTransform(true);
  // Size and origin are taken once, so a decor resized during the motion is still scaled about its
  // old centre.
  decor.GetSize(m_width, m_height);
  decor.GetOrigin(m_originX, m_originY);
}

void CEnterExitActionBase::ScaleAboutCentre(CTransform2D& out, double sx, double sy,
                                            double alpha) const {
  // Scaling moves the centre from cx to cx * sx, and the offset cx * (1 - sx) brings it back. With
  // width 200 and origin 50, cx is 50; at scale 0.5 the centre falls to 25 and the offset adds 25.
  // The halving is in whole pixels, so width 5 gives 2.
  const double cx = m_width / 2 - m_originX;
  const double cy = m_height / 2 - m_originY;
  CTransformSource source(cx * (1.0 - sx), cy * (1.0 - sy), alpha, sx, sy, 0.0);
  source.GetTransform(out);
}

void CEnterExitActionBase::ComputePresetTransform(CTransform2D& out) const {
  const double p = m_tween.GetProgress();
  const CEnterPreset* preset = FindEnterPreset(m_preset);
  // An unknown number is drawn like Instant.
  const EFamily family = preset != nullptr ? preset->family : EFamily::kNone;
  double sx = 1.0, sy = 1.0, alpha = 1.0;
  switch (family) {
    case EFamily::kNone: break;
    case EFamily::kFade: alpha = p; break;
    case EFamily::kTap: {
      // A zero extent would divide by zero below.
      if (m_width == 0 || m_height == 0 || p >= 1.0) break;
      // The preset's amounts are pixels, so each axis divides them by its own extent and both
      // sides move equally far.
      const double kx = 1.0 / m_width;
      const double ky = 1.0 / m_height;
      const double a = preset->a, b = preset->b;
      if (p < 0.66) {
        // The factor is 1 / 0.66, so v runs from 0 to 1. The scale starts at 1 - b / size and
        // reaches 1 at v = 1: Tap on 100 pixels goes from 0.76 through about 1.01 at v = 0.5 to 1.
        const double v = p * 1.5151515151515151;
        alpha = v;
        sx = a * kx * std::sin(kPi * v) + b * kx * std::sin(kPi * v / 2) + 1 - b * kx;
        sy = a * ky * std::sin(kPi * v) + b * ky * std::sin(kPi * v / 2) + 1 - b * ky;
      } else {
        // The factor is 1 / 0.34, which makes one half sine that is zero at both ends. Tap on 100
        // pixels dips to 0.96 midway and returns to 1.
        const double u = std::sin((p - 0.66) * 2.941176470588235 * kPi);
        sx = 1 - u * a * kx / 2;
        sy = 1 - u * a * ky / 2;
      }
      break;
    }
    case EFamily::kShock:
      if (p < 0.5) {
        alpha = 2 * p;
        // One whole sine during the fade-in: Shock peaks at 1.6 for p = 0.125, falls to 0.4 at
        // 0.375 and meets the ripple at 1.
        sx = sy = 1 + preset->a * std::sin(2 * p * 2 * kPi);
      } else if (p < 1.0) {
        const double g = 2 * (p - 0.5);
        // The product g * (1 - g) is zero at both ends, so the ripple joins scale 1 without a
        // jump. Its peak is 0.25, so Shock reaches 1.0375 at g = 0.5.
        sx = sy = 1 + preset->b * g * (1 - g) * std::cos(4 * kPi * g);
      }
      break;
    case EFamily::kBound:
      if (p < 0.6) {
        const double l = p * 1.6666666666666667;
        alpha = l;
        // Starts at 1 - a and arrives at 1 when l is 1: Bound starts at 0.5. The b term vanishes
        // at both ends.
        sx = sy = preset->a * std::sin(kPi * l / 2) + preset->b * std::sin(kPi * l) + 1 - preset->a;
      } else if (p < 1.0) {
        // A half sine over the last 0.4 of the progress; with c = -0.01 the scale is 0.99 at p =
        // 0.8.
        sx = sy = 1 + preset->c * std::sin((p - 0.6) * 2.5 * kPi);
      }
      break;
    case EFamily::kExpand:
      alpha = p;
      // A quarter sine from a to 1, so a start above 1 shrinks into place.
      sx = sy = preset->a + (1 - preset->a) * std::sin(kPi * p / 2);
      break;
    case EFamily::kShake: {
      // The same jitter whenever the same action stands at the same progress.
      const double m = (1 - p) * preset->a;
      // The seed changes once per thousandth of progress, so frames within the same thousandth
      // repeat the same offset.
      CRandomMT random(static_cast<unsigned>(std::trunc(p * 1000 + m_jitterKey)));
      const int f = static_cast<int>(std::trunc(2 * m + 1));
      const double dx = random.NextBelow(f) - m;
      const double dy = random.NextBelow(f) - m;
      CTransformSource source(dx, dy, p, 1.0, 1.0, 0.0);
      source.GetTransform(out);
      return;
    }
  }
  ScaleAboutCentre(out, sx, sy, alpha);
}

bool CEnterAction::Begin(CDecor& decor) {
  // Read before SetVisible, which would make a hidden decor look shown already. SetVisible itself
  // runs even when the action then refuses.
  m_active = !decor.IsShown() || decor.IsExiting();
  decor.SetVisible(true, m_group);
  if (!m_active) return false;
  decor.OnEnter(0);
  Prepare(decor);
  return true;
}

void CEnterAction::Step(CDecor& decor, unsigned elapsedMs) {
  if (!m_active) return;
  m_tween.Advance(elapsedMs);
  // The last step draws no curve: the extra transform goes off, and the decor stands by its own
  // values before the end is reported.
  if (!m_tween.IsRunning()) {
    decor.EnableExtraTransform(false);
    decor.OnEnterEnd(0);
    return;
  }
  CTransform2D extra;
  ComputePresetTransform(extra);
  decor.SetExtraTransform(extra);
}

bool CExitAction::Begin(CDecor& decor) {
  m_active = decor.IsShown();
  if (!m_active) {
    decor.SetVisible(false, m_group);
    return false;
  }
  // Marked before OnExit, so whatever that call sets off already finds the decor leaving.
  decor.SetExiting(true);
  decor.OnExit();
  Prepare(decor);
  return true;
}

void CExitAction::Step(CDecor& decor, unsigned elapsedMs) {
  if (!m_active) return;
  m_tween.Advance(elapsedMs);
  if (!m_tween.IsRunning()) {
    decor.EnableExtraTransform(false);
    // The decor is still shown and marked as leaving during this call; the mark and the visibility
    // go afterwards.
    decor.OnExitEnd();
    decor.SetExiting(false);
    decor.SetVisible(false, m_group);
    return;
  }
  CTransform2D extra;
  ComputeExitTransform(extra);
  decor.SetExtraTransform(extra);
}

void CExitAction::End(CDecor& decor) {
  // Only a motion under way has a mark to take back: a finished one dropped it in Step, and a
  // refused one never set it.
  if (m_active && m_tween.IsRunning()) decor.SetExiting(false);
  CEnterExitActionBase::End(decor);
}

void CExitAction::ComputeExitTransform(CTransform2D& out) const {
  // e falls from 1 to 0, so each curve below is written like an entrance and plays backwards: its
  // upper range of e comes first.
  const double e = 1.0 - m_tween.GetProgress();
  double sx = 1.0, sy = 1.0, alpha = 1.0;
  switch (m_preset) {
    case kExitFade: alpha = e; break;
    case kExitExpand:
      alpha = e;
      // Shrinks from 1 to 0.5 while fading.
      sx = sy = (1 + std::sin(kPi * e / 2)) / 2;
      break;
    case kExitBound:
      if (e < 0.6) {
        // The later part: from scale 1 at g = 1 down to 0.5 at g = 0, with a bulge between that is
        // zero at both ends.
        const double g = e / 0.6;
        alpha = g;
        sx = sy = (1 + std::sin(kPi * g / 2)) / 2 + 0.15 * std::sin(kPi * g);
      } else if (e < 1.0) {
        // The opening swing: at progress 0.2, e is 0.8 and the scale 0.9, back to 1 as the fade
        // begins.
        sx = sy = 1 - 0.1 * std::sin((e - 0.6) * 2.5 * kPi);
      }
      break;
    case kExitTap: {
      // A decor without an extent has nothing to scale: the identity, as on the Enter side.
      if (m_width == 0 || m_height == 0) break;
      const double kx = 1.0 / m_width;
      const double ky = 1.0 / m_height;
      if (e < 0.66) {
        // The later part, ending 16 pixels short: a 100 pixel side goes from 1 to 0.84.
        const double u = e / 0.66;
        alpha = u;
        sx = 8 * kx * std::sin(kPi * u) + 16 * kx * std::sin(kPi * u / 2) + 1 - 16 * kx;
        sy = 8 * ky * std::sin(kPi * u) + 16 * ky * std::sin(kPi * u / 2) + 1 - 16 * ky;
      } else if (e < 1.0) {
        // The opening dip takes up to 4 pixels off each side length, so 100 pixels reach 0.96.
        const double v = std::sin((e - 0.66) / 0.34 * kPi);
        sx = 1 - 4 * kx * v;
        sy = 1 - 4 * ky * v;
      }
      break;
    }
    case kExitShock:
      if (e < 0.5) {
        alpha = 2 * e;
        sx = sy = 1 + 0.5 * std::sin(2 * e * 2 * kPi);
      } else if (e < 1.0) {
        const double g = 2 * (e - 0.5);
        // The opening ripple, held to zero at both ends by g * (1 - g); at g = 0.5 the scale is
        // 1.05.
        sx = sy = 1 + 0.2 * g * (1 - g) * std::cos(4 * kPi * g);
      }
      break;
    default: break;
  }
  ScaleAboutCentre(out, sx, sy, alpha);
}

// The match is exact, case included. Zero can mean a miss because no preset has that number.
int ParseMotionPreset(const std::string& name) {
  for (const CEnterPreset& preset : kEnterPresets) {
    if (name == preset.name) return preset.number;
  }
  return 0;
}

int ParseExitPreset(const std::string& name) {
  return FindNamedWord(kExitPresets, name).value_or(0);
}

void CompileEnterCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
  CShowHideValues values;
  ParseShowHide(compiler, command, values);
  const int preset = ParseMotionPreset(values.effect);
  if (preset == 0) RaiseScriptSyntaxError(kActionCommandsFileId, kLineEffect, values.effect);
  const bool group = ParseSubject(values.subject);
  // Tested after both words are checked, so a wrong effect or subject raises even when no action
  // is appended.
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(values.to, std::make_unique<CEnterAction>(static_cast<unsigned>(values.time),
                                                                 preset, group, values.ease));
}

void CompileExitCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
  CShowHideValues values;
  ParseShowHide(compiler, command, values);
  // Looked up among the Exit names, so a word only Enter knows, such as Shake, raises here.
  const int preset = ParseExitPreset(values.effect);
  if (preset == 0) RaiseScriptSyntaxError(kActionCommandsFileId, kLineExitEffect, values.effect);
  const bool group = ParseSubject(values.subject);
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(values.to, std::make_unique<CExitAction>(static_cast<unsigned>(values.time),
                                                                preset, group, values.ease));
}
