#pragma once
// Shared by the three files of transition effects: the argument list every effect takes, the
// set-up line each effect starts with, and the small numeric helpers of the formulas.
// Included only by those files.

#include <cstdint>
#include <numbers>

#include "raster/transition_renderer.h"

#define VELMORA_ARGS                                                                          \
  CSurface &dst, const CTransform2D &transform, const CSurface *src, const CIntRect *srcRect, \
      const CIntRect *clipRect, double progress, int mode, bool smooth, std::uint32_t tint,   \
      std::uint32_t value
#define VELMORA_PASS dst, transform, src, srcRect, clipRect, progress, mode, smooth, tint, value

// Starts an effect with the given set-up (BeginFrame or BeginFrameUnlessDone) and names the
// image size w, h, its integer halves cx, cy and the progress p.
#define VELMORA_EFFECT_BEGIN(setUp)                                                         \
  if (!setUp(VELMORA_PASS)) return;                                                         \
  const int w = m_width;                                                                    \
  const int h = m_height;                                                                   \
  const int cx = w / 2;                                                                     \
  const int cy = h / 2;                                                                     \
  const double p = progress;                                                                \
  static_cast<void>(w), static_cast<void>(h), static_cast<void>(cx), static_cast<void>(cy), \
      static_cast<void>(p)

// Defines an effect whose body is one call of a shared step after its set-up.
#define VELMORA_DEFINE_EFFECT(name, setUp, body) \
  void CTransitionRenderer::name(VELMORA_ARGS) { \
    VELMORA_EFFECT_BEGIN(setUp);                 \
    body;                                        \
  }

namespace transitions {

inline constexpr double kPi = std::numbers::pi;

// trunc toward zero, limited so that sums of results cannot overflow.
inline int Trunc(double v) { return TruncLimited(v); }

}  // namespace transitions
