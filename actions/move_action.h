#pragma once
// The position actions: they move a decor inside its parent over time, in its Move channel.
// CMoveAction is the straight tween to a target given per axis as a number (pixels), a percent
// of the reference size, or a position word ("Center", "InRight", "OutTop", ...). The reference
// is the nearest ancestor that hands its transform to its children (the screen, 800 x 600, when
// there is none). A Move that takes time writes the decor's direction of motion.
//
// The Move command builds one; so does every Create command to place its new decor.

#include <memory>

#include "decor/core/action.h"
#include "foundation/easing.h"
#include "script/values/variant.h"

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

inline constexpr int kKindMoveAction = 40003;

// The base of every action of the Move channel.
class CMoveActionBase : public CAction {
 public:
  int GetCategory() const final { return kCategoryPosition; }
  void Serialize(CSerialStream&) override {}
};

class CMoveAction : public CMoveActionBase {
 public:
  // The targets are copied; pitch (at least 1) makes the progress advance only in whole
  // multiples of that many milliseconds; all measures the decor with its descendants. A null
  // easing is linear.
  CMoveAction(unsigned timeMs, const CVariant& x, const CVariant& y, bool relativeX, bool relativeY,
              int pitch, bool all, EaseFunction ease);

  std::unique_ptr<CInstructionRoot> Clone() const override { return CloneAction(); }
  int GetKind() const override { return kKindMoveAction; }
  std::unique_ptr<CAction> CloneAction() const override {
    return std::make_unique<CMoveAction>(*this);
  }
  // Reads the decor's position and works out the end position. A word of the other axis, or a
  // target of another kind, is an internal error.
  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;
  bool IsRunning() const override { return m_tween.IsRunning(); }
  unsigned GetRestTime() const override { return m_tween.GetRemaining(); }

  double GetEndX() const { return m_endX; }
  double GetEndY() const { return m_endY; }

 protected:
  const CTween& GetTween() const { return m_tween; }

 private:
  // What every step reads first, the targets only Begin reads after.
  CTween m_tween;
  double m_startX = 0.0;
  double m_startY = 0.0;
  double m_endX = 0.0;
  double m_endY = 0.0;
  CVariant m_targetX;
  CVariant m_targetY;
  bool m_relativeX;
  bool m_relativeY;
  bool m_all;
};

// The "relative" of the Move, MoveShake and Zoom commands: a bool sets both axes, the word
// xWord or yWord one of them; anything else is a "Sintax Error" of the command file at line.
void SplitRelative(const CVariant& relative, const char* xWord, const char* yWord, int line,
                   bool& x, bool& y);

// The Move command: "to", "time", "step", "pitch", "x", "y", "relative" (a bool for both axes,
// or "x" or "y" for one), "all".
void CompileMoveCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
