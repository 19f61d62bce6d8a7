/*
 * Compiles the command that creates a speech balloon with its embedded text. The balloon's own
 * keywords and those of its text and voice are gathered in one list and parsed together, then
 * words are turned into ids and values, and each one not accepted is refused with a line of its
 * own. That conversion comes before the deferred stop, and only a call that passes it builds the
 * balloon. The text inside is then set up through a reference, the balloon is handed to
 * EmitCreateDecor, and an origin for the text may follow as a separate instruction.
 */
#include "actions/balloon_create_command.h"

#include <charconv>
#include <memory>
#include <vector>

#include "actions/create_commands.h"
#include "actions/origin_command.h"
#include "actions/text_keywords.h"
#include "foundation/file_path.h"
#include "foundation/sjis_string.h"
#include "script/compiler/code_block.h"
#include "script/compiler/script_compiler.h"
#include "script/values/named_value.h"
#include "script/values/script_errors.h"
#include "text/balloon/balloon.h"
#include "text/fonts/text_style.h"

namespace {

// One line per check; the size line serves both "w" and "h", and the padding line both a malformed
// number and a wrong count of fields.
constexpr int kLineShapeKind = 611;
constexpr int kLineShapeName = 614;
constexpr int kLineShapeNotBuilt = 616;
constexpr int kLineRimStyle = 619;
constexpr int kLineTail = 623;
constexpr int kLineSize = 628;
constexpr int kLineTextEnter = 642;
constexpr int kLineSeed = 646;
constexpr int kLinePadding = 651;

CVariant Word(const char* word) {
  CVariant value;
  value.SetString(word);
  return value;
}

// The kind is tested first, so GetString is called on strings alone. The match is exact, including
// case.
bool IsWord(const CVariant& value, const char* word) {
  return value.GetKind() == kKindString && value.GetString() == word;
}

// An int, or the word that switches the value off (false); anything else is refused at line.
bool IntOrWord(const CVariant& value, const char* word, int line, int& number) {
  if (value.GetKind() == kKindInt) {
    // The result tells an explicit 0 from the word, as number is 0 in both cases. A float is
    // refused even when it is a whole number.
    number = value.GetInt();
    return true;
  }
  if (!IsWord(value, word)) RaiseScriptSyntaxError(kCreateCommandsFileId, line);
  number = 0;
  return false;
}

// "padding": empty (all 0), "h,v" (left = right = h, top = bottom = v) or "l,r,t,b".
CBalloonPadding ParsePadding(const std::string& text) {
  // "10,20" gives left 10, top 20, right 10, bottom 20. "1,2,3,4" gives left 1, right 2, top 3,
  // bottom 4, so the middle two change places on the way into the struct. One, three or more than
  // four fields are refused.
  std::vector<std::string> fields;
  if (!text.empty()) SplitString(',', text, fields);
  std::vector<int> values;
  for (const std::string& field : fields) {
    int value = 0;
    const char* end = field.data() + field.size();
    // from_chars accepts a minus sign but neither a leading space nor a plus, so "10, 20" is
    // refused. Comparing stop with the end catches trailing characters as in "10px", and a number
    // too large for an int comes back as an error.
    const auto [stop, failed] = std::from_chars(field.data(), end, value);
    if (failed != std::errc() || stop != end || field.empty())
      RaiseScriptSyntaxError(kCreateCommandsFileId, kLinePadding, text);
    values.push_back(value);
  }
  switch (values.size()) {
    case 0: return {};
    case 2: return {values[0], values[1], values[0], values[1]};
    case 4: return {values[0], values[2], values[1], values[3]};
    default: RaiseScriptSyntaxError(kCreateCommandsFileId, kLinePadding, text);
  }
}

}  // namespace

void CompileCreateBalloonCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                 CCodeBlock& block) {
  CCreateCommonValues common;
  // Variants, because these keywords take either an int or a word.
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
  // An int 0 for both means that no origin is asked for, and the end of the function then adds no
  // instruction.
  CVariant textOx;
  CVariant textOy;
  textOx.SetInt(0);
  textOy.SetInt(0);
  std::string textEnter = "After";
  std::string padding = "0,0,0,0";
  CTextKeywords keywords;
  CVoiceKeywords voice;
  // The entries point at the locals above, which therefore have to live until ParseCreateKeywords
  // has filled them.
  std::vector<CKeywordParameter> parameters = {{"w", &w},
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
                                               {"text_enter", &textEnter},
                                               {"padding", &padding}};
  // The text and voice keywords join the same list before the parse, so that the one call accepts
  // all of them.
  keywords.AddTo(parameters, kEmbeddedTextKeywordNames);
  voice.AddTo(parameters);
  ParseCreateKeywords(compiler, command, common, parameters);

  // The words are converted before the check-only test, so that a constant word error is
  // reported even on a line whose other arguments are variables.
  CCommandValue shapeValue;
  // A plain word and a command value are brought to one type here, so that the checks below and
  // the balloon need not tell them apart.
  if (shape.GetKind() == kKindString) {
    shapeValue = CCommandValue(shape.GetString());
  } else if (shape.GetKind() == kKindCommand) {
    shapeValue = *shape.GetCommand();
  } else {
    RaiseScriptSyntaxError(kCreateCommandsFileId, kLineShapeKind);
  }
  // The id 0 stands for an unknown name. It is tested before HasBuilder, so an unknown shape and a
  // known one without a builder give different errors.
  const int shapeId = CBalloonShapeTable::FindId(shapeValue.GetName());
  if (shapeId == 0)
    RaiseScriptSyntaxError(kCreateCommandsFileId, kLineShapeName, shapeValue.GetName());
  // Shapes whose outline this build cannot draw yet are refused by name.
  if (!CBalloonOutline::HasBuilder(shapeId))
    RaiseScriptSyntaxError(kCreateCommandsFileId, kLineShapeNotBuilt, shapeValue.GetName());
  const int rimStyle = ParseBalloonRimStyle(rimShape);
  if (rimStyle == 0) RaiseScriptSyntaxError(kCreateCommandsFileId, kLineRimStyle, rimShape);
  int tailAngle = 0;
  // True for an int, so "None" gives no tail, while an angle of 0 still gives one.
  const bool hasTail = IntOrWord(tail, "None", kLineTail, tailAngle);
  int width = 0;
  int height = 0;
  // Negated, since here the word is what switches the automatic size on: "w" 300 with "h" left out
  // gives width 300 fixed, height 0 and autoHeight true.
  const bool autoWidth = !IntOrWord(w, "Auto", kLineSize, width);
  const bool autoHeight = !IntOrWord(h, "Auto", kLineSize, height);
  keywords.ConvertWords();
  voice.Convert();
  const int enter = ParseBalloonTextEnter(textEnter);
  if (enter == 0) RaiseScriptSyntaxError(kCreateCommandsFileId, kLineTextEnter, textEnter);
  int seedValue = 0;
  // Keeps an explicit seed of 0 apart from "Random", which also leaves seedValue at 0.
  const bool hasSeed = IntOrWord(seed, "Random", kLineSeed, seedValue);
  const CBalloonPadding margins = ParsePadding(padding);
  keywords.FindStyle();
  if (compiler.IsDeferred()) return;

  // The base text goes in front: "text_base" A with "text" B shows the string AB.
  auto balloon = std::make_unique<CBalloon>(
      0, 0, common.z, width, height, shapeValue, hasTail, tailAngle, textBase + text, rimStyle,
      bodyColor, rimColor, blend, static_cast<std::uint8_t>(smooth ? 1 : 0), enter, hasSeed,
      seedValue);
  // Tells the balloon which of the two sizes passed above are only the 0 that goes with "Auto".
  balloon->SetAutoSize(autoWidth, autoHeight);
  balloon->SetPadding(margins.left, margins.top, margins.right, margins.bottom);
  // A reference into the balloon, so it is used only up to the point where the balloon is moved
  // into EmitCreateDecor.
  CText& embedded = balloon->GetText();
  keywords.ApplyTo(embedded);
  embedded.SetBaseFolder(compiler.GetBaseDirectory());
  voice.ApplyTo(embedded);
  // Comes last, once the keywords, base folder and voice are in place, so that the markup is
  // checked on the text as it will be used.
  embedded.CheckMarkup();
  // Copied before the common values are handed on, so the path to the text below is built from the
  // name as it was parsed.
  const std::string name = common.name;
  EmitCreateDecor(compiler, block, std::move(balloon), common);
  // The text's origin, kept in place on the screen, after the balloon's own instructions.
  if (textOx.GetKind() != kKindInt || textOx.GetInt() != 0 || textOy.GetKind() != kKindInt ||
      textOy.GetInt() != 0) {
    // Reached when either value is something other than the int 0; a word or a float 0.0 counts,
    // as its kind differs. Both values are checked before the instruction is added, so a bad one
    // is reported at compile time. For a balloon named "msg" the instruction is addressed to
    // "msg/Text".
    CSetOriginInstruction::CheckAlignX(textOx);
    CSetOriginInstruction::CheckAlignY(textOy);
    block.AppendLabelled(name + "/Text",
                         std::make_unique<CSetOriginInstruction>(textOx, textOy, true));
  }
}
