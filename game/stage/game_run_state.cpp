/*
 * Holds the run's one shared state, made at first use.
 */
#include "game/stage/game_run_state.h"

CGameRunState& GameRunState() {
  static CGameRunState state;
  return state;
}
