#pragma once
// The 3D actions: tweens of a 3D decor's position (Move3D), rotation (Rotate3D) and scale
// (Zoom3D), each in a slot of its own in the decor, and the alignment instruction that sets a 3D
// decor's pivot from numbers, percents of its box or alignment words. Each action reads the
// decor's vector when it begins and writes the eased vector at every step (one tween for the
// three axes); one of 0 ms sets the end within the command. Decors that are not 3D ignore them.

#include <memory>

#include "decor/core/action.h"
#include "foundation/easing.h"
#include "foundation/math3d.h"
#include "script/values/variant.h"

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

inline constexpr int kKindMove3DAction = 50000;
inline constexpr int kKindZoom3DAction = 50006;
inline constexpr int kKindRotate3DAction = 50007;
inline constexpr int kKindAlign3DImage = 50009;

// The tween of one vector of a 3D decor (position, rotation or scale): what the three actions
// share but for how the end follows from the start.
class C3DTweenAction : public CAction {
 public:
  enum EVector { kPosition, kRotation, kScale };

  C3DTweenAction(unsigned timeMs, EaseFunction ease, EVector vector);

  void Serialize(CSerialStream&) override {}
  // Reads the start, works out the end; a decor that is not 3D is left alone.
  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;
  bool IsRunning() const override { return m_tween.IsRunning(); }
  unsigned GetRestTime() const override { return m_tween.GetRemaining(); }

 protected:
  virtual CVector3 EndFrom(const CVector3& start) const = 0;

 private:
  CTween m_tween;
  EVector m_vector;
  CVector3 m_start;
  CVector3 m_end;
};

// Position targets per axis: an int or float (added to the start when relative), or "Intact".
class CMove3DAction : public C3DTweenAction {
 public:
  CMove3DAction(unsigned timeMs, const CVariant& x, const CVariant& y, const CVariant& z,
                bool relative, EaseFunction ease);

  std::unique_ptr<CInstructionRoot> Clone() const override { return CloneAction(); }
  int GetCategory() const override { return kCategory3DPosition; }
  int GetKind() const override { return kKindMove3DAction; }
  std::unique_ptr<CAction> CloneAction() const override {
    return std::make_unique<CMove3DAction>(*this);
  }

 protected:
  // A target of another kind, or another word, is an internal error.
  CVector3 EndFrom(const CVector3& start) const override;

 private:
  CVariant m_x;
  CVariant m_y;
  CVariant m_z;
  bool m_relative;
};

// A tween to a target vector, added to the start when relative.
class C3DTargetTweenAction : public C3DTweenAction {
 public:
  C3DTargetTweenAction(unsigned timeMs, EaseFunction ease, EVector vector, const CVector3& target,
                       bool relative);

 protected:
  CVector3 EndFrom(const CVector3& start) const override;

 private:
  CVector3 m_target;
  bool m_relative;
};

// The base of every action of the 3D rotation slot.
class CRotate3DActionBase : public C3DTargetTweenAction {
 public:
  using C3DTargetTweenAction::C3DTargetTweenAction;
  int GetCategory() const final { return kCategory3DRotation; }
};

// Rotation targets in degrees (kept in radians).
class CRotate3DAction : public CRotate3DActionBase {
 public:
  CRotate3DAction(unsigned timeMs, double rxDegrees, double ryDegrees, double rzDegrees,
                  bool relative, EaseFunction ease);

  std::unique_ptr<CInstructionRoot> Clone() const override { return CloneAction(); }
  int GetKind() const override { return kKindRotate3DAction; }
  std::unique_ptr<CAction> CloneAction() const override {
    return std::make_unique<CRotate3DAction>(*this);
  }
};

// Scale targets as factors.
class CZoom3DAction : public C3DTargetTweenAction {
 public:
  CZoom3DAction(unsigned timeMs, double sx, double sy, double sz, bool relative, EaseFunction ease);

  std::unique_ptr<CInstructionRoot> Clone() const override { return CloneAction(); }
  int GetCategory() const override { return kCategory3DScale; }
  int GetKind() const override { return kKindZoom3DAction; }
  std::unique_ptr<CAction> CloneAction() const override {
    return std::make_unique<CZoom3DAction>(*this);
  }
};

// Sets a 3D decor's pivot at once. Horizontal: an int or float, a percent of the box's width
// from its left, "Left", "Center", "Right" or "Intact"; vertical the same with "Top", "Middle",
// "Bottom". With save the decor moves by the pivot's change, so that it keeps its place.
class CAlign3DImageInstruction : public CAction {
 public:
  CAlign3DImageInstruction(const CVariant& horizontal, const CVariant& vertical, bool save);

  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CAlign3DImageInstruction>(*this);
  }
  int GetCategory() const override { return kCategoryApplyAtOnce; }
  int GetKind() const override { return kKindAlign3DImage; }
  void Serialize(CSerialStream&) override {}
  // A decor that is not 3D is left alone; a word or kind not accepted is an internal error.
  void Execute(CDecor& decor) override;

 private:
  CVariant m_horizontal;
  CVariant m_vertical;
  bool m_save;
};

// The commands, each with "to", "time" and "step" and "relative":
// Move3D: "x", "y", "z" (any, "Intact").
void CompileMove3DCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
// Zoom3D: "sx", "sy", "sz" (percent, 100 %).
void CompileZoom3DCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
// Rotate3D: "rx", "ry", "rz" (float degrees, 0).
void CompileRotate3DCommand(CScriptCompiler& compiler, CCommandInterface& command,
                            CCodeBlock& block);
