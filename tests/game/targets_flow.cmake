# The scene flow: its language compiled and walked, scenes handed to the play screen, resumed
# games, the way back to the title and replays.
velmora_test(game_flow_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/flow/scene_stage_test.cpp
  LIBS test_game_screen_support platform_headless)
