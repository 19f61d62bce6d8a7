/*
 * Clears a picture of fixed size by the clear colour, then draws the children into it. Prepare has
 * to run before Render, because it creates the picture that Render works on.
 */
#include "decor/library/buffer.h"

#include "decor/core/decor_kind.h"
#include "raster/rect_ops.h"

namespace {

constexpr int kBufferFileId = 20331;
constexpr int kLinePrepare = 58;

}  // namespace

CBuffer::CBuffer(int x, int y, int orderKey, int width, int height, std::uint32_t clearColour,
                 int blendMode, std::uint8_t sampling)
    : COffscreenDecor(x, y, orderKey, blendMode, sampling),
      m_width(width),
      m_height(height),
      m_clearColour(clearColour) {}

CBuffer::CBuffer(const CBuffer& other)
    : COffscreenDecor(other),
      m_width(other.m_width),
      m_height(other.m_height),
      m_clearColour(other.m_clearColour) {}

int CBuffer::Prepare() {
  CreatePicture(m_width, m_height, kBufferFileId, kLinePrepare);
  return 0;
}

CDecor* CBuffer::Clone() const { return new CBuffer(*this); }

int CBuffer::GetKind() const { return kDecorBuffer; }

void CBuffer::GetSize(int& width, int& height) {
  width = m_width;
  height = m_height;
}

// The mapped pixel and opacity go unused: only whether the point can be located matters. Children
// are not asked, and clearing drops whatever the caller had in the path.
bool CBuffer::HitTestPath(double x, double y, const CTransform2D& transform, bool force,
                          std::string& path) {
  int px, py;
  double opacity;
  if (!LocatePoint(x, y, transform, force, px, py, opacity)) return false;
  path.clear();
  return true;
}

void CBuffer::Render() {
  CSurface& picture = Picture();
  // 0x80000000 has alpha 128, so each render darkens older drawings by about half; 0x00FFFFFF
  // skips both branches.
  const std::uint32_t alpha = m_clearColour >> 24;
  if (alpha == 0xFF) {
    picture.FillRect(m_clearColour, nullptr);
  } else if (alpha != 0) {
    BlendRectColor(picture, picture.GetBounds(), m_clearColour, nullptr);
  }
  DrawChildrenIntoPicture();
}
