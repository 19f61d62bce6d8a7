/*
 * Tweens a 3D decor's position, rotation or scale, places its pivot, and compiles the script
 * commands for the tweens. A compile function reads the keywords into locals and, unless the call
 * is deferred, appends one action that holds the targets. When that action begins, the shared
 * tween reads the decor's current vector and asks the subclass's EndFrom for the end; the steps
 * then write eased values between the two. The end cannot be worked out at compile time, because
 * relative and "Intact" targets depend on where the decor stands at that moment, so Begin has to
 * come before Step. The pivot alignment has no course in time and does its work in a single
 * Execute.
 */
#include "actions/actions3d.h"

#include <string>

#include "foundation/math2d.h"
#include "scene3d/node3d_decor.h"
#include "script/compiler/code_block.h"
#include "script/compiler/keyword_parameters.h"
#include "script/compiler/script_compiler.h"
#include "script/values/script_errors.h"

namespace {

// Move3D's refusal of a target per axis.
constexpr int kMove3DFileId = 20146;
// Each axis reports a line of its own, so the error tells which of the three targets was wrong.
constexpr int kLineMoveX = 75;
constexpr int kLineMoveY = 84;
constexpr int kLineMoveZ = 93;
// The alignment's refusals: a word, then a kind, per direction.
constexpr int kAlignFileId = 20157;
constexpr int kLineAlignXWord = 71;
constexpr int kLineAlignXKind = 78;
constexpr int kLineAlignYWord = 107;
constexpr int kLineAlignYKind = 114;

// Shared by the pivot percents and the Zoom3D keywords: 150 percent becomes the factor 1.5.
constexpr double kFactorPerPercent = 0.01;

// The cast is unchecked, so it relies on Is3DNode being true for C3DNode decors alone. Callers
// must expect null and leave such a decor untouched.
C3DNode* As3DNode(CDecor& decor) {
  return decor.Is3DNode() ? static_cast<C3DNode*>(&decor) : nullptr;
}

// Works out one axis of a move. The base is 0 for an absolute move and the start for a relative
// one: with start 10 and target 5 the end is 5 or 15. "Intact" returns the start itself, not base
// plus something, so it holds the axis still in both modes. The compile function does not check
// the kinds, so a wrong target is reported only when the action begins.
double MoveEnd(const CVariant& target, double start, double base, int line) {
  switch (target.GetKind()) {
    case kKindInt: return base + target.GetInt();
    case kKindFloat: return base + target.GetFloat();
    case kKindString:
      if (target.GetString() == kIntactWord) return start;
      // Another word leaves the switch and ends in the same error as a kind that is not accepted.
      break;
    default: break;
  }
  RaiseScriptInternalError(kMove3DFileId, line);
}

// One pivot coordinate from an alignment value over the box [low, high].
struct SAlignWords {
  const char* low;
  const char* centre;
  const char* high;
  // Reported for a string that is none of the accepted words; kindLine is for a value that is
  // neither a number, a percent nor a string.
  int wordLine;
  int kindLine;
};

// Numbers are taken as pivot coordinates as they stand, while percents and words are measured on
// the box. With a box from -50 to 150, 25 percent gives -50 + 25 * 200 * 0.01 = 0, and the centre
// word gives 50. The box need not start at 0, which is why low is added.
double AlignedPivot(const CVariant& value, double low, double high, double current,
                    const SAlignWords& words) {
  switch (value.GetKind()) {
    case kKindInt: return value.GetInt();
    case kKindFloat: return value.GetFloat();
    case kKindPercent: return low + value.GetPercent() * (high - low) * kFactorPerPercent;
    case kKindString: {
      const std::string& word = value.GetString();
      if (word == words.centre) return (low + high) / 2;
      if (word == words.low) return low;
      if (word == words.high) return high;
      if (word == kIntactWord) return current;
      RaiseScriptInternalError(kAlignFileId, words.wordLine);
    }
    default: RaiseScriptInternalError(kAlignFileId, words.kindLine);
  }
}

constexpr SAlignWords kHorizontalWords = {"Left", "Center", "Right", kLineAlignXWord,
                                          kLineAlignXKind};
constexpr SAlignWords kVerticalWords = {"Top", "Middle", "Bottom", kLineAlignYWord,
                                        kLineAlignYKind};

CVector3 Plus(const CVector3& a, const CVector3& b) {
  return CVector3(a.x + b.x, a.y + b.y, a.z + b.z);
}

}  // namespace

// A null ease falls back to linear, so a caller may pass none.
C3DTweenAction::C3DTweenAction(unsigned timeMs, EaseFunction ease, EVector vector)
    : m_tween(timeMs, ease != nullptr ? ease : easing::Linear, 1), m_vector(vector) {}

// Start and end are fixed here once; if something else changes the vector during the tween, the
// next step overwrites it.
bool C3DTweenAction::Begin(CDecor& decor) {
  C3DNode* node = As3DNode(decor);
  if (node == nullptr) return true;
  switch (m_vector) {
    case kPosition: m_start = node->GetPosition(); break;
    case kRotation: m_start = node->GetRotation(); break;
    case kScale: m_start = node->GetScale(); break;
  }
  // For a move this can raise the error of a bad target, before anything has been written to the
  // decor.
  m_end = EndFrom(m_start);
  return true;
}

void C3DTweenAction::Step(CDecor& decor, unsigned elapsedMs) {
  // Advanced before the decor is looked at, so that on a decor that is not 3D the action still
  // runs out its time; IsRunning and GetRestTime read this tween.
  m_tween.Advance(elapsedMs);
  C3DNode* node = As3DNode(decor);
  if (node == nullptr) return;
  const CTweenPoint point = m_tween.GetPoint();
  // One tween point serves the three axes, so they stay in step and arrive together.
  const CVector3 value(point.Between(m_start.x, m_end.x), point.Between(m_start.y, m_end.y),
                       point.Between(m_start.z, m_end.z));
  switch (m_vector) {
    case kPosition: node->SetPosition(value); break;
    case kRotation: node->SetRotation(value); break;
    case kScale: node->SetScale(value); break;
  }
}

CMove3DAction::CMove3DAction(unsigned timeMs, const CVariant& x, const CVariant& y,
                             const CVariant& z, bool relative, EaseFunction ease)
    : C3DTweenAction(timeMs, ease, kPosition), m_x(x), m_y(y), m_z(z), m_relative(relative) {}

CVector3 CMove3DAction::EndFrom(const CVector3& start) const {
  // The zero vector makes an absolute target its own end. The start is still passed to MoveEnd
  // separately, since "Intact" needs it in absolute moves too.
  const CVector3 base = m_relative ? start : CVector3();
  return CVector3(MoveEnd(m_x, start.x, base.x, kLineMoveX),
                  MoveEnd(m_y, start.y, base.y, kLineMoveY),
                  MoveEnd(m_z, start.z, base.z, kLineMoveZ));
}

C3DTargetTweenAction::C3DTargetTweenAction(unsigned timeMs, EaseFunction ease, EVector vector,
                                           const CVector3& target, bool relative)
    : C3DTweenAction(timeMs, ease, vector), m_target(target), m_relative(relative) {}

CVector3 C3DTargetTweenAction::EndFrom(const CVector3& start) const {
  // Relative targets are added for scales as well, not multiplied: a start scale of 1.5 with a
  // target of 0.5 ends at 2.0.
  return m_relative ? Plus(m_target, start) : m_target;
}

// Degrees become radians once, here, so that the target has the unit of the node's rotation when
// EndFrom adds the two: 180 degrees is kept as about 3.1416.
CRotate3DAction::CRotate3DAction(unsigned timeMs, double rxDegrees, double ryDegrees,
                                 double rzDegrees, bool relative, EaseFunction ease)
    : CRotate3DActionBase(timeMs, ease, kRotation,
                          CVector3(rxDegrees * kRadiansPerDegree, ryDegrees * kRadiansPerDegree,
                                   rzDegrees * kRadiansPerDegree),
                          relative) {}

CZoom3DAction::CZoom3DAction(unsigned timeMs, double sx, double sy, double sz, bool relative,
                             EaseFunction ease)
    : C3DTargetTweenAction(timeMs, ease, kScale, CVector3(sx, sy, sz), relative) {}

CAlign3DImageInstruction::CAlign3DImageInstruction(const CVariant& horizontal,
                                                   const CVariant& vertical, bool save)
    : m_horizontal(horizontal), m_vertical(vertical), m_save(save) {}

// The old pivot is read before the new one is set, because both "Intact" and the saved position
// need it. The pivot's z is carried over unchanged.
void CAlign3DImageInstruction::Execute(CDecor& decor) {
  C3DNode* node = As3DNode(decor);
  if (node == nullptr) return;
  CVector3 low, high;
  node->GetLocalBounds(low, high);
  const CVector3 old = node->GetPivot();
  const CVector3 pivot(AlignedPivot(m_horizontal, low.x, high.x, old.x, kHorizontalWords),
                       AlignedPivot(m_vertical, low.y, high.y, old.y, kVerticalWords), old.z);
  // With an old pivot x of 0, a new one of 50 and a position x of 100, the decor moves to 150. The
  // z difference is 0, so the depth stays.
  if (m_save) node->SetPosition(Plus(node->GetPosition(), pivot - old));
  node->SetPivot(pivot);
}

void CompileMove3DCommand(CScriptCompiler& compiler, CCommandInterface& command,
                          CCodeBlock& block) {
  std::string to;
  int time = 0;
  EaseFunction ease = easing::Linear;
  // An axis the script leaves out keeps its place, as the default is the word and not 0, which
  // would send an absolute move to the origin.
  CVariant x = MakeStringVariant(kIntactWord);
  CVariant y = MakeStringVariant(kIntactWord);
  CVariant z = MakeStringVariant(kIntactWord);
  bool relative = false;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                            {"time", &time},
                                            {"step", &ease},
                                            {"x", &x},
                                            {"y", &y},
                                            {"z", &z},
                                            {"relative", &relative}});
  // The keywords of a deferred call have been parsed by now, but no action is added for it.
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(
      to, std::make_unique<CMove3DAction>(static_cast<unsigned>(time), x, y, z, relative, ease));
}

void CompileZoom3DCommand(CScriptCompiler& compiler, CCommandInterface& command,
                          CCodeBlock& block) {
  std::string to;
  int time = 0;
  EaseFunction ease = easing::Linear;
  // Kept in percent while parsing; the division by 100 happens when the action is built, as
  // CZoom3DAction takes factors.
  float sx = 100, sy = 100, sz = 100;
  bool relative = false;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                            {"time", &time},
                                            {"step", &ease},
                                            CKeywordParameter::Percent("sx", &sx),
                                            CKeywordParameter::Percent("sy", &sy),
                                            CKeywordParameter::Percent("sz", &sz),
                                            {"relative", &relative}});
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(to, std::make_unique<CZoom3DAction>(
                               static_cast<unsigned>(time), sx * kFactorPerPercent,
                               sy * kFactorPerPercent, sz * kFactorPerPercent, relative, ease));
}

void CompileRotate3DCommand(CScriptCompiler& compiler, CCommandInterface& command,
                            CCodeBlock& block) {
  std::string to;
  int time = 0;
  EaseFunction ease = easing::Linear;
  // With the default of 0, an axis left out turns back to 0 in an absolute rotation and stays as
  // it is in a relative one.
  float rx = 0, ry = 0, rz = 0;
  bool relative = false;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                            {"time", &time},
                                            {"step", &ease},
                                            {"rx", &rx},
                                            {"ry", &ry},
                                            {"rz", &rz},
                                            {"relative", &relative}});
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(to, std::make_unique<CRotate3DAction>(static_cast<unsigned>(time), rx, ry,
                                                             rz, relative, ease));
}
