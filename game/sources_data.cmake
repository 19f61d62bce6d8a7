# The player's data: the game configuration and key map (and the one writer of the settings
# files), the already-read record, the save files with the save definitions, the message log with
# its entry layout, and the voice table.
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/data/definition_lines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data/game_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data/key_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data/log_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data/message_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data/pass_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data/play_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data/player_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data/player_scramblers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data/quick_save_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data/save_definition.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data/save_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data/settings_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data/voice_table.cpp)
