/*
 * Draws a single-colour rectangle, either directly or through a picture effect that takes over the
 * fill. The effect and the colour action sit in two slots beside the base node's own actions, so
 * running, ticking, querying and releasing each handle the slots as well as the base. Visibility
 * and opacity tests fold the colour's alpha into the transform, while drawing passes the colour
 * whole.
 */
#include "decor/library/color.h"

#include <cmath>
#include <typeinfo>

#include "decor/core/action.h"
#include "decor/core/decor_kind.h"
#include "foundation/curves.h"
#include "raster/draw_image.h"

namespace {

// Rectangles smaller than this on both sides never count as opaque.
constexpr int kMinOpaqueSide = 32;
constexpr int kNormalBlend = 1;
constexpr int kAddBlend = 2;
constexpr int kSubBlend = 3;

// The top byte as 0 to 1: 0x80 gives 128 / 255, about 0.502.
double AlphaOf(std::uint32_t colour) { return static_cast<double>(colour >> 24) / 255.0; }

}  // namespace

CColor::CColor(int x, int y, int orderKey, int width, int height, std::uint32_t colour,
               int blendMode)
    : CNode(x, y, orderKey),
      m_colour(colour),
      m_blendMode(blendMode),
      m_width(width),
      m_height(height) {}

CColor::CColor(const CColor& other)
    : CNode(other),
      m_colour(other.m_colour),
      m_blendMode(other.m_blendMode),
      m_width(other.m_width),
      m_height(other.m_height) {}

// Both slots are finished here too, because a virtual call from the base destructor would no
// longer reach this class's ReleaseActions.
CColor::~CColor() {
  FinishAction(*this, m_effect);
  FinishActionSlot(m_colorAction);
}

void CColor::ReleaseActions() {
  FinishAction(*this, m_effect);
  FinishActionSlot(m_colorAction);
  CNode::ReleaseActions();
}

CDecor* CColor::Clone() const { return new CColor(*this); }

void CColor::RunAction(CAction& request) {
  const int category = request.GetCategory();
  if (category == kCategoryPictureEffect) {
    TakePictureEffect(*this, m_effect, request);
  } else if (category == kCategoryColor) {
    TakeColorAction(*this, m_colorAction, request, true);
  } else {
    CNode::RunAction(request);
  }
}

int CColor::GetKind() const { return kDecorColor; }

void CColor::GetSize(int& width, int& height) {
  width = m_width;
  height = m_height;
}

// An effect decides its own bounds from the size, so they may differ from the plain rectangle.
void CColor::GetDrawBounds(CIntRect& out) {
  if (m_effect) {
    m_effect->GetBounds(m_width, m_height, out);
    return;
  }
  out = CIntRect(0, 0, m_width, m_height);
}

// A content alpha of 0.5 with colour alpha 0x80 gives about 0.251. Meant for tests: DrawSelf uses
// the plain content transform, since the colour it hands on already carries this alpha.
CTransform2D CColor::FillTransform(const CTransform2D& transform) {
  CTransform2D fill = ContentTransform(transform);
  fill.alpha *= AlphaOf(m_colour);
  return fill;
}

bool CColor::HasContent(const CTransform2D& transform) {
  if (!IsEffectivelyVisible()) return false;
  const CTransform2D fill = FillTransform(transform);
  return fill.IsVisible() && (!m_effect || m_effect->AcceptsTransform(fill));
}

bool CColor::IsOpaque(const CTransform2D& transform) {
  if (!IsEffectivelyVisible()) return false;
  // Both sides must be short to fail: an 800 x 20 bar goes on, a 20 x 20 square stops here.
  if (m_width < kMinOpaqueSide && m_height < kMinOpaqueSide) return false;
  const CTransform2D fill = FillTransform(transform);
  if (fill.IsRotated() || std::fabs(fill.alpha - 1.0) >= kGeometryEpsilon) return false;
  if (m_effect && !m_effect->IsOpaqueFor(fill)) return false;
  if (m_blendMode == kNormalBlend) return true;
  // Full white saturates every channel whatever lies beneath, to 255 when added and to 0 when
  // subtracted, so the result hides the target just as a normal fill does.
  const bool white = (m_colour & 0x00FFFFFFu) == 0x00FFFFFFu;
  return white && (m_blendMode == kAddBlend || m_blendMode == kSubBlend);
}

bool CColor::IsActionRunning(int channel) {
  return CNode::IsActionRunning(channel) || IsSlotRunning(channel, m_effect) ||
         IsSlotRunning(channel, m_colorAction);
}

// The base's rest time is passed through both slots in turn, each call receiving the result so
// far.
unsigned CColor::GetRestActionTime(int channel) {
  const unsigned longest = SlotRestTime(channel, m_effect, CNode::GetRestActionTime(channel));
  return SlotRestTime(channel, m_colorAction, longest);
}

bool CColor::HitTestSelf(double x, double y, const CTransform2D& transform, bool force) {
  const int hitMode = GetHitMode();
  // Force overrides the hit mode only; a hidden decor or a colour with zero alpha is still missed.
  if ((!force && hitMode == kHitNone) || !IsEffectivelyVisible() || (m_colour >> 24) == 0)
    return false;
  const CTransform2D fill = ContentTransform(transform);
  if (!fill.IsVisible()) return false;
  if (m_effect && !m_effect->AcceptsTransform(FillTransform(transform))) return false;
  fill.InverseMapPoint(x, y);
  // Floor rather than truncation keeps the left and top edges exact: -0.3 becomes -1 and misses,
  // where a cast would make it 0. At width 10, 9.7 hits and 10.0 misses.
  x = std::floor(x);
  y = std::floor(y);
  const CIntRect rect(0, 0, m_width, m_height);
  // A forced test ignores the ellipse and takes the whole rectangle.
  if (!force && hitMode == kHitEllipse) return PointInEllipseF(rect, x, y);
  return x >= 0 && x < m_width && y >= 0 && y < m_height;
}

// The exact type check keeps derived classes out, as they may tick in ways of their own. A filled
// slot also answers false, because TickContent steps the slots separately from the base's actions.
bool CColor::TicksOnlyThroughActions() {
  return typeid(*this) == typeid(CColor) && !m_effect && !m_colorAction;
}

void CColor::TickContent(unsigned scaledMs) {
  StepActions(scaledMs);
  StepActionSlot(*this, m_effect, scaledMs);
  StepActionSlot(*this, m_colorAction, scaledMs);
}

void CColor::DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) {
  const CTransform2D fill = ContentTransform(transform);
  if (m_effect) {
    m_effect->DrawFill(target, m_colour, fill, m_width, m_height, clip, m_blendMode);
    return;
  }
  DrawColorRect(target, m_colour, fill, m_width, m_height, clip, m_blendMode);
}

void CColor::UpdateDirtyArea(const CTransform2D& transform, const CIntRect*) {
  AddContentDirtyRect(transform);
}

void CColor::SetBlend(int mode) {
  if (mode == m_blendMode) return;
  m_blendMode = mode;
  MarkDirty();
}

// The conversion keeps the bits, so a signed -1 becomes 0xFFFFFFFF, opaque white.
void CColor::SetColor(std::int32_t colour) {
  const auto value = static_cast<std::uint32_t>(colour);
  if (value == m_colour) return;
  m_colour = value;
  MarkDirty();
}

// Opaque white in normal blend at this size meets the size, alpha and blend conditions of
// IsOpaque, until a transform or effect changes that.
std::unique_ptr<CDecor> MakeStageBackground() {
  return std::make_unique<CColor>(0, 0, 0, 800, 600, 0xFFFFFFFFu, kNormalBlend);
}
