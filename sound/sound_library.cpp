/*
 * Connects the sound code to the engine: InstallSound runs the two installers, then binds each
 * script command in the table to the function that compiles it.
 */
#include "sound/sound_library.h"

#include "script/compiler/handler_registry.h"
#include "sound/sound_app_link.h"
#include "sound/sound_commands.h"
#include "sound/sound_system.h"

namespace {

struct CCommandBinding {
  const char* name;
  void (*handler)(CScriptCompiler&, CCommandInterface&, CCodeBlock&);
};
// A sound command added to the script language needs a row here, since InstallSound binds only
// these names.
constexpr CCommandBinding kCommands[] = {
    {"SoundLoad", CompileSoundLoadCommand},           {"SoundPlay", CompileSoundPlayCommand},
    {"SoundSyncPlay", CompileSoundSyncPlayCommand},   {"SoundUnsync", CompileSoundUnsyncCommand},
    {"SoundStop", CompileSoundStopCommand},           {"SoundClear", CompileSoundClearCommand},
    {"SoundPause", CompileSoundPauseCommand},         {"SoundResume", CompileSoundResumeCommand},
    {"SoundVolume", CompileSoundVolumeCommand},       {"SoundPan", CompileSoundPanCommand},
    {"SoundFrequency", CompileSoundFrequencyCommand}, {"SoundFlow", CompileSoundFlowCommand},
};

}  // namespace

void InstallSound() {
  InstallSoundLibrary();
  InstallSoundSystem();
  for (const CCommandBinding& binding : kCommands)
    BindCommandHandler(binding.name, binding.handler);
}
