#include "program/engine_libraries.h"

#include "actions/action_commands.h"
#include "decor/core/stage.h"
#include "decor/library/color.h"
#include "sound/sound_device_link.h"

void InstallEngineLibraries() {
  SetStageRootMaker(&MakeStageBackground);
  RegisterActionCommands();
  InstallSoundLibrary();
  // The decor library's decor kinds, text, sound, the 3D scene and the game layer install
  // their registrations here, each library in floor order after the actions' commands.
}
