# The base of the game's screens: the player's files around the screens' lives, the game's
# functions and variables for their scripts, and the question about a player file that cannot be
# read.
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/stage/game_functions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/game_stage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage/reset_question.cpp)
