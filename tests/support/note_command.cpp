/*
 * Compiles a test command into an instruction that, each time it executes, hands its stored value
 * to a chain of live sinks. Making a CNoteCommand puts it at the head of that chain and installs a
 * factory for compilers that look for the command before the engine does; destroying it puts both
 * back. The instruction keeps no link to a command: it looks up the head when it runs, so a block
 * reports to whichever is innermost then.
 */
#include "tests/support/note_command.h"

#include <memory>

#include "script/compiler/code_block.h"
#include "script/compiler/handler_registry.h"
#include "script/compiler/keyword_parameters.h"
#include "script/compiler/script_compiler.h"
#include "script/values/script_interfaces.h"
#include "tests/support/note_compiler.h"

namespace velmora_test {

namespace {

constexpr int kNoteKind = 99100;

// The innermost live command, or null.
CNoteCommand* g_innermost = nullptr;

// What "Note" appends: offers its value to the live note commands.
class CNoteInstruction : public CInstruction {
 public:
  explicit CNoteInstruction(const CVariant& value) : m_value(value) {}
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CNoteInstruction>(*this);
  }
  int GetKind() const override { return kNoteKind; }
  void Serialize(CSerialStream&) override {}
  void Execute(CExecutionContext& context) const override {
    // With no live command the note is dropped, so a compiled block may outlive the command it was
    // made under.
    if (g_innermost != nullptr) g_innermost->Offer(context, m_value);
  }

 private:
  CVariant m_value;
};

// A compiler whose command registries (motion, method and constructor) hold "Note" in front of
// the engine's.
class CNoteCompiler : public CScriptCompiler {
 public:
  using CScriptCompiler::CScriptCompiler;

  int CompileMotionCommand(CCommandInterface& command, CCodeBlock& block) override {
    // Only kDispatchNotHeld falls through to the engine; any other result is returned as it
    // stands, so a command the note registry held is not compiled a second time.
    const int result = CompileNoteCommand(*this, command, block);
    return result == kDispatchNotHeld ? CScriptCompiler::CompileMotionCommand(command, block)
                                      : result;
  }
  int CompileMethodCommand(CCommandInterface& command, CCodeBlock& block) override {
    const int result = CompileNoteCommand(*this, command, block);
    return result == kDispatchNotHeld ? CScriptCompiler::CompileMethodCommand(command, block)
                                      : result;
  }
  int CompileConstructorCommand(CCommandInterface& command, CCodeBlock& block) override {
    const int result = CompileNoteCommand(*this, command, block);
    return result == kDispatchNotHeld ? CScriptCompiler::CompileConstructorCommand(command, block)
                                      : result;
  }

  static std::unique_ptr<CScriptCompiler> Make(CVariableLookup* variables,
                                               CFunctionLookup* functions, int mode) {
    return std::make_unique<CNoteCompiler>(variables, functions, mode);
  }
};

const CHandlerRegistry<CCommandHandler>& NoteRegistry() {
  // Static because the registry is given its address; constructed before the registry, it is also
  // destroyed after it.
  static const CCommandHandler note = [](CScriptCompiler& compiler, CCommandInterface& command,
                                         CCodeBlock& block) {
    CVariant value;
    compiler.ParseKeywordParameters(command, {{"v", &value}});
    if (!compiler.IsDeferred()) block.Append(std::make_unique<CNoteInstruction>(value));
  };
  static const CHandlerRegistry<CCommandHandler> registry = [] {
    CHandlerRegistry<CCommandHandler> made;
    made.Allow("Note", &note);
    return made;
  }();
  return registry;
}

}  // namespace

int CompileNoteCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
  return NoteRegistry().Dispatch(command.GetName(), kNoteKind, 1, 2, compiler, command, block);
}

CNoteCommand::CNoteCommand(CSink sink)
    : m_sink(std::move(sink)),
      m_outer(g_innermost),
      m_keptCompilerFactory(SetRunTimeCompilerFactory(&CNoteCompiler::Make)) {
  g_innermost = this;
}

// Puts back what the constructor saved, so commands must end in the reverse order of their making.
// With just A and then B made, ending A first would set g_innermost to null while B lives, and
// ending B would then point it at the dead A.
CNoteCommand::~CNoteCommand() {
  g_innermost = m_outer;
  SetRunTimeCompilerFactory(m_keptCompilerFactory);
}

// Climbs m_outer until a sink returns true; a note that every sink refuses is dropped.
void CNoteCommand::Offer(CExecutionContext& context, const CVariant& value) const {
  if (m_sink(context, value)) return;
  if (m_outer != nullptr) m_outer->Offer(context, value);
}

std::string NoteText(const CVariant& value) {
  return value.GetKind() == kKindString ? value.GetString() : value.ToString();
}

}  // namespace velmora_test
