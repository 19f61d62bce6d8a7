# The title screen: its opening and menu, and the screens its commands start.
velmora_test(game_title_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/title/title_stage_test.cpp
  LIBS game test_game_screen_support platform_headless)
