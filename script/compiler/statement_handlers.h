#pragma once
// The engine's statement handlers and the wait commands' handlers: each reads the rest of its
// statement (the source stands after the word, or the command's arguments are parsed) and
// appends the statement's instructions to the block. The registries bind them by name.
//
// Every error is the compiler's fatal "Sintax Error" with source-file id 20507 and the line of
// the failed check; the parsing operations they call keep their own ids.

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;
class CTokenSource;

// Source-file id of the statements' syntax errors.
inline constexpr int kStatementFileId = 20507;

// "if", "while", "do", "for", "switch", "break", "continue".
void CompileIfStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block);
void CompileWhileStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block);
void CompileDoStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block);
void CompileForStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block);
void CompileSwitchStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block);
void CompileBreakStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block);
void CompileContinueStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block);

// "call", "far_call", "return", "quit", "finish", "label", "operate", "pass", "unpass".
void CompileCallStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block);
void CompileFarCallStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block);
void CompileReturnStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block);
void CompileQuitStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block);
void CompileFinishStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block);
void CompileLabelStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block);
void CompileOperateStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block);
void CompilePassStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block);
void CompileUnpassStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block);

// "wait", "WaitKey", "select", "ready", and the commands "WaitDecor", "WaitSound", "Wait".
void CompileWaitStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block);
void CompileWaitKeyStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block);
void CompileSelectStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block);
void CompileReadyStatement(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block);
void CompileWaitDecorCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block);
void CompileWaitSoundCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block);
void CompileWaitCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);

// ---- Shared by the statement handlers ----

// The statements' "Sintax Error" at the line.
[[noreturn]] void RaiseStatementError(int line);

// A "break" or "continue" placeholder standing directly in a case body is refused with the line
// of its kind (a switch's or a select's cases cannot be left that way).
void RefuseLoopMarkers(const CCodeBlock& body, int breakLine, int continueLine);
