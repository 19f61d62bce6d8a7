/*
 * Alters pixels already in the target, by a rule per pixel or by blending noise tiles over them.
 * For the filters the shared Draw finds the box and calls the subclass's FilterRow for each of its
 * rows; they hold no state and ignore time. The noise worker loads its picture in Start, and its
 * Draw picks the tile from the time AddTime has summed.
 */
#include "decor/library/effects/filter_effects.h"

#include "foundation/math2d.h"
#include "raster/add_kernels.h"
#include "raster/blit_kernels.h"

namespace {

constexpr int kNoiseFileId = 20723;
constexpr int kFilterEffectsLineLoad = 40;

constexpr int kTileSide = 64;

}  // namespace

void CFilterWorker::Draw(const CTransform2D& transform, CSurface& target,
                         const CIntRect& drawRect) {
  CIntRect box;
  if (!EffectBox(transform, target, drawRect, box)) return;
  // y is the row in the target, not in the decor, so a pattern that depends on it stays fixed
  // while the decor moves.
  for (int y = box.top; y < box.bottom; ++y) FilterRow(target.GetRow(y) + box.left, box.Width(), y);
}

void CNegativeWorker::FilterRow(std::uint32_t* pixels, int count, int) const {
  for (int i = 0; i < count; ++i) pixels[i] = ~pixels[i];
}

void CMonochromeWorker::FilterRow(std::uint32_t* pixels, int count, int) const {
  for (int i = 0; i < count; ++i) {
    const std::uint32_t p = pixels[i];
    // The weights add up to 256, so white stays 255 after the shift; pure red gives 77 * 255 >> 8
    // = 76.
    const std::uint32_t grey =
        (77 * (p >> 16 & 0xFF) + 151 * (p >> 8 & 0xFF) + 28 * (p & 0xFF)) >> 8;
    pixels[i] = grey << 16 | grey << 8 | grey;
  }
}

void CPosterizationWorker::FilterRow(std::uint32_t* pixels, int count, int) const {
  // The mask clears the low 5 bits of each colour: 200 becomes 192.
  for (int i = 0; i < count; ++i) pixels[i] &= 0xFFE0E0E0u;
}

void CTVRasterWorker::FilterRow(std::uint32_t* pixels, int count, int y) const {
  static constexpr std::uint32_t kKept[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
  // The box is cut to the target's bounds first, which keeps the row, and with it this index, from
  // going negative.
  const std::uint32_t kept = kKept[y % 3];
  for (int i = 0; i < count; ++i) pixels[i] &= kept;
}

CNoiseWorker::CNoiseWorker(int width, int height, bool adding)
    : CEffectWorker(width, height), m_adding(adding) {}

void CNoiseWorker::Start() {
  m_time = 0;
  LoadEffectPicture(m_picture, EffectPicturePath("Noise.bmp"), kNoiseFileId,
                    kFilterEffectsLineLoad);
}

void CNoiseWorker::Draw(const CTransform2D& transform, CSurface& target, const CIntRect& drawRect) {
  if (m_picture.GetPixels() == nullptr) return;
  CIntRect box;
  if (!EffectBox(transform, target, drawRect, box)) return;
  const int tile = GetTile();
  const CIntRect source(kTileSide * tile, 0, kTileSide * tile + kTileSide, kTileSide);
  // The extra column covers the remainder: 100 pixels need 100 / 64 + 1 = 2. At an exact multiple
  // it falls outside the box and the clip removes it.
  const int columns = box.Width() / kTileSide + 1;
  const int rows = box.Height() / kTileSide + 1;
  const int opacity = static_cast<int>(transform.alpha * 255.0);
  for (int i = 0; i < columns; ++i) {
    for (int j = 0; j < rows; ++j) {
      const int x = box.left + kTileSide * i;
      const int y = box.top + kTileSide * j;
      const auto alpha = static_cast<std::uint8_t>(opacity);
      if (m_adding) {
        // Full opacity takes the kernels without an opacity argument.
        if (opacity == 255) {
          BlitAdd(target, x, y, m_picture, &source, &box);
        } else {
          BlitAddOpacity(target, x, y, m_picture, &source, alpha, &box);
        }
      } else if (opacity == 255) {
        BlitSub(target, x, y, m_picture, &source, &box);
      } else {
        BlitSubOpacity(target, x, y, m_picture, &source, alpha, &box);
      }
    }
  }
}
