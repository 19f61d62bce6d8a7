#pragma once
// CBuffer: the Buffer decor (kind 2002). Its children are drawn into a width x height picture of
// its own, which is then shown as one layer with the buffer's transform, opacity, blend mode,
// sampling, tint and picture effect: a group of decors with one group opacity.
//
// Before each render the picture is cleared by the clear colour's alpha: 255 fills it with the
// colour, 1 to 254 blends the colour over it with that weight (older drawings fade toward the
// colour), 0 keeps it, so that moving children leave trails. A new picture is transparent black.

#include <cstdint>

#include "decor/library/offscreen_decor.h"

class CBuffer : public COffscreenDecor {
 public:
  CBuffer(int x, int y, int orderKey, int width, int height, std::uint32_t clearColour,
          int blendMode, std::uint8_t sampling);
  // Copies size and clear colour and the settings; the copy is not prepared.
  CBuffer(const CBuffer& other);

  // Creates the picture; a size that cannot be a picture (0 or less included) is the fatal
  // "Graphic Error".
  int Prepare() override;
  CDecor* Clone() const override;
  int GetKind() const override;
  void GetSize(int& width, int& height) override;
  // Inside the picture the buffer is hit, as one leaf: the path ends at the buffer.
  bool HitTestPath(double x, double y, const CTransform2D& transform, bool force,
                   std::string& path) override;

 protected:
  void Render() override;

 private:
  int m_width;
  int m_height;
  std::uint32_t m_clearColour;
};
