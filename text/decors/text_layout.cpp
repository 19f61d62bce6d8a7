// The Text decor's layout (lines or columns, wrapping, indents, pictures, spaces), its ruby
// children, and the alignment of lines and columns.

#include <algorithm>
#include <cmath>

#include "foundation/sjis_string.h"
#include "script/values/script_errors.h"
#include "text/decors/text.h"
#include "text/decors/text_ruby_steps.h"
#include "text/fonts/glyph_drawing.h"

namespace {

// The line of this file's report.
constexpr int kTextLayoutLinePicture = 40;

void MoveRect(CIntRect& rect, int dx, int dy) { rect.OffsetIntRect(dx, dy); }

}  // namespace

// ---- Layout ----

void CText::Layout() {
  // Children of an earlier build make way for the new ones.
  RemoveByPath("RUBY*");
  const CTextFlowRules rules = FlowRules();
  CTextLayoutPen pen = StartTextPen(rules);
  // Points at the base style or into a style item of m_items, so the list must not change during
  // the loop. Each style holds until the next style item, and a ruby's reading takes the one in
  // force where the ruby ends.
  const CTextStyle* style = &m_baseStyle;
  for (const auto& owned : m_items) {
    CTextItem& item = *owned;
    switch (item.GetKind()) {
      case kTextItemCharacter: {
        auto& character = static_cast<CTextCharItem&>(item);
        // Measuring comes first because PlaceItem takes the box's size from the rect that
        // MeasureChar fills.
        MeasureChar(character, *style);
        PlaceItem(pen, character, *style);
        break;
      }
      case kTextItemStyle: style = &static_cast<CTextStyleItem&>(item).style; break;
      case kTextItemWait: AddTextPause(pen, static_cast<CTextWaitItem&>(item).milliseconds); break;
      case kTextItemBreak: BreakTextLine(pen, rules, false); break;
      case kTextItemImage: {
        auto& image = static_cast<CTextImageItem&>(item);
        if (image.picture.LoadFile(image.path) != CSurface::kOk) {
          RaiseScriptInternalError(kTextLayoutFileId, kTextLayoutLinePicture);
        }
        image.rect = CIntRect(0, 0, image.picture.GetWidth(), image.picture.GetHeight());
        // With its whole height as ascent and no descent, a picture stands on the baseline of the
        // characters beside it under baseline alignment.
        image.ascent = image.picture.GetHeight();
        image.descent = 0;
        PlaceItem(pen, image, *style);
        break;
      }
      case kTextItemRuby: BeginRuby(pen, static_cast<CTextRubyItem&>(item)); break;
      case kTextItemRubyEnd: EndRuby(pen, *style); break;
      case kTextItemSpace:
        SkipTextSpace(pen, rules, static_cast<CTextSpaceItem&>(item).pixels);
        break;
      default: break;
    }
  }
  // Content size and m_endMaxX, m_endMaxY start out equal, but alignment may then widen or
  // heighten the content. The m_endMax values keep the flowed extent, from which the free room of
  // each line or column is worked out.
  m_contentWidth = pen.contentRight;
  m_contentHeight = pen.contentBottom;
  m_endPoint = CIntPoint(pen.endX, pen.endY);
  m_endMaxX = pen.contentRight;
  m_endMaxY = pen.contentBottom;
}

void CText::MeasureChar(CTextCharItem& item, const CTextStyle& style) {
  int originX, originY, advance, height, cellWidth, cellHeight;
  MeasureGlyph(style, item.character, m_horizontal, originX, originY, advance, height, cellWidth,
               cellHeight, item.ascent, item.descent);
  item.rect = CIntRect(0, 0, cellWidth, cellHeight);
}

void CText::PlaceItem(CTextLayoutPen& pen, CTextPlacedItem& item, const CTextStyle& style) {
  // The rect comes in holding only a size at 0,0 and leaves as the cell in the flow. The style's
  // interval goes along so that an open ruby can add up its base's typing time.
  item.rect = PlaceTextBox(pen, FlowRules(), item.rect.Width(), item.rect.Height(),
                           static_cast<int>(style.interval));
}

void CText::BeginRuby(CTextLayoutPen& pen, CTextRubyItem& item) {
  BeginTextRuby(pen, item.rubyText, "RUBY%04d", kTextLayoutFileId);
  // Kept on the item because the pen's name is replaced by the next ruby; alignment later finds
  // the child through it.
  item.name = pen.rubyName;
}

// Turns the ruby just closed into a child CText that types the reading over its base. The reading
// keeps the surrounding style except for size and face, and no child is made when EndTextRuby
// returns false.
void CText::EndRuby(CTextLayoutPen& pen, const CTextStyle& style) {
  CTextStyle rubyStyle = style;
  rubyStyle.size = m_rubySize;
  // A string, not the literal: g++ 12 at -O2 warns falsely (-Wrestrict) on assigning the literal.
  rubyStyle.face = std::string("G");
  CTextRubyPlacement placement;
  if (!EndTextRuby(pen, FlowRules(), m_rubySize, m_rubyOffset, rubyStyle,
                   static_cast<int>(style.interval), kTextLayoutFileId, placement))
    return;
  const CIntRect& box = placement.box;

  auto* child = new CText(box.left, box.top, 0, box.Width(), box.Height(), pen.rubyText);
  child->SetReportTyping(false);
  child->SetFixedWidth(false);
  // Just-fit alignment spreads the reading over the whole box, which PlaceTextRuby may have made
  // wider or taller than the text itself.
  child->SetHAlign(kTextAlignJustFit);
  child->SetVAlign(kTextAlignJustFit);
  CTextStyle childStyle = rubyStyle;
  childStyle.effect = 1;
  childStyle.sound = CFilePath();
  // The placement's interval replaces the base's own, so that the reading keeps pace with its base
  // whatever the number of characters in each.
  childStyle.interval = static_cast<uint32_t>(placement.interval);
  childStyle.speed = static_cast<uint32_t>(placement.interval);
  child->SetBaseStyle(childStyle);
  child->SetStartDelay(placement.startDelay);
  child->SetBlend(GetBlend());
  child->SetSampling(GetSampling());
  child->SetHorizontal(m_horizontal);
  AddChild(pen.rubyName, child);
  // Started last, once its style, delay, direction and place among the children are set.
  child->Start();
}

// ---- Alignment ----

void CText::MeasureLine(size_t first, size_t end, int& count, int& farEdge) const {
  // The far edge is a coordinate in the decor, not a length: a line indented by 16 with 100 pixels
  // of boxes gives 116.
  count = 0;
  farEdge = 0;
  for (size_t i = first; i < end; ++i) {
    if (!IsPlacedTextItem(*m_items[i])) continue;
    const CIntRect& rect = static_cast<const CTextPlacedItem&>(*m_items[i]).rect;
    farEdge = std::max(farEdge, m_horizontal ? rect.right : rect.bottom);
    ++count;
  }
}

// Readings are separate decors, so moving the items of a line or column leaves them behind. This
// shifts those whose ruby start lies in [first, end) by the same amount; a ruby without a child is
// passed over.
void CText::MoveRubyChildren(size_t first, size_t end, int dx, int dy) {
  for (size_t i = first; i < end; ++i) {
    if (m_items[i]->GetKind() != kTextItemRuby) continue;
    CDecor* child = GetChild(static_cast<const CTextRubyItem&>(*m_items[i]).name);
    if (child == nullptr) continue;
    double x, y;
    child->GetPosition(x, y);
    child->SetPosition(x + dx, y + dy);
  }
}

namespace {

// Calls group(first, end) for each run of placed items sharing the key (their top in lines,
// their left in columns); items between two runs belong to the following one, items after
// the last to the last.
template <class Key, class Group>
void ForEachItemRun(const CTextItemList& items, Key key, Group group) {
  size_t first = 0;
  size_t lastPlaced = 0;
  bool open = false;
  int current = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!IsPlacedTextItem(*items[i])) continue;
    const int value = key(static_cast<const CTextPlacedItem&>(*items[i]).rect);
    // The key was read before the group is called, and the group covers only earlier items, so it
    // may move their rects without disturbing the search. With placed items at 0 and 3 on
    // different lines, the groups are [0, 1) and [1, size), which puts a ruby start at 2 with the
    // line its base is on.
    if (open && value != current) {
      group(first, lastPlaced + 1);
      first = lastPlaced + 1;
    }
    open = true;
    current = value;
    lastPlaced = i;
  }
  if (open) group(first, items.size());
}

// Spreads the placed items of [first, end) over the free room along one axis: one item to the
// middle, more from 0 with equal gaps (single precision, edges truncated). Returns the far edge
// of the last item moved, or -1 when nothing moved.
int JustifyRun(const CTextItemList& items, size_t first, size_t end, int count, int freeRoom,
               int charSpace, bool horizontal) {
  auto shift = [&](CIntRect& rect, int to) {
    if (horizontal) {
      rect.OffsetIntRect(to - rect.left, 0);
    } else {
      rect.OffsetIntRect(0, to - rect.top);
    }
  };
  int lastEdge = -1;
  if (count == 1) {
    for (size_t i = first; i < end; ++i) {
      if (!IsPlacedTextItem(*items[i])) continue;
      CIntRect& rect = static_cast<CTextPlacedItem&>(*items[i]).rect;
      shift(rect, freeRoom / 2);
      lastEdge = horizontal ? rect.right : rect.bottom;
    }
    return lastEdge;
  }
  if (freeRoom < 1) return -1;
  // Callers pass runs holding at least one placed item, and a count of 1 has returned above, so
  // the divisor is at least 1.
  const float gap = static_cast<float>(freeRoom) / static_cast<float>(count - 1);
  float position = 0.0f;
  for (size_t i = first; i < end; ++i) {
    if (!IsPlacedTextItem(*items[i])) continue;
    CIntRect& rect = static_cast<CTextPlacedItem&>(*items[i]).rect;
    const int extent = horizontal ? rect.Width() : rect.Height();
    const float farEdge = position + static_cast<float>(extent);
    if (horizontal) {
      rect.left = static_cast<int>(position);
      rect.right = static_cast<int>(farEdge);
    } else {
      rect.top = static_cast<int>(position);
      rect.bottom = static_cast<int>(farEdge);
    }
    lastEdge = horizontal ? rect.right : rect.bottom;
    // The position stays fractional so that truncation does not add up. Three 20-pixel items with
    // 41 free and no charSpace get a gap of 20.5 and land at 0, 40 and 81. The charSpace is added
    // back because the free room was measured with it already between the items.
    position = farEdge + static_cast<float>(charSpace) + gap;
  }
  return lastEdge;
}

}  // namespace

// Takes each line's top, greatest height and greatest ascent before AlignLine moves anything,
// since those moves change the tops being read.
void CText::AlignHorizontal() {
  ForEachItemRun(
      m_items, [](const CIntRect& rect) { return rect.top; },
      [&](size_t first, size_t end) {
        int top = 0, height = 0, ascent = 0;
        bool seen = false;
        for (size_t i = first; i < end; ++i) {
          if (!IsPlacedTextItem(*m_items[i])) continue;
          const auto& placed = static_cast<const CTextPlacedItem&>(*m_items[i]);
          if (!seen) top = placed.rect.top;
          seen = true;
          height = std::max(height, placed.rect.Height());
          ascent = std::max(ascent, placed.ascent);
        }
        AlignLine(first, end, top, height, ascent);
      });
}

// Aligns one line, first each item within the line's height, then the line as a whole across the
// width. Alignments other than centre, right and just-fit leave x as the flow set it.
void CText::AlignLine(size_t first, size_t end, int top, int height, int ascent) {
  for (size_t i = first; i < end; ++i) {
    if (!IsPlacedTextItem(*m_items[i])) continue;
    auto& placed = static_cast<CTextPlacedItem&>(*m_items[i]);
    const int h = placed.rect.Height();
    int itemTop = placed.rect.top;
    switch (m_vAlign) {
      case kTextAlignTop: itemTop = top; break;
      case kTextAlignMiddle:
      case kTextAlignJustFit: itemTop = top + (height - h) / 2; break;
      case kTextAlignBaseLine: itemTop = top + ascent - placed.ascent; break;
      case kTextAlignBottom: itemTop = top + height - h; break;
      default: break;
    }
    if (itemTop < top) itemTop = top;
    // Baseline alignment can push an item below the line, as the height is that of the tallest
    // item. With two items 24 high and ascents 20 and 16, the second would drop by 4 and end at
    // 28, so it is pulled back to the top.
    if (itemTop + h > top + height) itemTop = top + height - h;
    MoveRect(placed.rect, 0, itemTop - placed.rect.top);
  }
  if (m_hAlign != kTextAlignCenter && m_hAlign != kTextAlignRight &&
      m_hAlign != kTextAlignJustFit) {
    return;
  }
  int count = 0;
  int right = 0;
  MeasureLine(first, end, count, right);
  if (m_width > m_endMaxX) m_contentWidth = m_width;
  // Measured to the wider of the flowed text and the set width, so it is not negative. With width
  // 200, flowed extent 180 and a line ending at 150, the room is 50: centring moves the line by
  // 25, right alignment by 50.
  const int room = std::max(m_endMaxX, m_width) - right;
  // Compares the flowed top, not the aligned one, so the line holding the last box is still
  // recognised and the end point follows it.
  const bool endLine = top == m_endPoint.y;
  if (m_hAlign == kTextAlignJustFit) {
    const int lastEdge =
        JustifyRun(m_items, first, end, count, room, m_charSpace, /*horizontal=*/true);
    if (lastEdge < 0) return;
    for (size_t i = first; i < end; ++i) {
      if (IsPlacedTextItem(*m_items[i])) {
        m_contentWidth =
            std::max(m_contentWidth, static_cast<CTextPlacedItem&>(*m_items[i]).rect.right);
      }
    }
    if (endLine) m_endPoint.x = lastEdge;
    return;
  }
  const int dx = m_hAlign == kTextAlignCenter ? room / 2 : room;
  for (size_t i = first; i < end; ++i) {
    if (!IsPlacedTextItem(*m_items[i])) continue;
    auto& placed = static_cast<CTextPlacedItem&>(*m_items[i]);
    MoveRect(placed.rect, dx, 0);
    m_contentWidth = std::max(m_contentWidth, placed.rect.right);
  }
  MoveRubyChildren(first, end, dx, 0);
  if (endLine) m_endPoint.x += dx;
}

// Columns are aligned while they still run left to right, as the flow laid them, and the result is
// then mirrored. The order matters: AlignColumn finds the last column by the unmirrored end point.
void CText::AlignVertical() {
  ForEachItemRun(
      m_items, [](const CIntRect& rect) { return rect.left; },
      [&](size_t first, size_t end) {
        int left = 0, width = 0;
        bool seen = false;
        for (size_t i = first; i < end; ++i) {
          if (!IsPlacedTextItem(*m_items[i])) continue;
          const auto& placed = static_cast<const CTextPlacedItem&>(*m_items[i]);
          if (!seen) left = placed.rect.left;
          seen = true;
          width = std::max(width, placed.rect.Width());
        }
        AlignColumn(first, end, left, width);
      });
  // The first column goes to the right.
  for (const auto& item : m_items) {
    if (!IsPlacedTextItem(*item)) continue;
    CIntRect& rect = static_cast<CTextPlacedItem&>(*item).rect;
    // Both edges swap roles, so the new left is held until the old one has been read. In content
    // 100 wide, a column at 0 to 24 moves to 76 to 100.
    const int left = m_contentWidth - rect.right;
    rect.right = m_contentWidth - rect.left;
    rect.left = left;
  }
  for (const auto& [name, child] : GetChildren()) {
    if (name.compare(0, 4, "RUBY") != 0) continue;
    double x, y;
    child->GetPosition(x, y);
    // Only the position is mirrored, without taking off the child's width. With no ruby offset, a
    // reading for the column at 0 in that example goes to 100, just right of its base.
    child->SetPosition(m_contentWidth - x, y);
  }
  m_endPoint.x = m_contentWidth - m_endPoint.x;
}

// Aligns one column, first along its length by m_vAlign, then each item across its width by
// m_hAlign. Top and baseline leave y as the flow set it.
void CText::AlignColumn(size_t first, size_t end, int left, int width) {
  const bool endColumn = left == m_endPoint.x;
  if (m_vAlign == kTextAlignMiddle || m_vAlign == kTextAlignBottom ||
      m_vAlign == kTextAlignJustFit) {
    int count = 0;
    int bottom = 0;
    MeasureLine(first, end, count, bottom);
    if (m_height > m_endMaxY) m_contentHeight = m_height;
    const int room = std::max(m_endMaxY, m_height) - bottom;
    if (m_vAlign == kTextAlignJustFit) {
      const int lastEdge =
          JustifyRun(m_items, first, end, count, room, m_charSpace, /*horizontal=*/false);
      // A negative edge means that nothing was spread, so the end point stays where the flow left
      // it.
      if (lastEdge >= 0 && endColumn) m_endPoint.y = lastEdge;
    } else {
      const int dy = m_vAlign == kTextAlignMiddle ? room / 2 : room;
      for (size_t i = first; i < end; ++i) {
        if (IsPlacedTextItem(*m_items[i])) {
          MoveRect(static_cast<CTextPlacedItem&>(*m_items[i]).rect, 0, dy);
        }
      }
      MoveRubyChildren(first, end, 0, dy);
      if (endColumn) m_endPoint.y += dy;
    }
  }
  for (size_t i = first; i < end; ++i) {
    if (!IsPlacedTextItem(*m_items[i])) continue;
    CIntRect& rect = static_cast<CTextPlacedItem&>(*m_items[i]).rect;
    const int w = rect.Width();
    int itemLeft = rect.left;
    switch (m_hAlign) {
      // Left and right are exchanged here because AlignVertical mirrors the columns afterwards. In
      // a column 24 wide at 0, a 10-pixel item goes to 14 to 24, which the mirroring turns into
      // the column's left side.
      case kTextAlignLeft: itemLeft = left + width - w; break;
      case kTextAlignRight: itemLeft = left; break;
      case kTextAlignCenter:
      case kTextAlignBaseLine:
      case kTextAlignJustFit: itemLeft = left + (width - w) / 2; break;
      default: break;
    }
    if (itemLeft < left) itemLeft = left;
    MoveRect(rect, itemLeft - rect.left, 0);
  }
}
