/*
 * Turns an origin given as a number, a percent or an alignment word into pixels and sets it on a
 * decor. The compile function stores the two values unresolved in an instruction, because percents
 * and most words depend on the decor's size, which is read only when Apply runs. Both axes share
 * one resolver and differ only in their word table and the size passed in.
 */
#include "actions/origin_command.h"

#include "actions/value_checks.h"
#include "decor/core/action.h"
#include "decor/core/decor.h"
#include "script/compiler/code_block.h"
#include "script/compiler/script_compiler.h"
#include "script/values/script_errors.h"

namespace {

constexpr int kOriginFileId = 20206;
constexpr int kLineKind = 120;
constexpr int kLineWord = 131;

// The words of one axis: its middle (size x 0.5), its two ends (0 and size - 1) and its whole
// middle (size / 2).
struct CAxisWords {
  const char* middle;
  const char* low;
  const char* high;
  const char* evenMiddle;
};
constexpr CAxisWords kHorizontal = {"Center", "Left", "Right", "EvenCenter"};
constexpr CAxisWords kVertical = {"Middle", "Top", "Bottom", "EvenMiddle"};

// The origin on one axis of a decor size long whose origin is now current.
double ResolveOrigin(const CVariant& value, int size, double current, const CAxisWords& words) {
  // For a size of 101 the middle is 50.5, the even middle 50 and the high end 100; 50 percent
  // gives 50.5 as well.
  switch (value.GetKind()) {
    case kKindInt: return value.GetInt();
    case kKindFloat: return value.GetFloat();
    case kKindPercent: return value.GetPercent() * size * 0.01;
    case kKindString: {
      const std::string& word = value.GetString();
      if (word == words.middle) return size * 0.5;
      if (word == words.low) return 0.0;
      // An empty decor gets 0 here instead of -1.
      if (word == words.high) return size > 0 ? size - 1 : 0;
      if (word == kIntactWord) return current;
      // The integer division is intended: it drops the half pixel that an odd size would give.
      if (word == words.evenMiddle) return size / 2;
      RaiseScriptInternalError(kOriginFileId, kLineWord, word);
    }
    default: RaiseScriptInternalError(kOriginFileId, kLineKind);
  }
}

}  // namespace

void CSetOriginInstruction::Apply(CDecor& decor) {
  int width = 0;
  int height = 0;
  decor.GetSize(width, height);
  double oldX = 0.0;
  double oldY = 0.0;
  // The old origin serves twice: it is the answer for "Intact" and the basis of the shift below.
  decor.GetOrigin(oldX, oldY);
  const double x = ResolveOrigin(m_ox, width, oldX, kHorizontal);
  const double y = ResolveOrigin(m_oy, height, oldY, kVertical);
  if (m_save) {
    double px = 0.0;
    double py = 0.0;
    decor.GetPosition(px, py);
    // The position moves by as much as the origin: from position 100 and origin 0, a new origin of
    // 50 gives position 150, and position minus origin stays 100. An "Intact" axis shifts by 0.
    decor.SetPosition(px + x - oldX, py + y - oldY);
  }
  decor.SetOrigin(x, y);
}

void CSetOriginInstruction::CheckAlignX(const CVariant& value) {
  CheckTargetValue(ETargetValue::kOriginX, value);
}

void CSetOriginInstruction::CheckAlignY(const CVariant& value) {
  CheckTargetValue(ETargetValue::kOriginY, value);
}

void CompileSetOriginCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block) {
  std::string to;
  CVariant ox;
  CVariant oy;
  // An axis that is left out keeps its current origin, so a command may set ox alone.
  ox.SetString(kIntactWord);
  oy.SetString(kIntactWord);
  bool save = true;
  compiler.ParseKeywordParameters(
      command,
      {CKeywordParameter::DecorList("to", &to), {"ox", &ox}, {"oy", &oy}, {"save", &save}});
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(to, std::make_unique<CSetOriginInstruction>(ox, oy, save));
}
