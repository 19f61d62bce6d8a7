// The DynamicText decor's layout: measuring characters, pictures and inline objects, the pen
// that flows them along lines (columns) and wraps them, ruby children over their bases, the
// alignment of each addition's lines and columns, and the queries on element positions.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "decor/core/decor_bound.h"
#include "decor/core/rect_list.h"
#include "decor/core/script_object.h"
#include "foundation/sjis_string.h"
#include "script/values/script_errors.h"
#include "text/decors/dynamic_text.h"
#include "text/decors/text_ruby_steps.h"
#include "text/fonts/glyph_drawing.h"

namespace {

// Source-file id and lines of this file's reports.
constexpr int kFileId = 20818;
constexpr int kLinePicture = 40;
constexpr int kLineVAlign = 44;
constexpr int kLineHAlign = 45;

// Tells whether the element has a layout cell and may be cast to CTextBoxElement; styles, waits,
// breaks and the other markers may not.
bool IsPositioned(const CTextElement& element) {
  const int kind = element.GetKind();
  return kind == kTextElementCharacter || kind == kTextElementImage || kind == kTextElementObject;
}

// Unchecked cast: call it only after IsPositioned has accepted the element.
CTextBoxElement& Box(const std::unique_ptr<CTextElement>& element) {
  return static_cast<CTextBoxElement&>(*element);
}

// Code 1 is left or top, 2 the centre, 4 right or bottom, and 5 spreads a run along the writing
// direction but centres across it. Code 3 sets baselines level in AlignLine and causes no shift
// along the writing direction.
bool IsValidAlign(int code) { return code >= 1 && code <= 5; }

// Gives `to` the measures of `from`, the same character in the same style.
void CopyGlyphMeasures(const CTextCharElement& from, CTextCharElement& to) {
  to.pictureX = from.pictureX;
  to.pictureY = from.pictureY;
  to.advanceWidth = from.advanceWidth;
  to.advanceHeight = from.advanceHeight;
  to.pictureWidth = from.pictureWidth;
  to.pictureHeight = from.pictureHeight;
  to.ascent = from.ascent;
  to.descent = from.descent;
}

}  // namespace

// Starts the flow over with a fresh pen. The elements keep their measures and the decor keeps its
// children, so a new flow can reuse both.
void CDynamicText::ResetLayout() {
  m_pen = StartTextPen(FlowRules());
  m_contentWidth = m_contentHeight = m_alignWidth = 0;
  m_textBounds = m_contentBounds = CIntRect();
}

// ---- Measuring ----

void CDynamicText::MeasureElements(int first, int end) {
  // A character measures the same in the same style: its repeats take the measures of the
  // first one (the style told apart by its element, unchanged through the pass).
  std::map<std::pair<const CTextStyle*, std::string>, const CTextCharElement*> measured;
  // The style in force before the range; style elements met on the way replace it. FlowElements
  // starts from the same one, so sizes and intervals belong to the same style.
  const CTextStyle* style = &m_markupState.current;
  for (int index = first; index < end; ++index) {
    CTextElement& element = *m_elements[static_cast<size_t>(index)];
    switch (element.GetKind()) {
      case kTextElementStyle: style = &static_cast<CTextStyleElement&>(element).style; break;
      case kTextElementCharacter: {
        auto& character = static_cast<CTextCharElement&>(element);
        // The key holds the style's address, so two style elements with equal contents are
        // measured apart. For the text AAB in one style MeasureGlyph runs twice, and the second A
        // copies the first. The stored pointer stays valid because the loop adds no elements.
        const auto [earlier, added] =
            measured.try_emplace({style, character.character}, &character);
        if (!added) {
          CopyGlyphMeasures(*earlier->second, character);
          break;
        }
        MeasureGlyph(*style, character.character, m_horizontal, character.pictureX,
                     character.pictureY, character.advanceWidth, character.advanceHeight,
                     character.pictureWidth, character.pictureHeight, character.ascent,
                     character.descent);
        break;
      }
      case kTextElementImage: {
        auto& image = static_cast<CTextImageElement&>(element);
        // The picture is loaded on the first measuring and kept, so a later pass does not read the
        // file again.
        if (!image.picture) {
          image.picture = MakeDecorPicture();
          if (image.picture->LoadFile(image.path) != CSurface::kOk)
            RaiseScriptInternalError(kFileId, kLinePicture);
        }
        int width = image.picture->GetWidth();
        int height = image.picture->GetHeight();
        // Scales the picture to the font size as its height and keeps its proportions, cutting
        // fractions: 60 by 40 at size 20 gets the factor 0.5 and becomes 30 by 20. A height of 0
        // skips this, since it would be the divisor.
        if (image.fontSize && height != 0) {
          const double factor = static_cast<double>(style->size) / height;
          width = static_cast<int>(width * factor);
          height = static_cast<int>(height * factor);
        }
        image.advanceWidth = image.pictureWidth = width;
        image.advanceHeight = image.pictureHeight = height;
        image.pictureX = image.pictureY = 0;
        if (image.fontShape) {
          // Shadow and rim count when the top byte of their colour is not zero. They enlarge the
          // picture but not the advance, so the neighbours keep their distance: a 20 by 20 image
          // with both gets a 23 by 23 picture at offset 1 and still advances by 20.
          if ((style->shadow >> 24) != 0) {
            ++image.pictureWidth;
            ++image.pictureHeight;
          }
          if ((style->rim >> 24) != 0) {
            image.pictureX = image.pictureY = 1;
            image.pictureWidth += 2;
            image.pictureHeight += 2;
          }
        }
        // The whole height counts as ascent, so the image stands on the baseline when AlignLine
        // uses code 3.
        image.ascent = image.advanceHeight;
        image.descent = 0;
        break;
      }
      case kTextElementObject: {
        auto& object = static_cast<CTextObjectElement&>(element);
        // An empty name marks an object whose child does not exist yet. Later passes find the name
        // set and reuse the child together with the bounds taken right after its Start.
        if (object.name.empty()) {
          object.name = FormatString("OBJECT%03d", m_objectCounter++);
          auto* child = new CObject(0, 0, 0, m_scriptPath, object.command);
          AddChild(object.name, child);
          child->Start();
          child->GetSubtreeBounds(object.childRect);
        }
        object.advanceWidth = object.pictureWidth = object.childRect.Width();
        object.advanceHeight = object.pictureHeight = object.childRect.Height();
        object.pictureX = object.pictureY = 0;
        object.ascent = object.advanceHeight;
        object.descent = 0;
        break;
      }
      default: break;
    }
  }
}

// ---- Flow ----

void CDynamicText::FlowElements(int first, int end) {
  // Needs the measures MeasureElements made for the same range. The pen is a member and is not
  // reset here, so a further addition goes on where the last one stopped.
  const CTextFlowRules rules = FlowRules();
  const CTextStyle* style = &m_markupState.current;
  for (int index = first; index < end; ++index) {
    CTextElement& element = *m_elements[static_cast<size_t>(index)];
    switch (element.GetKind()) {
      case kTextElementCharacter:
      case kTextElementImage:
      case kTextElementObject: {
        auto& box = static_cast<CTextBoxElement&>(element);
        if (element.GetKind() == kTextElementObject) {
          const auto& object = static_cast<CTextObjectElement&>(element);
          // A first place at the pen, before the box is put down; PlaceObjectChildren overwrites
          // it from the aligned picture rectangle.
          if (CDecor* child = GetChild(object.name)) child->SetPosition(m_pen.x, m_pen.y);
        }
        box.cell = PlaceTextBox(m_pen, rules, box.advanceWidth, box.advanceHeight,
                                static_cast<int>(style->interval));
        // The cell is the advance area and the picture may stick out of it: with the cell's left
        // at 100, an offset of 1 and a width of 23, the picture spans 99 to 122.
        box.pictureRect = CIntRect(box.cell.left - box.pictureX, box.cell.top - box.pictureY,
                                   box.cell.left - box.pictureX + box.pictureWidth,
                                   box.cell.top - box.pictureY + box.pictureHeight);
        break;
      }
      case kTextElementStyle: style = &static_cast<CTextStyleElement&>(element).style; break;
      case kTextElementWait:
        AddTextPause(m_pen, static_cast<CTextWaitElement&>(element).milliseconds);
        break;
      case kTextElementBreak: BreakTextLine(m_pen, rules, false); break;
      case kTextElementRuby: BeginRuby(m_pen, static_cast<CTextRubyElement&>(element)); break;
      case kTextElementRubyEnd: EndRuby(m_pen, *style); break;
      case kTextElementSpace:
        SkipTextSpace(m_pen, rules, static_cast<CTextSpaceElement&>(element).pixels);
        break;
      default: break;
    }
  }
  // The extents come from the pen and not from this range alone. The alignment width starts as the
  // content width, and AlignLine raises it to the decor's width when that is larger.
  m_contentWidth = m_pen.contentRight;
  m_contentHeight = m_pen.contentBottom;
  m_alignWidth = m_contentWidth;
}

// ---- Ruby ----

void CDynamicText::BeginRuby(CTextLayoutPen& pen, CTextRubyElement& ruby) {
  BeginTextRuby(pen, ruby.rubyText, "RUBY%03d", kFileId);
  // The name ties the element to the child that EndRuby creates; ShiftRun, MirrorColumns and
  // ProcessTypingEvents look the child up by it.
  ruby.name = pen.rubyName;
}

void CDynamicText::EndRuby(CTextLayoutPen& pen, const CTextStyle& style) {
  // Takes over only the look of the base text. The size is the decor's ruby size, and the fields
  // not copied keep the defaults of CTextStyle.
  CTextStyle rubyStyle;
  rubyStyle.size = m_rubySize;
  rubyStyle.color = style.color;
  rubyStyle.shadow = style.shadow;
  rubyStyle.rim = style.rim;
  rubyStyle.face = style.face;
  CTextRubyPlacement placement;
  // Without a placement no child is made here, so a ruby element can be without one and code that
  // looks it up must test for null.
  if (!EndTextRuby(pen, FlowRules(), m_rubySize, m_rubyOffset, rubyStyle,
                   static_cast<int>(style.interval), kFileId, placement))
    return;
  const CIntRect& box = placement.box;

  // When a child of this name exists already, it is only moved; its size, style, start delay and
  // text stay as they were first set.
  if (CDecor* existing = GetChild(pen.rubyName)) {
    existing->SetPosition(box.left, box.top);
    return;
  }
  auto* child = new CDynamicText(box.left, box.top, 0, box.Width(), box.Height());
  child->SetReport(false);
  child->SetWrap(false);
  // Code 5 both ways spreads the ruby characters over the box along the writing direction and
  // centres them across it; a lone character is centred.
  child->SetHAlign(5);
  child->SetVAlign(5);
  CTextStyle childStyle = rubyStyle;
  childStyle.effect = 1;
  // The ruby types at the interval worked out for its placement, not at that of the base text.
  childStyle.interval = static_cast<uint32_t>(placement.interval);
  childStyle.speed = 0;
  childStyle.sound = CFilePath();
  if (!m_rubyFace.empty()) childStyle.face = m_rubyFace;
  child->SetBaseStyle(childStyle);
  child->SetStartDelay(placement.startDelay);
  child->SetBlend(GetBlend());
  child->SetSampling(GetSampling());
  child->SetDirection(m_horizontal);
  child->SetShadowColor(m_shadowColor);
  child->SetShadowBlend(m_shadowBlend);
  child->SetShadowThick(2);
  AddChild(pen.rubyName, child);
  child->Start();
  // The text goes in last, when the style, direction and alignments are set and the child has been
  // added and started.
  child->AddText(pen.rubyText, std::string());
}

// ---- Alignment ----

int CDynamicText::MeasureRun(int first, int end, int& cellRight, int& cellBottom) const {
  int count = 0;
  // The extents count from 0 and not from the run's first cell; an empty run gives 0 for both.
  // Alignment moves pictures and not cells, so the result is the same before and after a shift.
  cellRight = cellBottom = 0;
  for (int index = first; index < end; ++index) {
    const CTextElement& element = *m_elements[static_cast<size_t>(index)];
    if (!IsPositioned(element)) continue;
    const CIntRect& cell = static_cast<const CTextBoxElement&>(element).cell;
    cellRight = std::max(cellRight, cell.right);
    cellBottom = std::max(cellBottom, cell.bottom);
    ++count;
  }
  return count;
}

namespace {

// Calls group(first, end, key) for each run of positioned elements of [start, size) sharing
// the key of their layout cell (its top in lines, its left in columns); the markers between two
// runs go with the following one, those after the last with the last.
template <class Key, class Group>
void ForEachRun(const CTextElementList& elements, int start, Key key, Group group) {
  const int size = static_cast<int>(elements.size());
  int first = start;
  int lastPositioned = -1;
  bool open = false;
  int current = 0;
  for (int index = start; index < size; ++index) {
    const CTextElement& element = *elements[static_cast<size_t>(index)];
    if (!IsPositioned(element)) continue;
    const int value = key(static_cast<const CTextBoxElement&>(element).cell);
    // A new key closes the run just after its last box. With a style, two boxes at top 0, a break,
    // a box at top 30 and an end mark, the groups are 0 to 3 and 3 to 6 (end excluded), so the
    // break goes with the second line.
    if (open && value != current) {
      group(first, lastPositioned + 1);
      first = lastPositioned + 1;
    }
    open = true;
    current = value;
    lastPositioned = index;
  }
  // Without a positioned element there is no run, so group is not called and markers on their own
  // stay untouched.
  if (open) group(first, size);
}

}  // namespace

// Works from m_additionStart on, so the elements of earlier additions keep the places they were
// given. The line's height and ascent are gathered first, because AlignLine needs the maximum of
// the run before it can move a box.
void CDynamicText::AlignLines() {
  ForEachRun(
      m_elements, m_additionStart, [](const CIntRect& cell) { return cell.top; },
      [&](int first, int end) {
        int top = 0, height = 0, ascent = 0, descent = 0;
        bool seen = false;
        for (int index = first; index < end; ++index) {
          const auto& element = m_elements[static_cast<size_t>(index)];
          if (!IsPositioned(*element)) continue;
          const CTextBoxElement& box = Box(element);
          if (!seen) top = box.cell.top;
          seen = true;
          // Height and ascent are kept as separate maxima, since the tallest box need not be the
          // one with the largest ascent.
          height = std::max(height, box.cell.Height());
          ascent = std::max(ascent, box.ascent);
          descent = std::max(descent, box.descent);
        }
        AlignLine(top, height, ascent, descent, first, end);
      });
}

void CDynamicText::AlignLine(int lineTop, int lineHeight, int lineAscent, int, int first, int end) {
  if (!IsValidAlign(m_vAlign)) RaiseScriptInternalError(kFileId, kLineVAlign);
  for (int index = first; index < end; ++index) {
    const auto& element = m_elements[static_cast<size_t>(index)];
    if (!IsPositioned(*element)) continue;
    CTextBoxElement& box = Box(element);
    int top = lineTop;
    // For a line at 0 with height 40 and ascent 32, a box of height 24 and ascent 20 goes to 12
    // with code 3, to 16 with code 4, to 8 with codes 2 and 5, and stays at 0 with code 1.
    switch (m_vAlign) {
      case 3: top = lineTop + lineAscent - box.ascent; break;
      case 4: top = lineTop + lineHeight - box.cell.Height(); break;
      case 2:
      case 5: top = lineTop + (lineHeight - box.cell.Height()) / 2; break;
      default: break;
    }
    // Moves the picture by its distance from the wanted top, so repeating this step changes
    // nothing, unlike the shifts by ShiftRun below, which add up.
    box.pictureRect.OffsetIntRect(0, top - box.pictureRect.top);
  }
  if (m_hAlign == 1 || m_hAlign == 3) return;
  // Uses the wider of content and decor, so text that outgrows the decor is aligned against its
  // own width. In a width of 200, a line ending at 120 has 80 free: centring shifts it by 40, code
  // 4 by 80.
  const int width = std::max(m_contentWidth, m_width);
  if (m_width > m_contentWidth) m_alignWidth = m_width;
  int right = 0;
  int bottom = 0;
  MeasureRun(first, end, right, bottom);
  if (m_hAlign == 2) {
    ShiftRun(first, end, (width - right) / 2);
  } else if (m_hAlign == 4) {
    ShiftRun(first, end, width - right);
  } else {
    JustifyRun(first, end, width - right);
  }
}

// Moves everything that belongs to the run by delta along the writing direction: pictures, ruby
// children and the end point. Cells stay as they flowed. Each call adds to the present place, so a
// run should be shifted once per flow.
void CDynamicText::ShiftRun(int first, int end, int delta) {
  const int dx = m_horizontal ? delta : 0;
  const int dy = m_horizontal ? 0 : delta;
  for (int index = first; index < end; ++index) {
    CTextElement& element = *m_elements[static_cast<size_t>(index)];
    switch (element.GetKind()) {
      case kTextElementCharacter:
      case kTextElementImage:
      case kTextElementObject:
        static_cast<CTextBoxElement&>(element).pictureRect.OffsetIntRect(dx, dy);
        break;
      case kTextElementRuby:
        if (CDecor* child = GetChild(static_cast<CTextRubyElement&>(element).name)) {
          double x, y;
          child->GetPosition(x, y);
          child->SetPosition(x + dx, y + dy);
        }
        break;
      case kTextElementAddEnd: {
        // The end point has to follow the text, because ProcessTypingEvents passes it on in
        // OnTextEnd.
        CIntPoint& point = static_cast<CTextAddEndElement&>(element).end;
        point.x += dx;
        point.y += dy;
        break;
      }
      default: break;
    }
  }
}

// Places the run anew from 0 along the writing direction instead of shifting it, and shares
// freeRoom out equally between neighbours.
void CDynamicText::JustifyRun(int first, int end, int freeRoom) {
  int right = 0;
  int bottom = 0;
  const int count = MeasureRun(first, end, right, bottom);
  // Two or more elements without free room stay as they flowed; a single one goes on to be centred
  // whatever the room.
  if (count == 0 || (count >= 2 && freeRoom < 1)) return;
  // Along the writing direction: the picture's near edge, the cell's extent.
  auto nearEdge = [this](CIntRect& rect) -> int& { return m_horizontal ? rect.left : rect.top; };
  auto farEdge = [this](CIntRect& rect) -> int& { return m_horizontal ? rect.right : rect.bottom; };
  auto extent = [this](const CIntRect& rect) {
    return m_horizontal ? rect.Width() : rect.Height();
  };
  // Three cells of 20 with 50 free and no character space get a gap of 25: they start at 0, 45 and
  // 90 and end at 110, which is the 60 they fill plus the 50. A single element has no gap, which
  // also avoids dividing by 0.
  const float gap = count >= 2 ? static_cast<float>(freeRoom) / static_cast<float>(count - 1) : 0;
  float position = 0.0f;
  int placedEnd = 0;  // just after the element placed last
  bool placedAny = false;
  for (int index = first; index < end; ++index) {
    CTextElement& element = *m_elements[static_cast<size_t>(index)];
    if (IsPositioned(element)) {
      auto& box = static_cast<CTextBoxElement&>(element);
      const int size = farEdge(box.pictureRect) - nearEdge(box.pictureRect);
      // The position is summed as a float and cut only when a box is placed, so rounding does not
      // build up: with cells of 10 and a gap of 2.5 the boxes start at 0, 12 and 25.
      const int place = count == 1 ? freeRoom / 2 : static_cast<int>(position);
      nearEdge(box.pictureRect) = place;
      farEdge(box.pictureRect) = place + size;
      placedEnd = count == 1 ? place + extent(box.cell)
                             : static_cast<int>(position + static_cast<float>(extent(box.cell)));
      placedAny = true;
      position += static_cast<float>(extent(box.cell) + m_charSpace) + gap;
    } else if (element.GetKind() == kTextElementAddEnd && placedAny) {
      // The end point goes just after the cell placed last, along the writing direction only. An
      // end mark ahead of the run's first box keeps its place.
      CIntPoint& point = static_cast<CTextAddEndElement&>(element).end;
      (m_horizontal ? point.x : point.y) = placedEnd;
    }
  }
}

void CDynamicText::AlignColumns() {
  ForEachRun(
      m_elements, m_additionStart, [](const CIntRect& cell) { return cell.left; },
      [&](int first, int end) {
        int left = 0, width = 0, ascent = 0, descent = 0;
        bool seen = false;
        for (int index = first; index < end; ++index) {
          const auto& element = m_elements[static_cast<size_t>(index)];
          if (!IsPositioned(*element)) continue;
          const CTextBoxElement& box = Box(element);
          if (!seen) left = box.cell.left;
          seen = true;
          width = std::max(width, box.cell.Width());
          ascent = std::max(ascent, box.ascent);
          descent = std::max(descent, box.descent);
        }
        AlignColumn(left, width, ascent, descent, first, end);
      });
  // Comes after all columns are aligned, because AlignColumn works in the flow's order from left
  // to right. A second call would turn the columns back.
  MirrorColumns();
}

// The roles are swapped against AlignLine: m_vAlign moves the run along the column, and m_hAlign
// places each box across it.
void CDynamicText::AlignColumn(int columnLeft, int columnWidth, int, int, int first, int end) {
  if (!IsValidAlign(m_vAlign)) RaiseScriptInternalError(kFileId, kLineVAlign);
  if (!IsValidAlign(m_hAlign)) RaiseScriptInternalError(kFileId, kLineHAlign);
  // The decor's height counts only when the text wraps; otherwise the content's does. With a
  // height of 200 and a column ending at 140, code 2 shifts by 30 and code 4 by 60, while codes 1
  // and 3 leave the run.
  const int height = m_wrap ? m_height : m_contentHeight;
  int right = 0;
  int bottom = 0;
  MeasureRun(first, end, right, bottom);
  if (m_vAlign == 2) {
    ShiftRun(first, end, (height - bottom) / 2);
  } else if (m_vAlign == 4) {
    ShiftRun(first, end, height - bottom);
  } else if (m_vAlign == 5) {
    JustifyRun(first, end, height - bottom);
  }
  for (int index = first; index < end; ++index) {
    const auto& element = m_elements[static_cast<size_t>(index)];
    if (!IsPositioned(*element)) continue;
    CTextBoxElement& box = Box(element);
    int left = columnLeft + (columnWidth - box.cell.Width()) / 2;
    // Left and right look exchanged because MirrorColumns follows. In a column from 0 to 40, a box
    // of 24 with code 1 goes to 16 to 40; mirrored in a width of 100 it spans 60 to 84, the left
    // side of the column now at 60 to 100.
    if (m_hAlign == 1) {
      left = columnLeft + columnWidth - box.cell.Width();
    } else if (m_hAlign == 4) {
      left = columnLeft;
    }
    box.pictureRect.OffsetIntRect(left - box.pictureRect.left, 0);
  }
}

void CDynamicText::MirrorColumns() {
  // The first column goes to the right.
  const int width = m_alignWidth;
  for (int index = m_additionStart; index < static_cast<int>(m_elements.size()); ++index) {
    CTextElement& element = *m_elements[static_cast<size_t>(index)];
    if (IsPositioned(element)) {
      CIntRect& rect = static_cast<CTextBoxElement&>(element).pictureRect;
      // The new left is kept aside because the next line still needs the old one. In a width of
      // 100, a picture from 10 to 30 moves to 70 to 90.
      const int left = width - rect.right;
      rect.right = width - rect.left;
      rect.left = left;
    } else if (element.GetKind() == kTextElementRuby) {
      if (CDecor* child = GetChild(static_cast<CTextRubyElement&>(element).name)) {
        double x, y;
        child->GetPosition(x, y);
        child->SetPosition(width - x, y);
      }
    } else if (element.GetKind() == kTextElementAddEnd) {
      CIntPoint& point = static_cast<CTextAddEndElement&>(element).end;
      point.x = width - point.x;
    }
  }
}

// Call it after alignment and mirroring, as the picture rectangles it reads are final only then.
void CDynamicText::PlaceObjectChildren() {
  for (int index = m_additionStart; index < static_cast<int>(m_elements.size()); ++index) {
    const auto& element = m_elements[static_cast<size_t>(index)];
    if (element->GetKind() != kTextElementObject) continue;
    const auto& object = static_cast<const CTextObjectElement&>(*element);
    if (CDecor* child = GetChild(object.name))
      child->SetPosition(object.pictureRect.left, object.pictureRect.top);
  }
}

void CDynamicText::ComputeShadowRects() {
  const int t = m_shadowThick;
  for (int index = m_additionStart; index < static_cast<int>(m_elements.size()); ++index) {
    const auto& element = m_elements[static_cast<size_t>(index)];
    if (!IsPositioned(*element)) continue;
    CTextBoxElement& box = Box(element);
    // Shifts the picture by its offset and widens it by the thickness on each side: a picture from
    // 10 to 30 with offset 1 and thickness 2 gives 9 to 33. It reads the aligned pictures, so it
    // too must follow the alignment.
    box.shadowRect = CIntRect(
        box.pictureRect.left + box.pictureX - t, box.pictureRect.top + box.pictureY - t,
        box.pictureRect.right + box.pictureX + t, box.pictureRect.bottom + box.pictureY + t);
  }
}

void CDynamicText::ComputeBounds() {
  m_textBounds = m_contentBounds = CIntRect();
  // Goes over the whole list and not only the last addition, since both bounds were just cleared.
  for (const auto& element : m_elements) {
    const int kind = element->GetKind();
    // Objects are left out: they are drawn by child decors and not as pictures of this text.
    if (kind != kTextElementCharacter && kind != kTextElementImage) continue;
    const CTextBoxElement& box = Box(element);
    UnionRect(m_textBounds, m_textBounds, box.pictureRect);
    UnionRect(m_contentBounds, m_contentBounds, box.pictureRect);
    // The cast is reached only for images: the test above lets two kinds through, and characters
    // end this one first.
    const bool shadowed =
        kind == kTextElementCharacter || static_cast<const CTextImageElement&>(box).fontShape;
    if (HasSoftShadow() && shadowed) UnionRect(m_contentBounds, m_contentBounds, box.shadowRect);
  }
}

// ---- Element queries ----

int CDynamicText::GetElementPosition(int index, CIntPoint& out) const {
  if (index < 0 || index >= static_cast<int>(m_elements.size())) return -1;
  const auto& element = m_elements[static_cast<size_t>(index)];
  if (!IsPositioned(*element)) return -1;
  // This is the place from the flow, without alignment shifts or the mirroring of columns. The out
  // value is written only on success.
  const CIntRect& cell = static_cast<const CTextBoxElement&>(*element).cell;
  out = CIntPoint(cell.left, cell.top);
  return 0;
}

int CDynamicText::NextPositionedElement(int index) const {
  const int size = static_cast<int>(m_elements.size());
  for (int i = index < 0 ? 1 : index + 1; i < size; ++i) {
    if (IsPositioned(*m_elements[static_cast<size_t>(i)])) return i;
  }
  return -1;
}

int CDynamicText::PrevPositionedElement(int index) const {
  // The clamp lets an index past the end start at the last element: with 10 elements, index 50
  // begins at 9. An index of 0 or less finds nothing and gives -1.
  for (int i = std::min(index, static_cast<int>(m_elements.size())) - 1; i >= 0; --i) {
    if (IsPositioned(*m_elements[static_cast<size_t>(i)])) return i;
  }
  return -1;
}
