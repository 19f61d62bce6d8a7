#pragma once
// The ruby steps the typing text decors' layouts share: opening a ruby at its start, and at its
// end closing it and placing its reading over the base. A fault is the fatal "Internal Error"
// at the decor's source-file id: line 41 a ruby opened inside another, 42 an end without a
// start, 43 a ruby size below 1.

#include <string>

#include "text/decors/text_flow.h"
#include "text/fonts/text_style.h"

// Opens a ruby of the reading at the pen, named by the format.
void BeginTextRuby(CTextLayoutPen& pen, const std::string& rubyText, const char* nameFormat,
                   int fileId);
// Closes the open ruby and, when it has a reading, places the reading measured in rubyStyle
// (rubySize pixels high) over the base typed at baseInterval; false for an empty reading.
bool EndTextRuby(CTextLayoutPen& pen, const CTextFlowRules& rules, int rubySize, int rubyOffset,
                 const CTextStyle& rubyStyle, int baseInterval, int fileId,
                 CTextRubyPlacement& placement);
