#pragma once
// Small pieces the decors that draw other decors share: the fatal report of a picture that
// cannot be created and the inverse of a transform.

#include "foundation/math2d.h"

// The "Graphic Error" box (a picture could not be created), with the picture's error code;
// never returns.
[[noreturn]] void RaiseGraphicError(int fileId, int line, unsigned code = 0);

// The matrix inverted, at opacity 1: maps what the transform placed back where it came from.
CTransform2D InvertedTransform(const CTransform2D& transform);
