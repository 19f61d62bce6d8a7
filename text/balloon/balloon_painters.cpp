// The balloon's painters: the body and the rim styles from the outline regions, and the radial
// bodies with stroke and dot rims of the urchin shapes.
//
// Masks hold one value 0 .. 255 per pixel in the low byte. The outline region is at twice the
// picture's size, so masks filled from it average their 2 x 2 blocks into soft edges.
#include <cmath>
#include <numbers>
#include <vector>

#include "decor/library/picture_support.h"
#include "raster/rect_ops.h"
#include "raster/warp_grid_paint.h"
#include "script/values/script_errors.h"
#include "text/balloon/balloon_outline.h"

namespace {

constexpr int kBalloonPaintersFileId = 20822;
constexpr int kLineMask = 40;
constexpr int kLineRimStyle = 90;

std::uint32_t AlphaOf(std::uint32_t color) { return color >> 24; }
std::uint32_t RgbOf(std::uint32_t color) { return color & 0x00FFFFFF; }

// The stroke of an urchin rim: between the radius factors rIn and rOut at one angle, drawn from
// the outer end when outward is false.
struct CStroke {
  double rIn = 0.0;
  double rOut = 0.0;
  bool fromOuter = false;
};

}  // namespace

void CBalloonOutline::MakeMask(CSurface& mask, int width, int height) {
  mask.SetGdiCompatible(true);
  const int made = mask.CreateFilled(width, height, 0);
  if (made != CSurface::kOk)
    RaiseGraphicError(kBalloonPaintersFileId, kLineMask, static_cast<unsigned>(made));
}

void CBalloonOutline::Paint() {
  // A picture that no painter reaches stays transparent.
  if (m_picture.IsAllocated()) FillImage(m_picture, 0);
  if (!m_hitRegion || m_width <= 0 || m_height <= 0 || !m_picture.IsAllocated()) return;
  const bool bodyVisible = AlphaOf(m_bodyColor) != 0;
  const bool rimVisible = AlphaOf(m_rimColor) != 0 && m_rimStyle != kRimNone;

  if (m_shapeId >= kFirstRadialShape && m_shapeId <= kLastShape) {
    struct CRadialShape {
      float reach;  // single precision, as the reach has always been
      int sharpness;
      void (CBalloonOutline::*rim)(std::uint32_t);
    };
    static constexpr CRadialShape kRadialShapes[] = {
        {0.9f, 4, &CBalloonOutline::PaintPopUrchinRim},
        {1.0f, 3, &CBalloonOutline::PaintHuskyUrchinRim},
        {0.65f, 3, &CBalloonOutline::PaintPeakedUrchinRim},
        {0.85f, 4, &CBalloonOutline::PaintGasRim},
        {1.0f, 4, &CBalloonOutline::PaintUrchinRim},
        {0.65f, 4, &CBalloonOutline::PaintBurstRim},
        {1.0f, 2, nullptr},  // Mist: never a rim
    };
    const CRadialShape& shape = kRadialShapes[m_shapeId - kFirstRadialShape];
    if (bodyVisible) PaintRadialBody(m_picture, m_bodyColor, shape.reach, shape.sharpness);
    if (rimVisible && shape.rim != nullptr) (this->*shape.rim)(m_rimColor);
    return;
  }

  switch (m_rimStyle) {
    case kRimNone:
      if (bodyVisible) PaintBody(m_bodyColor);
      return;
    case kRimVivide:
      if (bodyVisible && rimVisible) {
        PaintVividBodyAndRim(m_bodyColor, m_rimColor);
      } else if (bodyVisible) {
        PaintBody(m_bodyColor);
      } else if (rimVisible) {
        PaintVividRim(m_rimColor);
      }
      return;
    case kRimFade:
    case kRimShadow:
      if (bodyVisible) PaintBody(m_bodyColor);
      if (rimVisible) {
        const bool shadow = m_rimStyle == kRimShadow;
        PaintSoftRim(RgbOf(m_rimColor), shadow ? 4 : 8, static_cast<int>(AlphaOf(m_rimColor)),
                     shadow);
      }
      return;
    default: RaiseScriptInternalError(kBalloonPaintersFileId, kLineRimStyle);
  }
}

void CBalloonOutline::PaintBody(std::uint32_t color) {
  CSurface mask;
  MakeMask(mask, 2 * m_width, 2 * m_height);
  m_outlineRegion->Fill(mask, AlphaOf(color));
  MaskToAlpha2x(m_picture, mask, RgbOf(color));
}

void CBalloonOutline::PaintVividRim(std::uint32_t color) {
  CSurface mask;
  MakeMask(mask, 2 * m_width, 2 * m_height);
  m_outlineRegion->Frame(2, 2).Fill(mask, AlphaOf(color));
  MaskToAlpha2x(m_picture, mask, RgbOf(color));
}

void CBalloonOutline::PaintVividBodyAndRim(std::uint32_t bodyColor, std::uint32_t rimColor) {
  CSurface mask;
  MakeMask(mask, 2 * m_width, 2 * m_height);
  // The colours first: the body's everywhere, the rim's along the inside of the outline; each
  // picture pixel takes the mean of its block, channel by channel, with alpha 0.
  FillImage(mask, RgbOf(bodyColor));
  const CRegion frame = m_outlineRegion->Frame(2, 2);
  frame.Fill(mask, RgbOf(rimColor));
  for (int y = 0; y < m_height; ++y) {
    const std::uint32_t* upper = mask.GetRow(2 * y);
    const std::uint32_t* lower = mask.GetRow(2 * y + 1);
    std::uint32_t* out = m_picture.GetRow(y);
    for (int x = 0; x < m_width; ++x) {
      const std::uint32_t block[4] = {upper[2 * x], upper[2 * x + 1], lower[2 * x],
                                      lower[2 * x + 1]};
      std::uint32_t pixel = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        std::uint32_t sum = 0;
        for (std::uint32_t word : block) sum += (word >> shift) & 0xFF;
        pixel |= (sum / 4) << shift;
      }
      out[x] = pixel;
    }
  }
  // Then the coverage: the body's alpha inside, the rim's along the edge.
  FillImage(mask, 0);
  m_outlineRegion->Fill(mask, AlphaOf(bodyColor));
  frame.Fill(mask, AlphaOf(rimColor));
  AddAlphaFromMask2x(m_picture, mask);
}

void CBalloonOutline::PaintFadeRim(std::uint32_t rgb, unsigned passes, int alpha) {
  PaintSoftRim(rgb, passes, alpha, false);
}

void CBalloonOutline::PaintShadowRim(std::uint32_t rgb, unsigned passes, int alpha) {
  PaintSoftRim(rgb, passes, alpha, true);
}

void CBalloonOutline::PaintSoftRim(std::uint32_t rgb, unsigned passes, int alpha, bool shadow) {
  // Two masks at picture size, both cleared, so the blur reads zeros round the draw bounds.
  CSurface masks[2];
  MakeMask(masks[0], m_width, m_height);
  MakeMask(masks[1], m_width, m_height);
  m_hitRegion->Fill(masks[0], static_cast<std::uint32_t>(alpha) & 0xFF);
  // The glow spreads by repeated means of the neighbours; the shadow's mean of each pixel with
  // its left, upper and upper-left neighbours also moves it half a pixel right and down.
  for (unsigned pass = 0; pass < passes; ++pass) {
    CSurface& from = masks[pass % 2];
    CSurface& to = masks[(pass + 1) % 2];
    if (shadow) {
      SmoothMask4(to, from, &m_drawBounds);
    } else {
      SmoothMask8(to, from, &m_drawBounds);
    }
  }
  CSurface& result = masks[passes % 2];
  // Nothing of the rim inside the outline but a line of half coverage along its edge, which an
  // opaque body hides.
  m_hitRegion->Fill(result, 0);
  m_hitRegion->Frame(1, 1).Fill(result, shadow ? 0x808080 : 128);
  PaintMaskBehind(m_picture, result, rgb);
}

void CBalloonOutline::PaintRadialBody(CSurface& target, std::uint32_t color, double reach,
                                      int sharpness) {
  const std::int64_t cx = m_width / 2;
  const std::int64_t cy = m_height / 2;
  if (reach == 0.0 || cx == 0 || cy == 0) return;
  const double inverse = 1.0 / reach;
  const std::uint32_t alpha = AlphaOf(color);
  const std::uint32_t rgb = RgbOf(color);
  // The distance terms are integer quotients scaled by the reach, one per column and per row.
  std::vector<std::int64_t> columnTerms(static_cast<size_t>(m_width));
  for (int i = 0; i < m_width; ++i) {
    const std::int64_t dx = i - cx;
    columnTerms[static_cast<size_t>(i)] =
        static_cast<std::int64_t>(static_cast<double>(dx * dx * 510 / (cx * cx)) * inverse);
  }
  for (int j = 0; j < m_height; ++j) {
    const std::int64_t dy = j - cy;
    const std::int64_t rowTerm =
        static_cast<std::int64_t>(static_cast<double>(dy * dy * 510 / (cy * cy)) * inverse);
    std::uint32_t* out = target.GetRow(j);
    for (int i = 0; i < m_width; ++i) {
      std::int64_t o = (rowTerm + columnTerms[static_cast<size_t>(i)]) / 2;
      if (o > 255) {
        out[i] = 0;
        continue;
      }
      for (int n = 0; n < sharpness; ++n) o = o * o / 255;
      std::int64_t r = 255 - o;
      for (int n = 0; n < sharpness; ++n) r = r * r / 255;
      out[i] = (static_cast<std::uint32_t>(r * alpha / 255) << 24) | rgb;
    }
  }
}

template <class StrokeRadii>
void CBalloonOutline::PaintStrokeRim(std::uint32_t color, int strokes, StrokeRadii radii) {
  CSurface mask;
  // An unmade mask has the wrong size, so the compositing below leaves the body alone.
  mask.CreateFilled(2 * m_width, 2 * m_height, 0);
  const double cx = m_width / 2;
  const double cy = m_height / 2;
  auto point = [cx, cy](double c, double s, double r) {
    return CIntPoint{2 * TruncToIntSaturated((c * r + 1.0) * cx),
                     2 * TruncToIntSaturated((s * r + 1.0) * cy)};
  };
  for (int i = 0; i < strokes; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / strokes;
    const CStroke stroke = radii(angle, strokes);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    CIntPoint from = point(c, s, stroke.rIn);
    CIntPoint to = point(c, s, stroke.rOut);
    if (stroke.fromOuter) std::swap(from, to);
    DrawPenLine(mask, from.x, from.y, to.x, to.y, AlphaOf(color));
  }
  PaintMaskOver2x(m_picture, mask, RgbOf(color));
}

namespace {

// The number of strokes round a rim: trunc((width + height) x factor).
int StrokeCount(int width, int height, double factor) {
  return TruncToIntSaturated((width + height) * factor);
}

}  // namespace

void CBalloonOutline::PaintBurstRim(std::uint32_t color) {
  CRandomMT& random = m_random;
  double phase1 = (random.Next() % 1000) * 2.0 * std::numbers::pi / 1000.0;
  double phase2 = (random.Next() % 1000) * 2.0 * std::numbers::pi / 1000.0;
  PaintStrokeRim(color, StrokeCount(m_width, m_height, std::numbers::pi), [&](double, int n) {
    phase1 += (random.Next() % 100) * (2.0 * std::numbers::pi / n) * 0.01;
    phase2 += (random.Next() % 100) * (2.0 * std::numbers::pi / n) * 0.01;
    CStroke stroke;
    stroke.rIn = (random.Next() % 100) * std::sin(24.0 * phase2) * 0.001 + 0.7;
    stroke.rOut = (random.Next() % 100) * std::sin(32.0 * phase1) * 0.002 + 0.8;
    if (random.Next() % 5 == 0) stroke.rIn -= (random.Next() % 10) * 0.01;
    if (random.Next() % 3 == 0) stroke.rOut += (random.Next() % 10) * 0.01;
    return stroke;
  });
}

void CBalloonOutline::PaintPeakedUrchinRim(std::uint32_t color) {
  CRandomMT& random = m_random;
  PaintStrokeRim(color, StrokeCount(m_width, m_height, std::numbers::pi), [&](double angle, int) {
    CStroke stroke;
    stroke.rIn = (random.Next() % 100) * std::sin(48.0 * angle) * 0.001 + 0.6;
    stroke.rOut = (random.Next() % 100) * std::sin(64.0 * angle) * 0.002 + 0.8;
    return stroke;
  });
}

void CBalloonOutline::PaintHuskyUrchinRim(std::uint32_t color) {
  CRandomMT& random = m_random;
  double phase1 = (random.Next() % 1000) * 2.0 * std::numbers::pi / 1000.0;
  double phase2 = (random.Next() % 1000) * 2.0 * std::numbers::pi / 1000.0;
  PaintStrokeRim(color, StrokeCount(m_width, m_height, std::numbers::pi), [&](double, int) {
    phase1 += (random.Next() % 5000) * 2.0 * std::numbers::pi / 5000.0;
    phase2 += (random.Next() % 2500) * 2.0 * std::numbers::pi / 2500.0;
    CStroke stroke;
    stroke.rIn = (random.Next() % 100) * std::sin(48.0 * phase2) * 0.001 + 0.8;
    stroke.rOut = (random.Next() % 100) * std::sin(64.0 * phase1) * 0.001 + 0.9;
    if (random.Next() % 5 == 0) stroke.rIn -= (random.Next() % 10) * 0.01;
    if (random.Next() % 5 == 0) stroke.rOut += (random.Next() % 10) * 0.01;
    return stroke;
  });
}

void CBalloonOutline::PaintUrchinRim(std::uint32_t color) {
  CRandomMT& random = m_random;
  // Drawn from the outer end inward; averaging the twice-size mask and painting it over the
  // picture is the same as painting the 2 x 2 means.
  PaintStrokeRim(color, StrokeCount(m_width, m_height, std::numbers::pi), [&](double, int) {
    const double v = (random.Next() % 100) * 0.01 * 0.1;
    return CStroke{0.9 - v, 0.9 + v, true};
  });
}

void CBalloonOutline::PaintGasRim(std::uint32_t color) {
  CSurface mask;
  mask.CreateFilled(2 * m_width, 2 * m_height, 0);
  const int cx = m_width / 2;
  const int cy = m_height / 2;
  const int dots = StrokeCount(m_width, m_height, 2.0 * std::numbers::pi);
  for (int i = 0; i < dots; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / dots;
    const double m = ((m_random.Next() % 30) + 60) * 0.01;
    const int px = TruncToIntSaturated((std::cos(angle) * m + 1.0) * cx);
    const int py = TruncToIntSaturated((std::sin(angle) * m + 1.0) * cy);
    const int s = TruncToIntSaturated((m_random.Next() % 6) * (m - 0.6) * 3.3333333333333335);
    FillEllipse(mask, 2 * (px - s), 2 * (py - s), 2 * (px + s), 2 * (py + s), AlphaOf(color));
  }
  PaintMaskOver2x(m_picture, mask, RgbOf(color));
}

void CBalloonOutline::PaintPopUrchinRim(std::uint32_t color) {
  // Short thick strokes at picture size, behind the body.
  CSurface mask;
  mask.CreateFilled(m_width, m_height, 0);
  const double cx = m_width / 2;
  const double cy = m_height / 2;
  const int strokes = StrokeCount(m_width, m_height, std::numbers::pi / 16.0);
  for (int i = 0; i < strokes; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / strokes;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    DrawRoundPenLine(mask, TruncToIntSaturated(cx + 0.8 * c * cx),
                     TruncToIntSaturated(cy + 0.8 * s * cy),
                     TruncToIntSaturated(cx + 0.95 * c * cx),
                     TruncToIntSaturated(cy + 0.95 * s * cy), 4, AlphaOf(color));
  }
  PaintMaskBehind(m_picture, mask, RgbOf(color));
}
