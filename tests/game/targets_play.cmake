# The in-game play screen.
velmora_test(game_play_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/play/play_stage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/backlog/backlog_scene.cpp
  LIBS test_game_screen_support test_golden_support raster_font_writer platform_headless)
# The play screen's menus, confirmations and quick saves.
velmora_test(game_play_menus_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/play/play_menus_test.cpp
  LIBS test_game_screen_support test_golden_support platform_headless)
