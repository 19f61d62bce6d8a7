#pragma once
// The keywords the Create commands of the text decors share: layout, alignment, ruby, base
// timing and style ("line_space" ... "style"; the balloon reads them with "text_" before the
// name), and the voice and log keywords of the Text decor ("id" ... "log_bracket"). Each record
// holds the commands' defaults, adds its keywords to a command's list, and converts its words
// right after reading, before the check-only test, so that a constant word error is reported
// even on a line whose other arguments are variables.

#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "script/compiler/keyword_parameters.h"
#include "text/fonts/text_style.h"

class CText;

// The names under which a command reads the shared text keywords.
struct CTextKeywordNames {
  const char* lineSpace;
  const char* lineMin;
  const char* charSpace;
  const char* blend;
  const char* sampling;
  const char* hAlign;
  const char* vAlign;
  const char* direction;
  const char* rubySize;
  const char* rubyOffset;
  const char* baseSize;
  const char* baseInterval;
  const char* baseSpeed;
  const char* shortWait;
  const char* longWait;
  const char* style;
};
inline constexpr CTextKeywordNames kTextKeywordNames = {
    "line_space", "line_min",   "char_space", "blend",       "sampling",  "h_align",
    "v_align",    "direction",  "ruby_size",  "ruby_offset", "base_size", "base_interval",
    "base_speed", "short_wait", "long_wait",  "style"};
inline constexpr CTextKeywordNames kEmbeddedTextKeywordNames = {
    "text_line_space", "text_line_min",    "text_char_space", "text_blend",
    "text_sampling",   "text_h_align",     "text_v_align",    "text_direction",
    "text_ruby_size",  "text_ruby_offset", "text_base_size",  "text_base_interval",
    "text_base_speed", "text_short_wait",  "text_long_wait",  "text_style"};

struct CTextKeywords {
  int lineSpace = 8;
  int lineMin = 16;
  int charSpace = 0;
  int blend = 1;
  bool smooth = false;
  std::string hAlign = "BaseLine";
  std::string vAlign = "BaseLine";
  std::string direction = "Horizonal";
  int rubySize = 8;
  int rubyOffset = 0;
  int baseSize = 16;
  int baseInterval = 100;
  int baseSpeed = 200;
  int shortWait = 100;
  int longWait = 500;
  std::string style;

  // After Convert.
  int hAlignCode = 0;
  int vAlignCode = 0;
  bool horizontal = true;
  const CTextStyleEntry* styleEntry = nullptr;  // null when no style is named

  void AddTo(std::vector<CKeywordParameter>& parameters, const CTextKeywordNames& names);
  // The alignment and direction words; FindStyle the named style. Each refusal is "Sintax Error".
  void ConvertWords();
  void FindStyle();

  // Sets the text decor (Text or DynamicText) up: the named style's fields into its base style,
  // whose size, effect, interval and speed then become 16, 1, 100 and 200 (and later base_size,
  // base_interval and base_speed), the direction, layout, alignment, blend, sampling, ruby and
  // pauses.
  template <class Decor>
  void ApplyTo(Decor& decor) const {
    if (styleEntry != nullptr) styleEntry->ApplyTo(decor.GetBaseStyle(), 1.0);
    decor.SetStyleSize(16.0f);
    decor.SetStyleEffect(1);
    decor.SetStyleInterval(100);
    decor.SetStyleSpeed(200);
    if constexpr (requires { decor.SetDirection(horizontal); }) {
      decor.SetDirection(horizontal);
    } else {
      decor.SetHorizontal(horizontal);
    }
    decor.SetLineSpace(lineSpace);
    decor.SetLineMin(lineMin);
    decor.SetVAlign(vAlignCode);
    decor.SetHAlign(hAlignCode);
    decor.SetCharSpace(charSpace);
    decor.SetBlend(blend);
    decor.SetSampling(smooth ? 1 : 0);
    decor.SetRubySize(rubySize);
    decor.SetRubyOffset(rubyOffset);
    decor.SetBaseSize(baseSize);
    decor.SetBaseSpeed(baseSpeed);
    decor.SetBaseInterval(baseInterval);
    decor.SetShortWait(shortWait);
    decor.SetLongWait(longWait);
  }
};

struct CVoiceKeywords {
  std::string id;
  CFilePath voice;
  float volume = 100.0f;  // percent
  float pan = 0.0f;
  float frequency = 100.0f;
  std::string flow = "Once";
  std::string bracket = "Key";

  // After Convert.
  bool repeat = false;
  int bracketCode = 0;

  // "id", "voice", "voice_volume", "voice_pan", "voice_frequency", "voice_flow", "log_bracket".
  void AddTo(std::vector<CKeywordParameter>& parameters);
  // The flow and bracket words; each refusal is "Sintax Error".
  void Convert();
  // CText::SetVoice with the percentages as factors.
  void ApplyTo(CText& text) const;
};
