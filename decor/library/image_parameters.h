#pragma once
// The picture parameter objects (category 11) that move the image decor's cell: SetSource
// (kind 50013) and SetChip (kind 50014). Their classes belong to the script commands, which
// derive them from these interfaces; the image decor tells them apart by kind and reads them
// here.

#include "decor/core/action.h"
#include "raster/geometry.h"

inline constexpr int kSetSourceParameterKind = 50013;
inline constexpr int kSetChipParameterKind = 50014;

// SetSource: the cell rectangle {x, y, x + w, y + h} in pixels of the picture.
class CSourceRectParameter : public CAction {
 public:
  virtual CIntRect GetSourceRect() const = 0;
};

// SetChip: a chip column and row on a sheet of chips of the current cell's size.
class CChipParameter : public CAction {
 public:
  virtual int GetChipColumn() const = 0;
  virtual int GetChipRow() const = 0;
};
