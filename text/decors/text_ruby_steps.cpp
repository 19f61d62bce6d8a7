/*
 * Brackets a stretch of base text with a ruby and turns a refusal by the flow's open or close step
 * into a fatal error with its own line. Closing also counts the reading's characters and measures
 * it, then hands both to PlaceTextRuby, which gives the placement.
 */
#include "text/decors/text_ruby_steps.h"

#include "foundation/sjis_string.h"
#include "script/values/script_errors.h"
#include "text/fonts/glyph_drawing.h"

namespace {

constexpr int kLineNestedRuby = 41;
constexpr int kLineRubyNotOpen = 42;
constexpr int kLineRubySize = 43;

}  // namespace

void BeginTextRuby(CTextLayoutPen& pen, const std::string& rubyText, const char* nameFormat,
                   int fileId) {
  if (!OpenTextRuby(pen, rubyText, nameFormat)) RaiseScriptInternalError(fileId, kLineNestedRuby);
}

bool EndTextRuby(CTextLayoutPen& pen, const CTextFlowRules& rules, int rubySize, int rubyOffset,
                 const CTextStyle& rubyStyle, int baseInterval, int fileId,
                 CTextRubyPlacement& placement) {
  if (!CloseTextRuby(pen)) RaiseScriptInternalError(fileId, kLineRubyNotOpen);
  const int n = CountSjisChars(pen.rubyText);
  // Tested before the size, so an empty reading passes even with a ruby size of 0, and placement
  // is left as the caller had it.
  if (n == 0) return false;
  if (rubySize < 1) RaiseScriptInternalError(fileId, kLineRubySize);
  int textWidth = 0;
  int textHeight = 0;
  MeasureText(rubyStyle, rules.horizontal, pen.rubyText, textWidth, textHeight);
  placement =
      PlaceTextRuby(pen, rules, rubySize, rubyOffset, n, textWidth, textHeight, baseInterval);
  return true;
}
