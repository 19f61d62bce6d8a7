#pragma once
// The position actions besides the straight Move: a Move with a jitter whose range changes over
// the way (MoveShake), an endless jitter around the place held when it began (Shake), an endless
// pursuit of another decor (MoveHoming), and, in the Rotate channel, the turn that keeps a decor
// pointed along its direction of motion (RotateDirective).
//
// The jitter is drawn from the C-runtime-style generator, so a seeded run repeats it.

#include <memory>
#include <string>

#include "actions/move_action.h"
#include "actions/tween_actions.h"

inline constexpr int kKindMoveShakeAction = 40004;
inline constexpr int kKindMoveHomingAction = 40008;
inline constexpr int kKindRotateDirectiveAction = 40012;
inline constexpr int kKindShakeAction = 40030;

// A Move with a jitter: every interval of decor time new offsets are drawn within ranges that
// go from their start to their end values over the move; the move ends exactly on its target.
class CMoveShakeAction : public CMoveAction {
 public:
  // An interval below 1 or a negative range is an internal error (the command's values).
  CMoveShakeAction(unsigned timeMs, const CVariant& x, const CVariant& y, bool relativeX,
                   bool relativeY, int widthBegin, int widthEnd, int heightBegin, int heightEnd,
                   int interval, bool save, EaseFunction ease);

  std::unique_ptr<CInstructionRoot> Clone() const override { return CloneAction(); }
  int GetKind() const override { return kKindMoveShakeAction; }
  std::unique_ptr<CAction> CloneAction() const override {
    return std::make_unique<CMoveShakeAction>(*this);
  }
  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;
  // With save, the decor is first put on its way without the jitter.
  void End(CDecor& decor) override;

 private:
  int m_interval;
  bool m_save;
  int m_widthBegin;
  int m_heightBegin;
  int m_widthEnd;
  int m_heightEnd;
  int m_offsetX = 0;
  int m_offsetY = 0;
  unsigned m_accumulated = 0;
};

// The endless jitter: offsets within range x and range y (about half each way) drawn every
// interval, around the position held when it began, to which End puts the decor back. An
// interval below 1 counts as 1, a negative range as 0.
class CShakeAction : public CMoveActionBase {
 public:
  CShakeAction(int rangeX, int rangeY, int interval);

  std::unique_ptr<CInstructionRoot> Clone() const override { return CloneAction(); }
  int GetKind() const override { return kKindShakeAction; }
  std::unique_ptr<CAction> CloneAction() const override {
    return std::make_unique<CShakeAction>(*this);
  }
  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;
  bool IsRunning() const override { return true; }
  unsigned GetRestTime() const override { return 0xFFFFFFFFu; }
  void End(CDecor& decor) override;

 private:
  int m_rangeX;
  int m_rangeY;
  int m_interval;
  double m_savedX = 0.0;
  double m_savedY = 0.0;
  int m_offsetX = 0;
  int m_offsetY = 0;
  unsigned m_accumulated = 0;
};

// The endless pursuit of the decor at path (looked up from the root decor of the nearest script
// context), in ticks of 16 ms: the heading turns towards it by the turn per tick, and the decor
// flies along the heading, faster the farther the followed decor is. While it is missing, the
// decor stays and each step drops one tick.
class CMoveHomingAction : public CMoveActionBase {
 public:
  // heading in degrees, 0 right and 90 down the screen.
  CMoveHomingAction(const std::string& path, double speed, double heading, double turn);

  std::unique_ptr<CInstructionRoot> Clone() const override { return CloneAction(); }
  int GetKind() const override { return kKindMoveHomingAction; }
  std::unique_ptr<CAction> CloneAction() const override {
    return std::make_unique<CMoveHomingAction>(*this);
  }
  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;
  bool IsRunning() const override { return true; }
  unsigned GetRestTime() const override { return 0xFFFFFFFFu; }

  double GetHeading() const { return m_heading; }

 private:
  std::string m_path;
  double m_speed;
  double m_heading;
  double m_turn;
  unsigned m_accumulated = 0;
};

// Keeps the angle on the direction of motion plus offset: at once when instant, else turning by
// speed x 0.01 degrees per 10 ms, the shorter way, and snapping when within one turn.
class CRotateDirectiveAction : public CRotateActionBase {
 public:
  CRotateDirectiveAction(double offset, bool instant, double speed);

  std::unique_ptr<CInstructionRoot> Clone() const override { return CloneAction(); }
  int GetKind() const override { return kKindRotateDirectiveAction; }
  std::unique_ptr<CAction> CloneAction() const override {
    return std::make_unique<CRotateDirectiveAction>(*this);
  }
  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;
  bool IsRunning() const override { return true; }
  unsigned GetRestTime() const override { return 0; }

 private:
  unsigned m_accumulated = 0;
  bool m_instant;
  double m_offset;
  double m_turn;
};

// MoveShake: "to", "time", "step", "x", "y" ("Intact"), "relative" (as Move's), "w_begin",
// "w_end", "h_begin", "h_end" (0), "interval" (50), "save" (false).
void CompileMoveShakeCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block);
// Shake: "to", "x", "y" (0), "interval" (50).
void CompileShakeCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
// MoveHoming: "to", "target", "speed" (1, per second), "angle" (0), "angle_speed" (1, per
// second).
void CompileMoveHomingCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block);
// RotateDirective: "to", "offset" (0.0), "speed" ("Instant", or a number).
void CompileRotateDirectiveCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                   CCodeBlock& block);
