#pragma once
// DrawImage: the one call that puts a picture onto another, with its transform (position,
// scale, rotation, opacity), an optional source and clip rectangle, one of the 28 blend modes,
// smoothing, flips and a tint; and the drawers built the same way: the cross-fade of two
// pictures, the fade of a picture toward a colour, and the transformed colour rectangle.
//
// Each call tests the transform once and hands the whole draw to one loop: the dedicated
// kernels of modes 1 to 6, or a compositing loop over the mode's pixel operator for the other
// modes and for every tinted draw. Nothing is allocated per call.

#include <cstdint>

#include "raster/geometry.h"
#include "raster/pixel_operator.h"

class CSurface;
class CTransform2D;

// The tint every caller passes for "no tint": white at full strength.
inline constexpr std::uint32_t kNoTint = 0xFFFFFFFFu;

// Draws src (or its srcRect part) through the transform into dst, limited to clipRect (null:
// the whole destination). mode is 1..28; a number outside that range ends the program on the
// paths that ask for a pixel operator. The tint is ignored when its R, G and B are all 255 or
// its alpha byte is 0.
void DrawImage(CSurface& dst, const CSurface& src, const CTransform2D& transform,
               const CIntRect* srcRect, const CIntRect* clipRect, int mode, bool smooth, bool flipH,
               bool flipV, std::uint32_t tint);

// True when DrawImage with these arguments (and no flips) writes the pixels of src unchanged,
// each at its place translated by the transform's rounded offset: Normal mode, no smoothing or
// tint, full opacity, a source with pixels and without alpha, a transform that only translates.
// Callers that copy pixels themselves ask it so as to keep exactly DrawImage's result.
bool DrawImageCopies(const CSurface& src, const CTransform2D& transform, int mode, bool smooth,
                     std::uint32_t tint);

// Draws A turning into B by progress 0..1 (0: A alone, 1: B alone). B is read at A's source
// coordinates and is expected to have A's size.
void DrawImageCrossFade(CSurface& dst, const CSurface& imageA, const CTransform2D& transform,
                        const CIntRect* srcRect, const CIntRect* clipRect, int mode, bool smooth,
                        const CSurface& imageB, double progress);

// Draws the image turning into a width x height rectangle of the colour by progress 0..1.
void DrawImageFadeToColor(CSurface& dst, std::uint32_t colour, const CTransform2D& transform,
                          int width, int height, const CIntRect* clipRect, int mode,
                          const CSurface& image, double progress);

// Draws the rectangle (0, 0, width, height) filled with the ARGB colour through the transform;
// the colour's alpha times the transform's opacity is the strength.
void DrawColorRect(CSurface& dst, std::uint32_t colour, const CTransform2D& transform, int width,
                   int height, const CIntRect* clipRect, int mode);

// Multiplies every source pixel by a tint colour before handing it to a mode operator. At
// strength a (the tint's alpha byte) the tint's channels are first pulled toward white.
class CTintOperator : public CPixelOperator {
 public:
  CTintOperator(std::uint32_t tint, const CPixelOperator& mode);
  void Apply(std::uint32_t* dst, const std::uint32_t* src, const int* weight) const override;
  void ApplyFull(std::uint32_t* dst, const std::uint32_t* src) const override;
  void ApplyRow(std::uint32_t* dst, const std::uint32_t* src, const int* weights,
                int count) const override;
  void ApplyRowFull(std::uint32_t* dst, const std::uint32_t* src, int count) const override;

 private:
  std::uint32_t Tinted(std::uint32_t src) const;

  std::uint32_t m_tint;
  const CPixelOperator* m_tinting;  // the Multiply operator
  const CPixelOperator* m_mode;
};
