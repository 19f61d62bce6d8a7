// The Text decor's picture and drawing: characters and pictures rendered once into the text
// picture as typing reaches them, drawn cell by cell under their effects while typing and whole
// afterwards, the draw bounds, the areas redrawn while typing, and the hit tests.

#include <algorithm>
#include <cmath>

#include "decor/core/decor_kind.h"
#include "decor/core/rect_list.h"
#include "decor/core/update_region.h"
#include "foundation/curves.h"
#include "raster/draw_image.h"
#include "text/decors/text.h"
#include "text/decors/text_cells.h"
#include "text/fonts/glyph_drawing.h"

namespace {

// The item's rectangle with its top-left corner at 0, 0.
CIntRect CellOf(const CTextPlacedItem& item) {
  // The cell's transform already carries the move to its place, so a rectangle from (30, 10) to
  // (54, 34) becomes (0, 0) to (24, 24); keeping the offset would apply it twice.
  return CIntRect(0, 0, item.rect.Width(), item.rect.Height());
}

}  // namespace

// ---- Drawing ----

CTransform2D CText::ItemTransform(const CTransform2D& base, const CTextPlacedItem& item,
                                  const CTextStyle& style, int time) const {
  // The order matters: the cell is moved to its place first and the effect is added after that, so
  // the effect works from the cell's own corner rather than from the corner of the text.
  CTransform2D transform = base;
  transform.Compose(Translation(item.rect.left, item.rect.top));
  if (style.effect != 1)
    ApplyTypingEffect(style.effect, style.speed, time, transform, item.rect, style);
  return transform;
}

void CText::RenderChar(const CTextCharItem& item, const CTextStyle& style) {
  // BuildText has replaced mode 4 by 1 or 3 before anything is rendered, so mode 3 takes the
  // second branch.
  if (m_glyphMode == 1) {
    DrawGlyphX1(m_picture, item.character, item.rect, style, m_horizontal);
  } else {
    DrawGlyphX4(m_picture, item.character, item.rect, style, m_horizontal);
  }
}

void CText::RenderImage(const CTextImageItem& item) {
  DrawImage(m_picture, item.picture, Translation(item.rect.left, item.rect.top), nullptr, nullptr,
            1, false, false, false, kNoTint);
  // A picture without alpha may leave any value in the top byte, and the text picture is later
  // drawn and hit-tested by alpha. Its pixels are therefore made opaque: 0x00112233 becomes
  // 0xFF112233.
  if (item.picture.HasAlpha()) return;
  CIntRect rect;
  // The loop writes straight into the rows, so the rectangle must first be cut to the picture's
  // bounds; an image partly outside would otherwise write past them.
  if (!ClipRect(rect, item.rect, m_picture.GetBounds())) return;
  for (int y = rect.top; y < rect.bottom; ++y) {
    uint32_t* row = m_picture.GetRow(y);
    for (int x = rect.left; x < rect.right; ++x) row[x] |= 0xFF000000u;
  }
}

void CText::RenderItem(const CTextItem& item, const CTextStyle& style) {
  if (!m_picture.IsAllocated()) return;
  if (item.GetKind() == kTextItemCharacter) {
    RenderChar(static_cast<const CTextCharItem&>(item), style);
  } else if (item.GetKind() == kTextItemImage) {
    RenderImage(static_cast<const CTextImageItem&>(item));
  }
}

// Adds only the items that typing has reached since the last call. With intervals of 100 and 250
// ms elapsed, the walk arrives with budgets 250, 150 and 50 and stops at -50, so three characters
// are reached. m_lastRendered keeps the earlier ones from being drawn into the picture again.
void CText::RenderTyped() {
  const bool passedLast =
      WalkTimeLine([&](int index, const CTextItem& item, const CTextStyle& style, int) {
        if (index > m_lastRendered && IsPlacedTextItem(item)) {
          RenderItem(item, style);
          m_lastRendered = index;
        }
      });
  // The walk answers true once the last item has been visited, even if its interval is still
  // running. From then on m_rendered spares later frames this pass.
  if (!passedLast) return;
  m_lastRendered = static_cast<int>(m_items.size());
  m_rendered = true;
}

void CText::RenderAll() {
  const CTextStyle* style = &m_baseStyle;
  for (size_t index = 0; index < m_items.size(); ++index) {
    const CTextItem& item = *m_items[index];
    // Styles are followed from the first item, including those before m_lastRendered, because an
    // item still to be rendered may depend on a style set long before it.
    if (item.GetKind() == kTextItemStyle) style = &static_cast<const CTextStyleItem&>(item).style;
    if (static_cast<int>(index) > m_lastRendered) RenderItem(item, *style);
  }
  m_lastRendered = static_cast<int>(m_items.size());
  m_rendered = true;
}

void CText::DrawTyped(CSurface& target, const CTransform2D& transform, const CIntRect* clip) {
  const bool smooth = GetSampling() != 0;
  const auto tint = static_cast<uint32_t>(GetColor());
  // The time handed to the visitor is the budget left on arrival, which is the character's age and
  // so the position within its effect. The item's rectangle serves as the source area in the text
  // picture, and the transform alone decides where it lands.
  WalkTimeLine([&](int, const CTextItem& item, const CTextStyle& style, int time) {
    if (!IsPlacedTextItem(item)) return;
    const auto& placed = static_cast<const CTextPlacedItem&>(item);
    const CTransform2D cell = ItemTransform(transform, placed, style, time);
    DrawImage(target, m_picture, cell, &placed.rect, clip, GetBlend(), smooth, false, false, tint);
  });
}

void CText::DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) {
  if (m_items.empty() || !m_picture.IsAllocated()) return;
  const CTransform2D content = ContentTransform(transform);
  const bool smooth = GetSampling() != 0;
  const auto tint = static_cast<uint32_t>(GetColor());
  switch (m_typingState) {
    case kTextTyping:
      // Newly reached cells must be in the picture before DrawTyped copies them, or they would
      // show blank for this frame.
      if (!m_rendered) RenderTyped();
      DrawTyped(target, content, clip);
      break;
    case kTextTypedOut:
    case kTextPictureEffect:
      // Typing may have been cut short, so the items it never reached are added now; those already
      // rendered are skipped.
      if (!m_rendered) RenderAll();
      // Without a held effect this state draws just like typed-out text.
      if (m_typingState == kTextPictureEffect && m_effect) {
        m_effect->DrawPicture(target, m_picture, content, nullptr, clip, GetBlend(), smooth, tint);
      } else {
        DrawImage(target, m_picture, content, nullptr, clip, GetBlend(), smooth, false, false,
                  tint);
      }
      break;
    default: break;
  }
}

void CText::GetDrawBounds(CIntRect& out) {
  out = CIntRect();
  switch (m_typingState) {
    case kTextTyping:
      WalkTimeLine([&](int, const CTextItem& item, const CTextStyle& style, int time) {
        if (!IsPlacedTextItem(item)) return;
        const auto& placed = static_cast<const CTextPlacedItem&>(item);
        CIntRect rect = CellOf(placed);
        // Starting from the identity keeps the bounds in the text's own coordinates. The effect is
        // included because it can carry a cell outside its layout rectangle.
        ItemTransform(CTransform2D(), placed, style, time).MapRectBounds(rect);
        UnionRect(out, out, rect);
      });
      break;
    case kTextPictureEffect:
      if (m_effect) {
        m_effect->GetBounds(m_contentWidth, m_contentHeight, out);
        break;
      }
      [[fallthrough]];
    case kTextTypedOut: out = CIntRect(0, 0, m_contentWidth, m_contentHeight); break;
    default: break;
  }
}

// ---- Redraw areas ----

void CText::MarkTypingDirty() {
  CTransform2D content;
  GetContentTransform(content);
  bool settling = true;
  WalkTimeLine([&](int index, const CTextItem& item, const CTextStyle& style, int time) {
    // Items up to m_lastSettled need no more redrawing, so a long text costs little once its early
    // characters stand still.
    if (index <= m_lastSettled || !IsPlacedTextItem(item)) return;
    const auto& placed = static_cast<const CTextPlacedItem&>(item);
    // Composed here rather than by ItemTransform, because the time the effect still needs is
    // wanted too and ItemTransform drops it. Without an effect the rest stays 0.
    CTransform2D cell = content;
    cell.Compose(Translation(placed.rect.left, placed.rect.top));
    int rest = 0;
    if (style.effect != 1) {
      rest = ApplyTypingEffect(style.effect, style.speed, time, cell, placed.rect, style);
    }
    CIntRect rect = CellOf(placed);
    cell.MapRectBounds(rect);
    MarkTypingArea(index, rect, rest, settling);
  });
}

void CText::UpdateDirtyArea(const CTransform2D& transform, const CIntRect*) {
  if (m_items.empty() || m_typingState == kTextErased || !HasContent(transform)) return;
  AddContentDirtyRect(transform);
}

// ---- Hit testing ----

bool CText::HitPlacedItem(const CTextPlacedItem& item, int px, int py, double opacity, bool force) {
  // The point is in text picture coordinates, which the item rectangles share, so it can be used
  // for the pixel lookup unchanged.
  if (!item.rect.Contains(px, py)) return false;
  // A forced test looks at the pixel whatever the hit mode. With alpha 255, an opacity of 0.25
  // gives 63 and misses, while 0.26 gives 66 and hits.
  if (force || GetHitMode() == kHitDetail) {
    if (!m_picture.IsAllocated() || !m_picture.GetBounds().Contains(px, py)) return false;
    return IsAlphaHit(m_picture.GetPixel(px, py), opacity);
  }
  if (GetHitMode() == kHitEllipse) return PointInEllipseF(item.rect, px, py);
  return GetHitMode() == kHitRect;
}

bool CText::HitTestTyped(double x, double y, const CTransform2D& transform, bool force) {
  bool hit = false;
  WalkTimeLine([&](int, const CTextItem& item, const CTextStyle& style, int time) {
    // The visitor cannot stop the walk, so after a hit the remaining items are passed over.
    if (hit || !IsPlacedTextItem(item)) return;
    const auto& placed = static_cast<const CTextPlacedItem&>(item);
    const CTransform2D cell = ItemTransform(transform, placed, style, time);
    double lx = x;
    double ly = y;
    cell.InverseMapPoint(lx, ly);
    // The inverse mapping gives a point relative to the cell, and adding the corner leads back to
    // picture coordinates: 4.7 in a cell at 30 becomes 34. Rounding down matters left of the cell,
    // where a plain cast would turn -0.5 into 0 and count it as inside.
    const int px = static_cast<int>(std::floor(lx)) + placed.rect.left;
    const int py = static_cast<int>(std::floor(ly)) + placed.rect.top;
    hit = HitPlacedItem(placed, px, py, cell.alpha, force);
  });
  return hit;
}

bool CText::HitTestWhole(double x, double y, const CTransform2D& transform, bool force) {
  transform.InverseMapPoint(x, y);
  const int px = static_cast<int>(std::floor(x));
  const int py = static_cast<int>(std::floor(y));
  if (force || GetHitMode() == kHitDetail) {
    if (!m_picture.IsAllocated() || !m_picture.GetBounds().Contains(px, py)) return false;
    return IsAlphaHit(m_picture.GetPixel(px, py), transform.alpha);
  }
  // In the other modes the items are tested one by one, so a point in a gap between characters
  // misses.
  for (const auto& item : m_items) {
    if (IsPlacedTextItem(*item) &&
        HitPlacedItem(static_cast<const CTextPlacedItem&>(*item), px, py, transform.alpha, force))
      return true;
  }
  return false;
}

bool CText::HitTestSelf(double x, double y, const CTransform2D& transform, bool force) {
  // Force overrides the hit mode that switches testing off, but not invisibility.
  if ((GetHitMode() == kHitNone && !force) || !IsEffectivelyVisible()) return false;
  const CTransform2D content = ContentTransform(transform);
  if (!content.IsVisible() || m_items.empty()) return false;
  if (m_typingState == kTextTyping) return HitTestTyped(x, y, content, force);
  if (m_typingState == kTextTypedOut) return HitTestWhole(x, y, content, force);
  // Erased text and text under a picture effect cannot be hit, even when forced.
  return false;
}
