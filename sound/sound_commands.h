#pragma once
// The twelve sound commands of the script language. Each handler reads its keywords and, when
// sound is enabled and the call is not deferred, appends a carrier that holds the command's
// sound action and its channel spec, parsed there and then; executing the carrier runs the
// action on every channel its spec selects. SoundSyncPlay also appends a Draw, SoundUnsync its own
// instruction. While sound is disabled a script compiles to no sound instruction at all.

#include <memory>
#include <string>

#include "script/compiler/instruction.h"
#include "sound/channel_spec.h"
#include "sound/sound_actions.h"

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

// The carrier of a sound command (category 24).
class CSoundCommandInstruction final : public CInstruction {
 public:
  CSoundCommandInstruction(CChannelSpec spec, std::unique_ptr<CSoundAction> action);
  int GetKind() const override { return kKindSoundCommand; }
  std::unique_ptr<CInstructionRoot> Clone() const override;
  void Serialize(CSerialStream&) override {}
  void Execute(CExecutionContext& context) const override;

  const CChannelSpec& GetSpec() const { return m_spec; }
  CSoundAction& GetAction() const { return *m_action; }

 private:
  CChannelSpec m_spec;
  std::unique_ptr<CSoundAction> m_action;
};

// SoundUnsync: the clock master, if any, gives the clock back and its sound follows its own
// play cursor again.
class CSoundUnsyncInstruction final : public CInstruction {
 public:
  int GetKind() const override { return kKindSoundUnsync; }
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CSoundUnsyncInstruction>();
  }
  void Serialize(CSerialStream&) override {}
  void Execute(CExecutionContext& context) const override;
};

// The ready state's copy of a carrier: a SoundLoad carrier becomes a carrier of the same spec
// with a preload of the same path and overlap (the buffer choice is left automatic) whose
// sound is loaded now; any other instruction is copied.
std::unique_ptr<CInstructionRoot> PrepareSoundCommandForReady(const CInstructionRoot& instruction);

void CompileSoundLoadCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block);
void CompileSoundPlayCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block);
void CompileSoundSyncPlayCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                 CCodeBlock& block);
void CompileSoundUnsyncCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block);
void CompileSoundStopCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block);
void CompileSoundClearCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block);
void CompileSoundPauseCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block);
void CompileSoundResumeCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block);
void CompileSoundVolumeCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block);
void CompileSoundPanCommand(CScriptCompiler& compiler, CCommandInterface& command,
                            CCodeBlock& block);
void CompileSoundFrequencyCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                  CCodeBlock& block);
void CompileSoundFlowCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block);
