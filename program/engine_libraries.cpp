#include "program/engine_libraries.h"

#include "actions/action_commands.h"
#include "decor/library/decor_library.h"
#include "game/game_layer.h"
#include "scene3d/scene3d_library.h"
#include "sound/sound_library.h"
#include "text/text_library.h"

void InstallEngineLibraries() {
  // One call per library, in the floors' order.
  InstallDecorLibrary();
  InstallText();
  InstallSound();
  InstallScene3D();
  InstallActions();
  InstallGameLayer();
}
