/*
 * Gives the effect workers their common ground: the box they may paint in, the transform of a
 * sprite inside the decor, and the loading of their pictures.
 */
#include "decor/library/effects/effect_worker.h"

#include "decor/core/decor_bound.h"
#include "foundation/math2d.h"
#include "foundation/text_encoding.h"
#include "raster/surface.h"

// A 100 x 50 effect moved to (-20, 10) maps to (-20, 10, 80, 60), and a target starting at (0, 0)
// cuts that to (0, 10, 80, 60). The second cut is skipped when the first leaves nothing.
bool CEffectWorker::EffectBox(const CTransform2D& transform, const CSurface& target,
                              const CIntRect& drawRect, CIntRect& box) const {
  box = CIntRect(0, 0, m_width, m_height);
  transform.MapRect(box);
  return ClipRect(box, box, drawRect) && ClipRect(box, box, target.GetBounds());
}

CTransform2D ComposeSprite(const CTransform2D& transform, double x, double y, double scaleX,
                           double scaleY, double opacity) {
  if (transform.translationOnly) {
    // The common case of an unscaled, unrotated decor, without the matrix product: the same
    // numbers the product gives.
    CTransform2D composed;
    composed.matrix.SetIdentity();
    composed.matrix.m00 = scaleX;
    composed.matrix.m11 = scaleY;
    composed.matrix.m20 = x + transform.matrix.m20;
    composed.matrix.m21 = y + transform.matrix.m21;
    // The flag may stay set only for an unscaled sprite, since it tells later code that the scale
    // factors can be ignored.
    composed.translationOnly = scaleX == 1.0 && scaleY == 1.0;
    composed.alpha = transform.alpha * opacity;
    return composed;
  }
  CTransformSource sprite(x, y, opacity, scaleX, scaleY, 0.0);
  CTransform2D placed;
  sprite.GetTransform(placed);
  CTransform2D composed = transform;
  composed.Compose(placed);
  return composed;
}

CFilePath EffectPicturePath(const char* name) {
  return CFilePath(ShiftJisFromUtf8(std::string("General\\Effect\\") + name));
}

bool LoadEffectPicture(CSurface& picture, const CFilePath& path, int fileId, int line) {
  // Set before loading, so that the pixels LoadFile allocates are counted.
  picture.ChargeTo(&DecorBytes());
  int readerResult = 0;
  const int result = picture.LoadFile(path, &readerResult);
  if (result == 0) return true;
  ReportPictureLoadFailure(fileId, line, path, readerResult, static_cast<unsigned>(result));
  // The workers' Draw methods take null pixels as the sign that there is no picture.
  picture.Free();
  return false;
}
