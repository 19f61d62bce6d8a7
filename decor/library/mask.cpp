/*
 * Draws children into a picture and then overwrites that picture's alpha from a cached mask.
 * Prepare has to come before Render, since it fetches the mask and creates the picture at the same
 * size, which lets the two be walked row by row together. The mask stays the cache's property, and
 * ReleaseMask gives back the one use held.
 */
#include "decor/library/mask.h"

#include "decor/core/decor_kind.h"
#include "foundation/error_dialogs.h"
#include "raster/blit_kernels.h"
#include "raster/image_cache.h"

namespace {

constexpr int kMaskFileId = 20333;
constexpr int kLineLoadMask = 41;
constexpr int kLineCreate = 44;

// A mask value times the opacity must exceed this for a hit.
constexpr int kHitThreshold = 64;

// Every picture pixel keeps its colour and takes the alpha (mask & kKeep) << kShift.
template <std::uint32_t kKeep, int kShift>
void TakeAlpha(CSurface& picture, const CSurface& mask) {
  // The loop bounds come from the picture, so the mask must be at least as large.
  const int width = picture.GetWidth();
  for (int y = 0; y < picture.GetHeight(); ++y) {
    std::uint32_t* row = picture.GetRow(y);
    const std::uint32_t* alpha = mask.GetRow(y);
    for (int x = 0; x < width; ++x)
      row[x] = (row[x] & 0x00FFFFFFu) | ((alpha[x] & kKeep) << kShift);
  }
}

}  // namespace

CMask::CMask(int x, int y, int orderKey, const CFilePath& maskPath, int blendMode,
             std::uint8_t sampling)
    : COffscreenDecor(x, y, orderKey, blendMode, sampling), m_maskPath(maskPath) {}

CMask::CMask(const CMask& other) : COffscreenDecor(other), m_maskPath(other.m_maskPath) {}

CMask::~CMask() { ReleaseMask(); }

void CMask::ReleaseMask() {
  // The use is returned by path, so the path must not change while a mask is held. Clearing the
  // pointer makes a second call harmless.
  if (m_mask != nullptr) GetImageCache().Release(m_maskPath);
  m_mask = nullptr;
}

int CMask::Prepare() {
  ReleaseMask();
  // An empty path skips the cache and ends in the same load error as a failed fetch.
  if (!m_maskPath.GetRawName().empty()) {
    m_mask = GetImageCache().Get(m_maskPath, true, CImageCache::kDefaultPriority);
  }
  if (m_mask == nullptr) RaiseLoadError(kMaskFileId, kLineLoadMask, 0);
  CreatePicture(m_mask->GetWidth(), m_mask->GetHeight(), kMaskFileId, kLineCreate);
  return 0;
}

void CMask::ReleaseActions() {
  ReleaseMask();
  COffscreenDecor::ReleaseActions();
}

CDecor* CMask::Clone() const { return new CMask(*this); }

int CMask::GetKind() const { return kDecorMask; }

void CMask::GetSize(int& width, int& height) {
  width = m_mask ? m_mask->GetWidth() : 0;
  height = m_mask ? m_mask->GetHeight() : 0;
}

bool CMask::HitTestPath(double x, double y, const CTransform2D& transform, bool force,
                        std::string& path) {
  if (m_mask == nullptr) return false;
  int px, py;
  double opacity;
  if (!LocatePoint(x, y, transform, force, px, py, opacity)) return false;
  // The product is truncated and must exceed the threshold: 128 at opacity 0.5 gives 64 and
  // misses, 130 gives 65 and hits.
  if (static_cast<int>((m_mask->GetPixel(px, py) & 0xFFu) * opacity) <= kHitThreshold) {
    return false;
  }
  // With no child hit, true with an empty path stands for the mask itself.
  if (!CDecor::HitTestPath(x, y, transform, force, path)) path.clear();
  return true;
}

void CMask::Render() {
  CSurface& picture = Picture();
  if (m_mask->HasAlpha()) {
    BlitNormal(picture, 0, 0, *m_mask, nullptr, nullptr);
  } else {
    picture.FillRect(0, nullptr);
  }
  DrawChildrenIntoPicture();
  // The alpha comes from the mask's alpha byte, or from its blue byte moved up.
  if (m_mask->HasAlpha()) {
    TakeAlpha<0xFF000000u, 0>(picture, *m_mask);
  } else {
    // A mask pixel of 0x000000FF turns picture pixel 0x12345678 into 0xFF345678.
    TakeAlpha<0x000000FFu, 24>(picture, *m_mask);
  }
  picture.SetHasAlpha(true);
}
