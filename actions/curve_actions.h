#pragma once
// The curve moves: a decor follows a cubic curve through a list of integer points, a Hermite
// curve (points with tangents), a Bezier curve (end points with two control points between) or
// a uniform cubic B-spline. The plain moves give every segment the same share of the time; the
// uniform ones walk a table of 1001 samples at an even speed along the curve's length. Plain
// moves write the direction of motion; uniform ones do not.

#include <memory>
#include <vector>

#include "actions/move_action.h"
#include "script/compiler/script_compiler.h"

inline constexpr int kKindMoveBezierAction = 40005;
inline constexpr int kKindMoveHermiteAction = 40006;
inline constexpr int kKindMoveBSplineAction = 40007;

enum class ECurve { kHermite, kBezier, kBSpline };

class CCurveMoveAction : public CMoveActionBase {
 public:
  // The points as the command lists them (at least one segment's worth: the compiler checks).
  CCurveMoveAction(ECurve curve, bool uniform, unsigned timeMs,
                   const std::vector<CListPoint>& points, bool relative, EaseFunction ease);

  std::unique_ptr<CInstructionRoot> Clone() const override { return CloneAction(); }
  int GetKind() const override;
  std::unique_ptr<CAction> CloneAction() const override {
    return std::make_unique<CCurveMoveAction>(*this);
  }
  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;
  bool IsRunning() const override { return m_tween.IsRunning(); }
  unsigned GetRestTime() const override { return m_tween.GetRemaining(); }

 private:
  struct CSample {
    double x;
    double y;
  };
  // The point of the curve at progress p (0..1) and its derivative, without the base.
  void Evaluate(double p, CSample& point, CSample& derivative) const;

  ECurve m_curve;
  bool m_uniform;
  std::vector<CListPoint> m_points;
  bool m_relative;
  int m_segments;
  CTween m_tween;
  double m_baseX = 0.0;
  double m_baseY = 0.0;
  std::vector<CSample> m_samples;
  double m_length = 0.0;
  double m_walked = 0.0;
  int m_index = 0;
};

// MoveHermite, MoveBezier, MoveBSpline: "to", "time", "step", "points", "relative", "uniform".
void CompileMoveHermiteCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block);
void CompileMoveBezierCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block);
void CompileMoveBSplineCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block);
