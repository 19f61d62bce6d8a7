# The game's additions to the script language: the "fwait" statement and the log commands, their
# instructions, and the compiler of the game's screens.
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/script/game_compiler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script/game_instructions.cpp)
