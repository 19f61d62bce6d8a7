# The hide screen: the scene without its text or its frame, and the way back.
velmora_test(game_hide_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/hide/hide_stage_test.cpp
  LIBS test_game_screen_support platform_headless)
