#pragma once
// The Create commands of the Text and DynamicText decors.

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

// CreateText: the common keywords, then "w", "h" (an int, which fixes the width, or "Auto"),
// "text", "text_base", the shared text keywords (actions/text_keywords.h), the voice and log
// keywords, "indent_head", "indent_next". Words outside their lists, an unknown style and a
// markup error stop the compile with "Sintax Error".
void CompileCreateTextCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block);

// CreateDynamicText: the common keywords, then "w", "h" (an int, which switches wrapping on for
// "w", or "Auto"), "text", "base", the shared text keywords, "ruby_face", "indent_head",
// "indent_next", "shadow", "shadow_thick", "shadow_blend". Emits the create instruction, then,
// after its trailing instructions, a TextAdd of "text" (even empty) to the new decor. Markup
// errors show when the decor parses the text at run time.
void CompileCreateDynamicTextCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                     CCodeBlock& block);
