# The token-file writer: a library the tests build fixtures with, and the program the game's
# makers ship pre-tokenised scripts with.
add_library(token_writer STATIC ${CMAKE_CURRENT_LIST_DIR}/token_writer/token_writer.cpp)
target_link_libraries(token_writer PUBLIC script_values)

add_executable(velmora-tokens ${CMAKE_CURRENT_LIST_DIR}/token_writer/main.cpp)
target_link_libraries(velmora-tokens PRIVATE token_writer)
