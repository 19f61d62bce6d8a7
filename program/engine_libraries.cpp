#include "program/engine_libraries.h"

#include "actions/action_commands.h"
#include "app/application.h"
#include "app/text_services.h"
#include "decor/core/stage.h"
#include "decor/library/animation/animation_registry.h"
#include "decor/library/color.h"
#include "sound/sound_device_link.h"
#include "sound/sound_system.h"
#include "text/fonts/glyph_cache.h"
#include "text/fonts/text_services.h"
// Balloons.
#include "text/balloon/balloon_tables.h"
// The edit box's text.
#include "decor/library/controls/edit_text.h"
#include "text/decors/dynamic_text_edit.h"

void InstallEngineLibraries() {
  SetStageRootMaker(&MakeStageBackground);
  RegisterActionCommands();
  AddShutdownStep([] { GetAnimationRegistry().Purge(); });
  // The balloons' padding file is read first of the text library's definition files.
  SetTextServiceHooks({&LoadBalloonAndTextDefinitions, &DetectLargeMemory, &ClearTextLibrary});
  InstallSoundLibrary();
  // The sound system: each stage manager's channel groups, and SoundLoad ahead in ready blocks.
  InstallSoundSystem();
  // The decor library's decor kinds, text, sound, the 3D scene and the game layer install
  // their registrations here, each library in floor order after the actions' commands.
  // The edit box's "Text" child: a DynamicText.
  SetEditTextService(&DynamicTextEditService());
}
