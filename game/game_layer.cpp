#include "game/game_layer.h"

#include "game/script/game_compiler.h"

void InstallGameLayer() {
  // The game's statement and commands reach the compiles made at run time (commands whose
  // arguments became known, modules loaded on demand) of the game's screens.
  InstallGameScript();
}
