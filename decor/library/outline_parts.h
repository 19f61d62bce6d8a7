#pragma once
// The edge pieces an outline builds with "adaptive" set: COutlineColorPart (kind 1004, a
// CColor) and COutlineImagePart (kind 1001, a CImageBase). Their content transform undoes the
// scale of the decors above them, so that when the outline is scaled the border keeps its
// thickness and origin offset in screen pixels, its anchor moves with the scaled rectangle, and
// along a stretched axis (x for the top and bottom pieces, y for the left and right ones) its
// length becomes its overhang plus the rectangle's scaled length. The outline's rotation still
// applies. A part is drawn at its parents' opacity times its own.

#include <cstdint>

#include "decor/library/color.h"
#include "decor/library/image.h"

// How a part fits its outline: the axes along which it stretches and the size of the outline
// that made it.
struct SOutlinePartFit {
  bool stretchX;
  bool stretchY;
  int outlineWidth;
  int outlineHeight;
};

class COutlineColorPart : public CColor {
 public:
  // outlineWidth and outlineHeight: the size of the outline that made the piece.
  COutlineColorPart(int x, int y, int orderKey, int width, int height, std::uint32_t colour,
                    int blendMode, bool stretchX, bool stretchY, int outlineWidth,
                    int outlineHeight);
  CDecor* Clone() const override;
  void GetContentTransform(CTransform2D& out) override;

 private:
  SOutlinePartFit m_fit;
};

class COutlineImagePart : public CImageBase {
 public:
  COutlineImagePart(int x, int y, int orderKey, const CFilePath& path, int blendMode,
                    std::uint8_t sampling, bool stretchX, bool stretchY, int outlineWidth,
                    int outlineHeight);
  CDecor* Clone() const override;
  void GetContentTransform(CTransform2D& out) override;

 private:
  SOutlinePartFit m_fit;
};
