/*
 * Puts the shared fatal report on the general error dialog, its message converted to Shift-JIS,
 * and builds inverse transforms.
 */
#include "decor/library/picture_support.h"

#include "foundation/error_dialogs.h"
#include "foundation/text_encoding.h"

void RaiseGraphicError(int fileId, int line, unsigned code) {
  RaiseFatalError(fileId, line, code, "Graphic Error",
                  ShiftJisFromUtf8("グラフィックス処理中に不正な処理を行いました"));
}

CTransform2D InvertedTransform(const CTransform2D& transform) {
  // Whatever is not assigned below keeps its default, opacity included.
  CTransform2D inverse;
  inverse.matrix.SetInverseOf(transform.matrix);
  inverse.translationOnly = transform.translationOnly;
  return inverse;
}
