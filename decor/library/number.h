#pragma once
// CNumber: the Number decor (kind 3019). It shows an integer in decimal, each digit cut from a
// strip picture holding the ten digit cells "0" to "9" side by side, all of one width. The
// digits sit "digit" positions wide at least, "offset" pixels further apart than the cell width,
// aligned left, centred or right within those positions; with "fill" leading zeros pad the
// number to that width. Scripts change the number with the message "SetValue".
//
// A negative number shows the digits of its magnitude. What the decor answers as its bounds
// and where it is hit are exactly the digits it draws.

#include <cstdint>
#include <vector>

#include "decor/core/surface_decor.h"
#include "foundation/file_path.h"
#include "script/values/variant.h"

class CSurface;

class CNumber : public CSurfaceDecor {
 public:
  enum EAlign { kAlignLeft = 1, kAlignCenter = 2, kAlignRight = 3 };

  // cellWidth and cellHeight: an int (pixels) or the string "Auto" (a tenth of the strip's
  // width, the strip's height).
  CNumber(int x, int y, int orderKey, int blendMode, std::uint8_t sampling, const CFilePath& path,
          const CVariant& cellWidth, const CVariant& cellHeight, int value, int digit, bool fill,
          int align, int offset);
  // Copies the settings and the value; the copy holds no picture and is not prepared.
  CNumber(const CNumber& other);
  ~CNumber() override;

  // Fetches the strip and computes the cell size; 1 when the strip cannot be loaded.
  int Prepare() override;
  void Start() override;
  // Gives the strip back; a released number draws nothing.
  void ReleaseActions() override;
  CDecor* Clone() const override;
  // "SetValue" (int parameter "value", 0 when absent) replaces the value.
  void ReceiveMessage(const CVariant& message) override;
  int GetKind() const override;
  // One cell plus one pitch per further position.
  void GetSize(int& width, int& height) override;
  // The drawn digits' cells.
  void GetDrawBounds(CIntRect& out) override;
  bool HasContent(const CTransform2D& transform) override;
  // "Detail" and forced tests by the digit pixel's alpha, "Rect" and "Ellipse" by a drawn
  // digit's cell or the ellipse inscribed in it.
  bool HitTestSelf(double x, double y, const CTransform2D& transform, bool force) override;
  void DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) override;
  void UpdateDirtyArea(const CTransform2D& transform, const CIntRect* clip) override;

  int GetValue() const { return m_value; }
  void SetValue(int value);

 private:
  // One drawn digit: its left edge in the decor's space and the digit 0..9.
  struct SPlacedDigit {
    int x;
    int digit;
  };
  // The digits drawn, ones digit first (later ones are drawn above earlier ones).
  std::vector<SPlacedDigit> PlaceDigits() const;
  int GetPitch() const { return m_cellWidth + m_offset; }
  // The picture's cell of the digit.
  CIntRect DigitCell(int digit) const;
  void ReleasePicture();

  CFilePath m_path;
  CVariant m_cellWidthValue;
  CVariant m_cellHeightValue;
  int m_digit;
  bool m_fill;
  int m_value;
  int m_align;
  int m_offset;
  int m_cellWidth = 0;
  int m_cellHeight = 0;
  CSurface* m_picture = nullptr;
  bool m_prepared = false;
};
