#include "game/game_layer.h"

void InstallGameLayer() {}
