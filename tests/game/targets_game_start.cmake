# The provisional game application's start and end around the player's data.
velmora_test(game_start_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/game_start_test.cpp
  LIBS game test_script_support)
