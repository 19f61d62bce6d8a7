#include "actions/enter_action.h"

#include <string>

#include "decor/core/decor.h"
#include "script/compiler/code_block.h"
#include "script/compiler/keyword_parameters.h"
#include "script/compiler/script_compiler.h"
#include "script/values/named_value.h"
#include "script/values/script_errors.h"

namespace {

constexpr int kCommandFileId = 20505;
constexpr int kLineEffect = 301;
constexpr int kLineSubject = 309;
constexpr unsigned kDefaultTimeMs = 500;

constexpr CNamedValue kPresets[] = {{"Instant", kPresetInstant}};

// "Unit" shows the decor alone, "Group" with its descendants.
bool ParseSubject(const std::string& subject) {
  if (subject == "Unit") return false;
  if (subject == "Group") return true;
  RaiseScriptSyntaxError(kCommandFileId, kLineSubject, subject);
}

}  // namespace

CEnterAction::CEnterAction(unsigned timeMs, int preset, bool group, EaseFunction ease)
    : m_preset(preset), m_tween(preset == kPresetInstant ? 0 : timeMs, ease, 1), m_group(group) {}

bool CEnterAction::Begin(CDecor& decor) {
  m_active = !decor.IsShown() || decor.IsExiting();
  decor.SetVisible(true, m_group);
  if (!m_active) return false;
  decor.OnEnter(0);
  decor.EnableExtraTransform(true);
  return true;
}

void CEnterAction::Step(CDecor& decor, unsigned elapsedMs) {
  if (!m_active) return;
  m_tween.Advance(elapsedMs);
  if (m_tween.IsRunning()) return;
  decor.EnableExtraTransform(false);
  decor.OnEnterEnd(0);
}

int ParseMotionPreset(const std::string& name) { return FindNamedWord(kPresets, name).value_or(0); }

void CompileEnterCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
  std::string to;
  int time = static_cast<int>(kDefaultTimeMs);
  EaseFunction ease = easing::Linear;
  std::string effect = "Instant";
  std::string subject = "Unit";
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                            {"time", &time},
                                            {"step", &ease},
                                            {"effect", &effect},
                                            {"subject", &subject}});
  const int preset = ParseMotionPreset(effect);
  if (preset == 0) RaiseScriptSyntaxError(kCommandFileId, kLineEffect, effect);
  const bool group = ParseSubject(subject);
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(
      to, std::make_unique<CEnterAction>(static_cast<unsigned>(time), preset, group, ease));
}
