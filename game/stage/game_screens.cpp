#include "game/stage/game_screens.h"

CGameScreenMakers& GameScreens() {
  static CGameScreenMakers makers;
  return makers;
}
