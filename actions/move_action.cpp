/*
 * Works out where a decor's straight move starts and ends, then interpolates between the two
 * points over time. The compile function collects the command's keywords and appends a CMoveAction
 * under the "to" label. When the action begins on a decor, Begin measures the decor and its
 * reference once and stores start and end; Step then only advances the tween and writes a position
 * between them. Later changes of size, origin or reference therefore do not alter a running move.
 */
#include "actions/move_action.h"

#include <cmath>
#include <string>

#include "actions/action_commands.h"
#include "decor/core/decor.h"
#include "foundation/math2d.h"
#include "script/compiler/code_block.h"
#include "script/compiler/keyword_parameters.h"
#include "script/compiler/script_compiler.h"
#include "script/values/script_errors.h"

namespace {

constexpr int kMoveFileId = 20228;
// The codes of EndOf's internal errors, a separate pair per axis so that a report tells whether x
// or y failed, and whether through its word or its kind.
constexpr int kLineXWord = 191;
constexpr int kLineXKind = 195;
constexpr int kLineYWord = 222;
constexpr int kLineYKind = 226;
// The Move command's own refusals.
constexpr int kLineRelative = 118;

// The reference size without a reference decor: the screen.
constexpr double kScreenWidth = 800.0;
constexpr double kScreenHeight = 600.0;

// A position word: the end is reference x share + decor x own share + origin - reference
// origin, the same per axis.
struct CPositionWord {
  const char* horizontal;
  const char* vertical;
  double share;  // of the reference's extent
  double own;    // of the decor's extent
};
// With an 800 wide reference, both origins at 0 and a decor 200 wide, OutLeft gives -200, InLeft
// 0, Center 400 - 100 = 300, InRight 600 and OutRight 800. The On words put the decor's middle on
// the edge: -100 and 700.
constexpr CPositionWord kPositionWords[] = {
    {"OutLeft", "OutTop", 0.0, -1.0},    {"InLeft", "InTop", 0.0, 0.0},
    {"Center", "Middle", 0.5, -0.5},     {"InRight", "InBottom", 1.0, -1.0},
    {"OutRight", "OutBottom", 1.0, 0.0}, {"OnLeft", "OnTop", 0.0, -0.5},
    {"OnRight", "OnBottom", 1.0, -0.5},
};

// One axis of the move: what the end position is measured against.
struct CAxis {
  double start;
  double base;       // the start when relative, else 0
  double reference;  // the reference's extent
  double referenceOrigin;
  double origin;  // the decor's
  double extent;  // the decor's
};

// The base is added to numbers and percents only, so "relative" does not change what a position
// word means. With a start of 50 and a reference of 800, 25 percent gives 200, or 250 when
// relative.
double EndOf(const CVariant& target, const CAxis& axis, bool vertical) {
  switch (target.GetKind()) {
    case kKindInt: return axis.base + target.GetInt();
    case kKindFloat: return axis.base + target.GetFloat();
    case kKindPercent: return axis.base + target.GetPercent() * axis.reference * 0.01;
    case kKindString: {
      const std::string& word = target.GetString();
      if (word == kIntactWord) return axis.start;
      for (const CPositionWord& entry : kPositionWords) {
        // The words are matched per axis: "Center" as a y target finds no entry and ends in the
        // internal error below the loop.
        if (word == (vertical ? entry.vertical : entry.horizontal)) {
          return axis.reference * entry.share - axis.referenceOrigin + axis.origin +
                 axis.extent * entry.own;
        }
      }
      RaiseScriptInternalError(kMoveFileId, vertical ? kLineYWord : kLineXWord);
    }
    default: RaiseScriptInternalError(kMoveFileId, vertical ? kLineYKind : kLineXKind);
  }
}

// The nearest ancestor that hands its transform down, or null.
CDecor* FindReference(CDecor& decor) {
  // The search starts at the parent, so a decor is not its own reference even if it hands its
  // transform down.
  for (CDecor* ancestor = decor.GetParent(); ancestor != nullptr;
       ancestor = ancestor->GetParent()) {
    if (ancestor->HasFullTransform()) return ancestor;
  }
  return nullptr;
}

// Wraps the text in a variant because the x and y keywords may hold a number, a percent or a word.
CVariant MoveWord(const char* text) {
  CVariant value;
  value.SetString(text);
  return value;
}

}  // namespace

void SplitRelative(const CVariant& relative, const char* xWord, const char* yWord, int line,
                   bool& x, bool& y) {
  if (relative.GetKind() == kKindBool) {
    x = y = relative.GetBool();
    return;
  }
  if (relative.GetKind() == kKindString &&
      (relative.GetString() == xWord || relative.GetString() == yWord)) {
    x = relative.GetString() == xWord;
    // One of the two words has matched by now, so not being xWord means yWord, and exactly one
    // axis becomes relative.
    y = !x;
    return;
  }
  RaiseScriptSyntaxError(kActionCommandsFileId, line);
}

CMoveAction::CMoveAction(unsigned timeMs, const CVariant& x, const CVariant& y, bool relativeX,
                         bool relativeY, int pitch, bool all, EaseFunction ease)
    : m_tween(timeMs, ease, pitch),
      m_targetX(x),
      m_targetY(y),
      m_relativeX(relativeX),
      m_relativeY(relativeY),
      m_all(all) {}

bool CMoveAction::Begin(CDecor& decor) {
  double referenceWidth = kScreenWidth;
  double referenceHeight = kScreenHeight;
  double referenceOriginX = 0.0;
  double referenceOriginY = 0.0;
  if (CDecor* reference = FindReference(decor)) {
    int width = 0;
    int height = 0;
    reference->GetSize(width, height);
    referenceWidth = width;
    referenceHeight = height;
    reference->GetOrigin(referenceOriginX, referenceOriginY);
  }
  // The start must be read before the rest: the subtree measurement subtracts it, and both axes
  // copy it as their base.
  decor.GetPosition(m_startX, m_startY);
  double originX = 0.0;
  double originY = 0.0;
  decor.GetOrigin(originX, originY);
  double width = 0.0;
  double height = 0.0;
  if (m_all) {
    // The subtree's bounds relative to the decor's position; their corner stands in for the
    // origin.
    CIntRect bounds;
    decor.GetSubtreeBounds(bounds);
    // The origin becomes the distance from the bounds' corner to the decor's position. With a
    // position of 80 and bounds starting at 50, left is -30 and the origin 30, so InLeft ends at
    // 30 and the bounds' corner lands on 0.
    const double left = bounds.left - m_startX;
    const double top = bounds.top - m_startY;
    width = bounds.Width();
    height = bounds.Height();
    originX = -left;
    originY = -top;
  } else {
    int w = 0;
    int h = 0;
    decor.GetSize(w, h);
    width = w;
    height = h;
  }
  const CAxis x{m_startX, m_relativeX ? m_startX : 0.0, referenceWidth, referenceOriginX, originX,
                width};
  const CAxis y{m_startY, m_relativeY ? m_startY : 0.0, referenceHeight, referenceOriginY, originY,
                height};
  m_endX = EndOf(m_targetX, x, false);
  m_endY = EndOf(m_targetY, y, true);
  const double dx = m_endX - m_startX;
  const double dy = m_endY - m_startY;
  // An instant move, or one shorter than the epsilon on both axes, leaves the decor's earlier
  // direction as it was; a zero vector would otherwise be written as angle 0.
  if (m_tween.GetDuration() > 0 &&
      (std::fabs(dx) >= kGeometryEpsilon || std::fabs(dy) >= kGeometryEpsilon)) {
    // Screen y grows downwards, so dy is negated to make angles run counterclockwise: a move
    // straight up (dx 0, dy -10) gives 90 degrees.
    decor.SetMoveDirection(std::atan2(-dy, dx) * kDegreesPerRadian);
  }
  return true;
}

void CMoveAction::Step(CDecor& decor, unsigned elapsedMs) {
  m_tween.Advance(elapsedMs);
  // Both axes use the same tween point, taken after the advance, which keeps the path straight
  // whatever the easing.
  const CTweenPoint point = m_tween.GetPoint();
  decor.SetPosition(point.Between(m_startX, m_endX), point.Between(m_startY, m_endY));
}

void CompileMoveCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
  std::string to;
  int time = 0;
  EaseFunction ease = easing::Linear;
  int pitch = 1;
  // An axis the command leaves out stays "Intact", so its end equals its start.
  CVariant x = MoveWord(kIntactWord);
  CVariant y = MoveWord(kIntactWord);
  CVariant relative = MakeBoolVariant(false);
  bool all = false;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                            {"time", &time},
                                            {"step", &ease},
                                            {"pitch", &pitch},
                                            {"x", &x},
                                            {"y", &y},
                                            {"relative", &relative},
                                            {"all", &all}});
  bool relativeX = false;
  bool relativeY = false;
  // Checked ahead of the deferred return, so a wrong "relative" word is refused in a deferred
  // check too; the default false passes.
  SplitRelative(relative, "x", "y", kLineRelative, relativeX, relativeY);
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(to, std::make_unique<CMoveAction>(static_cast<unsigned>(time), x, y,
                                                         relativeX, relativeY, pitch, all, ease));
}
