// The DynamicText decor's pictures and drawing: glyphs and inline pictures rendered once into
// pictures with their soft shadows (a glyph's shared by its repeats in the same pass), drawn
// whole or as typed (each started element under its effect), the areas redrawn while typing,
// the draw bounds and the hit tests.

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "decor/core/decor_bound.h"
#include "decor/core/decor_kind.h"
#include "decor/core/rect_list.h"
#include "foundation/curves.h"
#include "foundation/math2d.h"
#include "raster/bilinear.h"
#include "raster/blit_kernels.h"
#include "raster/draw_image.h"
#include "raster/geometry.h"
#include "raster/warp_grid_paint.h"
#include "text/decors/dynamic_text.h"
#include "text/decors/text_cells.h"
#include "text/fonts/glyph_drawing.h"

namespace {

// The soft shadow's mask is brightened this many times before it is coloured.
constexpr unsigned kShadowGain = 3;

// The two kinds that own a picture. The walks below cast to CTextBoxElement on the strength of
// this test, so a kind added here must derive from that class.
bool IsDrawn(int kind) { return kind == kTextElementCharacter || kind == kTextElementImage; }

// The top byte, so 0x80FF0000 gives 128. Callers compare it with 0, which switches a rim or shadow
// off.
uint32_t AlphaOfColor(uint32_t color) { return color >> 24; }

// Gives `to` the pictures drawn for `from`, the same character in the same style and cell: the
// glyph, and its soft shadow when the decor makes shadows. False, leaving `to` to be drawn,
// when `from` has not all of them.
bool ShareGlyphPictures(const CTextCharElement& from, CTextCharElement& to, bool softShadow) {
  // A first character whose surface could not be created has no picture to hand on; each later
  // repeat then tries to draw its own.
  if (!from.picture || (softShadow && !from.shadow)) return false;
  // Both elements now hold the same picture, so changing its pixels for one character would change
  // every repeat of it.
  to.picture = from.picture;
  if (softShadow) to.shadow = from.shadow;
  return true;
}

}  // namespace

// Both conditions are needed: the default thickness is 8, but the default colour 0 has no alpha,
// so a decor makes no soft shadows until a colour is set.
bool CDynamicText::HasSoftShadow() const {
  return AlphaOfColor(m_shadowColor) != 0 && m_shadowThick > 0;
}

// ---- Pictures ----

void CDynamicText::RenderAll() {
  // A character of the same style in a cell of the same size comes out as the same pictures:
  // the first of them in this pass is drawn, the later ones share its pictures (an addition of
  // thousands of characters draws a few dozen glyphs). The style is told apart by its element,
  // which holds it unchanged through the pass.
  std::map<std::tuple<const CTextStyle*, std::string, int, int>, const CTextCharElement*> drawn;
  // The walk starts at the first element even when much is rendered already, because the style in
  // force at the first new element is set by the style elements before it.
  const CTextStyle* style = &m_baseStyle;
  for (size_t index = 0; index < m_elements.size(); ++index) {
    CTextElement& element = *m_elements[index];
    if (element.GetKind() == kTextElementStyle)
      style = &static_cast<CTextStyleElement&>(element).style;
    // This skip must stay below the style update; above it, new characters would be drawn in an
    // outdated style.
    if (static_cast<int>(index) <= m_lastRendered) continue;
    if (element.GetKind() == kTextElementCharacter) {
      auto& character = static_cast<CTextCharElement&>(element);
      // try_emplace keeps the first character entered for a key, and `added` is false for its
      // repeats. The style counts by address, so two style elements with equal values do not share
      // glyphs.
      const auto [first, added] = drawn.try_emplace(
          {style, character.character, character.pictureWidth, character.pictureHeight},
          &character);
      if (!added && ShareGlyphPictures(*first->second, character, HasSoftShadow())) continue;
    }
    RenderElement(element, *style);
  }
  m_lastRendered = static_cast<int>(m_elements.size());
  // From here RenderShown returns at once, until the flag is cleared again.
  m_rendered = true;
}

// Renders the elements whose start time has come and stops at the first one still ahead. With an
// interval of 100 and 250 ms elapsed, the characters starting at 0, 100 and 200 are rendered and
// the one at 300 ends the walk.
void CDynamicText::RenderTyped() {
  bool stopped = false;
  WalkStartTimes([&](int index, CTextElement& element, const CTextStyle& style, int start) {
    if (start > m_elapsed) {
      stopped = true;
      return false;
    }
    // Typing calls this repeatedly, so m_lastRendered keeps elements from being rendered twice. It
    // moves on in list order, which is what makes one index enough.
    if (index > m_lastRendered && IsDrawn(element.GetKind())) {
      RenderElement(element, style);
      m_lastRendered = index;
    }
    return true;
  });
  // The walk also ends unstopped at a click wait not yet passed. In that case RenderAll renders
  // the text behind the wait too, ahead of its being shown.
  if (stopped) return;
  RenderAll();
}

void CDynamicText::RenderElement(CTextElement& element, const CTextStyle& style) {
  if (element.GetKind() == kTextElementCharacter) {
    RenderChar(static_cast<CTextCharElement&>(element), style);
  } else if (element.GetKind() == kTextElementImage) {
    RenderImage(static_cast<CTextImageElement&>(element), style);
  }
}

// Draws the glyph at the origin of a picture of its own; its place in the text is applied later by
// ElementTransform. If the cell is empty or the surface fails, the element gets no new picture,
// and drawing and hit tests pass over elements without one.
void CDynamicText::RenderChar(CTextCharElement& element, const CTextStyle& style) {
  if (element.pictureWidth <= 0 || element.pictureHeight <= 0) return;
  auto picture = MakeDecorPicture();
  if (picture->CreateFilled(element.pictureWidth, element.pictureHeight, 0) != CSurface::kOk)
    return;
  picture->SetHasAlpha(true);
  const CIntRect cell(0, 0, element.pictureWidth, element.pictureHeight);
  if (m_quality == 1) {
    DrawGlyphX1(*picture, element.character, cell, style, m_horizontal);
  } else {
    DrawGlyphX4(*picture, element.character, cell, style, m_horizontal);
  }
  element.picture = std::move(picture);
  // `picture` has been moved from, so the source is read through the element. For a glyph it
  // supplies just the size.
  if (HasSoftShadow()) MakeSoftShadow(element, *element.picture, true, style);
}

// Draws the shape into a surface with a margin of t pixels on each side, giving the smoothing room
// to spread, then reduces it to its alpha, smooths it t times and colours it. A 24 by 24 source
// with t = 8 makes a 40 by 40 shadow. On a failed surface the shadow is left as it was.
void CDynamicText::MakeSoftShadow(CTextBoxElement& element, const CSurface& source, bool glyph,
                                  const CTextStyle& style) {
  const int t = m_shadowThick;
  const int width = source.GetWidth() + 2 * t;
  const int height = source.GetHeight() + 2 * t;
  auto mask = MakeDecorPicture();
  auto work = MakeDecorPicture();
  if (mask->CreateFilled(width, height, 0) != CSurface::kOk ||
      work->CreateFilled(width, height, 0) != CSurface::kOk)
    return;
  if (glyph) {
    // The glyph alone: no shadow or rim of its own.
    CTextStyle plain = style;
    plain.shadow = 0;
    plain.rim = 0;
    const CIntRect cell(t, t, t + source.GetWidth(), t + source.GetHeight());
    if (m_quality == 1) {
      DrawGlyphX1(*mask, static_cast<CTextCharElement&>(element).character, cell, plain,
                  m_horizontal);
    } else {
      DrawGlyphX4(*mask, static_cast<CTextCharElement&>(element).character, cell, plain,
                  m_horizontal);
    }
  } else {
    BlitNormal(*mask, t, t, source, nullptr, nullptr);
  }
  ExtractAlphaMask(*mask);
  for (int pass = 0; pass < t; ++pass) {
    SmoothMask8(*work, *mask, nullptr);
    // Each result becomes the next pass's source, and after the last swap the finished mask is in
    // `mask` whether t is odd or even.
    std::swap(work, mask);
  }
  ColorizeMask(*mask, kShadowGain, m_shadowColor);
  mask->SetHasAlpha(true);
  element.shadow = std::move(mask);
}

// Works on the loaded picture in a fixed order: recolour, scale to the font size, add rim and hard
// shadow, then derive the soft shadow. The result replaces the loaded picture, so a second run
// would start from the processed one and add the rim again.
void CDynamicText::RenderImage(CTextImageElement& element, const CTextStyle& style) {
  if (!element.picture || !element.picture->IsAllocated()) return;
  // Valid until element.picture is replaced below; later steps must go through the element again.
  CSurface& loaded = *element.picture;
  loaded.SetHasAlpha(true);
  if (element.fontColor) RecolorImage(loaded, style.color);
  // Scales to the font size in height and keeps the proportions: 60 by 40 at size 24 becomes 36 by
  // 24. The width is truncated, so a 1 by 100 picture would get width 0 and is left unscaled. The
  // test for height 0 guards the division.
  if (element.fontSize && loaded.GetHeight() != style.size && loaded.GetHeight() != 0) {
    const int height = style.size;
    const int width =
        static_cast<int>(static_cast<double>(loaded.GetWidth()) * height / loaded.GetHeight());
    auto scaled = MakeDecorPicture();
    if (width > 0 && height > 0 && scaled->CreateFilled(width, height, 0) == CSurface::kOk) {
      scaled->SetHasAlpha(true);
      BlitNormalScaledSmooth(
          *scaled, CDoubleRect{0, 0, static_cast<double>(width), static_cast<double>(height)},
          loaded, nullptr, nullptr);
      element.picture = std::move(scaled);
    }
  }
  const bool rim = AlphaOfColor(style.rim) != 0;
  const bool shadow = AlphaOfColor(style.shadow) != 0;
  if (element.fontShape && (rim || shadow)) {
    auto shaped = MakeDecorPicture();
    if (shaped->CreateFilled(element.pictureWidth, element.pictureHeight,
                             style.color & 0x00FFFFFFu) == CSurface::kOk) {
      shaped->SetHasAlpha(true);
      const CSurface& body = *element.picture;
      // With a rim the body moves one pixel right and down, leaving room for the rim on its left
      // and top.
      const int px = rim ? 1 : 0;
      const int py = rim ? 1 : 0;
      BlitNormal(*shaped, px, py, body, nullptr, nullptr);
      const CIntRect all = shaped->GetBounds();
      if (rim) {
        constexpr int kRim[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
        for (const auto& d : kRim)
          PaintAlphaBehind(*shaped, px + d[0], py + d[1], all, body, style.rim);
      }
      if (shadow) {
        if (!rim) {
          PaintAlphaBehind(*shaped, px + 1, py + 1, all, body, style.shadow);
        } else {
          // These are the rim's four offsets moved by (1, 1), so the shadow follows the rimmed
          // outline one pixel to the lower right. It reaches two pixels past the body's right and
          // bottom edges.
          constexpr int kShadow[4][2] = {{1, 0}, {1, 2}, {0, 1}, {2, 1}};
          for (const auto& d : kShadow)
            PaintAlphaBehind(*shaped, px + d[0], py + d[1], all, body, style.shadow);
        }
      }
      element.picture = std::move(shaped);
    }
  }
  // Unlike a glyph's, this soft shadow is made from the finished picture, rim and hard shadow
  // included. Pictures without fontShape get none.
  if (element.fontShape && HasSoftShadow()) MakeSoftShadow(element, *element.picture, false, style);
}

// ---- Drawing ----

int CDynamicText::ElementTransform(const CTransform2D& base, const CTextBoxElement& element,
                                   const CTextStyle* style, int time, bool shadow,
                                   CTransform2D& out) const {
  const CIntRect& box = shadow ? element.shadowRect : element.pictureRect;
  out = base;
  // Pictures are drawn from their own origin, so the place in the text enters here, before the
  // effect is composed on top.
  out.Compose(Translation(box.left, box.top));
  if (style == nullptr || style->effect == 1) return 0;
  return ApplyTypingEffect(style->effect, style->speed, time, out, box, *style);
}

template <class Visit>
void CDynamicText::ForEachStartedBox(Visit&& visit) const {
  WalkStartTimes([&](int index, CTextElement& element, const CTextStyle& style, int start) {
    // Besides this stop, WalkStartTimes itself ends at a click wait not yet passed, so nothing
    // behind one is visited.
    if (start > m_elapsed) return false;
    if (!IsDrawn(element.GetKind())) return true;
    // The style handed on here is not null, which lets GetDrawBounds and UpdateTypingDirty
    // dereference it.
    return visit(index, static_cast<const CTextBoxElement&>(element), &style, m_elapsed - start);
  });
}

template <class Visit>
void CDynamicText::ForEachShownBox(Visit&& visit) const {
  if (m_typingState != kTypingDone) {
    ForEachStartedBox(visit);
    return;
  }
  for (size_t index = 0; index < m_elements.size(); ++index) {
    const CTextElement& element = *m_elements[index];
    if (!IsDrawn(element.GetKind())) continue;
    if (!visit(static_cast<int>(index), static_cast<const CTextBoxElement&>(element), nullptr, 0))
      return;
  }
}

CIntRect CDynamicText::ShownArea(const CTransform2D& base, const CTextBoxElement& box,
                                 const CTextStyle& style, int time, int& rest) const {
  CIntRect area;
  rest = 0;
  for (const bool shadow : {false, true}) {
    if (shadow && !box.shadow) continue;
    const CIntRect& place = shadow ? box.shadowRect : box.pictureRect;
    CTransform2D mapped;
    rest = std::max(rest, ElementTransform(base, box, &style, time, shadow, mapped));
    // Starts at the origin because `mapped` already contains the move to the element's place;
    // using `place` itself would apply that move twice.
    CIntRect rect(0, 0, place.Width(), place.Height());
    mapped.MapRectBounds(rect);
    UnionRect(area, area, rect);
  }
  return area;
}

void CDynamicText::RenderShown() {
  if (m_rendered) return;
  if (m_typingState == kTypingDone) {
    RenderAll();
  } else {
    RenderTyped();
  }
}

void CDynamicText::DrawShown(CSurface& target, const CTransform2D& transform, const CIntRect* clip,
                             bool shadows) {
  const bool smooth = GetSampling() != 0;
  // A shadow blend of 0 means the decor's own blend. Shadows also go untinted, as their colour was
  // put in when they were made.
  const int blend = shadows && m_shadowBlend != 0 ? m_shadowBlend : GetBlend();
  const auto tint = shadows ? kNoTint : static_cast<uint32_t>(GetColor());
  ForEachShownBox([&](int, const CTextBoxElement& box, const CTextStyle* style, int time) {
    const CSurface* picture = shadows ? box.shadow.get() : box.picture.get();
    if (picture == nullptr) return true;
    CTransform2D place;
    ElementTransform(transform, box, style, time, shadows, place);
    DrawImage(target, *picture, place, nullptr, clip, blend, smooth, false, false, tint);
    return true;
  });
}

void CDynamicText::DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) {
  if (m_typingState == kTypingMade || m_typingState == kTypingErased || m_elements.empty()) return;
  const CTransform2D content = ContentTransform(transform);
  RenderShown();
  // All soft shadows go down before the first picture, so one character's shadow cannot darken its
  // neighbour.
  if (HasSoftShadow()) DrawShown(target, content, clip, true);
  DrawShown(target, content, clip, false);
}

void CDynamicText::GetDrawBounds(CIntRect& out) {
  out = CIntRect();
  if (m_typingState == kTypingDone) {
    out = m_contentBounds;
    return;
  }
  if (m_typingState != kTypingRunning && m_typingState != kTypingClickWait) return;
  // With the identity the areas come out in the decor's own space, matching m_contentBounds above.
  const CTransform2D identity;
  ForEachStartedBox([&](int, const CTextBoxElement& box, const CTextStyle* style, int time) {
    int rest = 0;
    UnionRect(out, out, ShownArea(identity, box, *style, time, rest));
    return true;
  });
}

// ---- Redraw areas ----

void CDynamicText::UpdateTypingDirty() {
  CTransform2D content;
  GetContentTransform(content);
  bool settling = true;
  ForEachStartedBox([&](int index, const CTextBoxElement& box, const CTextStyle* style, int time) {
    // Elements up to m_lastSettled are passed over, so a long text does not mark its older
    // characters again at each step.
    if (index <= m_lastSettled) return true;
    int rest = 0;
    MarkTypingArea(index, ShownArea(content, box, *style, time, rest), rest, settling);
    return true;
  });
}

void CDynamicText::UpdateDirtyArea(const CTransform2D& transform, const CIntRect*) {
  // Relies on the numeric order of the states: made and erased lie below running and have nothing
  // on show.
  if (m_elements.empty() || m_typingState < kTypingRunning) return;
  AddContentDirtyRect(transform);
}

// ---- Hit tests ----

int CDynamicText::HitTestElements(double x, double y, const CTransform2D& transform, bool force) {
  // A forced test overrides the hit mode but not visibility.
  if ((GetHitMode() == kHitNone && !force) || !IsEffectivelyVisible()) return -1;
  const CTransform2D content = ContentTransform(transform);
  if (!content.IsVisible() || m_typingState == kTypingMade || m_typingState == kTypingErased ||
      m_elements.empty())
    return -1;
  const bool detail = force || GetHitMode() == kHitDetail;
  // The point in the element's picture under the transform that maps the picture.
  auto hits = [&](const CTextBoxElement& box, const CTransform2D& place) {
    if (!box.picture) return false;
    // Copies, because InverseMapPoint changes its arguments and x and y are needed again for the
    // next element.
    double lx = x;
    double ly = y;
    place.InverseMapPoint(lx, ly);
    // Floor rather than a cast: -0.5 must become -1, outside the picture, where truncation would
    // give pixel 0.
    const int px = static_cast<int>(std::floor(lx));
    const int py = static_cast<int>(std::floor(ly));
    if (!box.picture->GetBounds().Contains(px, py)) return false;
    if (detail) {
      // The transform's alpha counts as well as the pixel's, so an element's fading affects
      // whether it is hit.
      return IsAlphaHit(box.picture->GetPixel(px, py), place.alpha);
    }
    if (GetHitMode() == kHitEllipse)
      return PointInEllipseF(CIntRect(0, 0, box.picture->GetWidth(), box.picture->GetHeight()), lx,
                             ly);
    return GetHitMode() == kHitRect;
  };
  // A hit test may come before the first draw, and the tests below need the pictures' sizes and
  // pixels.
  RenderShown();
  int hit = -1;
  ForEachShownBox([&](int index, const CTextBoxElement& box, const CTextStyle* style, int time) {
    CTransform2D place;
    // Tests the picture's place under its current effect; soft shadows do not catch hits.
    ElementTransform(content, box, style, time, false, place);
    if (!hits(box, place)) return true;
    hit = index;
    // The first hit in list order wins where pictures overlap.
    return false;
  });
  return hit;
}

bool CDynamicText::HitTestSelf(double x, double y, const CTransform2D& transform, bool force) {
  return HitTestElements(x, y, transform, force) >= 0;
}
