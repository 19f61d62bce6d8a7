# The game's additions to the script language, compiled and run by a screen-like stage.
velmora_test(game_script_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/script/game_script_test.cpp
  LIBS game test_game_support test_stage_support platform_headless)
