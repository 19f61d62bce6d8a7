/*
 * Compiles the curve commands into move actions and drives a decor along the curve they hold. The
 * constructor stores the entries and the segment count, Begin fixes the base, and each Step
 * advances the tween and sets a position. Both motions get their points from Evaluate: the plain
 * one at every step, the uniform one only in Begin, where it fills the table its steps walk. Begin
 * must therefore run before the first Step.
 */
#include "actions/curve_actions.h"

#include <cmath>
#include <string>

#include "decor/core/decor.h"
#include "foundation/math2d.h"
#include "script/compiler/code_block.h"
#include "script/compiler/keyword_parameters.h"

namespace {

// Begin turns sample k into progress as k * 0.001, so this count and that factor must change
// together.
constexpr int kSampleSteps = 1000;

// A B-spline's list: the first point three times, the others, the last three times more.
std::vector<CListPoint> SplineEntries(const std::vector<CListPoint>& points) {
  // Needs at least one point, since front() and back() are read. Points A, B, C become A A A B C C
  // C C, so n points give n + 5 entries and the first segment starts exactly on A.
  std::vector<CListPoint> entries(2, points.front());
  entries.insert(entries.end(), points.begin(), points.end());
  entries.insert(entries.end(), 3, points.back());
  return entries;
}

// Neighbouring segments share their joint: 4 Hermite entries give 1 segment and 6 give 2, 4 Bezier
// entries give 1 and 7 give 2. Eight B-spline entries give 4 although five groups of four fit; the
// fifth group is the last point four times, which Evaluate reads at p = 1.
int SegmentCount(ECurve curve, int entries) {
  switch (curve) {
    case ECurve::kHermite: return (entries - 2) / 2;
    case ECurve::kBezier: return (entries - 1) / 3;
    case ECurve::kBSpline: return entries - 5 + 1;
  }
  return 0;
}

using CCommandReader = void (CScriptCompiler::*)(const std::string&, std::vector<CListPoint>&);

// Builds the plain or the uniform class of the curve.
template <class Plain, class Uniform>
void CompileCurveCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block,
                         CCommandReader reader) {
  std::string to;
  int time = 0;
  EaseFunction ease = easing::Linear;
  std::string points;
  bool relative = false;
  bool uniform = false;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                            {"time", &time},
                                            {"step", &ease},
                                            {"points", &points},
                                            {"relative", &relative},
                                            {"uniform", &uniform}});
  // A deferred command appends nothing, and its points string never reaches the reader.
  if (compiler.IsDeferred()) return;
  std::vector<CListPoint> list;
  (compiler.*reader)(points, list);
  const auto timeMs = static_cast<unsigned>(time);
  if (uniform) {
    block.AppendLabelled(to, std::make_unique<Uniform>(timeMs, list, relative, ease));
  } else {
    block.AppendLabelled(to, std::make_unique<Plain>(timeMs, list, relative, ease));
  }
}

}  // namespace

// m_segments counts m_points after the B-spline padding, so m_points must stay declared before it:
// members are initialised in declaration order.
CCurveMoveBase::CCurveMoveBase(ECurve curve, unsigned timeMs, const std::vector<CListPoint>& points,
                               bool relative, EaseFunction ease)
    : m_tween(timeMs, ease, 1),
      m_curve(curve),
      m_points(curve == ECurve::kBSpline ? SplineEntries(points) : points),
      m_relative(relative),
      m_segments(SegmentCount(curve, static_cast<int>(m_points.size()))) {}

// Clears the base first, so an absolute move adds nothing even when the action begins again.
void CCurveMoveBase::TakeBase(CDecor& decor) {
  m_baseX = m_baseY = 0.0;
  if (m_relative) decor.GetPosition(m_baseX, m_baseY);
}

// With 3 segments p = 0.5 gives s = 1.5, that is segment 1 at t = 0.5; a Hermite curve then reads
// entries 2 to 5, a Bezier curve 3 to 6. p must not exceed 1, because a B-spline's group at k =
// m_segments is the last one m_points holds. The derivative is taken by t, not by p, which is
// enough for a direction.
void CCurveMoveBase::Evaluate(double p, CSample& point, CSample& derivative) const {
  const double s = p * m_segments;
  int k = static_cast<int>(s);
  // Hermite and Bezier end on their last segment; the B-spline's repeated last entries make
  // the segment past the end its last point.
  if (m_curve != ECurve::kBSpline && k >= m_segments) k = m_segments - 1;
  const double t = s - k;
  const int first = m_curve == ECurve::kHermite ? 2 * k : m_curve == ECurve::kBezier ? 3 * k : k;
  double w[4];   // the weights of the four entries
  double dw[4];  // their derivatives
  const double t2 = t * t, t3 = t2 * t, u = 1.0 - t;
  switch (m_curve) {
    case ECurve::kHermite:
      // Entries: point, tangent, next point, next tangent.
      w[0] = 2 * t3 - 3 * t2 + 1, w[1] = t3 - 2 * t2 + t, w[2] = 3 * t2 - 2 * t3, w[3] = t3 - t2;
      dw[0] = 6 * t2 - 6 * t, dw[1] = 3 * t2 - 4 * t + 1, dw[2] = 6 * t - 6 * t2,
      dw[3] = 3 * t2 - 2 * t;
      break;
    case ECurve::kBezier:
      w[0] = u * u * u, w[1] = 3 * t * u * u, w[2] = 3 * t2 * u, w[3] = t3;
      dw[0] = -3 * u * u, dw[1] = 3 * u * u - 6 * t * u, dw[2] = 6 * t * u - 3 * t2, dw[3] = 3 * t2;
      break;
    case ECurve::kBSpline:
      w[0] = u * u * u / 6, w[1] = (3 * t3 - 6 * t2 + 4) / 6,
      w[2] = (-3 * t3 + 3 * t2 + 3 * t + 1) / 6, w[3] = t3 / 6;
      dw[0] = -u * u / 2, dw[1] = (9 * t2 - 12 * t) / 6, dw[2] = (-9 * t2 + 6 * t + 3) / 6,
      dw[3] = t2 / 2;
      break;
  }
  point = {m_baseX, m_baseY};
  derivative = {0.0, 0.0};
  for (int i = 0; i < 4; ++i) {
    const CListPoint& entry = m_points[first + i];
    point.x += w[i] * entry.x, point.y += w[i] * entry.y;
    derivative.x += dw[i] * entry.x, derivative.y += dw[i] * entry.y;
  }
}

bool CPlainCurveMove::Begin(CDecor& decor) {
  TakeBase(decor);
  return true;
}

void CPlainCurveMove::Step(CDecor& decor, unsigned elapsedMs) {
  m_tween.Advance(elapsedMs);
  CSample point, derivative;
  Evaluate(m_tween.GetProgress(), point, derivative);
  decor.SetPosition(point.x, point.y);
  // The y part is negated because y grows down the screen: a derivative of (0, 5) gives -90. Where
  // the curve stands still, as at a B-spline's end, there is no direction and the last one stays.
  if (std::fabs(derivative.x) >= kGeometryEpsilon || std::fabs(derivative.y) >= kGeometryEpsilon)
    decor.SetMoveDirection(std::atan2(-derivative.y, derivative.x) * kDegreesPerRadian);
}

// The base must be taken before the loop, which moves the decor itself from sample to sample.
bool CUniformCurveMove::Begin(CDecor& decor) {
  TakeBase(decor);
  m_length = m_walked = 0.0;
  m_index = 0;
  m_samples.assign(kSampleSteps + 1, CSample{});
  CSample derivative;
  for (int k = 0; k <= kSampleSteps; ++k) {
    CSample& sample = m_samples[k];
    Evaluate(k * 0.001, sample, derivative);
    decor.SetPosition(sample.x, sample.y);
    if (k > 0) m_length += std::hypot(sample.x - m_samples[k - 1].x, sample.y - m_samples[k - 1].y);
  }
  return true;
}

void CUniformCurveMove::Step(CDecor& decor, unsigned elapsedMs) {
  m_tween.Advance(elapsedMs);
  const double goal = m_tween.GetProgress() * m_length;
  // m_index and m_walked carry over between steps, so the walk resumes where it stopped and never
  // goes back, even if the progress falls.
  while (m_index < kSampleSteps) {
    const CSample& here = m_samples[m_index];
    const CSample& next = m_samples[m_index + 1];
    const double m = std::hypot(next.x - here.x, next.y - here.y);
    // With a length of 200 and progress 0.25 the goal is 50, and the decor stays on the last
    // sample not beyond it. Equality moves on, so at progress 1 the walk, summing the same
    // distances in the same order as Begin, ends on the last sample; a curve of length zero goes
    // there at once.
    if (goal < m_walked + m) break;
    ++m_index;
    m_walked += m;
  }
  decor.SetPosition(m_samples[m_index].x, m_samples[m_index].y);
}

void CompileMoveHermiteCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block) {
  CompileCurveCommand<CMoveHermiteAction, CMoveHermiteUniformAction>(
      compiler, command, block, &CScriptCompiler::ParseHermitePoints);
}

void CompileMoveBezierCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block) {
  CompileCurveCommand<CMoveBezierAction, CMoveBezierUniformAction>(
      compiler, command, block, &CScriptCompiler::ParseBezierPoints);
}

void CompileMoveBSplineCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block) {
  CompileCurveCommand<CMoveBSplineAction, CMoveBSplineUniformAction>(
      compiler, command, block, &CScriptCompiler::ParseSplinePoints);
}
