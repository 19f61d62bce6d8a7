/*
 * Binds the shared text and voice keywords to record fields and turns their words into codes. A
 * command calls AddTo, parses, then converts the words and finds the style, and finally applies
 * the record to its decor. The order matters, because conversion reads what the parser wrote and
 * applying reads the codes, not the words.
 */
#include "actions/text_keywords.h"

#include "actions/create_commands.h"
#include "script/values/named_value.h"
#include "script/values/script_errors.h"
#include "text/decors/text.h"
#include "text/fonts/text_style.h"

namespace {

// The lines of these checks, under the Create commands' source-file id.
constexpr int kLineHAlign = 1101;
constexpr int kLineVAlign = 1102;
constexpr int kLineDirection = 1103;
constexpr int kLineVoiceFlow = 1104;
constexpr int kLineLogBracket = 1107;
constexpr int kLineStyle = 1108;

constexpr CNamedValue kHAligns[] = {{"Left", kTextAlignLeft},
                                    {"Center", kTextAlignCenter},
                                    {"BaseLine", kTextAlignBaseLine},
                                    {"Right", kTextAlignRight},
                                    {"JustFit", kTextAlignJustFit}};
// Each axis has its own table, so "Top" is refused for the horizontal alignment although
// "BaseLine" and "JustFit" fit both.
constexpr CNamedValue kVAligns[] = {{"Top", kTextAlignTop},
                                    {"Middle", kTextAlignMiddle},
                                    {"BaseLine", kTextAlignBaseLine},
                                    {"Bottom", kTextAlignBottom},
                                    {"JustFit", kTextAlignJustFit}};
// The spelling must stay equal to the default in CTextKeywords, or a command that leaves the
// direction out would be refused.
constexpr CNamedValue kDirections[] = {{"Horizonal", 1}, {"Vertical", 0}};
constexpr CNamedValue kVoiceFlows[] = {{"Once", 0}, {"Repeat", 1}};
// The codes start at 1, so no word yields the 0 that bracketCode holds before Convert.
constexpr CNamedValue kLogBrackets[] = {{"None", 1},  {"Space", 2},  {"Key", 3},   {"DKey", 4},
                                        {"Paren", 5}, {"Square", 6}, {"Quote", 7}, {"DQuote", 8}};

}  // namespace

void CTextKeywords::AddTo(std::vector<CKeywordParameter>& parameters,
                          const CTextKeywordNames& names) {
  // The list holds pointers into this record, so the record must stay in place and alive until the
  // command has been parsed.
  parameters.insert(parameters.end(), {{names.lineSpace, &lineSpace},
                                       {names.lineMin, &lineMin},
                                       {names.charSpace, &charSpace},
                                       CKeywordParameter::Blend(names.blend, &blend),
                                       CKeywordParameter::Sampling(names.sampling, &smooth),
                                       {names.hAlign, &hAlign},
                                       {names.vAlign, &vAlign},
                                       {names.direction, &direction},
                                       {names.rubySize, &rubySize},
                                       {names.rubyOffset, &rubyOffset},
                                       {names.baseSize, &baseSize},
                                       {names.baseInterval, &baseInterval},
                                       {names.baseSpeed, &baseSpeed},
                                       {names.shortWait, &shortWait},
                                       {names.longWait, &longWait},
                                       {names.style, &style}});
}

void CTextKeywords::ConvertWords() {
  hAlignCode = ParseNamedWord(kHAligns, hAlign, kCreateCommandsFileId, kLineHAlign);
  vAlignCode = ParseNamedWord(kVAligns, vAlign, kCreateCommandsFileId, kLineVAlign);
  horizontal = ParseNamedWord(kDirections, direction, kCreateCommandsFileId, kLineDirection) != 0;
}

void CTextKeywords::FindStyle() {
  // Cleared first so that a repeated call can't keep an earlier entry. With no style named it
  // stays null, and ApplyTo then skips the style's fields.
  styleEntry = nullptr;
  if (style.empty()) return;
  styleEntry = CTextStyleTable::Find(style);
  if (styleEntry == nullptr) RaiseScriptSyntaxError(kCreateCommandsFileId, kLineStyle, style);
}

void CVoiceKeywords::AddTo(std::vector<CKeywordParameter>& parameters) {
  parameters.insert(parameters.end(), {{"id", &id},
                                       {"voice", &voice},
                                       CKeywordParameter::Percent("voice_volume", &volume),
                                       CKeywordParameter::Percent("voice_pan", &pan),
                                       CKeywordParameter::Percent("voice_frequency", &frequency),
                                       {"voice_flow", &flow},
                                       {"log_bracket", &bracket}});
}

void CVoiceKeywords::Convert() {
  // The table gives 0 for "Once" and 1 for "Repeat", so the comparison yields the flag directly.
  repeat = ParseNamedWord(kVoiceFlows, flow, kCreateCommandsFileId, kLineVoiceFlow) != 0;
  bracketCode = ParseNamedWord(kLogBrackets, bracket, kCreateCommandsFileId, kLineLogBracket);
}

void CVoiceKeywords::ApplyTo(CText& text) const {
  // Convert must have run before, or the bracket code is still 0 and the flow is not repeated.
  // Percentages become factors: the default volume 100 gives 1.0, a pan of -50 gives -0.5.
  text.SetVoice(id, voice, bracketCode, repeat, volume * 0.01f, pan * 0.01f, frequency * 0.01f);
}
