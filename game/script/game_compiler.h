#pragma once
// The compiler of the game's screens: the engine's script compiler at version level 200, with the
// game's own statement ("fwait") and commands ("LogTitle", "LogSentence", "LogVoice",
// "LogBorder") asked before the engine's registries of the same context. A name the game's
// registries do not hold compiles exactly as with the engine's compiler; a game name where its
// context forbids it is a "Sintax Error".

#include <memory>

#include "script/compiler/script_compiler.h"

// The version level the game's screens compile for.
inline constexpr int kGameCompilerMode = 200;

class CGameScriptCompiler : public CScriptCompiler {
 public:
  CGameScriptCompiler(CVariableLookup* hostVariables, CFunctionLookup* hostFunctions)
      : CScriptCompiler(hostVariables, hostFunctions, kGameCompilerMode) {}

  int CompileMotionStatement(const std::string& word, CTokenSource& source,
                             CCodeBlock& block) override;
  int CompileMethodStatement(const std::string& word, CTokenSource& source,
                             CCodeBlock& block) override;
  int CompileConstructorStatement(const std::string& word, CTokenSource& source,
                                  CCodeBlock& block) override;
  int CompileFunctionStatement(const std::string& word, CTokenSource& source,
                               CCodeBlock& block) override;
  int CompileMotionCommand(CCommandInterface& command, CCodeBlock& block) override;
  int CompileMethodCommand(CCommandInterface& command, CCodeBlock& block) override;
  int CompileConstructorCommand(CCommandInterface& command, CCodeBlock& block) override;
};

// The compile handlers of the game's additions.
void CompileFlexWait(CScriptCompiler& compiler, CTokenSource& source, CCodeBlock& block);
void CompileLogTitle(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
void CompileLogSentence(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
void CompileLogVoice(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
void CompileLogBorder(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);

// The compiler of a run-time compile: the game's for the game's version level, else the
// engine's. InstallGameScript installs it; calling it again changes nothing.
std::unique_ptr<CScriptCompiler> MakeRunTimeCompiler(CVariableLookup* variables,
                                                     CFunctionLookup* functions, int mode);
void InstallGameScript();
