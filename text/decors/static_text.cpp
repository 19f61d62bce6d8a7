/*
 * Keeps positioned text and picture items in bands by their top edge, draws those near the view
 * and reports the text item under the pointer. An item enters its band with a rectangle, either
 * the caller's or the result of an immediate layout; with the caller's, drawing or Prefetch does
 * the parsing and layout later. Drawing, prefetching and the pointer test share WalkBands as their
 * route to the items. A style must be set before an item that names it is laid out. m_listening
 * pairs the registration made in Start with its removal in Stop or the destructor.
 */
#include "text/decors/static_text.h"

#include <algorithm>
#include <cmath>

#include "decor/core/decor_kind.h"
#include "decor/core/stage_services.h"
#include "decor/library/controls/control.h"
#include "raster/draw_image.h"
#include "raster/image_cache.h"
#include "script/values/command_value.h"
#include "script/values/script_errors.h"
#include "script/values/script_interfaces.h"
#include "text/decors/text_cells.h"
#include "text/fonts/glyph_cache.h"

namespace {

// Source-file id and lines of this file's reports.
constexpr int kStaticTextFileId = 20806;
constexpr int kLineUndefinedStyle = 60;
constexpr int kLineNoStyle = 61;
constexpr int kLineMissingPicture = 62;

// Fetches a picture of an item or piece once; null when it is missing.
const CSurface* FetchPicture(const CFilePath& path, const CSurface*& picture, bool& fetched) {
  if (!fetched) {
    // Set before the lookup, so a missing picture is not looked up again on each frame; a null
    // picture alone could not tell "missing" from "not asked yet".
    fetched = true;
    picture = GetImageCache().Get(path, true, CImageCache::kDefaultPriority);
  }
  return picture;
}

// Gives back the cache reference that a piece or item got from its one fetch; null means nothing
// was fetched or the picture was missing.
void ReleasePicture(const CSurface* picture) {
  if (picture != nullptr) GetImageCache().ReleaseImage(picture);
}

// Tests in the target's coordinates: the by-value rectangle is mapped through the transform before
// it is compared, so the caller's rectangle stays in content coordinates. Without a clip
// everything counts as meeting it.
bool MeetsClip(CIntRect rect, const CTransform2D& transform, const CIntRect* clip) {
  if (clip == nullptr) return true;
  transform.MapRectBounds(rect);
  CIntRect common;
  return ClipRect(common, rect, *clip);
}

}  // namespace

CStaticImagePiece::~CStaticImagePiece() { ReleasePicture(picture); }
CStaticImageItem::~CStaticImageItem() { ReleasePicture(picture); }

CStaticText::CStaticText(int x, int y, int orderKey, int wrapWidth, int reserved1, int reserved2)
    : CSurfaceDecor(x, y, orderKey, 1, 0),
      m_wrapWidth(wrapWidth),
      m_reserved1(reserved1),
      m_reserved2(reserved2) {}

// The fields left out start at their defaults: the extent is 0 x 0, the ruby numbers begin at 0
// and m_listening is false, so the copy registers itself in its own Start instead of relying on
// the original's registration.
CStaticText::CStaticText(const CStaticText& other)
    : CSurfaceDecor(other),
      platform::CMessageListener(),
      m_styles(other.m_styles),
      m_noBreakCodes(other.m_noBreakCodes),
      m_wrapWidth(other.m_wrapWidth),
      m_reserved1(other.m_reserved1),
      m_reserved2(other.m_reserved2),
      m_lineGap(other.m_lineGap),
      m_letterSpacing(other.m_letterSpacing),
      m_minLineHeight(other.m_minLineHeight),
      m_rubyFace(other.m_rubyFace),
      m_rubySize(other.m_rubySize),
      m_rubyOffset(other.m_rubyOffset),
      m_rubySampling(other.m_rubySampling),
      m_baseFolder(other.m_baseFolder),
      m_rubyEnabled(other.m_rubyEnabled),
      m_firstIndent(other.m_firstIndent),
      m_wrapIndent(other.m_wrapIndent),
      m_noBreakEnabled(other.m_noBreakEnabled) {}

CStaticText::~CStaticText() {
  // The context holds this object by pointer, so a registration must not outlive it when Stop was
  // not called.
  if (m_listening && GetContext() != nullptr) GetContext()->RemoveMessageListener(this);
  ReleaseActions();
}

// Items refer to a style by number and look it up again at each draw, while their pieces keep the
// places given by the first layout. Replacing a style after that changes the glyphs but not their
// positions.
void CStaticText::SetStyle(int number, const CFontStyle& style) { m_styles[number] = style; }

// ---- Items ----

void CStaticText::GrowExtent(const CIntRect& rect) {
  // The extent is measured from the decor's origin, not from the item, and only grows: with 400 x
  // 1000 so far, a rectangle from (10, 20) to (300, 1500) makes it 400 x 1500.
  m_extentWidth = std::max(m_extentWidth, rect.right);
  m_extentHeight = std::max(m_extentHeight, rect.bottom);
}

// The rectangle must be set before this call because its top picks the band: a top of 1500 gives
// band 1. The item stays in that band even if a later layout changes its rectangle.
void CStaticText::AddItem(std::unique_ptr<CStaticItem> item) {
  GrowExtent(item->rect);
  // The band of the top edge, truncated toward zero like the view's band.
  m_bands[item->rect.top / kStaticTextBandHeight].push_back(std::move(item));
}

void CStaticText::AddTextItem(int x, int y, const std::string& markup, const CIntRect* rect,
                              int style, int data) {
  auto item = std::make_unique<CStaticTextItem>();
  item->x = x;
  item->y = y;
  item->style = style;
  item->markup = markup;
  item->markupBytes.Hold(StringHeapBytes(item->markup));
  item->data = data;
  if (rect != nullptr) {
    item->rect = *rect;
  } else {
    // Lays out at once, so the style number and the layout settings must already be in place; with
    // a rectangle they are needed only when the item is first prepared.
    PrepareTextItem(*item);
  }
  AddItem(std::move(item));
}

void CStaticText::AddImageItem(int x, int y, const CFilePath& path, const CIntRect* rect) {
  auto item = std::make_unique<CStaticImageItem>();
  item->x = x;
  item->y = y;
  item->path = path;
  if (rect != nullptr) {
    item->rect = *rect;
  } else {
    PrepareImageItem(*item);
  }
  AddItem(std::move(item));
}

void CStaticText::PrepareTextItem(CStaticTextItem& item) {
  if (item.laidOut) return;
  // Set before parsing, because the parser appends to the item's pieces and a second run would
  // double them.
  item.laidOut = true;
  if (!item.markup.empty()) ParseItemMarkup(item, item.markup);
  LayoutItem(item, item.x, item.y);
}

void CStaticText::PrepareImageItem(CStaticImageItem& item) {
  // Comes before the laidOut test so that the picture is at hand for each draw; after the first
  // fetch it costs only a flag test.
  const CSurface* picture = FetchPicture(item.path, item.picture, item.fetched);
  if (item.laidOut) return;
  item.laidOut = true;
  const int width = picture != nullptr ? picture->GetWidth() : 0;
  const int height = picture != nullptr ? picture->GetHeight() : 0;
  // Replaces the rectangle given when the item was added: a 200 x 150 picture at (30, 40) gives
  // (30, 40, 230, 190).
  item.rect = CIntRect(item.x, item.y, item.x + width, item.y + height);
  GrowExtent(item.rect);
}

const CFontStyle* CStaticText::FindStyle(int number) const {
  // No style is legal here, since an item made only of pictures and breaks needs none; it becomes
  // fatal at the first character, in CharacterStyle.
  if (number == -1) return nullptr;
  const auto found = m_styles.find(number);
  if (found == m_styles.end()) RaiseScriptInternalError(kStaticTextFileId, kLineUndefinedStyle);
  return &found->second;
}

const CFontStyle& CStaticText::CharacterStyle(const CFontStyle* style) {
  // Characters without a style cannot be measured or drawn: a broken item.
  if (style == nullptr) RaiseScriptInternalError(kStaticTextFileId, kLineNoStyle);
  return *style;
}

const CTextStyle& CStaticText::CharacterStyle(const CTextStyle* style) {
  // Goes up to the base type to share the null check, where a null stays null, then back down to
  // the type the object really has.
  return static_cast<const CTextStyle&>(CharacterStyle(static_cast<const CFontStyle*>(style)));
}

std::vector<int> CStaticText::ViewBands(const CTransform2D& transform) {
  double origin[2] = {0.0, 0.0};
  transform.TransformPoint(origin);
  // The content's origin lies above the screen by the scrolled distance: an origin at y = -2500
  // gives 2500 / 1024, truncated to 2, so bands 1, 2 and 3 are visited. The band before holds
  // items that begin above the view and reach into it.
  const int view = static_cast<int>(std::trunc(-origin[1] / kStaticTextBandHeight));
  return {view - 1, view, view + 1};
}

template <class Visit>
void CStaticText::WalkBands(const CTransform2D& transform, Visit&& visit) {
  for (const int band : ViewBands(transform)) {
    const auto found = m_bands.find(band);
    if (found == m_bands.end()) continue;
    // Laying an item out adds no item, so the band's list stays as it is during the walk.
    for (const auto& item : found->second) {
      if (visit(*item)) return;
    }
  }
}

void CStaticText::Prefetch(const CTransform2D& transform, const CIntRect* clip) {
  const CTransform2D content = ContentTransform(transform);
  WalkBands(content, [&](CStaticItem& item) {
    // An item not laid out yet is judged by the rectangle it was added with, so those outside the
    // clip stay unparsed.
    if (item.laidOut || !MeetsClip(item.rect, content, clip)) return false;
    if (item.GetKind() == kStaticItemImage) {
      PrepareImageItem(static_cast<CStaticImageItem&>(item));
      return false;
    }
    auto& text = static_cast<CStaticTextItem&>(item);
    PrepareTextItem(text);
    const CFontStyle* style = FindStyle(text.style);
    for (const auto& piece : text.pieces) {
      if (piece->GetKind() == kStaticPieceImage) {
        auto& image = static_cast<CStaticImagePiece&>(*piece);
        FetchPicture(image.path, image.picture, image.fetched);
      } else if (piece->GetKind() == kStaticPieceCharacter &&
                 MeetsClip(piece->rect, content, clip)) {
        const CFontStyle& font = CharacterStyle(style);
        // The result is dropped on purpose; the call is made so that the glyph cache has the image
        // when DrawTextItem asks for it.
        CGlyphCache::GetGlyphImage(font.face, font.size, font.color,
                                   static_cast<CStaticCharPiece&>(*piece).code);
      }
    }
    return false;
  });
}

// ---- The pointer ----

bool CStaticText::RunFocusTest() {
  CStageShell* shell = FindStageShell(*this);
  CExecutionContext* context = GetContext();
  if (shell == nullptr || context == nullptr) return false;
  int cursorX = 0;
  int cursorY = 0;
  shell->GetCursorStagePos(cursorX, cursorY);
  CTransform2D global;
  ComputeGlobalContentTransform(global);
  double localX = cursorX;
  double localY = cursorY;
  // Takes the pointer back into content coordinates, where the item rectangles are kept, so
  // scrolling needs no change to them.
  global.InverseMapPoint(localX, localY);
  const int x = static_cast<int>(localX);
  const int y = static_cast<int>(localY);
  const CStaticTextItem* hit = nullptr;
  WalkBands(global, [&](CStaticItem& item) {
    if (item.GetKind() != kStaticItemText) return false;
    const CIntRect& rect = item.rect;
    // Right and bottom edges are outside, so items that only touch never both match. Where items
    // overlap, the first one in walk order wins.
    if (rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom) {
      hit = &static_cast<const CStaticTextItem&>(item);
    }
    return hit != nullptr;
  });
  if (hit == nullptr) return false;
  CCommandValue event("OnStaticText_FocusText");
  event.AddIntParam("data", hit->data);
  context->RaiseEvent(event);
  return true;
}

int CStaticText::OnMessage(platform::WindowHandle, uint32_t message, platform::WPARAM,
                           platform::LPARAM) {
  switch (message) {
    case platform::WM_MOUSEMOVE: return RunFocusTest() ? 1 : 0;
    case platform::WM_ACTIVATE:
    case platform::WM_ACTIVATEAPP: m_focusRetest = true; return 0;
    default: return 0;
  }
}

// ---- Decor operations ----

void CStaticText::Start() {
  m_rubyCounter = 0;
  m_focusRetest = false;
  CSurfaceDecor::Start();
  CExecutionContext* context = GetContext();
  // The flag keeps a second Start without a Stop from registering the same listener twice.
  if (context != nullptr && !m_listening) {
    context->AddMessageListener(this, 0);
    m_listening = true;
  }
}

void CStaticText::Stop() {
  CExecutionContext* context = GetContext();
  if (context != nullptr && m_listening) context->RemoveMessageListener(this);
  // Cleared even without a context, so that the next Start registers again.
  m_listening = false;
  CSurfaceDecor::Stop();
}

void CStaticText::ReleaseActions() {
  // Destroying the items also destroys their pieces, and their destructors return the pictures to
  // the image cache.
  m_bands.clear();
  CSurfaceDecor::ReleaseActions();
}

CDecor* CStaticText::Clone() const { return new CStaticText(*this); }

void CStaticText::PropagateTransform(const CTransform2D& transform) {
  CSurfaceDecor::PropagateTransform(transform);
  // Asked after the base has taken the new transform. Scrolling can bring another item under a
  // resting pointer without a mouse message, so the next tick repeats the test.
  if (NeedsRedraw()) m_focusRetest = true;
}

void CStaticText::Resume() {
  m_focusRetest = true;
  CSurfaceDecor::Resume();
}

int CStaticText::GetKind() const { return kDecorStaticText; }

void CStaticText::GetSize(int& width, int& height) {
  width = m_extentWidth;
  height = m_extentHeight;
}

void CStaticText::GetDrawBounds(CIntRect& out) {
  out = CIntRect(0, 0, m_extentWidth, m_extentHeight);
}

bool CStaticText::HasContent(const CTransform2D& transform) {
  return IsEffectivelyVisible() && ContentTransform(transform).IsVisible();
}

void CStaticText::TickContent(unsigned scaledMs) {
  if (m_focusRetest) {
    CStageShell* shell = FindStageShell(*this);
    // During key operation the test is skipped and the request is still cleared, so it is dropped
    // and not postponed.
    if (shell == nullptr || !shell->IsKeyOperation()) RunFocusTest();
    m_focusRetest = false;
  }
  CSurfaceDecor::TickContent(scaledMs);
}

void CStaticText::DrawTextItem(CStaticTextItem& item, CSurface& target,
                               const CTransform2D& transform, const CIntRect* clip) {
  // Must come first: it fills the pieces and their rectangles on the item's first draw and returns
  // at once afterwards.
  PrepareTextItem(item);
  const CFontStyle* style = FindStyle(item.style);
  const bool smooth = GetSampling() != 0;
  const auto tint = static_cast<uint32_t>(GetColor());
  for (const auto& piece : item.pieces) {
    const CSurface* picture = nullptr;
    if (piece->GetKind() == kStaticPieceCharacter) {
      if (!MeetsClip(piece->rect, transform, clip)) continue;
      const CFontStyle& font = CharacterStyle(style);
      picture = CGlyphCache::GetGlyphImage(font.face, font.size, font.color,
                                           static_cast<CStaticCharPiece&>(*piece).code);
    } else if (piece->GetKind() == kStaticPieceImage) {
      auto& image = static_cast<CStaticImagePiece&>(*piece);
      picture = FetchPicture(image.path, image.picture, image.fetched);
    }
    // Breaks and ruby marks end here along with missing pictures, as they have nothing to draw;
    // the ruby text itself is drawn by child decors.
    if (picture == nullptr) continue;
    // Each piece starts from a fresh copy, since Compose changes the transform and the offsets
    // would otherwise add up.
    CTransform2D at = transform;
    at.Compose(Translation(piece->rect.left, piece->rect.top));
    DrawImage(target, *picture, at, nullptr, clip, GetBlend(), smooth, false, false, tint);
  }
}

void CStaticText::DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) {
  const CTransform2D content = ContentTransform(transform);
  const bool smooth = GetSampling() != 0;
  const auto tint = static_cast<uint32_t>(GetColor());
  WalkBands(content, [&](CStaticItem& item) {
    // Tested before preparing, so an item outside the clip costs no parsing or picture fetch.
    if (!MeetsClip(item.rect, content, clip)) return false;
    if (item.GetKind() == kStaticItemText) {
      DrawTextItem(static_cast<CStaticTextItem&>(item), target, content, clip);
      return false;
    }
    auto& image = static_cast<CStaticImageItem&>(item);
    PrepareImageItem(image);
    if (image.picture == nullptr) return false;
    CTransform2D at = content;
    at.Compose(Translation(image.x, image.y));
    DrawImage(target, *image.picture, at, nullptr, clip, GetBlend(), smooth, false, false, tint);
    return false;
  });
}

void CStaticText::UpdateDirtyArea(const CTransform2D& transform, const CIntRect*) {
  // Marks the whole content area; the clip passed in is ignored.
  if (HasContent(transform)) AddContentDirtyRect(transform);
}

// ---- Helpers of the message-history screen ----

void MeasureStaticText(CIntRect& out, int x, int y, const std::string& markup, int wrapWidth,
                       const CFontStyle& style, int rubySize, int rubyOffset, int wrapIndent,
                       const std::set<std::string>* noBreak) {
  constexpr int kMeasureStyle = 999;
  // Line gap, letter spacing, minimum line height and first indent keep their defaults (8, 0, 8
  // and 0), so the result fits only a text that uses the same values.
  CStaticText measure(0, 0, 0, wrapWidth);
  measure.SetStyle(kMeasureStyle, style);
  measure.SetRubyEnabled(false);
  measure.SetRubySize(rubySize);
  measure.SetRubyOffset(rubyOffset);
  measure.SetWrapIndent(wrapIndent);
  if (noBreak != nullptr) {
    measure.SetNoBreakCharacters(*noBreak);
    measure.SetNoBreakEnabled(true);
  }
  CStaticTextItem item;
  item.style = kMeasureStyle;
  item.markup = markup;
  item.x = x;
  item.y = y;
  // This item never enters a band; it is parsed and laid out by hand below, so the flag only
  // records that.
  item.laidOut = true;
  if (!markup.empty()) measure.ParseItemMarkup(item, markup);
  // The wrap width is compared with the pen's position, which includes x, so it acts as a right
  // edge. With wrap width 100, no wrap indent and three cells of 40 x 20 at (0, 0), the third
  // would reach 120 and wraps to y = 20 + 8 = 28, giving (0, 0, 80, 48). Starting at x = 30,
  // already the second cell would reach 110 and wrap.
  measure.LayoutItem(item, x, y);
  out = item.rect;
}

void GetImageItemRect(CIntRect& out, int x, int y, const CFilePath& path) {
  CImageCache& cache = GetImageCache();
  const CSurface* picture = cache.GetOrReport(path, true, CImageCache::kDefaultPriority,
                                              kStaticTextFileId, kLineMissingPicture);
  int width = 0;
  int height = 0;
  if (picture != nullptr) {
    width = picture->GetWidth();
    height = picture->GetHeight();
    // Only the size is needed, so the reference goes back at once, after both dimensions have been
    // read.
    cache.ReleaseImage(picture);
  }
  out = CIntRect(x, y, x + width, y + height);
}
