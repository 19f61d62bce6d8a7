# The base of the game's screens: the player's files around the screens' lives, the game's
# functions and variables for their scripts, the game's sub-stages, the table of the screens'
# makers, the state the screens share for a run, the rule of the questions the screens ask, and
# the question about a player file that cannot be read.
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/stage/game_functions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/game_run_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/game_screens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/game_stage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/game_sub_stage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/reset_question.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/screen_question.cpp)
target_link_libraries(game PRIVATE decor_library)
