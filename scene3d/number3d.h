#pragma once
// C3DNumber: the 3D decor (kind 2014) that shows an integer as a row of digit cells cut from a
// strip picture of the ten digits "0" to "9" side by side. The row stands on the node's origin
// and extends along +x and +y; "digit" positions are made, shown right-aligned, left-aligned or
// centred, leading zeros hidden unless "fill" is set. Scripts change the value with the message
// "SetValue". A negative value shows the digits of its magnitude, as the 2D number does.

#include <cstdint>

#include "foundation/file_path.h"
#include "scene3d/picture3d.h"
#include "script/values/variant.h"

class C3DNumber : public C3DMeshDecor {
 public:
  enum EAlign { kAlignLeft = 1, kAlignCenter = 2, kAlignRight = 3 };

  // cellWidth and cellHeight: an int (units) or the string "Auto" (a tenth of the strip's
  // width, the strip's height); anything else is fatal when the mesh is built.
  C3DNumber(int orderKey, int blendMode, bool smoothSampling, const CFilePath& strip,
            const CVariant& cellWidth, const CVariant& cellHeight, int value, int digitCount,
            bool fill, int align, int offset);
  C3DNumber(const C3DNumber& other);

  int Prepare() override;
  // Builds the row and shows the value.
  void Start() override;
  CDecor* Clone() const override;
  int GetKind() const override;
  // "SetValue" (int parameter "value", 0 when absent) shows a new value; other messages are
  // ignored.
  void ReceiveMessage(const CVariant& message) override;
  // Empty: the stage draws the digits.
  void GetDrawBounds(CIntRect& out) override { out = CIntRect(); }
  CNode3D* BuildMesh() override;

  // Places and maps the quads of the digits and hides the rest.
  void ShowValue(int value);
  int GetValue() const { return m_value; }
  int GetCellWidth() const { return m_cellWidth; }
  int GetCellHeight() const { return m_cellHeight; }

 private:
  CFilePath m_strip;
  CVariant m_widthRequest;
  CVariant m_heightRequest;
  int m_digitCount;
  bool m_fill;
  int m_value;
  int m_align;
  int m_offset;
  int m_cellWidth = 0;
  int m_cellHeight = 0;
  bool m_prepared = false;
};
