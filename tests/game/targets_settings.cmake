# The game's settings dialog and the game application's settings command.
velmora_test(game_settings_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/settings/game_settings_dialog_test.cpp
  LIBS game app test_game_screen_support test_script_support platform_headless)
