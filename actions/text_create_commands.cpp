/*
 * Compiles the two Create commands for text decors. Each one binds its keywords to local
 * variables, parses them, converts the words and looks up the style, and only then leaves if the
 * pass is deferred. Otherwise it builds the decor, applies the settings and hands it to
 * EmitCreateDecor. CreateText gives the decor its whole text at construction and checks the markup
 * at once, while CreateDynamicText creates it without the text and feeds that by a following
 * TextAdd.
 */
#include "actions/text_create_commands.h"

#include <memory>
#include <string>
#include <vector>

#include "actions/create_commands.h"
#include "actions/text_feed_commands.h"
#include "actions/text_keywords.h"
#include "foundation/file_path.h"
#include "script/compiler/code_block.h"
#include "script/compiler/script_compiler.h"
#include "script/values/script_errors.h"
#include "text/decors/dynamic_text.h"
#include "text/decors/text.h"

namespace {

// The lines of these checks, under the Create commands' source-file id.
constexpr int kLineWidth = 1105;
constexpr int kLineHeight = 1106;

// A box side: an int, or "Auto" as 0.
int BoxSide(const CVariant& value, int line) {
  // An int 0 and "Auto" both come out as 0, so a caller that must tell them apart has to look at
  // the variant's kind. Other kinds and other words are refused, and the raise must not return, as
  // no value follows it.
  if (value.GetKind() == kKindInt) return value.GetInt();
  if (value.GetKind() == kKindString && value.GetString() == "Auto") return 0;
  RaiseScriptSyntaxError(kCreateCommandsFileId, line);
}

CVariant Auto() {
  CVariant value;
  value.SetString("Auto");
  return value;
}

}  // namespace

void CompileCreateTextCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block) {
  CCreateCommonValues common;
  CVariant w = Auto();
  CVariant h = Auto();
  std::string text;
  std::string textBase;
  CTextKeywords keywords;
  CVoiceKeywords voice;
  int indentHead = 0;
  int indentNext = 0;
  std::vector<CKeywordParameter> parameters = {
      {"w", &w}, {"h", &h}, {"text", &text}, {"text_base", &textBase}};
  keywords.AddTo(parameters, kTextKeywordNames);
  voice.AddTo(parameters);
  parameters.insert(parameters.end(), {{"indent_head", &indentHead}, {"indent_next", &indentNext}});
  ParseCreateKeywords(compiler, command, common, parameters);
  // The words are checked before the check-only test, so a constant word fails at once.
  keywords.ConvertWords();
  voice.Convert();
  // Taken from the kind because the width alone loses the difference: w=0 gives a fixed width of
  // 0, "Auto" gives 0 without fixing it.
  const bool fixedWidth = w.GetKind() == kKindInt;
  const int width = BoxSide(w, kLineWidth);
  const int height = BoxSide(h, kLineHeight);
  // Placed before the deferred test so that an unknown constant style is refused in a check-only
  // pass too.
  keywords.FindStyle();
  if (compiler.IsDeferred()) return;

  auto decor = std::make_unique<CText>(0, 0, common.z, width, height, textBase + text);
  // Ownership moves into EmitCreateDecor below, yet the markup check still needs the decor. This
  // reference relies on the emitted code keeping that same object alive.
  CText& created = *decor;
  keywords.ApplyTo(created);
  created.SetBaseFolder(compiler.GetBaseDirectory());
  created.SetFixedWidth(fixedWidth);
  voice.ApplyTo(created);
  created.SetIndentHead(indentHead);
  created.SetIndentNext(indentNext);
  EmitCreateDecor(compiler, block, std::move(decor), common);
  // The markup is checked as the created decor will read it; every clone builds it again.
  created.SetSpaceKind(compiler.GetMode());
  created.CheckMarkup();
}

void CompileCreateDynamicTextCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                     CCodeBlock& block) {
  CCreateCommonValues common;
  CVariant w = Auto();
  CVariant h = Auto();
  std::string text;
  std::string base;
  CTextKeywords keywords;
  std::string rubyFace = "G";
  int indentHead = 0;
  int indentNext = 0;
  uint32_t shadow = 0;
  int shadowThick = 8;
  int shadowBlend = 0;
  std::vector<CKeywordParameter> parameters = {
      {"w", &w}, {"h", &h}, {"text", &text}, {"base", &base}, {"ruby_face", &rubyFace}};
  keywords.AddTo(parameters, kTextKeywordNames);
  parameters.insert(parameters.end(), {{"indent_head", &indentHead},
                                       {"indent_next", &indentNext},
                                       {"shadow", &shadow},
                                       {"shadow_thick", &shadowThick},
                                       CKeywordParameter::Blend("shadow_blend", &shadowBlend)});
  ParseCreateKeywords(compiler, command, common, parameters);
  keywords.ConvertWords();
  // An int width, even 0, switches wrapping on; "Auto" leaves it off.
  const bool wrap = w.GetKind() == kKindInt;
  const int width = BoxSide(w, kLineWidth);
  const int height = BoxSide(h, kLineHeight);
  keywords.FindStyle();
  if (compiler.IsDeferred()) return;

  auto decor = std::make_unique<CDynamicText>(0, 0, common.z, width, height);
  CDynamicText& created = *decor;
  keywords.ApplyTo(created);
  created.SetBaseFolder(compiler.GetBaseDirectory());
  created.SetWrap(wrap);
  // The base text is stored apart from the text here, whereas CreateText joins the two into one
  // string.
  created.SetBaseText(base);
  created.SetScriptPath(compiler.GetFile());
  created.SetRubyFace(rubyFace);
  created.SetShadowColor(shadow);
  created.SetShadowThick(shadowThick);
  created.SetShadowBlend(shadowBlend);
  created.SetIndentHead(indentHead);
  created.SetIndentNext(indentNext);
  // The TextAdd below must aim at the decor just created, so its name is kept as the target label.
  const std::string name = common.name;
  EmitCreateDecor(compiler, block, std::move(decor), common);
  // The text goes in once the decor stands, after its own trailing instructions.
  block.AppendLabelled(name, std::make_unique<CTextAddInstruction>(text, std::string()));
}
