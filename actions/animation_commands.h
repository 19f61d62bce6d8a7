#pragma once
// The Create commands of the animation and effect decors. Which animation commands a script may
// use, and what CreateAnimation builds, depends on the compiler's version level: 500 for the
// engine's stages, 200 for the game's.

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

// CreateAnimation: below 500 a picture strip (CImage) from "image", "blend", "sampling" and the
// int cell "source_x", "source_y", "source_w", "source_h" (all 0 by default); from 500 on an
// animation (CAnimation) from "script", "cache", "blend", "sampling".
void CompileCreateAnimationCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                   CCodeBlock& block);
// CreateAnimationEx (below 500 only): CAnimationEx from "script", "cache", "interval" (an int or
// float above 0, 33 by default), "loop", "blend", "sampling".
void CompileCreateAnimationExCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                     CCodeBlock& block);
// CreateAnimationEx2 (below 500 only): CAnimation from "script", "cache", "blend", "sampling".
void CompileCreateAnimationEx2Command(CScriptCompiler& compiler, CCommandInterface& command,
                                      CCodeBlock& block);
// CreateEffect: CEffect from the int "w" and "h" and "effect", whose name must be an effect's.
void CompileCreateEffectCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block);
