#pragma once
// The pen of the typing text decors: it flows boxes (characters, pictures, objects) along lines,
// or along columns in vertical writing, wraps them at the box's width (height), and keeps the
// run of an open ruby, whose reading is then placed over its base and timed to type while the
// base does.

#include <cstdint>
#include <string>

#include "raster/geometry.h"

// Where the next box goes, and what the flow has met so far.
struct CTextLayoutPen {
  int x = 0;
  int y = 0;
  int contentRight = 0;   // largest right edge of any layout cell
  int contentBottom = 0;  // largest bottom edge
  int lineExtent = 0;     // the current line's size across the writing direction
  int lineNumber = 1;
  int rubyCounter = 0;    // number of the next ruby child
  int rubyBaseCount = 0;  // base boxes placed in the open ruby
  int rubyStartX = 0, rubyStartY = 0;
  int rubyEndX = 0, rubyEndY = 0;
  int64_t rubyTime =
      0;  // typing time of the open ruby's base, ms (its times may each be near the int limit)
  std::string rubyName;
  bool inRuby = false;
  bool rubySplit = false;  // the open ruby's base was broken by a line end
  std::string rubyText;
  int endX = 0, endY = 0;  // just after the last placed box
};

// The decor's settings the flow follows.
struct CTextFlowRules {
  bool horizontal = true;
  bool wrap = false;  // at width (horizontal) or height (vertical)
  int width = 0;
  int height = 0;
  int charSpace = 0;
  int lineSpace = 8;
  int lineMin = 16;
  int indentHead = 0;  // the first line and lines after a break
  int indentNext = 0;  // lines a wrap began
};

// A fresh pen at the first line's indent.
CTextLayoutPen StartTextPen(const CTextFlowRules& rules);
// Wraps first when the box would pass the width (height), counts the box in the open ruby with
// its typing interval, and advances; returns the box's layout cell.
CIntRect PlaceTextBox(CTextLayoutPen& pen, const CTextFlowRules& rules, int advanceWidth,
                      int advanceHeight, int interval);
// A "SPACE": the pen moves along the writing direction.
void SkipTextSpace(CTextLayoutPen& pen, const CTextFlowRules& rules, int pixels);
// A pause inside an open ruby lengthens the time its reading has to type.
void AddTextPause(CTextLayoutPen& pen, int milliseconds);
// A new line (column): at indent_next when wrapped, else at indent_head. An open ruby whose
// base has begun keeps only the part before the break.
void BreakTextLine(CTextLayoutPen& pen, const CTextFlowRules& rules, bool wrapped);
// Opens a ruby of the text at the pen, named by the format and the ruby counter; false when a
// ruby is open already.
bool OpenTextRuby(CTextLayoutPen& pen, const std::string& text, const char* nameFormat);
// Closes the open ruby at the pen; false when none is open.
bool CloseTextRuby(CTextLayoutPen& pen);

// Where a closed ruby's reading goes and how it types.
struct CTextRubyPlacement {
  CIntRect box;
  int interval = 0;    // ms between its characters
  int startDelay = 0;  // ms before its first character
};
// The reading of `characters` characters measuring textWidth x textHeight at size rubySize,
// over the base of the ruby just closed, typed within the base's time (its last box typed at
// baseInterval).
CTextRubyPlacement PlaceTextRuby(const CTextLayoutPen& pen, const CTextFlowRules& rules,
                                 int rubySize, int rubyOffset, int characters, int textWidth,
                                 int textHeight, int baseInterval);
