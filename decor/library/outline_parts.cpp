#include "decor/library/outline_parts.h"

#include <cmath>

namespace {

// The outline's scale on screen along an axis: the mapped length of its side over the side.
// A side of length 0 keeps the scale 1.
double ScreenScale(double mappedLength, int length) {
  return length == 0 ? 1.0 : mappedLength / length;
}

// How much a part of the extent stretches so that its overhang stays in screen pixels while the
// outline's share follows its scaled length.
double Stretch(int extent, int outlineExtent, double mappedLength) {
  return extent == 0 ? 1.0 : (extent - outlineExtent + mappedLength) / extent;
}

CMatrix3 DiagonalMatrix(double x, double y) {
  CMatrix3 m;
  m.Scale(x, y);
  return m;
}

CMatrix3 TranslationMatrix(double x, double y) {
  CMatrix3 m;
  m.Translate(x, y);
  return m;
}

// The content transform of an adaptive part, applied to its pixels before the transform of the
// decors above it: the part's own scale and angle, the stretch, its anchor scaled by the
// outline's screen scale along the unstretched axes, minus its origin, turned by the outline's
// rotation, and finally the linear part of its global transform undone.
void ComputeAdaptiveTransform(CDecor& part, const SOutlinePartFit& fit, CTransform2D& out) {
  CTransform2D global;
  part.ComputeGlobalTransform(global);
  CMatrix3 linear = global.matrix;
  linear.ClearTranslation();
  double corners[3][2] = {{0, 0}, {double(fit.outlineWidth), 0}, {0, double(fit.outlineHeight)}};
  for (double* corner : corners) global.TransformPoint(corner);
  const double lengthX = std::hypot(corners[1][0] - corners[0][0], corners[1][1] - corners[0][1]);
  const double lengthY = std::hypot(corners[2][0] - corners[0][0], corners[2][1] - corners[0][1]);
  const double kx = ScreenScale(lengthX, fit.outlineWidth);
  const double ky = ScreenScale(lengthY, fit.outlineHeight);
  int width, height;
  part.GetSize(width, height);
  const double fx = Stretch(width, fit.outlineWidth, lengthX);
  const double fy = Stretch(height, fit.outlineHeight, lengthY);
  const double anchorX = fit.stretchX ? 1.0 : kx;
  const double anchorY = fit.stretchY ? 1.0 : ky;

  double x, y, scaleX, scaleY, originX, originY;
  part.GetPosition(x, y);
  part.GetScale(scaleX, scaleY);
  part.GetOrigin(originX, originY);
  CTransformSource own(0.0, 0.0, part.GetOpacity(), scaleX, scaleY, part.GetAngle());
  own.GetTransform(out);

  CMatrix3& m = out.matrix;
  m.PostMultiply(DiagonalMatrix(fit.stretchX ? fx : 1.0, fit.stretchY ? fy : 1.0));
  m.PostMultiply(DiagonalMatrix(1.0 / anchorX, 1.0 / anchorY));
  m.PostMultiply(TranslationMatrix(x, y));
  m.PostMultiply(DiagonalMatrix(anchorX, anchorY));
  m.PostMultiply(TranslationMatrix(-originX, -originY));
  CMatrix3 rotation = linear;
  rotation.NormalizeAxes();
  m.PostMultiply(rotation);
  CMatrix3 undo;
  undo.SetInverseOf(linear);
  m.PostMultiply(undo);
  out.translationOnly = false;
}

}  // namespace

COutlineColorPart::COutlineColorPart(int x, int y, int orderKey, int width, int height,
                                     std::uint32_t colour, int blendMode, bool stretchX,
                                     bool stretchY, int outlineWidth, int outlineHeight)
    : CColor(x, y, orderKey, width, height, colour, blendMode),
      m_fit{stretchX, stretchY, outlineWidth, outlineHeight} {}

CDecor* COutlineColorPart::Clone() const { return new COutlineColorPart(*this); }

void COutlineColorPart::GetContentTransform(CTransform2D& out) {
  ComputeAdaptiveTransform(*this, m_fit, out);
}

COutlineImagePart::COutlineImagePart(int x, int y, int orderKey, const CFilePath& path,
                                     int blendMode, std::uint8_t sampling, bool stretchX,
                                     bool stretchY, int outlineWidth, int outlineHeight)
    : CImageBase(x, y, orderKey, path, blendMode, sampling),
      m_fit{stretchX, stretchY, outlineWidth, outlineHeight} {}

CDecor* COutlineImagePart::Clone() const { return new COutlineImagePart(*this); }

void COutlineImagePart::GetContentTransform(CTransform2D& out) {
  ComputeAdaptiveTransform(*this, m_fit, out);
}
