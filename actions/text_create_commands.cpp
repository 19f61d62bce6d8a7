#include "actions/text_create_commands.h"

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "actions/create_commands.h"
#include "foundation/file_path.h"
#include "script/compiler/script_compiler.h"
#include "script/values/named_value.h"
#include "script/values/script_errors.h"
#include "text/decors/text.h"
#include "text/fonts/text_style.h"

namespace {

// The Create commands' source-file id, and the lines of these checks.
constexpr int kCreateFileId = 20508;
constexpr int kLineHAlign = 1101;
constexpr int kLineVAlign = 1102;
constexpr int kLineDirection = 1103;
constexpr int kLineVoiceFlow = 1104;
constexpr int kLineWidth = 1105;
constexpr int kLineHeight = 1106;
constexpr int kLineLogBracket = 1107;
constexpr int kLineStyle = 1108;

int WordCode(std::span<const CNamedValue> table, const std::string& word, int line) {
  const std::optional<int> code = FindNamedWord(table, word);
  if (!code) RaiseScriptSyntaxError(kCreateFileId, line, word);
  return *code;
}

// A box side: an int, or "Auto" as 0.
int BoxSide(const CVariant& value, int line) {
  if (value.GetKind() == kKindInt) return value.GetInt();
  if (value.GetKind() == kKindString && value.GetString() == "Auto") return 0;
  RaiseScriptSyntaxError(kCreateFileId, line);
}

}  // namespace

void CompileCreateTextCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block) {
  CCreateCommonValues common;
  CVariant w;
  w.SetString("Auto");
  CVariant h = w;
  std::string text;
  std::string textBase;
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
  int indentHead = 0;
  int indentNext = 0;
  std::string style;
  ParseCreateKeywords(compiler, command, common,
                      {{"w", &w},
                       {"h", &h},
                       {"text", &text},
                       {"text_base", &textBase},
                       {"line_space", &lineSpace},
                       {"line_min", &lineMin},
                       {"char_space", &charSpace},
                       CKeywordParameter::Blend("blend", &blend),
                       CKeywordParameter::Sampling("sampling", &smooth),
                       {"h_align", &hAlign},
                       {"v_align", &vAlign},
                       {"direction", &direction},
                       {"ruby_size", &rubySize},
                       {"ruby_offset", &rubyOffset}},
                      {{"id", &id},
                       {"voice", &voice},
                       CKeywordParameter::Percent("voice_volume", &voiceVolume),
                       CKeywordParameter::Percent("voice_pan", &voicePan),
                       CKeywordParameter::Percent("voice_frequency", &voiceFrequency),
                       {"voice_flow", &voiceFlow},
                       {"log_bracket", &logBracket},
                       {"base_size", &baseSize},
                       {"base_interval", &baseInterval},
                       {"base_speed", &baseSpeed},
                       {"short_wait", &shortWait},
                       {"long_wait", &longWait},
                       {"indent_head", &indentHead},
                       {"indent_next", &indentNext},
                       {"style", &style}});
  // The words are checked before the check-only test, so a constant word fails at once.
  const int hAlignCode = WordCode(kHAligns, hAlign, kLineHAlign);
  const int vAlignCode = WordCode(kVAligns, vAlign, kLineVAlign);
  const bool horizontal = WordCode(kDirections, direction, kLineDirection) != 0;
  const bool repeat = WordCode(kVoiceFlows, voiceFlow, kLineVoiceFlow) != 0;
  const bool fixedWidth = w.GetKind() == kKindInt;
  const int width = BoxSide(w, kLineWidth);
  const int height = BoxSide(h, kLineHeight);
  const int bracket = WordCode(kLogBrackets, logBracket, kLineLogBracket);
  const CTextStyleEntry* entry = nullptr;
  if (!style.empty()) {
    entry = CTextStyleTable::Find(style);
    if (entry == nullptr) RaiseScriptSyntaxError(kCreateFileId, kLineStyle, style);
  }
  if (compiler.IsDeferred()) return;

  auto decor = std::make_unique<CText>(0, 0, common.z, width, height, textBase + text);
  CText& created = *decor;
  if (entry != nullptr) entry->ApplyTo(created.GetBaseStyle(), 1.0);
  created.SetHorizontal(horizontal);
  created.SetStyleSize(16.0f);
  created.SetStyleEffect(1);
  created.SetStyleInterval(100);
  created.SetStyleSpeed(200);
  created.SetBaseFolder(compiler.GetBaseDirectory());
  created.SetFixedWidth(fixedWidth);
  created.SetLineSpace(lineSpace);
  created.SetLineMin(lineMin);
  created.SetVAlign(vAlignCode);
  created.SetHAlign(hAlignCode);
  created.SetCharSpace(charSpace);
  created.GetBlendInterface()->SetBlend(blend);
  created.GetSamplingInterface()->SetSampling(smooth ? 1 : 0);
  created.SetVoice(id, voice, bracket, repeat, voiceVolume * 0.01f, voicePan * 0.01f,
                   voiceFrequency * 0.01f);
  created.SetBaseSize(baseSize);
  created.SetBaseSpeed(baseSpeed);
  created.SetBaseInterval(baseInterval);
  created.SetShortWait(shortWait);
  created.SetLongWait(longWait);
  created.SetRubySize(rubySize);
  created.SetRubyOffset(rubyOffset);
  created.SetIndentHead(indentHead);
  created.SetIndentNext(indentNext);
  EmitCreateDecor(compiler, block, std::move(decor), common);
  // The markup is checked as the created decor will read it; every clone builds it again.
  created.SetSpaceKind(compiler.GetMode());
  created.CheckMarkup();
}
