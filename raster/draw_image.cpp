// DrawImage and its sibling drawers: the dispatch from one transform test to one loop.

#include "raster/draw_image.h"

#include <algorithm>
#include <array>

#include "foundation/math2d.h"
#include "foundation/sjis_string.h"
#include "raster/add_kernels.h"
#include "raster/affine_kernels.h"
#include "raster/bilinear.h"
#include "raster/blit_kernels.h"
#include "raster/color_fill.h"
#include "raster/layer_composite.h"
#include "raster/rect_ops.h"
#include "raster/surface.h"

using Pixel = std::uint32_t;

namespace {

using StraightKernel = void (*)(CSurface&, int, int, const CSurface&, const CIntRect*,
                                const CIntRect*);
using StraightOpacityKernel = void (*)(CSurface&, int, int, const CSurface&, const CIntRect*,
                                       std::uint8_t, const CIntRect*);
using ScaledKernel = void (*)(CSurface&, const CDoubleRect&, const CSurface&, const CIntRect*,
                              const CIntRect*);
using ScaledOpacityKernel = void (*)(CSurface&, const CDoubleRect&, const CSurface&,
                                     const CIntRect*, std::uint8_t, const CIntRect*);
using AffineKernel = void (*)(const CTexturedQuad&);
using AffineOpacityKernel = void (*)(const CTexturedQuad&, int);

// The kernels of one blend mode with a dedicated family (modes 1 to 6).
struct CKernelFamily {
  // Unscaled source without alpha at full opacity. The straight kernels take a whole-pixel left
  // and top; the size comes from the source rectangle.
  StraightKernel straight;
  // Used only for opacity 128, and only in a straight draw of a source without alpha; every other
  // placement sends 128 to its general opacity kernel.
  StraightKernel half;
  StraightOpacityKernel opacity;
  StraightKernel alpha;
  StraightOpacityKernel alphaOpacity;
  // The scaled kernels take the unrounded rectangle, so they receive its fractional edges.
  ScaledKernel scaled;
  ScaledOpacityKernel scaledOpacity;
  ScaledKernel scaledAlpha;
  ScaledOpacityKernel scaledAlphaOpacity;
  // The quad already carries destination, source, clip and corners, so the affine kernels need
  // nothing more than an opacity.
  AffineKernel affine;
  AffineOpacityKernel affineOpacity;
  AffineKernel affineAlpha;
  AffineOpacityKernel affineAlphaOpacity;
};

// The names are pasted in the order of the struct's fields and initialise them by position.
// Several fields have the same type, so a swapped pair would still compile and would silently pick
// the wrong kernel.
#define VELMORA_FAMILY(Op)                                                                \
  CKernelFamily {                                                                         \
    Blit##Op, Blit##Op##Half, Blit##Op##Opacity, Blit##Op##Alpha, Blit##Op##AlphaOpacity, \
        Blit##Op##Scaled, Blit##Op##ScaledOpacity, Blit##Op##ScaledAlpha,                 \
        Blit##Op##ScaledAlphaOpacity, Blit##Op##Affine, Blit##Op##AffineOpacity,          \
        Blit##Op##AffineAlpha, Blit##Op##AffineAlphaOpacity                               \
  }

// Indexed by mode - 1, so the order of the rows is the numbering of modes 1 to 6.
constexpr std::array<CKernelFamily, 6> kFamilies = {
    VELMORA_FAMILY(Normal),   VELMORA_FAMILY(Add),    VELMORA_FAMILY(Sub),
    VELMORA_FAMILY(Multiply), VELMORA_FAMILY(Screen), VELMORA_FAMILY(Overlay)};

#undef VELMORA_FAMILY

constexpr int kHalfOpacity = 128;

// Placement of one draw, decided once from the transform and the flips.
enum class EPlacement { Straight, Scaled, Affine };

// Flips are tested first because the straight and scaled draws receive no flip flags; even an
// unscaled flipped image has to go through a quad.
EPlacement ChoosePlacement(const CTransform2D& transform, bool flipH, bool flipV) {
  if (flipH || flipV) return EPlacement::Affine;
  if (transform.IsTranslationOnly()) return EPlacement::Straight;
  if (!transform.IsRotated()) return EPlacement::Scaled;
  return EPlacement::Affine;
}

// The quad of an affine draw (nearest or bilinear corners); false when nothing is to be drawn.
bool SetUpQuad(CSurface& dst, const CSurface& src, const CTransform2D& transform,
               const CIntRect* srcRect, const CIntRect* clipRect, bool flipH, bool flipV,
               bool smooth, CTexturedQuad& quad, int& opacity) {
  // The quad stores the addresses of the surfaces and the clip rectangle, so it must not outlive
  // the draw that sets it up.
  quad.dst = &dst;
  quad.src = &src;
  quad.clipRect = clipRect;
  return smooth ? SetUpAffineBlitSmooth(src, transform, srcRect, flipH, flipV, quad.srcCorners,
                                        quad.dstCorners, opacity)
                : SetUpAffineBlit(src, transform, srcRect, flipH, flipV, quad.srcCorners,
                                  quad.dstCorners, opacity);
}

// Every placement asks this before its set-up, so no kernel is reached with an invisible transform
// or a surface without pixel memory.
bool CanDraw(const CSurface& dst, const CSurface& src, const CTransform2D& transform) {
  return transform.IsVisible() && HasPixelMemory(dst) && HasPixelMemory(src);
}

// Sets up the placement the transform and flips call for (straight, scaled or affine with
// nearest corners) and hands its rectangle or quad and the opacity to the matching draw.
template <class Straight, class Scaled, class Affine>
void Place(CSurface& dst, const CSurface& src, const CTransform2D& transform,
           const CIntRect* srcRect, const CIntRect* clipRect, bool flipH, bool flipV,
           Straight straight, Scaled scaled, Affine affine) {
  if (!CanDraw(dst, src, transform)) return;
  int opacity = 0;
  // Exactly one of the three callbacks can run, and only when its set-up reports something to
  // draw; opacity is written by that set-up, so it is passed on and not captured.
  switch (ChoosePlacement(transform, flipH, flipV)) {
    case EPlacement::Straight: {
      CIntRect rect;
      if (SetUpStraightBlit(src, transform, srcRect, rect, opacity)) straight(rect, opacity);
      return;
    }
    case EPlacement::Scaled: {
      CDoubleRect rect;
      if (SetUpScaledBlit(src, transform, srcRect, rect, opacity)) scaled(rect, opacity);
      return;
    }
    case EPlacement::Affine: {
      CTexturedQuad quad;
      // The false before quad selects nearest corners; smooth draws do not come through Place.
      if (SetUpQuad(dst, src, transform, srcRect, clipRect, flipH, flipV, false, quad, opacity)) {
        affine(quad, opacity);
      }
      return;
    }
  }
}

void DrawFamily(const CKernelFamily& family, CSurface& dst, const CSurface& src,
                const CTransform2D& transform, const CIntRect* srcRect, const CIntRect* clipRect,
                bool flipH, bool flipV) {
  // Alpha and opacity together choose the kernel. Full opacity has its own kernels, which take no
  // opacity argument.
  const bool hasAlpha = src.HasAlpha();
  Place(
      dst, src, transform, srcRect, clipRect, flipH, flipV,
      [&](const CIntRect& rect, int opacity) {
        const auto o = static_cast<std::uint8_t>(opacity);
        // Sources with alpha have no half-strength kernel, so opacity 128 goes to alphaOpacity
        // like any other partial value.
        if (hasAlpha) {
          if (opacity == 255) {
            family.alpha(dst, rect.left, rect.top, src, srcRect, clipRect);
          } else {
            family.alphaOpacity(dst, rect.left, rect.top, src, srcRect, o, clipRect);
          }
        } else if (opacity == 255) {
          family.straight(dst, rect.left, rect.top, src, srcRect, clipRect);
        } else if (opacity == kHalfOpacity) {
          family.half(dst, rect.left, rect.top, src, srcRect, clipRect);
        } else {
          family.opacity(dst, rect.left, rect.top, src, srcRect, o, clipRect);
        }
      },
      [&](const CDoubleRect& rect, int opacity) {
        const auto o = static_cast<std::uint8_t>(opacity);
        if (hasAlpha) {
          if (opacity == 255) {
            family.scaledAlpha(dst, rect, src, srcRect, clipRect);
          } else {
            family.scaledAlphaOpacity(dst, rect, src, srcRect, o, clipRect);
          }
        } else if (opacity == 255) {
          family.scaled(dst, rect, src, srcRect, clipRect);
        } else {
          family.scaledOpacity(dst, rect, src, srcRect, o, clipRect);
        }
      },
      [&](const CTexturedQuad& quad, int opacity) {
        // The affine kernels take the opacity as an int, so no byte conversion is needed here.
        if (opacity > 254) {
          (hasAlpha ? family.affineAlpha : family.affine)(quad);
        } else {
          (hasAlpha ? family.affineAlphaOpacity : family.affineOpacity)(quad, opacity);
        }
      });
}

void DrawThroughOperator(const CPixelOperator& op, CSurface& dst, const CSurface& src,
                         const CTransform2D& transform, const CIntRect* srcRect,
                         const CIntRect* clipRect, bool flipH, bool flipV) {
  // The work is split in two: the opacity source supplies the weights from alpha and opacity, and
  // the operator does the blending. One set of loops therefore serves every mode without a kernel
  // family.
  const bool hasAlpha = src.HasAlpha();
  Place(
      dst, src, transform, srcRect, clipRect, flipH, flipV,
      [&](const CIntRect& rect, int opacity) {
        ComposeStraight(GetOpacitySource(hasAlpha, opacity), op, dst, rect.left, rect.top, src,
                        srcRect, clipRect);
      },
      [&](const CDoubleRect& rect, int opacity) {
        ComposeScaled(GetOpacitySource(hasAlpha, opacity), op, dst, rect, src, srcRect, clipRect);
      },
      [&](const CTexturedQuad& quad, int opacity) {
        ComposeAffine(GetOpacitySource(hasAlpha, opacity), op, quad);
      });
}

// True when the unrounded rectangle's left and top lie on whole pixels.
bool OnWholePixels(const CDoubleRect& rect) {
  // The comparison is made in float with a tolerance, so the noise of double arithmetic does not
  // force a resample: 12.0000001 counts as 12, while 12.5 does not. Width and height are not
  // looked at, because the caller asks this only for a placement without scaling.
  return FloatNearlyEqual(static_cast<float>(rect.left),
                          static_cast<float>(RoundToInt(rect.left))) &&
         FloatNearlyEqual(static_cast<float>(rect.top), static_cast<float>(RoundToInt(rect.top)));
}

// The smooth procedures share their placement; op null means the bilinear Normal kernels.
void DrawSmooth(const CPixelOperator* op, CSurface& dst, const CSurface& src,
                const CTransform2D& transform, const CIntRect* srcRect, const CIntRect* clipRect,
                bool flipH, bool flipV) {
  if (!CanDraw(dst, src, transform)) return;
  const bool hasAlpha = src.HasAlpha();
  int opacity = 0;
  const EPlacement placement = ChoosePlacement(transform, flipH, flipV);
  if (placement != EPlacement::Affine) {
    CDoubleRect rect;
    // Even a pure translation uses the unrounded rectangle here, because rounding it would lose
    // the fractional offset that the bilinear loops are meant to show.
    if (!SetUpScaledBlit(src, transform, srcRect, rect, opacity)) return;
    const auto o = static_cast<std::uint8_t>(opacity);
    // An unscaled image on whole pixels has nothing to interpolate, so it takes the unfiltered
    // straight loops.
    if (placement == EPlacement::Straight && OnWholePixels(rect)) {
      const int x = RoundToInt(rect.left);
      const int y = RoundToInt(rect.top);
      if (op != nullptr) {
        ComposeStraight(GetOpacitySource(hasAlpha, opacity), *op, dst, x, y, src, srcRect,
                        clipRect);
      } else if (hasAlpha) {
        opacity == 255 ? BlitNormalAlpha(dst, x, y, src, srcRect, clipRect)
                       : BlitNormalAlphaOpacity(dst, x, y, src, srcRect, o, clipRect);
      } else {
        opacity == 255 ? BlitNormal(dst, x, y, src, srcRect, clipRect)
                       : BlitNormalOpacity(dst, x, y, src, srcRect, o, clipRect);
      }
      return;
    }
    // Reached by scaled images and by unscaled ones at a fractional position; both are resampled
    // into the same kind of rectangle.
    if (op != nullptr) {
      ComposeScaledSmooth(GetOpacitySource(hasAlpha, opacity), *op, dst, rect, src, srcRect,
                          clipRect);
    } else if (hasAlpha) {
      opacity == 255 ? BlitNormalScaledSmoothAlpha(dst, rect, src, srcRect, clipRect)
                     : BlitNormalScaledSmoothAlphaOpacity(dst, rect, src, srcRect, o, clipRect);
    } else {
      opacity == 255 ? BlitNormalScaledSmooth(dst, rect, src, srcRect, clipRect)
                     : BlitNormalScaledSmoothOpacity(dst, rect, src, srcRect, o, clipRect);
    }
    return;
  }
  CTexturedQuad quad;
  // The true selects the smooth corner set-up, which has to go with the smooth affine loops below.
  if (!SetUpQuad(dst, src, transform, srcRect, clipRect, flipH, flipV, true, quad, opacity)) return;
  if (op != nullptr) {
    ComposeAffineSmooth(GetOpacitySource(hasAlpha, opacity), *op, quad, srcRect);
  } else if (opacity == 255) {
    (hasAlpha ? BlitNormalAffineSmoothAlpha : BlitNormalAffineSmooth)(quad);
  } else {
    (hasAlpha ? BlitNormalAffineSmoothAlphaOpacity : BlitNormalAffineSmoothOpacity)(quad, opacity);
  }
}

// White at any strength and any colour at strength 0 both count as no tint: 0x80FFFFFF and
// 0x00123456 pass. Such draws can then take the faster family kernels.
bool IsNoTint(std::uint32_t tint) {
  return (tint & 0x00FFFFFFu) == 0x00FFFFFFu || (tint >> 24) == 0;
}

// This check guards the table indexes: mode - 1 into kFamilies, and mode - 2 into kColourFamilies
// once mode 1 has been split off.
bool HasFamily(int mode) { return mode >= 1 && mode <= static_cast<int>(kFamilies.size()); }

}  // namespace

void DrawImage(CSurface& dst, const CSurface& src, const CTransform2D& transform,
               const CIntRect* srcRect, const CIntRect* clipRect, int mode, bool smooth, bool flipH,
               bool flipV, std::uint32_t tint) {
  if (!IsNoTint(tint)) {
    // A tint rules out the family kernels, since they blend the source pixel as it stands. The
    // operator lives on the stack and is only lent to the draw below.
    const CTintOperator tinted(tint, GetPixelOperator(mode));
    if (smooth) {
      DrawSmooth(&tinted, dst, src, transform, srcRect, clipRect, flipH, flipV);
    } else {
      DrawThroughOperator(tinted, dst, src, transform, srcRect, clipRect, flipH, flipV);
    }
    return;
  }
  if (smooth) {
    // A null operator stands for mode 1, which has bilinear kernels of its own; every other mode
    // is blended through its operator.
    DrawSmooth(mode == 1 ? nullptr : &GetPixelOperator(mode), dst, src, transform, srcRect,
               clipRect, flipH, flipV);
  } else if (HasFamily(mode)) {
    DrawFamily(kFamilies[static_cast<std::size_t>(mode - 1)], dst, src, transform, srcRect,
               clipRect, flipH, flipV);
  } else {
    // Modes without a family end up here, and the operator lookup also deals with numbers outside
    // the valid range.
    DrawThroughOperator(GetPixelOperator(mode), dst, src, transform, srcRect, clipRect, flipH,
                        flipV);
  }
}

// The conditions repeat the decisions of DrawImage, Place and DrawFamily, so a change to that
// route has to be made here too. Flips and the destination are not parameters: the answer holds
// for a draw without flips.
bool DrawImageCopies(const CSurface& src, const CTransform2D& transform, int mode, bool smooth,
                     std::uint32_t tint) {
  // DrawImage's own route: no tint, no smoothing, the Normal family, a straight placement, and
  // its plain blit at full opacity without alpha.
  return mode == 1 && !smooth && IsNoTint(tint) && transform.IsVisible() && HasPixelMemory(src) &&
         transform.IsTranslationOnly() && OpacityFromTransform(transform) == 255 && !src.HasAlpha();
}

// ---- Cross-fade and fade to colour ----------------------------------------------------------

void DrawImageCrossFade(CSurface& dst, const CSurface& imageA, const CTransform2D& transform,
                        const CIntRect* srcRect, const CIntRect* clipRect, int mode, bool smooth,
                        const CSurface& imageB, double progress) {
  // At either end only one image shows, so the ordinary draw is used and can take its family
  // kernels.
  if (progress <= 0.0) {
    DrawImage(dst, imageA, transform, srcRect, clipRect, mode, smooth, false, false, kNoTint);
    return;
  }
  if (progress >= 1.0) {
    DrawImage(dst, imageB, transform, srcRect, clipRect, mode, smooth, false, false, kNoTint);
    return;
  }
  // The lookup precedes the visibility test, so an invalid mode ends the program even when nothing
  // would be drawn.
  const CPixelOperator& op = GetPixelOperator(mode);
  if (!CanDraw(dst, imageA, transform) || !HasPixelMemory(imageB)) return;
  // One image with alpha is enough to need weights that take alpha into account; the pair operator
  // is also told which of the two has it.
  const bool eitherAlpha = imageA.HasAlpha() || imageB.HasAlpha();
  int opacity = 0;
  // To be called only after a set-up has written opacity, which is still 0 at this point.
  const auto pair = [&](int o) {
    return CCrossFadeOperator(op, GetOpacitySource(eitherAlpha, o), progress, imageA.HasAlpha(),
                              imageB.HasAlpha());
  };
  const bool rotated = transform.IsRotated();
  // Smoothing excludes this branch, so a smooth translation is drawn by the scaled smooth loop
  // with its unrounded rectangle.
  if (!smooth && transform.IsTranslationOnly()) {
    CIntRect rect;
    if (!SetUpStraightBlit(imageA, transform, srcRect, rect, opacity)) return;
    // Image A alone decides the placement and size; image B is laid at the same left and top.
    ComposePairStraight(pair(opacity), dst, rect.left, rect.top, imageA, srcRect, imageB, rect.left,
                        rect.top, clipRect);
  } else if (!rotated) {
    CDoubleRect rect;
    if (!SetUpScaledBlit(imageA, transform, srcRect, rect, opacity)) return;
    if (smooth) {
      ComposePairScaledSmooth(pair(opacity), dst, rect, imageA, srcRect, imageB, clipRect);
    } else {
      ComposePairScaled(pair(opacity), dst, rect, imageA, srcRect, imageB, clipRect);
    }
  } else {
    CTexturedQuad quad;
    if (!SetUpQuad(dst, imageA, transform, srcRect, clipRect, false, false, smooth, quad,
                   opacity)) {
      return;
    }
    if (smooth) {
      // The quad names only image A as its source, so image B is passed beside it.
      ComposePairAffineSmooth(pair(opacity), quad, imageB);
    } else {
      ComposePairAffine(pair(opacity), quad, imageB);
    }
  }
}

void DrawImageFadeToColor(CSurface& dst, std::uint32_t colour, const CTransform2D& transform,
                          int width, int height, const CIntRect* clipRect, int mode,
                          const CSurface& image, double progress) {
  // The source rectangle always starts at the image's top left corner and is given by width and
  // height, not by the image's own size.
  const CIntRect whole{0, 0, width, height};
  if (progress <= 0.0) {
    DrawImage(dst, image, transform, &whole, clipRect, mode, false, false, false, kNoTint);
    return;
  }
  if (progress >= 1.0) {
    // The finished fade draws no image at all, so the colour also covers parts of width and height
    // that the image does not reach.
    DrawColorRect(dst, colour, transform, width, height, clipRect, mode);
    return;
  }
  const CPixelOperator& op = GetPixelOperator(mode);
  if (!CanDraw(dst, image, transform)) return;
  CIntRect srcRect;
  // The requested size may exceed the image. Only the overlap is faded, and an empty overlap draws
  // nothing.
  if (!ClipRect(srcRect, whole, image.GetBounds())) return;
  const CColorFadeOperator fade(op, progress, colour);
  const int colourAlpha = static_cast<int>(colour >> 24);
  // The explicit reference return type matters: plain deduction would drop the reference and
  // return a COpacitySource by value.
  const auto weights = [&](int opacity) -> COpacitySource& {
    // The + 1 lets full opacity keep the colour's alpha unchanged: 128 * 256 >> 8 = 128. With
    // alpha 255 and opacity 127 the result is 255 * 128 >> 8 = 127.
    return GetOpacitySource(image.HasAlpha(), (colourAlpha * (opacity + 1)) >> 8);
  };
  int opacity = 0;
  // Translation is tested first, then rotation, and what is left is scaling. Each branch calls
  // weights only after its own set-up has filled in opacity.
  if (transform.IsTranslationOnly()) {
    CIntRect rect;
    if (!SetUpStraightBlit(image, transform, &srcRect, rect, opacity)) return;
    ComposeStraight(weights(opacity), fade, dst, rect.left, rect.top, image, &srcRect, clipRect);
  } else if (transform.IsRotated()) {
    CTexturedQuad quad;
    if (!SetUpQuad(dst, image, transform, &srcRect, clipRect, false, false, false, quad, opacity)) {
      return;
    }
    ComposeAffine(weights(opacity), fade, quad);
  } else {
    CDoubleRect rect;
    if (!SetUpScaledBlit(image, transform, &srcRect, rect, opacity)) return;
    ComposeScaled(weights(opacity), fade, dst, rect, image, &srcRect, clipRect);
  }
}

// ---- Colour rectangles ----------------------------------------------------------------------

namespace {

using RectKernel = void (*)(CSurface&, const CIntRect&, std::uint32_t, const CIntRect*);
using QuadKernel = void (*)(const CColorQuad&, std::uint32_t);

// The colour operations of modes 2 to 6: rectangle and quad, at full and partial strength.
struct CColourFamily {
  // The full forms are chosen when the combined strength is 255, the opacity forms for 1..254. All
  // four share the packed colour, whose alpha byte holds that strength.
  RectKernel rectFull;
  RectKernel rectOpacity;
  QuadKernel quadFull;
  QuadKernel quadOpacity;
};

// Indexed by mode - 2. Mode 1 has no row because the Normal rectangle and quad are chosen
// separately.
constexpr std::array<CColourFamily, 5> kColourFamilies = {{
    {AddRectColor, AddRectColorOpacity, AddQuadColor, AddQuadColorOpacity},
    {SubRectColor, SubRectColorOpacity, SubQuadColor, SubQuadColorOpacity},
    {MultiplyRectColor, MultiplyRectColorOpacity, MultiplyQuadColor, MultiplyQuadColorOpacity},
    {ScreenRectColor, ScreenRectColorOpacity, ScreenQuadColor, ScreenQuadColorOpacity},
    {OverlayRectColor, OverlayRectColorOpacity, OverlayQuadColor, OverlayQuadColorOpacity},
}};

// Black rectangles at these strengths darken by a shift: 1 - 2^-n of the picture stays hidden.
struct CShiftStrength {
  int opacity;
  int shift;
};
// Each opacity is 256 - (256 >> shift): 192 leaves 64/256, a quarter, which is a shift by 2, and
// 254 leaves 2/256, a shift by 7.
constexpr CShiftStrength kBlackShifts[] = {{192, 2}, {224, 3}, {240, 4},
                                           {248, 5}, {252, 6}, {254, 7}};

// The in-place Normal rectangle at strength o (colour c carries o as its alpha byte).
void NormalRect(CSurface& dst, const CIntRect& rect, const CIntRect* clipRect, Pixel c, int o) {
  if (o == 255) {
    FillRectColor(dst, rect, c, clipRect);
    return;
  }
  // Blending towards black adds nothing, so it only scales the picture down; these paths need the
  // strength and not the colour.
  if ((c & 0x00FFFFFFu) == 0) {
    if (o == kHalfOpacity) {
      HalveRect(dst, rect, clipRect);
      return;
    }
    for (const CShiftStrength& shift : kBlackShifts) {
      if (shift.opacity == o) {
        ShiftRect(dst, rect, shift.shift, clipRect);
        return;
      }
    }
    // Strengths without a shift keep 255 - o parts of the picture: o = 100 scales by 155.
    ScaleRect(dst, rect, 255 - o, clipRect);
    return;
  }
  // Strength 128 is a plain average of picture and colour; other strengths are read by the blend
  // from the alpha byte of c.
  if (o == kHalfOpacity) {
    AverageRectColor(dst, rect, c, clipRect);
  } else {
    BlendRectColor(dst, rect, c, clipRect);
  }
}

}  // namespace

void DrawColorRect(CSurface& dst, std::uint32_t colour, const CTransform2D& transform, int width,
                   int height, const CIntRect* clipRect, int mode) {
  // Looked up before mode can be changed below. Modes 1 to 6 leave op null, and the later branches
  // use that to tell the two routes apart.
  const CPixelOperator* op = HasFamily(mode) ? nullptr : &GetPixelOperator(mode);
  if (!transform.IsVisible() || !HasPixelMemory(dst)) return;
  // The colour's alpha and the transform's alpha multiply: 200 * 0.5 gives strength 100.
  const double strength = (colour >> 24) * transform.alpha;
  // Written as a negated comparison so that a NaN strength also draws nothing.
  if (!(strength >= 1.0)) return;
  // The cap comes before the conversion, so the cast only sees values from 1 up to below 255;
  // fractions are cut off.
  const int o = strength >= 255.0 ? 255 : static_cast<int>(strength);
  // The combined strength replaces the colour's own alpha, so the transform's alpha must not be
  // applied again further down.
  Pixel c = (colour & 0x00FFFFFFu) | (static_cast<Pixel>(o) << 24);
  // Full-strength white becomes an opaque white fill in Add and an opaque black fill in Sub.
  if (o == 255 && (colour & 0x00FFFFFFu) == 0x00FFFFFFu && (mode == 2 || mode == 3)) {
    c = mode == 2 ? 0xFFFFFFFFu : 0xFF000000u;
    // Switching to mode 1 sends both cases to the opaque fills below; op is already null for modes
    // 2 and 3, and o is still 255.
    mode = 1;
  }
  if (transform.IsRotated()) {
    CColorQuad quad;
    quad.dst = &dst;
    quad.clipRect = clipRect;
    // The size goes in as 16.16, so a width of 100 becomes 6553600. Multiplying in double avoids
    // the int overflow that widths from 32768 would cause.
    transform.MapCornersFixed(width * 65536.0, height * 65536.0, quad.corners);
    if (op != nullptr) {
      ComposeColorQuad(*op, quad, c);
    } else if (mode == 1) {
      (o == 255 ? FillQuadColor : BlendQuadColor)(quad, c);
    } else {
      // Only modes 2 to 6 get here, since op is null and mode 1 was taken above, so the index is
      // 0..4.
      const CColourFamily& family = kColourFamilies[static_cast<std::size_t>(mode - 2)];
      (o == 255 ? family.quadFull : family.quadOpacity)(quad, c);
    }
    return;
  }
  CIntRect rect{0, 0, width, height};
  // MapRect changes the rectangle in place, so an empty result can only be tested afterwards.
  transform.MapRect(rect);
  if (rect.IsEmpty()) return;
  if (op != nullptr) {
    ComposeColorRect(*op, dst, rect, clipRect, c);
  } else if (mode == 1) {
    NormalRect(dst, rect, clipRect, c, o);
  } else {
    const CColourFamily& family = kColourFamilies[static_cast<std::size_t>(mode - 2)];
    (o == 255 ? family.rectFull : family.rectOpacity)(dst, rect, c, clipRect);
  }
}

// ---- Tint operator --------------------------------------------------------------------------

CTintOperator::CTintOperator(std::uint32_t tint, const CPixelOperator& mode)
    : m_tint(tint), m_tinting(&GetPixelOperator(4)), m_mode(&mode) {}

// The source pixel is copied and then plays the destination of the tinting operator, with the tint
// as its source and the tint's alpha byte as the weight. The caller's pixel stays untouched.
Pixel CTintOperator::Tinted(Pixel src) const {
  Pixel t = src;
  const int strength = static_cast<int>(m_tint >> 24);
  m_tinting->ApplyWeighted(&t, &m_tint, &strength);
  return t;
}

// The weight belongs to the blend into the destination only; the tint's strength has already been
// used up in Tinted.
void CTintOperator::Apply(Pixel* dst, const Pixel* src, const int* weight) const {
  const Pixel t = Tinted(*src);
  m_mode->ApplyWeighted(dst, &t, weight);
}

void CTintOperator::ApplyFull(Pixel* dst, const Pixel* src) const {
  const Pixel t = Tinted(*src);
  m_mode->ApplyFull(dst, &t);
}

// Tinted pixels go to a stack buffer because the source row is read-only. Destination, source and
// weights advance together while the buffer restarts at 0: a count of 600 is handled as 256, 256
// and 88.
void CTintOperator::ApplyRow(Pixel* dst, const Pixel* src, const int* weights, int count) const {
  constexpr int kChunk = 256;
  Pixel tinted[kChunk];
  for (int done = 0; done < count; done += kChunk) {
    const int n = std::min(kChunk, count - done);
    for (int i = 0; i < n; ++i) tinted[i] = Tinted(src[done + i]);
    m_mode->ApplyRow(dst + done, tinted, weights + done, n);
  }
}

// The same chunks without weights; the tint still applies at its own strength, and only the mode's
// blend is full.
void CTintOperator::ApplyRowFull(Pixel* dst, const Pixel* src, int count) const {
  constexpr int kChunk = 256;
  Pixel tinted[kChunk];
  for (int done = 0; done < count; done += kChunk) {
    const int n = std::min(kChunk, count - done);
    for (int i = 0; i < n; ++i) tinted[i] = Tinted(src[done + i]);
    m_mode->ApplyRowFull(dst + done, tinted, n);
  }
}
