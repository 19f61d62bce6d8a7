# The runner every game screen's suite stands on: a stage runner over a temporary UserData folder,
# with the game's compiler and the recording sound; and the play screen's stand-in.
add_library(test_game_screen_support STATIC ${CMAKE_CURRENT_LIST_DIR}/support/game_screen_runner.cpp
                                            ${CMAKE_CURRENT_LIST_DIR}/support/stand_in_play.cpp)
target_link_libraries(test_game_screen_support PUBLIC test_game_support test_stage_support game
                      velmora_test_support)

# The base of the game's screens: the player's files around the screens' lives, the game
# functions, the game's statements and commands, the play variables in the scripts, and the
# game's sub-stages.
velmora_test(game_stage_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/stage/game_stage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stage/game_sub_stage_test.cpp
  LIBS test_game_screen_support platform_headless)
