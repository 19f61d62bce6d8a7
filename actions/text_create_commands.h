#pragma once
// The Create command of the Text decor.

#include "script/values/named_value.h"
#include "text/decors/text.h"

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

// CreateText: the common keywords, then "w", "h" (an int, which fixes the width, or "Auto"),
// "text", "text_base", "line_space", "line_min", "char_space", "blend", "sampling", "h_align",
// "v_align", "direction", "ruby_size", "ruby_offset", "id", "voice", "voice_volume",
// "voice_pan", "voice_frequency", "voice_flow", "log_bracket", "base_size", "base_interval",
// "base_speed", "short_wait", "long_wait", "indent_head", "indent_next", "style". Words outside
// their lists, an unknown style and a markup error stop the compile with "Sintax Error".
// The words of the text keywords of the Create commands of text decors.
inline constexpr CNamedValue kHAligns[] = {{"Left", kTextAlignLeft},
                                           {"Center", kTextAlignCenter},
                                           {"BaseLine", kTextAlignBaseLine},
                                           {"Right", kTextAlignRight},
                                           {"JustFit", kTextAlignJustFit}};
inline constexpr CNamedValue kVAligns[] = {{"Top", kTextAlignTop},
                                           {"Middle", kTextAlignMiddle},
                                           {"BaseLine", kTextAlignBaseLine},
                                           {"Bottom", kTextAlignBottom},
                                           {"JustFit", kTextAlignJustFit}};
inline constexpr CNamedValue kDirections[] = {{"Horizonal", 1}, {"Vertical", 0}};
inline constexpr CNamedValue kVoiceFlows[] = {{"Once", 0}, {"Repeat", 1}};
inline constexpr CNamedValue kLogBrackets[] = {{"None", 1},  {"Space", 2}, {"Key", 3},
                                               {"DKey", 4},  {"Paren", 5}, {"Square", 6},
                                               {"Quote", 7}, {"DQuote", 8}};

void CompileCreateTextCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block);
