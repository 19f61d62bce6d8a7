#pragma once
// The Create commands of the decors that run a script class or take input: CreateObject,
// CreateHit, CreateButton, CreateButtonEx, CreateSlider, CreateEdit and CreateSubStage. Each reads
// the common keywords first, then its own, and builds its prototype with the script file being
// compiled.

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

// "class" (command), "tab" (an int, or "Invalid" to keep the button out of the keyboard focus;
// checked also while the call is deferred), "group", "press_begin", "press_cycle", "key_left",
// "key_right", "key_up", "key_down".
void CompileCreateButtonCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block);
// What CreateButton reads, then "normal", "focus", "down", "invalid", "sound" (files), "target"
// (a decor pattern under the root of the script context; "" for the context) and "order" (a
// command sent at every press).
void CompileCreateButtonExCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                  CCodeBlock& block);
// "class", "tab", "group", the four "key_*", then "notify" (the decors told of changes), "min",
// "max", "init", "pitch", "snap", "page", "reverse", "direction" ("Horizonal" or "Vertical",
// checked when the call is not deferred) and "length".
void CompileCreateSliderCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block);
// "class", "tab" (as CreateButton's), "group", "w", "h", "format" (the markup before the text)
// and "default" (the text at start).
void CompileCreateEditCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block);
// "w" and "h" (both required as ints), "class", "hold" (true by default).
void CompileCreateHitCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block);
// "class", "silent".
void CompileCreateObjectCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block);
// "script" (file), "begin" (command, "Main" by default).
void CompileCreateSubStageCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                  CCodeBlock& block);
