/*
 * Returns the player's global objects to their starting state in place.
 */
#include "game/data/player_data.h"

#include "game/data/game_config.h"
#include "game/data/key_map.h"
#include "game/data/pass_data.h"
#include "game/data/play_data.h"
#include "game/data/save_definition.h"
#include "game/data/voice_table.h"

void ResetPlayerData() {
  GameConfig() = CGameConfig();
  KeyMap().SetDefaults();
  PassData().Clear();
  // Unlike construction, this sets the save time to now and announces the change.
  PlayData().Reset();
  VoiceTable().Clear();
  ResetSaveDefinition();
}
