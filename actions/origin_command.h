#pragma once
// SetOrigin: moves the point of a decor that its position, scale and angle refer to, given as a
// number, a percent of the decor's size or an alignment word; with "save" the decor moves by the
// change so that its picture stays where it was on the screen. The Create commands append one
// (without save) when their "ox" or "oy" is not 0.

#include "actions/decor_state_commands.h"
#include "script/values/variant.h"

inline constexpr int kKindSetOriginInstruction = 40019;

class CSetOriginInstruction
    : public CDecorCommandKind<CSetOriginInstruction, kKindSetOriginInstruction> {
 public:
  CSetOriginInstruction(const CVariant& ox, const CVariant& oy, bool save)
      : m_ox(ox), m_oy(oy), m_save(save) {}
  // A value of the wrong kind or an unknown word is the fatal "Internal Error".
  void Apply(CDecor& decor) override;

  // The compile-time checks the Create commands make of an origin value: an int, a float, a
  // percent or one of the axis' words ("Center" "Left" "Right" "Intact" "EvenCenter"; "Middle"
  // "Top" "Bottom" "Intact" "EvenMiddle"); anything else is the fatal "Sintax Error".
  static void CheckAlignX(const CVariant& value);
  static void CheckAlignY(const CVariant& value);

 private:
  CVariant m_ox;
  CVariant m_oy;
  bool m_save;
};

void CompileSetOriginCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block);
