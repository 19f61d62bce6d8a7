#pragma once
// "Note" for a compiler of a test's own (a game's compiler with registries in front of the
// engine's), which then knows the test command of note_command.h as the runner's compiler does.

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

namespace velmora_test {

// Compiles the command into the block when it is "Note"; kDispatchNotHeld for any other command.
int CompileNoteCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);

}  // namespace velmora_test
