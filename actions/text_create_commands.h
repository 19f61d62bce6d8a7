#pragma once
// The Create command of the Text decor.

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

// CreateText: the common keywords, then "w", "h" (an int, which fixes the width, or "Auto"),
// "text", "text_base", "line_space", "line_min", "char_space", "blend", "sampling", "h_align",
// "v_align", "direction", "ruby_size", "ruby_offset", "id", "voice", "voice_volume",
// "voice_pan", "voice_frequency", "voice_flow", "log_bracket", "base_size", "base_interval",
// "base_speed", "short_wait", "long_wait", "indent_head", "indent_next", "style". Words outside
// their lists, an unknown style and a markup error stop the compile with "Sintax Error".
void CompileCreateTextCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block);
