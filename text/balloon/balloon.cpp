/*
 * Draws a speech balloon fitted round a line of text and answers layout, effect and hit-test calls
 * for it. Prepare or Start runs Layout, which finds the shape id, seeds the generator, measures
 * the text child and fixes m_width and m_height; Rebuild then turns these into an outline and a
 * painted picture. Layout has to come first, because Rebuild does nothing for an empty size.
 * Drawing and bounds calls go through Rebuild too, which returns at once while m_pictureReady is
 * set. The enter and exit hooks only show and hide the text child.
 */
#include "text/balloon/balloon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "decor/core/decor_bound.h"
#include "decor/core/decor_kind.h"
#include "decor/core/shared_text_scale.h"
#include "decor/library/picture_support.h"
#include "foundation/curves.h"
#include "foundation/math2d.h"
#include "foundation/system_probe.h"
#include "raster/draw_image.h"
#include "script/values/script_errors.h"
#include "script/values/script_interfaces.h"

namespace {

constexpr int kBalloonFileId = 20815;
constexpr int kLineNegativeSize = 118;
constexpr int kLinePaddingClass = 230;
constexpr int kLineMakePicture = 312;

// A size or position of the layout, summed in 64 bits, held to +-2^24: far past any picture's
// side, far from the int limits.
int HeldFarOut(int64_t value) {
  // 5,000,000,000 comes back as 16,777,216; two such values still add up within an int.
  constexpr int64_t kFarOut = int64_t{1} << 24;
  return static_cast<int>(std::clamp(value, -kFarOut, kFarOut));
}

// Shape ids whose text sits in a box 32 pixels wider and higher (class 2), in the larger room
// of the stars (class 4) and of the punch (class 5); "None" (class 1) hugs its text, and every
// other shape gives it the room of an ellipse round it (class 3).
constexpr int kBoxShapes[] = {7,  8,  9,  12, 13, 14, 16, 17, 18, 20, 22, 24, 30, 32, 34, 38,
                              39, 43, 44, 46, 48, 65, 67, 69, 73, 75, 77, 79, 81, 83, 85};
constexpr int kStarShapes[] = {51, 52, 87, 88, 89, 91};
constexpr int kPunchShape = 53;
// The ellipse through the corners of a w x h box has axes of w and h times this factor, so text of
// 100 x 50 needs 141 x 70 after truncation.
constexpr double kSquareRootOfTwo = 1.41421356;

template <size_t n>
bool IsIn(const int (&ids)[n], int id) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

}  // namespace

CBalloon::CBalloon(int x, int y, int orderKey, int width, int height, const CCommandValue& shape,
                   bool hasTail, int tailAngle, const std::string& text, int rimStyle,
                   std::uint32_t bodyColor, std::uint32_t rimColor, int blendMode,
                   std::uint8_t sampling, int textEnter, bool hasSeed, int seed)
    : CSurfaceDecor(x, y, orderKey, blendMode, sampling),
      m_requestedWidth(width),
      m_requestedHeight(height),
      m_hasSeed(hasSeed),
      m_seed(seed),
      m_textPrototype(0, 0, 1, 0, 0, text),
      m_textEnter(textEnter) {
  if (width < 0 || height < 0) RaiseScriptInternalError(kBalloonFileId, kLineNegativeSize);
  m_picture.ChargeTo(&DecorBytes());
  SetShape(shape);
  SetTail(hasTail, tailAngle);
  SetRim(rimStyle, bodyColor, rimColor);
}

// m_laidOut, m_pictureReady and m_effect are left out of the list on purpose of their defaults:
// the copy starts unlaid and without an effect, and a copied seed is replaced at its layout unless
// m_hasSeed is set.
CBalloon::CBalloon(const CBalloon& other)
    : CSurfaceDecor(other),
      CBalloonOutline(other),
      m_autoWidth(other.m_autoWidth),
      m_autoHeight(other.m_autoHeight),
      m_requestedWidth(other.m_requestedWidth),
      m_requestedHeight(other.m_requestedHeight),
      m_hasSeed(other.m_hasSeed),
      m_seed(other.m_seed),
      m_textPrototype(other.m_textPrototype),
      m_textEnter(other.m_textEnter),
      m_padding(other.m_padding) {
  m_picture.ChargeTo(&DecorBytes());
}

// The release steps of ReleaseActions without its base call. FinishAction still receives a whole
// CBalloon, as members and bases are destroyed only after this body.
CBalloon::~CBalloon() {
  FreeRegions();
  m_picture.Free();
  m_pictureReady = false;
  FinishAction(*this, m_effect);
}

// Only FitSizeToText reads these flags, so a change after layout has no effect until Layout runs
// again.
void CBalloon::SetAutoSize(bool autoWidth, bool autoHeight) {
  m_autoWidth = autoWidth;
  m_autoHeight = autoHeight;
}

// Added to the shape's own margins, and only along an axis that sizes itself; a fixed width or
// height ignores it.
void CBalloon::SetPadding(int left, int top, int right, int bottom) {
  m_padding = {left, top, right, bottom};
}

// ---- Layout ----

int CBalloon::GetPaddingClass(int shapeId) {
  if (shapeId < 1 || shapeId > CBalloonShapeTable::kShapeCount)
    RaiseScriptInternalError(kBalloonFileId, kLinePaddingClass);
  if (shapeId == 1) return 1;
  if (IsIn(kBoxShapes, shapeId)) return 2;
  if (IsIn(kStarShapes, shapeId)) return 4;
  if (shapeId == kPunchShape) return 5;
  // Any valid id missing from the lists above ends here, so a new shape that needs other room must
  // be added to one of them.
  return 3;
}

// Works out the margins first, then each axis by itself. For class 3, text of 200 x 40 needs 282 x
// 56, which leaves margins of 41 and 8 before the tail's room and the table's paddings are added.
void CBalloon::FitSizeToText(int textWidth, int textHeight, int& textX, int& textY) {
  const int paddingClass = GetPaddingClass(m_shapeId);
  auto diagonal = [](int side, int extra) {
    // The extra is added before scaling: a side of 200 with 64 extra gives 264 x 1.41421356,
    // truncated to 373.
    return static_cast<int>((side + extra) * kSquareRootOfTwo);
  };
  int outerWidth = textWidth;
  int outerHeight = textHeight;
  switch (paddingClass) {
    case 2:
      outerWidth = textWidth + 32;
      outerHeight = textHeight + 32;
      break;
    case 3:
      outerWidth = diagonal(textWidth, 0);
      outerHeight = diagonal(textHeight, 0);
      break;
    case 4:
      outerWidth = diagonal(textWidth, 64);
      outerHeight = diagonal(textHeight, 64);
      break;
    case 5:
      outerWidth = diagonal(textWidth, 24);
      outerHeight = diagonal(textHeight, 24);
      break;
    default: break;
  }
  // Room for the tail on both sides.
  if (paddingClass != 1) {
    outerWidth += 2 * (kTailLength + 8);
    outerHeight += 2 * (kTailLength + 8);
  }
  // Halving drops an odd pixel: a difference of 83 gives 41 on both sides, so an automatic width
  // ends up one less than outerWidth.
  CBalloonPadding margins{(outerWidth - textWidth) / 2, (outerHeight - textHeight) / 2,
                          (outerWidth - textWidth) / 2, (outerHeight - textHeight) / 2};
  // Paddings come from files and scripts and may be near the int limits: a balloon too large
  // for any picture is refused by Rebuild, and no later sum of a position and a size overflows.
  int64_t left = margins.left, top = margins.top, right = margins.right, bottom = margins.bottom;
  if (const std::optional<CBalloonPadding> extra = CBalloonPaddingTable::Find(m_shapeId)) {
    left += extra->left;
    top += extra->top;
    right += extra->right;
    bottom += extra->bottom;
  }
  if (m_autoWidth) {
    m_width = HeldFarOut(int64_t{m_padding.left} + m_padding.right + left + right + textWidth);
    textX = HeldFarOut(int64_t{m_padding.left} + left);
  } else {
    m_width = m_requestedWidth;
    // Centred without regard to any margin. Text wider than the balloon starts left of it: width
    // 100 with text 160 gives 50 - 80 = -30.
    textX = m_width / 2 - textWidth / 2;
  }
  if (m_autoHeight) {
    m_height = HeldFarOut(int64_t{m_padding.top} + m_padding.bottom + top + bottom + textHeight);
    textY = HeldFarOut(int64_t{m_padding.top} + top);
  } else {
    m_height = m_requestedHeight;
    textY = m_height / 2 - textHeight / 2;
  }
}

void CBalloon::Layout() {
  m_shapeId = CBalloonShapeTable::FindId(m_shape.GetName());
  // Without a fixed seed each layout picks one from 0 to 999 and stores it, so GetSeed returns the
  // seed in use.
  if (!m_hasSeed) m_seed = static_cast<int>(ReadTimeStampCounter() % 1000u);
  // Has to happen before Rebuild, since the outline builders draw their random corners and lobes
  // from this generator.
  m_random.Seed(static_cast<unsigned>(m_seed));
  // A second layout reuses the text child it made the first time: a second child of the same
  // name would be refused by the tree.
  CText* text = FindTextChild();
  if (text == nullptr) {
    text = static_cast<CText*>(m_textPrototype.Clone());
    AddChild("Text", text);
  }
  text->SetFixedWidth(false);
  // The child is started before it is measured, and placed only once FitSizeToText has turned its
  // size into a position.
  text->Start();
  int textWidth = 0;
  int textHeight = 0;
  text->GetSize(textWidth, textHeight);
  int textX = 0;
  int textY = 0;
  FitSizeToText(textWidth, textHeight, textX, textY);
  text->SetPosition(textX, textY);
}

void CBalloon::Rebuild() {
  if (m_pictureReady) return;
  // Set before the work, so an empty size or a raised error also counts as done: later draw and
  // bounds calls do not try again until ReleaseActions clears the flag.
  m_pictureReady = true;
  if (m_width <= 0 || m_height <= 0) return;
  // A balloon larger than any picture cannot be painted.
  if (!IsSaneSurfaceSize(m_width, m_height))
    RaiseGraphicError(kBalloonFileId, kLineMakePicture, CSurface::kTooLarge);
  BuildOutline();
  // Shape 1 shows only its text, so it keeps no picture; DrawSelf and GetDrawBounds leave early
  // for the same id.
  if (m_shapeId == 1) {
    m_picture.Free();
    return;
  }
  const int made = m_picture.Create(m_width, m_height);
  if (made != CSurface::kOk)
    RaiseGraphicError(kBalloonFileId, kLineMakePicture, static_cast<unsigned>(made));
  m_picture.SetHasAlpha(true);
  Paint();
}

CText* CBalloon::FindTextChild() {
  CDecor* child = GetChild("Text");
  // The kind check guards the cast: a child that has the name but is another kind of decor counts
  // as absent.
  return child != nullptr && child->GetKind() == kDecorText ? static_cast<CText*>(child) : nullptr;
}

// ---- Life ----

int CBalloon::Prepare() {
  // Setting the flag makes a later Start skip the layout. Prepare itself does not test it and lays
  // out on every call.
  m_laidOut = true;
  Layout();
  Rebuild();
  return 0;
}

void CBalloon::Start() {
  if (!m_laidOut) {
    m_laidOut = true;
    Layout();
    Rebuild();
  }
  // Paired with the Unregister in Stop; a context or a shared scale may be absent in either place.
  if (CExecutionContext* context = GetContext()) {
    if (CSharedTextScale* scale = context->GetSharedTextScale()) scale->Register(this);
  }
  CSurfaceDecor::Start();
}

void CBalloon::Stop() {
  if (CExecutionContext* context = GetContext()) {
    if (CSharedTextScale* scale = context->GetSharedTextScale()) scale->Unregister(this);
  }
  CSurfaceDecor::Stop();
}

void CBalloon::ReleaseActions() {
  FreeRegions();
  m_picture.Free();
  // m_laidOut stays set, so the size and the text child are kept and the next draw or bounds call
  // rebuilds the picture without a new layout.
  m_pictureReady = false;
  FinishAction(*this, m_effect);
  CSurfaceDecor::ReleaseActions();
}

CDecor* CBalloon::Clone() const { return new CBalloon(*this); }

int CBalloon::GetKind() const { return kDecorBalloon; }

void CBalloon::GetSize(int& width, int& height) {
  width = m_width;
  height = m_height;
}

// ---- Actions ----

void CBalloon::RunAction(CAction& request) {
  if (request.GetCategory() != kCategoryPictureEffect) {
    CSurfaceDecor::RunAction(request);
    return;
  }
  TakePictureEffect(*this, m_effect, request);
}

bool CBalloon::IsActionRunning(int channel) {
  return CSurfaceDecor::IsActionRunning(channel) || IsSlotRunning(channel, m_effect);
}

unsigned CBalloon::GetRestActionTime(int channel) {
  return SlotRestTime(channel, m_effect, CSurfaceDecor::GetRestActionTime(channel));
}

void CBalloon::TickContent(unsigned scaledMs) {
  StepActionSlot(*this, m_effect, scaledMs);
  CSurfaceDecor::TickContent(scaledMs);
}

// ---- Showing the text ----

void CBalloon::ShowText(int time) {
  CText* text = FindTextChild();
  // A child already shown is left alone, so a second call does not restart its typing.
  if (text == nullptr || text->IsShown()) return;
  text->SetVisible(true, false);
  text->OnEnter(time);
  // A tick of 0 ms runs the child's content step at once without any time passing.
  text->TickContent(0);
}

void CBalloon::OnEnter(int value) {
  CSurfaceDecor::OnEnter(value);
  // kBalloonTextNone matches neither this test nor the one in OnEnterEnd, so neither hook shows
  // the text.
  if (m_textEnter == kBalloonTextBefore) ShowText(0);
}

void CBalloon::OnEnterEnd(int value) {
  CSurfaceDecor::OnEnterEnd(value);
  if (m_textEnter == kBalloonTextAfter) ShowText(value);
}

void CBalloon::OnExitEnd() {
  CSurfaceDecor::OnExitEnd();
  // Hiding the child also lets ShowText work on the next entry, as it returns early for a shown
  // text.
  if (CText* text = FindTextChild()) text->SetVisible(false, false);
}

// ---- Transforms ----

double CBalloon::SharedTextScale() {
  CExecutionContext* context = GetContext();
  CSharedTextScale* scale = context != nullptr ? context->GetSharedTextScale() : nullptr;
  // Without a shared scale the factor is 1.0, which leaves the opacity unchanged; a scale of 0.5
  // turns an alpha of 0.8 into 0.4.
  return scale != nullptr ? scale->Get() : 1.0;
}

void CBalloon::GetLocalTransform(CTransform2D& out) {
  CSurfaceDecor::GetLocalTransform(out);
  out.alpha *= SharedTextScale();
}

void CBalloon::GetContentTransform(CTransform2D& out) {
  CSurfaceDecor::GetContentTransform(out);
  out.alpha *= SharedTextScale();
}

// ---- Drawing ----

void CBalloon::GetDrawBounds(CIntRect& out) {
  if (m_shapeId == 1) {
    out = CIntRect();
    return;
  }
  Rebuild();
  // A running effect decides the bounds, since it may paint beyond the plain picture; otherwise
  // stored bounds of kind 1 win over the full rectangle.
  if (m_effect) {
    m_effect->GetBounds(m_width, m_height, out);
  } else if (m_boundsKind == 1) {
    out = m_drawBounds;
  } else {
    out = CIntRect(0, 0, m_width, m_height);
  }
}

bool CBalloon::HasContent(const CTransform2D& transform) {
  return IsEffectivelyVisible() && ContentTransform(transform).IsVisible();
}

void CBalloon::DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) {
  if (m_width < 1 || m_height < 1 || m_shapeId == 1) return;
  Rebuild();
  // The picture can be missing although Rebuild returned, for example after an earlier attempt
  // failed and left the ready flag set.
  if (!m_picture.IsAllocated()) return;
  const CTransform2D content = ContentTransform(transform);
  const bool smooth = GetSampling() != 0;
  const auto tint = static_cast<std::uint32_t>(GetColor());
  if (m_effect) {
    m_effect->DrawPicture(target, m_picture, content, nullptr, clip, GetBlend(), smooth, tint);
  } else {
    DrawImage(target, m_picture, content, nullptr, clip, GetBlend(), smooth, false, false, tint);
  }
}

void CBalloon::UpdateDirtyArea(const CTransform2D& transform, const CIntRect*) {
  if (HasContent(transform)) AddContentDirtyRect(transform);
}

// ---- Hit test ----

bool CBalloon::HitTestSelf(double x, double y, const CTransform2D& transform, bool force) {
  // force overrides the "none" hit mode but not visibility: a hidden balloon is never hit.
  if ((GetHitMode() == kHitNone && !force) || !IsEffectivelyVisible()) return false;
  const CTransform2D content = ContentTransform(transform);
  if (!content.IsVisible() || !m_hitRegion) return false;
  // Maps x and y in place from the target's coordinates to the picture's, which the region and
  // size tests below expect.
  content.InverseMapPoint(x, y);
  // Floor rather than a plain cast: -0.5 becomes -1 and misses, while truncation would give 0 and
  // hit the edge.
  const int px = static_cast<int>(std::floor(x));
  const int py = static_cast<int>(std::floor(y));
  if (force || GetHitMode() == kHitDetail) return m_hitRegion->Contains(px, py);
  if (GetHitMode() == kHitEllipse)
    return PointInEllipseF(CDoubleRect(0, 0, m_width, m_height), px, py);
  // The far edges are excluded: a width of 100 accepts 0 to 99.
  if (GetHitMode() == kHitRect) return px >= 0 && px < m_width && py >= 0 && py < m_height;
  return false;
}
