# The game's settings dialog: its three pages in front of the engine's system page.
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/settings/game_settings_dialog.cpp)
