/*
 * Runs a sub-stage's higher-layer script instructions with the sub-stage as their context.
 */
#include "game/stage/game_sub_stage.h"

#include "game/script/game_instructions.h"

void CGameSubStage::RunHigherLayerInstruction(const CInstructionRoot& instruction) {
  RunGameInstruction(instruction, *this);
}
