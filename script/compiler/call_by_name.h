#pragma once
// A command call with arguments known only at run time. The compiler appends one in place of
// the command's own instructions; each run evaluates the arguments, compiles the command again
// with their values, and runs what comes out.

#include <memory>
#include <string>
#include <utility>

#include "foundation/file_path.h"
#include "script/compiler/instruction.h"
#include "script/values/command_template.h"

class CCodeBlock;
class CFunctionLookup;
class CScriptCompiler;
class CVariableLookup;

// Where a command was compiled: the script file and the compiler's folders at the call, against
// which the run-time compile resolves file names.
struct CCompilePosition {
  CFilePath file;
  std::string baseDirectory;
  std::string currentDirectory;
};

class CCallByName : public CInstruction {
 public:
  CCallByName(CCommandTemplate command, const CCompilePosition& position)
      : m_command(std::move(command)), m_position(position) {}

  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CCallByName>(*this);
  }
  int GetKind() const override { return kKindCallByName; }
  void Serialize(CSerialStream&) override {}
  // Evaluates the arguments in the context, compiles the command with their values through the
  // motion command registry (a compile failure is a fatal "Internal Error"), and hands each
  // instruction with its target to the context.
  void Execute(CExecutionContext& context) const override;
  // The first half of Execute: the command compiled with its evaluated arguments into block.
  void Expand(CExecutionContext& context, CCodeBlock& block) const;

  const CCommandTemplate& GetCommand() const { return m_command; }
  const CCompilePosition& GetPosition() const { return m_position; }

 private:
  CCommandTemplate m_command;
  CCompilePosition m_position;
};

// Makes the compiler of a compile at run time: of a command whose arguments became known, and of
// a module a script table loads on demand. A game whose compiler puts registries of its own in
// front of the engine's installs a factory of its compiler, so that its commands compile at run
// time as they did at compile time.
using CRunTimeCompilerFactory = std::unique_ptr<CScriptCompiler> (*)(CVariableLookup* variables,
                                                                     CFunctionLookup* functions,
                                                                     int mode);
// Installs the factory (null: the engine's compiler); returns the one installed before.
CRunTimeCompilerFactory SetRunTimeCompilerFactory(CRunTimeCompilerFactory factory);
// A compiler from the installed factory.
std::unique_ptr<CScriptCompiler> MakeScriptCompiler(CVariableLookup* variables,
                                                    CFunctionLookup* functions, int mode);
