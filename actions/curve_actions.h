#pragma once
// The curve moves: a decor follows a cubic curve through a list of integer points, a Hermite
// curve (points with tangents), a Bezier curve (end points with two control points between) or
// a uniform cubic B-spline. The plain moves give every segment the same share of the time; the
// uniform ones walk a table of 1001 samples at an even speed along the curve's length. Plain
// moves write the direction of motion; uniform ones do not. Each curve has a plain and a
// uniform class; the command's "uniform" keyword picks one.

#include <memory>
#include <vector>

#include "actions/move_action.h"
#include "script/compiler/script_compiler.h"

inline constexpr int kKindMoveBezierAction = 40005;
inline constexpr int kKindMoveHermiteAction = 40006;
inline constexpr int kKindMoveBSplineAction = 40007;

enum class ECurve { kHermite, kBezier, kBSpline };

// What every curve move holds: the curve's entries and segment count, the tween and the base
// added to every point of the curve.
class CCurveMoveBase : public CMoveActionBase {
 public:
  std::unique_ptr<CInstructionRoot> Clone() const override { return CloneAction(); }
  bool IsRunning() const override { return m_tween.IsRunning(); }
  unsigned GetRestTime() const override { return m_tween.GetRemaining(); }

 protected:
  // The points as the command lists them (at least one segment's worth: the compiler checks).
  CCurveMoveBase(ECurve curve, unsigned timeMs, const std::vector<CListPoint>& points,
                 bool relative, EaseFunction ease);

  struct CSample {
    double x;
    double y;
  };
  // The base: the decor's position when the move is relative, else (0, 0).
  void TakeBase(CDecor& decor);
  // The point of the curve at progress p (0..1) plus the base, and the curve's derivative.
  void Evaluate(double p, CSample& point, CSample& derivative) const;

  CTween m_tween;

 private:
  ECurve m_curve;
  std::vector<CListPoint> m_points;
  bool m_relative;
  int m_segments;
  double m_baseX = 0.0;
  double m_baseY = 0.0;
};

// Every segment takes the same share of the time; the decor faces the direction of motion.
class CPlainCurveMove : public CCurveMoveBase {
 public:
  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;

 protected:
  using CCurveMoveBase::CCurveMoveBase;
};

// An even speed along the curve's length: Begin samples the curve 1001 times, each step walks
// the table forward and puts the decor on the sample reached. The direction stays as it is.
class CUniformCurveMove : public CCurveMoveBase {
 public:
  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;

 protected:
  using CCurveMoveBase::CCurveMoveBase;

 private:
  std::vector<CSample> m_samples;
  double m_length = 0.0;
  double m_walked = 0.0;
  int m_index = 0;
};

// One curve move class per curve and motion, each with the kind of its command.
template <class Motion, ECurve Curve, int Kind>
class CCurveMove final : public Motion {
 public:
  CCurveMove(unsigned timeMs, const std::vector<CListPoint>& points, bool relative,
             EaseFunction ease)
      : Motion(Curve, timeMs, points, relative, ease) {}
  int GetKind() const override { return Kind; }
  std::unique_ptr<CAction> CloneAction() const override {
    return std::make_unique<CCurveMove>(*this);
  }
};

using CMoveHermiteAction = CCurveMove<CPlainCurveMove, ECurve::kHermite, kKindMoveHermiteAction>;
using CMoveHermiteUniformAction =
    CCurveMove<CUniformCurveMove, ECurve::kHermite, kKindMoveHermiteAction>;
using CMoveBezierAction = CCurveMove<CPlainCurveMove, ECurve::kBezier, kKindMoveBezierAction>;
using CMoveBezierUniformAction =
    CCurveMove<CUniformCurveMove, ECurve::kBezier, kKindMoveBezierAction>;
using CMoveBSplineAction = CCurveMove<CPlainCurveMove, ECurve::kBSpline, kKindMoveBSplineAction>;
using CMoveBSplineUniformAction =
    CCurveMove<CUniformCurveMove, ECurve::kBSpline, kKindMoveBSplineAction>;

// MoveHermite, MoveBezier, MoveBSpline: "to", "time", "step", "points", "relative", "uniform".
void CompileMoveHermiteCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block);
void CompileMoveBezierCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block);
void CompileMoveBSplineCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block);
