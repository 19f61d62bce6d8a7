#pragma once
// CreateBalloon: builds the speech balloon's prototype with its embedded text from the
// command's keywords (shape, tail, seed, rim, padding, text and voice), and appends the
// creation, the balloon's own trailing instructions and, when "text_ox" or "text_oy" is given,
// a SetOrigin of its text.

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

void CompileCreateBalloonCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                 CCodeBlock& block);
