#pragma once
// CTransformAction: the picture effect that draws a decor's picture (or colour fill) as it looks
// at one point of a named screen transition (a wipe, blind, mosaic, ...), the point moving from
// a begin value to an end value over the tween. An effect that ends on a value other than 0
// stays on the decor and keeps drawing its last state; one that ends on 0 leaves it.
//
// The Transform command builds one from its "effect", "begin" and "end" keywords.

#include <memory>
#include <string>

#include "actions/tweened_picture_effect.h"
#include "decor/core/action.h"
#include "foundation/easing.h"
#include "raster/transition_renderer.h"

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

inline constexpr int kKindTransformAction = 50016;

// How a transition asks to be redrawn while its value stays the same: never, while it is
// between its ends (effects whose pattern is random every frame), or while it is not 0 (the
// shakes).
enum class ETransformRedraw { Never = 1, Between = 2, NotZero = 3 };

class CTransformAction : public CTweenedPictureEffect<CTransformAction, kKindTransformAction> {
 public:
  // begin and end are fractions 0..1; outside that, and an empty or unknown effect name, are
  // fatal internal errors. A null easing is linear.
  CTransformAction(unsigned timeMs, const std::string& effect, double begin, double end,
                   EaseFunction ease);
  CTransformAction(const CTransformAction& other);

  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;
  bool IsFinished() const override { return !IsRunning() && GetProgress() == 0.0; }
  void End(CDecor& decor) override;

  void DrawPicture(CSurface& target, const CSurface& picture, const CTransform2D& transform,
                   const CIntRect* srcRect, const CIntRect* clip, int blendMode, bool smooth,
                   std::uint32_t tint) override;
  void DrawFill(CSurface& target, std::uint32_t colour, const CTransform2D& transform, int width,
                int height, const CIntRect* clip, int blendMode) override;
  void GetBounds(int width, int height, CIntRect& out) override;
  // Only a translated picture at value 0 still covers its rectangle.
  bool IsOpaqueFor(const CTransform2D& transform) override;

  // The transition's point now: the tween between begin and end.
  double GetProgress() const { return m_tween.InterpolateReal(m_begin, m_end); }
  ETransformRedraw GetRedrawMode() const { return m_redraw; }
  // The renderer's seed word, so that a caller can replay the same random pattern.
  std::uint32_t GetSeedWord() const { return m_renderer.GetSeedWord(); }

 private:
  std::string m_effect;
  double m_begin;
  double m_end;
  const CTransitionEntry* m_entry;
  ETransformRedraw m_redraw = ETransformRedraw::Never;
  CDecor* m_decor = nullptr;
  CTransitionRenderer m_renderer;
  double m_last = -1.0;
};

// The Transform command: "to", "time", "step", "begin" (percent, 0), "end" (percent, 100),
// "effect" (string).
void CompileTransformCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block);
