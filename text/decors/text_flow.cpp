/*
 * Moves a pen that sets boxes along lines, or along columns in vertical writing, while tracking
 * one open ruby at a time. StartTextPen yields the pen and the later steps advance that same pen,
 * so they must come in the order of the text. Placing a box may break the line first, and a break
 * may move the open ruby's start or cut its base short. Closing a ruby fixes where its base ends;
 * PlaceTextRuby then reads that span, count and time, which the next opening resets.
 */
#include "text/decors/text_flow.h"

#include <algorithm>
#include <climits>

#include "foundation/sjis_string.h"

CTextLayoutPen StartTextPen(const CTextFlowRules& rules) {
  CTextLayoutPen pen;
  if (rules.horizontal) {
    pen.x = rules.indentHead;
  } else {
    pen.y = rules.indentHead;
  }
  pen.lineExtent = rules.lineMin;
  return pen;
}

CIntRect PlaceTextBox(CTextLayoutPen& pen, const CTextFlowRules& rules, int advanceWidth,
                      int advanceHeight, int interval) {
  if (rules.wrap) {
    const bool overflows = rules.horizontal ? pen.x + advanceWidth > rules.width
                                            : pen.y + advanceHeight > rules.height;
    // Must come before the ruby count below: if the open base already has boxes, this break splits
    // the ruby, and the box carried to the new line is neither counted nor timed.
    if (overflows) BreakTextLine(pen, rules, true);
  }
  if (pen.inRuby && !pen.rubySplit) {
    ++pen.rubyBaseCount;
    pen.rubyTime += interval;
  }
  pen.lineExtent = std::max(pen.lineExtent, rules.horizontal ? advanceHeight : advanceWidth);
  const CIntRect cell(pen.x, pen.y, pen.x + advanceWidth, pen.y + advanceHeight);
  pen.contentRight = std::max(pen.contentRight, cell.right);
  pen.contentBottom = std::max(pen.contentBottom, cell.bottom);
  if (rules.horizontal) {
    pen.endX = cell.right;
    pen.endY = pen.y;
    pen.x = cell.right + rules.charSpace;
  } else {
    pen.endX = pen.x;
    pen.endY = cell.bottom;
    pen.y = cell.bottom + rules.charSpace;
  }
  return cell;
}

void SkipTextSpace(CTextLayoutPen& pen, const CTextFlowRules& rules, int pixels) {
  if (rules.horizontal) {
    pen.x += pixels;
  } else {
    pen.y += pixels;
  }
}

void AddTextPause(CTextLayoutPen& pen, int milliseconds) {
  if (pen.inRuby) pen.rubyTime += milliseconds;
}

void BreakTextLine(CTextLayoutPen& pen, const CTextFlowRules& rules, bool wrapped) {
  ++pen.lineNumber;
  const int indent = wrapped ? rules.indentNext : rules.indentHead;
  const int beforeX = pen.x;
  const int beforeY = pen.y;
  if (rules.horizontal) {
    pen.x = indent;
    pen.y += pen.lineExtent + rules.lineSpace;
  } else {
    pen.x += pen.lineExtent + rules.lineSpace;
    pen.y = indent;
  }
  pen.lineExtent = rules.lineMin;
  if (!pen.inRuby || pen.rubySplit) return;
  // A base already begun ends where the pen stood before the break. With no base box yet, the
  // ruby's start moves to the new line instead.
  if (pen.rubyBaseCount > 0) {
    pen.rubyEndX = beforeX;
    pen.rubyEndY = beforeY;
    pen.rubySplit = true;
  } else {
    pen.rubyStartX = pen.x;
    pen.rubyStartY = pen.y;
  }
}

bool OpenTextRuby(CTextLayoutPen& pen, const std::string& text, const char* nameFormat) {
  if (pen.inRuby) return false;
  pen.inRuby = true;
  pen.rubySplit = false;
  pen.rubyStartX = pen.x;
  pen.rubyStartY = pen.y;
  pen.rubyBaseCount = 0;
  pen.rubyTime = 0;
  pen.rubyText = text;
  pen.rubyName = FormatString(nameFormat, pen.rubyCounter++);
  return true;
}

bool CloseTextRuby(CTextLayoutPen& pen) {
  if (!pen.inRuby) return false;
  pen.inRuby = false;
  if (!pen.rubySplit) {
    pen.rubyEndX = pen.x;
    pen.rubyEndY = pen.y;
  }
  return true;
}

CTextRubyPlacement PlaceTextRuby(const CTextLayoutPen& pen, const CTextFlowRules& rules,
                                 int rubySize, int rubyOffset, int characters, int textWidth,
                                 int textHeight, int baseInterval) {
  const int n = characters;
  const int k = pen.rubyBaseCount;
  const int span = rules.horizontal ? pen.rubyEndX - pen.rubyStartX : pen.rubyEndY - pen.rubyStartY;
  int step = k != 0 ? span / k : 0;
  if (n < k) step *= 2;
  CTextRubyPlacement placement;
  CIntRect& box = placement.box;
  if (rules.horizontal) {
    // Spans the centres of the outer base boxes plus one reading character. Four 24-pixel boxes
    // give span 96 and step 24; two reading characters double the step to 48, so at size 10 the
    // width is 58, starting 19 pixels in.
    const int width = std::max(textWidth, span - step + rubySize);
    box.left = pen.rubyStartX + (span - width) / 2;
    box.top = pen.rubyStartY + rubyOffset - rubySize;
    box.right = box.left + width;
    box.bottom = box.top + textHeight;
  } else {
    const int height = std::max(textHeight, span - step + rubySize);
    box.left = pen.rubyStartX + rubyOffset;
    box.top = pen.rubyStartY + (span - height) / 2;
    box.right = box.left + textWidth;
    box.bottom = box.top + height;
  }
  // The reading is typed while its base is.
  const auto asInt = [](int64_t ms) {
    return static_cast<int>(std::clamp<int64_t>(ms, 0, INT_MAX));
  };
  if (n <= 1) {
    if (k >= 2) placement.startDelay = asInt(pen.rubyTime / 2);
  } else if (k <= 1) {
    placement.interval = asInt(pen.rubyTime / n);
  } else {
    // The last reading character falls due with the last base box: four boxes at 50 ms make 200,
    // so four characters get (200 - 50) / 3 = 50 ms each. The clamp turns a negative result into
    // 0.
    placement.interval = asInt((pen.rubyTime - baseInterval) / (n - 1));
  }
  return placement;
}
