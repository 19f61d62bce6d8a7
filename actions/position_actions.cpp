/*
 * Moves or turns a decor a little on each step: by jitter, by pursuit, or by following its own
 * direction of motion. Elapsed milliseconds gather in m_accumulated until an interval or tick is
 * due, and the remainder carries over to the next step. Begin must run first, since it resets that
 * counter and, for the shake, stores the centre. The Compile functions read the keywords over
 * their defaults, append nothing for a deferred call, and otherwise append one action labelled
 * with "to".
 */
#include "actions/position_actions.h"

#include <algorithm>
#include <cmath>

#include "actions/action_commands.h"
#include "decor/core/action.h"
#include "decor/core/decor.h"
#include "decor/core/decor_path.h"
#include "foundation/math2d.h"
#include "foundation/random.h"
#include "script/compiler/code_block.h"
#include "script/compiler/keyword_parameters.h"
#include "script/compiler/script_compiler.h"
#include "script/values/script_errors.h"

namespace {

constexpr int kMoveShakeFileId = 20230;
constexpr int kLineInterval = 16;
constexpr int kLineWidthBegin = 17;
constexpr int kLineWidthEnd = 18;
constexpr int kLineHeightBegin = 19;
constexpr int kLineHeightEnd = 20;
// The commands' own refusals.
constexpr int kLineMoveShakeRelative = 150;
constexpr int kLineDirectiveSpeedWord = 170;
constexpr int kLineDirectiveSpeedKind = 174;

// A redraw is tried at most this many times while it repeats the previous offset.
constexpr int kDraws = 10;
constexpr unsigned kHomingTickMs = 16;
constexpr unsigned kDirectiveStepMs = 10;
// The jump of speed per pixel of distance to the followed decor.
constexpr double kHomingPull = 0.02;
// Turns the commands' per-second numbers into per-tick ones: a speed of 120 becomes 2 pixels per
// tick.
constexpr double kTicksPerSecond = 60.0;

// An integer in 0 .. n - 1 (n at least 1) from the C-runtime-style generator.
int Rand(int n) { return CrtRand() % n; }

// A new offset, low + rand(n), drawn again while it repeats the previous one.
int DrawOffset(int n, int low, int previous) {
  // With n = 5 and low = -2 the result lies in -2 .. 2. Up to nine redraws follow the first draw;
  // the cap also ends the loop when n is 1 and no other value exists.
  int offset = Rand(n) + low;
  for (int draw = 1; draw < kDraws && offset == previous; ++draw) offset = Rand(n) + low;
  return offset;
}

// Brings an angle in degrees into 0 .. 360 by whole turns.
double WrapDegrees(double degrees) {
  while (degrees < 0.0) degrees += 360.0;
  while (degrees >= 360.0) degrees -= 360.0;
  return degrees;
}

}  // namespace

CMoveShakeAction::CMoveShakeAction(unsigned timeMs, const CVariant& x, const CVariant& y,
                                   bool relativeX, bool relativeY, int widthBegin, int widthEnd,
                                   int heightBegin, int heightEnd, int interval, bool save,
                                   EaseFunction ease)
    : CMoveAction(timeMs, x, y, relativeX, relativeY, 1, false, ease),
      m_interval(interval),
      m_save(save),
      m_widthBegin(widthBegin),
      m_heightBegin(heightBegin),
      m_widthEnd(widthEnd),
      m_heightEnd(heightEnd) {
  // Step takes the elapsed time modulo the interval, so zero would divide by zero.
  if (interval <= 0) RaiseScriptInternalError(kMoveShakeFileId, kLineInterval);
  // DrawOffset gets a count of 2 * range + 1, which must be at least 1; hence no negative ends.
  if (widthBegin < 0) RaiseScriptInternalError(kMoveShakeFileId, kLineWidthBegin);
  if (widthEnd < 0) RaiseScriptInternalError(kMoveShakeFileId, kLineWidthEnd);
  if (heightBegin < 0) RaiseScriptInternalError(kMoveShakeFileId, kLineHeightBegin);
  if (heightEnd < 0) RaiseScriptInternalError(kMoveShakeFileId, kLineHeightEnd);
}

bool CMoveShakeAction::Begin(CDecor& decor) {
  // A full interval is stored, so the first step draws at once: with 50 and a step of 16 ms the
  // sum is 66, which leaves 16.
  m_accumulated = static_cast<unsigned>(m_interval);
  m_offsetX = 0;
  m_offsetY = 0;
  return CMoveAction::Begin(decor);
}

void CMoveShakeAction::Step(CDecor& decor, unsigned elapsedMs) {
  CMoveAction::Step(decor, elapsedMs);
  if (!IsRunning()) return;  // the end stands exactly on the target
  m_accumulated += elapsedMs;
  const unsigned interval = static_cast<unsigned>(m_interval);
  if (m_accumulated >= interval) {
    // Drops whole intervals and keeps the rest: 130 ms at an interval of 50 gives one draw, not
    // two, and carries 30 over.
    m_accumulated %= interval;
    // The ranges follow the tween's progress. A range of 3 picks from -3 .. 3; a range of 0 takes
    // no number from the generator.
    const int rangeX = GetTween().InterpolateInt(m_widthBegin, m_widthEnd);
    const int rangeY = GetTween().InterpolateInt(m_heightBegin, m_heightEnd);
    m_offsetX = rangeX == 0 ? 0 : DrawOffset(2 * rangeX + 1, -rangeX, m_offsetX);
    m_offsetY = rangeY == 0 ? 0 : DrawOffset(2 * rangeY + 1, -rangeY, m_offsetY);
  }
  double x = 0.0;
  double y = 0.0;
  decor.GetPosition(x, y);
  // Applied on every step, so the last offsets hold until the next draw.
  decor.SetPosition(x + m_offsetX, y + m_offsetY);
}

void CMoveShakeAction::End(CDecor& decor) {
  // A base step of 0 ms replaces the jittered position without advancing the time; the class name
  // in the call keeps this class's Step from adding jitter again.
  if (m_save) CMoveAction::Step(decor, 0);
  CMoveAction::End(decor);
}

// Unusable values are raised to the nearest usable one, which keeps the modulo in Step and the
// counts for DrawOffset at 1 or more.
CShakeAction::CShakeAction(int rangeX, int rangeY, int interval)
    : m_rangeX(std::max(rangeX, 0)),
      m_rangeY(std::max(rangeY, 0)),
      m_interval(std::max(interval, 1)) {}

bool CShakeAction::Begin(CDecor& decor) {
  decor.GetPosition(m_savedX, m_savedY);
  m_accumulated = static_cast<unsigned>(m_interval);
  m_offsetX = 0;
  m_offsetY = 0;
  return true;
}

void CShakeAction::Step(CDecor& decor, unsigned elapsedMs) {
  m_accumulated += elapsedMs;
  const unsigned interval = static_cast<unsigned>(m_interval);
  if (m_accumulated >= interval) {
    m_accumulated %= interval;
    // Halving rounds down, so an odd range leans to the positive side: 10 gives -5 .. 5, but 5
    // gives -2 .. 3. A range of 0 can only repeat 0, yet still uses up ten draws.
    m_offsetX = DrawOffset(m_rangeX + 1, -(m_rangeX / 2), m_offsetX);
    m_offsetY = DrawOffset(m_rangeY + 1, -(m_rangeY / 2), m_offsetY);
  }
  // Measured from the saved centre, not the present position, so the offsets do not add up over
  // time.
  decor.SetPosition(m_savedX + m_offsetX, m_savedY + m_offsetY);
}

void CShakeAction::End(CDecor& decor) {
  decor.SetPosition(m_savedX, m_savedY);
  CMoveActionBase::End(decor);
}

CMoveHomingAction::CMoveHomingAction(const std::string& path, double speed, double heading,
                                     double turn)
    : m_path(path), m_speed(speed), m_heading(heading), m_turn(turn) {}

bool CMoveHomingAction::Begin(CDecor&) {
  m_accumulated = 0;
  return true;
}

void CMoveHomingAction::Step(CDecor& decor, unsigned elapsedMs) {
  m_accumulated += elapsedMs;
  // Strictly greater: 40 ms runs two ticks and leaves 8, while exactly 16 ms waits for the next
  // step.
  while (m_accumulated > kHomingTickMs) {
    m_accumulated -= kHomingTickMs;
    // Looked up afresh on each tick, so no pointer to the followed decor is kept between ticks.
    CDecor* root = ResolveTargetDecor(&decor, 2);
    CDecor* followed = root != nullptr ? root->FindByPath(m_path) : nullptr;
    if (followed == nullptr) return;
    double x = 0.0, y = 0.0, targetX = 0.0, targetY = 0.0;
    decor.GetPosition(x, y);
    followed->GetPosition(targetX, targetY);
    const double dx = targetX - x;
    const double dy = targetY - y;
    // The bearing is relative to the heading: below 180, turning towards the followed decor means
    // a growing angle. Heading 350 and a direction of 10 give -340, wrapped to 20, so the heading
    // grows. The whole turn is made even when it already points there.
    const double bearing = WrapDegrees(std::atan2(dy, dx) * kDegreesPerRadian - m_heading);
    m_heading = WrapDegrees(bearing < 180.0 ? m_heading + m_turn : m_heading - m_turn);
    // At a distance of 100 the factor is 1 + 0.02 * 100 = 3. It never falls below 1, so the decor
    // does not slow to a stop on reaching the other.
    const double speed = (1.0 + kHomingPull * std::hypot(dx, dy)) * m_speed;
    decor.SetPosition(x + speed * std::cos(m_heading * kRadiansPerDegree),
                      y + speed * std::sin(m_heading * kRadiansPerDegree));
  }
}

// The speed counts in degrees per second: 90 becomes a turn of 0.9 degrees for each 10 ms.
CRotateDirectiveAction::CRotateDirectiveAction(double offset, bool instant, double speed)
    : m_instant(instant), m_offset(offset), m_turn(speed * 0.01) {}

bool CRotateDirectiveAction::Begin(CDecor&) {
  m_accumulated = 0;
  return true;
}

void CRotateDirectiveAction::Step(CDecor& decor, unsigned elapsedMs) {
  const double target = decor.GetMoveDirection() + m_offset;
  if (m_instant) {
    decor.SetAngle(target);
    return;
  }
  // With next to no turn the angle is left alone and no time is gathered.
  if (std::fabs(m_turn) < kGeometryEpsilon) return;
  double current = decor.GetAngle();
  m_accumulated += elapsedMs;
  while (m_accumulated > kDirectiveStepMs) {
    m_accumulated -= kDirectiveStepMs;
    // The inner fmod may be negative, so a whole turn is added and folded off again. Target 10 and
    // angle 350 give -340, then 20: a forward turn.
    const double d = std::fmod(std::fmod(target - current, 360.0) + 360.0, 360.0);
    // A small gap on the far side shows as nearly 360, so both ends are tested. Snapping keeps the
    // angle from swinging back and forth across the target.
    if (d <= m_turn || d >= 360.0 - m_turn) {
      current = target;
    } else {
      current += d > 180.0 ? -m_turn : m_turn;
    }
  }
  decor.SetAngle(current);
}

void CompileMoveShakeCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block) {
  std::string to;
  int time = 0;
  EaseFunction ease = easing::Linear;
  CVariant x = MakeStringVariant(kIntactWord);
  CVariant y = MakeStringVariant(kIntactWord);
  int widthBegin = 0;
  int widthEnd = 0;
  int heightBegin = 0;
  int heightEnd = 0;
  int interval = 50;
  CVariant relative = MakeBoolVariant(false);
  bool save = false;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                            {"time", &time},
                                            {"step", &ease},
                                            {"x", &x},
                                            {"y", &y},
                                            {"w_begin", &widthBegin},
                                            {"w_end", &widthEnd},
                                            {"h_begin", &heightBegin},
                                            {"h_end", &heightEnd},
                                            {"interval", &interval},
                                            {"relative", &relative},
                                            {"save", &save}});
  bool relativeX = false;
  bool relativeY = false;
  // Split before the deferred check, so that a deferred call has this value checked too.
  SplitRelative(relative, "x", "y", kLineMoveShakeRelative, relativeX, relativeY);
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(to, std::make_unique<CMoveShakeAction>(
                               static_cast<unsigned>(time), x, y, relativeX, relativeY, widthBegin,
                               widthEnd, heightBegin, heightEnd, interval, save, ease));
}

void CompileShakeCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
  std::string to;
  int x = 0;
  int y = 0;
  int interval = 50;
  compiler.ParseKeywordParameters(
      command,
      {CKeywordParameter::DecorList("to", &to), {"x", &x}, {"y", &y}, {"interval", &interval}});
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(to, std::make_unique<CShakeAction>(x, y, interval));
}

void CompileMoveHomingCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block) {
  std::string to;
  std::string target;
  int speed = 1;
  int angle = 0;
  int angleSpeed = 1;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                            CKeywordParameter::DecorList("target", &target),
                                            {"speed", &speed},
                                            {"angle", &angle},
                                            {"angle_speed", &angleSpeed}});
  if (compiler.IsDeferred()) return;
  // The divisor is a double, so small whole speeds keep their fraction: 1 becomes about 0.0167 per
  // tick, not 0.
  block.AppendLabelled(to, std::make_unique<CMoveHomingAction>(target, speed / kTicksPerSecond,
                                                               static_cast<double>(angle),
                                                               angleSpeed / kTicksPerSecond));
}

void CompileRotateDirectiveCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                   CCodeBlock& block) {
  std::string to;
  float offset = 0.0f;
  CVariant speed = MakeStringVariant("Instant");
  compiler.ParseKeywordParameters(
      command, {CKeywordParameter::DecorList("to", &to), {"offset", &offset}, {"speed", &speed}});
  bool instant = false;
  double turn = 0.0;
  // Accepts the exact word "Instant" or a number, and refuses the rest. This stands before the
  // deferred check, so a deferred call is refused as well.
  switch (speed.GetKind()) {
    case kKindString:
      if (speed.GetString() != "Instant")
        RaiseScriptSyntaxError(kActionCommandsFileId, kLineDirectiveSpeedWord);
      instant = true;
      break;
    case kKindFloat: turn = speed.GetFloat(); break;
    case kKindInt: turn = speed.GetInt(); break;
    default: RaiseScriptSyntaxError(kActionCommandsFileId, kLineDirectiveSpeedKind);
  }
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(to, std::make_unique<CRotateDirectiveAction>(offset, instant, turn));
}
