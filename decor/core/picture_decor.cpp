/*
 * Shows one picture surface as a decor, drawn plainly or through an effect, and answers for its
 * size, opacity and hit area. Drawing, opacity and hit testing each put the incoming transform
 * through ContentTransform first, so they agree on where the picture lies. Beside the base class's
 * actions it owns one effect and one parameter: RunAction installs them, TickContent advances them
 * before the base class's content, and ReleaseActions or the destructor drops them.
 */
#include "decor/core/picture_decor.h"

#include <cmath>

#include "decor/core/action.h"
#include "foundation/curves.h"
#include "foundation/sjis_string.h"
#include "raster/draw_image.h"
#include "raster/surface.h"

namespace {

// Pictures smaller than this on both sides never count as opaque.
constexpr int kMinOpaqueSide = 32;
// A pixel's alpha (0..255) times the opacity must exceed this to be hit.
constexpr int kHitAlphaThreshold = 64;
// The kind id of the flip-by-direction parameter.
constexpr int kFlipDirectionParameterKind = 50015;

}  // namespace

CPictureDecor::CPictureDecor(int x, int y, int orderKey, int blendMode, std::uint8_t sampling)
    : CSurfaceDecor(x, y, orderKey, blendMode, sampling) {}

// The flips are copied, but the effect and the parameter stay with the original, so the copy
// starts without either.
CPictureDecor::CPictureDecor(const CPictureDecor& other)
    : CSurfaceDecor(other), m_flipH(other.m_flipH), m_flipV(other.m_flipV) {}

// The base destructor CNode runs only its own ReleaseActions, never this class's override, so the
// effect has to be finished here, while the decor is still whole.
CPictureDecor::~CPictureDecor() { FinishEffects(); }

void CPictureDecor::FinishEffects() {
  FinishAction(*this, m_effect);
  m_parameter.reset();
}

void CPictureDecor::GetSurfaceSize(int& width, int& height) {
  width = height = 0;
  if (const CSurface* surface = GetSurface()) surface->GetSize(width, height);
}

void CPictureDecor::SetFlipH(bool flip) {
  // Setting the same value again must not mark the decor dirty, or each repeated call would cost a
  // redraw.
  if (flip == m_flipH) return;
  m_flipH = flip;
  MarkDirty();
}

void CPictureDecor::SetFlipV(bool flip) {
  if (flip == m_flipV) return;
  m_flipV = flip;
  MarkDirty();
}

void CPictureDecor::GetSize(int& width, int& height) {
  // A source rectangle decides the size even when the surface is larger; with neither rectangle
  // nor surface the size is 0 by 0.
  if (const CIntRect* source = GetSourceRect()) {
    width = source->Width();
    height = source->Height();
    return;
  }
  GetSurfaceSize(width, height);
}

void CPictureDecor::GetDrawBounds(CIntRect& out) {
  int width, height;
  GetSize(width, height);
  GetEffectBounds(m_effect.get(), width, height, out);
}

bool CPictureDecor::HasContent(const CTransform2D& transform) {
  if (!IsEffectivelyVisible()) return false;
  const CTransform2D picture = ContentTransform(transform);
  if (m_effect && !m_effect->AcceptsTransform(picture)) return false;
  return picture.IsVisible();
}

bool CPictureDecor::IsOpaque(const CTransform2D& transform) {
  if (!IsEffectivelyVisible()) return false;
  CIntRect bounds;
  GetDrawBounds(bounds);
  // A 20 by 400 strip goes on to the tests below, a 31 by 31 picture stops here.
  if (bounds.Width() < kMinOpaqueSide && bounds.Height() < kMinOpaqueSide) return false;
  const CTransform2D picture = ContentTransform(transform);
  // A true answer promises that the whole bounds are covered, so rotation, which leaves corners
  // bare, or any translucency has to answer false.
  if (picture.IsRotated() || std::fabs(picture.alpha - 1.0) >= kGeometryEpsilon) return false;
  // A decor without a picture draws nothing and hides nothing.
  const CSurface* surface = GetSurface();
  if (!surface || surface->HasAlpha() || GetBlend() != 1) return false;
  return !m_effect || m_effect->IsOpaqueFor(picture);
}

void CPictureDecor::DrawSelf(CSurface& target, const CTransform2D& transform,
                             const CIntRect* clip) {
  CSurface* surface = GetSurface();
  if (!surface) return;
  const CTransform2D picture = ContentTransform(transform);
  const std::uint32_t tint = static_cast<std::uint32_t>(GetColor());
  if (m_effect) {
    m_effect->DrawPicture(target, *surface, picture, GetSourceRect(), clip, GetBlend(),
                          GetSampling() != 0, tint);
    return;
  }
  DrawImage(target, *surface, picture, GetSourceRect(), clip, GetBlend(), GetSampling() != 0,
            m_flipH, m_flipV, tint);
}

void CPictureDecor::UpdateDirtyArea(const CTransform2D& transform, const CIntRect*) {
  AddContentDirtyRect(transform);
}

bool CPictureDecor::GetShownPixel(const CSurface& surface, int px, int py, int width, int height,
                                  std::uint32_t& pixel) {
  // Mirrors within the shown size first, then shifts into the source rectangle: with width 100, a
  // flip and source left 200, px 10 becomes 89 and then 289.
  int x = m_flipH ? width - 1 - px : px;
  int y = m_flipV ? height - 1 - py : py;
  if (const CIntRect* source = GetSourceRect()) {
    x += source->left;
    y += source->top;
  }
  // The source rectangle may reach past the surface; such a point has no pixel to read.
  if (!surface.GetBounds().Contains(x, y)) return false;
  pixel = surface.GetPixel(x, y);
  return true;
}

bool CPictureDecor::HitTestSelf(double x, double y, const CTransform2D& transform, bool force) {
  const int hitMode = GetHitMode();
  // force overrides a hit mode of none, but not invisibility.
  if ((!force && hitMode == kHitNone) || !IsEffectivelyVisible()) return false;
  const CTransform2D picture = ContentTransform(transform);
  if (!picture.IsVisible() || (m_effect && !m_effect->AcceptsTransform(picture))) return false;
  picture.InverseMapPoint(x, y);
  // Floor comes first so that -0.3 becomes -1 and misses; truncation would make it 0, a hit on the
  // first column.
  const int px = RoundToInt(std::floor(x));
  const int py = RoundToInt(std::floor(y));
  int width, height;
  GetSize(width, height);
  // force takes the per-pixel test whatever the hit mode.
  if (force || hitMode == kHitDetail) {
    if (px < 0 || px >= width || py < 0 || py >= height) return false;
    const CSurface* surface = GetSurface();
    if (!surface) return false;
    if (!surface->HasAlpha()) return true;
    std::uint32_t pixel;
    if (!GetShownPixel(*surface, px, py, width, height, pixel)) return false;
    // With opacity 0.5, a pixel alpha of 128 gives 64 and misses, while 130 gives 65 and hits.
    return static_cast<int>((pixel >> 24) * picture.alpha) > kHitAlphaThreshold;
  }
  if (hitMode == kHitEllipse) return PointInEllipseF(CIntRect(0, 0, width, height), x, y);
  return hitMode == kHitRect && px >= 0 && px < width && py >= 0 && py < height;
}

void CPictureDecor::RunAction(CAction& request) {
  const int category = request.GetCategory();
  if (category == kCategoryPictureEffect) {
    TakePictureEffect(*this, m_effect, request);
    return;
  }
  if (category == kCategoryPictureParameter && request.GetKind() == kFlipDirectionParameterKind) {
    std::unique_ptr<CPictureParameter> copy = request.ClonePictureParameter();
    // A failed clone leaves the current parameter in place.
    if (!copy) return;
    m_parameter = std::move(copy);
    // A step of 0 ms lets the parameter act at once instead of at the next tick.
    m_parameter->Apply(*this, 0);
    // Without the ticking mark the parent's walk would skip this decor and the parameter would
    // never advance.
    NoteTicking();
    return;
  }
  CSurfaceDecor::RunAction(request);
}

void CPictureDecor::TickContent(unsigned scaledMs) {
  StepActionSlot(*this, m_effect, scaledMs);
  if (m_parameter) m_parameter->Apply(*this, scaledMs);
  CSurfaceDecor::TickContent(scaledMs);
}

bool CPictureDecor::IsActionRunning(int channel) {
  return CSurfaceDecor::IsActionRunning(channel) || IsSlotRunning(channel, m_effect);
}

unsigned CPictureDecor::GetRestActionTime(int channel) {
  return SlotRestTime(channel, m_effect, CSurfaceDecor::GetRestActionTime(channel));
}

void CPictureDecor::ReleaseActions() {
  FinishEffects();
  CSurfaceDecor::ReleaseActions();
}
