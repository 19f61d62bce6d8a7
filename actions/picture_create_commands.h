#pragma once
// The Create commands of the plain, picture and shape decors that read only the common keywords
// and a few of their own: nodes, colour rectangles, windows, buffers, masks, lines, movies,
// numbers, copies, snapshots, frames and outlines. Each reads the common keywords first, maps its
// words to codes (also in a deferred check, so a constant word outside its list fails at once) and,
// unless the call is deferred, builds the decor at (0, 0) with "z" as its order key and emits it.

#include <string>

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

// No own keywords.
void CompileCreateNodeCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block);
// "w", "h" (ints, 0), "color" (opaque black), "blend".
void CompileCreateColorCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block);
// "w", "h": required ints (their percent defaults are refused).
void CompileCreateWindowCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block);
// "w", "h" (ints, 0), "color" (opaque black), "blend", "sampling".
void CompileCreateBufferCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block);
// "mask" (file), "blend", "sampling".
void CompileCreateMaskCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block);
// "shape" ("Linear"), "connect" ("Normal"), "quality" ("Fine"), "color" (opaque black),
// "blend".
void CompileCreateLineCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block);
// "movie" (file), "blend", "sampling", "audio" (true), "flow" ("Once" or "Repeat").
void CompileCreateMovieCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block);
// "image" (file), "blend", "sampling", "w", "h" (an int or "Auto"), "value" (0), "digit" (1),
// "fill" (false), "offset" (0), "align" ("Left", "Center", "Right").
void CompileCreateNumberCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block);
// "target": the path of the decor whose drawing the copy repeats, checked when it draws.
void CompileCreateCopyCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block);
// "blend", "sampling". Refused in constructors and "ready" blocks by the command tables.
void CompileCreateSnapshotCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                  CCodeBlock& block);
// The sides a list of border part words names ("Left,Top", "Right Bottom", "All"), their bits
// OR-ed; the words are separated by commas or blanks. A word outside "Left", "Top", "Right",
// "Bottom" and "All" is a fatal "Sintax Error".
int OutlinePartBits(const std::string& list);

// "image" (file), "blend", "sampling", and the border's "outline_shape" ("Fade"),
// "outline_color" (opaque white), "outline_thick" (12), "outline_blend", "outline_sampling",
// "outline_part" ("All") and "outline_adaptive" (false).
void CompileCreateFrameCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block);
// "w", "h": required ints (their percent defaults are refused); "shape" ("Fade"), "color"
// (opaque white), "thick" (12), "blend", "sampling", "part" ("All"), "adaptive" (false).
void CompileCreateOutlineCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                 CCodeBlock& block);
