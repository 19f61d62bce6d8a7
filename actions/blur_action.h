#pragma once
// CBlurAction: the picture effect that blurs a decor's picture. The horizontal and vertical
// radii (pixels) move from their start to their end sizes over the tween, through one of three
// separable blurs (box, tent, quadratic). With overflow the blur spreads beyond the picture's
// rectangle by the current radii, with a soft edge; without it, it stays inside. The begin and
// end values (fractions) decide when the decor redraws and whether the effect leaves: it leaves
// only when it ends on 0.
//
// The blurred picture is kept between frames and rebuilt only when the picture, a radius or the
// source rectangle changes. Colour rectangles are not blurred.
//
// The Blur command builds one.

#include <memory>

#include "actions/tweened_picture_effect.h"
#include "decor/core/action.h"
#include "foundation/easing.h"
#include "raster/geometry.h"
#include "raster/surface.h"

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

inline constexpr int kKindBlurAction = 50018;

// The blur types, as the command's "type" words give them.
enum EBlurType : int { kBlurBox = 1, kBlurStack = 2, kBlurGaus = 3 };

class CBlurAction : public CTweenedPictureEffect<CBlurAction, kKindBlurAction> {
 public:
  // begin and end are fractions 0..1 (else a fatal internal error); radii in pixels; a null
  // easing is linear. A type other than the three is refused when the blur is drawn.
  CBlurAction(unsigned timeMs, int type, bool overflow, int widthBegin, int heightBegin,
              int widthEnd, int heightEnd, double begin, double end, EaseFunction ease);
  // A copy of the settings and the tween; surfaces, cache and decor start empty.
  CBlurAction(const CBlurAction& other);

  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;
  bool IsFinished() const override { return !IsRunning() && m_value == 0.0; }
  void End(CDecor& decor) override;

  // At radii 0 the source rectangle of the picture is drawn plainly, as the blurred path does.
  void DrawPicture(CSurface& target, const CSurface& picture, const CTransform2D& transform,
                   const CIntRect* srcRect, const CIntRect* clip, int blendMode, bool smooth,
                   std::uint32_t tint) override;
  void DrawFill(CSurface& target, std::uint32_t colour, const CTransform2D& transform, int width,
                int height, const CIntRect* clip, int blendMode) override;
  // The picture's rectangle, grown by the current radii on every side with overflow.
  void GetBounds(int width, int height, CIntRect& out) override;
  bool IsOpaqueFor(const CTransform2D&) override { return !m_overflow; }

  double GetProgress() const { return m_value; }
  // The radii now, in pixels.
  int GetRadiusX() const { return m_tween.InterpolateInt(m_widthBegin, m_widthEnd); }
  int GetRadiusY() const { return m_tween.InterpolateInt(m_heightBegin, m_heightEnd); }

 private:
  // The work pictures count in the bytes decors hold: a decor holds its effect, and a blur that
  // spreads beyond a large picture makes two pictures larger still.
  void ChargeWorkPictures();
  // Blurs the source rectangle of the picture by the radii into m_blurred.
  void Render(const CSurface& picture, const CIntRect& source, int rx, int ry);

  double m_begin;
  double m_end;
  int m_widthBegin;
  int m_heightBegin;
  int m_widthEnd;
  int m_heightEnd;
  int m_type;
  bool m_overflow;
  // The horizontal pass's result when both radii blur, and the finished picture.
  CSurface m_pass;
  CSurface m_blurred;
  double m_value;
  CDecor* m_decor = nullptr;
  int m_marginX = 0;
  int m_marginY = 0;
  // What m_blurred was made from.
  const CSurface* m_cachedPicture = nullptr;
  int m_cachedRadiusX = -1;
  int m_cachedRadiusY = -1;
  CIntRect m_cachedSource;
};

// The Blur command: "to", "time", "step", "begin" (percent, 0), "end" (percent, 100),
// "w_begin", "h_begin", "w_end", "h_end" (ints, 0), "type" ("Box", "Stack", "Gaus"),
// "overflow" (bool, false).
void CompileBlurCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
