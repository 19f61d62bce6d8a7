/*
 * Draws a decor's picture or fill through a named transition whose progress runs between two
 * fractions. The constructor looks the name up once, and drawing and bounds then go through the
 * entry found. Begin picks a redraw rule by the name, and Step advances the tween and marks the
 * decor dirty when the progress or that rule calls for it. The command function turns script
 * percentages into such an action and appends it to its targets.
 */
#include "actions/transform_action.h"
#include "actions/value_checks.h"

#include "decor/core/decor.h"
#include "foundation/math2d.h"
#include "raster/surface.h"
#include "script/compiler/code_block.h"
#include "script/compiler/script_compiler.h"
#include "script/values/script_errors.h"

namespace {

constexpr int kTransformFileId = 20176;
constexpr int kTransformLineRange = 16;
constexpr int kTransformLineEmptyName = 25;
constexpr int kTransformLineUnknownName = 28;

// Effects that draw a new random pattern every frame.
constexpr const char* kRedrawBetween[] = {
    "ShaveAll",  "ShaveDown",    "ShaveUp",     "ShaveLeft", "ShaveRight",  "ShaveCircle",
    "ShaveHole", "DitherRandom", "ScratchDown", "ScratchUp", "ScratchLeft", "ScratchRight"};
// Effects that shake the picture at any value but 0.
constexpr const char* kRedrawNotZero[] = {"ShakeHLine", "ShakeVLine", "ShakeRect"};

template <std::size_t N>
bool IsAmong(const char* const (&names)[N], const std::string& name) {
  for (const char* candidate : names) {
    if (name == candidate) return true;
  }
  return false;
}

// A known name that stands in for one not yet known in a deferred check.
constexpr const char* kCheckedName = "LinearDown";

}  // namespace

CTransformAction::CTransformAction(unsigned timeMs, const std::string& effect, double begin,
                                   double end, EaseFunction ease)
    : CTweenedPictureEffect(timeMs, ease), m_effect(effect), m_begin(begin), m_end(end) {
  if (!IsFraction(begin) || !IsFraction(end)) {
    RaiseScriptInternalError(kTransformFileId, kTransformLineRange);
  }
  if (effect.empty()) RaiseScriptInternalError(kTransformFileId, kTransformLineEmptyName);
  // The draw calls use the entry without a null test, so an unknown name has to be refused here.
  m_entry = FindTransition(effect);
  if (m_entry == nullptr)
    RaiseScriptInternalError(kTransformFileId, kTransformLineUnknownName, effect);
}

// A copy keeps the settings and the tween's time but neither the decor nor the renderer's
// state: it gets a renderer of its own.
CTransformAction::CTransformAction(const CTransformAction& other)
    : CTweenedPictureEffect(other),
      m_effect(other.m_effect),
      m_begin(other.m_begin),
      m_end(other.m_end),
      m_entry(other.m_entry) {}

bool CTransformAction::Begin(CDecor& decor) {
  m_decor = &decor;
  if (IsAmong(kRedrawBetween, m_effect)) {
    m_redraw = ETransformRedraw::Between;
  } else if (IsAmong(kRedrawNotZero, m_effect)) {
    m_redraw = ETransformRedraw::NotZero;
  } else {
    m_redraw = ETransformRedraw::Never;
  }
  // No fraction the constructor admits equals -1, so the first Step sees a changed value and marks
  // the decor dirty.
  m_last = -1.0;
  decor.MarkDirty();
  return true;
}

void CTransformAction::Step(CDecor& decor, unsigned elapsedMs) {
  m_tween.Advance(elapsedMs);
  const double value = GetProgress();
  if (value != m_last) {
    m_last = value;
    decor.MarkDirty();
    return;
  }
  // Reached only when the progress stood still. With begin and end both at 50 percent the value
  // stays 0.5: "ShaveDown" is still redrawn each step, "LinearDown" is not. Held at 1.0,
  // "ShakeRect" goes on redrawing while "ShaveDown" rests.
  const bool redraw = (m_redraw == ETransformRedraw::Between && value > 0.0 && value < 1.0) ||
                      (m_redraw == ETransformRedraw::NotZero && value != 0.0);
  if (redraw) decor.MarkDirty();
}

void CTransformAction::End(CDecor& decor) {
  m_decor = nullptr;
  CPictureEffect::End(decor);
}

void CTransformAction::DrawPicture(CSurface& target, const CSurface& picture,
                                   const CTransform2D& transform, const CIntRect* srcRect,
                                   const CIntRect* clip, int blendMode, bool smooth,
                                   std::uint32_t tint) {
  // The cast cuts the fraction off: alpha 1.0 gives 255 and 0.5 gives 127.
  const auto opacity = static_cast<std::uint32_t>(transform.alpha * 255.0);
  (m_renderer.*(m_entry->function))(target, transform, &picture, srcRect, clip, GetProgress(),
                                    blendMode, smooth, tint, opacity);
}

void CTransformAction::DrawFill(CSurface& target, std::uint32_t colour,
                                const CTransform2D& transform, int width, int height,
                                const CIntRect* clip, int blendMode) {
  // A fill has no picture, so the entry's function gets a null one and this rectangle supplies the
  // size instead. The colour is passed in both the tint and the opacity place.
  const CIntRect rect(0, 0, width, height);
  (m_renderer.*(m_entry->function))(target, transform, nullptr, &rect, clip, GetProgress(),
                                    blendMode, false, colour, colour);
}

void CTransformAction::GetBounds(int width, int height, CIntRect& out) {
  const double value = GetProgress();
  // At progress 0, or for an entry without a bounds function, the plain rectangle of the picture
  // holds.
  if (m_entry->bounds != nullptr && value != 0.0) {
    m_entry->bounds(out, width, height, value);
    return;
  }
  out = CIntRect(0, 0, width, height);
}

bool CTransformAction::IsOpaqueFor(const CTransform2D& transform) {
  // Any progress other than 0 denies opacity, even a finished 1.0, and so does any transform
  // beyond a shift.
  return transform.IsTranslationOnly() && GetProgress() == 0.0;
}

void CompileTransformCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block) {
  std::string to;
  int time = 0;
  EaseFunction ease = easing::Linear;
  float begin = 0.0f;
  float end = 100.0f;
  std::string effect;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                            {"time", &time},
                                            {"step", &ease},
                                            CKeywordParameter::Percent("begin", &begin),
                                            CKeywordParameter::Percent("end", &end),
                                            {"effect", &effect}});
  // The action checks its values as it is built, whether or not code is emitted. A name that is
  // not constant holds its empty default in a deferred check and is checked when the call runs.
  const bool namePending = compiler.IsDeferred() && effect.empty();
  // Outside a deferred pass an empty name goes through unchanged and the constructor refuses it.
  // The default percentages 0 and 100 arrive as 0.0 and 1.0.
  auto action = std::make_unique<CTransformAction>(static_cast<unsigned>(time),
                                                   namePending ? kCheckedName : effect,
                                                   begin * 0.01, end * 0.01, ease);
  // In a deferred pass the action has served its purpose as a check and is dropped here.
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(to, std::move(action));
}
