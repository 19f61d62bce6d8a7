#include "actions/balloon_create_command.h"

#include <charconv>
#include <memory>
#include <vector>

#include "actions/create_commands.h"
#include "actions/origin_command.h"
#include "actions/text_create_commands.h"
#include "foundation/file_path.h"
#include "foundation/sjis_string.h"
#include "script/compiler/code_block.h"
#include "script/compiler/script_compiler.h"
#include "script/values/named_value.h"
#include "script/values/script_errors.h"
#include "text/balloon/balloon.h"
#include "text/fonts/text_style.h"

namespace {

constexpr int kCreateFileId = 20508;
constexpr int kLineShapeKind = 611;
constexpr int kLineShapeName = 614;
constexpr int kLineShapeNotBuilt = 616;
constexpr int kLineRimStyle = 619;
constexpr int kLineTail = 623;
constexpr int kLineSize = 628;
constexpr int kLineAlign = 633;
constexpr int kLineDirection = 636;
constexpr int kLineVoiceFlow = 639;
constexpr int kLineTextEnter = 642;
constexpr int kLineSeed = 646;
constexpr int kLinePadding = 651;
constexpr int kLineLogBracket = 655;
constexpr int kLineTextStyle = 658;

CVariant Word(const char* word) {
  CVariant value;
  value.SetString(word);
  return value;
}

bool IsWord(const CVariant& value, const char* word) {
  return value.GetKind() == kKindString && value.GetString() == word;
}

// An int, or the word that switches the value off (false); anything else is refused at line.
bool IntOrWord(const CVariant& value, const char* word, int line, int& number) {
  if (value.GetKind() == kKindInt) {
    number = value.GetInt();
    return true;
  }
  if (!IsWord(value, word)) RaiseScriptSyntaxError(kCreateFileId, line);
  number = 0;
  return false;
}

// "padding": empty (all 0), "h,v" (left = right = h, top = bottom = v) or "l,r,t,b".
CBalloonPadding ParsePadding(const std::string& text) {
  std::vector<std::string> fields;
  if (!text.empty()) SplitString(',', text, fields);
  std::vector<int> values;
  for (const std::string& field : fields) {
    int value = 0;
    const char* end = field.data() + field.size();
    const auto [stop, failed] = std::from_chars(field.data(), end, value);
    if (failed != std::errc() || stop != end || field.empty())
      RaiseScriptSyntaxError(kCreateFileId, kLinePadding, text);
    values.push_back(value);
  }
  switch (values.size()) {
    case 0: return {};
    case 2: return {values[0], values[1], values[0], values[1]};
    case 4: return {values[0], values[2], values[1], values[3]};
    default: RaiseScriptSyntaxError(kCreateFileId, kLinePadding, text);
  }
}

}  // namespace

void CompileCreateBalloonCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                 CCodeBlock& block) {
  CCreateCommonValues common;
  CVariant w = Word("Auto");
  CVariant h = Word("Auto");
  CVariant shape = Word("PolyRect");
  CVariant tail = Word("None");
  CVariant seed = Word("Random");
  std::string rimShape = "Fade";
  std::uint32_t rimColor = 0xFF000000;
  std::uint32_t bodyColor = 0xF5FFFFFF;
  int blend = 1;
  bool smooth = false;
  std::string text;
  std::string textBase;
  CVariant textOx;
  CVariant textOy;
  textOx.SetInt(0);
  textOy.SetInt(0);
  int lineSpace = 8;
  int lineMin = 16;
  int charSpace = 0;
  int textBlend = 1;
  bool textSmooth = false;
  std::string hAlign = "BaseLine";
  std::string vAlign = "BaseLine";
  std::string direction = "Horizonal";
  std::string textEnter = "After";
  int rubySize = 8;
  int rubyOffset = 0;
  std::string padding = "0,0,0,0";
  std::string id;
  CFilePath voice;
  float voiceVolume = 100.0f;
  float voicePan = 0.0f;
  float voiceFrequency = 100.0f;
  std::string voiceFlow = "Once";
  std::string logBracket = "Key";
  int baseSize = 16;
  int baseInterval = 100;
  int baseSpeed = 200;
  int shortWait = 100;
  int longWait = 500;
  std::string textStyle;
  ParseCreateKeywords(compiler, command, common,
                      {{"w", &w},
                       {"h", &h},
                       {"shape", &shape},
                       {"tail", &tail},
                       {"seed", &seed},
                       {"rim_shape", &rimShape},
                       {"rim_color", &rimColor},
                       {"body_color", &bodyColor},
                       CKeywordParameter::Blend("blend", &blend),
                       CKeywordParameter::Sampling("sampling", &smooth),
                       {"text", &text},
                       {"text_base", &textBase},
                       {"text_ox", &textOx},
                       {"text_oy", &textOy},
                       {"text_line_space", &lineSpace},
                       {"text_line_min", &lineMin},
                       {"text_char_space", &charSpace},
                       CKeywordParameter::Blend("text_blend", &textBlend),
                       CKeywordParameter::Sampling("text_sampling", &textSmooth),
                       {"text_h_align", &hAlign},
                       {"text_v_align", &vAlign},
                       {"text_direction", &direction},
                       {"text_enter", &textEnter},
                       {"text_ruby_size", &rubySize},
                       {"text_ruby_offset", &rubyOffset},
                       {"padding", &padding}},
                      {{"id", &id},
                       {"voice", &voice},
                       CKeywordParameter::Percent("voice_volume", &voiceVolume),
                       CKeywordParameter::Percent("voice_pan", &voicePan),
                       CKeywordParameter::Percent("voice_frequency", &voiceFrequency),
                       {"voice_flow", &voiceFlow},
                       {"log_bracket", &logBracket},
                       {"text_base_size", &baseSize},
                       {"text_base_interval", &baseInterval},
                       {"text_base_speed", &baseSpeed},
                       {"text_short_wait", &shortWait},
                       {"text_long_wait", &longWait},
                       {"text_style", &textStyle}});

  // The words are converted before the check-only test, so that a constant word error is
  // reported even on a line whose other arguments are variables.
  CCommandValue shapeValue;
  if (shape.GetKind() == kKindString) {
    shapeValue = CCommandValue(shape.GetString());
  } else if (shape.GetKind() == kKindCommand) {
    shapeValue = *shape.GetCommand();
  } else {
    RaiseScriptSyntaxError(kCreateFileId, kLineShapeKind);
  }
  const int shapeId = CBalloonShapeTable::FindId(shapeValue.GetName());
  if (shapeId == 0) RaiseScriptSyntaxError(kCreateFileId, kLineShapeName, shapeValue.GetName());
  // Shapes whose outline this build cannot draw yet are refused by name.
  if (!CBalloonOutline::HasBuilder(shapeId))
    RaiseScriptSyntaxError(kCreateFileId, kLineShapeNotBuilt, shapeValue.GetName());
  const int rimStyle = ParseBalloonRimStyle(rimShape);
  if (rimStyle == 0) RaiseScriptSyntaxError(kCreateFileId, kLineRimStyle, rimShape);
  int tailAngle = 0;
  const bool hasTail = IntOrWord(tail, "None", kLineTail, tailAngle);
  int width = 0;
  int height = 0;
  const bool autoWidth = !IntOrWord(w, "Auto", kLineSize, width);
  const bool autoHeight = !IntOrWord(h, "Auto", kLineSize, height);
  const int hAlignCode = ParseNamedWord(kHAligns, hAlign, kCreateFileId, kLineAlign);
  const int vAlignCode = ParseNamedWord(kVAligns, vAlign, kCreateFileId, kLineAlign);
  const bool horizontal =
      ParseNamedWord(kDirections, direction, kCreateFileId, kLineDirection) != 0;
  const bool repeat = ParseNamedWord(kVoiceFlows, voiceFlow, kCreateFileId, kLineVoiceFlow) != 0;
  const int enter = ParseBalloonTextEnter(textEnter);
  if (enter == 0) RaiseScriptSyntaxError(kCreateFileId, kLineTextEnter, textEnter);
  int seedValue = 0;
  const bool hasSeed = IntOrWord(seed, "Random", kLineSeed, seedValue);
  const CBalloonPadding margins = ParsePadding(padding);
  const int bracket = ParseNamedWord(kLogBrackets, logBracket, kCreateFileId, kLineLogBracket);
  const CTextStyleEntry* style = nullptr;
  if (!textStyle.empty()) {
    style = CTextStyleTable::Find(textStyle);
    if (style == nullptr) RaiseScriptSyntaxError(kCreateFileId, kLineTextStyle, textStyle);
  }
  if (compiler.IsDeferred()) return;

  auto balloon = std::make_unique<CBalloon>(
      0, 0, common.z, width, height, shapeValue, hasTail, tailAngle, textBase + text, rimStyle,
      bodyColor, rimColor, blend, static_cast<std::uint8_t>(smooth ? 1 : 0), enter, hasSeed,
      seedValue);
  balloon->SetAutoSize(autoWidth, autoHeight);
  balloon->SetPadding(margins.left, margins.top, margins.right, margins.bottom);
  CText& embedded = balloon->GetText();
  if (style != nullptr) style->ApplyTo(embedded.GetBaseStyle(), 1.0);
  embedded.SetHorizontal(horizontal);
  embedded.SetStyleSize(16.0f);
  embedded.SetStyleEffect(1);
  embedded.SetStyleInterval(100);
  embedded.SetStyleSpeed(200);
  embedded.SetBaseFolder(compiler.GetBaseDirectory());
  embedded.SetLineSpace(lineSpace);
  embedded.SetLineMin(lineMin);
  embedded.SetRubyOffset(rubyOffset);
  embedded.SetRubySize(rubySize);
  embedded.SetVAlign(vAlignCode);
  embedded.SetHAlign(hAlignCode);
  embedded.SetCharSpace(charSpace);
  embedded.SetBlend(textBlend);
  embedded.SetSampling(static_cast<std::uint8_t>(textSmooth ? 1 : 0));
  embedded.SetVoice(id, voice, bracket, repeat, voiceVolume * 0.01f, voicePan * 0.01f,
                    voiceFrequency * 0.01f);
  embedded.SetBaseSize(baseSize);
  embedded.SetBaseSpeed(baseSpeed);
  embedded.SetBaseInterval(baseInterval);
  embedded.SetShortWait(shortWait);
  embedded.SetLongWait(longWait);
  embedded.CheckMarkup();
  const std::string name = common.name;
  EmitCreateDecor(compiler, block, std::move(balloon), common);
  // The text's origin, kept in place on the screen, after the balloon's own instructions.
  if (textOx.GetKind() != kKindInt || textOx.GetInt() != 0 || textOy.GetKind() != kKindInt ||
      textOy.GetInt() != 0) {
    CSetOriginInstruction::CheckAlignX(textOx);
    CSetOriginInstruction::CheckAlignY(textOy);
    block.AppendLabelled(name + "/Text",
                         std::make_unique<CSetOriginInstruction>(textOx, textOy, true));
  }
}
